// A file and a picture from one real chat window to another through vorbel-devserver: 김민준 logs in through the
// process-wide engine and sends from his window of the room with 이서연; 이서연's own engine, logged in beside him,
// hands what arrives to a real chat window of hers. Her bubble shows the file (a picture with its thumbnail), its
// "save:" command downloads it into her download folder, and the bytes are the sent ones.
#include <gtest/gtest.h>

#include <QImage>

#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>

#include "bubbles/BubbleItem.h"
#include "bubbles/VorbelListCtrl.h"
#include "chat/ChatDlg.h"
#include "core/Config.h"
#include "core/MyInfo.h"
#include "core/TextConversions.h"
#include "core/UserSetting.h"
#include "core/VorbelApp.h"
#include "mainwnd/VorbelMainView.h"
#include "messaging/EngineMessages.h"
#include "res/Resource.h"
#include "tests/e2e/ChatReceiveProbe.h"
#include "tests/e2e/KimChatFixture.h"
#include "tests/e2e/MainViewLogin.h"
#include "tests/mainwnd/MainViewTesting.h"
#include "tests/messaging/EngineClient.h"
#include "tests/support/DevServerProcess.h"
#include "tests/support/FileBytes.h"
#include "tests/support/TempHome.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/ResManager.h"

using e2e_testing::LoginDriver;
using mainview_testing::ChatOf;
using vorbel_test::DevServerProcess;
using vorbel_test::EngineClient;
using vorbel_test::PumpUntil;
using vorbel_test::ReadAll;

namespace {

using e2e_testing::kKim;
using e2e_testing::kLee;

class ChatFileExchangeEndToEnd : public e2e_testing::KimChatFixture {
protected:
    void SetUp() override {
        m_savedTemp = theApp.m_strTempFolder;
        m_savedDownloads = CUserSetting::GetInstance()->m_downloadPath;
        std::filesystem::create_directories(home.Data() / "Temp");
        std::filesystem::create_directories(home.Data() / "Downloads");
        std::filesystem::create_directories(home.Data() / "Sent");
        theApp.m_strTempFolder = TempHome::Folder(home.Data() / "Temp").c_str();
        downloads = TempHome::Folder(home.Data() / "Downloads");
        sent = TempHome::Folder(home.Data() / "Sent");
        StartKimSession();
        if (HasFatalFailure())
            return;
        view.OpenRoom(kLee, L"이서연", 0);
        kimsWindow = ChatOf(kLee);
        ASSERT_NE(kimsWindow, nullptr);

        // The login has read the account's settings: the download folder is the test's own from here on.
        CUserSetting::GetInstance()->m_downloadPath = downloads.c_str();

        OpenLeesWindow(lee, leesWindow, leesHwnd);
    }
    void TearDown() override {
        if (lee)
            lee->LogOut();
        if (::IsWindow(leesHwnd))
            ::DestroyWindow(leesHwnd);
        EndKimSession();
        lee.reset();
        CUserSetting::GetInstance()->m_downloadPath = m_savedDownloads;
        theApp.m_strTempFolder = m_savedTemp;
    }

    const CBubbleItem* LeesBubble(int serial) {
        CVorbelListCtrl& list = ChatReceiveProbe::List(*leesWindow);
        return list.GetItem(list.FindItemIndex(serial));
    }
    // A click on a link of her bubble, as the bubble list hands it to the window.
    void Click(const std::wstring& command) { ChatReceiveProbe::ClickLink(*leesWindow, command); }

    std::wstring downloads, sent;
    CChatDlg* kimsWindow = nullptr;
    std::unique_ptr<EngineClient> lee;
    CChatDlg* leesWindow = nullptr;  // deletes itself when its window goes
    HWND leesHwnd = nullptr;

private:
    CString m_savedTemp, m_savedDownloads;
};

TEST_F(ChatFileExchangeEndToEnd, AFileAndAPictureSentFromOneWindowAreSavedFromTheOtherUnchanged) {
    const std::wstring file = sent + L"회의록 최종.pdf";
    {
        std::mt19937 random(7);
        std::string bytes(250000, '\0');
        for (char& c : bytes)
            c = static_cast<char>(random());
        std::ofstream(WideToUtf8(file), std::ios::binary) << bytes;
    }
    const std::wstring picture = sent + L"단체사진.png";
    QImage drawn(400, 300, QImage::Format_RGB32);
    drawn.fill(Qt::darkCyan);
    ASSERT_TRUE(drawn.save(QString::fromStdWString(picture)));

    for (const std::wstring& path : {file, picture}) {
        SCOPED_TRACE(WideToUtf8(path));
        const std::wstring name = path.substr(sent.size());
        const int before = ChatReceiveProbe::Serial(*leesWindow);
        kimsWindow->SendFiles(path);

        // Her window gets a bubble of its own with the save command; a picture's thumbnail replaces the default
        // picture once it has come from the file server.
        ASSERT_TRUE(PumpUntil([&] { return ChatReceiveProbe::Serial(*leesWindow) > before; }, 15000));
        const int serial = ChatReceiveProbe::Serial(*leesWindow);
        ASSERT_NE(LeesBubble(serial), nullptr);
        EXPECT_NE(LeesBubble(serial)->sideText.find(L"save:" + std::to_wstring(serial)), std::wstring::npos)
            << WideToUtf8(LeesBubble(serial)->sideText);
        if (path == picture) {
            EXPECT_TRUE(PumpUntil(
                [&] { return LeesBubble(serial)->MessageText().find(L".VorbelThumb") != std::wstring::npos; }, 10000))
                << WideToUtf8(LeesBubble(serial)->MessageText());
        }

        Click(L"save:" + std::to_wstring(serial));
        const std::wstring saved = downloads + name;
        EXPECT_TRUE(
            PumpUntil([&] { return LeesBubble(serial)->sideText.find(L"open:" + saved) != std::wstring::npos; }, 15000))
            << WideToUtf8(LeesBubble(serial)->sideText);
        const std::string got = ReadAll(WideToUtf8(saved)), expected = ReadAll(WideToUtf8(path));
        EXPECT_EQ(got.size(), expected.size());
        EXPECT_TRUE(got == expected) << "the saved file is the sent one";
    }
}

}  // namespace
