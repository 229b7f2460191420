/*
 * Keeps secrets as one JSON object in a file. Each change reads the whole object, sets or drops
 * one key and writes it all back through QSaveFile with owner-only permissions. A key holds a
 * string (a value), null (a removal still to pass on), or nothing; any other JSON under a key
 * counts as nothing. An unparsable file is renamed aside and treated as empty, while read and
 * write failures throw SecureStoreError. The coroutine methods run synchronously and return
 * finished tasks.
 */
#include "platform/file_secure_store.h"

#include "core/json.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace lumavo {

namespace {
// True only when every byte went out and the flush succeeded, so a short write is caught here
// rather than at commit.
bool writeAndFlush(QFileDevice& file, const QByteArray& bytes) {
    return file.write(bytes) == bytes.size() && file.flush();
}

// Keeps the unreadable file for whoever wants to look into it, under a name that says when it was found.
void moveAside(const QString& path) {
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString target = path + QStringLiteral(".unreadable-") + stamp;
    // A second unreadable file found in the same second gets -2, then -3, and so on, so none
    // overwrites another.
    for (int n = 2; QFile::exists(target); ++n)
        target = path + QStringLiteral(".unreadable-") + stamp + u'-' + QString::number(n);
    if (!QFile::rename(path, target))
        throw SecureStoreError(QStringLiteral("unreadable secrets file, and it cannot be moved aside"));
    qDebug().noquote() << "secure store: the secrets file was unreadable; kept as" << target
                       << "and started afresh";
}

// None stands both for a missing key and for a value that is neither null nor a string.
FileSecureStore::Entry entryIn(const Json& obj, const QString& key) {
    auto it = obj.find(toStd(key));
    if (it == obj.end())
        return {};
    if (it->is_null())
        return {FileSecureStore::Entry::Kind::Removed, {}};
    if (it->is_string())
        return {FileSecureStore::Entry::Kind::Value, toQString(it->get<std::string>())};
    return {};
}
} // namespace

FileSecureStore::FileSecureStore(QString filePath, SecretsWriter writer)
    : m_path(std::move(filePath)), m_writer(writer ? std::move(writer) : SecretsWriter(writeAndFlush)) {}

namespace {
Json readAll(const QString& path) {
    QFile f(path);
    // A missing file is an empty store, not an error.
    if (!f.exists())
        return Json::object();
    if (!f.open(QIODevice::ReadOnly))
        throw SecureStoreError(QStringLiteral("cannot read ") + path);
    // Refuses text with a NUL and nesting past the fixed depth, as any JSON the app reads.
    auto parsed = parseJsonObject(f.readAll());
    f.close();
    if (!parsed) {
        moveAside(path);
        return Json::object();
    }
    return *parsed;
}

void writeAll(const QString& path, const Json& obj, const SecretsWriter& writer) {
    // The parent directory is made first, because QSaveFile writes its temporary file next to the
    // target.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        throw SecureStoreError(QStringLiteral("cannot write ") + path);
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // commit() alone has reported success on a full disk while leaving an empty file behind.
    if (!writer(f, dumpCompact(obj)) || f.error() != QFileDevice::NoError) {
        // Cancelling leaves the previous file as it was.
        f.cancelWriting();
        throw SecureStoreError(QStringLiteral("cannot write ") + path);
    }
    if (!f.commit())
        throw SecureStoreError(QStringLiteral("cannot write ") + path);
}
} // namespace

FileSecureStore::Entry FileSecureStore::entryNow(const QString& key) {
    return entryIn(readAll(m_path), key);
}

QStringList FileSecureStore::entryKeysNow() {
    QStringList keys;
    const Json obj = readAll(m_path);
    for (auto it = obj.begin(); it != obj.end(); ++it) {
        const QString key = toQString(it.key());
        // Skips keys whose JSON is neither a string nor null, which entryIn reports as None.
        if (entryIn(obj, key).kind != Entry::Kind::None)
            keys << key;
    }
    return keys;
}

std::optional<QString> FileSecureStore::readNow(const QString& key) {
    Entry e = entryNow(key);
    if (e.kind != Entry::Kind::Value)
        return std::nullopt;
    return e.value;
}

void FileSecureStore::writeNow(const QString& key, const QString& value) {
    Json obj = readAll(m_path);
    // Every other key stays as it was, removal markers included.
    obj[toStd(key)] = toStd(value);
    writeAll(m_path, obj, m_writer);
}

void FileSecureStore::markRemovedNow(const QString& key) {
    Json obj = readAll(m_path);
    obj[toStd(key)] = nullptr;
    writeAll(m_path, obj, m_writer);
}

void FileSecureStore::removeNow(const QString& key) {
    // Removing from a missing file does nothing and creates no file.
    if (!QFile::exists(m_path))
        return;
    Json obj = readAll(m_path);
    // The file is rewritten only when the key was there, so removing an absent key costs no write.
    if (obj.erase(toStd(key)) > 0)
        writeAll(m_path, obj, m_writer);
}

// Runs synchronously; a SecureStoreError thrown here reaches the caller when the task is awaited.
QCoro::Task<std::optional<QString>> FileSecureStore::read(QString key) {
    co_return readNow(key);
}
QCoro::Task<void> FileSecureStore::write(QString key, QString value) {
    writeNow(key, value);
    co_return;
}
QCoro::Task<void> FileSecureStore::remove(QString key) {
    removeNow(key);
    co_return;
}

} // namespace lumavo
