// CCmdTarget: the base of everything that has a message map, and the message-map records themselves.
// An entry holds the message (and for commands and notifications the code and id range) and a small function
// that unpacks wParam/lParam and calls the handler with the framework's signature.
#pragma once

#include "platform/base/Object.h"
#include "platform/base/Win32Constants.h"

class CCmdTarget;
class CCmdUI;

// Returns true when the handler took the message; the result goes to *result.
using AFX_PMSG_THUNK = bool (*)(CCmdTarget* target, WPARAM wParam, LPARAM lParam, LRESULT* result);

struct AFX_MSGMAP_ENTRY {
    UINT nMessage;  // 0 ends the map
    UINT nCode;     // command or notification code
    UINT nID;       // first control id
    UINT nLastID;   // last control id
    const UINT* pRegisteredMessage;  // for registered messages: the variable that holds the number
    AFX_PMSG_THUNK thunk;
};

struct AFX_MSGMAP {
    const AFX_MSGMAP* (*pfnGetBaseMap)();
    const AFX_MSGMAP_ENTRY* lpEntries;
};

// Command codes of the framework's routing.
#define CN_COMMAND 0
#define CN_UPDATE_COMMAND_UI ((UINT)(-1))
#define WM_CTLCOLOR 0x0019

class CCmdTarget : public CObject {
public:
    CCmdTarget() = default;
    ~CCmdTarget() override = default;
    CRuntimeClass* GetRuntimeClass() const override;
    static CRuntimeClass* GetThisClass();
    static CRuntimeClass classCCmdTarget;

    // Routes a command (nCode CN_COMMAND), an update request (CN_UPDATE_COMMAND_UI, pExtra = CCmdUI*), a control
    // notification (nCode the notification) or a reflected message through this target's message map.
    virtual BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, void* pHandlerInfo);

    // Looks up and calls a plain (non-command) message entry of the map chain.
    bool DispatchToMessageMap(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);

    static const AFX_MSGMAP* GetThisMessageMap();
    virtual const AFX_MSGMAP* GetMessageMap() const;

    void BeginWaitCursor();
    void EndWaitCursor();
};

// What a command's update handler changes (menu item or button state).
class CCmdUI {
public:
    UINT m_nID = 0;
    UINT m_nIndex = 0;
    BOOL m_bEnableChanged = FALSE;
    BOOL m_bContinueRouting = FALSE;
    BOOL m_bEnabled = TRUE;
    int m_nCheck = 0;
    bool m_checkChanged = false;
    bool m_textChanged = false;
    wchar_t m_text[256] = {0};

    virtual ~CCmdUI() = default;
    virtual void Enable(BOOL on = TRUE) {
        m_bEnabled = on;
        m_bEnableChanged = TRUE;
    }
    virtual void SetCheck(int check = 1) {
        m_nCheck = check;
        m_checkChanged = true;
    }
    virtual void SetRadio(BOOL on = TRUE) { SetCheck(on ? 1 : 0); }
    virtual void SetText(LPCWSTR text);
    void ContinueRouting() { m_bContinueRouting = TRUE; }
};
