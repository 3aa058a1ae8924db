#include "platform/system/SecretStore.h"

#include <qt6keychain/keychain.h>

#include <QCoreApplication>
#include <QThread>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace platform {
namespace {

// How long the caller waits for an answer. A store that answers at all does so at once; one that asks the person to
// unlock it first would keep the program waiting, so past this the call reports the store as unavailable and the
// caller keeps the secret in its settings instead.
constexpr std::chrono::milliseconds kWait{3000};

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

enum class Kind { Read, Write, Remove };

// One call to the store, shared by the caller and the worker; whichever lets go last frees it.
struct Call {
    Kind kind = Kind::Read;
    QString name;
    QString secretIn;
    std::mutex lock;
    std::condition_variable answered;
    bool done = false;
    SecretStore::Result result = SecretStore::Result::Unavailable;
    std::wstring secretOut;
};

// The one thread that talks to the store, for the life of the application object. Its jobs (and the store
// library's queue of them) live in its event loop; an answer that comes after its caller stopped waiting is dropped.
struct Worker {
    std::mutex lock;
    QThread* thread = nullptr;
    QObject* context = nullptr;
};

Worker& TheWorker() {
    // Never destroyed: a worker stuck in the store past the wait at the end keeps running until the process ends.
    static Worker* const worker = new Worker;
    return *worker;
}

void StopWorker() {
    Worker& worker = TheWorker();
    std::lock_guard<std::mutex> guard(worker.lock);
    if (!worker.thread)
        return;
    worker.thread->quit();
    // A store stuck inside a call keeps its thread; it is left to the process end rather than waited for.
    if (!worker.thread->wait(5000))
        return;
    // Jobs that never answered go with their parent.
    delete worker.context;
    delete worker.thread;
    worker.context = nullptr;
    worker.thread = nullptr;
}

QObject* WorkerContext() {
    Worker& worker = TheWorker();
    std::lock_guard<std::mutex> guard(worker.lock);
    if (!worker.thread) {
        worker.thread = new QThread();
        worker.context = new QObject();
        worker.context->moveToThread(worker.thread);
        worker.thread->start();
        qAddPostRoutine(StopWorker);
    }
    return worker.context;
}

// Runs on the worker.
void Start(const std::shared_ptr<Call>& call, QObject* context) {
    const QString service = QStringLiteral("Vorbel");  // the program's entries in the store
    QKeychain::Job* job = nullptr;
    switch (call->kind) {
        case Kind::Read:
            job = new QKeychain::ReadPasswordJob(service, context);
            break;
        case Kind::Write: {
            auto* write = new QKeychain::WritePasswordJob(service, context);
            write->setTextData(call->secretIn);
            job = write;
            break;
        }
        case Kind::Remove:
            job = new QKeychain::DeletePasswordJob(service, context);
            break;
    }
    job->setKey(call->name);
    job->setAutoDelete(true);
    job->setInsecureFallback(false);  // never a plain-text file in place of the store
    QObject::connect(job, &QKeychain::Job::finished, context, [call](QKeychain::Job* finished) {
        std::lock_guard<std::mutex> guard(call->lock);
        call->result = ResultOf(finished->error());
        if (call->result == SecretStore::Result::Ok && call->kind == Kind::Read)
            call->secretOut = static_cast<QKeychain::ReadPasswordJob*>(finished)->textData().toStdWString();
        call->done = true;
        call->answered.notify_all();
    });
    job->start();
}

// Hands the call to the worker and waits a short while for its answer, without running the caller's events.
SecretStore::Result Run(Kind kind, const std::wstring& name, const std::wstring& secretIn, std::wstring* secretOut) {
    if (!QCoreApplication::instance())
        return SecretStore::Result::Unavailable;
    QObject* context = WorkerContext();
    auto call = std::make_shared<Call>();
    call->kind = kind;
    call->name = QString::fromStdWString(name);
    call->secretIn = QString::fromStdWString(secretIn);
    QMetaObject::invokeMethod(
        context, [call, context] { Start(call, context); }, Qt::QueuedConnection);
    std::unique_lock<std::mutex> guard(call->lock);
    if (!call->answered.wait_for(guard, kWait, [&] { return call->done; }))
        return SecretStore::Result::Unavailable;
    if (secretOut && call->result == SecretStore::Result::Ok)
        *secretOut = call->secretOut;
    return call->result;
}

class DesktopStore : public SecretStore {
public:
    Result Write(const std::wstring& name, const std::wstring& secret) override {
        return Run(Kind::Write, name, secret, nullptr);
    }
    Result Read(const std::wstring& name, std::wstring& secret) override {
        return Run(Kind::Read, name, std::wstring(), &secret);
    }
    Result Remove(const std::wstring& name) override { return Run(Kind::Remove, name, std::wstring(), nullptr); }
};

}  // namespace

SecretStore& DesktopSecretStore() {
    static DesktopStore store;
    return store;
}

}  // namespace platform
