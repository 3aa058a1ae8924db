/*
 * Sizes, fills and paints a message box around its text. OnInitDialog measures the text, derives
 * size and position from it, and then places the buttons by the resulting client area. OnPaint
 * measures again with the same function, so the text is drawn in the rectangle the box was sized
 * for. The computed width and height are kept in members, from which OnGetMinMaxInfo fixes the
 * window's size.
 */
#include "ui/InforDlg.h"

#include "core/Config.h"
#include "core/VorbelApp.h"
#include "res/Resource.h"
#include "ui/ImageTextButton.h"
#include "ui/ResManager.h"
#include "ui/SkinMngr.h"

using namespace Gdiplus;

namespace {

// The positions in OnInitDialog depend on this width: 83 is the button plus the 5-pixel gap, and
// 39 is half a button.
constexpr int kButtonWidth = 78;
constexpr int kButtonHeight = 29;

}  // namespace

IMPLEMENT_DYNAMIC(CInforDlg, CBaseDlg)

BEGIN_MESSAGE_MAP(CInforDlg, CBaseDlg)
ON_WM_PAINT()
ON_WM_GETMINMAXINFO()
END_MESSAGE_MAP()

CInforDlg::CInforDlg(LPCWSTR text, int buttons, CWnd* parent, int icon)
    : CBaseDlg(IDD_INFOR_DLG, parent, TRUE), m_nButtons(buttons), m_nIcon(icon), m_strText(text ? text : L"") {
    m_backgroundColor = Color(0xFFFFFFFF);
    m_skinFrame.HideSlider();
    m_skinFrame.m_bMainStyle = false;
    m_skinFrame.m_bResizable = false;
    // With a skin colour in use the title is written as text; otherwise it is a ready-made image.
    if (CSkinMngr::GetInstance()->m_bUseSkinColor) {
        Font mainFont(L"Tahoma", 12, FontStyleBold, UnitPixel);
        Font secondFont(L"굴림", 9, FontStyleRegular, UnitPixel);
        Color mainColor(0xFF2C8BBF);
        Color secondColor(0xFF19FFFF);
        m_skinFrame.SetTitleText(L"Vorbel", &mainFont, mainColor, &secondFont, secondColor, L"");
    } else {
        m_skinFrame.SetTitleImage(CResManager::GetGlobalImage(L"title.img"));
    }
}

CInforDlg::~CInforDlg() {
    // A button that was not created is null, and deleting null does nothing.
    delete m_pOkButton;
    delete m_pCancelButton;
}

void CInforDlg::DoDataExchange(CDataExchange*) {}

// Uses the screen's device context, so it does not need the dialog's window. Lines wrap at
// kTextWidth, while the height of 65536 is in effect unlimited.
SizeF CInforDlg::MeasureText() const {
    HDC screen = ::GetDC(nullptr);
    RectF box;
    {
        // The inner block ends the Graphics object before its device context is released.
        Graphics g(screen);
        g.MeasureString(m_strText.GetString(), -1, CResManager::GetGlobalGdipFont(L"dotum.12"),
                        RectF(0, 0, kTextWidth, 65536), &box);
    }
    ::ReleaseDC(nullptr, screen);
    return SizeF(box.Width, box.Height);
}

BOOL CInforDlg::OnInitDialog() {
    CRect parent(0, 0, 0, 0);
    if (m_pParentWnd && m_pParentWnd->m_hWnd) {
        m_pParentWnd->GetWindowRect(&parent);
    } else {
        // Without a parent the box is centred in the work area rather than on the screen's corner.
        ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &parent, 0);
    }
    const SizeF text = MeasureText();
    // The text starts at 50, which leaves 15 pixels on its right. A text of 200 x 30 gives a box
    // of 265 x 136, and one 60 high gives a height of 166.
    m_fWidth = text.Width + 65;
    m_fHeight = text.Height < 44 ? 136.0f : text.Height + 106;
    m_fX = static_cast<float>(parent.left + parent.Width() / 2) - m_fWidth / 2;
    m_fY = static_cast<float>(parent.top + parent.Height() / 2) - m_fHeight / 2;
    // The members must be set before this call, because resizing can ask OnGetMinMaxInfo for the
    // limits.
    MoveWindow(static_cast<int>(m_fX), static_cast<int>(m_fY), static_cast<int>(m_fWidth), static_cast<int>(m_fHeight),
               TRUE);

    CBaseDlg::OnInitDialog();

    CRect client;
    GetClientRect(&client);
    // The buttons are 29 high and so end 5 pixels above the bottom edge. In a client area 136 high
    // they span 102 to 131, under the line that OnPaint draws at 95.
    const int top = client.Height() - 34;
    const int centre = client.Width() / 2;
    if (m_nButtons == INFOR_BTN_OKCANCEL) {
        // The pair is centred with a 5-pixel gap.
        m_pOkButton = MakeButton(L"lang.ok", IDOK, centre - 83, top);
        // For a centre of 130, OK spans 47 to 125 and Cancel 130 to 208.
        m_pCancelButton = MakeButton(L"lang.cancel", IDCANCEL, centre - 83 + 83, top);
    } else if (m_nButtons == INFOR_BTN_OK) {
        m_pOkButton = MakeButton(L"lang.ok", IDOK, centre - 39, top);
    }
    return TRUE;
}

// The caller keeps the returned object and must delete it; the destructor does so for both
// buttons.
CImageTextButton* CInforDlg::MakeButton(LPCWSTR langKey, UINT id, int x, int y) {
    const CString skin = theApp.m_strSkinFolder;
    // File names are appended directly, so the folder has to end with a separator.
    auto* button = new CImageTextButton(GetLangConfig().GetValue(langKey, L""), skin + L"btn_02_n.png",
                                        skin + L"btn_02_r.png", skin + L"btn_02_o.png");
    button->SetFontName(L"돋움");
    button->SetFontSize(12);
    // The rectangle must have its final size here, because the button builds its pictures during
    // creation.
    button->Create(button->m_strCaption, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_OWNERDRAW,
                   CRect(x, y, x + kButtonWidth, y + kButtonHeight), this, id);
    return button;
}

void CInforDlg::OnPaint() {
    CPaintDC paint(this);
    CRect client;
    GetClientRect(&client);
    const int width = client.Width();
    const int height = client.Height();
    if (width > 0 && height > 0) {
        CDC memory;
        memory.CreateCompatibleDC(&paint);
        CBitmap canvas;
        canvas.CreateCompatibleBitmap(&paint, width, height);
        CBitmap* previous = memory.SelectObject(&canvas);
        {
            // The block ends the Graphics object before the canvas is copied and deselected, so
            // all drawing has reached it by then.
            Graphics g(memory.m_hDC);
            SolidBrush white(Color(0xFFFFFFFF));
            g.FillRectangle(&white, 0, 0, width, height);
            // Any other icon value draws no icon, and the text still starts at 50.
            const wchar_t* iconKey = m_nIcon == INFOR_ICON_INFO       ? L"infor.infor.msg"
                                     : m_nIcon == INFOR_ICON_QUESTION ? L"infor.question.msg"
                                     : m_nIcon == INFOR_ICON_STOP     ? L"infor.stop.msg"
                                                                      : nullptr;
            if (iconKey) {
                Image* icon = CResManager::GetGlobalImage(iconKey);
                if (icon && icon->GetWidth() > 0)
                    g.DrawImage(icon, 10, 17, 30, 30);
            }
            const SizeF text = MeasureText();
            StringFormat format;
            format.SetLineAlignment(StringAlignmentCenter);
            SolidBrush ink(Color(0x96000000));
            // A single line starts lower, to stand beside the icon's middle: 14 pixels of text
            // span 27 to 41 next to an icon from 17 to 47.
            const REAL y = text.Height < 17 ? 27.0f : 19.0f;
            g.DrawString(m_strText.GetString(), -1, CResManager::GetGlobalGdipFont(L"dotum.12"),
                         RectF(50, y, text.Width, text.Height), &format, &ink);
            Pen line(Color(0xFFE9E9E9), 1);
            g.DrawLine(&line, 0, height - 41, width, height - 41);
        }
        paint.BitBlt(0, 0, width, height, &memory, 0, 0, SRCCOPY);
        // The canvas has to be deselected before it is destroyed, since GDI does not delete a
        // bitmap that is still selected.
        memory.SelectObject(previous);
    }
    // From the first client paint on, the frame paints only the non-client area.
    m_skinFrame.m_bPaintClient = FALSE;
}

void CInforDlg::OnGetMinMaxInfo(MINMAXINFO* info) {
    // Equal minimum and maximum keep the box from being resized.
    info->ptMinTrackSize = POINT{static_cast<LONG>(m_fWidth), static_cast<LONG>(m_fHeight)};
    info->ptMaxTrackSize = POINT{static_cast<LONG>(m_fWidth), static_cast<LONG>(m_fHeight)};
    CBaseDlg::OnGetMinMaxInfo(info);
}
