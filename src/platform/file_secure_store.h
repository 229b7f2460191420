#pragma once

#include "platform/secure_store.h"

#include <QStringList>
#include <functional>

class QFileDevice;

namespace lumavo {

// Writes the bytes to the open file and flushes them; false when either falls short (a full disk).
// Replaceable so that tests can act a full disk.
using SecretsWriter = std::function<bool(QFileDevice& file, const QByteArray& bytes)>;

// Secrets in one JSON object file readable by the owner only (mode 0600): where the keyring could not take
// a value. A file that cannot be read as such an object is moved aside under a dated name and a fresh one
// is started, so one bad write never locks the store for good.
class FileSecureStore : public SecureStore {
public:
    explicit FileSecureStore(QString filePath, SecretsWriter writer = {});
    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<void> write(QString key, QString value) override;
    QCoro::Task<void> remove(QString key) override;

    // What the file holds for a key: a value, a removal still to be passed on to the keyring, or nothing.
    struct Entry {
        enum class Kind { None, Value, Removed };
        Kind kind = Kind::None;
        QString value;
        bool operator==(const Entry&) const = default;
    };
    Entry entryNow(const QString& key);
    // Keys that hold a value or a removal.
    QStringList entryKeysNow();
    std::optional<QString> readNow(const QString& key);
    void writeNow(const QString& key, const QString& value);
    void markRemovedNow(const QString& key);
    void removeNow(const QString& key);

    const QString& path() const { return m_path; }

private:
    QString m_path;
    SecretsWriter m_writer;
};

} // namespace lumavo
