// The own photo's upload to the local file server: the thumbnail with "i", then the photo with "I", then one
// profile line; a file that is no picture queues nothing; a failed upload is told to the user, leaves the queue
// and announces nothing; a photo chosen in the own-profile dialog gives way to the last one the server took when
// its upload is refused.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "mainwnd/ProfilePhotoCache.h"
#include "messaging/ServerRecord.h"
#include "tests/mainwnd/MainViewFixture.h"
#include "tests/mainwnd/MainViewLink.h"
#include "tests/mainwnd/RecordingDialogs.h"
#include "tests/support/DevServerProcess.h"
#include "ui/InforDlg.h"

using namespace mainwnd_testing;
using vorbel_test::DevServerProcess;
using vorbel_test::PumpUntil;

namespace {

// A main view with the local service to upload to and the messaging link whose lines the test reads.
struct UploadFixture : ViewFixture {
    bool Ready() const { return server.Started() && link.IsOpen(); }

    DevServerProcess server;
    HandlerLink link;
};

}  // namespace

TEST(ProfilePhotoUpload, ThumbnailThenPhotoThenOneLineAndFailuresAnnounceNothing) {
    UploadFixture f;
    ASSERT_TRUE(f.Ready());
    const std::string picture = (f.home.Root() / "chosen.png").string();
    ui_testing::WritePng(f.home.Root() / "chosen.png", ui_testing::Filled(300, 200, 0xFF3080C0));
    CProfilePhotoCache& photos = f.view.Photos();
    const std::wstring port = std::to_wstring(f.server.FilePort());

    photos.UploadOwnPhoto(Utf8ToWide(picture), L"127.0.0.1", port);
    ASSERT_EQ(photos.m_photoUploadQueue.size(), 2u);
    EXPECT_EQ(photos.m_photoUploadQueue[0].thumbnail, 1);
    EXPECT_EQ(photos.m_photoUploadQueue[1].thumbnail, 0);
    ASSERT_TRUE(PumpUntil([&] { return photos.m_photoUploadQueue.empty(); }, 10000));
    EXPECT_EQ(f.server.Control("FILESTAT photo 01012345678").rfind("OK ", 0), 0u) << "the thumbnail, with i";
    EXPECT_EQ(f.server.Control("FILESTAT photo-large 01012345678").rfind("OK ", 0), 0u) << "the photo, with I";
    EXPECT_EQ(f.link.Sent(), std::vector<std::string>{"S:01012345678:T:I:01012345678"});

    // Not a picture: nothing is queued, nothing sent, the user is told.
    CString told;
    const std::string text = (f.home.Root() / "notes.png").string();
    std::ofstream(text) << "not a picture";
    auto answer = AnswerNextBox(told);
    photos.UploadOwnPhoto(Utf8ToWide(text), L"127.0.0.1", port);
    EXPECT_TRUE(photos.m_photoUploadQueue.empty());
    EXPECT_FALSE(told.IsEmpty());

    // The server refuses the photo: the user hears of it and no line announces it.
    EXPECT_EQ(f.server.Control("FILEREPLY 01012345678 A:N"), "OK");
    answer = AnswerNextBox(told);
    photos.UploadOwnPhoto(Utf8ToWide(picture), L"127.0.0.1", port);
    ASSERT_TRUE(PumpUntil([&] { return photos.m_photoUploadQueue.empty() && !told.IsEmpty(); }, 10000));
    EXPECT_TRUE(f.link.Sent().empty());
}

TEST(ProfilePhotoUpload, AChosenPhotoStaysOnceItArrivesAndTheLastArrivedComesBackWhenOneIsRefused) {
    UploadFixture f;
    ASSERT_TRUE(f.Ready());
    auto dialogs = RecordDialogsOf(f.view);
    CMyInfo::GetInstance()->SetPhoto(PlainPhoto(0xFFC03020));
    ServerRecord record;  // the server list's answer: the local file server
    record.prfHost = L"127.0.0.1";
    record.prfPort = std::to_wstring(f.server.FilePort());
    // The own photo is replaced by the picture in the file, which then goes to the server.
    auto choose = [&](const char* name, QRgb colour) {
        const std::filesystem::path chosen = f.home.Root() / name;
        ui_testing::WritePng(chosen, ui_testing::Filled(300, 200, colour));
        dialogs->profile = {L"", L"", chosen.c_str()};
        f.view.EditOwnProfile(CMyInfo::GetInstance()->GetPhoto());
        f.view.Photos().OnServerInfo(&record, chosen.wstring(), 1);
    };

    choose("blue.png", 0xFF3080C0);
    const Gdiplus::ARGB arrived = MiddleOfOwnPhoto();
    ASSERT_TRUE(PumpUntil([&] { return f.view.Photos().m_photoUploadQueue.empty(); }, 10000));
    EXPECT_EQ(MiddleOfOwnPhoto(), arrived);
    std::vector<std::string> sent = f.link.Sent();
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.back(), "S:01012345678:T:I:01012345678");

    EXPECT_EQ(f.server.Control("FILEREPLY 01012345678 A:N"), "OK");
    CString told;
    auto answer = AnswerNextBox(told);
    choose("green.png", 0xFF30C060);
    EXPECT_NE(MiddleOfOwnPhoto(), arrived) << "shown at once";
    ASSERT_TRUE(PumpUntil([&] { return !told.IsEmpty(); }, 10000));
    EXPECT_EQ(MiddleOfOwnPhoto(), arrived) << "the photo the server holds is back";
    for (const std::string& line : f.link.Sent())
        EXPECT_EQ(line.find(":I:"), std::string::npos) << line;
}
