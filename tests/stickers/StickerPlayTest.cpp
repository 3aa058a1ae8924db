// Sticker playback: the effect a file name asks for, the window each effect plays in, and the animation itself,
// driven tick by tick by a fake clock that fires whichever timer the window armed, so no test waits on real time.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QPainter>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "platform/windows/Afx.h"
#include "platform/windows/WindowInternal.h"
#include "stickers/StickerPlayThread.h"
#include "stickers/StickerPlayWnd.h"
#include "tests/support/GifBytes.h"
#include "tests/support/TempHome.h"
#include "tests/support/WindowTesting.h"

struct StickerPlayProbe {
    static int Effect(const CStickerPlayWnd& w) { return w.m_nEffect; }
    static int X(const CStickerPlayWnd& w) { return w.m_x; }
    static int Y(const CStickerPlayWnd& w) { return w.m_y; }
    static int Phase(const CStickerPlayWnd& w) { return w.m_nPhase; }
    static float Angle(const CStickerPlayWnd& w) { return w.m_angle; }
    static int Width(const CStickerPlayWnd& w) { return w.m_width; }
    static float Opacity(const CStickerPlayWnd& w) { return w.m_opacity; }
};

namespace {

using P = StickerPlayProbe;

constexpr QRgb kPictureColour = 0xFF2060D0;
constexpr unsigned kKeyRgb = 0xF2F2F2;

// One tick as the fake clock ran it: when, which timer, the effect that ran and the animation as the tick left it
// (put back to its start by the tick that ends it).
struct Tick {
    int at;
    UINT_PTR timer;
    int ran;
    int effect, x, y, phase;
    float angle;
    bool ended;
    int width;
    float opacity;
};

// The timer the window has armed (it never arms two at once), as (id, period in ms).
std::optional<std::pair<UINT_PTR, int>> ArmedTimer(HWND hwnd) {
    std::optional<std::pair<UINT_PTR, int>> armed;
    const platform::detail::WindowRecord* rec = platform::detail::FindLive(hwnd);
    if (!rec)
        return armed;
    for (const auto& [id, timer] : rec->timers) {
        if (!timer.timer || !timer.timer->isActive())
            continue;
        EXPECT_FALSE(armed) << "two timers armed at once";
        armed = std::make_pair(id, timer.timer->interval());
    }
    return armed;
}

class StickerPlayTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_owner.CreateEx(0, AfxRegisterWndClass(0), L"owner", WS_POPUP | WS_VISIBLE, 300, 200, 500, 400,
                                     nullptr, nullptr));
    }
    void TearDown() override {
        m_thread.reset();
        m_owner.DestroyWindow();
    }

    std::wstring Png(const std::string& name) {
        QImage image(60, 60, QImage::Format_ARGB32);
        image.fill(kPictureColour);
        const std::filesystem::path path = m_home.Root() / name;
        EXPECT_TRUE(image.save(QString::fromStdString(path.string()), "PNG"));
        return path.wstring();
    }
    std::wstring File(const std::string& name, const QByteArray& bytes) {
        const std::filesystem::path path = m_home.Root() / name;
        std::ofstream(path, std::ios::binary).write(bytes.constData(), bytes.size());
        return path.wstring();
    }
    // Starts playing as the player thread does when it starts, without waiting for its queue.
    CStickerPlayWnd& Play(const std::wstring& path) {
        m_thread = std::make_unique<CStickerPlayThread>();
        m_thread->SetSticker(std::make_unique<std::wstring>(path), &m_owner);
        m_thread->InitInstance();
        EXPECT_NE(m_thread->GetPlayWnd(), nullptr);
        return *m_thread->GetPlayWnd();
    }
    // Fires the armed timers in turn on a fake clock until none is armed (or the guard runs out).
    std::vector<Tick> Run(CStickerPlayWnd& w, int guard = 2000) {
        std::vector<Tick> ticks;
        int now = 0;
        while (guard-- > 0) {
            const auto armed = ArmedTimer(w.m_hWnd);
            if (!armed)
                break;
            now += armed->second;
            const int ran = P::Effect(w);
            w.SendMessage(WM_TIMER, armed->first, 0);
            ticks.push_back({now, armed->first, ran, P::Effect(w), P::X(w), P::Y(w), P::Phase(w), P::Angle(w),
                             !w.IsWindowVisible(), P::Width(w), P::Opacity(w)});
        }
        EXPECT_GT(guard, 0) << "the animation never ended";
        return ticks;
    }
    // The last frame the window copied up.
    static QImage Shown(const CStickerPlayWnd& w) { return platform::detail::FindLive(w.m_hWnd)->surface; }
    static CRect WindowRect(const CWnd& w) {
        CRect r;
        w.GetWindowRect(&r);
        return r;
    }

    TempHome m_home;
    CWnd m_owner;
    std::unique_ptr<CStickerPlayThread> m_thread;
};

}  // namespace

TEST(StickerEffectNumber, IsTheNumberAfterTheLastDotBeforePng) {
    struct Case {
        const wchar_t* path;
        int effect;
    };
    const Case cases[] = {
        {L"/home/u/sticker/inza/inza_03.7.png", 7},
        {L"/s/monster.12.png", 12},
        {L"/s/plain.png", 0},
        {L"/s/no_extension", 0},
        {L"/s/dance.gif", 0},
        {L"/s/x.3b.png", 3},
        {L"/s/x.b3.png", 0},
        {L"/s/x.31.png", 31},
        {L"/s/x.32.png", 32},
        {L"/s/x.99999999999999999999.png", 1000000},  // far outside, without overflowing
        {L"/s.5/x.png", 5},                           // the last dot before ".png", wherever it is
        {L"/s/a.png.9.png", 0},                       // cut at the first ".png"
        {L"/s/x.7.PNG", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CStickerPlayWnd::ParseEffectNumber(c.path), c.effect) << c.path;
}

// Each effect plays in its own size, centred on the chat window, as a click-through colour-keyed pop-up.
TEST_F(StickerPlayTest, WindowTakesTheEffectsSizeCentredOnTheChatWindow) {
    struct Case {
        const char* name;
        int width, height;
    };
    const Case cases[] = {
        {"a.png", 202, 142},    {"a.7.png", 202, 142},  {"a.4.png", 202, 142},  {"a.17.png", 300, 222},
        {"a.11.png", 300, 192}, {"a.20.png", 300, 192}, {"a.29.png", 300, 192}, {"a.30.png", 300, 142},
        {"a.1.png", 202, 192},  {"a.14.png", 202, 192}, {"a.18.png", 202, 192}, {"a.13.png", 202, 142},
        {"a.31.png", 202, 142},
    };
    const CRect owner = WindowRect(m_owner);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CStickerPlayWnd& w = Play(Png(c.name));
        const CRect r = WindowRect(w);
        EXPECT_EQ(r.Width(), c.width);
        EXPECT_EQ(r.Height(), c.height);
        EXPECT_EQ(r.left + r.Width() / 2, owner.left + owner.Width() / 2);
        EXPECT_EQ(r.top + r.Height() / 2, owner.top + owner.Height() / 2);
        EXPECT_TRUE(w.IsWindowVisible());
        EXPECT_EQ(w.GetExStyle() & (WS_EX_LAYERED | WS_EX_TRANSPARENT), DWORD(WS_EX_LAYERED | WS_EX_TRANSPARENT));
        COLORREF key = 0;
        DWORD flags = 0;
        ASSERT_TRUE(::GetLayeredWindowAttributes(w.m_hWnd, &key, nullptr, &flags));
        EXPECT_EQ(key, RGB(242, 242, 242));
        EXPECT_TRUE(flags & LWA_COLORKEY);
        EXPECT_EQ(::GetWindow(w.m_hWnd, GW_OWNER), m_owner.m_hWnd);
    }
}

TEST_F(StickerPlayTest, EffectSevenSpinsAnticlockwiseTwiceThenShakesFourTimesAndHides) {
    CStickerPlayWnd& w = Play(Png("spin.7.png"));
    const std::vector<Tick> ticks = Run(w);
    ASSERT_FALSE(ticks.empty());
    EXPECT_EQ(ticks[0].at, 20) << "the first tick comes after 20 ms";

    // The spin: the angle falls by 10 to -360, the next tick draws upright again and counts the turn; twice.
    std::vector<float> angles;
    std::size_t i = 0;
    for (; i < ticks.size() && ticks[i].ran == 7; ++i) {
        angles.push_back(ticks[i].angle);
        if (i > 0)
            EXPECT_EQ(ticks[i].at - ticks[i - 1].at, 50);
    }
    std::vector<float> expected;
    for (int turn = 0; turn < 2; ++turn) {
        for (int angle = -10; angle >= -360; angle -= 10)
            expected.push_back(float(angle));
        expected.push_back(0.0f);
    }
    EXPECT_EQ(angles, expected);
    ASSERT_LT(i, ticks.size());
    EXPECT_EQ(ticks[i - 1].effect, 4) << "the tick after the second turn hands over to the shake";

    // The shake, at the same pace, between x 30 and 40: four times back to 30, and the fifth start ends it.
    int returns = 0, lowest = 30, highest = 30;
    for (; i < ticks.size(); ++i) {
        EXPECT_EQ(ticks[i].ran, 4);
        EXPECT_EQ(ticks[i].at - ticks[i - 1].at, 50);
        if (ticks[i].ended)
            break;
        lowest = std::min(lowest, ticks[i].x);
        highest = std::max(highest, ticks[i].x);
        returns += ticks[i].x == 30;
    }
    EXPECT_EQ(i, ticks.size() - 1) << "the animation ends with the shake";
    EXPECT_EQ(lowest, 30);
    EXPECT_EQ(highest, 40);
    EXPECT_EQ(returns, 4);
    EXPECT_FALSE(w.IsWindowVisible());
    EXPECT_FALSE(ArmedTimer(w.m_hWnd));
}

// Each motion keeps within its own bounds (over the ticks before the one that ends it) and every effect ends with
// the window hidden and no timer left.
TEST_F(StickerPlayTest, EveryEffectMovesWithinItsBoundsAndEnds) {
    enum Field { X, Y, Width, Angle, Opacity };
    struct Case {
        int effect;
        Field field;
        float lowest, highest;
    };
    const Case cases[] = {
        {12, Angle, -40, 40},    // rocks between 40 degrees either way
        {16, Angle, -10, 10},    // wobbles
        {23, Width, 142, 162},   // throbs by 4 pixels a step, five steps
        {14, Width, 142, 167},   // stretches by 5 a step
        {14, Y, -32, 8},         // bouncing up by 8 a step from 8
        {21, Opacity, 0.5f, 1},  // fades while it swells
        {31, Opacity, 0.5f, 1},  // fades in place
        {26, Y, 0, 25},          // dips by 25
        {30, X, -61, 84},        // lurches right in three growing steps
        {2, Y, 0, 10},           // bobs
    };
    // Every effect comes to an end, in the time its chain takes, and the listed ones keep within their bounds.
    for (int effect = 0; effect < 32; ++effect) {
        SCOPED_TRACE(testing::Message() << "effect " << effect);
        CStickerPlayWnd& w = Play(Png("e." + std::to_string(effect) + ".png"));
        const std::vector<Tick> ticks = Run(w);
        ASSERT_GE(ticks.size(), 2u);
        EXPECT_TRUE(ticks.back().ended);
        EXPECT_FALSE(w.IsWindowVisible());
        if (effect == 23)
            EXPECT_EQ(ticks.back().at, 20 + 25 * 50) << "out in five steps, then in and out twice, 50 ms a step";
        for (const Case& c : cases) {
            if (c.effect != effect)
                continue;
            SCOPED_TRACE(testing::Message() << "field " << c.field);
            float lowest = 1e9f, highest = -1e9f;
            for (std::size_t i = 0; i + 1 < ticks.size(); ++i) {
                const Tick& t = ticks[i];
                if (t.ran != effect)
                    continue;
                const float v = c.field == X       ? float(t.x)
                                : c.field == Y     ? float(t.y)
                                : c.field == Width ? float(t.width)
                                : c.field == Angle ? t.angle
                                                   : t.opacity;
                lowest = std::min(lowest, v);
                highest = std::max(highest, v);
            }
            EXPECT_NEAR(lowest, c.lowest, 1e-4);
            EXPECT_NEAR(highest, c.highest, 1e-4);
        }
    }
}

// A frame shows the picture on the key colour: see-through around it, drawn where the effect puts it.
TEST_F(StickerPlayTest, EachTickShowsOneWholeFrameOnTheKeyColour) {
    CStickerPlayWnd& w = Play(Png("shake.4.png"));
    w.SendMessage(WM_TIMER, CStickerPlayWnd::kEffectTimer, 0);
    const QImage frame = Shown(w);
    testing_support::SaveGrab(frame, "sticker-play-shake-frame");
    ASSERT_EQ(frame.size(), QSize(202, 142));
    // Drawn at x 30 (the tick moved it on to 32 afterwards).
    EXPECT_EQ(testing_support::RgbAt(frame, 10, 70), kKeyRgb);
    EXPECT_EQ(testing_support::RgbAt(frame, 32, 70), kPictureColour & 0xFFFFFF);
    EXPECT_EQ(testing_support::RgbAt(frame, 170, 70), kPictureColour & 0xFFFFFF);
    EXPECT_EQ(testing_support::RgbAt(frame, 190, 70), kKeyRgb);
}

TEST_F(StickerPlayTest, WithoutANumberTheStickerRisesFromTheBottomThenShakes) {
    CStickerPlayWnd& w = Play(Png("plain.png"));
    const std::vector<Tick> ticks = Run(w);
    std::vector<int> rise;
    std::size_t i = 0;
    for (; i < ticks.size() && ticks[i].ran == 0; ++i)
        rise.push_back(ticks[i].y);
    // From the bottom edge up by 20 each tick; at 2 it snaps to 0 and hands over to the shake.
    EXPECT_EQ(rise, (std::vector<int>{122, 102, 82, 62, 42, 22, 2, 0}));
    ASSERT_LT(i, ticks.size());
    EXPECT_EQ(ticks[i].ran, 4);
    EXPECT_EQ(ticks[i].at - ticks[i - 1].at, 25) << "the shake after a rise runs at 25 ms";
    EXPECT_TRUE(ticks.back().ended);
    EXPECT_EQ(ticks.back().ran, 4);
}

TEST_F(StickerPlayTest, EffectSeventeenFallsInHopsLeftTwiceAndBobsWhereTheHopsEnded) {
    CStickerPlayWnd& w = Play(Png("hop.17.png"));
    const std::vector<Tick> ticks = Run(w);
    std::size_t i = 0;
    int phase = 1;
    std::vector<int> landings;  // x where each hop ended
    for (; i < ticks.size() && ticks[i].ran == 17; ++i) {
        if (ticks[i].phase != phase) {
            phase = ticks[i].phase;
            landings.push_back(ticks[i].x);
        }
    }
    // From x 192 near the right edge, each hop six hop steps of 10 to the left.
    EXPECT_EQ(landings, (std::vector<int>{132, 72}));
    int bobTicks = 0;
    for (; i < ticks.size(); ++i) {
        EXPECT_EQ(ticks[i].ran, 9);
        ++bobTicks;
        if (ticks[i].ended)
            break;
        EXPECT_EQ(ticks[i].x, 72);
        // Not centred: it bobs between the height the hops left it at and 10 below.
        EXPECT_TRUE(ticks[i].y == 30 || ticks[i].y == 40) << ticks[i].y;
    }
    EXPECT_EQ(bobTicks, 8) << "four bobs, down and up";
    EXPECT_FALSE(w.IsWindowVisible());
}

TEST_F(StickerPlayTest, EffectTwentyHopsThreeTimesHoldsStillForOneAndAHalfSecondsThenHides) {
    CStickerPlayWnd& w = Play(Png("small.20.png"));
    const std::vector<Tick> ticks = Run(w);
    ASSERT_GE(ticks.size(), 2u);
    const Tick& hold = ticks.back();
    const Tick& last = ticks[ticks.size() - 2];
    EXPECT_EQ(last.phase, 4) << "three hops";
    EXPECT_EQ(last.x, 192 - 3 * 36);
    EXPECT_EQ(hold.timer, CStickerPlayWnd::kHoldTimer);
    EXPECT_EQ(hold.at - last.at, 1500);
    EXPECT_FALSE(w.IsWindowVisible());
}

TEST_F(StickerPlayTest, AnAnimatedGifPlaysItsFramesTwiceEachAfterItsOwnDelay) {
    // Red, green and blue frames of 10, 20 and 30 hundredths of a second.
    CStickerPlayWnd& w = Play(File("dance.gif", vorbel_test::AnimatedGif({10, 20, 30})));
    const unsigned colours[] = {0xFF0000, 0x00FF00, 0x0000FF};
    int now = 0;
    for (int loop = 0; loop < 2; ++loop) {
        for (int frame = 0; frame < 3; ++frame) {
            SCOPED_TRACE(testing::Message() << "loop " << loop << " frame " << frame);
            const auto armed = ArmedTimer(w.m_hWnd);
            ASSERT_TRUE(armed);
            EXPECT_EQ(armed->first, CStickerPlayWnd::kFrameTimer);
            EXPECT_EQ(armed->second, (frame + 1) * 100);
            now += armed->second;
            w.SendMessage(WM_TIMER, armed->first, 0);
            if (loop == 1 && frame == 2)
                break;
            const QImage shown = Shown(w);
            // Drawn into (30, 0, 142, 142).
            EXPECT_EQ(testing_support::RgbAt(shown, 100, 70), colours[frame]);
            EXPECT_EQ(testing_support::RgbAt(shown, 10, 70), kKeyRgb);
        }
    }
    EXPECT_EQ(now, 1200);
    EXPECT_FALSE(w.IsWindowVisible()) << "hidden right after the second showing of the last frame";
    EXPECT_FALSE(ArmedTimer(w.m_hWnd));
}

// Nothing to play: no timer runs and the empty window goes out of the way.
TEST_F(StickerPlayTest, APictureThatCannotPlayStartsNoAnimationAndHides) {
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    QByteArray jpeg;
    {
        QImage image(8, 8, QImage::Format_RGB32);
        image.fill(Qt::red);
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "JPG");
    }
    const Case cases[] = {
        {"broken.3.png", QByteArray("not a picture")},
        {"photo.3.png", jpeg},
        {"missing", QByteArray()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::wstring path = c.bytes.isEmpty() ? (m_home.Root() / c.name).wstring() : File(c.name, c.bytes);
        CStickerPlayWnd& w = Play(path);
        EXPECT_FALSE(ArmedTimer(w.m_hWnd));
        EXPECT_FALSE(w.IsWindowVisible());
    }
    // An effect number past the last one: the first tick draws nothing and ends.
    CStickerPlayWnd& w = Play(Png("far.40.png"));
    const std::vector<Tick> ticks = Run(w);
    ASSERT_EQ(ticks.size(), 1u);
    EXPECT_EQ(ticks[0].at, 20);
    EXPECT_FALSE(w.IsWindowVisible());
}

namespace {

// A window with a plain background, standing in for the chat window under a playing sticker.
class BackdropWnd : public CWnd {
protected:
    afx_msg void OnPaint() {
        CPaintDC dc(this);
        CRect client;
        GetClientRect(&client);
        dc.FillSolidRect(client, RGB(0xDD, 0xE8, 0xF4));
        dc.FillSolidRect(CRect(20, 20, client.right - 20, 60), RGB(0xFF, 0xFF, 0xFF));
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(BackdropWnd, CWnd)
ON_WM_PAINT()
END_MESSAGE_MAP()

}  // namespace

// Not a test: plays a sticker over a window on the real clock for a person (or a screenshot) to look at, for
// VORBEL_SHOW_MS milliseconds, with the effect VORBEL_STICKER_EFFECT (12 when unset). "...Helper" suites are left
// out of the discovered tests.
TEST(StickerPlayScreenHelper, PlaysAStickerOverAWindow) {
    if (!qEnvironmentVariableIsSet("VORBEL_SHOW_MS"))
        GTEST_SKIP() << "shows a playing sticker only when asked to";
    TempHome home;
    QImage picture(142, 142, QImage::Format_ARGB32);
    picture.fill(Qt::transparent);
    {
        QPainter p(&picture);
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(QColor(0xFF, 0xC8, 0x30));
        p.setPen(QPen(QColor(0x70, 0x48, 0x10), 4));
        p.drawEllipse(QRectF(8, 8, 126, 126));
        p.setBrush(QColor(0x30, 0x20, 0x10));
        p.drawEllipse(QRectF(44, 48, 14, 20));
        p.drawEllipse(QRectF(84, 48, 14, 20));
        p.setBrush(Qt::NoBrush);
        p.drawArc(QRectF(40, 60, 62, 46), 200 * 16, 140 * 16);
    }
    const QByteArray effect = qgetenv("VORBEL_STICKER_EFFECT");
    const std::string name = "smile." + (effect.isEmpty() ? std::string("12") : effect.toStdString()) + ".png";
    const std::filesystem::path path = home.Root() / name;
    ASSERT_TRUE(picture.save(QString::fromStdString(path.string()), "PNG"));

    BackdropWnd owner;
    ASSERT_TRUE(owner.CreateEx(0, AfxRegisterWndClass(0), L"chat", WS_POPUP | WS_VISIBLE, 200, 150, 600, 400, nullptr,
                               nullptr));
    auto* player = new CStickerPlayThread;
    player->SetSticker(std::make_unique<std::wstring>(path.wstring()), &owner);
    ASSERT_TRUE(player->CreateThread());
    const DWORD id = player->m_nThreadID;
    testing_support::Pump(qEnvironmentVariableIntValue("VORBEL_SHOW_MS"));
    ::PostThreadMessageW(id, UWM_THREAD_STOP, 0, 0);
    ::PostThreadMessageW(id, WM_QUIT, 0, 0);
    testing_support::WaitFor([&] { return AfxFindUiThread(id) == nullptr; });
    owner.DestroyWindow();
}
