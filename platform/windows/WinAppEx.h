// CWinAppEx: the feature-pack application object. Its desktop-integration switches (taskbar interaction,
// application id, context-menu, keyboard and tooltip managers) keep their settings; what they drive on the
// desktop is done by the program's own tray icon and windows.
#pragma once

#include <map>
#include <string>

#include "platform/windows/WinThread.h"

// Maps menu names to resource ids. A null name shares the entry of the empty name, and adding a
// name again replaces its id.
class CContextMenuManager {
public:
    BOOL AddMenu(LPCTSTR name, UINT menuId) {
        m_menus[name ? name : L""] = menuId;
        return TRUE;
    }
    UINT GetMenuId(LPCTSTR name) const {
        // Looks up with find, so asking for an unknown name returns 0 without adding an entry.
        auto it = m_menus.find(name ? name : L"");
        return it == m_menus.end() ? 0 : it->second;
    }

private:
    std::map<std::wstring, UINT> m_menus;
};

struct CMFCToolTipInfo {
    BOOL m_bBoldLabel = TRUE;
    BOOL m_bDrawDescription = TRUE;
    BOOL m_bDrawIcon = TRUE;
    BOOL m_bRoundedCorners = FALSE;
    BOOL m_bShowSeparator = TRUE;
    BOOL m_bBalloonTooltip = FALSE;
    BOOL m_bVislManagerTheme = FALSE;
    int m_nMaxDescrWidth = 200;
    int m_nGradientAngle = -1;
    // As an unsigned 32-bit value -1 is 0xFFFFFFFF. RGB() leaves the top byte 0, so no colour
    // built with it equals this default.
    COLORREF m_clrFill = static_cast<COLORREF>(-1);
    COLORREF m_clrFillGradient = static_cast<COLORREF>(-1);
    COLORREF m_clrText = static_cast<COLORREF>(-1);
    COLORREF m_clrBorder = static_cast<COLORREF>(-1);
};

class CTooltipManager {
public:
    // Copies the settings, so the caller's structure may be a local. With null params the type
    // mask and class are replaced while the earlier settings stay.
    void SetTooltipParams(UINT types, CRuntimeClass* tooltipClass, CMFCToolTipInfo* params) {
        m_types = types;
        m_class = tooltipClass;
        if (params) m_params = *params;
    }
    const CMFCToolTipInfo& Params() const { return m_params; }

private:
    UINT m_types = 0;
    // Held as a plain pointer and not deleted here.
    CRuntimeClass* m_class = nullptr;
    CMFCToolTipInfo m_params;
};

#define AFX_TOOLTIP_TYPE_ALL 0xFFFF
#define AFX_RESTART_MANAGER_SUPPORT_RESTART 0x0001

// Holds its switches and both managers by value. The Init methods only report success, so the
// managers can be used before or without them; the pointers from the getters are never null and
// last as long as the application object.
class CWinAppEx : public CWinApp {
    DECLARE_DYNAMIC(CWinAppEx)
public:
    explicit CWinAppEx(BOOL resourceSmartUpdate = FALSE);
    ~CWinAppEx() override;

    BOOL m_bSaveState = TRUE;
    DWORD m_dwRestartManagerSupportFlags = 0;
    BOOL m_bHiColorIcons = FALSE;

    void EnableTaskbarInteraction(BOOL enable = TRUE) { m_taskbarInteraction = enable; }
    BOOL IsTaskbarInteractionEnabled() const { return m_taskbarInteraction; }
    // Keeps its own copy of the id; null resets it to empty, the same as never having set one.
    void SetAppID(LPCTSTR id) { m_appId = id ? id : L""; }
    const std::wstring& GetAppID() const { return m_appId; }
    BOOL InitContextMenuManager() { return TRUE; }
    BOOL InitKeyboardManager() { return TRUE; }
    BOOL InitTooltipManager() { return TRUE; }
    CContextMenuManager* GetContextMenuManager() { return &m_contextMenus; }
    CTooltipManager* GetTooltipManager() { return &m_tooltips; }
    virtual void PreLoadState() {}
    virtual void LoadCustomState() {}
    virtual void SaveCustomState() {}

private:
    BOOL m_taskbarInteraction = TRUE;
    std::wstring m_appId;
    CContextMenuManager m_contextMenus;
    CTooltipManager m_tooltips;
};

// The tooltip control class the tooltip manager is given.
class CMFCToolTipCtrl : public CWnd {
    DECLARE_DYNCREATE(CMFCToolTipCtrl)
};

void InitCommonControls();
struct INITCOMMONCONTROLSEX {
    DWORD dwSize;
    DWORD dwICC;
};
BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX* controls);
