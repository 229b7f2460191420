#include "platform/qt_keychain_keyring.h"

#include <QCoreApplication>
#include <qt6keychain/keychain.h>

namespace lumavo {

namespace {
KeyringAnswer answerOf(const QKeychain::Job& job) {
    KeyringAnswer a;
    a.message = job.errorString();
    switch (job.error()) {
    case QKeychain::NoError:
        a.status = KeyringAnswer::Status::Done;
        a.message.clear();
        break;
    case QKeychain::EntryNotFound:
        a.status = KeyringAnswer::Status::NotFound;
        break;
    case QKeychain::NoBackendAvailable:
    case QKeychain::NotImplemented:
        a.status = KeyringAnswer::Status::Absent;
        break;
    case QKeychain::AccessDeniedByUser:
    case QKeychain::AccessDenied:
        a.status = KeyringAnswer::Status::Denied;
        break;
    default:
        a.status = KeyringAnswer::Status::Failed;
        break;
    }
    return a;
}

// Starts the job; it lives until it finishes and then deletes itself (QtKeychain's auto-delete).
template <typename JobT, typename Fill> void run(JobT* job, Keyring::Answer answer, Fill fill) {
    job->setAutoDelete(true);
    QObject::connect(job, &QKeychain::Job::finished, job,
                     [job, answer = std::move(answer), fill] { answer(fill(*job, answerOf(*job))); });
    job->start();
    // start() only posts the job's real start; run it now, so the keyring's round trip begins at once
    // rather than at the next turn of the event loop.
    QCoreApplication::sendPostedEvents(job, QEvent::MetaCall);
}
} // namespace

QtKeychainKeyring::QtKeychainKeyring(QString service) : m_service(std::move(service)) {}

void QtKeychainKeyring::read(const QString& key, Answer answer) {
    auto* job = new QKeychain::ReadPasswordJob(m_service);
    job->setKey(key);
    run(job, std::move(answer), [](QKeychain::ReadPasswordJob& j, KeyringAnswer a) {
        if (a.status == KeyringAnswer::Status::Done)
            a.value = j.textData();
        return a;
    });
}

void QtKeychainKeyring::write(const QString& key, const QString& value, Answer answer) {
    auto* job = new QKeychain::WritePasswordJob(m_service);
    job->setKey(key);
    job->setTextData(value);
    run(job, std::move(answer), [](QKeychain::WritePasswordJob&, KeyringAnswer a) { return a; });
}

void QtKeychainKeyring::remove(const QString& key, Answer answer) {
    auto* job = new QKeychain::DeletePasswordJob(m_service);
    job->setKey(key);
    run(job, std::move(answer), [](QKeychain::DeletePasswordJob&, KeyringAnswer a) { return a; });
}

} // namespace lumavo
