#pragma once

#include "platform/keyring.h"

namespace lumavo {

// The keyring through QtKeychain (Secret Service on Linux, the credential store on Windows). Each job
// deletes itself once it has finished: destroying one while its keyring call is pending (a prompt open)
// crashes when the reply comes in.
class QtKeychainKeyring : public Keyring {
public:
    explicit QtKeychainKeyring(QString service);
    void read(const QString& key, Answer answer) override;
    void write(const QString& key, const QString& value, Answer answer) override;
    void remove(const QString& key, Answer answer) override;

private:
    QString m_service;
};

} // namespace lumavo
