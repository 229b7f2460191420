#include "platform/keychain_secure_store.h"

#include <QDebug>
#include <QTimer>
#include <qcoro/qcorosignal.h>
#include <qt6keychain/keychain.h>

namespace lumavo {

namespace {
// A keyring that never answers (a locked one prompting under Xvfb) must not hang start-up.
constexpr auto kKeyringLimit = std::chrono::milliseconds(3000);

bool keyringUnavailable(QKeychain::Error e) {
    return e == QKeychain::NoBackendAvailable || e == QKeychain::NotImplemented ||
           e == QKeychain::AccessDeniedByUser || e == QKeychain::AccessDenied || e == QKeychain::OtherError;
}

// Runs a job and waits for it within the limit; nullopt when it timed out.
QCoro::Task<std::optional<QKeychain::Error>> runJob(QKeychain::Job* job) {
    job->setAutoDelete(false);
    job->start();
    auto done = co_await qCoro(job, &QKeychain::Job::finished, kKeyringLimit);
    if (!done)
        co_return std::nullopt;
    co_return job->error();
}
} // namespace

KeychainSecureStore::KeychainSecureStore(QString service, QString fallbackFile)
    : m_service(std::move(service)), m_fallback(std::move(fallbackFile)) {}

void KeychainSecureStore::switchToFallback(const QString& why) {
    if (!m_fallbackActive)
        qDebug().noquote() << "secure store: no keyring answers (" + why + "), using a private file instead";
    m_fallbackActive = true;
}

QCoro::Task<std::optional<QString>> KeychainSecureStore::read(QString key) {
    if (!m_fallbackActive) {
        std::unique_ptr<QKeychain::ReadPasswordJob> job(new QKeychain::ReadPasswordJob(m_service));
        job->setKey(key);
        auto err = co_await runJob(job.get());
        if (err && *err == QKeychain::NoError)
            co_return job->textData();
        if (err && *err == QKeychain::EntryNotFound) {
            co_return std::nullopt;
        }
        if (err && !keyringUnavailable(*err))
            throw SecureStoreError(job->errorString());
        switchToFallback(err ? job->errorString() : QStringLiteral("time-out"));
    }
    co_return m_fallback.readNow(key);
}

QCoro::Task<void> KeychainSecureStore::write(QString key, QString value) {
    if (!m_fallbackActive) {
        std::unique_ptr<QKeychain::WritePasswordJob> job(new QKeychain::WritePasswordJob(m_service));
        job->setKey(key);
        job->setTextData(value);
        auto err = co_await runJob(job.get());
        if (err && *err == QKeychain::NoError)
            co_return;
        if (err && !keyringUnavailable(*err))
            throw SecureStoreError(job->errorString());
        switchToFallback(err ? job->errorString() : QStringLiteral("time-out"));
    }
    m_fallback.writeNow(key, value);
}

QCoro::Task<void> KeychainSecureStore::remove(QString key) {
    if (!m_fallbackActive) {
        std::unique_ptr<QKeychain::DeletePasswordJob> job(new QKeychain::DeletePasswordJob(m_service));
        job->setKey(key);
        auto err = co_await runJob(job.get());
        if (err && (*err == QKeychain::NoError || *err == QKeychain::EntryNotFound))
            co_return;
        if (err && !keyringUnavailable(*err))
            throw SecureStoreError(job->errorString());
        switchToFallback(err ? job->errorString() : QStringLiteral("time-out"));
    }
    m_fallback.removeNow(key);
}

} // namespace lumavo
