#pragma once

#include <QCryptographicHash>
#include <QFile>
#include <QString>
#include <memory>

namespace lumavo {

// The file a download writes: "<target>.part" while it grows, moved onto the target in one step when
// complete, so a reader of the target never sees half a file.
class DownloadFile {
public:
    explicit DownloadFile(QString targetPath);
    QString targetPath() const { return m_target; }
    QString partPath() const { return m_target + QStringLiteral(".part"); }
    // Size of the part file left by an earlier attempt; 0 when there is none.
    qint64 existingPartSize() const;

    // Hashes the file's bytes from the next open() on: a kept part's as it opens, then every write.
    void hashSha256() { m_hashing = true; }
    // Lower-case hex of what the file holds; empty unless hashing.
    QString sha256() const;

    // Opens the part file, keeping its bytes when appending, emptying it otherwise.
    bool open(bool append);
    bool isOpen() const { return m_file.isOpen(); }
    bool write(const QByteArray& bytes);
    qint64 size() const;
    // Flushes the part to disk, closes it and moves it onto the target.
    bool commit();
    void close();
    void removePart();
    QString errorText() const { return m_error; }

private:
    QString m_target;
    QFile m_file;
    QString m_error;
    bool m_hashing = false;
    std::unique_ptr<QCryptographicHash> m_hash;
};

} // namespace lumavo
