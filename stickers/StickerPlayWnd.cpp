/*
 * Plays one sticker picture in a click-through, colour-keyed popup driven by window timers.
 * LoadSticker takes an effect number from the file name and the format from the file;
 * StartAnimation then arms the effect timer for a PNG or the frame timer for a GIF. Each tick
 * draws into an off-screen frame and copies it to the window. A PNG effect is a small state
 * machine: a painter moves the picture and raises m_nPhase, and StepEffect uses the phase to end,
 * hold or pass on to another effect. Reset must run before a load, because a failed load relies on
 * the cleared format.
 */
#include "stickers/StickerPlayWnd.h"

#include <algorithm>
#include <cwctype>

#include "platform/gdi/Bitmap.h"
#include "platform/gdi/Dc.h"
#include "platform/windows/WindowDcs.h"
#include "platform/windows/WinUser.h"

namespace {

constexpr int kEffectCount = 32;
// Where a GIF's frames are drawn.
constexpr int kGifLeft = 30;
// The first tick of a PNG effect.
constexpr UINT kFirstTickMs = 20;
// A GIF plays this often.
constexpr int kGifLoops = 2;

// The -1 set by Reset and by failed loads falls outside the range too, so it means nothing to
// play.
bool IsEffect(int effect) {
    return effect >= 0 && effect < kEffectCount;
}

}  // namespace

IMPLEMENT_DYNAMIC(CStickerPlayWnd, CWnd)

BEGIN_MESSAGE_MAP(CStickerPlayWnd, CWnd)
ON_WM_CREATE()
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_WM_TIMER()
ON_WM_DESTROY()
END_MESSAGE_MAP()

CStickerPlayWnd::CStickerPlayWnd() = default;
CStickerPlayWnd::~CStickerPlayWnd() = default;

// Takes the digits after the last dot before .png: smile.12.png gives 12. With no digits there, or
// no .png in the path, the result is 0, which is a real effect and not an error mark.
int CStickerPlayWnd::ParseEffectNumber(const std::wstring& path) {
    const std::size_t png = path.find(L".png");
    const std::wstring head = png == std::wstring::npos ? std::wstring() : path.substr(0, png);
    const std::size_t dot = head.rfind(L'.');
    const std::wstring tail = dot == std::wstring::npos ? head : head.substr(dot + 1);
    int number = 0;
    for (wchar_t c : tail) {
        if (c < L'0' || c > L'9')
            break;
        // Any number past the last effect plays nothing; a long run of digits must not overflow.
        number = std::min(number * 10 + (c - L'0'), 1000000);
    }
    return number;
}

// The window is sized once, for the effect in the file name, and keeps that size when one effect
// passes on to another, so it has to suit the followers too. Effect 17 gets 300 by 222, effect 20
// gets 300 by 192 and effect 5 gets 202 by 142.
SIZE CStickerPlayWnd::EffectWindowSize(int effect) {
    int width = 202;
    if (effect == 11 || effect == 17 || effect == 20 || effect == 29 || effect == 30)
        width = 300;
    int height = 142;
    if (effect == 17)
        height += 80;
    else if (effect == 1 || effect == 2 || effect == 9 || effect == 11 || effect == 12 || effect == 14 ||
             effect == 16 || (effect >= 18 && effect <= 29))
        height += 50;
    return SIZE{width, height};
}

int CStickerPlayWnd::OnCreate(LPCREATESTRUCT createStruct) {
    if (CWnd::OnCreate(createStruct) == -1)
        return -1;
    // Layered together with transparent lets mouse input through to the window below; the colour
    // key then makes pixels of that colour invisible.
    ModifyStyleEx(0, WS_EX_LAYERED | WS_EX_TRANSPARENT);
    SetLayeredWindowAttributes(kColorKey, 0, LWA_COLORKEY);
    return 0;
}

// The paint DC has to be created even though nothing is drawn, because it validates the window;
// without it WM_PAINT would keep coming.
void CStickerPlayWnd::OnPaint() {
    // Frames are drawn on the ticks only.
    CPaintDC dc(this);
}

BOOL CStickerPlayWnd::OnEraseBkgnd(CDC*) {
    return FALSE;
}

void CStickerPlayWnd::OnDestroy() {
    CWnd::OnDestroy();
    // m_hWnd is still set here, so Reset can kill the timers as well as free the pictures.
    Reset();
}

void CStickerPlayWnd::Reset() {
    // Only a shown window has anything to clear; one being destroyed has been hidden already.
    if (m_hWnd && IsWindowVisible()) {
        RECT client{};
        GetClientRect(&client);
        Gdiplus::Graphics g(m_hWnd);
        Gdiplus::SolidBrush key(Gdiplus::Color(255, GetRValue(kColorKey), GetGValue(kColorKey), GetBValue(kColorKey)));
        g.FillRectangle(&key, 0, 0, static_cast<INT>(client.right), static_cast<INT>(client.bottom));
    }
    if (m_hWnd) {
        KillTimer(kEffectTimer);
        KillTimer(kFrameTimer);
        KillTimer(kHoldTimer);
    }
    m_frameDimensions.clear();
    m_pPrepared.reset();
    m_frameDelays.clear();
    // This also releases the sticker file, which GDI+ keeps locked while the image object exists.
    m_pLoaded.reset();
    m_format = Format::None;
    m_nCurrentFrame = 0;
    m_nFrameCount = 0;
    m_nLoops = 0;
    m_nEffect = -1;
    m_x = 0;
    m_y = 0;
    m_bMoveRight = 1;
    m_bGrow = 1;
    m_nPhase = 1;
    m_nSubStep = 0;
    m_opacity = 1.0f;
    m_nInterval = 0;
}

void CStickerPlayWnd::LoadSticker(const std::wstring& path) {
    const int effect = ParseEffectNumber(path);
    m_nEffect = effect;
    const SIZE size = EffectWindowSize(effect);
    MoveWindow(0, 0, size.cx, size.cy);
    CenterWindow(m_pOwner);
    // Shown without taking the activation, so typing in the chat window goes on while the sticker plays.
    ShowWindow(SW_SHOWNOACTIVATE);

    std::unique_ptr<Gdiplus::Image> loaded(Gdiplus::Image::FromFile(path.c_str()));
    if (!loaded || loaded->GetLastStatus() != Gdiplus::Ok || loaded->GetWidth() == 0 || loaded->GetHeight() == 0) {
        // m_format stays at the None set by Reset, so StartAnimation hides the window that was
        // shown above.
        m_nEffect = -1;
        return;
    }
    Gdiplus::PixelFormat format = loaded->GetPixelFormat();
    // A drawing surface cannot be indexed.
    if (format & PixelFormatIndexed)
        format = PixelFormat32bppARGB;
    // The PNG painters draw from this square copy, so their coordinates do not depend on the size
    // of the file.
    m_pPrepared = std::make_unique<Gdiplus::Bitmap>(kPictureSize, kPictureSize, format);
    {
        Gdiplus::Graphics g(m_pPrepared.get());
        g.SetInterpolationMode(Gdiplus::InterpolationModeHighQualityBicubic);
        g.SetSmoothingMode(Gdiplus::SmoothingModeHighQuality);
        g.DrawImage(loaded.get(), 0, 0, kPictureSize, kPictureSize);
    }
    m_pLoaded = std::move(loaded);

    GUID raw{};
    m_pLoaded->GetRawFormat(&raw);
    // GDI+ reports the format it decoded, so a GIF named .png still plays as a GIF.
    if (raw == Gdiplus::ImageFormatPNG) {
        m_format = Format::Png;
        // A number of 32 or more gets no start values; the first tick then finds no effect and
        // hides the window.
        if (IsEffect(effect))
            SetEffectStart(effect);
    } else if (raw == Gdiplus::ImageFormatGIF) {
        m_format = Format::Gif;
        m_nEffect = -1;
        const UINT count = m_pLoaded->GetFrameDimensionsCount();
        if (count > 0) {
            m_frameDimensions.resize(count);
            m_pLoaded->GetFrameDimensionsList(m_frameDimensions.data(), count);
            m_nFrameCount = static_cast<int>(m_pLoaded->GetFrameCount(&m_frameDimensions[0]));
        }
    } else {
        m_nEffect = -1;
    }
}

void CStickerPlayWnd::SetEffectStart(int effect) {
    struct Start {
        int x, y, interval;
        float angle;
        bool hasAngle, noCentring;
    };
    constexpr int W = kPictureSize, H = kPictureSize;
    // Indexed by effect number, so the row order matters. Only the row of the effect in the file
    // name is read, so a pre-step's row has to carry what its successor needs: rows 18 and 28 hold
    // the angle 10 from which the wobble of 16 starts.
    static const Start starts[kEffectCount] = {
        {30, H, 50, 0, false, false},        // 0 rise, then shake
        {30, 0, 80, 0, false, false},        // 1 pre-step to 23
        {30, 0, 115, 0, false, false},       // 2 bob
        {30, 0, 50, 0, false, false},        // 3 pre-step to 5
        {30, 0, 40, 0, false, false},        // 4 shake
        {30, 0, 200, 0, false, false},       // 5 blink
        {30, 0, 60, 0, false, false},        // 6 pre-step to 3
        {30, 0, 50, 0, true, false},         // 7 spin, then shake
        {30, H, 40, 0, false, false},        // 8 rise, then wobble
        {30, 0, 115, 0, false, false},       // 9 bob
        {30, 0, 100, 0, false, false},       // 10 pre-step to 4
        {-W / 2, -H, 40, 0, false, true},    // 11 hops right, then throb
        {30, 0, 20, 40, true, false},        // 12 rock
        {0, 0, 40, 0, false, false},         // 13 pre-step to 4
        {30, 8, 60, 0, false, false},        // 14 bounce and stretch
        {W, 0, 40, 0, false, false},         // 15 slide in, then blink
        {30, 0, 15, 10, true, false},        // 16 wobble
        {W + 50, -H, 40, 0, false, true},    // 17 hops left, then bob
        {30, 0, 15, 10, true, false},        // 18 pre-step to 16
        {30, 0, 110, 0, false, false},       // 19 pre-step to 2
        {W + 50, -20, 35, 0, false, false},  // 20 small hops left, then hold
        {30, 0, 50, 0, false, false},        // 21 swell and fade
        {30, 0, 15, 10, true, false},        // 22 wobble
        {30, 0, 50, 0, false, false},        // 23 throb
        {30, -H, 70, 0, false, false},       // 24 drop, then throb
        {30, 0, 100, 0, false, false},       // 25 bob, then hold
        {30, 0, 200, 0, false, false},       // 26 dip
        {30, 0, 90, 0, false, false},        // 27 swell and fade
        {30, 0, 20, 10, true, false},        // 28 pre-step to 16
        {W + 50, -H, 40, 0, false, true},    // 29 low hops left, then throb
        {-W / 2, 0, 300, 0, false, false},   // 30 lurch
        {30, 0, 90, 0, false, false},        // 31 fade pulse
    };
    // There is no range check here: the caller must have tested the number with IsEffect, and
    // m_pPrepared must exist.
    const Start& start = starts[effect];
    m_x = start.x;
    m_y = start.y;
    m_nInterval = start.interval;
    if (start.hasAngle)
        m_angle = start.angle;
    if (start.noCentring)
        m_bNoCentring = 1;
    m_nPhase = 1;
    m_width = static_cast<int>(m_pPrepared->GetWidth());
    m_height = static_cast<int>(m_pPrepared->GetHeight());
}

void CStickerPlayWnd::StartAnimation() {
    if (!m_hWnd)
        return;
    if (m_format == Format::Png) {
        SetTimer(kEffectTimer, kFirstTickMs, nullptr);
    } else if (m_format == Format::Gif) {
        m_frameDelays.clear();
        const UINT size = m_pLoaded->GetPropertyItemSize(PropertyTagFrameDelay);
        if (size >= sizeof(Gdiplus::PropertyItem)) {
            // The item is a header followed by its values in one block, so the buffer takes the
            // whole reported size and value points into it. The delays are copied out before the
            // buffer goes.
            std::vector<BYTE> buffer(size);
            auto* item = reinterpret_cast<Gdiplus::PropertyItem*>(buffer.data());
            if (m_pLoaded->GetPropertyItem(PropertyTagFrameDelay, size, item) == Gdiplus::Ok && item->value) {
                const auto* delays = static_cast<const LONG*>(item->value);
                m_frameDelays.assign(delays, delays + item->length / sizeof(LONG));
            }
        }
        if (m_nFrameCount <= 0 || m_frameDimensions.empty()) {
            Hide();
            return;
        }
        SetTimer(kFrameTimer, FrameDelayMs(m_nCurrentFrame), nullptr);
    } else {
        // Nothing will ever be drawn: the empty window goes out of the way.
        Hide();
    }
}

UINT CStickerPlayWnd::FrameDelayMs(int frame) const {
    // A frame without a delay of its own shows for the shortest time; a negative one is read as none.
    const LONG delay = frame >= 0 && frame < static_cast<int>(m_frameDelays.size()) ? m_frameDelays[frame] : 0;
    // GIF delays come in hundredths of a second: 12 becomes 120 ms.
    return static_cast<UINT>(std::max<LONG>(delay, 0)) * 10;
}

void CStickerPlayWnd::Hide() {
    // Has to come before the hiding, because Reset paints the key colour only on a visible window;
    // otherwise the last frame could show again at the next start.
    Reset();
    ShowWindow(SW_HIDE);
}

void CStickerPlayWnd::OnTimer(UINT_PTR id) {
    RECT client{};
    GetClientRect(&client);
    const int width = client.right - client.left;
    const int height = client.bottom - client.top;
    CClientDC screen(this);
    CDC memory;
    memory.CreateCompatibleDC(&screen);
    CBitmap frame;
    // At least 1 by 1, so a client without area still yields a bitmap to draw on.
    frame.CreateCompatibleBitmap(&screen, std::max(width, 1), std::max(height, 1));
    CBitmap* previous = memory.SelectObject(&frame);
    {
        Gdiplus::Graphics g(memory.m_hDC);
        Gdiplus::SolidBrush key(Gdiplus::Color(255, GetRValue(kColorKey), GetGValue(kColorKey), GetBValue(kColorKey)));
        // Whatever the painters leave untouched keeps the key colour and is therefore transparent.
        g.FillRectangle(&key, 0, 0, width, height);
        // The whole frame goes up in one copy, so the window never shows a half-drawn one.
        const auto present = [&] { screen.BitBlt(0, 0, width, height, &memory, 0, 0, SRCCOPY); };
        switch (id) {
            case kFrameTimer:
                StepFrame(g, present);
                break;
            case kHoldTimer:
                Hide();
                break;
            case kEffectTimer:
                StepEffect(g, present);
                break;
            default:
                break;
        }
    }
    // A bitmap cannot be deleted while it is selected into a DC, so the old one goes back first.
    memory.SelectObject(previous);
    frame.DeleteObject();
    memory.DeleteDC();
}

void CStickerPlayWnd::StepFrame(Gdiplus::Graphics& g, const std::function<void()>& present) {
    // Window timers repeat. Killing this one lets each frame set its own delay, and an early
    // return leaves none running.
    KillTimer(kFrameTimer);
    if (m_format != Format::Gif || !m_pLoaded || m_frameDimensions.empty())
        return;
    m_pLoaded->SelectActiveFrame(&m_frameDimensions[0], static_cast<UINT>(m_nCurrentFrame));
    ++m_nCurrentFrame;
    g.DrawImage(m_pLoaded.get(), kGifLeft, 0, kPictureSize, kPictureSize);
    present();
    if (m_nCurrentFrame < m_nFrameCount) {
        SetTimer(kFrameTimer, FrameDelayMs(m_nCurrentFrame), nullptr);
        return;
    }
    // One round is over. With 3 frames, ticks 3 and 6 get here; the second brings m_nLoops to 2
    // and hides the window.
    ++m_nLoops;
    m_nCurrentFrame = 0;
    if (m_nLoops >= kGifLoops) {
        Hide();
        return;
    }
    SetTimer(kFrameTimer, FrameDelayMs(0), nullptr);
}

void CStickerPlayWnd::EndAnimation() {
    KillTimer(kEffectTimer);
    Hide();
}

void CStickerPlayWnd::Hold(int ms) {
    // With no further effect tick the last frame stays on screen until the hold timer's tick hides
    // the window.
    KillTimer(kEffectTimer);
    m_nInterval = ms;
    SetTimer(kHoldTimer, static_cast<UINT>(ms), nullptr);
}

// A tick runs one case: the painter draws and advances the state, then the phase test picks what
// follows. A hand-off shows on the next tick: effect 6 turns into 3 on its first tick, into 5
// after another 220 ms, and the first blink comes 200 ms later.
void CStickerPlayWnd::StepEffect(Gdiplus::Graphics& g, const std::function<void()>& present) {
    KillTimer(kEffectTimer);
    if (m_format != Format::Png || !m_pPrepared || !IsEffect(m_nEffect)) {
        // Nothing to play: the window is cleared and goes out of the way.
        Hide();
        return;
    }
    // What comes after this tick: the next tick after the interval, unless an end test says otherwise.
    enum class Next { Tick, End, Hold, After };
    Next next = Next::Tick;
    int wait = 0;
    const auto paint = [&](void (CStickerPlayWnd::*painter)(Gdiplus::Graphics&)) {
        (this->*painter)(g);
        present();
    };
    switch (m_nEffect) {
        case 0:
            paint(&CStickerPlayWnd::PaintRise);
            if (m_nPhase == 2) {
                ContinueWith(4);
                m_nPhase = 1;
                m_nInterval = 25;
            }
            break;
        case 1:
            ContinueWith(23);
            // Starting at phase 0 instead of 1 gives the throb four swells before its end at phase
            // 4, where effect 23 on its own has three.
            m_nPhase = 0;
            m_nInterval = 40;
            break;
        case 2:
        case 9:
            paint(&CStickerPlayWnd::PaintBob);
            if (m_nPhase == 7)
                next = Next::End;
            break;
        case 3:
            ContinueWith(5);
            m_nSubStep = 0;
            m_nInterval = 200;
            break;
        case 4:
            paint(&CStickerPlayWnd::PaintShake);
            if (m_nPhase == 6)
                next = Next::End;
            break;
        case 5:
            paint(&CStickerPlayWnd::PaintBlink);
            if (m_nPhase == 5)
                next = Next::End;
            break;
        case 6:
            ContinueWith(3);
            m_nInterval = 220;
            break;
        case 7:
            paint(&CStickerPlayWnd::PaintSpin);
            if (m_nPhase == 3) {
                // Phase 3 means two full turns. The shake keeps the 50 ms interval of row 7, since
                // nothing here changes it.
                ContinueWith(4);
                m_nPhase = 1;
            }
            break;
        case 8:
            paint(&CStickerPlayWnd::PaintRiseMoveFirst);
            if (m_nPhase == 2) {
                ContinueWith(22);
                m_nPhase = 1;
                // Row 8 sets no angle, and the wobble turns round only at exactly 10 and -10.
                m_angle = 10;
                m_nInterval = 10;
            }
            break;
        case 10:
            ContinueWith(4);
            m_nPhase = 1;
            m_nInterval = 70;
            break;
        case 11:
            paint(&CStickerPlayWnd::PaintHopRight);
            if (m_nPhase == 3) {
                ContinueWith(23);
                m_nPhase = 0;
                // The 50 ms apply to one tick only; later ticks use the 40 ms still in
                // m_nInterval.
                next = Next::After;
                wait = 50;
            }
            break;
        case 12:
            paint(&CStickerPlayWnd::PaintRock);
            if (m_nPhase == 5)
                next = Next::End;
            break;
        case 13:
            ContinueWith(4);
            // Row 13 starts at x 0, so the shake first walks 15 ticks to x 30, where phase 1
            // begins; five swings follow.
            m_nPhase = 0;
            m_nInterval = 20;
            break;
        case 14:
            paint(&CStickerPlayWnd::PaintBounceStretch);
            if (m_nPhase == 4)
                next = Next::End;
            break;
        case 15:
            paint(&CStickerPlayWnd::PaintSlideLeft);
            if (m_nPhase == 2) {
                ContinueWith(5);
                // Phase 0 gives five blinks, against four when effect 5 runs on its own.
                m_nPhase = 0;
                m_nSubStep = 0;
                m_nInterval = 100;
            }
            break;
        case 16:
            paint(&CStickerPlayWnd::PaintWobble);
            if (m_nPhase == 5)
                next = Next::End;
            break;
        case 17:
            paint(&CStickerPlayWnd::PaintHopLeft);
            if (m_nPhase == 3) {
                ContinueWith(9);
                m_nPhase = 3;
                // A finished hop leaves sub-step 1, at which the bob would go up before it has
                // gone down. Phase 3 leaves four bobs until the end at 7.
                m_nSubStep = 0;
                m_nInterval = 90;
            }
            break;
        case 18:
        case 28:
            ContinueWith(16);
            break;
        case 19:
            ContinueWith(2);
            break;
        case 20:
            paint(&CStickerPlayWnd::PaintHopLeftSmall);
            if (m_nPhase == 4) {
                next = Next::Hold;
                wait = 1500;
            }
            break;
        case 21:
            paint(&CStickerPlayWnd::PaintSwellFade);
            if (m_nPhase == 4)
                next = Next::End;
            break;
        case 22:
            paint(&CStickerPlayWnd::PaintWobble);
            if (m_nPhase == 6)
                next = Next::End;
            break;
        case 23:
            paint(&CStickerPlayWnd::PaintThrob);
            if (m_nPhase == 4)
                next = Next::End;
            break;
        case 24:
            paint(&CStickerPlayWnd::PaintDrop);
            if (m_nPhase == 2) {
                ContinueWith(1);
                m_nPhase = 0;
                // The dropped picture stands still for a second; then effect 1 passes it on to the
                // throb.
                next = Next::After;
                wait = 1000;
            }
            break;
        case 25:
            paint(&CStickerPlayWnd::PaintBob);
            if (m_nPhase == 6) {
                next = Next::Hold;
                wait = 500;
            }
            break;
        case 26:
            paint(&CStickerPlayWnd::PaintDip);
            if (m_nPhase == 4)
                next = Next::End;
            break;
        case 27:
            paint(&CStickerPlayWnd::PaintSwellFade);
            if (m_nPhase == 3)
                next = Next::End;
            break;
        case 29:
            paint(&CStickerPlayWnd::PaintHopLeftLow);
            if (m_nPhase == 4) {
                ContinueWith(23);
                m_nPhase = 0;
                m_nInterval = 40;
            }
            break;
        case 30:
            paint(&CStickerPlayWnd::PaintLurch);
            if (m_nPhase == 4)
                next = Next::End;
            break;
        case 31:
            paint(&CStickerPlayWnd::PaintFadePulse);
            if (m_nPhase == 3)
                next = Next::End;
            break;
        default:
            break;
    }
    switch (next) {
        case Next::Tick:
            SetTimer(kEffectTimer, static_cast<UINT>(std::max(m_nInterval, 0)), nullptr);
            break;
        case Next::After:
            SetTimer(kEffectTimer, static_cast<UINT>(wait), nullptr);
            break;
        case Next::Hold:
            Hold(wait);
            break;
        case Next::End:
            EndAnimation();
            break;
    }
}

// Changes the number and nothing else. Position, size, angle, phase, sub-step and interval carry
// over, so a case must set whatever the next painter cannot take as it stands.
void CStickerPlayWnd::ContinueWith(int effect) {
    m_nEffect = effect;
}

// ---- Drawing forms ----

int CStickerPlayWnd::CentreOffset() const {
    // Effects 11, 17 and 29 set this, so the painter that follows their hops draws at the spot
    // where the last hop ended.
    if (m_bNoCentring)
        return 0;
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    // A client 192 high and a picture 100 high give 96 - 50 = 46. The result follows m_height, so
    // a growing picture also shifts up by half its growth.
    return static_cast<int>(client.bottom - client.top) / 2 - m_height / 2;
}

void CStickerPlayWnd::DrawPlain(Gdiplus::Graphics& g) {
    g.DrawImage(m_pPrepared.get(), m_x, m_y, m_width, m_height);
}

void CStickerPlayWnd::DrawCentred(Gdiplus::Graphics& g) {
    g.DrawImage(m_pPrepared.get(), m_x, CentreOffset() + m_y, m_width, m_height);
}

void CStickerPlayWnd::DrawRotated(Gdiplus::Graphics& g, float px, float py, bool centred) {
    Gdiplus::Matrix turn;
    // GDI+ applies the step added last first: the pivot moves to the origin, the picture turns
    // there, and the pivot moves back.
    turn.Translate(px, py);
    turn.Rotate(m_angle);
    turn.Translate(-px, -py);
    g.SetTransform(&turn);
    if (centred)
        DrawCentred(g);
    else
        DrawPlain(g);
    g.ResetTransform();
}

void CStickerPlayWnd::DrawWithOpacity(Gdiplus::Graphics& g, float opacity, bool centred) {
    Gdiplus::ColorMatrix matrix{};
    for (int i = 0; i < 5; ++i)
        matrix.m[i][i] = 1.0f;
    // The matrix is the identity except for the alpha factor: 0.5 halves the alpha of each pixel
    // and leaves the colours alone.
    matrix.m[3][3] = opacity;
    Gdiplus::ImageAttributes attributes;
    attributes.SetColorMatrix(&matrix, Gdiplus::ColorMatrixFlagsDefault, Gdiplus::ColorAdjustTypeBitmap);
    const float top = static_cast<float>(centred ? CentreOffset() + m_y : m_y);
    g.DrawImage(m_pPrepared.get(),
                Gdiplus::RectF(static_cast<float>(m_x), top, static_cast<float>(m_width), static_cast<float>(m_height)),
                0.0f, 0.0f, static_cast<float>(kPictureSize), static_cast<float>(kPictureSize), Gdiplus::UnitPixel,
                &attributes);
}

// ---- Painters ----

void CStickerPlayWnd::PaintRise(Gdiplus::Graphics& g) {
    // The rise ends only when m_y is exactly 0. Steps of 20 from the start height must therefore
    // land on 0 or on 2, which is pulled to 0 here; a changed start or step has to keep to that.
    if (m_y == 2)
        m_y = 0;
    DrawPlain(g);
    if (m_y != 0)
        m_y -= 20;
    else
        ++m_nPhase;
}

void CStickerPlayWnd::PaintRiseMoveFirst(Gdiplus::Graphics& g) {
    if (m_y == 2)
        m_y = 0;
    // Unlike PaintRise this moves before it draws, so the start position itself is not shown.
    if (m_y != 0)
        m_y -= 20;
    else
        ++m_nPhase;
    DrawPlain(g);
}

void CStickerPlayWnd::PaintShake(Gdiplus::Graphics& g) {
    // x runs from 30 to 40 and back in steps of 2, and each arrival at 30 counts. The first tick
    // at 30 already raises phase 1 to 2, so reaching 6 takes four swings of 10 ticks. Both turning
    // points are tested for equality, so x must stay even.
    if (m_x == 30) {
        ++m_nPhase;
        m_bMoveRight = 1;
    } else if (m_x == 40) {
        m_bMoveRight = 0;
    }
    DrawPlain(g);
    m_x += m_bMoveRight ? 2 : -2;
}

void CStickerPlayWnd::PaintBlink(Gdiplus::Graphics& g) {
    if (m_nSubStep == 0) {
        m_opacity = 0.7f;
        m_nSubStep = 1;
    } else if (m_nSubStep == 1) {
        ++m_nPhase;
        m_opacity = 1.0f;
        m_nSubStep = 0;
    }
    DrawWithOpacity(g, m_opacity, false);
}

void CStickerPlayWnd::PaintSpin(Gdiplus::Graphics& g) {
    // The equality is reliable because whole tens are exact in float. 36 ticks reach -360, and the
    // next one resets the angle and counts the turn.
    if (m_angle == -360.0f) {
        ++m_nPhase;
        m_angle = 0;
    } else {
        m_angle -= 10;
    }
    DrawRotated(g, static_cast<float>(m_x + m_width / 2), static_cast<float>(m_height / 2), false);
}

void CStickerPlayWnd::PaintBob(Gdiplus::Graphics& g) {
    DrawCentred(g);
    // A bob is two ticks, 10 down and 10 back, so m_y is where it began whenever the phase rises.
    if (m_nSubStep == 0) {
        m_y += 10;
        m_nSubStep = 1;
    } else if (m_nSubStep == 1) {
        m_y -= 10;
        ++m_nPhase;
        m_nSubStep = 0;
    }
}

void CStickerPlayWnd::PaintRock(Gdiplus::Graphics& g) {
    DrawRotated(g, static_cast<float>(m_x + m_width / 2), static_cast<float>(m_height / 2), true);
    // From 40 to -40 and back takes 16 ticks. The first tick counts at once, so phase 5 comes
    // after three full swings.
    if (m_angle == 40.0f) {
        ++m_nPhase;
        m_bMoveRight = 1;
    } else if (m_angle == -40.0f) {
        m_bMoveRight = 0;
    }
    m_angle += m_bMoveRight ? -10 : 10;
}

void CStickerPlayWnd::PaintWobble(Gdiplus::Graphics& g) {
    DrawRotated(g, static_cast<float>(m_x + m_width / 2), static_cast<float>(m_height), true);
    // Works like the rock but in steps of 2, so a swing takes 20 ticks. Effect 16 stops at phase 5
    // after three swings, effect 22 at phase 6 after four.
    if (m_angle == 10.0f) {
        ++m_nPhase;
        m_bMoveRight = 1;
    } else if (m_angle == -10.0f) {
        m_bMoveRight = 0;
    }
    m_angle += m_bMoveRight ? -2 : 2;
}

void CStickerPlayWnd::PaintBounceStretch(Gdiplus::Graphics& g) {
    DrawCentred(g);
    // Sub-step 5 is the largest size and 0 the original one; the direction turns at both. Five
    // steps add 25 to the width and take 25 from x, so the right edge stays put, and the five
    // steps back undo it exactly.
    if (m_nSubStep == 5) {
        ++m_nPhase;
        m_bGrow = 0;
    } else if (m_nSubStep == 0) {
        m_bGrow = 1;
    }
    const int sign = m_bGrow ? 1 : -1;
    m_x -= sign * 5;
    m_y -= sign * 8;
    m_width += sign * 5;
    m_height += sign * 5;
    m_nSubStep += sign;
}

void CStickerPlayWnd::PaintSlideLeft(Gdiplus::Graphics& g) {
    DrawPlain(g);
    // The slide stops at the first x below 20; with steps of 20 that is somewhere from 0 to 19.
    if (m_x < 20)
        m_nPhase = 2;
    else
        m_x -= 20;
}

void CStickerPlayWnd::PaintPulse(Gdiplus::Graphics& g, float fade) {
    DrawWithOpacity(g, m_opacity, true);
    if (m_nSubStep == 5) {
        ++m_nPhase;
        m_bGrow = 0;
    } else if (m_nSubStep == 0) {
        m_bGrow = 1;
    }
    // Width grows by 4 while x falls by 2, so the picture swells evenly to both sides. Vertically,
    // CentreOffset adds another 2 upwards to the 2 from m_y, so the bottom edge stays still; with
    // centring off, the picture grows about its middle.
    const int sign = m_bGrow ? 1 : -1;
    m_x -= sign * 2;
    m_y -= sign * 2;
    m_width += sign * 4;
    m_height += sign * 4;
    m_nSubStep += sign;
    // With a fade of 0.1 the opacity falls from 1.0 to 0.5 at full size and returns on the way
    // back; a fade of 0 leaves it unchanged.
    m_opacity -= static_cast<float>(sign) * fade;
}

void CStickerPlayWnd::PaintThrob(Gdiplus::Graphics& g) {
    PaintPulse(g, 0.0f);
}

void CStickerPlayWnd::PaintSwellFade(Gdiplus::Graphics& g) {
    PaintPulse(g, 0.1f);
}

void CStickerPlayWnd::PaintFadePulse(Gdiplus::Graphics& g) {
    DrawWithOpacity(g, m_opacity, true);
    // The same sub-step count as in PaintPulse, but it drives the opacity alone; size and position
    // stay.
    if (m_nSubStep == 5) {
        ++m_nPhase;
        m_bGrow = 0;
    } else if (m_nSubStep == 0) {
        m_bGrow = 1;
    }
    if (m_bGrow) {
        m_opacity -= 0.1f;
        ++m_nSubStep;
    } else {
        m_opacity += 0.1f;
        --m_nSubStep;
    }
}

void CStickerPlayWnd::PaintDrop(Gdiplus::Graphics& g) {
    // Mirrors PaintRise from above: steps of 20 have to land on 0 or on -2, or the drop would not
    // end.
    if (m_y == -2)
        m_y = 0;
    DrawCentred(g);
    if (m_y != 0)
        m_y += 20;
    else
        ++m_nPhase;
}

void CStickerPlayWnd::PaintDip(Gdiplus::Graphics& g) {
    // The low position shows at full opacity and the high one faded: the fade of the tick before is drawn.
    const float opacity = m_opacity;
    if (m_nSubStep == 0) {
        m_y += 25;
        m_nSubStep = 1;
        m_opacity = 0.7f;
    } else if (m_nSubStep == 1) {
        m_y -= 25;
        ++m_nPhase;
        m_nSubStep = 0;
        m_opacity = 1.0f;
    }
    DrawWithOpacity(g, opacity, false);
}

void CStickerPlayWnd::PaintLurch(Gdiplus::Graphics& g) {
    if (m_nSubStep == 0) {
        // The net gain grows each time: 25 - 15, 65 - 35 and 115 - 35 move x on by 10, 30 and 80
        // before phase 4 ends the effect.
        m_x += m_nPhase <= 1 ? 25 : (m_nPhase == 2 ? 65 : 115);
        m_nSubStep = 1;
    } else if (m_nSubStep == 1) {
        m_x -= m_nPhase <= 1 ? 15 : 35;
        ++m_nPhase;
        m_nSubStep = 0;
    }
    DrawPlain(g);
}

// Sub-step 0 lets the picture fall in until m_y reaches entryLimit; then a hop is two ticks up and
// two down. With hopStep 12 and sink 8, x moves by 12, 24, 24 and 12 while y changes by -12, -24,
// +32 and +20. A hop therefore travels 6 times hopStep sideways, here 72, and lands 2 times sink
// lower, here 16.
void CStickerPlayWnd::PaintHop(Gdiplus::Graphics& g, int direction, int entryLimit, int entryStep, int hopStep,
                               int sink) {
    DrawPlain(g);
    switch (m_nSubStep) {
        case 0:
            if (m_y < entryLimit) {
                m_y += entryStep;
            } else {
                m_nStep = 0;
                m_nSubStep = 1;
            }
            break;
        case 1:
            m_nStep += hopStep;
            m_x += direction * m_nStep;
            m_y -= m_nStep;
            if (m_nStep >= 2 * hopStep)
                m_nSubStep = 2;
            break;
        case 2:
            m_x += direction * m_nStep;
            m_y += m_nStep + sink;
            m_nStep -= hopStep;
            if (m_nStep <= 0) {
                ++m_nPhase;
                // Back to the upward part and not to the entry: the next hop starts where this one
                // landed, with m_nStep at 0 again.
                m_nSubStep = 1;
            }
            break;
        default:
            break;
    }
}

void CStickerPlayWnd::PaintHopRight(Gdiplus::Graphics& g) {
    PaintHop(g, 1, -40, 70, 12, 8);
}

void CStickerPlayWnd::PaintHopLeft(Gdiplus::Graphics& g) {
    PaintHop(g, -1, -40, 70, 10, 8);
}

void CStickerPlayWnd::PaintHopLeftSmall(Gdiplus::Graphics& g) {
    // Effect 20 starts at y -20, already past the limit of -40, so its first tick goes straight on
    // to hopping and the entry step of 20 is not used.
    PaintHop(g, -1, -40, 20, 6, 8);
}

void CStickerPlayWnd::PaintHopLeftLow(Gdiplus::Graphics& g) {
    // Each hop goes 36 to the left and lands only 6 lower, because the sink is 3; effect 29 makes
    // three of them.
    PaintHop(g, -1, -30, 80, 6, 3);
}
