// CVorbelLoginView: the pane shown while nobody is logged in. The user picks a country code, types the phone number
// and the password, may tick auto-login and save-password, and logs in; the view checks the fields, keeps the login
// settings and asks the frame to log in. Every failure comes back as a notice in the skinned message box. After a
// log-out from a completed login it offers the existing number or another one.
#pragma once

#include <functional>

#include "platform/gdiplus/Gdiplus.h"
#include "platform/windows/Controls.h"
#include "ui/BaseView.h"
#include "ui/DialogTip.h"
#include "ui/GifImage.h"
#include "ui/ImageButton.h"

class CDropListWnd;
class CImageTextButton;
namespace platform {
class SecretStore;
}

class CVorbelLoginView : public CBaseView {
public:
    enum { MODE_FORM = 0, MODE_EXISTING_NUMBER = 2 };
    static constexpr int kCountryCount = 6;

    CVorbelLoginView();
    ~CVorbelLoginView() override;

    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);

    // The selected country's code and the typed number without one leading zero; empty when no number is typed.
    CString GetLoginId() const;
    CString GetPassword() const;
    // Shows the notice of a code (10: the given text) unless another notice is showing.
    void ShowLoginError(int code, const CString& text);
    // The main view is shown: the button enabled again, the password kept only when it is saved, no animation.
    void ResetAfterLogin();
    void ShowPanel(int mode);
    // The text of a notice code.
    static CString NoticeText(int code, const CString& text);
    // True while a login notice is shown anywhere in the program.
    static bool IsNoticeShowing();

    // The login command (button 1005 and Enter).
    void OnLogin();

    // How a notice is shown: the skinned message box over the view, unless a test shows it its own way.
    static std::function<void(const CString& text, CWnd* parent)> s_showNotice;
    // Whether the computer has a network address besides loopback (tests decide it themselves).
    static bool (*s_pfnHasNetworkAddress)();
    // The secret store of the saved password; null for the desktop's.
    static platform::SecretStore* s_pSecretStore;

    CImageButton m_btnLogin;
    CImageTextButton* m_pBtnExistingNumber = nullptr;
    CImageTextButton* m_pBtnOtherNumber = nullptr;
    CEdit m_editId;
    CEdit m_editPassword;
    CDropListWnd* m_pCountryList = nullptr;
    bool m_bHint = false;
    bool m_bAutoLogin = false;
    bool m_bSavePassword = false;
    bool m_bAndroidHover = false;
    bool m_bAppleHover = false;
    bool m_bTStoreHover = false;
    CGifImage m_loading;
    bool m_bLoadingRunning = false;
    CString m_countryCodes[kCountryCount];
    int m_nMode = MODE_FORM;
    Gdiplus::RectF m_methodTextRect;
    CDialogTip m_tip;
    bool m_bComboHover = false;
    bool m_bArrowHover = false;
    bool m_bIdHover = false;
    bool m_bPasswordHover = false;
    bool m_bAutoLoginForced = false;

    int SelectedCountry() const;

protected:
    BOOL PreTranslateMessage(MSG* msg) override;
    afx_msg int OnCreate(LPCREATESTRUCT cs);
    afx_msg void OnDestroy();
    afx_msg void OnPaint();
    afx_msg void OnSize(UINT type, int cx, int cy);
    afx_msg void OnLButtonDown(UINT flags, CPoint point);
    afx_msg void OnMouseMove(UINT flags, CPoint point);
    afx_msg HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor);
    afx_msg void OnLoginCommand();
    afx_msg void OnExistingNumber();
    afx_msg void OnOtherNumber();
    afx_msg void OnIdChange();
    afx_msg void OnIdSetFocus();
    afx_msg void OnPasswordSetFocus();
    afx_msg LRESULT OnDropListSelected(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnDropListClosed(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

private:
    void CreateControls();
    void SetUpLayout();
    void LoadSavedLogin();
    void StartLoading();
    void StopLoading();
    void PlaceLoading();
    void SetPasswordMode(bool password);
    void ShowPasswordHint();
    bool ShowsPasswordHint() const;
    void InvalidateArea(const CRect& rect);
    CString IdHint() const;
    CString PasswordHint() const;
    // Rectangles of the painted parts for the current client width and height.
    CRect CountryBoxRect() const;
    CRect ArrowRect() const;
    CRect IdFrameRect() const;
    CRect PasswordFrameRect() const;
    CRect AutoLoginBoxRect() const;
    CRect SavePasswordBoxRect() const;
    CRect MethodTextRect() const;
    CRect AndroidBadgeRect() const;
    CRect TStoreBadgeRect() const;
    CRect AppleBadgeRect() const;
};
