/*
 * Copies the user's preferences from the shared CUserSetting object into the controls when the
 * window opens, and writes them back in Apply. In between, the handlers change only the controls
 * and the page's own members, so closing the page without Apply leaves the settings as they were.
 * Apply reads its values from the controls and therefore has to run while the window still exists.
 * Playing a sound, finding the executable and showing a notice go through three static functions
 * that can be replaced.
 */
#include "settings/ConfigBasicDlg.h"

#include <cwchar>

#include "core/Config.h"
#include "core/UserSetting.h"
#include "core/VorbelApp.h"
#include "platform/base/TextFormat.h"
#include "platform/gdi/FontFamily.h"
#include "platform/shell/FolderBrowser.h"
#include "platform/system/Registry.h"
#include "platform/system/Sound.h"
#include "platform/windows/FontDialog.h"
#include "platform/windows/WindowGuard.h"
#include "settings/ConfigMessages.h"
#include "ui/ImageTextButton.h"
#include "ui/InforDlg.h"
#include "ui/ResManager.h"

IMPLEMENT_DYNAMIC(CConfigBasicDlg, CDialog)

BEGIN_MESSAGE_MAP(CConfigBasicDlg, CDialog)
ON_WM_CTLCOLOR()
ON_COMMAND(CConfigBasicDlg::kFontId, OnChangeFont)
ON_COMMAND(CConfigBasicDlg::kPreviewId, OnPreview)
ON_COMMAND(1033, OnAlarmSwitch)
ON_COMMAND(1036, OnSoundSwitch)
ON_COMMAND(CConfigBasicDlg::kFolderId, OnChangeFolder)
ON_WM_MOUSEMOVE()
ON_WM_PAINT()
ON_WM_DESTROY()
END_MESSAGE_MAP()

namespace {

constexpr UINT kAutoStartBox = 1007;
// The message map above uses 1033 and 1036 as plain numbers, so a change to this id or to
// kSoundBox has to be made there too.
constexpr UINT kAlarmBox = 1033;
constexpr UINT kSoundBox = 1036;
// These ids get the bold font in OnInitDialog, their own text colour in OnCtlColor and a rule to
// their right in OnPaint.
constexpr UINT kSectionTitles[] = {1017, 1034, 1035, 1016, 1019};
constexpr UINT kLabels[] = {1050, 1048, 1049};
// Repeats the three ids of kLabels and adds 1045 and 1046, which get the colour but no font from
// this page.
constexpr UINT kDarkLabels[] = {1045, 1046, 1048, 1049, 1050};
// Windows starts the commands stored under this key when the user logs on. It lies in the user's
// own hive.
constexpr wchar_t kRunKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
// WriteAutoStart finds the entry by this name alone; under a new name, an entry written earlier
// would no longer be removed.
constexpr wchar_t kRunValue[] = L"Vorbel";

bool Contains(const UINT* first, const UINT* last, UINT id) {
    for (const UINT* p = first; p != last; ++p)
        if (*p == id)
            return true;
    return false;
}

// SND_ASYNC returns while the sound is still playing, so the page stays responsive.
void PlayWave(const CString& path) {
    ::PlaySoundW(path.GetString(), nullptr, SND_ASYNC);
}

// The executable's path; empty when it does not fit the entry's 260 characters (a cut path would start something
// else).
CString ThisProgram() {
    // One character more than MAX_PATH, so a path of 260 characters still fits with its
    // terminator. A longer one is cut and the call returns the buffer size, 261, which the test
    // below rejects.
    wchar_t program[MAX_PATH + 1] = {0};
    const DWORD length = GetModuleFileNameW(nullptr, program, MAX_PATH + 1);
    if (length == 0 || length > MAX_PATH)
        return CString();
    return CString(program);
}

void ShowBox(const CString& text, CWnd* parent) {
    CInforDlg box(text, INFOR_BTN_OK, parent, INFOR_ICON_INFO);
    box.DoModal();
}

}  // namespace

// Callers test these three functions before use. An empty one silences the preview or the notice;
// an empty s_programPath makes switching auto start on fail.
std::function<void(const CString&)> CConfigBasicDlg::s_playSound = &PlayWave;
std::function<void(const CString&, CWnd*)> CConfigBasicDlg::s_showNotice = &ShowBox;
std::function<CString()> CConfigBasicDlg::s_programPath = &ThisProgram;

CConfigBasicDlg::CConfigBasicDlg() = default;

// OnDestroy sets these pointers to null, so the deletes matter only if buttons are left when the
// object ends.
CConfigBasicDlg::~CConfigBasicDlg() {
    delete m_pPreviewButton;
    delete m_pFolderButton;
    delete m_pFontButton;
}

// Runs inside the base class's OnInitDialog; the three members can be used only after that call.
void CConfigBasicDlg::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, 1029, m_editFolder);
    DDX_Control(pDX, 1037, m_comboSound);
    DDX_Control(pDX, 1040, m_editFont);
}

CString CConfigBasicDlg::FormatAccountId(const CString& loginId) {
    CString id = loginId;
    // "+821012345678" becomes "01012345678", whose 11 digits end up as "010-1234-5678". Ten digits
    // such as "0212345678" give "021-234-5678".
    id.Replace(L"+82", L"0");
    id.Trim();
    const int length = id.GetLength();
    if (length == 0)
        return id;
    // Ten digits are grouped 3-3-4, any other length 3-4-4; a dash never goes past the end of a short id.
    const int second = length == 10 ? 6 : 7;
    // The rear dash goes in first, so it cannot shift position 3. With seven digits it is left out
    // and the result is "123-4567".
    if (second < length)
        id.Insert(second, L'-');
    if (3 < length)
        id.Insert(3, L'-');
    return id;
}

CString CConfigBasicDlg::DescribeFont(const CHARFORMATW& format) {
    // The face as drawn: a face this system lacks is shown as the font that stands in for it.
    const std::wstring face = platform::FontFamilyInUse(format.szFaceName);
    // yHeight is in twips, twenty to a point: 180 shows as 9. The integer division drops
    // fractions, so 195 shows as 9 too.
    return CString(platform::FormatWide(L"%s (%d)", face.c_str(), static_cast<int>(format.yHeight / 20)).c_str());
}

BOOL CConfigBasicDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    CUserSetting* settings = CUserSetting::GetInstance();
    // The page edits its own copy; Apply stores it only if m_bFontChanged is set.
    m_chatFormat = settings->m_chatFormat;

    for (UINT id : kSectionTitles)
        if (CWnd* title = GetDlgItem(id))
            title->SetFont(CResManager::GetGlobalFont(L"gulim.bold.12"));
    for (UINT id : kLabels)
        if (CWnd* label = GetDlgItem(id))
            label->SetFont(CResManager::GetGlobalFont(L"gulim.12"));

    // The buttons have to exist before the alarm state is applied below, because that step uses
    // m_pPreviewButton without a null test.
    m_pPreviewButton = MakeButton(L"미리듣기", L"dotum", 11, kPreviewId, CRect(257, 183, 327, 204));
    m_pFolderButton = MakeButton(L"변경", L"gulim", 12, kFolderId, CRect(317, 247, 362, 268));
    m_pFontButton = MakeButton(L"글꼴변경", L"gulim", 12, kFontId, CRect(196, 309, 266, 330));

    m_editFont.SetWindowText(DescribeFont(m_chatFormat));

    CheckDlgButton(kAlarmBox, settings->m_newMessageAlarm ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(kSoundBox, settings->m_soundAlarm ? BST_CHECKED : BST_UNCHECKED);
    m_strSoundName = settings->m_alarmSoundName;

    m_comboSound.ResetContent();
    // OnPreview and Apply use the combo's row as an index into the settings' sound list, so the
    // rows must stay in this order.
    for (int row = 0; row < settings->GetAlarmSoundCount(); ++row)
        m_comboSound.AddString(settings->GetAlarmSoundName(row));
    // If the stored name is not found, the result is -1, which leaves nothing selected; Apply then
    // keeps the stored sound.
    m_comboSound.SetCurSel(m_comboSound.FindString(-1, m_strSoundName));

    // With the alarm off, the sound box is shown unticked whatever the stored value is, and Apply
    // saves what the box shows.
    if (!settings->m_newMessageAlarm) {
        CheckDlgButton(kSoundBox, BST_UNCHECKED);
        GetDlgItem(kSoundBox)->EnableWindow(FALSE);
        m_comboSound.EnableWindow(FALSE);
        m_pPreviewButton->EnableWindow(FALSE);
    }

    CheckDlgButton(kAutoStartBox, settings->ReadAutoStart() ? BST_CHECKED : BST_UNCHECKED);
    m_editFolder.SetWindowText(settings->GetDownloadPath());
    m_strAccountId = FormatAccountId(settings->GetLoginId());
    return TRUE;
}

// The caller owns the returned button; OnDestroy destroys its window and deletes it. File names
// are appended directly to the skin folder, which therefore has to end with a separator.
CImageTextButton* CConfigBasicDlg::MakeButton(LPCWSTR caption, LPCWSTR face, int size, UINT id, const CRect& rect) {
    const CString skin = theApp.m_strSkinFolder;
    auto* button =
        new CImageTextButton(caption, skin + L"btn_02_n.png", skin + L"btn_02_r.png", skin + L"btn_02_o.png");
    button->SetFontName(face);
    button->SetFontSize(size);
    button->Create(caption, WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, rect, this, id);
    button->ShowWindow(SW_SHOW);
    return button;
}

bool CConfigBasicDlg::IsChecked(UINT id) const {
    return IsDlgButtonChecked(id) == BST_CHECKED;
}

BOOL CConfigBasicDlg::PreTranslateMessage(MSG* msg) {
    if (msg->message == WM_KEYDOWN && (msg->wParam == VK_RETURN || msg->wParam == VK_ESCAPE)) {
        // Enter and Escape send the same message. It is posted, so this function has returned
        // before the parent handles it; returning TRUE keeps the key from the dialog's default
        // handling.
        if (CWnd* parent = GetParent())
            parent->PostMessage(UWM_CONFIG_CLOSE, 0, 0);
        return TRUE;
    }
    return CDialog::PreTranslateMessage(msg);
}

HBRUSH CConfigBasicDlg::OnCtlColor(CDC* dc, CWnd* wnd, UINT) {
    dc->SetBkMode(TRANSPARENT);
    // Without a window the id is 0, which is in neither list, so the text colour stays unchanged.
    const UINT id = wnd ? static_cast<UINT>(wnd->GetDlgCtrlID()) : 0;
    if (Contains(std::begin(kDarkLabels), std::end(kDarkLabels), id))
        dc->SetTextColor(RGB(80, 80, 80));
    else if (Contains(std::begin(kSectionTitles), std::end(kSectionTitles), id))
        dc->SetTextColor(RGB(60, 60, 60));
    return m_pBackgroundBrush ? static_cast<HBRUSH>(m_pBackgroundBrush->GetSafeHandle()) : nullptr;
}

void CConfigBasicDlg::OnAlarmSwitch() {
    const BOOL on = IsChecked(kAlarmBox) ? TRUE : FALSE;
    // Switching the alarm on also ticks the sound box, even if it was off before. Setting the tick
    // from code sends no click, so OnSoundSwitch does not run and the combo and button are enabled
    // here.
    CheckDlgButton(kSoundBox, on ? BST_CHECKED : BST_UNCHECKED);
    GetDlgItem(kSoundBox)->EnableWindow(on);
    m_comboSound.EnableWindow(on);
    if (m_pPreviewButton)
        m_pPreviewButton->EnableWindow(on);
}

void CConfigBasicDlg::OnSoundSwitch() {
    const BOOL on = IsChecked(kSoundBox) ? TRUE : FALSE;
    m_comboSound.EnableWindow(on);
    if (m_pPreviewButton)
        m_pPreviewButton->EnableWindow(on);
}

void CConfigBasicDlg::OnPreview() {
    // Plays the row selected now, even if it has not been applied yet. The row is negative when
    // nothing is selected.
    const int row = m_comboSound.GetCurSel();
    if (row < 0)
        return;
    const CString file = CUserSetting::GetInstance()->GetAlarmSoundFile(row);
    if (file.IsEmpty() || !s_playSound)
        return;
    s_playSound(theApp.m_strSoundFolder + file);
}

void CConfigBasicDlg::OnChangeFolder() {
    wchar_t displayName[MAX_PATH] = {0};
    const CString title = L"파일을 받을 폴더를 선택해 주세요";
    BROWSEINFOW info;
    info.hwndOwner = m_hWnd;
    info.pszDisplayName = displayName;
    info.lpszTitle = title.GetString();
    // Limits the choice to file system folders, since the result has to be turned into a path.
    info.ulFlags = BIF_RETURNONLYFSDIRS;
    // The rest of the program runs while the dialog is open: the page may be gone when it returns.
    CWindowGuard guard(this);
    PIDLIST_ABSOLUTE chosen = SHBrowseForFolderW(&info);
    if (!chosen)
        return;
    wchar_t path[MAX_PATH] = {0};
    if (guard && SHGetPathFromIDListW(chosen, path))
        m_editFolder.SetWindowText(path);
    // The caller owns the returned list, so it is freed even if the page has gone or the path
    // could not be read.
    CoTaskMemFree(chosen);
}

void CConfigBasicDlg::OnChangeFont() {
    CFontDialog dialog(m_chatFormat, CF_SCREENFONTS | CF_EFFECTS | CF_LIMITSIZE, nullptr, this);
    // The limits are in points and take effect through CF_LIMITSIZE above.
    dialog.m_cf.nSizeMin = 8;
    dialog.m_cf.nSizeMax = 20;
    CWindowGuard guard(this);
    // DoModal has to come first in this test: the guard tells whether the page survived only once
    // the dialog has returned.
    if (dialog.DoModal() != IDOK || !guard)
        return;
    dialog.GetCharFormat(m_chatFormat);
    m_editFont.SetWindowText(DescribeFont(m_chatFormat));
    m_bFontChanged = 1;
}

bool CConfigBasicDlg::WriteAutoStart(bool on) {
    HKEY key = nullptr;
    if (!on) {
        if (RegOpenKeyExW(HKEY_CURRENT_USER, kRunKey, 0, KEY_WRITE, &key) != ERROR_SUCCESS)
            return false;
        const LSTATUS status = RegDeleteValueW(key, kRunValue);
        RegCloseKey(key);
        // A missing entry counts as success, because auto start is then already off.
        return status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND;
    }
    // The path is checked before the key is opened, so an unusable path leaves an existing entry
    // as it is.
    const CString program = s_programPath ? s_programPath() : CString();
    // A quote inside would end the quoted argument early.
    if (program.IsEmpty() || program.GetLength() > MAX_PATH || program.Find(L'"') >= 0)
        return false;
    // Quoted, so a path with blanks stays one argument of the entry's command.
    const std::wstring command = L"\"" + program.str() + L"\"";
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kRunKey, 0, KEY_WRITE, &key) != ERROR_SUCCESS)
        return false;
    // The size is in bytes and includes the terminator. A path of 20 characters makes 22 with its
    // quotes and 23 with the terminator, which is 46 bytes at two bytes each.
    const LSTATUS status = RegSetValueExW(key, kRunValue, 0, REG_SZ, reinterpret_cast<const BYTE*>(command.c_str()),
                                          static_cast<DWORD>((command.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(key);
    return status == ERROR_SUCCESS;
}

void CConfigBasicDlg::Apply() {
    CUserSetting* settings = CUserSetting::GetInstance();
    CString folder;
    m_editFolder.GetWindowText(folder);
    settings->m_downloadPath = folder;

    const int row = m_comboSound.GetCurSel();
    // Name and file are stored together from one row; without a selection both keep their old
    // values.
    if (row >= 0) {
        settings->m_alarmSoundName = settings->GetAlarmSoundName(row);
        settings->m_alarmSoundFile = settings->GetAlarmSoundFile(row);
    }
    settings->m_newMessageAlarm = IsChecked(kAlarmBox) ? 1 : 0;
    settings->m_soundAlarm = IsChecked(kSoundBox) ? 1 : 0;

    if (IsChecked(kAutoStartBox)) {
        // The entry is rewritten on each Apply with the box ticked, so it follows an executable
        // that has moved.
        if (WriteAutoStart(true)) {
            settings->m_autoStart = 1;
        } else {
            // The switch shows what the desktop will do at the next log-in.
            settings->m_autoStart = 0;
            CheckDlgButton(kAutoStartBox, BST_UNCHECKED);
            if (s_showNotice)
                s_showNotice(LangText(L"lang.config.autostart_failed",
                                      L"자동 실행을 설정하지 못했습니다. 설정 폴더에 쓸 수 있는지 확인해 주세요."),
                             this);
        }
    } else if (WriteAutoStart(false)) {
        // Reached only once the entry is gone or was never there.
        settings->m_autoStart = 0;
    }

    if (m_bFontChanged) {
        // The structure and its text form are updated together. The text has nine fields separated
        // by commas; the face comes last, so a comma in its name cannot shift the numbers.
        settings->m_chatFormat = m_chatFormat;
        settings->m_chatFormatText =
            platform::FormatWide(L"%u,%u,%u,%d,%d,%u,%d,%d,%s", m_chatFormat.cbSize, m_chatFormat.dwMask,
                                 m_chatFormat.dwEffects, static_cast<int>(m_chatFormat.yHeight),
                                 static_cast<int>(m_chatFormat.yOffset), m_chatFormat.crTextColor,
                                 static_cast<int>(m_chatFormat.bCharSet),
                                 static_cast<int>(m_chatFormat.bPitchAndFamily), m_chatFormat.szFaceName)
                .c_str();
    }
}

void CConfigBasicDlg::OnMouseMove(UINT flags, CPoint point) {
    CDialog::OnMouseMove(flags, point);
}

void CConfigBasicDlg::OnPaint() {
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    CFont* font = CResManager::GetGlobalFont(L"dotum.12");
    CFont* oldFont = font ? dc.SelectObject(font) : nullptr;
    CPen rulePen(PS_SOLID, 1, RGB(225, 225, 225));
    CPen* oldPen = dc.SelectObject(&rulePen);
    for (UINT id : kSectionTitles) {
        CWnd* title = GetDlgItem(id);
        if (!title)
            continue;
        CRect rect;
        title->GetWindowRect(&rect);
        // GetWindowRect gives screen coordinates, while drawing needs client ones. The rule then
        // runs from the title's right edge to 15 pixels before the page's edge.
        ScreenToClient(&rect);
        dc.MoveTo(rect.right, rect.top + 5);
        dc.LineTo(client.right - 15, rect.top + 5);
    }
    // rulePen is declared after dc and so destroyed before it; it must no longer be selected by
    // then.
    dc.SelectObject(oldPen);

    dc.SetBkMode(TRANSPARENT);
    CRect idRect(30, 30, 30, 46);
    // DT_CALCRECT draws nothing and only widens the rectangle to fit the text. It may change the
    // height too, so the 16-pixel row is restored before the real drawing.
    dc.DrawText(m_strAccountId, &idRect, DT_SINGLELINE | DT_VCENTER | DT_CALCRECT);
    idRect.top = 30;
    idRect.bottom = 46;
    dc.SetTextColor(RGB(50, 173, 207));
    dc.DrawText(m_strAccountId, &idRect, DT_SINGLELINE | DT_VCENTER);
    const CString first = L"(으)로 로그인되어있습니다. 계정삭제는 모바일";
    const CString second = L"보벨에서만 가능합니다.";
    // An id 80 pixels wide ends at 110, so the sentence starts at 115. Without an id it starts at
    // the left margin, 30.
    const int x = m_strAccountId.IsEmpty() ? 30 : idRect.right + 5;
    CRect firstRect(x, 30, client.right, 46);
    dc.SetTextColor(RGB(80, 80, 80));
    dc.DrawText(first, &firstRect, DT_SINGLELINE | DT_VCENTER);
    CRect secondRect(30, 46 + 3, client.right, 46 + 3 + 16);
    dc.DrawText(second, &secondRect, DT_SINGLELINE | DT_VCENTER);
    if (oldFont)
        dc.SelectObject(oldFont);
}

void CConfigBasicDlg::OnDestroy() {
    // The pointers are cleared as well: the destructor then has nothing left to delete, and the
    // next opening makes new buttons.
    for (CImageTextButton** button : {&m_pPreviewButton, &m_pFolderButton, &m_pFontButton}) {
        if (*button) {
            (*button)->DestroyWindow();
            delete *button;
            *button = nullptr;
        }
    }
    // The brush is the settings dialog's, deleted there once; the page only forgets it.
    m_pBackgroundBrush = nullptr;
    CDialog::OnDestroy();
}
