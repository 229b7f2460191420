#pragma once

#include "platform/file_secure_store.h"

#include <memory>

namespace lumavo {

// The system keyring through QtKeychain (Secret Service on Linux, the credential store on Windows).
// When the keyring does not answer, it falls back for the rest of the run to a 0600 file.
class KeychainSecureStore : public SecureStore {
public:
    KeychainSecureStore(QString service, QString fallbackFile);
    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<void> write(QString key, QString value) override;
    QCoro::Task<void> remove(QString key) override;

    bool usingFallback() const { return m_fallbackActive; }

private:
    void switchToFallback(const QString& why);
    QString m_service;
    FileSecureStore m_fallback;
    bool m_fallbackActive = false;
};

} // namespace lumavo
