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
// leaves the file, and whatever the file holds moves into the keyring once the keyring has shown that it
// works (it found a value, or took one). A read therefore takes the file's entry when there is one and asks
// the keyring otherwise, so no value is ever hidden behind an older one; reading what the file holds asks
// the keyring nothing, so it never raises a keyring prompt.
//
// Every write and removal has a sequence number. An answer, however late, changes the file only for the
// write it belongs to: a value moved into the keyring leaves the file only while the file's entry is still
// the one that was handed on, and a write that fell back to the file never replaces a newer one. With the
// keyring answering its calls in order, the last write made is what the next start reads.
//
// A locked keyring opens a prompt for every call it is given, one after another: until the keyring has done
// something asked of it, the store gives it one call at a time, and the calls made meanwhile wait for that
// one's answer (within its bound) to learn whether to ask at all. So a run raises at most one prompt.
// Once the keyring has refused, or did not take a value (its prompt dismissed), it is not asked again in
// this run: a prompt turned down stays down; a read that finds nothing only after a person's time
// (kPromptMs) counts as such a prompt. A keyring call that runs past the bound is not waited for, but it is
// left to finish; until it has answered the keyring is not asked again either, since later calls would
// only queue behind it. When the store goes (at quit), a write still waiting on the keyring goes to the
// file, since the keyring's call ends with the process.
class KeychainSecureStore : public SecureStore {
public:
    static constexpr int kBoundMs = 3000;
    static constexpr int kPromptMs = 1000;

    KeychainSecureStore(std::unique_ptr<Keyring> keyring, QString filePath, Clock& clock,
                        SecretsWriter writer = {});
    ~KeychainSecureStore() override;
    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<void> write(QString key, QString value) override;
    QCoro::Task<void> remove(QString key) override;

    // Starts reading the key from the keyring now, for the first read of it to take up; a write or removal
    // of the key in between drops it. The keyring's round trip then overlaps whatever the caller does next.
    // Nothing is asked when the file holds the key.
    void readAhead(const QString& key);

    // Whether the next call goes to the keyring.
    bool asksKeyring() const { return !m_absent && !m_refused && m_overdue == 0; }

private:
    struct Pending;
    enum class Op { Read, Write, Remove };
    using Entry = FileSecureStore::Entry;
    // What this run knows of one key.
    struct KeyState {
        quint64 settled = 0; // the newest write whose outcome is in place; 0 before this run's first
        quint64 fileSeq = 0; // the write the file's entry came from; 0 for one an earlier run left
        int asking = 0;      // writes of the key waiting for the keyring
        std::optional<quint64> passing;              // the file entry on its way into the keyring
        std::optional<std::optional<QString>> known; // what the keyring holds, by its last answer
    };

    // Makes the call; its answer is kept in the returned record.
    std::shared_ptr<Pending> start(Op op, const QString& key, const QString& value);
    // The call's answer, or nullopt when it did not come within the bound from its start.
    QCoro::Task<std::optional<KeyringAnswer>> waitFor(Pending* pending);
    // Waits while the call that may have opened a prompt has not answered; true when it waited.
    QCoro::Task<bool> gate();
    void keepWaitingWritesInFile();
    QCoro::Task<std::optional<KeyringAnswer>> ask(Op op, QString key, QString value = {});
    QCoro::Task<void> put(QString key, Entry entry);
    // Takes what the answer says about the keyring; true when the keyring did what it was asked.
    bool note(Op op, const KeyringAnswer& answer);
    void passOnFileEntries();
    void passOn(const QString& key, const Entry& entry, quint64 fileSeq);
    void sayUsingFile(const QString& why);

    std::unique_ptr<Keyring> m_keyring;
    FileSecureStore m_file;
    Clock& m_clock;
    QObject m_timerContext;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    QHash<QString, std::shared_ptr<Pending>> m_readAhead;
    QHash<QString, KeyState> m_keys;
    // The newest write or removal of each key that waits on the keyring.
    struct Waiting {
        quint64 seq = 0;
        Entry entry;
    };
    QHash<QString, Waiting> m_waiting;
    // The call under way while the keyring has not yet shown that it works.
    std::shared_ptr<Pending> m_probe;
    bool m_open = false; // the keyring did what it was asked: it is not locked
    quint64 m_seq = 0;
    int m_overdue = 0;
    bool m_absent = false;
    bool m_refused = false;
    bool m_toldUsingFile = false;
};

} // namespace lumavo
