/*
 * Holds the user's preferences in one shared object, filled from the user configuration by Load
 * and written back by Save. Some defaults are stored as soon as they are chosen, while others stay
 * in memory until Save. The favourites switch is stored by its own setter, and the chat window's
 * position goes to the application configuration through its own pair of methods. The auto-start
 * flag comes from the registry through ReadAutoStart, not from Load, so Save writes whatever that
 * member holds at the time.
 */
#include "core/UserSetting.h"

#include <cstdlib>
#include <cstring>
#include <cwchar>

#include "core/Config.h"
#include "messaging/BuddyMngr.h"
#include "platform/system/Folders.h"
#include "platform/system/Registry.h"
#include "platform/base/TextFormat.h"
#include "platform/windows/WinUser.h"

namespace {

// Pairs of shown name and sound file. The configuration stores the name, so renaming an entry
// leaves users who chose it without a matching file; the order here is the row order of
// GetAlarmSoundName and GetAlarmSoundFile.
const wchar_t* const kAlarmSounds[][2] = {
    {L"보벨", L"V1.wav"},        {L"보앤벨", L"V3.wav"},      {L"메시지왔어요~", L"V2.wav"},
    {L"히릿", L"V4.wav"},        {L"유후", L"V5.wav"},        {L"보벨멜로디1", L"M1.wav"},
    {L"보벨멜로디2", L"M2.wav"}, {L"보벨멜로디3", L"M3.wav"}, {L"보벨멜로디4", L"M4.wav"},
    {L"보벨멜로디5", L"M5.wav"}, {L"삼중톤", L"tri.wav"},     {L"소리1", L"S1.wav"},
    {L"소리2", L"S2.wav"},       {L"소리3", L"S3.wav"},       {L"소리4", L"S4.wav"},
    {L"소리5", L"S5.wav"},       {L"소리6", L"S6.wav"},       {L"소리7", L"S7.wav"},
    {L"소리8", L"S8.wav"},       {L"소리9", L"S9.wav"},       {L"소리10", L"S10.wav"},
    {L"뾱?", L"pim.wav"},        {L"쀽?", L"05.wav"},         {L"뿅!", L"pom.wav"},
    {L"뿡!", L"06.wav"},         {L"쓩", L"09.wav"},          {L"뿌르릉", L"10.wav"},
    {L"멍멍1", L"011.wav"},      {L"멍멍2", L"012.wav"},      {L"꽥꽥", L"02.wav"},
    {L"개굴", L"03.wav"},        {L"짹짹", L"04.wav"},        {L"끼익", L"07.wav"},
    {L"또롱", L"08.wav"},
};

// Must equal a name in the table above, or the default would find no file.
const wchar_t kDefaultSound[] = L"보벨";
const wchar_t kDownloadFolderName[] = L"보벨 받은파일";

// Only the exact text "1" is on.
int IsOn(const CString& value) {
    return value == L"1" ? 1 : 0;
}

// Empty parts are kept, so positions stay fixed: "a,,b" gives three parts, and an empty text gives
// one empty part.
std::vector<std::wstring> SplitComma(const std::wstring& text) {
    std::vector<std::wstring> parts;
    std::size_t start = 0;
    for (;;) {
        std::size_t end = text.find(L',', start);
        parts.push_back(text.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start));
        if (end == std::wstring::npos)
            return parts;
        start = end + 1;
    }
}

// A missing part reads as empty, which the number functions below turn into 0, so a short record
// needs no length check.
std::wstring Part(const std::vector<std::wstring>& parts, std::size_t i) {
    return i < parts.size() ? parts[i] : std::wstring();
}

// An unsigned number whose base its prefix gives (0x hexadecimal, a leading 0 octal, else decimal).
DWORD PrefixedNumber(const std::wstring& text) {
    // "0x1F" gives 31, "010" gives 8 and "240" gives 240.
    return static_cast<DWORD>(std::wcstoul(text.c_str(), nullptr, 0));
}

LONG Decimal(const std::wstring& text) {
    return static_cast<LONG>(std::wcstol(text.c_str(), nullptr, 10));
}

}  // namespace

CUserSetting* CUserSetting::GetInstance() {
    static CUserSetting instance;
    return &instance;
}

CUserSetting::CUserSetting() = default;

void CUserSetting::Load(HWND mainWnd) {
    // GetMonitorRect needs this window to find the monitor the program is on.
    m_mainWnd = mainWnd;
    LoadChatFormat();
    LoadAlarmSound();
    CConfig& user = GetUserConfig();
    m_newMessageAlarm = IsOn(user.GetValue(L"CheckNewMessageAlarm", L"1"));
    m_mobileAlarm = IsOn(user.GetValue(L"CheckMobilAlarm", L"1"));
    m_waitTime = user.GetValue(L"WaitTime", L"");
    // The default is stored at once, so the configuration holds a wait time even if Save never
    // runs.
    if (m_waitTime.IsEmpty()) {
        m_waitTime = L"10";
        user.SetValue(L"WaitTime", L"10");
    }
    const CString sound = user.GetValue(L"CheckSoundAlarm", L"1");
    // An empty text counts as on here; IsOn alone would make it off, as it does for the two alarms
    // above.
    m_soundAlarm = sound.IsEmpty() ? 1 : IsOn(sound);
    LoadSwitches();
    LoadDownloadPath();
}

void CUserSetting::LoadChatFormat() {
    m_chatFormatText = GetUserConfig().GetValue(L"ChatFormat", L"");
    CHARFORMATW format{};
    // The record's own size, whatever the stored text says.
    format.cbSize = sizeof(CHARFORMATW);
    std::wstring face;
    if (!m_chatFormatText.IsEmpty()) {
        // The stored text has nine comma-separated parts; the first is skipped, and the last is
        // the face name.
        const std::vector<std::wstring> parts = SplitComma(m_chatFormatText.str());
        format.dwMask = PrefixedNumber(Part(parts, 1));
        format.dwEffects = PrefixedNumber(Part(parts, 2));
        format.yHeight = Decimal(Part(parts, 3));
        format.yOffset = Decimal(Part(parts, 4));
        format.crTextColor = PrefixedNumber(Part(parts, 5));
        format.bCharSet = static_cast<BYTE>(Decimal(Part(parts, 6)));
        format.bPitchAndFamily = static_cast<BYTE>(Decimal(Part(parts, 7)));
        face = Part(parts, 8);
    } else {
        // m_chatFormatText stays empty in this case, so these defaults are not turned into a
        // stored record. Heights are in twips: 240 is 12 points.
        format.dwMask = 0xE800003F;
        format.dwEffects = 0;
        format.yHeight = 240;
        format.yOffset = 0;
        format.crTextColor = 0x001F1E1D;
        format.bCharSet = 7;
        format.bPitchAndFamily = 2;
        face = L"굴림";
    }
    // Leaves room for the terminating zero, which the zeroed structure already supplies.
    face = face.substr(0, LF_FACESIZE - 1);
    std::wcsncpy(format.szFaceName, face.c_str(), LF_FACESIZE - 1);
    m_chatFormat = format;
}

void CUserSetting::LoadAlarmSound() {
    m_alarmSoundName = GetUserConfig().GetValue(L"AlarmSound", L"");
    if (m_alarmSoundName.IsEmpty())
        m_alarmSoundName = kDefaultSound;
    // Load may run again; without this the rows would be added twice.
    m_alarmSounds.clear();
    for (const auto& row : kAlarmSounds)
        m_alarmSounds.emplace_back(row[0], row[1]);
    // Cleared first, so a name that is not in the table leaves no file rather than the one found
    // by an earlier load.
    m_alarmSoundFile.Empty();
    for (const auto& [name, file] : m_alarmSounds) {
        if (name == m_alarmSoundName) {
            m_alarmSoundFile = file;
            break;
        }
    }
}

void CUserSetting::LoadSwitches() {
    CConfig& user = GetUserConfig();
    const CString favorite = user.GetValue(L"ShowFavorite", L"1");
    // An empty text leaves the choice to the buddy list, so the buddies must be known by now for a
    // right answer. The result is not stored.
    m_showFavorite = favorite.IsEmpty() ? (CBuddyMngr::GetInstance().HasFavoriteBuddy() ? 1 : 0) : IsOn(favorite);
    // Stores "1" when the key has no text, so the default becomes an explicit choice; a stored "0"
    // stays off.
    auto onByDefault = [&](LPCWSTR key) {
        const CString value = user.GetValue(key, L"");
        if (!value.IsEmpty())
            return IsOn(value);
        user.SetValue(key, L"1");
        return 1;
    };
    m_showGroup = onByDefault(L"ShowGroup");
    m_showNewBuddy = onByDefault(L"ShowNewBuddy");
}

void CUserSetting::LoadDownloadPath() {
    m_downloadPath = GetUserConfig().GetValue(L"DownLoadPath", L"");
    if (!m_downloadPath.IsEmpty())
        return;
    wchar_t documents[MAX_PATH] = {0};
    // TRUE creates the documents folder if it is missing. On failure the download path stays
    // empty.
    if (!SHGetSpecialFolderPathW(nullptr, documents, CSIDL_PERSONAL, TRUE))
        return;
    // Written back by Save, not here.
    m_downloadPath = CString(documents) + L"/" + kDownloadFolderName;
    // Also creates missing folders along the path.
    SHCreateDirectoryExW(nullptr, m_downloadPath.GetString(), nullptr);
}

// The favourites, group and new-buddy switches are not written here. The alarm flags must be 0 or
// 1, because IsOn reads back any other number as off.
void CUserSetting::Save() {
    CConfig& user = GetUserConfig();
    user.SetValue(L"DownLoadPath", m_downloadPath);
    user.SetValue(L"AutoStart", platform::FormatWide(L"%d", m_autoStart).c_str());
    user.SetValue(L"CheckNewMessageAlarm", platform::FormatWide(L"%d", m_newMessageAlarm).c_str());
    user.SetValue(L"CheckMobilAlarm", platform::FormatWide(L"%d", m_mobileAlarm).c_str());
    user.SetValue(L"CheckSoundAlarm", platform::FormatWide(L"%d", m_soundAlarm).c_str());
    user.SetValue(L"AlarmSound", m_alarmSoundName);
    user.SetValue(L"WaitTime", m_waitTime);
    user.SetValue(L"ChatFormat", m_chatFormatText);
}

int CUserSetting::ReadAutoStart() {
    HKEY key = nullptr;
    // Zeroed, so a missing key or value leaves the first character 0 and reads as off.
    BYTE value[128] = {0};
    if (RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Run", 0, KEY_READ, &key) ==
        ERROR_SUCCESS) {
        DWORD size = sizeof value - sizeof(wchar_t);  // room for the terminating zero is always left
        DWORD type = 0;
        RegQueryValueExW(key, L"Vorbel", nullptr, &type, value, &size);
        RegCloseKey(key);
    }
    // Only the first wide character matters: a command that is not empty means auto-start is on.
    // The copy avoids reading a byte buffer through a wide pointer.
    wchar_t first;
    std::memcpy(&first, value, sizeof first);
    m_autoStart = first != 0 ? 1 : 0;
    return m_autoStart;
}

CString CUserSetting::GetAlarmSoundName(int row) const {
    // The test for a negative row must come before the cast, which would turn -1 into a huge
    // index.
    return row >= 0 && row < GetAlarmSoundCount() ? m_alarmSounds[static_cast<std::size_t>(row)].first : CString();
}

CString CUserSetting::GetAlarmSoundFile(int row) const {
    return row >= 0 && row < GetAlarmSoundCount() ? m_alarmSounds[static_cast<std::size_t>(row)].second : CString();
}

void CUserSetting::SetShowFavorite(int value) {
    m_showFavorite = value;
    GetUserConfig().SetValue(L"ShowFavorite", value == 1 ? L"1" : L"0");
}

void CUserSetting::SaveChatDlgPos() {
    // The order is top, bottom, left, right, not that of RECT; LoadChatDlgPos reads the same
    // order, so change both together.
    GetAppConfig().SetValue(L"ChatDlgPos", platform::FormatWide(L"%d,%d,%d,%d", m_chatDlgRect.top, m_chatDlgRect.bottom,
                                                                m_chatDlgRect.left, m_chatDlgRect.right)
                                               .c_str());
}

void CUserSetting::LoadChatDlgPos() {
    const CString text = GetAppConfig().GetValue(L"ChatDlgPos", L"");
    if (!text.IsEmpty()) {
        // Missing numbers become 0, as Part and Decimal define.
        const std::vector<std::wstring> parts = SplitComma(text.str());
        m_chatDlgRect.top = Decimal(Part(parts, 0));
        m_chatDlgRect.bottom = Decimal(Part(parts, 1));
        m_chatDlgRect.left = Decimal(Part(parts, 2));
        m_chatDlgRect.right = Decimal(Part(parts, 3));
        return;
    }
    // 300 x 450 around the point at half the monitor's width and height, measured from the screen origin.
    const RECT monitor = GetMonitorRect();
    // On a 1920 x 1080 monitor h is 540 and w is 960, giving top 290, bottom 740, left 810 and
    // right 1110: the middle lies 25 pixels above the monitor's.
    const LONG h = (monitor.bottom - monitor.top) / 2;
    const LONG w = (monitor.right - monitor.left) / 2;
    m_chatDlgRect.top = h - 250;
    m_chatDlgRect.bottom = h + 200;
    m_chatDlgRect.left = w - 150;
    m_chatDlgRect.right = w + 150;
}

// Tries the monitor nearest the main window, then the desktop window, and ends with an empty
// rectangle.
RECT CUserSetting::GetMonitorRect() const {
    RECT rect{0, 0, 0, 0};
    if (HMONITOR monitor = MonitorFromWindow(m_mainWnd, MONITOR_DEFAULTTONEAREST)) {
        MONITORINFO info{};
        // GetMonitorInfoW fails unless the size is set before the call.
        info.cbSize = sizeof info;
        if (GetMonitorInfoW(monitor, &info))
            return info.rcMonitor;
    }
    if (GetWindowRect(GetDesktopWindow(), &rect))
        return rect;
    return RECT{0, 0, 0, 0};
}
