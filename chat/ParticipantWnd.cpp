#include "chat/ParticipantWnd.h"

#include <algorithm>
#include <cmath>

#include "chat/ParticipantThread.h"
#include "ui/MemDC.h"
#include "ui/ResManager.h"
#include "ui/SkinMngr.h"

IMPLEMENT_DYNAMIC(CParticipantWnd, CWnd)

BEGIN_MESSAGE_MAP(CParticipantWnd, CWnd)
ON_WM_TIMER()
ON_WM_CREATE()
ON_WM_DESTROY()
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_WM_ACTIVATE()
ON_WM_VSCROLL()
ON_WM_MOUSEWHEEL()
ON_WM_LBUTTONDOWN()
END_MESSAGE_MAP()

namespace {

constexpr int kRowsShown = 4;
constexpr int kPageHeight = kRowsShown * CParticipantWnd::kFaceHeight;  // 252
constexpr int kFadeInStep = 13;
constexpr int kFadeOutStep = 25;
constexpr int kFlyStep = 35;
// Faces start above the window and fly out along rays from this point.
constexpr int kFlyOriginY = -100;

// Filled once by the first pop-up's creation (on the GUI thread, where every pop-up is made) and only read after.
std::vector<Gdiplus::Rect> g_targets;

}  // namespace

CParticipantWnd::~CParticipantWnd() {
    if (GetSafeHwnd())
        DestroyWindow();
    for (tagFaceItem& face : m_faces) {
        delete face.picture;
        face.picture = nullptr;
    }
}

const std::vector<Gdiplus::Rect>& CParticipantWnd::GetTargets() {
    return g_targets;
}

BOOL CParticipantWnd::Create(LPCTSTR, LPCTSTR, DWORD, const RECT&, CWnd*, UINT, CCreateContext*) {
    return FALSE;
}

BOOL CParticipantWnd::CreateEx(DWORD, LPCTSTR, LPCTSTR, DWORD, const RECT&, CWnd*, UINT, LPVOID) {
    return FALSE;
}

BOOL CParticipantWnd::CreatePopup(const CString& title, const int* anchor, CWnd* owner, int, DWORD threadId) {
    if (m_faces.empty())
        return FALSE;
    m_dwThreadId = threadId;
    const CString cls = AfxRegisterWndClass(0, nullptr, nullptr, nullptr);
    return CWnd::CreateEx(WS_EX_LAYERED | WS_EX_TOOLWINDOW, cls, title, WS_POPUP | WS_VISIBLE | WS_BORDER, anchor[0],
                          anchor[1], 101, 101, owner ? owner->GetSafeHwnd() : nullptr, nullptr);
}

void CParticipantWnd::AddFace(Gdiplus::Image* picture, const std::wstring& name) {
    tagFaceItem face;
    face.picture = picture ? picture->Clone() : nullptr;
    face.x = 0;
    face.y = kFlyOriginY;
    face.width = kFaceWidth;
    face.height = kFaceHeight;
    face.name = name;
    m_faces.push_back(face);
}

int CParticipantWnd::RowCount() const {
    return static_cast<int>((m_faces.size() + kFacesPerRow - 1) / kFacesPerRow);
}

int CParticipantWnd::OnCreate(LPCREATESTRUCT cs) {
    if (CWnd::OnCreate(cs) == -1)
        return -1;
    if (g_targets.empty()) {
        for (int i = 0; i < kMaxFlyingFaces; ++i)
            g_targets.emplace_back((i % kFacesPerRow) * kFaceWidth, (i / kFacesPerRow) * kFaceHeight + kTitleHeight,
                                   kFaceWidth, kFaceHeight);
    }
    const int rows = RowCount();
    const bool scrolled = rows > kRowsShown;
    CRect client(0, 0, kFacesPerRow * kFaceWidth, rows * kFaceHeight + kTitleHeight);
    if (scrolled)
        client = CRect(0, 0, kFacesPerRow * kFaceWidth + kScrollBarWidth, kPageHeight + kTitleHeight);
    CRect frame = client;
    ::AdjustWindowRectEx(&frame, GetStyle(), FALSE, GetExStyle());
    CRect window;
    GetWindowRect(&window);
    MoveWindow(window.left, window.top, frame.Width(), frame.Height(), TRUE);
    if (scrolled) {
        GetClientRect(&client);
        m_scrollBar.Create(SBS_VERT | WS_CHILD | WS_VISIBLE,
                           CRect(client.right - kScrollBarWidth, kTitleHeight, client.right, client.bottom), this,
                           kScrollBarId);
        m_scrollBar.SetScrollRange(0, rows * kFaceHeight, FALSE);
        SCROLLINFO info{};
        info.cbSize = sizeof info;
        info.fMask = SIF_PAGE;
        info.nPage = kPageHeight;
        m_scrollBar.SetScrollInfo(&info, FALSE);
        m_scrollBar.SetScrollPos(0);
    }
    ApplyOpacity(m_alpha);
    SetTimer(kFadeInTimer, kFadePeriodMs, nullptr);
    m_nState = kFadingIn;
    SetFocus();
    return 0;
}

void CParticipantWnd::ApplyOpacity(int alpha) {
    ::SetLayeredWindowAttributes(m_hWnd, 0, static_cast<BYTE>(std::clamp(alpha, 0, 255)), LWA_ALPHA);
}

void CParticipantWnd::Animate() {
    if (m_nState == kIdle) {
        for (std::size_t i = 0; i < m_faces.size(); ++i) {
            m_faces[i].x = static_cast<int>(i % kFacesPerRow) * kFaceWidth;
            m_faces[i].y = static_cast<int>(i / kFacesPerRow) * kFaceHeight + kTitleHeight;
            m_faces[i].width = kFaceWidth;
            m_faces[i].height = kFaceHeight;
        }
        return;
    }
    if (m_nState != kFadingIn)
        return;
    // The flight radius grows with the fade, so the faces arrive together with the full opacity.
    const double reach = (m_alpha / kFadeInStep) * kFlyStep + kFlyStep;
    const std::size_t flying = std::min(m_faces.size(), g_targets.size());
    for (std::size_t i = 0; i < flying; ++i) {
        const Gdiplus::Rect& target = g_targets[i];
        const double dx = target.X;
        const double dy = target.Y - kFlyOriginY;
        const double distance = std::sqrt(dx * dx + dy * dy);
        int fx = 0, fy = 0;
        if (distance != 0) {
            fx = static_cast<int>(dx / distance * reach);
            fy = static_cast<int>(dy / distance * reach) + kFlyOriginY;
        }
        m_faces[i].x = std::min(target.X, fx);
        m_faces[i].y = std::min(target.Y, fy);
    }
    if (flying == 0)
        return;
    const tagFaceItem& last = m_faces[flying - 1];
    const Gdiplus::Rect& target = g_targets[flying - 1];
    if (last.x == target.X && last.y == target.Y && last.width == target.Width && last.height == target.Height)
        m_alpha = 230;  // the next step ends the fade-in
}

void CParticipantWnd::OnTimer(UINT_PTR id) {
    if (id == kFadeInTimer) {
        Animate();
        int alpha = m_alpha + kFadeInStep;
        if (alpha > 224) {
            alpha = 255;
            m_nState = kIdle;
            KillTimer(kFadeInTimer);
        }
        m_alpha = static_cast<BYTE>(alpha);
        Animate();
        ApplyOpacity(std::clamp(2 * m_alpha, 100, 255));
        Invalidate(TRUE);
        return;
    }
    if (id == kFadeOutTimer) {
        const int alpha = std::max(0, m_alpha - kFadeOutStep);
        m_alpha = static_cast<BYTE>(alpha);
        if (alpha <= kFadeOutStep) {
            m_nState = kIdle;
            KillTimer(kFadeOutTimer);
            DestroyWindow();
            return;
        }
        ApplyOpacity(alpha);
        return;
    }
    CWnd::OnTimer(id);
}

void CParticipantWnd::OnActivate(UINT state, CWnd* pOther, BOOL minimized) {
    if (state == WA_INACTIVE) {
        m_nState = kFadingOut;
        SetTimer(kFadeOutTimer, kFadePeriodMs, nullptr);
        KillTimer(kFadeInTimer);
    }
    CWnd::OnActivate(state, pOther, minimized);
}

void CParticipantWnd::OnLButtonDown(UINT, CPoint) {
    // The thread destroys the window; the click must not outlive the object it arrived on.
    ::PostThreadMessageW(m_dwThreadId, UWM_THREAD_STOP, 0, 0);
}

void CParticipantWnd::OnDestroy() {
    KillTimer(kFadeInTimer);
    KillTimer(kFadeOutTimer);
    for (tagFaceItem& face : m_faces) {
        delete face.picture;
        face.picture = nullptr;
    }
    CWnd::OnDestroy();
}

BOOL CParticipantWnd::OnEraseBkgnd(CDC*) {
    return TRUE;
}

void CParticipantWnd::OnPaint() {
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    if (client.IsRectEmpty())
        return;
    const bool barShown = m_scrollBar.GetSafeHwnd() && m_scrollBar.IsWindowVisible();
    if (barShown)
        dc.ExcludeClipRect(client.right - kScrollBarWidth, kTitleHeight, client.right, client.bottom);
    VORBEL::CMemDC mem(&dc, &client);
    {
        Gdiplus::Graphics g(mem.GetSafeHdc());
        const Gdiplus::Color skin(CSkinMngr::GetInstance()->m_skinColor);
        const Gdiplus::Color opaqueSkin(255, skin.GetR(), skin.GetG(), skin.GetB());
        Gdiplus::SolidBrush skinBrush(opaqueSkin);
        g.FillRectangle(&skinBrush, 0, 0, client.Width(), client.Height());
        Gdiplus::LinearGradientBrush wash(Gdiplus::Rect(0, 0, client.Width(), 80), Gdiplus::Color(0x00FFFFFF),
                                          Gdiplus::Color(0x96FFFFFF), Gdiplus::LinearGradientModeVertical);
        g.FillRectangle(&wash, 0, 0, client.Width(), 80);
        Gdiplus::SolidBrush white(Gdiplus::Color(0x96FFFFFF));
        g.FillRectangle(&white, 0, 80, client.Width(), client.Height() - 80);
        DrawFaces(g);
        if (m_nState != kFadingIn) {
            g.FillRectangle(&skinBrush, 0, 0, client.Width(), kTitleHeight);
            CString title;
            GetWindowText(title);
            const bool dark = (skin.GetR() + skin.GetG() + skin.GetB()) / 3 < 124;
            Gdiplus::SolidBrush text(Gdiplus::Color(dark ? 0xFFFFFFFF : 0xFF000000));
            Gdiplus::StringFormat format;
            format.SetAlignment(Gdiplus::StringAlignmentNear);
            format.SetLineAlignment(Gdiplus::StringAlignmentNear);
            format.SetTrimming(Gdiplus::StringTrimmingEllipsisWord);
            const Gdiplus::RectF layout(4, 6, static_cast<Gdiplus::REAL>(client.Width() - 8), 15);
            g.DrawString(title.GetString(), title.GetLength(), CResManager::GetGlobalGdipFont(L"dotum.bold.13"), layout,
                         &format, &text);
        }
    }
}

void CParticipantWnd::DrawFaces(Gdiplus::Graphics& g) {
    g.SetSmoothingMode(Gdiplus::SmoothingModeHighQuality);
    g.SetInterpolationMode(Gdiplus::InterpolationModeHighQuality);
    const std::size_t limit = m_nState != kIdle ? kMaxFlyingFaces : kMaxFlyingFaces + kFacesPerRow;
    const std::size_t first = static_cast<std::size_t>(m_nScrollOffset / kFaceHeight) * kFacesPerRow;
    Gdiplus::SolidBrush black(Gdiplus::Color(0xFF000000));
    Gdiplus::StringFormat format;
    format.SetAlignment(Gdiplus::StringAlignmentCenter);
    format.SetLineAlignment(Gdiplus::StringAlignmentNear);
    format.SetTrimming(Gdiplus::StringTrimmingEllipsisWord);
    for (std::size_t i = first, drawn = 0; i < m_faces.size() && drawn < limit; ++i, ++drawn) {
        const tagFaceItem& face = m_faces[i];
        const int top = face.y - m_nScrollOffset;
        if (face.picture)
            g.DrawImage(face.picture, face.x + 2, top + 2, face.width - 4, face.height - 17);
        if (m_nState == kFadingIn)
            continue;  // names show once the faces have landed
        const Gdiplus::RectF layout(static_cast<Gdiplus::REAL>(face.x), static_cast<Gdiplus::REAL>(top + 50),
                                    static_cast<Gdiplus::REAL>(face.width), 13);
        g.DrawString(face.name.c_str(), static_cast<INT>(face.name.size()), CResManager::GetGlobalGdipFont(L"dotum.11"),
                     layout, &format, &black);
    }
}

void CParticipantWnd::ScrollTo(int offset) {
    int minPos = 0, maxPos = 0;
    m_scrollBar.GetScrollRange(&minPos, &maxPos);
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    info.fMask = SIF_PAGE;
    m_scrollBar.GetScrollInfo(&info, SIF_PAGE);
    m_nScrollOffset = std::clamp(offset, 0, std::max(0, maxPos - static_cast<int>(info.nPage)));
    m_scrollBar.SetScrollPos(m_nScrollOffset);
    Invalidate(FALSE);
}

void CParticipantWnd::OnVScroll(UINT code, UINT pos, CScrollBar*) {
    if (m_nState != kIdle || !m_scrollBar.GetSafeHwnd())
        return;
    int offset = m_nScrollOffset;
    switch (code) {
        case SB_LINEUP:
            offset -= kFaceHeight;
            break;
        case SB_LINEDOWN:
            offset += kFaceHeight;
            break;
        case SB_PAGEUP:
            offset -= kPageHeight;
            break;
        case SB_PAGEDOWN:
            offset += kPageHeight;
            break;
        case SB_THUMBTRACK:
            offset = static_cast<int>(pos);
            break;
        case SB_TOP:
            offset = 0;
            break;
        default:
            return;
    }
    ScrollTo(offset);
}

BOOL CParticipantWnd::OnMouseWheel(UINT, short delta, CPoint) {
    if (m_nState != kIdle || !m_scrollBar.GetSafeHwnd() || !m_scrollBar.IsWindowVisible())
        return FALSE;
    ScrollTo(m_nScrollOffset - (delta / WHEEL_DELTA) * kFaceHeight);
    return TRUE;
}
