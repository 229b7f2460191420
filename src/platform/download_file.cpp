/*
 * Writes a download into a part file beside its target, hashing the bytes when asked. On commit it
 * forces the part to disk and renames it onto the target. open() must come before write().
 * commit() reopens a kept part for appending when nothing is open. Errors are kept for
 * errorText().
 */
#include "platform/download_file.h"

#include <QFileInfo>
#include <filesystem>
#include <system_error>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif
#ifdef Q_OS_WIN
#include <io.h>
#endif

namespace lumavo {

namespace {
// Converts through UTF-16 rather than the local 8-bit encoding, so non-ASCII names keep their
// characters.
std::filesystem::path fsPath(const QString& path) {
    return std::filesystem::path(path.toStdU16String());
}

// Replaces `to` with `from` in one step. Where the system refuses to replace an existing file, the old one
// goes first: not atomic then, but the new file is already complete on disk.
bool replaceFile(const QString& from, const QString& to, QString& error) {
    std::error_code ec;
    std::filesystem::rename(fsPath(from), fsPath(to), ec);
    if (!ec)
        return true;
    // The fallback removes the old target and renames with Qt; if either step fails, the first
    // rename's error is the one reported.
    if (QFileInfo::exists(to) && !QFileInfo(to).isDir() && QFile::remove(to) && QFile::rename(from, to))
        return true;
    error = QString::fromStdString(ec.message());
    return false;
}
} // namespace

DownloadFile::DownloadFile(QString targetPath) : m_target(std::move(targetPath)) {}

qint64 DownloadFile::existingPartSize() const {
    const QFileInfo info(partPath());
    // A directory or a missing part both count as no part.
    return info.isFile() ? info.size() : 0;
}

QString DownloadFile::sha256() const {
    return m_hash ? QString::fromLatin1(m_hash->result().toHex()) : QString();
}

bool DownloadFile::open(bool append) {
    close();
    m_file.setFileName(partPath());
    if (m_hashing) {
        m_hash = std::make_unique<QCryptographicHash>(QCryptographicHash::Sha256);
        QFile kept(partPath());
        // When resuming, the kept bytes are hashed first, so the final digest covers the whole
        // file and not only the new writes.
        if (append && kept.exists() && (!kept.open(QIODevice::ReadOnly) || !m_hash->addData(&kept))) {
            m_error = kept.errorString();
            return false;
        }
    }
    // Unbuffered: every piece goes straight to the file, nothing piles up in memory.
    const QIODevice::OpenMode mode =
        QIODevice::WriteOnly | QIODevice::Unbuffered | (append ? QIODevice::Append : QIODevice::Truncate);
    if (!m_file.open(mode)) {
        m_error = m_file.errorString();
        return false;
    }
    return true;
}

bool DownloadFile::write(const QByteArray& bytes) {
    qint64 done = 0;
    // A write may take fewer bytes than asked; the loop goes on from where it stopped and treats a
    // count of zero or less as failure.
    while (done < bytes.size()) {
        const qint64 n = m_file.write(bytes.constData() + done, bytes.size() - done);
        if (n <= 0) {
            m_error = m_file.errorString();
            return false;
        }
        done += n;
    }
    if (m_hash)
        m_hash->addData(bytes);
    return true;
}

qint64 DownloadFile::size() const {
    return m_file.isOpen() ? m_file.size() : existingPartSize();
}

bool DownloadFile::commit() {
    // With nothing open, the part left by an earlier attempt is reopened for appending, so it can
    // still be committed.
    if (!m_file.isOpen() && !open(true))
        return false;
    bool synced = m_file.flush();
#if defined(Q_OS_UNIX)
    // Forces the bytes onto the device before the rename, so the target never names a file whose
    // data is only in cache.
    synced = synced && ::fsync(m_file.handle()) == 0;
#elif defined(Q_OS_WIN)
    synced = synced && ::_commit(m_file.handle()) == 0;
#endif
    if (!synced) {
        m_error = QStringLiteral("cannot flush the file to disk");
        close();
        return false;
    }
    close();
    return replaceFile(partPath(), m_target, m_error);
}

void DownloadFile::close() {
    if (m_file.isOpen())
        m_file.close();
}

void DownloadFile::removePart() {
    close();
    QFile::remove(partPath());
}

} // namespace lumavo
