#pragma once

#include "platform/clipboard.h"
#include "platform/clock.h"
#include "platform/preferences_store.h"
#include "platform/process_launcher.h"
#include "platform/secure_store.h"
#include "platform/url_opener.h"

#include <QMap>
#include <functional>

namespace lumavo::test {

// Preferences in memory, with failures a test can switch on.
class MemoryPreferencesStore : public PreferencesStore {
public:
    bool failReads = false;
    bool failWrites = false;
    int writes = 0;

protected:
    void checkRead() const override;
    void persist(const QString& key, const PrefValue& value) override;
    void persistMany(const QList<std::pair<QString, PrefValue>>& entries) override;
    void erase(const QString& key) override;
    void eraseAll() override;
};

class MemorySecureStore : public SecureStore {
public:
    QMap<QString, QString> values;
    bool failReads = false;
    bool failWrites = false;
    // A slow keyring: the next writes each take the first of these, on `slowClock`, to answer (each holds
    // its value from the start, as a keyring that takes its calls in order).
    QList<int> writeDelaysMs;
    Clock* slowClock = nullptr;
    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<void> write(QString key, QString value) override;
    QCoro::Task<void> remove(QString key) override;
};

class FakeClipboard : public Clipboard {
public:
    QString value;
    // Takes nothing set, as a system clipboard that another program holds.
    bool refuseText = false;
    QString text() const override { return value; }
    void setText(const QString& text) override {
        if (!refuseText)
            value = text;
    }
};

class FakeUrlOpener : public UrlOpener {
public:
    QList<QUrl> opened;
    bool result = true;
    bool open(const QUrl& url) override {
        opened << url;
        return result;
    }
};

class FakeProcessLauncher : public ProcessLauncher {
public:
    QList<QPair<QString, QStringList>> started;
    QList<int> exits;
    bool startResult = true;
    QString exePath = QStringLiteral("/opt/lumavo/lumavo.exe");
    // Runs after a start is recorded, as the started program would (the updater writes its log).
    std::function<void(const QString&, const QStringList&)> onStart;
    QString executablePath() const override { return exePath; }
    qint64 processId() const override { return 4242; }
    // Ids given to started processes, from 5000 up; the ones ended through endProcess.
    QList<qint64> ended;
    bool startDetached(const QString& program, const QStringList& arguments, qint64* pid) override {
        started << qMakePair(program, arguments);
        if (startResult && onStart)
            onStart(program, arguments);
        if (startResult && pid)
            *pid = 5000 + started.size() - 1;
        return startResult;
    }
    bool endProcess(qint64 pid) override {
        ended << pid;
        return true;
    }
    void exitProcess(int code) override { exits << code; }
};

} // namespace lumavo::test
