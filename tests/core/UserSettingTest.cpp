/*
 * Checks how the preferences object fills its fields from the stored user values, which defaults
 * it falls back on, and what it writes back. Values go into the shared user document first, Load
 * turns them into fields, and Save or a setter returns them as text. The chat window's rectangle
 * lives in the shared application document instead, and the auto-start state comes from the
 * registry. Both documents outlive a single test, so they are cleared between uses, and each test
 * makes its TempHome before it touches the settings.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/Config.h"
#include "core/TextConversions.h"
#include "core/UserSetting.h"
#include "messaging/BuddyMngr.h"
#include "platform/system/Folders.h"
#include "platform/system/Registry.h"
#include "tests/support/TempHome.h"

namespace {

// UTF-8 text compares directly with the narrow literals and stays readable in failure messages.
std::string U8(const CString& text) {
    return WideToUtf8(text.str());
}

// A user document holding exactly these values, read by a fresh preferences object.
CUserSetting LoadWith(const std::vector<std::pair<const wchar_t*, const wchar_t*>>& values) {
    // The document is shared, and Load itself stores some defaults in it, so without this values
    // from an earlier load would remain.
    GetUserConfig().Clear();
    for (const auto& [key, value] : values)
        GetUserConfig().SetValue(key, value);
    CUserSetting settings;
    settings.Load(nullptr);
    return settings;
}

TEST(UserSetting, AnEmptyDocumentGivesTheDefaultsAndStoresSomeOfThem) {
    TempHome home;
    CUserSetting s = LoadWith({});
    EXPECT_EQ(s.m_newMessageAlarm, 1);
    EXPECT_EQ(s.m_mobileAlarm, 1);
    EXPECT_EQ(s.m_soundAlarm, 1);
    EXPECT_EQ(s.m_showFavorite, 1);
    EXPECT_EQ(s.m_showGroup, 1);
    EXPECT_EQ(s.m_showNewBuddy, 1);
    EXPECT_EQ(U8(s.m_waitTime), "10");
    EXPECT_EQ(U8(s.m_alarmSoundName), "보벨");
    EXPECT_EQ(U8(s.m_alarmSoundFile), "V1.wav");
    EXPECT_EQ(s.m_chatFormat.dwMask, 0xE800003Fu);
    // Heights in a CHARFORMATW are twips, twentieths of a point, so 240 is 12 points.
    EXPECT_EQ(s.m_chatFormat.yHeight, 240);
    // A COLORREF keeps red in the lowest byte: red 0x1D, green 0x1E, blue 0x1F.
    EXPECT_EQ(s.m_chatFormat.crTextColor, 0x001F1E1Du);
    EXPECT_EQ(s.m_chatFormat.bCharSet, 7);
    EXPECT_EQ(s.m_chatFormat.bPitchAndFamily, 2);
    EXPECT_EQ(WideToUtf8(s.m_chatFormat.szFaceName), "굴림");
    EXPECT_EQ(s.m_chatFormat.cbSize, sizeof(CHARFORMATW));
    EXPECT_EQ(U8(s.m_downloadPath), WideToUtf8(platform::GetDocumentsFolder()) + "보벨 받은파일");
    EXPECT_TRUE(std::filesystem::is_directory(U8(s.m_downloadPath))) << "the download folder is made";
    // What was written back: the wait time and the two list switches, and the defaults CConfig stores itself.
    for (const auto& [key, value] : std::vector<std::pair<const wchar_t*, const char*>>{
             {L"WaitTime", "10"}, {L"ShowGroup", "1"}, {L"ShowNewBuddy", "1"}, {L"ShowFavorite", "1"}}) {
        // The fallback "unset" tells a key that was never stored from one stored with some other
        // value.
        EXPECT_EQ(U8(GetUserConfig().GetValue(key, L"unset")), value) << U8(key);
    }
    EXPECT_EQ(U8(GetUserConfig().GetValue(L"DownLoadPath", L"unset")), "unset") << "Save writes the folder, not Load";
}

TEST(UserSetting, StoredValuesAreReadByTheirRules) {
    struct Case {
        std::vector<std::pair<const wchar_t*, const wchar_t*>> values;
        std::function<std::string(const CUserSetting&)> read;
        const char* expected;
    };
    // The digits stand for new message, mobile and sound, in this order. "1" switches on, "0" and
    // "true" switch off, and an empty value takes the default 1, so "true", "1" and "" read as
    // "011".
    auto alarms = [](const CUserSetting& s) {
        return std::to_string(s.m_newMessageAlarm) + std::to_string(s.m_mobileAlarm) + std::to_string(s.m_soundAlarm);
    };
    // The order is favourites, groups, new buddies. Switches that a case does not set show their
    // default.
    auto lists = [](const CUserSetting& s) {
        return std::to_string(s.m_showFavorite) + std::to_string(s.m_showGroup) + std::to_string(s.m_showNewBuddy);
    };
    auto sound = [](const CUserSetting& s) { return U8(s.m_alarmSoundName) + "/" + U8(s.m_alarmSoundFile); };
    // The first stored number is left out of this text, because it is the structure's size and not
    // a property of the font.
    auto format = [](const CUserSetting& s) {
        const CHARFORMATW& f = s.m_chatFormat;
        return std::to_string(f.dwMask) + "," + std::to_string(f.dwEffects) + "," + std::to_string(f.yHeight) + "," +
               std::to_string(f.yOffset) + "," + std::to_string(f.crTextColor) + "," + std::to_string(f.bCharSet) +
               "," + std::to_string(f.bPitchAndFamily) + "," + WideToUtf8(f.szFaceName);
    };
    // Numbers may be decimal, hex or octal: 0377 is 3 * 64 + 7 * 8 + 7 = 255. The character set is
    // one byte, so 300 becomes 300 - 256 = 44. Values missing at the end are zero or empty, and a
    // face name is cut to 31 characters, which leaves room for the terminator in its 32. A sound
    // name that is not in the table is kept, with an empty file name.
    const Case cases[] = {
        {{{L"CheckNewMessageAlarm", L"true"}, {L"CheckMobilAlarm", L"1"}, {L"CheckSoundAlarm", L""}}, alarms, "011"},
        {{{L"CheckNewMessageAlarm", L"1"}, {L"CheckMobilAlarm", L"0"}, {L"CheckSoundAlarm", L"0"}}, alarms, "100"},
        {{{L"ShowFavorite", L"0"}, {L"ShowGroup", L"true"}, {L"ShowNewBuddy", L"1"}}, lists, "001"},
        {{{L"ShowFavorite", L""}}, lists, "011"},  // no favourite in the buddy store
        {{{L"AlarmSound", L"쓩"}}, sound, "쓩/09.wav"},
        {{{L"AlarmSound", L"없는 소리"}}, sound, "없는 소리/"},
        {{{L"ChatFormat", L"60,0xFF,1,200,-5,0xFF,129,34,맑은 고딕"}}, format, "255,1,200,-5,255,129,34,맑은 고딕"},
        {{{L"ChatFormat", L"92,255,0,100,0,255,300,0,x"}}, format, "255,0,100,0,255,44,0,x"},
        {{{L"ChatFormat", L"92,0377,0,100,0,0377,0,0,"}}, format, "255,0,100,0,255,0,0,"},
        {{{L"ChatFormat", L"92,1"}}, format, "1,0,0,0,0,0,0,"},
        {{{L"ChatFormat", L"92,1,0,0,0,0,0,0,0123456789012345678901234567890123456789"}},
         format,
         "1,0,0,0,0,0,0,0123456789012345678901234567890"},
        {{{L"WaitTime", L"30"}}, [](const CUserSetting& s) { return U8(s.m_waitTime); }, "30"},
    };
    TempHome home;
    for (const Case& c : cases) {
        CUserSetting s = LoadWith(c.values);
        EXPECT_EQ(c.read(s), c.expected) << U8(c.values.front().first) << "=" << U8(c.values.front().second);
    }
    // The buddy is added only after the table has run, because a case there expects 0 without
    // favourites. The store is shared, so the buddy is removed again below.
    CBuddyMngr::GetInstance().AddBuddy(L"fav", L"", L"", 0x061, false);
    EXPECT_EQ(LoadWith({{L"ShowFavorite", L""}}).m_showFavorite, 1) << "an empty switch follows the favourites";
    CBuddyMngr::GetInstance().RemoveBuddy(L"fav");
}

TEST(UserSetting, SavingWritesTheValuesAndTheChatWindowKeepsItsRectangle) {
    TempHome home;
    CUserSetting s = LoadWith({});
    s.m_downloadPath = L"/tmp/x";
    s.m_autoStart = 1;
    s.m_soundAlarm = 0;
    s.m_alarmSoundName = L"쓩";
    s.m_chatFormatText = L"92,1,0,0,0,0,0,0,a";
    s.Save();
    const std::vector<std::pair<const wchar_t*, const char*>> saved = {
        {L"DownLoadPath", "/tmp/x"}, {L"AutoStart", "1"},   {L"CheckNewMessageAlarm", "1"},
        {L"CheckSoundAlarm", "0"},   {L"AlarmSound", "쓩"}, {L"ChatFormat", "92,1,0,0,0,0,0,0,a"},
    };
    for (const auto& [key, value] : saved)
        EXPECT_EQ(U8(GetUserConfig().GetValue(key, L"")), value) << U8(key);
    // The setter writes to the document at once, without Save, and 5 is stored as "0".
    s.SetShowFavorite(5);
    EXPECT_EQ(U8(GetUserConfig().GetValue(L"ShowFavorite", L"")), "0");

    // The stored order is top, bottom, left, right, unlike RECT's left, top, right, bottom. That
    // is why {1, 2, 3, 4} is saved below as "2,4,1,3".
    GetAppConfig().SetValue(L"ChatDlgPos", L"10,460,20,320");
    s.LoadChatDlgPos();
    EXPECT_EQ(s.m_chatDlgRect.top, 10);
    EXPECT_EQ(s.m_chatDlgRect.bottom, 460);
    EXPECT_EQ(s.m_chatDlgRect.left, 20);
    EXPECT_EQ(s.m_chatDlgRect.right, 320);
    s.m_chatDlgRect = RECT{1, 2, 3, 4};  // left, top, right, bottom
    s.SaveChatDlgPos();
    EXPECT_EQ(U8(GetAppConfig().GetValue(L"ChatDlgPos", L"")), "2,4,1,3");

    GetAppConfig().SetValue(L"ChatDlgPos", L"");
    s.LoadChatDlgPos();
    const RECT monitor = s.GetMonitorRect();
    // Without a stored position the window is 450 high and 300 wide, placed around the monitor's
    // middle. For a height of 1080, h is 540, so the top is 290 and the bottom 740.
    const LONG h = (monitor.bottom - monitor.top) / 2, w = (monitor.right - monitor.left) / 2;
    EXPECT_GT(h, 0);
    EXPECT_EQ(s.m_chatDlgRect.top, h - 250);
    EXPECT_EQ(s.m_chatDlgRect.bottom, h + 200);
    EXPECT_EQ(s.m_chatDlgRect.left, w - 150);
    EXPECT_EQ(s.m_chatDlgRect.right, w + 150);
    GetAppConfig().Clear();
    GetUserConfig().Clear();
}

TEST(UserSetting, AutoStartAndTheSoundTable) {
    TempHome home;
    CUserSetting s;
    // A fresh home has no entry under the Run key, so this zero shows that the 1 further down
    // comes from the value written in between.
    EXPECT_EQ(s.ReadAutoStart(), 0);
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Run", 0, nullptr, 0,
                              KEY_WRITE, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    const wchar_t command[] = L"/opt/vorbel/Vorbel";
    // The size is in bytes and includes the terminating zero, as REG_SZ data requires; sizeof on
    // the array gives exactly that.
    RegSetValueExW(key, L"Vorbel", 0, REG_SZ, reinterpret_cast<const BYTE*>(command), sizeof command);
    RegCloseKey(key);
    EXPECT_EQ(s.ReadAutoStart(), 1);
    EXPECT_EQ(s.m_autoStart, 1);

    s.Load(nullptr);
    ASSERT_EQ(s.GetAlarmSoundCount(), 34);
    EXPECT_EQ(U8(s.GetAlarmSoundName(2)), "메시지왔어요~");
    EXPECT_EQ(U8(s.GetAlarmSoundFile(33)), "08.wav");
    // With 34 sounds the valid indexes are 0 to 33. The first one past the end gives an empty
    // text.
    EXPECT_EQ(U8(s.GetAlarmSoundFile(34)), "");
    GetUserConfig().Clear();
}

}  // namespace
