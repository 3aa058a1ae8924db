// Uploading from the real chat window against a real vorbel-devserver: 김민준 logs in through the process-wide
// engine and sends a file and a picture into his room with 이서연. The window asks the service for the file server,
// uploads over real file sessions, shows the finished look, and the room's line reaches the service only after the
// file server holds the very same bytes (the picture's thumbnail too).
#include <gtest/gtest.h>

#include <QImage>

#include <fstream>
#include <random>
#include <string>

#include "chat/ChatDlg.h"
#include "chat/ChatFileTransfer.h"
#include "chat/TransferLabels.h"
#include "core/Config.h"
#include "core/Digests.h"
#include "core/MyInfo.h"
#include "core/PathParts.h"
#include "core/TextConversions.h"
#include "core/VorbelApp.h"
#include "mainwnd/VorbelMainView.h"
#include "res/Resource.h"
#include "tests/e2e/ChatReceiveProbe.h"
#include "tests/e2e/KimChatFixture.h"
#include "tests/e2e/MainViewLogin.h"
#include "tests/mainwnd/MainViewTesting.h"
#include "tests/support/DevServerProcess.h"
#include "tests/support/FileBytes.h"
#include "tests/support/TempHome.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/ResManager.h"

using e2e_testing::LoginDriver;
using mainview_testing::ChatOf;
using vorbel_test::DevServerProcess;
using vorbel_test::PumpUntil;
using vorbel_test::ReadAll;

namespace {

using e2e_testing::kKim;
using e2e_testing::kLee;

class ChatTransferEndToEnd : public e2e_testing::KimChatFixture {
protected:
    void SetUp() override {
        StartKimSession();
        if (HasFatalFailure())
            return;
        view.OpenRoom(kLee, L"이서연", 0);
        chat = ChatOf(kLee);
        ASSERT_NE(chat, nullptr);
        folder = TempHome::Folder(home.Data());
    }
    void TearDown() override { EndKimSession(); }

    std::wstring LowerLine(int serial) {
        CVorbelListCtrl& list = ChatReceiveProbe::List(*chat);
        const CBubbleItem* item = list.GetItem(list.FindItemIndex(serial));
        return item ? item->sideText : std::wstring();
    }

    CChatDlg* chat = nullptr;
    std::wstring folder;
};

TEST_F(ChatTransferEndToEnd, AFileAndAPictureReachTheFileServerWholeBeforeTheRoomHearsOfThem) {
    // A file of bytes no two chunks share, and a picture.
    const std::wstring file = folder + L"보고서.pdf";
    {
        std::mt19937 random(24);
        std::string bytes(300000, '\0');
        for (char& c : bytes)
            c = static_cast<char>(random());
        std::ofstream(WideToUtf8(file), std::ios::binary) << bytes;
    }
    const std::wstring picture = folder + L"사진.png";
    QImage drawn(640, 480, QImage::Format_RGB32);
    drawn.fill(Qt::darkGreen);
    ASSERT_TRUE(drawn.save(QString::fromStdWString(picture)));

    struct Case {
        std::wstring path;
        std::string line;  // the room's line, with "<key>" and "<size>" for the upload's
    };
    const Case cases[] = {
        {file,
         "M:+821023456789:T:F:{\"sz\":\"<size>\",\"ofn\":\"보고서\",\"sfn\":\"<key>\",\"ct\":\"F\",\"ext\":\"pdf\"}"},
        {picture, "M:+821023456789:T:I:{\"size\":<size>,\"fileName\":\"<key>\",\"ofn\":\"사진\",\"ext\":\"png\"}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(WideToUtf8(c.path));
        const std::string bytes = ReadAll(WideToUtf8(c.path));
        chat->SendFiles(c.path);
        const int serial = ChatReceiveProbe::Serial(*chat);
        const tagChatTransferText sent = SplitTransferText(ChatReceiveProbe::List(*chat).GetItemData(serial));
        const std::string key = WideToUtf8(sent.fileKey);
        ASSERT_FALSE(key.empty());

        const std::wstring finished = MakeSizeLabel(GetPathFileName(c.path.c_str()), bytes.size()).str();
        EXPECT_TRUE(PumpUntil([&] { return LowerLine(serial) == finished; }, 10000)) << WideToUtf8(LowerLine(serial));
        std::string expected = c.line;
        expected.replace(expected.find("<size>"), 6, std::to_string(bytes.size()));
        expected.replace(expected.find("<key>"), 5, key);
        EXPECT_EQ(NextLine("M:"), expected);
        EXPECT_EQ(server.Control("FILESTAT message " + key),
                  "OK " + std::to_string(bytes.size()) + " " + Md5Hex(bytes));
        if (sent.contentType == 'I')
            EXPECT_EQ(server.Control("FILESTAT message T_" + key).rfind("OK ", 0), 0u) << "the thumbnail went too";
    }
}

}  // namespace
