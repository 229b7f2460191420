#pragma once

#include "platform/clock.h"
#include "platform/file_secure_store.h"
#include "platform/keyring.h"

#include <QHash>
#include <QObject>
#include <memory>

namespace lumavo {

// Secrets in the system keyring, with a private 0600 file for what the keyring could not take.
//
// The file only ever holds entries newer than the keyring's: a write or removal lands there only when the
// keyring did not take it (no keyring, a refusal, no answer within the bound), a value the keyring takes
// leaves the file, and whatever the file holds moves into the keyring once the keyring answers. A read
// therefore takes the file's entry when there is one and asks the keyring otherwise, so no value is ever
// hidden behind an older one.
//
// A keyring call that runs past the bound is not waited for, but it is left to finish (its answer only
// tells that the keyring is back); until it has answered the keyring is not asked again, since later calls
// would only queue behind it.
class KeychainSecureStore : public SecureStore {
public:
    static constexpr int kBoundMs = 3000;

    KeychainSecureStore(std::unique_ptr<Keyring> keyring, QString filePath, Clock& clock,
                        SecretsWriter writer = {});
    ~KeychainSecureStore() override;
    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<void> write(QString key, QString value) override;
    QCoro::Task<void> remove(QString key) override;

    // Starts reading the key from the keyring now, for the first read of it to take up; a write or removal
    // of the key in between drops it. The keyring's round trip then overlaps whatever the caller does next.
    void readAhead(const QString& key);

    // Whether the next call goes to the keyring.
    bool asksKeyring() const { return !m_absent && !m_refused && m_overdue == 0; }

private:
    struct Pending;
    enum class Op { Read, Write, Remove };
    // Makes the call; its answer is kept in the returned record.
    std::shared_ptr<Pending> start(Op op, const QString& key, const QString& value);
    // The call's answer, or nullopt when it did not come within the bound from now.
    QCoro::Task<std::optional<KeyringAnswer>> waitFor(Pending* pending);
    QCoro::Task<std::optional<KeyringAnswer>> ask(Op op, QString key, QString value = {});
    void note(const KeyringAnswer& answer);
    void passOnFileEntries();
    void passOn(const QString& key, const FileSecureStore::Entry& entry);
    void sayUsingFile(const QString& why);

    std::unique_ptr<Keyring> m_keyring;
    FileSecureStore m_file;
    Clock& m_clock;
    QObject m_timerContext;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    QHash<QString, std::shared_ptr<Pending>> m_readAhead;
    int m_overdue = 0;
    bool m_absent = false;
    bool m_refused = false;
    bool m_fileChecked = false;
    bool m_toldUsingFile = false;
};

} // namespace lumavo
