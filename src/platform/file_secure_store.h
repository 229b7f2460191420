#pragma once

#include "platform/secure_store.h"

namespace lumavo {

// Secrets in one JSON file readable by the owner only (mode 0600): the fallback where no keyring answers.
class FileSecureStore : public SecureStore {
public:
    explicit FileSecureStore(QString filePath);
    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<void> write(QString key, QString value) override;
    QCoro::Task<void> remove(QString key) override;

    std::optional<QString> readNow(const QString& key) const;
    void writeNow(const QString& key, const QString& value);
    void removeNow(const QString& key);

private:
    QString m_path;
};

} // namespace lumavo
