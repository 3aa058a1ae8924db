// CUserSetting: the logged-in user's preferences: chat text format, download folder, auto start, the alarms and
// their sound, the wait time, the friend-list switches and the chat window's rectangle. Kept in the per-user
// settings (the rectangle in the application settings, auto start in the registry's Run key). The main view loads
// them after login; the settings dialog, chat windows, main view and frame read and change the fields.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/windows/CharFormat.h"
#include "platform/base/String.h"
#include "platform/base/Win32Types.h"

class CUserSetting {
public:
    static CUserSetting* GetInstance();
    // Empty texts, an empty sound table and a zero rectangle; GetInstance makes the process-wide one.
    CUserSetting();

    // Keeps the main window, then reads the chat format, the alarm sound, the alarms and wait time, the friend-list
    // switches and the download folder.
    void Load(HWND mainWnd);
    // Writes the download folder, auto start, the three alarms, the sound name, the wait time and the chat format.
    void Save();
    // The "Vorbel" value of the Run key: on when it holds any text.
    int ReadAutoStart();
    CString GetAlarmSoundName(int row) const;
    CString GetAlarmSoundFile(int row) const;
    int GetAlarmSoundCount() const { return static_cast<int>(m_alarmSounds.size()); }
    void SetShowFavorite(int value);
    // "ChatDlgPos" of the application settings, as "top,bottom,left,right".
    void SaveChatDlgPos();
    void LoadChatDlgPos();
    // The whole rectangle of the monitor nearest to the main window.
    RECT GetMonitorRect() const;
    CString GetDownloadPath() const { return m_downloadPath; }
    CString GetLoginId() const { return m_loginId; }

    CString m_downloadPath;
    CString m_chatFormatText;
    CString m_loginId;  // set by the main frame when a login starts
    int m_autoStart = 0;
    CHARFORMATW m_chatFormat{};
    std::vector<std::pair<CString, CString>> m_alarmSounds;  // display name, wave file of the Sound folder
    CString m_alarmSoundName;
    CString m_alarmSoundFile;
    CString m_waitTime;
    int m_newMessageAlarm = 0;
    int m_mobileAlarm = 0;
    int m_soundAlarm = 0;
    RECT m_chatDlgRect{0, 0, 0, 0};
    HWND m_mainWnd = nullptr;
    int m_showFavorite = 0;
    int m_showNewBuddy = 0;
    int m_showGroup = 0;

private:
    void LoadChatFormat();
    void LoadAlarmSound();
    void LoadSwitches();
    void LoadDownloadPath();
};
