#include "platform/file_secure_store.h"

#include "core/json_util.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace lumavo {

namespace {
Json readAll(const QString& path) {
    QFile f(path);
    if (!f.exists())
        return Json::object();
    if (!f.open(QIODevice::ReadOnly))
        throw SecureStoreError(QStringLiteral("cannot read ") + path);
    auto parsed = parseJsonObject(f.readAll());
    if (!parsed)
        throw SecureStoreError(QStringLiteral("unreadable secrets file"));
    return *parsed;
}

void writeAll(const QString& path, const Json& obj) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        throw SecureStoreError(QStringLiteral("cannot write ") + path);
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    f.write(dumpCompact(obj));
    if (!f.commit())
        throw SecureStoreError(QStringLiteral("cannot write ") + path);
}
} // namespace

FileSecureStore::FileSecureStore(QString filePath) : m_path(std::move(filePath)) {}

std::optional<QString> FileSecureStore::readNow(const QString& key) const {
    const Json obj = readAll(m_path);
    auto it = obj.find(key.toStdString());
    if (it == obj.end() || !it->is_string())
        return std::nullopt;
    return QString::fromStdString(it->get<std::string>());
}

void FileSecureStore::writeNow(const QString& key, const QString& value) {
    Json obj = readAll(m_path);
    obj[key.toStdString()] = value.toStdString();
    writeAll(m_path, obj);
}

void FileSecureStore::removeNow(const QString& key) {
    Json obj = readAll(m_path);
    if (obj.erase(key.toStdString()) > 0)
        writeAll(m_path, obj);
}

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
