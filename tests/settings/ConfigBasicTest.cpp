// The basic settings page inside the settings dialog: the account line, the alarm switches with the 34 sounds and
// the preview, the download folder, the chat font that reaches the chat windows, and auto start as a desktop
// autostart entry.
#include <QDir>
#include <QFileDialog>
#include <QFontDialog>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "mainwnd/MainViewCommands.h"
#include "messaging/ChatRoomMngr.h"
#include "tests/settings/SettingsTesting.h"

using namespace settings_testing;

namespace {

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::filesystem::path AutostartEntry(const TempHome& home) {
    return home.Config() / "autostart" / "vorbel.desktop";
}

bool Checked(CConfigDlg& dialog, UINT id) {
    return dialog.m_basicPage.IsDlgButtonChecked(id) == BST_CHECKED;
}

bool Enabled(CWnd* control) {
    return control && control->IsWindowEnabled();
}

}  // namespace

TEST(ConfigBasic, AccountIdIsGroupedWithDashes) {
    struct Case {
        const wchar_t* loginId;
        const wchar_t* shown;
    };
    const Case cases[] = {
        {L"+821012345678", L"010-1234-5678"},  // "+82" and ten digits: "0" and eleven digits, 3-4-4
        {L"0212345678", L"021-234-5678"},      // ten digits: 3-3-4
        {L"  01099998888 ", L"010-9999-8888"},
        {L"12", L"12"},  // too short for a dash
        {L"", L""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CConfigBasicDlg::FormatAccountId(c.loginId).str(), std::wstring(c.shown)) << c.loginId;
}

TEST(ConfigBasic, AlarmSwitchesSoundListAndPreview) {
    SettingsFixture f;
    CUserSetting* settings = CUserSetting::GetInstance();
    // A stored name that begins several entries ("소리1", "소리10" ...) selects the first of them in table order.
    settings->m_alarmSoundName = L"소리";
    f.RunSettings([&](CConfigDlg& dialog) {
        CConfigBasicDlg& page = dialog.m_basicPage;
        ASSERT_EQ(page.m_comboSound.GetCount(), 34);
        CString first, last, chosen;
        page.m_comboSound.GetLBText(0, first);
        page.m_comboSound.GetLBText(33, last);
        page.m_comboSound.GetLBText(page.m_comboSound.GetCurSel(), chosen);
        EXPECT_EQ(first.str(), L"보벨");
        EXPECT_EQ(last.str(), L"또롱");
        EXPECT_EQ(chosen.str(), L"소리1");
        EXPECT_TRUE(Checked(dialog, 1033));
        EXPECT_TRUE(Checked(dialog, 1036));

        // The alarm switched off takes the sound with it; switched on, the sound comes back on.
        Click(page.GetDlgItem(1033));
        EXPECT_FALSE(Checked(dialog, 1036));
        EXPECT_FALSE(Enabled(page.GetDlgItem(1036)));
        EXPECT_FALSE(Enabled(&page.m_comboSound));
        EXPECT_FALSE(Enabled(page.m_pPreviewButton));
        Click(page.GetDlgItem(1033));
        EXPECT_TRUE(Checked(dialog, 1036));
        EXPECT_TRUE(Enabled(&page.m_comboSound));
        EXPECT_TRUE(Enabled(page.m_pPreviewButton));
        // The sound alone switched off leaves the alarm on.
        Click(page.GetDlgItem(1036));
        EXPECT_TRUE(Checked(dialog, 1033));
        EXPECT_FALSE(Enabled(&page.m_comboSound));
        EXPECT_FALSE(Enabled(page.m_pPreviewButton));
        Click(page.GetDlgItem(1036));

        page.m_comboSound.SetCurSel(29);  // "꽥꽥"
        page.SendMessage(WM_COMMAND, CConfigBasicDlg::kPreviewId, 0);
        ASSERT_EQ(f.played.size(), 1u);
        EXPECT_EQ(f.played[0], theApp.m_strSoundFolder.str() + L"02.wav");

        dialog.SendMessage(WM_COMMAND, IDOK, 0);
    });
    EXPECT_EQ(settings->m_alarmSoundName.str(), L"꽥꽥");
    EXPECT_EQ(settings->m_alarmSoundFile.str(), L"02.wav");
    EXPECT_EQ(settings->m_newMessageAlarm, 1);
    EXPECT_EQ(settings->m_soundAlarm, 1);
    EXPECT_EQ(GetUserConfig().GetValue(L"AlarmSound", L"").str(), L"꽥꽥");

    // An alarm stored off opens with the sound off and locked, and is saved off.
    settings->m_newMessageAlarm = 0;
    f.RunSettings([&](CConfigDlg& dialog) {
        EXPECT_FALSE(Checked(dialog, 1033));
        EXPECT_FALSE(Checked(dialog, 1036));
        EXPECT_FALSE(Enabled(dialog.m_basicPage.GetDlgItem(1036)));
        dialog.SendMessage(WM_COMMAND, IDOK, 0);
    });
    EXPECT_EQ(settings->m_soundAlarm, 0);
    EXPECT_EQ(GetUserConfig().GetValue(L"CheckNewMessageAlarm", L"").str(), L"0");
}

TEST(ConfigBasic, DownloadFolderIsChosenAndKeptOnlyWhenConfirmed) {
    SettingsFixture f;
    // A folder name with blanks and Hangul, as people name their folders.
    const QString folder = QString::fromStdString(f.home.Root().string()) + QStringLiteral("/받은 파일");
    QDir().mkpath(folder);
    const std::wstring chosen = folder.toStdWString();
    CUserSetting* settings = CUserSetting::GetInstance();
    settings->m_downloadPath = L"/before/";

    auto choose = [&](CConfigDlg& dialog) {
        ModalAnswer<QFileDialog> answer([&](QFileDialog* browser) {
            EXPECT_TRUE(browser->fileMode() == QFileDialog::Directory);
            browser->setDirectory(folder);
            static_cast<QDialog*>(browser)->accept();
        });
        dialog.m_basicPage.SendMessage(WM_COMMAND, CConfigBasicDlg::kFolderId, 0);
        CString shown;
        dialog.m_basicPage.m_editFolder.GetWindowText(shown);
        EXPECT_EQ(shown.str(), chosen);
    };
    // Cancelled: the folder stays.
    f.RunSettings([&](CConfigDlg& dialog) {
        choose(dialog);
        dialog.SendMessage(WM_COMMAND, IDCANCEL, 0);
    });
    EXPECT_EQ(settings->m_downloadPath.str(), L"/before/");
    // A browser cancelled leaves the page's folder as it was.
    f.RunSettings([&](CConfigDlg& dialog) {
        ModalAnswer<QFileDialog> cancel([](QFileDialog* browser) { browser->reject(); });
        dialog.m_basicPage.SendMessage(WM_COMMAND, CConfigBasicDlg::kFolderId, 0);
        CString shown;
        dialog.m_basicPage.m_editFolder.GetWindowText(shown);
        EXPECT_EQ(shown.str(), L"/before/");
        choose(dialog);
        dialog.SendMessage(WM_COMMAND, IDOK, 0);
    });
    EXPECT_EQ(settings->m_downloadPath.str(), chosen);
    EXPECT_EQ(GetUserConfig().GetValue(L"DownLoadPath", L"").str(), chosen);
}

// The font mark outlives a cancelled run: every later confirmation tells the chat windows again, and stores the
// page's copy, reloaded from the preferences at each opening.
TEST(ConfigBasic, ChosenChatFontReachesOpenChatWindowsAtEachConfirmation) {
    SettingsFixture f;
    ui_testing::RecorderWnd chat;
    chat.CreateTopLevel(CRect(0, 0, 10, 10));
    GetRoomRegistry().AddRoom({{L"하늘", L"k3"}}, false, L"g-font", L"");
    GetRoomRegistry().SetChatWindow(L"g-font", chat.m_hWnd);
    CUserSetting* settings = CUserSetting::GetInstance();
    const std::wstring faceBefore = settings->m_chatFormat.szFaceName;
    const LONG heightBefore = settings->m_chatFormat.yHeight;

    auto chooseFont = [](CConfigDlg& dialog, int points) {
        ModalAnswer<QFontDialog> answer([points](QFontDialog* fonts) {
            QFont font(QStringLiteral("Liberation Sans"));
            font.setPointSize(points);
            font.setBold(true);
            fonts->setCurrentFont(font);
            fonts->accept();
        });
        dialog.m_basicPage.SendMessage(WM_COMMAND, CConfigBasicDlg::kFontId, 0);
    };

    f.RunSettings([&](CConfigDlg& dialog) {
        // A face this system lacks shows as the font that stands in for it.
        CString shown;
        dialog.m_basicPage.m_editFont.GetWindowText(shown);
        ASSERT_EQ(faceBefore, L"굴림");
        EXPECT_EQ(shown.str(), L"NanumGothic (" + std::to_wstring(heightBefore / 20) + L")");
        chooseFont(dialog, 14);
        dialog.m_basicPage.m_editFont.GetWindowText(shown);
        EXPECT_EQ(shown.str(), L"Liberation Sans (14)");
        dialog.SendMessage(WM_COMMAND, IDCANCEL, 0);
    });
    Pump(30);
    EXPECT_EQ(chat.Count(UWM_CHAT_SETTINGS_CHANGED), 0);
    EXPECT_EQ(std::wstring(settings->m_chatFormat.szFaceName), faceBefore);

    // Enter confirms; the untouched page stores the format it loaded, and the chat windows hear of it.
    f.RunSettings([&](CConfigDlg& dialog) {
        dialog.m_basicPage.m_editFolder.SetFocus();
        Key(dialog.m_basicPage.m_editFolder.m_hWnd, Qt::Key_Return);
    });
    Pump(30);
    EXPECT_EQ(chat.Count(UWM_CHAT_SETTINGS_CHANGED), 1);
    EXPECT_EQ(std::wstring(settings->m_chatFormat.szFaceName), faceBefore);
    EXPECT_EQ(settings->m_chatFormat.yHeight, heightBefore);

    // Escape inside the page saves and closes like OK; sizes beyond 20 points come back as 20.
    f.RunSettings([&](CConfigDlg& dialog) {
        chooseFont(dialog, 28);
        dialog.m_basicPage.m_editFolder.SetFocus();
        Key(dialog.m_basicPage.m_editFolder.m_hWnd, Qt::Key_Escape);
    });
    Pump(30);
    EXPECT_EQ(chat.Count(UWM_CHAT_SETTINGS_CHANGED), 2);
    EXPECT_EQ(std::wstring(settings->m_chatFormat.szFaceName), L"Liberation Sans");
    EXPECT_EQ(settings->m_chatFormat.yHeight, 400);
    EXPECT_TRUE(settings->m_chatFormat.dwEffects & CFE_BOLD);
    const std::wstring stored = GetUserConfig().GetValue(L"ChatFormat", L"").str();
    EXPECT_NE(stored.find(L",400,"), std::wstring::npos) << stored;
    EXPECT_EQ(stored.substr(stored.size() - 16), L",Liberation Sans") << stored;
    GetRoomRegistry().SetChatWindow(L"g-font", nullptr);
}

TEST(ConfigBasic, AutoStartEntryIsWrittenQuotedAndRemoved) {
    SettingsFixture f;
    CConfigBasicDlg::s_programPath = [] { return CString(L"/opt/My Apps/vorbel"); };
    f.RunSettings([&](CConfigDlg& dialog) {
        EXPECT_FALSE(Checked(dialog, 1007));
        Click(dialog.m_basicPage.GetDlgItem(1007));
        dialog.SendMessage(WM_COMMAND, IDOK, 0);
    });
    const std::string entry = ReadFile(AutostartEntry(f.home));
    EXPECT_NE(entry.find("\nExec=\"/opt/My Apps/vorbel\"\n"), std::string::npos) << entry;
    EXPECT_EQ(CUserSetting::GetInstance()->m_autoStart, 1);
    EXPECT_TRUE(f.notices.empty());

    f.RunSettings([&](CConfigDlg& dialog) {
        EXPECT_TRUE(Checked(dialog, 1007)) << "the entry is read back when the page opens";
        Click(dialog.m_basicPage.GetDlgItem(1007));
        dialog.SendMessage(WM_COMMAND, IDOK, 0);
    });
    EXPECT_FALSE(std::filesystem::exists(AutostartEntry(f.home)));
    EXPECT_EQ(CUserSetting::GetInstance()->m_autoStart, 0);
}

TEST(ConfigBasic, AnEntryTheDesktopSwitchedOffShowsOffAndStaysOffWhenTheSettingsAreConfirmed) {
    const char* switchedOff[] = {"X-GNOME-Autostart-enabled=false\n", "X-GNOME-Autostart-enabled=False\nHidden=false\n",
                                 "Hidden=true\n"};
    for (const char* marks : switchedOff) {
        SettingsFixture f;
        CConfigBasicDlg::s_programPath = [] { return CString(L"/opt/vorbel/vorbel"); };
        std::filesystem::create_directories(AutostartEntry(f.home).parent_path());
        std::ofstream(AutostartEntry(f.home))
            << "[Desktop Entry]\nType=Application\nName=Vorbel\nExec=/opt/vorbel/vorbel\n"
            << marks;
        EXPECT_EQ(CUserSetting::GetInstance()->ReadAutoStart(), 0) << marks;
        // Confirmed for another reason: the new-message alarm switched.
        f.RunSettings([&](CConfigDlg& dialog) {
            EXPECT_FALSE(Checked(dialog, 1007)) << marks;
            Click(dialog.m_basicPage.GetDlgItem(1033));
            dialog.SendMessage(WM_COMMAND, IDOK, 0);
        });
        EXPECT_EQ(CUserSetting::GetInstance()->m_autoStart, 0) << marks;
        EXPECT_EQ(CUserSetting::GetInstance()->ReadAutoStart(), 0) << marks;
        if (std::filesystem::exists(AutostartEntry(f.home)))
            EXPECT_EQ(ReadFile(AutostartEntry(f.home)).find("X-GNOME-Autostart-enabled=true"), std::string::npos);
    }
}

TEST(ConfigBasic, AutoStartThatCannotBeWrittenStaysOffAndTellsTheUser) {
    SettingsFixture f;
    // Where the autostart folder should be, a file: no entry can be written under it.
    std::ofstream(f.home.Config() / "autostart") << "not a folder";
    f.RunSettings([&](CConfigDlg& dialog) {
        Click(dialog.m_basicPage.GetDlgItem(1007));
        dialog.SendMessage(WM_COMMAND, IDOK, 0);
    });
    EXPECT_EQ(CUserSetting::GetInstance()->m_autoStart, 0);
    EXPECT_EQ(CUserSetting::GetInstance()->ReadAutoStart(), 0);
    ASSERT_EQ(f.notices.size(), 1u);
    EXPECT_NE(f.notices[0].find(L"자동 실행"), std::wstring::npos);
    f.RunSettings([&](CConfigDlg& dialog) {
        EXPECT_FALSE(Checked(dialog, 1007));
        dialog.SendMessage(WM_COMMAND, IDCANCEL, 0);
    });
}
