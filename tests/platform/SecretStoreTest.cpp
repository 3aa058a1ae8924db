#include <gtest/gtest.h>

#include <QObject>
#include <QTimer>

#include "platform/system/SecretStore.h"

namespace {

using Result = platform::SecretStore::Result;

// Where a secret service runs, a secret makes the round trip; where none runs (the usual test machine), every call
// says so instead of waiting or pretending.
TEST(SecretStore, RoundTripOrAClearAnswer) {
    platform::SecretStore& store = platform::DesktopSecretStore();
    const std::wstring name = L"vorbel-test-secret";
    Result written = store.Write(name, L"s3cret 비밀");
    if (written != Result::Ok) {
        EXPECT_TRUE(written == Result::Unavailable || written == Result::Failed);
        std::wstring secret = L"untouched";
        Result read = store.Read(name, secret);
        EXPECT_NE(read, Result::Ok);
        EXPECT_EQ(secret, L"untouched");
        return;
    }
    std::wstring secret;
    EXPECT_EQ(store.Read(name, secret), Result::Ok);
    EXPECT_EQ(secret, L"s3cret 비밀");
    EXPECT_EQ(store.Remove(name), Result::Ok);
    EXPECT_EQ(store.Read(name, secret), Result::NotFound);
}

// The caller waits without running its own events: a message handled meanwhile would re-enter a window that is half
// way through its work (the login view asks while it is being made).
TEST(SecretStore, ACallRunsNoneOfTheCallersEvents) {
    QObject context;
    bool ran = false;
    QTimer::singleShot(0, &context, [&] { ran = true; });
    std::wstring secret;
    platform::DesktopSecretStore().Read(L"vorbel-test-absent", secret);
    platform::DesktopSecretStore().Remove(L"vorbel-test-absent");
    EXPECT_FALSE(ran);
}

}  // namespace
