#include "platform/keychain_secure_store.h"

#include <QDebug>
#include <coroutine>

namespace lumavo {

using Status = KeyringAnswer::Status;
using Entry = FileSecureStore::Entry;

// One call being waited for: settled by its answer or by the bound, whichever comes first.
struct KeychainSecureStore::Pending : std::enable_shared_from_this<Pending> {
    std::optional<KeyringAnswer> answer;
    bool settled = false;
    bool gaveUp = false; // the bound passed first
    std::coroutine_handle<> waiter;

    void settle() {
        if (settled)
            return;
        settled = true;
        if (auto h = std::exchange(waiter, {}))
            h.resume();
    }
    // Holds a plain pointer: g++ 12 destroys some temporaries of a co_await expression twice.
    struct Awaiter {
        Pending* p;
        bool await_ready() const noexcept { return p->settled; }
        void await_suspend(std::coroutine_handle<> h) noexcept { p->waiter = h; }
        void await_resume() const noexcept {}
    };
};

KeychainSecureStore::KeychainSecureStore(std::unique_ptr<Keyring> keyring, QString filePath, Clock& clock,
                                         SecretsWriter writer)
    : m_keyring(std::move(keyring)), m_file(std::move(filePath), std::move(writer)), m_clock(clock) {}

KeychainSecureStore::~KeychainSecureStore() {
    // Answers still to come find the store gone and are dropped.
    m_alive.reset();
}

void KeychainSecureStore::sayUsingFile(const QString& why) {
    if (!m_toldUsingFile)
        qDebug().noquote() << "secure store: the keyring did not take a value (" + why +
                                  "), keeping it in a private file until it does";
    m_toldUsingFile = true;
}

void KeychainSecureStore::note(const KeyringAnswer& answer) {
    switch (answer.status) {
    case Status::Absent:
        m_absent = true;
        break;
    case Status::Denied:
        // Asking again would open the same prompt the user just turned down.
        m_refused = true;
        break;
    case Status::Done:
    case Status::NotFound:
    case Status::Failed:
        break;
    }
}

std::shared_ptr<KeychainSecureStore::Pending> KeychainSecureStore::start(Op op, const QString& key,
                                                                         const QString& value) {
    auto pending = std::make_shared<Pending>();
    std::weak_ptr<bool> alive = m_alive;
    Keyring::Answer answered = [this, pending, alive](KeyringAnswer answer) {
        if (alive.expired())
            return;
        if (pending->gaveUp) {
            // The caller went on without it; the answer only says the keyring is there again.
            --m_overdue;
            note(answer);
            passOnFileEntries();
            return;
        }
        pending->answer = std::move(answer);
        pending->settle();
    };
    switch (op) {
    case Op::Read:
        m_keyring->read(key, std::move(answered));
        break;
    case Op::Write:
        m_keyring->write(key, value, std::move(answered));
        break;
    case Op::Remove:
        m_keyring->remove(key, std::move(answered));
        break;
    }
    return pending;
}

QCoro::Task<std::optional<KeyringAnswer>> KeychainSecureStore::waitFor(Pending* pending) {
    if (!pending->settled) {
        std::weak_ptr<Pending> weak = pending->weak_from_this();
        m_clock.callAfter(&m_timerContext, kBoundMs, [weak] {
            auto p = weak.lock();
            if (p && !p->settled) {
                p->gaveUp = true;
                p->settle();
            }
        });
    }
    co_await Pending::Awaiter{pending};
    if (!pending->answer) {
        ++m_overdue;
        co_return std::nullopt;
    }
    note(*pending->answer);
    // A copy: QCoro 0.8 moves from the lvalue it is given, and a prefetched answer may have more waiters.
    std::optional<KeyringAnswer> answer = pending->answer;
    co_return answer;
}

QCoro::Task<std::optional<KeyringAnswer>> KeychainSecureStore::ask(Op op, QString key, QString value) {
    const auto pending = start(op, key, value);
    co_return co_await waitFor(pending.get());
}

void KeychainSecureStore::readAhead(const QString& key) {
    if (asksKeyring() && !m_readAhead.contains(key))
        m_readAhead.insert(key, start(Op::Read, key, {}));
}

void KeychainSecureStore::passOn(const QString& key, const Entry& entry) {
    std::weak_ptr<bool> alive = m_alive;
    auto done = [this, alive, key, entry](KeyringAnswer answer) {
        if (alive.expired())
            return;
        const bool taken = answer.status == Status::Done ||
                           (entry.kind == Entry::Kind::Removed && answer.status == Status::NotFound);
        if (!taken) {
            if (answer.status == Status::Absent || answer.status == Status::Denied)
                note(answer);
            m_fileChecked = false; // tried again after the keyring's next good answer
            return;
        }
        try {
            m_file.dropNow(key, entry);
        } catch (const SecureStoreError& e) {
            qDebug().noquote() << "secure store: a value moved into the keyring stays in the file too:"
                               << e.what();
        }
    };
    if (entry.kind == Entry::Kind::Value)
        m_keyring->write(key, entry.value, std::move(done));
    else
        m_keyring->remove(key, std::move(done));
}

void KeychainSecureStore::passOnFileEntries() {
    if (m_fileChecked || !asksKeyring())
        return;
    m_fileChecked = true;
    try {
        for (const QString& key : m_file.entryKeysNow())
            passOn(key, m_file.entryNow(key));
    } catch (const SecureStoreError& e) {
        qDebug().noquote() << "secure store: the private file cannot be read:" << e.what();
    }
}

QCoro::Task<std::optional<QString>> KeychainSecureStore::read(QString key) {
    const Entry entry = m_file.entryNow(key);
    if (entry.kind != Entry::Kind::None) {
        passOnFileEntries();
        if (entry.kind == Entry::Kind::Removed)
            co_return std::nullopt;
        co_return entry.value;
    }
    if (m_absent)
        co_return std::nullopt; // no keyring at all: the file is the only place
    std::shared_ptr<Pending> pending = m_readAhead.take(key);
    if (!pending) {
        if (!asksKeyring())
            throw SecureStoreError(QStringLiteral("the keyring is not answering"));
        pending = start(Op::Read, key, {});
    }
    const auto answer = co_await waitFor(pending.get());
    if (!answer)
        throw SecureStoreError(QStringLiteral("the keyring did not answer in time"));
    passOnFileEntries();
    switch (answer->status) {
    case Status::Done:
        co_return answer->value;
    case Status::NotFound:
    case Status::Absent:
    // A keyring that cannot be reached at all says no more than this (no session bus: "Could not connect").
    case Status::Failed:
        co_return std::nullopt;
    case Status::Denied:
        break;
    }
    throw SecureStoreError(answer->message.isEmpty() ? QStringLiteral("the keyring refused")
                                                     : answer->message);
}

QCoro::Task<void> KeychainSecureStore::write(QString key, QString value) {
    m_readAhead.remove(key);
    QString why = QStringLiteral("no keyring");
    if (asksKeyring()) {
        const auto answer = co_await ask(Op::Write, key, value);
        if (answer && answer->status == Status::Done) {
            // An older entry of the file must not hide the value just written.
            m_file.removeNow(key);
            passOnFileEntries();
            co_return;
        }
        why = answer ? answer->message : QStringLiteral("no answer in time");
    }
    m_file.writeNow(key, value);
    m_fileChecked = false;
    sayUsingFile(why);
}

QCoro::Task<void> KeychainSecureStore::remove(QString key) {
    m_readAhead.remove(key);
    QString why = QStringLiteral("no keyring");
    if (asksKeyring()) {
        const auto answer = co_await ask(Op::Remove, key);
        if (answer && (answer->status == Status::Done || answer->status == Status::NotFound)) {
            m_file.removeNow(key);
            passOnFileEntries();
            co_return;
        }
        why = answer ? answer->message : QStringLiteral("no answer in time");
    }
    // The keyring may hold the value (even one absent now can be there at the next start): the file
    // remembers the removal until the keyring takes it.
    m_file.markRemovedNow(key);
    m_fileChecked = false;
    sayUsingFile(why);
}

} // namespace lumavo
