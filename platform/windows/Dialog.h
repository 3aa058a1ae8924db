// CDialog and CDialogEx: windows built from a dialog template, run modally or modeless, with the dialog keys
// (Enter, Escape, Tab) and data exchange with their controls.
#pragma once

#include "platform/windows/Resources.h"
#include "platform/windows/Wnd.h"

class CDataExchange {
public:
    CDataExchange(CWnd* dialog, BOOL saveAndValidate) : m_bSaveAndValidate(saveAndValidate), m_pDlgWnd(dialog) {}
    BOOL m_bSaveAndValidate;
    CWnd* m_pDlgWnd;
    HWND PrepareCtrl(int id);
    HWND PrepareEditCtrl(int id);
    void Fail();  // throws; UpdateData answers FALSE
    int m_idLastControl = 0;
};

class CDialog : public CWnd {
    DECLARE_DYNAMIC(CDialog)
public:
    CDialog();
    explicit CDialog(UINT templateId, CWnd* parent = nullptr);
    explicit CDialog(LPCTSTR templateName, CWnd* parent = nullptr);
    ~CDialog() override;

    virtual BOOL Create(UINT templateId, CWnd* parent = nullptr);
    virtual BOOL Create(LPCTSTR templateName, CWnd* parent = nullptr);
    BOOL CreateIndirect(const platform::DialogTemplate* dialogTemplate, CWnd* parent = nullptr);
    virtual INT_PTR DoModal();
    virtual BOOL OnInitDialog();
    virtual void OnOK();
    virtual void OnCancel();
    BOOL PreTranslateMessage(MSG* msg) override;
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, void* pHandlerInfo) override;

    void EndDialog(int result);
    void MapDialogRect(LPRECT rect) const;
    void NextDlgCtrl() const;
    void PrevDlgCtrl() const;
    void GotoDlgCtrl(CWnd* control);
    void SetDefID(UINT id);
    DWORD GetDefID() const;
    BOOL IsDialogMessage(MSG* msg);
    CWnd* GetNextDlgTabItem(CWnd* control, BOOL previous = FALSE) const;
    // Moves a top-level dialog, and with it the pop-ups it owns that are shown or about to be, as one block onto the
    // work area of the monitor it is on, in each direction in which the block fits there. Every dialog is kept on
    // the screen this way once its initialisation placed it; a dialog that later grows or opens a pop-up beside
    // itself calls it again.
    void KeepOnScreen();

    UINT m_nIDHelp = 0;
    LPCTSTR m_lpszTemplateName = nullptr;
    const platform::DialogTemplate* m_lpDialogTemplate = nullptr;
    CWnd* m_pParentWnd = nullptr;
    HWND m_hWndTop = nullptr;

protected:
    // Prepares a modal run: finds the owner and disables it. Returns the owner's handle.
    HWND PreModal();
    void PostModal();
    BOOL CreateDlgIndirect(const platform::DialogTemplate* dialogTemplate, CWnd* parent);
    afx_msg LRESULT HandleInitDialog(WPARAM wParam, LPARAM lParam);
    afx_msg void OnClose();
    DECLARE_MESSAGE_MAP()

private:
    bool m_modal = false;
    bool m_parentDisabled = false;
    friend LRESULT DialogClassProc(HWND, UINT, WPARAM, LPARAM);
};

class CDialogEx : public CDialog {
    DECLARE_DYNAMIC(CDialogEx)
public:
    CDialogEx();
    explicit CDialogEx(UINT templateId, CWnd* parent = nullptr);
    explicit CDialogEx(LPCTSTR templateName, CWnd* parent = nullptr);
    ~CDialogEx() override;

    void SetBackgroundColor(COLORREF color, BOOL repaint = TRUE);
    void SetBackgroundImage(HBITMAP bitmap, int location = 0, BOOL autoDestroy = TRUE, BOOL repaint = TRUE);

protected:
    afx_msg BOOL OnEraseBkgnd(CDC* dc);
    afx_msg HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor);
    DECLARE_MESSAGE_MAP()

    COLORREF m_backgroundColor = 0;
    bool m_hasBackgroundColor = false;
    HBRUSH m_backgroundBrush = nullptr;
};

// Data exchange with controls.
void DDX_Control(CDataExchange* pDX, int id, CWnd& control);
void DDX_Text(CDataExchange* pDX, int id, CString& value);
void DDX_Text(CDataExchange* pDX, int id, int& value);
void DDX_Text(CDataExchange* pDX, int id, UINT& value);
void DDX_Check(CDataExchange* pDX, int id, int& value);
void DDX_Radio(CDataExchange* pDX, int id, int& value);
void DDV_MaxChars(CDataExchange* pDX, const CString& value, int maxChars);
void DDV_MinMaxInt(CDataExchange* pDX, int value, int minValue, int maxValue);

BOOL EndDialog(HWND dialog, INT_PTR result);
BOOL IsDialogMessageW(HWND dialog, LPMSG msg);
HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous);
BOOL MapDialogRect(HWND dialog, LPRECT rect);
LONG GetDialogBaseUnits();
HWND CreateDialogIndirectFromTemplate(const platform::DialogTemplate* dialogTemplate, HWND parent);

#define DM_GETDEFID (WM_USER + 0)
#define DM_SETDEFID (WM_USER + 1)
#define DC_HASDEFID 0x534B
#define WM_NEXTDLGCTL 0x0028
