#include "platform/system/SecretStore.h"

#include <qt6keychain/keychain.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

namespace platform {
namespace {

// A store that asks the user to unlock it may take a while; one that is not there answers at once.
constexpr int kWaitMs = 30000;

SecretStore::Result ResultOf(QKeychain::Error error) {
    switch (error) {
        case QKeychain::NoError:
            return SecretStore::Result::Ok;
        case QKeychain::EntryNotFound:
            return SecretStore::Result::NotFound;
        case QKeychain::AccessDenied:
        case QKeychain::AccessDeniedByUser:
        case QKeychain::CouldNotDeleteEntry:
            return SecretStore::Result::Failed;
        case QKeychain::NoBackendAvailable:
        case QKeychain::NotImplemented:
        case QKeychain::OtherError:
            break;
    }
    return SecretStore::Result::Unavailable;
}

// Starts the job and waits for it; Unavailable when there is no application object to run it or no answer came.
SecretStore::Result Run(QKeychain::Job& job) {
    if (!QCoreApplication::instance())
        return SecretStore::Result::Unavailable;
    job.setAutoDelete(false);
    job.setInsecureFallback(false);  // never a plain-text file in place of the store
    QEventLoop loop;
    bool done = false;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, [&] {
        done = true;
        loop.quit();
    });
    QTimer::singleShot(kWaitMs, &loop, &QEventLoop::quit);
    job.start();
    if (!done)
        loop.exec();
    return done ? ResultOf(job.error()) : SecretStore::Result::Unavailable;
}

class DesktopStore : public SecretStore {
public:
    Result Write(const std::wstring& name, const std::wstring& secret) override {
        QKeychain::WritePasswordJob job(QStringLiteral("Vorbel"));
        job.setKey(QString::fromStdWString(name));
        job.setTextData(QString::fromStdWString(secret));
        return Run(job);
    }
    Result Read(const std::wstring& name, std::wstring& secret) override {
        QKeychain::ReadPasswordJob job(QStringLiteral("Vorbel"));
        job.setKey(QString::fromStdWString(name));
        Result result = Run(job);
        if (result == Result::Ok)
            secret = job.textData().toStdWString();
        return result;
    }
    Result Remove(const std::wstring& name) override {
        QKeychain::DeletePasswordJob job(QStringLiteral("Vorbel"));
        job.setKey(QString::fromStdWString(name));
        return Run(job);
    }
};

}  // namespace

SecretStore& DesktopSecretStore() {
    static DesktopStore store;
    return store;
}

}  // namespace platform
