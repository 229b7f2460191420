#include "core/json_util.h"
#include "platform/file_secure_store.h"
#include "platform/keychain_secure_store.h"
#include "platform/qt_keychain_keyring.h"

#include "support/fake_clock.h"
#include "support/run_task.h"
#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QTest>
#include <deque>

using namespace lumavo;
using Status = KeyringAnswer::Status;
using namespace Qt::StringLiterals;

namespace {

// A keyring the test drives: it answers at once with `status`, or holds every call until answerHeld().
struct FakeKeyringState {
    QMap<QString, QString> entries;
    Status status = Status::Done;
    bool hold = false;
    int calls = 0;
    struct Call {
        std::function<KeyringAnswer()> apply;
        Keyring::Answer answer;
        char op = 'w'; // read, write or delete
        QString key;
    };
    std::deque<Call> held;

    // A locked keyring, as GNOME's is until its password is given: a call that touches an entry, and any
    // store, opens a prompt and waits for it; the calls after it wait behind it, and each opens a prompt of
    // its own when its turn comes while the keyring is still locked.
    bool locked = false;
    int prompts = 0;
    bool needsPrompt(const Call& c) const { return locked && (c.op == 'w' || entries.contains(c.key)); }
    // The user answers the open prompt: the password unlocks the keyring, a dismissal answers the call as
    // QtKeychain does then (a read finds nothing, a store or removal fails). The calls behind it go on.
    void answerPrompt(bool unlock) {
        auto call = std::move(held.front());
        held.pop_front();
        if (unlock) {
            locked = false;
            call.answer(call.apply());
        } else {
            call.answer(KeyringAnswer{call.op == 'r' ? Status::NotFound : Status::Failed, {}, {}});
        }
        while (!held.empty() && !hold) {
            if (needsPrompt(held.front())) {
                ++prompts;
                return;
            }
            answerHeld();
        }
    }

    // Answers the oldest held call, doing it first when `status` is Done.
    void answerHeld() {
        auto call = std::move(held.front());
        held.pop_front();
        call.answer(call.apply());
    }
    // Answers the oldest held call as `answer` says, whatever `status` is.
    void answerHeldAs(Status answer) {
        const Status before = std::exchange(status, answer);
        answerHeld();
        status = before;
    }

    // A slow keyring: each call is answered `latencyMs` after the one before it was (or after it came).
    test::FakeClock* clock = nullptr;
    int latencyMs = 0;
    bool serving = false;
    void serveNext() {
        if (serving || held.empty() || !clock)
            return;
        serving = true;
        clock->callAfter(nullptr, latencyMs, [this] {
            serving = false;
            if (held.empty())
                return;
            answerHeld();
            serveNext();
        });
    }
};

class FakeKeyring : public Keyring {
public:
    explicit FakeKeyring(std::shared_ptr<FakeKeyringState> s) : m_s(std::move(s)) {}
    void read(const QString& key, Answer answer) override {
        run(
            std::move(answer),
            [s = m_s, key] {
                if (!s->entries.contains(key))
                    return KeyringAnswer{Status::NotFound, {}, {}};
                return KeyringAnswer{Status::Done, s->entries.value(key), {}};
            },
            'r', key);
    }
    void write(const QString& key, const QString& value, Answer answer) override {
        run(
            std::move(answer),
            [s = m_s, key, value] {
                s->entries.insert(key, value);
                return KeyringAnswer{Status::Done, {}, {}};
            },
            'w', key);
    }
    void remove(const QString& key, Answer answer) override {
        run(
            std::move(answer),
            [s = m_s, key] {
                return KeyringAnswer{s->entries.remove(key) ? Status::Done : Status::NotFound, {}, {}};
            },
            'd', key);
    }

private:
    void run(Answer answer, std::function<KeyringAnswer()> done, char op, const QString& key) {
        ++m_s->calls;
        auto apply = [s = m_s, done] {
            if (s->status != Status::Done)
                return KeyringAnswer{s->status, {}, QStringLiteral("refused by the fake")};
            return done();
        };
        FakeKeyringState::Call call{apply, std::move(answer), op, key};
        // Like QtKeychain, one call at a time: a later call waits behind a held one.
        if (m_s->hold || m_s->latencyMs > 0 || !m_s->held.empty()) {
            m_s->held.push_back(std::move(call));
            if (m_s->latencyMs > 0)
                m_s->serveNext();
        } else if (m_s->needsPrompt(call)) {
            ++m_s->prompts;
            m_s->held.push_back(std::move(call));
        } else {
            call.answer(call.apply());
        }
    }
    std::shared_ptr<FakeKeyringState> m_s;
};

// Where the model test keeps its files: in memory where the system has such a folder, since every write
// of the secrets file waits for the disk.
QString memoryFolder() {
    const QString shm = QStringLiteral("/dev/shm");
    return QFileInfo(shm).isDir() && QFileInfo(shm).isWritable()
               ? shm + QStringLiteral("/lumavo-XXXXXX")
               : QDir::tempPath() + QStringLiteral("/lumavo-XXXXXX");
}

struct Fixture {
    Fixture() = default;
    explicit Fixture(const QString& folderTemplate) : dir(folderTemplate) {}
    QTemporaryDir dir;
    test::FakeClock clock;
    std::shared_ptr<FakeKeyringState> keyring = std::make_shared<FakeKeyringState>();
    QString path() const { return dir.filePath("secrets.json"); }
    // A new store on the same keyring and file, as at the next start.
    std::unique_ptr<KeychainSecureStore> store() {
        return std::make_unique<KeychainSecureStore>(std::make_unique<FakeKeyring>(keyring), path(), clock);
    }
    FileSecureStore::Entry fileEntry(const QString& key) { return FileSecureStore(path()).entryNow(key); }
};

QByteArray contents(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

void putFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

} // namespace

class TestSecureStore : public QObject {
    Q_OBJECT
private slots:
    void fileStoreRoundTripAndPrivacy();
    void fileStoreMovesAnUnreadableFileAside_data();
    void fileStoreMovesAnUnreadableFileAside();
    void fileStoreFailedWriteKeepsTheOldFile_data();
    void fileStoreFailedWriteKeepsTheOldFile();

    void keyringTakesValuesAndTheFileStaysAbsent();
    void refusedWriteGoesToTheFileAndMovesIntoTheKeyringLater_data();
    void refusedWriteGoesToTheFileAndMovesIntoTheKeyringLater();
    void newerKeyringValueReplacesTheFileEntry();
    void removalWhileKeyringIsDownIsRemembered();
    void lateAnswerAfterTheBoundIsSafeAndBringsTheKeyringBack();
    void lateAnswerAfterTheStoreIsGoneIsDropped();
    void unansweredReadWithNothingInTheFileFails();
    void noKeyringAtAllUsesTheFileAlone();
    void readAheadServesTheFirstReadAndYieldsToAWrite();
    void dismissedPromptIsNotRaisedAgainInTheRun_data();
    void dismissedPromptIsNotRaisedAgainInTheRun();
    void fileEntryMovedOnIsNotHiddenByAnAnswerFromTheStart();
    void slowKeyringKeepsTheLastToggle();
    void lockedKeyringPromptsOnceARun_data();
    void lockedKeyringPromptsOnceARun();
    void quitWhileAWriteWaitsKeepsItInTheFile_data();
    void quitWhileAWriteWaitsKeepsItInTheFile();
    void randomSchedulesNeverLoseTheLastWrite();

    void keychainWithoutKeyringFallsBackToFile();
    void realKeyringRoundTrip();
};

void TestSecureStore::fileStoreRoundTripAndPrivacy() {
    QTemporaryDir dir;
    const QString path = dir.filePath("secrets.json");
    FileSecureStore s(path);
    QVERIFY(!test::runTask(s.read("device_id")));
    test::runTask(s.write("device_id", "d-1"));
    test::runTask(s.write("auth_token", "a.b.c"));
    test::runTask(s.remove("auth_token"));
    test::runTask(s.remove("never-there"));
    FileSecureStore again(path);
    QCOMPARE(*test::runTask(again.read("device_id")), QStringLiteral("d-1"));
    QVERIFY(!test::runTask(again.read("auth_token")));
    const auto perms = QFile::permissions(path);
    QVERIFY(!(perms & (QFileDevice::ReadGroup | QFileDevice::ReadOther)));
}

void TestSecureStore::fileStoreMovesAnUnreadableFileAside_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("malformed") << QByteArray("{not json");
    QTest::newRow("empty, as a full disk left it") << QByteArray();
    QTest::newRow("not an object") << QByteArray(R"(["device_id"])");
    QTest::newRow("NUL after the object")
        << QByteArray(R"({"device_id":"d-1"})") + QByteArray(1, '\0') + QByteArray("junk");
    QTest::newRow("nested too deep") << QByteArray(R"({"device_id":)") + QByteArray(kMaxJsonDepth, '[') +
                                            QByteArray(kMaxJsonDepth, ']') + QByteArray("}");
}

// A file that cannot be read is kept, under a dated name, and the store starts afresh instead of failing at
// every start.
void TestSecureStore::fileStoreMovesAnUnreadableFileAside() {
    QFETCH(QByteArray, bytes);
    QTemporaryDir dir;
    const QString path = dir.filePath("secrets.json");
    putFile(path, bytes);
    FileSecureStore s(path);
    QVERIFY(!test::runTask(s.read("device_id")));
    const QStringList aside = QDir(dir.path()).entryList({"secrets.json.unreadable-*"}, QDir::Files);
    QCOMPARE(aside.size(), 1);
    QVERIFY(QRegularExpression(R"(^secrets\.json\.unreadable-\d{8}-\d{6}$)").match(aside[0]).hasMatch());
    QCOMPARE(contents(dir.filePath(aside[0])), bytes);
    test::runTask(s.write("dark_mode", "true"));
    QCOMPARE(*FileSecureStore(path).readNow("dark_mode"), QStringLiteral("true"));
    // A second bad file in the same second gets a name of its own.
    putFile(path, bytes);
    QVERIFY(!FileSecureStore(path).readNow("dark_mode"));
    QCOMPARE(QDir(dir.path()).entryList({"secrets.json.unreadable-*"}, QDir::Files).size(), 2);
}

void TestSecureStore::fileStoreFailedWriteKeepsTheOldFile_data() {
    QTest::addColumn<int>("failure");
    QTest::newRow("short write") << 0;
    QTest::newRow("flush fails") << 1;
}

// Acts a full disk: the bytes do not all reach the file. The old file stays whole, nothing half-written is
// left next to it, and the failure reaches the caller.
void TestSecureStore::fileStoreFailedWriteKeepsTheOldFile() {
    QFETCH(int, failure);
    QTemporaryDir dir;
    const QString path = dir.filePath("secrets.json");
    FileSecureStore(path).writeNow("device_id", "d-1");
    const QByteArray before = contents(path);
    FileSecureStore full(path, [failure](QFileDevice& f, const QByteArray& bytes) {
        if (failure == 0)
            return f.write(bytes.left(bytes.size() / 2)) == bytes.size();
        return f.write(bytes) == bytes.size() && false;
    });
    QVERIFY_THROWS_EXCEPTION(SecureStoreError, test::runTask(full.write("auth_token", "a.b.c")));
    QVERIFY_THROWS_EXCEPTION(SecureStoreError, test::runTask(full.remove("device_id")));
    QCOMPARE(contents(path), before);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"secrets.json"});
    QCOMPARE(*FileSecureStore(path).readNow("device_id"), QStringLiteral("d-1"));
}

void TestSecureStore::keyringTakesValuesAndTheFileStaysAbsent() {
    Fixture fx;
    auto s = fx.store();
    test::runTask(s->write("device_id", "d-1"));
    QCOMPARE(fx.keyring->entries.value("device_id"), QStringLiteral("d-1"));
    QCOMPARE(*test::runTask(s->read("device_id")), QStringLiteral("d-1"));
    QVERIFY(!test::runTask(s->read("auth_token")));
    test::runTask(s->remove("device_id"));
    test::runTask(s->remove("device_id"));
    QVERIFY(!fx.keyring->entries.contains("device_id"));
    QVERIFY(!QFile::exists(fx.path()));
}

void TestSecureStore::refusedWriteGoesToTheFileAndMovesIntoTheKeyringLater_data() {
    QTest::addColumn<int>("refusal");
    QTest::newRow("denied") << int(Status::Denied);
    QTest::newRow("failed") << int(Status::Failed);
    QTest::newRow("no answer within the bound") << -1;
}

// The night setting written while the keyring refused is found again, in this run and at the next start,
// and moves into the keyring as soon as the keyring answers.
void TestSecureStore::refusedWriteGoesToTheFileAndMovesIntoTheKeyringLater() {
    QFETCH(int, refusal);
    Fixture fx;
    {
        auto s = fx.store();
        if (refusal < 0) {
            fx.keyring->hold = true;
            auto write = s->write("dark_mode", "true");
            fx.clock.advance(KeychainSecureStore::kBoundMs);
            test::runTask(std::move(write));
        } else {
            fx.keyring->status = Status(refusal);
            test::runTask(s->write("dark_mode", "true"));
        }
        QCOMPARE(*test::runTask(s->read("dark_mode")), QStringLiteral("true"));
        QCOMPARE(fx.fileEntry("dark_mode").value, QStringLiteral("true"));
    }
    // The next start, with a keyring that answers (the call left pending is gone with the old run). Reading
    // the flag asks nothing; the keyring's first good answer moves the entry.
    fx.keyring->held.clear();
    fx.keyring->hold = false;
    fx.keyring->status = Status::Done;
    fx.keyring->entries.insert("device_id", "d-1");
    auto next = fx.store();
    const int callsBefore = fx.keyring->calls;
    QCOMPARE(*test::runTask(next->read("dark_mode")), QStringLiteral("true"));
    QCOMPARE(fx.keyring->calls, callsBefore);
    QCOMPARE(*test::runTask(next->read("device_id")), QStringLiteral("d-1"));
    QCOMPARE(fx.keyring->entries.value("dark_mode"), QStringLiteral("true"));
    QCOMPARE(fx.fileEntry("dark_mode").kind, FileSecureStore::Entry::Kind::None);
    QCOMPARE(*test::runTask(next->read("dark_mode")), QStringLiteral("true"));
}

// A file entry older than the keyring's value must never hide it, and the pass-on of the file's entries
// must not bring an old value back over the one just written.
void TestSecureStore::newerKeyringValueReplacesTheFileEntry() {
    Fixture fx;
    FileSecureStore(fx.path()).writeNow("dark_mode", "true");
    FileSecureStore(fx.path()).writeNow("device_id", "d-file");
    auto s = fx.store();
    test::runTask(s->write("dark_mode", "false"));
    QCOMPARE(fx.keyring->entries.value("dark_mode"), QStringLiteral("false"));
    QCOMPARE(fx.fileEntry("dark_mode").kind, FileSecureStore::Entry::Kind::None);
    QCOMPARE(*test::runTask(s->read("dark_mode")), QStringLiteral("false"));
    QCOMPARE(fx.keyring->entries.value("device_id"), QStringLiteral("d-file"));
    QCOMPARE(fx.fileEntry("device_id").kind, FileSecureStore::Entry::Kind::None);
    QCOMPARE(*test::runTask(s->read("device_id")), QStringLiteral("d-file"));
}

// Logging out while the keyring is down must not let the token come back at the next start.
void TestSecureStore::removalWhileKeyringIsDownIsRemembered() {
    Fixture fx;
    fx.keyring->entries.insert("auth_token", "a.b.c");
    {
        auto s = fx.store();
        fx.keyring->status = Status::Failed;
        test::runTask(s->remove("auth_token"));
        QVERIFY(!test::runTask(s->read("auth_token")));
    }
    QCOMPARE(fx.fileEntry("auth_token").kind, FileSecureStore::Entry::Kind::Removed);
    fx.keyring->status = Status::Done;
    fx.keyring->entries.insert("device_id", "d-1");
    auto next = fx.store();
    QVERIFY(!test::runTask(next->read("auth_token")));
    QCOMPARE(*test::runTask(next->read("device_id")), QStringLiteral("d-1"));
    QVERIFY(!fx.keyring->entries.contains("auth_token"));
    QCOMPARE(fx.fileEntry("auth_token").kind, FileSecureStore::Entry::Kind::None);
}

// The keyring call outlives the bound (a prompt left open); later calls do not queue behind it, and its
// answer, when the user finally acts, lands safely.
void TestSecureStore::lateAnswerAfterTheBoundIsSafeAndBringsTheKeyringBack() {
    Fixture fx;
    auto s = fx.store();
    fx.keyring->hold = true;
    auto write = s->write("dark_mode", "true");
    fx.clock.advance(KeychainSecureStore::kBoundMs - 1);
    QVERIFY(!QFile::exists(fx.path()));
    fx.clock.advance(1);
    test::runTask(std::move(write));
    QVERIFY(!s->asksKeyring());
    test::runTask(s->write("dark_mode", "false"));
    QCOMPARE(fx.keyring->calls, 1);
    QCOMPARE(*test::runTask(s->read("dark_mode")), QStringLiteral("false"));

    // The user confirms the prompt: the late write lands, then the file's newer value is passed on.
    fx.keyring->hold = false;
    fx.keyring->answerHeld();
    QVERIFY(s->asksKeyring());
    QCOMPARE(fx.keyring->entries.value("dark_mode"), QStringLiteral("false"));
    QCOMPARE(fx.fileEntry("dark_mode").kind, FileSecureStore::Entry::Kind::None);
    QCOMPARE(*test::runTask(s->read("dark_mode")), QStringLiteral("false"));
}

void TestSecureStore::lateAnswerAfterTheStoreIsGoneIsDropped() {
    Fixture fx;
    fx.keyring->hold = true;
    {
        auto s = fx.store();
        auto write = s->write("dark_mode", "true");
        fx.clock.advance(KeychainSecureStore::kBoundMs);
        test::runTask(std::move(write));
    }
    // The user presses Cancel on the prompt after the store is gone.
    fx.keyring->status = Status::Denied;
    fx.keyring->answerHeld();
    QCOMPARE(fx.fileEntry("dark_mode").value, QStringLiteral("true"));
}

// Unknown is not missing: a read the keyring leaves unanswered must not let a second device id be made.
void TestSecureStore::unansweredReadWithNothingInTheFileFails() {
    Fixture fx;
    fx.keyring->entries.insert("device_id", "d-1");
    fx.keyring->hold = true;
    auto s = fx.store();
    auto read = s->read("device_id");
    fx.clock.advance(KeychainSecureStore::kBoundMs);
    QVERIFY_THROWS_EXCEPTION(SecureStoreError, test::runTask(std::move(read)));
    QVERIFY_THROWS_EXCEPTION(SecureStoreError, test::runTask(s->read("device_id")));
    fx.keyring->hold = false;
    fx.keyring->answerHeld();
    QCOMPARE(*test::runTask(s->read("device_id")), QStringLiteral("d-1"));

    fx.keyring->status = Status::Denied;
    QVERIFY_THROWS_EXCEPTION(SecureStoreError, test::runTask(s->read("auth_token")));
}

// A desktop without any keyring: the file is the only place, and a missing key is missing.
void TestSecureStore::noKeyringAtAllUsesTheFileAlone() {
    Fixture fx;
    fx.keyring->status = Status::Absent;
    auto s = fx.store();
    QVERIFY(!test::runTask(s->read("device_id")));
    test::runTask(s->write("device_id", "d-1"));
    QCOMPARE(*test::runTask(s->read("device_id")), QStringLiteral("d-1"));
    QCOMPARE(fx.keyring->calls, 1);
    QCOMPARE(fx.fileEntry("device_id").value, QStringLiteral("d-1"));
}

void TestSecureStore::readAheadServesTheFirstReadAndYieldsToAWrite() {
    Fixture fx;
    fx.keyring->entries.insert("dark_mode", "true");
    auto s = fx.store();
    fx.keyring->hold = true;
    s->readAhead("dark_mode");
    s->readAhead("dark_mode");
    QCOMPARE(fx.keyring->calls, 1);
    fx.keyring->answerHeld();
    fx.keyring->hold = false;
    QCOMPARE(*test::runTask(s->read("dark_mode")), QStringLiteral("true"));
    QCOMPARE(fx.keyring->calls, 1);
    // A read ahead that a write overtakes is not used: the read sees the write.
    fx.keyring->hold = true;
    s->readAhead("dark_mode");
    fx.keyring->hold = false;
    auto write = s->write("dark_mode", "false");
    fx.keyring->answerHeld(); // the read ahead, answering "true"
    fx.keyring->answerHeld(); // the write
    test::runTask(std::move(write));
    QCOMPARE(*test::runTask(s->read("dark_mode")), QStringLiteral("false"));
}

void TestSecureStore::dismissedPromptIsNotRaisedAgainInTheRun_data() {
    QTest::addColumn<int>("dismissal");
    QTest::newRow("denied") << int(Status::Denied);
    QTest::newRow("cancelled") << int(Status::Failed);
    QTest::newRow("nothing stored") << int(Status::NotFound);
    QTest::newRow("left open past the bound, then cancelled") << -1;
}

// A desktop whose keyring asks for a password before it stores anything: the user dismisses that prompt
// once, and nothing in the rest of the run raises it again. A start that finds the flag in the private file
// asks the keyring nothing at all.
void TestSecureStore::dismissedPromptIsNotRaisedAgainInTheRun() {
    QFETCH(int, dismissal);
    Fixture fx;
    FileSecureStore(fx.path()).writeNow("dark_mode", "true"); // left there by an earlier run
    {
        auto s = fx.store();
        s->readAhead("dark_mode");
        QCOMPARE(*test::runTask(s->read("dark_mode")), QStringLiteral("true"));
        QCOMPARE(fx.keyring->calls, 0);
        // Reading a key the file does not hold asks the keyring, which answers without a prompt.
        QVERIFY(!test::runTask(s->read("device_id")));
        QCOMPARE(fx.keyring->calls, 1);

        // The first value to store raises the prompt.
        if (dismissal < 0) {
            fx.keyring->hold = true;
            auto write = s->write("device_id", "d-1");
            fx.clock.advance(KeychainSecureStore::kBoundMs);
            test::runTask(std::move(write));
            test::runTask(s->write("dark_mode", "false")); // while the prompt is still open
            fx.keyring->hold = false;
            fx.keyring->answerHeldAs(Status::Failed);
        } else {
            fx.keyring->status = Status(dismissal);
            test::runTask(s->write("device_id", "d-1"));
            fx.keyring->status = Status::Done; // it would prompt again: nothing may reach it
            test::runTask(s->write("dark_mode", "false"));
        }
        const int calls = fx.keyring->calls;
        QCOMPARE(calls, 2);
        QVERIFY(!s->asksKeyring());

        // The settings page opening, the switch flipped, a login and a log-out.
        QCOMPARE(*test::runTask(s->read("dark_mode")), QStringLiteral("false"));
        test::runTask(s->write("dark_mode", "true"));
        QCOMPARE(*test::runTask(s->read("device_id")), QStringLiteral("d-1"));
        test::runTask(s->write("auth_token", "a.b.c"));
        QCOMPARE(*test::runTask(s->read("auth_token")), QStringLiteral("a.b.c"));
        test::runTask(s->remove("user_id"));
        QCOMPARE(fx.keyring->calls, calls);
        QCOMPARE(fx.fileEntry("dark_mode").value, QStringLiteral("true"));
        QCOMPARE(fx.fileEntry("device_id").value, QStringLiteral("d-1"));
        QVERIFY(fx.keyring->entries.isEmpty());
    }

    // A later start with a keyring that now stores without a prompt: reading the flag still asks nothing;
    // the user's next change moves everything the file holds.
    auto next = fx.store();
    const int calls = fx.keyring->calls;
    next->readAhead("dark_mode");
    QCOMPARE(*test::runTask(next->read("dark_mode")), QStringLiteral("true"));
    QCOMPARE(fx.keyring->calls, calls);
    test::runTask(next->write("dark_mode", "false"));
    QCOMPARE(fx.keyring->entries.value("dark_mode"), QStringLiteral("false"));
    QCOMPARE(fx.keyring->entries.value("device_id"), QStringLiteral("d-1"));
    QCOMPARE(fx.keyring->entries.value("auth_token"), QStringLiteral("a.b.c"));
    QVERIFY(!QFile::exists(fx.path()) || FileSecureStore(fx.path()).entryKeysNow().isEmpty());
    QCOMPARE(*test::runTask(next->read("dark_mode")), QStringLiteral("false"));
}

// The keyring holds an older flag than the file. Once the file's value has moved into the keyring, a read
// must not be served what the keyring said before the move.
void TestSecureStore::fileEntryMovedOnIsNotHiddenByAnAnswerFromTheStart() {
    Fixture fx;
    fx.keyring->entries.insert("dark_mode", "false");
    fx.keyring->entries.insert("device_id", "d-1");
    FileSecureStore(fx.path()).writeNow("dark_mode", "true");
    auto s = fx.store();
    s->readAhead("dark_mode");
    QCOMPARE(*test::runTask(s->read("dark_mode")), QStringLiteral("true"));
    QCOMPARE(*test::runTask(s->read("device_id")), QStringLiteral("d-1")); // the keyring answers: values move
    QCOMPARE(fx.keyring->entries.value("dark_mode"), QStringLiteral("true"));
    QCOMPARE(fx.fileEntry("dark_mode").kind, FileSecureStore::Entry::Kind::None);
    QCOMPARE(*test::runTask(s->read("dark_mode")), QStringLiteral("true")); // the settings page opening
}

// A keyring taking 5 s a call while the file's night setting is on its way into it: the user turns night
// off and on again within 4 s, and the next start reads night.
void TestSecureStore::slowKeyringKeepsTheLastToggle() {
    Fixture fx;
    fx.keyring->clock = &fx.clock;
    fx.keyring->entries.insert("device_id", "d-1");
    FileSecureStore(fx.path()).writeNow("dark_mode", "true");
    {
        auto s = fx.store();
        fx.keyring->hold = true;
        auto read = s->read("device_id");
        fx.keyring->hold = false;
        fx.keyring->latencyMs = 5000;
        fx.keyring->answerHeld(); // the keyring is there: the file's entry starts on its way
        QCOMPARE(*test::runTask(std::move(read)), QStringLiteral("d-1"));

        fx.clock.advance(500);
        auto off = s->write("dark_mode", "false");
        fx.clock.advance(KeychainSecureStore::kBoundMs);
        test::runTask(std::move(off));
        fx.clock.advance(100);
        auto on = s->write("dark_mode", "true");
        fx.clock.advance(KeychainSecureStore::kBoundMs);
        test::runTask(std::move(on));
        QCOMPARE(*test::runTask(s->read("dark_mode")), QStringLiteral("true"));
        fx.clock.advance(8000); // the turned-off write lands in the keyring, last
    }
    fx.keyring->held.clear();
    fx.keyring->latencyMs = 0;
    auto next = fx.store();
    QCOMPARE(*test::runTask(next->read("dark_mode")), QStringLiteral("true"));
}

namespace {
// The task's value once the clock has let it end; "<unknown>" when it failed.
QString outcome(QCoro::Task<std::optional<QString>> task) {
    try {
        return test::runTask(std::move(task)).value_or(QStringLiteral("<none>"));
    } catch (const SecureStoreError&) {
        return QStringLiteral("<unknown>");
    }
}
} // namespace

void TestSecureStore::lockedKeyringPromptsOnceARun_data() {
    QTest::addColumn<int>("answerAtMs"); // -1: the prompt is left open
    QTest::addColumn<bool>("unlock");
    QTest::newRow("password given inside the bound") << 1500 << true;
    QTest::newRow("password given after the bound") << 5000 << true;
    QTest::newRow("dismissed inside the bound") << 1500 << false;
    QTest::newRow("dismissed after the bound") << 5000 << false;
    QTest::newRow("left open") << -1 << false;
}

// A locked keyring and a start that reads the flag, the device id and the token at once, then the settings
// page opening, the switch flipped twice and a login storing its token: one prompt in the whole run, and
// the next start reads the last choice.
void TestSecureStore::lockedKeyringPromptsOnceARun() {
    QFETCH(int, answerAtMs);
    QFETCH(bool, unlock);
    Fixture fx;
    fx.keyring->entries = {{"dark_mode", "false"}, {"device_id", "d-1"}, {"auth_token", "old.token.x"}};
    fx.keyring->locked = true;
    // Whatever prompt is open gets the row's answer; another one would count.
    auto answerPrompts = [&] {
        for (int i = 0; i < 5 && answerAtMs >= 0 && !fx.keyring->held.empty(); ++i)
            fx.keyring->answerPrompt(unlock);
    };
    {
        auto s = fx.store();
        s->readAhead("dark_mode");
        auto flag = s->read("dark_mode");
        auto id = s->read("device_id");
        auto token = s->read("auth_token");
        QCOMPARE(fx.keyring->prompts, 1);
        if (answerAtMs >= 0) {
            fx.clock.advance(answerAtMs);
            answerPrompts();
        }
        fx.clock.advance(2 * KeychainSecureStore::kBoundMs);
        const bool inTime = unlock && answerAtMs < KeychainSecureStore::kBoundMs;
        QCOMPARE(outcome(std::move(flag)), inTime ? u"false"_s : u"<unknown>"_s);
        if (inTime)
            QCOMPARE(outcome(std::move(id)), u"d-1"_s);
        else
            QCOMPARE(outcome(std::move(id)), u"<unknown>"_s); // never "missing": no second device id
        outcome(std::move(token));

        auto settings = s->read("dark_mode");
        fx.clock.advance(KeychainSecureStore::kBoundMs);
        answerPrompts();
        outcome(std::move(settings));
        for (const char* value : {"true", "false", "true"}) {
            auto write = s->write("dark_mode", QString::fromLatin1(value));
            fx.clock.advance(KeychainSecureStore::kBoundMs);
            answerPrompts();
            test::runTask(std::move(write));
        }
        auto login = s->write("auth_token", "new.token.y");
        fx.clock.advance(KeychainSecureStore::kBoundMs);
        answerPrompts();
        test::runTask(std::move(login));
        QCOMPARE(fx.keyring->prompts, 1);
        QCOMPARE(*test::runTask(s->read("dark_mode")), u"true"_s);
    }
    fx.keyring->held.clear();
    fx.keyring->locked = false;
    auto next = fx.store();
    QCOMPARE(*test::runTask(next->read("dark_mode")), u"true"_s);
    QCOMPARE(*test::runTask(next->read("auth_token")), u"new.token.y"_s);
    QCOMPARE(*test::runTask(next->read("device_id")), u"d-1"_s);
}

void TestSecureStore::quitWhileAWriteWaitsKeepsItInTheFile_data() {
    QTest::addColumn<bool>("behindAPrompt"); // queued behind a call whose prompt is open, or itself asked
    QTest::addColumn<QStringList>("writes"); // "-" removes
    QTest::addColumn<QString>("expected");   // what the next start reads
    QTest::newRow("its call under way") << false << QStringList{"true"} << u"true"_s;
    QTest::newRow("behind a prompt") << true << QStringList{"true"} << u"true"_s;
    QTest::newRow("two switches: the last") << false << QStringList{"true", "false"} << u"false"_s;
    QTest::newRow("two switches behind a prompt") << true << QStringList{"false", "true"} << u"true"_s;
    QTest::newRow("a removal") << false << QStringList{"-"} << u"<none>"_s;
}

// The user switches night on and quits at once, while the keyring has not yet taken the value (a slow
// keyring, or a prompt open): the next start reads the new setting.
void TestSecureStore::quitWhileAWriteWaitsKeepsItInTheFile() {
    QFETCH(bool, behindAPrompt);
    QFETCH(QStringList, writes);
    QFETCH(QString, expected);
    Fixture fx;
    fx.keyring->entries = {{"dark_mode", "false"}, {"device_id", "d-1"}};
    if (behindAPrompt)
        fx.keyring->locked = true;
    else
        fx.keyring->hold = true;
    std::vector<QCoro::Task<void>> tasks;
    {
        auto s = fx.store();
        if (behindAPrompt)
            s->readAhead("device_id");
        for (const QString& w : writes)
            tasks.push_back(w == u"-" ? s->remove("dark_mode") : s->write("dark_mode", w));
        fx.clock.advance(KeychainSecureStore::kBoundMs - 500);
    } // the quit
    const auto kept = fx.fileEntry("dark_mode");
    QCOMPARE(kept.kind == FileSecureStore::Entry::Kind::Removed ? u"<none>"_s : kept.value, expected);
    // Whatever the keyring answers after the quit changes nothing.
    while (!fx.keyring->held.empty())
        behindAPrompt ? fx.keyring->answerPrompt(false) : fx.keyring->answerHeldAs(Status::Failed);
    for (auto& t : tasks)
        test::runTask(std::move(t));
    fx.keyring->locked = false;
    fx.keyring->hold = false;
    auto next = fx.store();
    QCOMPARE(test::runTask(next->read("dark_mode")).value_or(u"<none>"_s), expected);
}

namespace {
// One schedule of the model below: the value each key must read at the next start.
struct Model {
    QMap<QString, std::optional<QString>> expected;
    // What a start reads for the key: the file's entry, else the keyring's.
    static std::optional<QString> stored(Fixture& fx, const QString& key) {
        const auto e = fx.fileEntry(key);
        if (e.kind == FileSecureStore::Entry::Kind::Value)
            return e.value;
        if (e.kind == FileSecureStore::Entry::Kind::Removed)
            return std::nullopt;
        if (fx.keyring->entries.contains(key))
            return fx.keyring->entries.value(key);
        return std::nullopt;
    }
};

QCoro::Task<void> track(QCoro::Task<void> task, std::shared_ptr<int> running) {
    co_await std::move(task);
    --*running;
}

QCoro::Task<void> checkRead(QCoro::Task<std::optional<QString>> task, std::optional<QString> expected,
                            std::shared_ptr<int> running, std::shared_ptr<QStringList> wrong) {
    try {
        const auto got = co_await std::move(task);
        if (got != expected)
            *wrong << QStringLiteral("read %1, expected %2")
                          .arg(got.value_or("<none>"), expected.value_or("<none>"));
    } catch (const SecureStoreError&) {
        // Unknown is allowed; a wrong value is not.
    }
    --*running;
}
} // namespace

// Random schedules of writes, removals, reads, slow, failing and unanswered keyring calls and restarts
// (each restart after the user's writes have had their answer; the calls still held are gone with the
// run). Whatever the schedule, a start reads the last value written, and a read never gives an older one.
void TestSecureStore::randomSchedulesNeverLoseTheLastWrite() {
    const QStringList keys{"dark_mode", "device_id"};
    // Refusals as the real keyring gives them: a read is answered or refused; a store or removal is done
    // or not (a dismissed prompt), and a store may also store nothing.
    const QList<Status> readAnswers{Status::Done, Status::Done, Status::Done, Status::Denied};
    const QList<Status> removeAnswers{Status::Done, Status::Done, Status::Done, Status::Failed,
                                      Status::Denied};
    QList<Status> writeAnswers = removeAnswers;
    writeAnswers << Status::NotFound;
    for (quint32 seed = 1; seed <= 200; ++seed) {
        QRandomGenerator rng(seed);
        Fixture fx(memoryFolder());
        Model model;
        for (const QString& key : keys) {
            if (rng.bounded(2))
                fx.keyring->entries.insert(key, key + "-old");
            const int file = rng.bounded(3);
            if (file == 1)
                FileSecureStore(fx.path()).writeNow(key, key + "-file");
            else if (file == 2)
                FileSecureStore(fx.path()).markRemovedNow(key);
            model.expected[key] = Model::stored(fx, key);
        }
        fx.keyring->hold = true;
        auto running = std::make_shared<int>(0);
        auto wrong = std::make_shared<QStringList>();
        std::vector<QCoro::Task<void>> tasks;
        auto s = fx.store();
        s->readAhead("dark_mode");
        int counter = 0;
        auto settle = [&] {
            // The user waits for every answer: each write and read ends within the bound.
            fx.clock.advance(KeychainSecureStore::kBoundMs);
            tasks.clear();
            return *running == 0;
        };
        for (int step = 0; step < 60; ++step) {
            const QString key = keys[rng.bounded(int(keys.size()))];
            const int what = rng.bounded(100);
            if (what < 25) {
                const QString value = QStringLiteral("v%1").arg(++counter);
                model.expected[key] = value;
                ++*running;
                tasks.push_back(track(s->write(key, value), running));
            } else if (what < 30) {
                model.expected[key] = std::nullopt;
                ++*running;
                tasks.push_back(track(s->remove(key), running));
            } else if (what < 40) {
                if (*running == 0) { // a read beside a write may give either; alone it must give the last
                    ++*running;
                    tasks.push_back(checkRead(s->read(key), model.expected[key], running, wrong));
                }
            } else if (what < 70) {
                if (!fx.keyring->held.empty()) {
                    const char op = fx.keyring->held.front().op;
                    const QList<Status>& answers = op == 'r'   ? readAnswers
                                                   : op == 'd' ? removeAnswers
                                                               : writeAnswers;
                    fx.keyring->answerHeldAs(answers[rng.bounded(int(answers.size()))]);
                }
            } else if (what < 92) {
                fx.clock.advance(rng.bounded(4000));
            } else {
                QVERIFY(settle());
                s.reset();
                fx.keyring->held.clear();
                for (const QString& k : keys)
                    QVERIFY2(Model::stored(fx, k) == model.expected[k],
                             qPrintable(QStringLiteral("seed %1 step %2 key %3").arg(seed).arg(step).arg(k)));
                s = fx.store();
                s->readAhead("dark_mode");
            }
            QVERIFY2(
                wrong->isEmpty(),
                qPrintable(QStringLiteral("seed %1 step %2: %3").arg(seed).arg(step).arg(wrong->join(", "))));
        }
        QVERIFY(settle());
        s.reset();
        fx.keyring->held.clear();
        fx.keyring->hold = false;
        fx.keyring->status = Status::Done;
        auto last = fx.store();
        for (const QString& k : keys)
            QVERIFY2(test::runTask(last->read(k)) == model.expected[k],
                     qPrintable(QStringLiteral("seed %1 key %2").arg(seed).arg(k)));
    }
}

void TestSecureStore::keychainWithoutKeyringFallsBackToFile() {
    if (qEnvironmentVariableIsSet("LUMAVO_REAL_KEYRING"))
        QSKIP("a keyring is running");
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus");
    QTemporaryDir dir;
    SystemClock clock;
    const QString path = dir.filePath("fallback.json");
    KeychainSecureStore s(std::make_unique<QtKeychainKeyring>("lumavo-test"), path, clock);
    // Missing is missing here, so that a device id can be made and kept.
    QVERIFY(!test::runTask(s.read("device_id")));
    test::runTask(s.write("dark_mode", "true"));
    QCOMPARE(*test::runTask(s.read("dark_mode")), QStringLiteral("true"));
    QCOMPARE(*FileSecureStore(path).readNow("dark_mode"), QStringLiteral("true"));
}

// Run by the keyring wrapper (dbus-run-session with an unlocked gnome-keyring-daemon).
void TestSecureStore::realKeyringRoundTrip() {
    if (!qEnvironmentVariableIsSet("LUMAVO_REAL_KEYRING"))
        QSKIP("needs the keyring wrapper");
    QTemporaryDir dir;
    SystemClock clock;
    const QString path = dir.filePath("fallback.json");
    KeychainSecureStore s(std::make_unique<QtKeychainKeyring>("lumavo-test"), path, clock);
    test::runTask(s.write("device_id", "real-device"));
    QVERIFY2(!QFile::exists(path) && s.asksKeyring(), "the keyring did not answer");
    QCOMPARE(*test::runTask(s.read("device_id")), QStringLiteral("real-device"));
    test::runTask(s.remove("device_id"));
    QVERIFY(!test::runTask(s.read("device_id")));
    test::runTask(s.remove("device_id"));
    QVERIFY(!QFile::exists(path));
}

QTEST_GUILESS_MAIN(TestSecureStore)
#include "tst_secure_store.moc"
