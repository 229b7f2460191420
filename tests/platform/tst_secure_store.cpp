#include "core/json_util.h"
#include "platform/file_secure_store.h"
#include "platform/keychain_secure_store.h"
#include "platform/qt_keychain_keyring.h"

#include "support/fake_clock.h"
#include "support/run_task.h"
#include <QDir>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QTest>
#include <deque>

using namespace lumavo;
using Status = KeyringAnswer::Status;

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
    };
    std::deque<Call> held;

    // Answers the oldest held call, doing it first when `status` is Done.
    void answerHeld() {
        auto call = std::move(held.front());
        held.pop_front();
        call.answer(call.apply());
    }
};

class FakeKeyring : public Keyring {
public:
    explicit FakeKeyring(std::shared_ptr<FakeKeyringState> s) : m_s(std::move(s)) {}
    void read(const QString& key, Answer answer) override {
        run(std::move(answer), [s = m_s, key] {
            if (!s->entries.contains(key))
                return KeyringAnswer{Status::NotFound, {}, {}};
            return KeyringAnswer{Status::Done, s->entries.value(key), {}};
        });
    }
    void write(const QString& key, const QString& value, Answer answer) override {
        run(std::move(answer), [s = m_s, key, value] {
            s->entries.insert(key, value);
            return KeyringAnswer{Status::Done, {}, {}};
        });
    }
    void remove(const QString& key, Answer answer) override {
        run(std::move(answer), [s = m_s, key] {
            return KeyringAnswer{s->entries.remove(key) ? Status::Done : Status::NotFound, {}, {}};
        });
    }

private:
    void run(Answer answer, std::function<KeyringAnswer()> done) {
        ++m_s->calls;
        auto apply = [s = m_s, done] {
            if (s->status != Status::Done)
                return KeyringAnswer{s->status, {}, QStringLiteral("refused by the fake")};
            return done();
        };
        // Like QtKeychain, one call at a time: a later call waits behind a held one.
        if (m_s->hold || !m_s->held.empty())
            m_s->held.push_back({apply, std::move(answer)});
        else
            answer(apply());
    }
    std::shared_ptr<FakeKeyringState> m_s;
};

struct Fixture {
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
    // The next start, with a keyring that answers (the call left pending is gone with the old run).
    fx.keyring->held.clear();
    fx.keyring->hold = false;
    fx.keyring->status = Status::Done;
    auto next = fx.store();
    QCOMPARE(*test::runTask(next->read("dark_mode")), QStringLiteral("true"));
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
    auto next = fx.store();
    QVERIFY(!test::runTask(next->read("auth_token")));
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
