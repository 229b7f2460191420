#include "platform/keychain_secure_store.h"

#include <QDebug>
#include <coroutine>

namespace lumavo {

using Status = KeyringAnswer::Status;
using Entry = FileSecureStore::Entry;

// One call being waited for: settled by its answer or by the bound, whichever comes first.
// Its caller and the calls queued behind it (see gate()) all wait on it.
struct KeychainSecureStore::Pending {
    std::optional<KeyringAnswer> answer;
    bool settled = false;
    bool gaveUp = false;    // the bound passed first
    bool dismissed = false; // its "not found" was a prompt turned down
    qint64 startedMs = 0;
    std::vector<std::coroutine_handle<>> waiters;

    void settle() {
        if (settled)
            return;
        settled = true;
        // In the order they came: the call's own caller takes up the answer before the calls behind it.
        const auto resumed = std::exchange(waiters, {});
        for (auto h : resumed)
            h.resume();
    }
    // Holds a plain pointer: g++ 12 destroys some temporaries of a co_await expression twice.
    struct Awaiter {
        Pending* p;
        bool await_ready() const noexcept { return p->settled; }
        void await_suspend(std::coroutine_handle<> h) noexcept { p->waiters.push_back(h); }
        void await_resume() const noexcept {}
    };
};

KeychainSecureStore::KeychainSecureStore(std::unique_ptr<Keyring> keyring, QString filePath, Clock& clock,
                                         SecretsWriter writer)
    : m_keyring(std::move(keyring)), m_file(std::move(filePath), std::move(writer)), m_clock(clock) {}

KeychainSecureStore::~KeychainSecureStore() {
    // Answers still to come find the store gone and are dropped.
    m_alive.reset();
    keepWaitingWritesInFile();
}

void KeychainSecureStore::keepWaitingWritesInFile() {
    // The run ends (a quit) while these wait on the keyring: whatever it still does with them dies with the
    // process. The file keeps each key's newest, so the next start reads what the user last chose.
    for (auto it = m_waiting.cbegin(); it != m_waiting.cend(); ++it) {
        const KeyState k = m_keys.value(it.key());
        if (it->seq < k.settled)
            continue; // a newer write of the key is in place already
        try {
            if (it->entry.kind == Entry::Kind::Removed)
                m_file.markRemovedNow(it.key());
            else
                m_file.writeNow(it.key(), it->entry.value);
        } catch (const SecureStoreError& e) {
            qDebug().noquote() << "secure store: a value still waiting on the keyring is lost at quit:"
                               << e.what();
        }
    }
    m_waiting.clear();
}

void KeychainSecureStore::sayUsingFile(const QString& why) {
    if (!m_toldUsingFile)
        qDebug().noquote() << "secure store: the keyring did not take a value (" + why +
                                  "), keeping it in a private file until it does";
    m_toldUsingFile = true;
}

bool KeychainSecureStore::note(Op op, const KeyringAnswer& answer) {
    switch (answer.status) {
    case Status::Done:
        return true;
    case Status::NotFound:
        if (op != Op::Write)
            return true;
        // A store that stored nothing: the way a dismissed prompt can come back.
        m_refused = true;
        return false;
    case Status::Absent:
        m_absent = true;
        return false;
    case Status::Denied:
        // Asking again would open the same prompt the user just turned down.
        m_refused = true;
        return false;
    case Status::Failed:
        // A read fails so when no keyring can be reached at all (no session bus: "Could not connect"); a
        // store or removal fails so when its prompt was dismissed.
        if (op == Op::Read)
            m_absent = true;
        else
            m_refused = true;
        return false;
    }
    return false;
}

std::shared_ptr<KeychainSecureStore::Pending> KeychainSecureStore::start(Op op, const QString& key,
                                                                         const QString& value) {
    auto pending = std::make_shared<Pending>();
    pending->startedMs = m_clock.monotonicMs();
    std::weak_ptr<bool> alive = m_alive;
    if (op != Op::Read)
        m_keys[key].known.reset(); // until the keyring says what became of it
    if (!m_open)
        m_probe = pending;
    Keyring::Answer answered = [this, pending, alive, op, key, value](KeyringAnswer answer) {
        if (alive.expired()) {
            // Whoever still waits learns that the store is gone (its writes went to the file then).
            pending->settle();
            return;
        }
        if (answer.status == Status::Done)
            m_open = true;
        // "Not found" is also what a read answers when its prompt was dismissed; one that took a person's
        // time to come was that, and asking again would raise the prompt again.
        const bool dismissed = !m_open && op == Op::Read && answer.status == Status::NotFound &&
                               m_clock.monotonicMs() - pending->startedMs >= kPromptMs;
        if (dismissed)
            m_refused = true;
        if (pending->gaveUp) {
            // The caller went on without it; what the call was for is in the file already.
            --m_overdue;
            if (dismissed || !note(op, answer))
                return;
            KeyState& k = m_keys[key];
            if (op == Op::Write)
                k.known = value;
            else if (op == Op::Remove || answer.status == Status::NotFound)
                k.known = std::optional<QString>();
            else
                k.known = answer.value;
            if (answer.status == Status::Done)
                passOnFileEntries();
            return;
        }
        // Taken up before anyone resumes: the calls queued behind this one look at what it showed.
        if (!dismissed)
            note(op, answer);
        pending->dismissed = dismissed;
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
    if (!pending->settled) {
        std::weak_ptr<Pending> weak = pending;
        m_clock.callAfter(&m_timerContext, kBoundMs, [this, weak] {
            auto p = weak.lock();
            if (p && !p->settled) {
                p->gaveUp = true;
                ++m_overdue; // before anyone resumes: nothing more is asked until it has answered
                p->settle();
            }
        });
    }
    return pending;
}

QCoro::Task<bool> KeychainSecureStore::gate() {
    // Until the keyring has done something asked of it, it may be locked: each call it is given then opens
    // a prompt of its own, one after another. So one call at a time until then; the first answer (or its
    // bound) tells the others whether to ask at all.
    const std::weak_ptr<bool> alive = m_alive;
    bool waited = false;
    while (!m_open && asksKeyring() && m_probe && !m_probe->settled) {
        const std::shared_ptr<Pending> probe = m_probe;
        co_await Pending::Awaiter{probe.get()};
        waited = true;
        if (alive.expired())
            break; // the caller looks for that
    }
    co_return waited;
}

QCoro::Task<std::optional<KeyringAnswer>> KeychainSecureStore::waitFor(Pending* pending) {
    co_await Pending::Awaiter{pending};
    if (!pending->answer)
        co_return std::nullopt;
    // A copy: QCoro 0.8 moves from the lvalue it is given, and a prefetched answer may have more waiters.
    std::optional<KeyringAnswer> answer = pending->answer;
    co_return answer;
}

QCoro::Task<std::optional<KeyringAnswer>> KeychainSecureStore::ask(Op op, QString key, QString value) {
    const auto pending = start(op, key, value);
    co_return co_await waitFor(pending.get());
}

void KeychainSecureStore::readAhead(const QString& key) {
    if (!asksKeyring() || m_readAhead.contains(key))
        return;
    if (!m_open && m_probe && !m_probe->settled)
        return; // the read itself queues behind the call under way
    try {
        // The file's entry is the newer one: the keyring has nothing to add, and a locked keyring would
        // only prompt for it.
        if (m_file.entryNow(key).kind != Entry::Kind::None)
            return;
    } catch (const SecureStoreError&) {
        return; // the read itself will say so
    }
    m_readAhead.insert(key, start(Op::Read, key, {}));
}

void KeychainSecureStore::passOn(const QString& key, const Entry& entry, quint64 fileSeq) {
    // An answer read before the move would be older than the value moved.
    m_readAhead.remove(key);
    const Op op = entry.kind == Entry::Kind::Value ? Op::Write : Op::Remove;
    KeyState& state = m_keys[key];
    state.passing = fileSeq;
    state.known.reset();
    std::weak_ptr<bool> alive = m_alive;
    auto done = [this, alive, key, entry, fileSeq, op](KeyringAnswer answer) {
        if (alive.expired())
            return;
        if (answer.status == Status::Done)
            m_open = true;
        KeyState& k = m_keys[key];
        if (k.passing == fileSeq)
            k.passing.reset();
        if (!note(op, answer))
            return; // the entry stays, and moves after the keyring's next good answer
        k.known = op == Op::Write ? std::optional<QString>(entry.value) : std::optional<QString>();
        // A write made meanwhile is newer than what was handed on: its entry stays.
        if (k.fileSeq != fileSeq)
            return;
        try {
            m_file.removeNow(key);
        } catch (const SecureStoreError& e) {
            qDebug().noquote() << "secure store: a value moved into the keyring stays in the file too:"
                               << e.what();
        }
    };
    if (op == Op::Write)
        m_keyring->write(key, entry.value, std::move(done));
    else
        m_keyring->remove(key, std::move(done));
}

void KeychainSecureStore::passOnFileEntries() {
    if (!asksKeyring())
        return;
    try {
        for (const QString& key : m_file.entryKeysNow()) {
            const KeyState k = m_keys.value(key);
            if (k.passing && *k.passing == k.fileSeq)
                continue; // on its way already
            // The keyring takes its calls in order: the entry handed on now would land after that write.
            // The write's own answer settles the key.
            if (k.asking > 0)
                continue;
            passOn(key, m_file.entryNow(key), k.fileSeq);
        }
    } catch (const SecureStoreError& e) {
        qDebug().noquote() << "secure store: the private file cannot be read:" << e.what();
    }
}

QCoro::Task<std::optional<QString>> KeychainSecureStore::read(QString key) {
    const std::weak_ptr<bool> alive = m_alive;
    const auto closed = [] { return SecureStoreError(QStringLiteral("the secure store was closed")); };
    Entry entry = m_file.entryNow(key);
    std::shared_ptr<Pending> pending = m_readAhead.take(key);
    if (pending && pending->gaveUp)
        pending.reset(); // it ran past its bound before anyone asked for it
    if (!pending && entry.kind == Entry::Kind::None && co_await gate()) {
        if (alive.expired())
            throw closed();
        entry = m_file.entryNow(key); // a write of the key may have landed there meanwhile
    }
    if (entry.kind == Entry::Kind::Removed)
        co_return std::nullopt;
    if (entry.kind == Entry::Kind::Value)
        co_return entry.value;
    if (!pending) {
        if (!asksKeyring()) {
            if (const auto known = m_keys.value(key).known)
                co_return *known;
            if (m_absent)
                co_return std::nullopt; // no keyring at all: the file is the only place
            throw SecureStoreError(QStringLiteral("the keyring is not answering"));
        }
        pending = start(Op::Read, key, {});
    }
    const auto answer = co_await waitFor(pending.get());
    if (alive.expired())
        throw closed();
    if (!answer)
        throw SecureStoreError(QStringLiteral("the keyring did not answer in time"));
    // Unknown is not missing: a device id made now would replace the one the keyring keeps.
    if (pending->dismissed)
        throw SecureStoreError(QStringLiteral("the keyring's prompt was turned down"));
    note(Op::Read, *answer);
    switch (answer->status) {
    case Status::Done:
        m_keys[key].known = answer->value;
        passOnFileEntries();
        co_return answer->value;
    case Status::NotFound:
        m_keys[key].known = std::optional<QString>();
        co_return std::nullopt;
    case Status::Absent:
    case Status::Failed:
        co_return std::nullopt;
    case Status::Denied:
        break;
    }
    throw SecureStoreError(answer->message.isEmpty() ? QStringLiteral("the keyring refused")
                                                     : answer->message);
}

// The entry is made outside the co_await expression: g++ 12 destroys some temporaries of one twice.
QCoro::Task<void> KeychainSecureStore::write(QString key, QString value) {
    auto task = put(std::move(key), Entry{Entry::Kind::Value, std::move(value)});
    co_await std::move(task);
}

QCoro::Task<void> KeychainSecureStore::remove(QString key) {
    auto task = put(std::move(key), Entry{Entry::Kind::Removed, {}});
    co_await std::move(task);
}

QCoro::Task<void> KeychainSecureStore::put(QString key, Entry entry) {
    // A store closed while this waits has put the entry into the file (when it was the key's newest).
    const std::weak_ptr<bool> alive = m_alive;
    const quint64 seq = ++m_seq;
    m_readAhead.remove(key);
    const bool removal = entry.kind == Entry::Kind::Removed;
    const Op op = removal ? Op::Remove : Op::Write;
    QString why = QStringLiteral("no keyring");
    if (asksKeyring()) {
        m_waiting.insert(key, Waiting{seq, entry});
        ++m_keys[key].asking;
        co_await gate();
        if (alive.expired())
            co_return;
        std::optional<KeyringAnswer> answer;
        if (asksKeyring()) { // the call ahead may have shown that asking is no use
            answer = co_await ask(op, key, entry.value);
            if (alive.expired())
                co_return;
        }
        --m_keys[key].asking;
        if (m_waiting.value(key).seq == seq)
            m_waiting.remove(key);
        if (answer && note(op, *answer)) {
            KeyState& k = m_keys[key];
            k.known = removal ? std::optional<QString>() : std::optional<QString>(entry.value);
            if (seq > k.settled) {
                k.settled = seq;
                // An older entry of the file must not hide the value just written.
                m_file.removeNow(key);
            }
            passOnFileEntries();
            co_return;
        }
        why = answer ? answer->message : QStringLiteral("no answer in time");
    }
    KeyState& k = m_keys[key];
    if (seq < k.settled)
        co_return; // a newer write of the key is in place already
    // The keyring may hold the value (even one absent now can be there at the next start): the file
    // remembers a removal until the keyring takes it.
    if (removal)
        m_file.markRemovedNow(key);
    else
        m_file.writeNow(key, entry.value);
    k.settled = seq;
    k.fileSeq = seq;
    sayUsingFile(why);
}

} // namespace lumavo
