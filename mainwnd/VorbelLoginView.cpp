/*
 * Runs the login form: child controls for the input, and everything else painted and hit-tested by
 * hand from the same rectangles. OnCreate builds the controls, places them, fills in the saved
 * login and may post an automatic one. OnLogin checks the input, stores the settings and sends
 * UWM_LOGIN_REQUEST to m_hNotifyWnd; ShowLoginError and ResetAfterLogin make the form usable
 * again. Hints are ordinary text inside the edit fields, so code that reads a field has to compare
 * it with its hint. m_nMode chooses between the form and the choice of number, for the controls
 * and the painting alike.
 */
#include "mainwnd/VorbelLoginView.h"

#include <memory>
#include <string>

#include "core/Config.h"
#include "core/LoginPasswordStore.h"
#include "core/MachineQueries.h"
#include "core/VorbelApp.h"
#include "core/WindowUtils.h"
#include "mainwnd/FrameMessages.h"
#include "messaging/SocketMDataHandler.h"
#include "platform/gdi/Dc.h"
#include "platform/system/SecretStore.h"
#include "platform/windows/WindowGuard.h"
#include "ui/InforDlg.h"
#include "res/Resource.h"
#include "ui/DropListWnd.h"
#include "ui/ImageTextButton.h"
#include "ui/ResManager.h"
#include "ui/UiMessages.h"

namespace {

// Set while a notice is up, so that further errors arriving meanwhile are dropped. It is not a
// member because it must be reset even when the view is destroyed during the notice.
bool g_noticeShowing = false;

// Names and codes are matched by position, so both lists must keep the same order. Two entries
// share +1, which is why the settings hold the index and not the code.
const wchar_t* const kCountryNames[CVorbelLoginView::kCountryCount] = {
    L"대한민국 +82", L"USA +1", L"Canada +1", L"日本 +81", L"Australia +61", L"UK +44"};
const wchar_t* const kCountryCodes[CVorbelLoginView::kCountryCount] = {L"+82", L"+1", L"+1",
                                                                       L"+81", L"+61", L"+44"};

const wchar_t kMethodTip[] =
    L"스마트폰에서 보벨 앱을 설치하시면\r\n\r\nPC에서 보벨을 이용할 수 있습니다.\r\n\r\n(설정>PC 버전 연동)";

// "phonecode_Index", read as the first country when it is not a number of the list.
int StoredCountry(CConfig& settings) {
    const CString text = settings.GetValue(L"phonecode_Index", L"0");
    const std::wstring digits = text.str();
    // At most two digits reach stoi, so it cannot throw. A text such as "12" still comes back as
    // 12, and the callers turn an index outside the list into 0.
    if (digits.empty() || digits.size() > 2 || digits.find_first_not_of(L"0123456789") != std::wstring::npos) return 0;
    return std::stoi(digits);
}

CString Lang(LPCWSTR key) { return GetLangConfig().GetValue(key, L""); }

// Built anew for each use, so a store set in s_pSecretStore takes effect at the next call; without
// one the desktop's store is used.
CLoginPasswordStore PasswordStore() {
    platform::SecretStore& secrets =
        CVorbelLoginView::s_pSecretStore ? *CVorbelLoginView::s_pSecretStore : platform::DesktopSecretStore();
    return CLoginPasswordStore(secrets, GetAppConfig());
}

// A copy of a skin image the button can own; an empty picture when the skin has none.
Gdiplus::Bitmap* BitmapOf(LPCWSTR key) {
    Gdiplus::Image* image = CResManager::GetGlobalImage(key);
    const bool usable = image && image->GetLastStatus() == Gdiplus::Ok && image->GetWidth() > 0;
    auto* bitmap = new Gdiplus::Bitmap(usable ? static_cast<INT>(image->GetWidth()) : 1,
                                       usable ? static_cast<INT>(image->GetHeight()) : 1, PixelFormat32bppARGB);
    if (usable) {
        Gdiplus::Graphics g(bitmap);
        // Width and height are given because GDI+ would otherwise scale the picture by its stored
        // resolution.
        g.DrawImage(image, 0, 0, static_cast<INT>(image->GetWidth()), static_cast<INT>(image->GetHeight()));
    }
    return bitmap;
}

// An image drawn into a rectangle given as (left, top, right, bottom).
void DrawImageIn(Gdiplus::Graphics& g, LPCWSTR key, const CRect& r) {
    // A picture missing from the skin is left out without an error, and the rest of the form is
    // still drawn.
    Gdiplus::Image* image = CResManager::GetGlobalImage(key);
    if (image && image->GetLastStatus() == Gdiplus::Ok)
        g.DrawImage(image, Gdiplus::Rect(r.left, r.top, r.Width(), r.Height()));
}

void DrawText(Gdiplus::Graphics& g, const CString& text, LPCWSTR fontKey, Gdiplus::ARGB colour,
              const Gdiplus::RectF& rect, Gdiplus::StringAlignment align, Gdiplus::StringAlignment lineAlign) {
    if (text.IsEmpty()) return;
    Gdiplus::StringFormat format;
    format.SetAlignment(align);
    format.SetLineAlignment(lineAlign);
    Gdiplus::SolidBrush brush{Gdiplus::Color(colour)};
    g.DrawString(text, text.GetLength(), CResManager::GetGlobalGdipFont(fontKey), rect, &format, &brush);
}

Gdiplus::RectF ToRectF(const CRect& r) {
    return Gdiplus::RectF(static_cast<float>(r.left), static_cast<float>(r.top), static_cast<float>(r.Width()),
                          static_cast<float>(r.Height()));
}

}  // namespace

// These three can be replaced from outside: a set s_showNotice takes the place of the message box,
// a null s_pSecretStore means the desktop's store, and a null network function counts as no
// network.
std::function<void(const CString&, CWnd*)> CVorbelLoginView::s_showNotice;
platform::SecretStore* CVorbelLoginView::s_pSecretStore = nullptr;
bool (*CVorbelLoginView::s_pfnHasNetworkAddress)() = &HasNetworkAddress;

BEGIN_MESSAGE_MAP(CVorbelLoginView, CBaseView)
ON_WM_CREATE()
ON_WM_DESTROY()
ON_WM_PAINT()
ON_WM_SIZE()
ON_WM_LBUTTONDOWN()
ON_WM_MOUSEMOVE()
ON_WM_CTLCOLOR()
ON_BN_CLICKED(IDC_LOGIN_BUTTON, OnLoginCommand)
ON_BN_CLICKED(IDC_LOGIN_EXISTING_NUMBER, OnExistingNumber)
ON_BN_CLICKED(IDC_LOGIN_OTHER_NUMBER, OnOtherNumber)
ON_EN_CHANGE(IDC_LOGIN_ID, OnIdChange)
ON_EN_SETFOCUS(IDC_LOGIN_ID, OnIdSetFocus)
ON_EN_SETFOCUS(IDC_LOGIN_PASSWORD, OnPasswordSetFocus)
ON_MESSAGE(UWM_DROPLIST_SELECTED, OnDropListSelected)
ON_MESSAGE(UWM_DROPLIST_CLOSED, OnDropListClosed)
END_MESSAGE_MAP()

CVorbelLoginView::CVorbelLoginView() {
    // The frame's panes are never among the open dialogs.
    m_bRegister = false;
    for (int i = 0; i < kCountryCount; ++i)
        m_countryCodes[i] = kCountryCodes[i];
    CString method = Lang(L"lang.loginview.pc_login_method");
    // The text is measured before the view has a window, so a one-pixel bitmap supplies the
    // graphics object. MethodTextRect uses the width later.
    Gdiplus::Bitmap scratch(1, 1);
    Gdiplus::Graphics g(&scratch);
    g.MeasureString(method, method.GetLength(), CResManager::GetGlobalGdipFont(L"dotum.11"),
                    Gdiplus::PointF(0, 0), &m_methodTextRect);
}

CVorbelLoginView::~CVorbelLoginView() {
    delete m_pBtnExistingNumber;
    delete m_pBtnOtherNumber;
    // The list's window is destroyed while its object is still whole, then the object is deleted.
    if (m_pCountryList) {
        if (m_pCountryList->GetSafeHwnd()) m_pCountryList->DestroyWindow();
        delete m_pCountryList;
    }
}

BOOL CVorbelLoginView::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    return CWnd::Create(nullptr, L"", style, rect, parent, id);
}

// The order matters: the layout measures the controls, the saved login is written into them, and
// ShowPanel then hides those that do not belong to the mode.
int CVorbelLoginView::OnCreate(LPCREATESTRUCT cs) {
    if (CBaseView::OnCreate(cs) == -1) return -1;
    m_tip.Create(this);
    CreateControls();
    SetUpLayout();
    LoadSavedLogin();
    ShowPanel(m_nMode);
    return 0;
}

void CVorbelLoginView::CreateControls() {
    m_pCountryList = new CDropListWnd();
    m_pCountryList->Create(this, 0);
    // The rows go in the order of kCountryNames, so a selected row is also the index into the
    // country codes.
    for (const wchar_t* name : kCountryNames)
        m_pCountryList->m_items.push_back(name);

    // ES_NUMBER restricts typing only. Pasted text and the hint set by the program still get in,
    // so OnLogin checks for digits again.
    m_editId.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_NUMBER | ES_AUTOHSCROLL | ES_MULTILINE,
                    CRect(3, 216, 176, 239), this, IDC_LOGIN_ID);
    m_editId.SetFont(CResManager::GetGlobalFont(L"dotum.12"));
    // EM_SETRECT works only on multi-line edits, which is why this one-line field has
    // ES_MULTILINE. The rectangle insets the digits within the field.
    RECT format{12, 6, 166, 29};
    m_editId.SendMessage(EM_SETRECT, 0, reinterpret_cast<LPARAM>(&format));

    // Made without ES_PASSWORD because the field may first show its hint in plain letters;
    // SetPasswordMode turns the masking on.
    m_editPassword.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL, CRect(13, 255, 166, 273), this,
                          IDC_LOGIN_PASSWORD);
    m_editPassword.SetFont(CResManager::GetGlobalFont(L"dotum.12"));

    m_btnLogin.Create(L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_OWNERDRAW, CRect(182, 214, 244, 281), this,
                      IDC_LOGIN_BUTTON);
    m_btnLogin.SetImages(BitmapOf(L"login.login.noraml.but"), BitmapOf(L"login.login.down.but"),
                         BitmapOf(L"login.login.over.but"), BitmapOf(L"login.login.dis.but"), 1, 1);

    const CString skin = theApp.m_strSkinFolder;
    // Both number buttons start without WS_VISIBLE, and ShowPanel shows them only in
    // MODE_EXISTING_NUMBER.
    m_pBtnExistingNumber =
        new CImageTextButton(L"기존 번호로 로그인", skin + L"btn_03_n.png", skin + L"btn_03_r.png", skin + L"btn_03_o.png");
    m_pBtnExistingNumber->Create(L"기존 번호로 로그인", WS_CHILD | BS_OWNERDRAW, CRect(35, 175, 212, 208), this,
                                 IDC_LOGIN_EXISTING_NUMBER);
    m_pBtnOtherNumber =
        new CImageTextButton(L"다른 번호로 로그인", skin + L"btn_03_n.png", skin + L"btn_03_r.png", skin + L"btn_03_o.png");
    m_pBtnOtherNumber->Create(L"다른 번호로 로그인", WS_CHILD | BS_OWNERDRAW, CRect(35, 214, 212, 247), this,
                              IDC_LOGIN_OTHER_NUMBER);

    // The picture has to be set before PrepareFrames is called. The window stays hidden until
    // StartLoading.
    m_loading.m_pImage = CResManager::GetGlobalImage(L"login.loading");
    m_loading.Create(nullptr, L"", WS_CHILD, CRect(0, 0, 23, 23), this, IDC_LOGIN_LOADING);
    m_loading.PrepareFrames();
}

void CVorbelLoginView::SetUpLayout() {
    m_resizer.Hook(this);
    if (!m_resizer.FindPanel(&m_resizer.m_root, L"CenteredPanel")) {
        CRect area;
        // The union ignores an empty rectangle, so the first control sets the area. The positions
        // given in CreateControls add up to (3, 175, 244, 281).
        area.SetRectEmpty();
        for (CWnd* control : {static_cast<CWnd*>(&m_editId), static_cast<CWnd*>(&m_editPassword),
                              static_cast<CWnd*>(&m_btnLogin), static_cast<CWnd*>(m_pBtnExistingNumber),
                              static_cast<CWnd*>(m_pBtnOtherNumber)}) {
            CRect r;
            control->GetWindowRect(&r);
            // GetWindowRect answers in screen coordinates, while the panel is laid out in the
            // view's own.
            ScreenToClient(&r);
            area.UnionRect(&area, &r);
        }
        auto* panel = new CWndResizer::CPanel(area);
        panel->name = L"CenteredPanel";
        panel->SetAnchor(CWndResizer::ANCHOR_CENTER_H);
        m_resizer.m_root.AddChild(panel);
    }
    // The five controls join one panel, so they move sideways together and keep their distances.
    for (UINT id : {IDC_LOGIN_ID, IDC_LOGIN_PASSWORD, IDC_LOGIN_BUTTON, IDC_LOGIN_EXISTING_NUMBER,
                    IDC_LOGIN_OTHER_NUMBER})
        m_resizer.AddToCenteredPanel(id);
    // Applies the layout once now, without waiting for the first size message.
    m_resizer.OnSize();
}

int CVorbelLoginView::SelectedCountry() const {
    // No list, no selected row or a row beyond the list all read as the first country, so the
    // result can index the country arrays directly.
    const int index = m_pCountryList ? m_pCountryList->m_nSelectedRow : 0;
    return index >= 0 && index < kCountryCount ? index : 0;
}

void CVorbelLoginView::LoadSavedLogin() {
    CConfig& settings = GetAppConfig();
    // A stored index outside the list reads as the first country.
    int country = StoredCountry(settings);
    if (country < 0 || country >= kCountryCount) country = 0;
    if (m_pCountryList) m_pCountryList->m_nSelectedRow = country;
    m_bSavePassword = settings.GetValue(L"save_login_pwd", L"") == L"true";
    m_bAutoLogin = settings.GetValue(L"auto_login", L"") == L"true";
    // Automatic login needs a saved password, so the save box is shown as locked from the start.
    m_bAutoLoginForced = m_bAutoLogin;
    const CString lastId = settings.GetValue(L"last_login_id", L"");
    CString savedPassword;
    // The secret store is asked only when one of the two settings needs the password.
    if (m_bSavePassword || m_bAutoLogin) savedPassword = PasswordStore().Load();
    if (!lastId.IsEmpty()) {
        m_bHint = false;
        m_editId.SetWindowText(lastId);
        // The saved password is masked before it is written, so it never stands in the field in
        // plain letters.
        if (m_bSavePassword && !savedPassword.IsEmpty()) {
            SetPasswordMode(true);
            m_editPassword.SetWindowText(savedPassword);
        } else {
            ShowPasswordHint();
        }
    } else {
        m_bHint = true;
        m_editId.SetWindowText(IdHint());
        ShowPasswordHint();
    }
    if (m_bAutoLogin) {
        // Without a saved password there is nothing to log in with: the form waits for the person.
        if (savedPassword.IsEmpty() || lastId.IsEmpty()) return;
        SetPasswordMode(true);
        m_editPassword.SetWindowText(savedPassword);
        // Posted rather than called, so that OnCreate can finish first. The high word of 0 equals
        // BN_CLICKED, so the message map handles it as a click on the login button.
        PostMessage(WM_COMMAND, IDC_LOGIN_BUTTON, 0);
    }
}

// The password character does the masking, and ShowsPasswordHint reads it back to tell a hint from
// typed text, so the two must change together.
void CVorbelLoginView::SetPasswordMode(bool password) {
    if (password) {
        m_editPassword.ModifyStyle(0, ES_PASSWORD);
        m_editPassword.SetPasswordChar(L'*');
    } else {
        m_editPassword.ModifyStyle(ES_PASSWORD, 0);
        m_editPassword.SetPasswordChar(0);
    }
}

// An empty password field says what belongs there, in plain letters until the field gets the focus.
void CVorbelLoginView::ShowPasswordHint() {
    // The masking goes first, or the hint would appear as stars.
    SetPasswordMode(false);
    m_editPassword.SetWindowText(PasswordHint());
}

bool CVorbelLoginView::ShowsPasswordHint() const {
    // Both tests are needed: while the field is masked, the same text counts as a typed password.
    return m_editPassword.GetPasswordChar() == 0 && GetPassword() == PasswordHint();
}

CString CVorbelLoginView::IdHint() const { return Lang(L"lang.loginview.id_sample"); }
CString CVorbelLoginView::PasswordHint() const { return Lang(L"lang.loginview.password_input"); }

CString CVorbelLoginView::GetLoginId() const {
    CString number;
    m_editId.GetWindowText(number);
    if (number.IsEmpty()) return CString();
    // Exactly one leading zero gives way to the country code: with +82, "0123" becomes "+82123"
    // and "00123" becomes "+820123". The hint is not filtered out here; OnLogin does that.
    if (number[0] == L'0') number = number.Mid(1);
    return m_countryCodes[SelectedCountry()] + number;
}

CString CVorbelLoginView::GetPassword() const {
    CString password;
    m_editPassword.GetWindowText(password);
    return password;
}

void CVorbelLoginView::OnLoginCommand() { OnLogin(); }

void CVorbelLoginView::OnLogin() {
    // A disabled button means a login is already running. This also stops the Enter key, which
    // calls OnLogin without going through the button.
    if (!m_btnLogin.IsWindowEnabled()) return;
    if (!s_pfnHasNetworkAddress || !s_pfnHasNetworkAddress()) {
        ShowLoginError(2, CString());
        return;
    }
    // From here on each early return goes through ShowLoginError, which enables the button again
    // and stops the loading picture.
    m_btnLogin.EnableWindow(FALSE);
    StartLoading();
    CConfig& settings = GetAppConfig();
    // The two tick boxes are put into the settings before the input is checked, so they are kept
    // there even when the id or password is refused.
    settings.SetValue(L"save_login_pwd", m_bSavePassword ? L"true" : L"false");
    settings.SetValue(L"auto_login", m_bAutoLogin ? L"true" : L"false");
    // An unticked box means the password must not stay stored anywhere.
    if (!m_bSavePassword) PasswordStore().Forget();

    CString idText;
    m_editId.GetWindowText(idText);
    // The number is all the id holds: anything else in the field never reaches the login.
    const bool digitsOnly = idText.str().find_first_not_of(L"0123456789") == std::wstring::npos;
    // An empty field passes the digit test, since it holds no wrong character; the empty login id
    // catches it.
    if (idText == IdHint() || !digitsOnly || GetLoginId().IsEmpty()) {
        ShowLoginError(4, CString());
        return;
    }
    const CString password = GetPassword();
    // An untouched field still holds the hint, which must not be sent as a password.
    if (password == PasswordHint() || password.IsEmpty()) {
        ShowLoginError(5, CString());
        return;
    }
    // The number is stored as typed, without country code and with its leading zero, so that the
    // form can show it again. All values are set before the request goes out, and SendMessage
    // waits for its handler, which therefore finds them in place.
    settings.SetValue(L"last_login_id", idText);
    if (m_bSavePassword) PasswordStore().Save(password);
    CString index;
    index.Format(L"%d", SelectedCountry());
    settings.SetValue(L"phonecode_Index", index);
    if (settings.HasPath()) settings.Save();
    ::SendMessageW(m_hNotifyWnd, UWM_LOGIN_REQUEST, 0, 0);
}

CString CVorbelLoginView::NoticeText(int code, const CString& text) {
    switch (code) {
        case 1: return L"서버와 연결에 실패했습니다";
        case 2:
            return L"네트워크 오류로 로그인하지 못했습니다.\r\n네트워트 연결 상태 확인 후\r\n다시 시도해주세요";
        case 4:
            return L"존재하지 않는 사용자 입니다.\r\n아이디 확인 후 다시 시도해주세요.(안내가 계속 노출되면, 모바일에서 "
                   L"PC연동을 다시 설정해 주세요.)";
        case 5:
            return L"올바르지 않은 비밀번호입니다.\r\n비밀번호 확인 후 다시 시도해주세요.(안내가 계속 노출되면, "
                   L"모바일에서 PC연동을 다시 설정해 주세요.)";
        case 6: return L"서버 응답이 없습니다";
        case 7:
        case 8:
            return L"웹 서버와 연결에 실패했습니다.\r\n(안내가 계속 노출되면, 모바일에서 PC연동을 다시 설정해 "
                   L"주세요.)";
        case 9:
            return L"주소록 서버와 연결에 실패했습니다.\r\n(안내가 계속 노출되면, 모바일에서 PC연동을 다시 설정해 "
                   L"주세요.)";
        // Code 10 passes on the caller's own text; the other codes ignore it.
        case 10: return text;
        default: return CString();
    }
}

bool CVorbelLoginView::IsNoticeShowing() { return g_noticeShowing; }

void CVorbelLoginView::ShowLoginError(int code, const CString& text) {
    // The first error wins: one reported while a notice is open changes nothing, not even the
    // connection.
    if (g_noticeShowing) return;
    g_noticeShowing = true;
    if (CWnd* main = AfxGetMainWnd())
        ::PostMessageW(main->GetSafeHwnd(), UWM_TASKBAR_PROGRESS, 0, TASKBAR_PROGRESS_ERROR);
    const CString notice = NoticeText(code, text);
    // The connection is closed and the loading picture stopped before the notice, so neither goes
    // on behind it.
    CSocketMDataHandler::GetInstance().Disconnect();
    StopLoading();
    // Messages may be handled while the notice is open and the view may be destroyed by them. The
    // guard tells whether members can still be touched afterwards.
    CWindowGuard guard(this);
    if (s_showNotice)
        s_showNotice(notice, this);
    else
        ShowMessageBox(notice, INFOR_BTN_OK, this);
    if (guard && m_btnLogin.GetSafeHwnd())
        m_btnLogin.EnableWindow(TRUE);
    g_noticeShowing = false;
}

void CVorbelLoginView::ResetAfterLogin() {
    m_btnLogin.EnableWindow(TRUE);
    // Leaves the field empty and not on its hint; OnExistingNumber puts the hint in when it finds
    // the field so.
    if (!m_bSavePassword) m_editPassword.SetWindowText(L"");
    StopLoading();
}

// Covers only the child controls. OnPaint reads m_nMode for the rest, so a caller that changes the
// mode must also repaint the view.
void CVorbelLoginView::ShowPanel(int mode) {
    const int formShow = mode == MODE_FORM ? SW_SHOW : SW_HIDE;
    const int choiceShow = mode == MODE_EXISTING_NUMBER ? SW_SHOW : SW_HIDE;
    m_btnLogin.ShowWindow(formShow);
    m_editId.ShowWindow(formShow);
    m_editPassword.ShowWindow(formShow);
    if (m_pBtnExistingNumber) m_pBtnExistingNumber->ShowWindow(choiceShow);
    if (m_pBtnOtherNumber) m_pBtnOtherNumber->ShowWindow(choiceShow);
}

void CVorbelLoginView::OnExistingNumber() {
    if (GetPassword().IsEmpty())
        ShowPasswordHint();
    m_nMode = MODE_FORM;
    ShowPanel(m_nMode);
    Invalidate();
    // The panel is switched first, so the login runs with the form and any refused input can be
    // corrected there.
    if (m_bAutoLogin) OnLogin();
}

void CVorbelLoginView::OnOtherNumber() {
    m_bHint = true;
    m_editId.SetWindowText(IdHint());
    ShowPasswordHint();
    // Only the members change here. The stored settings and password stay until OnLogin gets past
    // its network check, which then writes the boxes and forgets the password.
    m_bAutoLogin = false;
    m_bSavePassword = false;
    m_bAutoLoginForced = false;
    m_nMode = MODE_FORM;
    ShowPanel(m_nMode);
    Invalidate();
}

BOOL CVorbelLoginView::PreTranslateMessage(MSG* msg) {
    if (msg->message == WM_KEYDOWN) {
        // Tab is handled before the edit sees it and leads from the number to the password and on
        // to the button.
        if (msg->wParam == VK_TAB && msg->hwnd == m_editId.GetSafeHwnd()) {
            m_editPassword.SetFocus();
            // Setting the focus has already run OnPasswordSetFocus, which removes a hint, so a
            // typed or saved password is what gets selected.
            m_editPassword.SetSel(0, -1);
            m_editPassword.SendMessage(EM_SCROLLCARET, 0, 0);
            return TRUE;
        }
        if (msg->wParam == VK_TAB && msg->hwnd == m_editPassword.GetSafeHwnd()) {
            m_btnLogin.SetFocus();
            return TRUE;
        }
        // Enter starts the login whichever child of the view has the focus.
        if (msg->wParam == VK_RETURN) {
            OnLogin();
            return TRUE;
        }
    }
    return CBaseView::PreTranslateMessage(msg);
}

void CVorbelLoginView::OnIdChange() {
    CString text;
    m_editId.GetWindowText(text);
    // An emptied field counts as a hint again, which OnCtlColor turns into grey text.
    m_bHint = text.IsEmpty();
}

void CVorbelLoginView::OnIdSetFocus() {
    CString text;
    m_editId.GetWindowText(text);
    // Only the exact hint is removed, so a typed number survives. No handler here puts the hint
    // back when the focus leaves.
    if (!text.IsEmpty() && text == IdHint()) m_editId.SetWindowText(L"");
}

void CVorbelLoginView::OnPasswordSetFocus() {
    CString text;
    m_editPassword.GetWindowText(text);
    if (!text.IsEmpty() && text == PasswordHint()) m_editPassword.SetWindowText(L"");
    // Masking starts after the hint is gone and also when there was none, so whatever is typed
    // next is hidden.
    SetPasswordMode(true);
}

HBRUSH CVorbelLoginView::OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor) {
    HBRUSH brush = CBaseView::OnCtlColor(dc, wnd, ctlColor);
    // The password field is grey while it shows its hint also when the id field holds a remembered number.
    const bool hint = m_bHint || (wnd && wnd->GetSafeHwnd() == m_editPassword.GetSafeHwnd() && ShowsPasswordHint());
    if (ctlColor == CTLCOLOR_EDIT)
        dc->SetTextColor(hint ? RGB(0x84, 0x86, 0x89) : RGB(0x40, 0x41, 0x43));
    return brush;
}

// ---- Geometry: cx is half the client width, b the client height ----

#define LOGIN_VIEW_METRICS        \
    CRect client;                 \
    GetClientRect(&client);       \
    const int cx = client.Width() / 2; \
    const int b = client.Height();   \
    (void)cx;                     \
    (void)b

// The vertical position is fixed and only the middle moves: a client 300 wide gives cx = 150 and a
// box from 27 to 273. Painting, hover and clicks all use these functions, so changing one
// rectangle keeps the three together.
CRect CVorbelLoginView::CountryBoxRect() const {
    LOGIN_VIEW_METRICS;
    return CRect(cx - 123, 171, cx + 123, 204);
}
CRect CVorbelLoginView::ArrowRect() const {
    LOGIN_VIEW_METRICS;
    return CRect(cx + 103, 184, cx + 114, 191);
}
// This frame is painted around the number field, whose own place is set in CreateControls (216 to
// 239 within 214 to 243). Both have to be changed together, and likewise for the password frame.
CRect CVorbelLoginView::IdFrameRect() const {
    LOGIN_VIEW_METRICS;
    return CRect(cx - 123, 214, cx + 55, 243);
}
CRect CVorbelLoginView::PasswordFrameRect() const {
    LOGIN_VIEW_METRICS;
    return CRect(cx - 123, 248, cx + 55, 277);
}
CRect CVorbelLoginView::AutoLoginBoxRect() const {
    LOGIN_VIEW_METRICS;
    return CRect(cx - 119, 292, cx - 106, 305);
}
CRect CVorbelLoginView::SavePasswordBoxRect() const {
    LOGIN_VIEW_METRICS;
    return CRect(cx - 4, 292, cx + 9, 305);
}
CRect CVorbelLoginView::MethodTextRect() const {
    LOGIN_VIEW_METRICS;
    // Rounded to whole pixels, and the right edge is taken from the left so that odd widths stay
    // whole: 100.6 becomes 101 and reaches from cx - 50 to cx + 51.
    const int w = static_cast<int>(m_methodTextRect.Width + 0.5f);
    return CRect(cx - w / 2, b - 54, cx - w / 2 + w, b - 42);
}
// The badges are measured from the bottom edge, so they stay at the foot of a taller window, apart
// from the fields.
CRect CVorbelLoginView::AndroidBadgeRect() const {
    LOGIN_VIEW_METRICS;
    return CRect(cx + 23, b - 23, cx + 35, b - 10);
}
CRect CVorbelLoginView::TStoreBadgeRect() const {
    LOGIN_VIEW_METRICS;
    return CRect(cx + 41, b - 23, cx + 53, b - 10);
}
CRect CVorbelLoginView::AppleBadgeRect() const {
    LOGIN_VIEW_METRICS;
    return CRect(cx + 60, b - 23, cx + 70, b - 10);
}

void CVorbelLoginView::OnPaint() {
    CPaintDC dc(this);
    LOGIN_VIEW_METRICS;
    // A bitmap without width or height cannot be drawn on. The paint DC already exists here, so
    // the update region is still validated.
    if (client.IsRectEmpty()) return;
    // The picture is built off screen and copied in one go, which avoids flicker. The inner block
    // ends the bitmap's graphics object before the bitmap itself is drawn.
    Gdiplus::Bitmap buffer(client.Width(), client.Height(), PixelFormat32bppARGB);
    {
        Gdiplus::Graphics g(&buffer);
        g.SetTextRenderingHint(Gdiplus::TextRenderingHintAntiAlias);
        Gdiplus::SolidBrush white{Gdiplus::Color(0xFFFFFFFF)};
        g.FillRectangle(&white, 0, 0, client.Width(), client.Height());
        DrawImageIn(g, L"login.logo.img", CRect(cx - 78, 72, cx + 78, 99));
        if (m_nMode == MODE_FORM) {
            DrawImageIn(g, m_bComboHover ? L"login.combo.over" : L"login.combo.normal", CountryBoxRect());
            CRect box = CountryBoxRect();
            box.left += 12;
            // SelectedCountry stays within the list, and CreateControls filled in one row for each
            // country, so the index is valid.
            DrawText(g, m_pCountryList ? m_pCountryList->m_items[SelectedCountry()] : CString(), L"gulim.12",
                     0xFF696A6C, ToRectF(box), Gdiplus::StringAlignmentNear, Gdiplus::StringAlignmentCenter);
            DrawImageIn(g, m_bArrowHover ? L"login.comboarrow.over" : L"login.comboarrow.normal", ArrowRect());
            DrawImageIn(g, m_bIdHover ? L"login.combo.over" : L"login.combo.normal", IdFrameRect());
            DrawImageIn(g, m_bPasswordHover ? L"login.combo.over" : L"login.combo.normal", PasswordFrameRect());
            CRect check = AutoLoginBoxRect();
            DrawImageIn(g, L"login.checkbox.bt", check);
            if (m_bAutoLogin) DrawImageIn(g, L"login.checkbox.check2", CRect(check.left + 2, check.top + 3,
                                                                              check.right - 2, check.bottom - 3));
            DrawText(g, Lang(L"lang.loginview.auto_login"), L"dotum.11", 0xFF000000,
                     ToRectF(CRect(cx - 97, 293, cx - 32, 306)), Gdiplus::StringAlignmentNear,
                     Gdiplus::StringAlignmentNear);
            check = SavePasswordBoxRect();
            DrawImageIn(g, L"login.checkbox.bt", check);
            const CRect inset(check.left + 2, check.top + 3, check.right - 2, check.bottom - 3);
            // The locked tick wins over the normal one: with automatic login on, the save box
            // cannot be changed.
            if (m_bAutoLoginForced)
                DrawImageIn(g, L"check.disable", inset);
            else if (m_bSavePassword)
                DrawImageIn(g, L"login.checkbox.check2", inset);
            DrawText(g, Lang(L"lang.loginview.save_pass"), L"dotum.11", 0xFF000000,
                     ToRectF(CRect(cx + 18, 293, cx + 118, 306)), Gdiplus::StringAlignmentNear,
                     Gdiplus::StringAlignmentNear);
            DrawText(g, Lang(L"lang.loginview.pc_login_method"), L"dotum.11", 0xFF707378,
                     ToRectF(CRect(0, b - 54, client.Width(), b - 42)), Gdiplus::StringAlignmentCenter,
                     Gdiplus::StringAlignmentNear);
            Gdiplus::SolidBrush line{Gdiplus::Color(0xFFE8E9E9)};
            g.FillRectangle(&line, 20, b - 33, client.Width() - 40, 1);
            DrawText(g, Lang(L"lang.loginview.install_vorbel"), L"dotum.12", 0xFF707378,
                     ToRectF(CRect(cx - 63, b - 22, cx + 22, b - 5)), Gdiplus::StringAlignmentNear,
                     Gdiplus::StringAlignmentNear);
            DrawImageIn(g, m_bAndroidHover ? L"login.android.enable" : L"login.android.disable", AndroidBadgeRect());
            DrawImageIn(g, m_bTStoreHover ? L"login.tstore.enable" : L"login.tstore.disable", TStoreBadgeRect());
            DrawImageIn(g, m_bAppleHover ? L"login.apple.enable" : L"login.apple.disable", AppleBadgeRect());
        } else {
            CConfig& settings = GetAppConfig();
            // The number comes from the settings and not from the fields, so index and id are read
            // together as last stored, and the index is limited again here.
            int country = StoredCountry(settings);
            if (country < 0 || country >= kCountryCount) country = 0;
            CString line;
            line.Format(L"%s  %s", static_cast<LPCWSTR>(m_countryCodes[country]),
                        static_cast<LPCWSTR>(settings.GetValue(L"last_login_id", L"")));
            DrawText(g, line, L"gulim.bold.14", 0xFF585858,
                     Gdiplus::RectF(0, 149, static_cast<float>(client.Width()), 20), Gdiplus::StringAlignmentCenter,
                     Gdiplus::StringAlignmentCenter);
        }
    }
    Gdiplus::Graphics screen(dc.GetSafeHdc());
    screen.DrawImage(&buffer, 0, 0);
}

void CVorbelLoginView::OnSize(UINT type, int cx, int cy) {
    CBaseView::OnSize(type, cx, cy);
    // A minimised window reports a size of zero, for which there is nothing to place.
    if (cx > 0 && cy > 0) PlaceLoading();
}

void CVorbelLoginView::StartLoading() {
    if (!m_loading.GetSafeHwnd() || m_bLoadingRunning) return;
    // Has to be set before PlaceLoading, which shows the picture only while this flag is on. A
    // second start returns above and does not throw the animation back to its first frame.
    m_bLoadingRunning = true;
    m_loading.m_nCurrentFrame = 0;
    m_loading.ShowCurrentFrame();
    PlaceLoading();
}

void CVorbelLoginView::StopLoading() {
    if (!m_loading.GetSafeHwnd()) return;
    // The frame timer is stopped along with the flag, so no further frame is due on the hidden
    // picture.
    m_loading.KillTimer(CGifImage::kFrameTimer);
    m_bLoadingRunning = false;
    m_loading.ShowWindow(SW_HIDE);
}

void CVorbelLoginView::PlaceLoading() {
    if (!m_loading.GetSafeHwnd()) return;
    CRect client;
    GetClientRect(&client);
    // The picture is 23 pixels wide, so 11 to the left of the middle centres it: a width of 300
    // places it from 139 to 162. It is moved and shown without activation, so the typing focus
    // stays in the field.
    m_loading.SetWindowPos(nullptr, client.Width() / 2 - 11, 124, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    m_loading.ShowWindow(!client.IsRectEmpty() && m_bLoadingRunning ? SW_SHOWNA : SW_HIDE);
}

// The background is not erased, because OnPaint fills the whole client area itself.
void CVorbelLoginView::InvalidateArea(const CRect& rect) { InvalidateRect(&rect, FALSE); }

void CVorbelLoginView::OnLButtonDown(UINT flags, CPoint point) {
    if (m_nMode == MODE_FORM) {
        if (CountryBoxRect().PtInRect(point)) {
            // The arrow stays lit while the list is open; OnDropListSelected or OnDropListClosed
            // puts it out.
            m_bArrowHover = true;
            InvalidateArea(CountryBoxRect());
            if (m_pCountryList && m_pCountryList->GetSafeHwnd()) {
                CRect box = CountryBoxRect();
                // The list is placed in screen coordinates, 3 pixels below the box.
                ClientToScreen(&box);
                m_pCountryList->SetWindowPos(nullptr, box.left, box.bottom + 3, 247, 186,
                                             SWP_NOZORDER | SWP_SHOWWINDOW);
            }
        } else if (AutoLoginBoxRect().PtInRect(point)) {
            m_bAutoLogin = !m_bAutoLogin;
            if (m_bAutoLogin) {
                // Automatic login cannot work without a stored password, so saving is switched on
                // with it. Unticking only unlocks the save box and leaves its tick.
                m_bSavePassword = true;
                m_bAutoLoginForced = true;
            } else {
                m_bAutoLoginForced = false;
            }
            InvalidateArea(AutoLoginBoxRect());
            InvalidateArea(SavePasswordBoxRect());
        } else if (SavePasswordBoxRect().PtInRect(point)) {
            // While automatic login is on, a click on the save box does nothing.
            if (!m_bAutoLogin) {
                m_bSavePassword = !m_bSavePassword;
                // Unticked: the stored password goes at once.
                if (!m_bSavePassword) {
                    PasswordStore().Forget();
                    GetAppConfig().SetValue(L"save_login_pwd", L"false");
                    // Written out at once, so that the choice lasts even when no login follows.
                    if (GetAppConfig().HasPath()) GetAppConfig().Save();
                }
                InvalidateArea(SavePasswordBoxRect());
            }
        } else if (AndroidBadgeRect().PtInRect(point)) {
            OpenBridgePage(32);
        } else if (AppleBadgeRect().PtInRect(point)) {
            OpenBridgePage(33);
        } else if (TStoreBadgeRect().PtInRect(point)) {
            OpenBridgePage(31);
        }
    }
    CBaseView::OnLButtonDown(flags, point);
}

void CVorbelLoginView::OnMouseMove(UINT flags, CPoint point) {
    // Repaints an area only when the pointer enters or leaves it, not on every move.
    auto follow = [&](bool& flag, const CRect& rect) {
        const bool inside = rect.PtInRect(point) != FALSE;
        if (inside != flag) {
            flag = inside;
            InvalidateArea(rect);
        }
    };
    follow(m_bIdHover, IdFrameRect());
    follow(m_bPasswordHover, PasswordFrameRect());
    follow(m_bComboHover, CountryBoxRect());
    const bool onBadge = AndroidBadgeRect().PtInRect(point) || AppleBadgeRect().PtInRect(point) ||
                         TStoreBadgeRect().PtInRect(point);
    if (AutoLoginBoxRect().PtInRect(point) || SavePasswordBoxRect().PtInRect(point) || onBadge)
        ::SetCursor(::LoadCursorW(nullptr, IDC_HAND));
    if (m_nMode == MODE_FORM && MethodTextRect().PtInRect(point)) {
        CRect rect = MethodTextRect();
        ClientToScreen(&rect);
        m_tip.ShowTip(kMethodTip, rect);
    }
    m_bAndroidHover = AndroidBadgeRect().PtInRect(point) != FALSE;
    m_bAppleHover = AppleBadgeRect().PtInRect(point) != FALSE;
    m_bTStoreHover = TStoreBadgeRect().PtInRect(point) != FALSE;
    InvalidateArea(AndroidBadgeRect());
    InvalidateArea(AppleBadgeRect());
    InvalidateArea(TStoreBadgeRect());
    CBaseView::OnMouseMove(flags, point);
}

LRESULT CVorbelLoginView::OnDropListSelected(WPARAM, LPARAM) {
    m_bArrowHover = false;
    // The whole box is repainted because the country name in it may have changed; a list closed
    // without a choice needs only the arrow.
    InvalidateArea(CountryBoxRect());
    return 0;
}

LRESULT CVorbelLoginView::OnDropListClosed(WPARAM, LPARAM) {
    m_bArrowHover = false;
    InvalidateArea(ArrowRect());
    return 0;
}

void CVorbelLoginView::OnDestroy() {
    if (m_btnLogin.GetSafeHwnd()) m_btnLogin.DestroyWindow();
    if (m_loading.GetSafeHwnd()) {
        // The frame timer is stopped while the picture's window still exists.
        StopLoading();
        m_loading.DestroyWindow();
    }
    CBaseView::OnDestroy();
}
