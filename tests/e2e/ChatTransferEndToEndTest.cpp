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
#include "tests/e2e/MainViewLogin.h"
#include "tests/mainwnd/MainViewTesting.h"
#include "tests/support/DevServerProcess.h"
#include "tests/support/TempHome.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/ResManager.h"

using e2e_testing::LoginDriver;
using mainview_testing::ChatOf;
using vorbel_test::DevServerProcess;
using vorbel_test::PumpUntil;

namespace {

const wchar_t kKim[] = L"+821012345678";
const wchar_t kLee[] = L"+821023456789";

std::string ReadBytes(const std::wstring& path) {
    std::ifstream in(WideToUtf8(path), std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class ChatTransferEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        res::RegisterProgramResources();
        m_savedSkin = theApp.m_strSkinFolder;
        theApp.m_strSkinFolder = CString(VORBEL_INSTALL_ROOT) + L"skin/";
        CResManager::GetInstance()->Load();
        GetLangConfig().Load(CString(VORBEL_INSTALL_ROOT) + L"Bin/lang.xml", false, false);
        ASSERT_TRUE(server.Started());
        CMyInfo::GetInstance()->OpenUser(kKim);
        CMyInfo::GetInstance()->SetName(L"김민준");
        host.CreateTopLevel(CRect(0, 0, 320, 640));
        ASSERT_TRUE(view.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 320, 640), &host, 1));
        login = std::make_unique<LoginDriver>(server, view);
        login->onMainViewShown = [&] {
            view.m_rcChatWnd = CRect(100, 100, 460, 620);
            view.m_ptCascade = CPoint(100, 100);
            view.m_nScreenWidth = 1920;
            view.m_nScreenHeight = 1080;
        };
        ASSERT_TRUE(LoginDriver::Handler().Connect());
        ASSERT_TRUE(PumpUntil([&] { return login->roomsLoaded || login->failed; }, 20000));
        ASSERT_FALSE(login->failed);
        view.OpenRoom(kLee, L"이서연", 0);
        chat = ChatOf(kLee);
        ASSERT_NE(chat, nullptr);
        folder = TempHome::Folder(home.Data());
    }
    void TearDown() override {
        if (login)
            PumpUntil([&] { return mainview_testing::PhotosSettled(view); }, 60000);
        login.reset();
        view.ResetAtLogout(FALSE);
        view.DestroyWindow();
        CMyInfo::GetInstance()->Reset();
        CResManager::GetInstance()->Release();
        theApp.m_strSkinFolder = m_savedSkin;
    }

    // 김민준's next line to the service that begins with the prefix, its server time taken out; "" when none came.
    std::string NextLine(const std::string& prefix) {
        const std::string answer = server.Control("WAITLINE +821012345678 10000 " + prefix);
        if (answer.rfind("OK ", 0) != 0)
            return std::string();
        std::string line = answer.substr(3);
        const std::size_t time = line.find(':', 2);
        const std::size_t after = line.find(':', time + 1);
        if (time != std::string::npos && after != std::string::npos)
            line.replace(time + 1, after - time - 1, "T");
        return line;
    }
    std::wstring LowerLine(int serial) {
        CVorbelListCtrl& list = ChatReceiveProbe::List(*chat);
        const CBubbleItem* item = list.GetItem(list.FindItemIndex(serial));
        return item ? item->sideText : std::wstring();
    }

    TempHome home;
    DevServerProcess server;
    CString m_savedSkin;
    ui_testing::RecorderWnd host;
    CVorbelMainView view;
    std::unique_ptr<LoginDriver> login;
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
        const std::string bytes = ReadBytes(c.path);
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
