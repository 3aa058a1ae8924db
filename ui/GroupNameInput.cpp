/*
 * Runs a prompt of fixed size for one group name. OnInitDialog strips the skin frame of its slider
 * and resizing and limits the length of the input. OnOK trims the text and lets the dialog close
 * only if something is left, which it stores for the caller. OnPaint draws the background itself
 * and then stops the frame from painting the client.
 */
#include "ui/GroupNameInput.h"

#include "core/WindowUtils.h"
#include "res/Resource.h"
#include "ui/InforDlg.h"
#include "ui/MemDC.h"
#include "ui/ResManager.h"
#include "ui/SkinMngr.h"

BEGIN_MESSAGE_MAP(CGroupNameInput, CBaseDlg)
ON_WM_GETMINMAXINFO()
ON_WM_PAINT()
END_MESSAGE_MAP()

namespace {
// The dialog has one size.
constexpr int kWidth = 270;
constexpr int kHeight = 120;
}  // namespace

// The frame never paints the client: the prompt paints all of it, on white.
CGroupNameInput::CGroupNameInput(CWnd* pParent) : CBaseDlg(IDD_GROUP_NAME_INPUT, pParent, FALSE) {
    m_backgroundColor = Gdiplus::Color(0xFFFFFFFF);
}

void CGroupNameInput::DoDataExchange(CDataExchange* pDX) {
    CBaseDlg::DoDataExchange(pDX);
    // Attaches m_editName to the control; until this has run, the member has no window to send
    // messages to.
    DDX_Control(pDX, IDC_GROUP_NAME_EDIT, m_editName);
}

BOOL CGroupNameInput::OnInitDialog() {
    CBaseDlg::OnInitDialog();
    m_skinFrame.HideSlider();
    m_skinFrame.m_bResizable = false;
    const bool skinMode = CSkinMngr::GetInstance()->m_bUseSkinColor;
    Gdiplus::Font* mainFont = CResManager::GetGlobalGdipFont(skinMode ? L"gulim.bold.11" : L"dotum.11");
    Gdiplus::Color mainColor(0xFF2F2F31);
    Gdiplus::Font secondFont(L"굴림", 9, Gdiplus::FontStyleRegular, Gdiplus::UnitPixel);
    Gdiplus::Color secondColor(0xFF19FFFF);
    m_skinFrame.SetTitleText(L"그룹", mainFont, mainColor, &secondFont, secondColor, L"");
    // A rename starts empty too.
    m_editName.SendMessage(EM_LIMITTEXT, kMaxNameLength, 0);
    return TRUE;
}

void CGroupNameInput::OnOK() {
    CString name;
    m_editName.GetWindowText(name);
    name.Trim();
    // Spaces alone count as empty. Returning without the base call keeps the dialog open and
    // m_strGroupName unchanged.
    if (name.IsEmpty()) {
        ShowMessageBox(L"그룹이름을 입력해 주십시요.", INFOR_BTN_OK, this);
        return;
    }
    m_strGroupName = name;
    CBaseDlg::OnOK();
}

void CGroupNameInput::OnGetMinMaxInfo(MINMAXINFO* info) {
    // Equal smallest and largest sizes leave no room for dragging the border.
    info->ptMinTrackSize = POINT{kWidth, kHeight};
    info->ptMaxTrackSize = POINT{kWidth, kHeight};
}

void CGroupNameInput::OnPaint() {
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    {
        // The inner block destroys the graphics object before the memory DC it draws on, and both
        // before dc.
        VORBEL::CMemDC mem(&dc, &client);
        Gdiplus::Graphics graphics(mem.GetSafeHdc());
        DrawBackground(&graphics);
    }
    // The frame paints the client only until the dialog has painted it once.
    m_skinFrame.m_bPaintClient = FALSE;
}
