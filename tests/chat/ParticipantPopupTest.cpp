// The participant pop-up: its size by the number of faces, the fade-in with the faces flying to their places, the
// fade-out on deactivation, scrolling, and its UI thread that copies what it shows, closes the window on a click and
// ends at WM_QUIT.
#include <gtest/gtest.h>

#include "chat/ParticipantThread.h"
#include "chat/ParticipantWnd.h"
#include "core/MyInfo.h"
#include "messaging/BuddyFlags.h"
#include "messaging/BuddyMngr.h"
#include "messaging/ChatRoomMngr.h"
#include "tests/support/WindowTesting.h"
#include "ui/GroupListEntry.h"

using namespace testing_support;

namespace {

std::unique_ptr<Gdiplus::Bitmap> Picture(Gdiplus::ARGB color) {
    auto bitmap = std::make_unique<Gdiplus::Bitmap>(46, 46, PixelFormat32bppARGB);
    Gdiplus::Graphics g(bitmap.get());
    g.Clear(Gdiplus::Color(color));
    return bitmap;
}

// A pop-up made directly, with its timers driven by the test.
struct Popup {
    explicit Popup(int faces) {
        // One bitmap serves all the faces and is freed when the constructor returns, before any
        // test ticks or paints the window.
        auto picture = Picture(0xFF3366CC);
        for (int i = 0; i < faces; ++i)
            wnd.AddFace(picture.get(), L"이름" + std::to_wstring(i));
        const int anchor[4] = {300, 200, 200, 200};
        created = wnd.CreatePopup(L"방 제목", anchor, nullptr, 100, 0) != FALSE;
    }
    CRect Client() {
        CRect r;
        wnd.GetClientRect(&r);
        return r;
    }
    int Opacity() const {
        // Stays 0 if the call fails, for instance once the window has closed itself.
        BYTE alpha = 0;
        ::GetLayeredWindowAttributes(wnd.m_hWnd, nullptr, &alpha, nullptr);
        return alpha;
    }
    // SendMessage runs the timer handler before it returns, so a test can read opacity and
    // positions right after the tick without waiting for a real timer.
    void FadeInTick() { wnd.SendMessage(WM_TIMER, CParticipantWnd::kFadeInTimer, 0); }
    // Forty ticks are the limit, so a fade that does not end cannot hang the test; a caller that
    // depends on the idle state has to check it afterwards.
    void FinishFadeIn() {
        for (int i = 0; i < 40 && wnd.GetState() == CParticipantWnd::kFadingIn; ++i)
            FadeInTick();
    }
    CParticipantWnd wnd;
    bool created = false;
};

TEST(ParticipantPopup, SizeFollowsTheRowsAndFiveRowsScroll) {
    struct Case {
        int faces;
        CSize client;
        bool scrollBar;
    };
    // Four columns of 50 make the width of 200. The height is a strip of 25 plus 63 for each row,
    // up to four rows: 5 faces need two rows, 25 + 2 * 63 = 151, and 16 need four, 25 + 4 * 63 =
    // 277. The seventeenth face starts a fifth row, so the height stays and a scroll bar adds 18
    // to the width.
    const Case cases[] = {
        {1, {200, 88}, false},   {3, {200, 88}, false},  {4, {200, 88}, false},  {5, {200, 151}, false},
        {16, {200, 277}, false}, {17, {218, 277}, true}, {20, {218, 277}, true}, {25, {218, 277}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.faces);
        Popup popup(c.faces);
        ASSERT_TRUE(popup.created);
        EXPECT_EQ(popup.Client().Size(), c.client);
        EXPECT_EQ(popup.wnd.GetScrollBar().GetSafeHwnd() != nullptr, c.scrollBar);
        if (c.scrollBar) {
            // Starts at -1 so that a range that was not filled in cannot pass for a lower bound of
            // 0.
            int low = -1, high = -1;
            popup.wnd.GetScrollBar().GetScrollRange(&low, &high);
            EXPECT_EQ(low, 0);
            // The range covers all rows, rounded up: 17 faces give (17 + 3) / 4 = 5 rows, 5 * 63 =
            // 315. The page is the four visible rows, 4 * 63 = 252.
            EXPECT_EQ(high, (c.faces + 3) / 4 * 63);
            SCROLLINFO info{sizeof(SCROLLINFO), SIF_PAGE};
            popup.wnd.GetScrollBar().GetScrollInfo(&info, SIF_PAGE);
            EXPECT_EQ(info.nPage, 252u);
        }
    }
}

// An empty list of faces is refused with FALSE before a window exists, so a caller must be ready
// for a pop-up object without a handle.
TEST(ParticipantPopup, WithoutFacesNoWindowIsMade) {
    CParticipantWnd wnd;
    const int anchor[4] = {0, 0, 200, 200};
    EXPECT_FALSE(wnd.CreatePopup(L"빈 방", anchor, nullptr, 100, 0));
    EXPECT_EQ(wnd.GetSafeHwnd(), nullptr);
}

TEST(ParticipantPopup, FadeInShowsAtLeastAHundredAndEndsWhenTheLastFaceLands) {
    Popup popup(3);
    ASSERT_TRUE(popup.created);
    EXPECT_EQ(popup.Opacity(), 0);
    EXPECT_EQ(popup.wnd.GetState(), CParticipantWnd::kFadingIn);
    // Three faces: the fourth tick brings the third one home, and the opacity jumps to full.
    const int expected[] = {100, 100, 100, 255};
    for (int opacity : expected) {
        popup.FadeInTick();
        EXPECT_EQ(popup.Opacity(), opacity);
    }
    // Landing and finishing are separate ticks: the fourth sets the last position and full
    // opacity, and the fifth changes the state to idle.
    EXPECT_EQ(popup.wnd.GetState(), CParticipantWnd::kFadingIn);
    // Taken once and read again after the next tick, so it must refer to the window's own list and
    // not to a snapshot.
    const auto& faces = popup.wnd.GetFaces();
    EXPECT_EQ(CPoint(faces[2].x, faces[2].y), CPoint(100, 25));
    popup.FadeInTick();
    EXPECT_EQ(popup.wnd.GetState(), CParticipantWnd::kIdle);
    EXPECT_EQ(popup.wnd.GetAlpha(), 255);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(CPoint(faces[i].x, faces[i].y), CPoint(i * 50, 25)) << i;
    SaveGrab(Grab(popup.wnd.m_hWnd), QStringLiteral("participant-popup"));
}

TEST(ParticipantPopup, FacesFlyOutAlongRaysAndOnlySixteenFly) {
    Popup popup(18);
    ASSERT_TRUE(popup.created);
    const auto& faces = popup.wnd.GetFaces();
    popup.FadeInTick();
    // After the first tick the reach is 70 pixels from (0, -100): face 0 flies straight down, face 3 towards
    // (150, 25) along its ray.
    EXPECT_EQ(CPoint(faces[0].x, faces[0].y), CPoint(0, -30));
    // Face 3 has its place at (150, 25), which is 150 across and 125 down from the start, so d is
    // about 195.3. A reach of 70 gives 53.8 and 44.8, cut to 53 and 44, hence (53, -56). The cut
    // comes before the 100 is subtracted; cutting afterwards would give -55.
    const double d = std::sqrt(150.0 * 150 + 125.0 * 125);
    EXPECT_EQ(CPoint(faces[3].x, faces[3].y),
              CPoint(static_cast<int>(150 / d * 70), static_cast<int>(125 / d * 70) - 100));
    EXPECT_EQ(CPoint(faces[16].x, faces[16].y), CPoint(0, -100));  // beyond the sixteenth: waits
    popup.FinishFadeIn();
    ASSERT_EQ(popup.wnd.GetState(), CParticipantWnd::kIdle);
    // Index 16 is row 4, column 0. Its y of 277 equals the client height, so the face lies just
    // below the visible part until the list is scrolled.
    EXPECT_EQ(CPoint(faces[16].x, faces[16].y), CPoint(0, 4 * 63 + 25));
    EXPECT_EQ(CPoint(faces[17].x, faces[17].y), CPoint(50, 4 * 63 + 25));
    // The flight has a table of sixteen places, four rows of four. Index 15 is the last column of
    // the last visible row, and later faces have no entry, so an index from the face list must be
    // checked before it is used here.
    const auto& targets = CParticipantWnd::GetTargets();
    ASSERT_EQ(targets.size(), 16u);
    EXPECT_EQ(targets[15].X, 150);
    EXPECT_EQ(targets[15].Y, 3 * 63 + 25);
}

TEST(ParticipantPopup, ScrollingMovesByRowsWithinTheRangeOnlyWhenIdle) {
    Popup popup(18);  // five rows: 315 high, 252 shown
    ASSERT_TRUE(popup.created);
    popup.wnd.SendMessage(WM_VSCROLL, SB_LINEDOWN, 0);
    EXPECT_EQ(popup.wnd.GetScrollOffset(), 0);  // still flying in
    popup.FinishFadeIn();
    struct Step {
        WPARAM code;
        int offset;
    };
    // Each step starts from the offset the one before left. The largest offset is 315 - 252 = 63,
    // so a second line down and a page down both stop there. Thumb tracking carries its position
    // in the high word and may rest between rows, here at 40; the end of scrolling keeps that
    // value.
    const Step steps[] = {
        {SB_LINEDOWN, 63},  {SB_LINEDOWN, 63}, {SB_LINEUP, 0},
        {SB_PAGEDOWN, 63},  {SB_TOP, 0},       {MAKEWPARAM(SB_THUMBTRACK, 40), 40},
        {SB_ENDSCROLL, 40}, {SB_PAGEUP, 0},
    };
    for (const Step& s : steps) {
        popup.wnd.SendMessage(WM_VSCROLL, s.code, 0);
        EXPECT_EQ(popup.wnd.GetScrollOffset(), s.offset) << LOWORD(s.code);
        // The thumb has to follow the clamped offset, otherwise the bar and the rows would
        // disagree.
        EXPECT_EQ(popup.wnd.GetScrollBar().GetScrollPos(), s.offset);
    }
    // The wheel distance is a signed value in the high word, and negative means towards the user,
    // so down. The cast to WORD keeps its sign bits inside those 16 bits.
    popup.wnd.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-WHEEL_DELTA)), 0);
    EXPECT_EQ(popup.wnd.GetScrollOffset(), 63);
    popup.wnd.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), 0);
    EXPECT_EQ(popup.wnd.GetScrollOffset(), 0);
    // Leaves the list one row down so that the saved picture shows the fifth row.
    popup.wnd.SendMessage(WM_VSCROLL, SB_LINEDOWN, 0);
    SaveGrab(Grab(popup.wnd.m_hWnd), QStringLiteral("participant-popup-scrolled"));
}

TEST(ParticipantPopup, LosingActivationFadesOutByTwentyFiveAndCloses) {
    Popup popup(2);
    ASSERT_TRUE(popup.created);
    popup.FadeInTick();
    popup.wnd.SendMessage(WM_ACTIVATE, WA_INACTIVE, 0);  // during the fade-in: straight to fading out
    EXPECT_EQ(popup.wnd.GetState(), CParticipantWnd::kFadingOut);
    // A second pop-up is needed for the full sequence, since the first began to fade out before it
    // reached full opacity.
    Popup shown(2);
    shown.FinishFadeIn();
    shown.wnd.SendMessage(WM_ACTIVATE, WA_INACTIVE, 0);
    std::vector<int> seen;
    for (int i = 0; i < 20 && shown.wnd.GetSafeHwnd(); ++i) {
        shown.wnd.SendMessage(WM_TIMER, CParticipantWnd::kFadeOutTimer, 0);
        // A tick can destroy the window, so the handle is checked again before the opacity is
        // read.
        if (shown.wnd.GetSafeHwnd())
            seen.push_back(shown.Opacity());
    }
    // From 255 down by 25 gives nine visible values, the last 255 - 9 * 25 = 30. The tenth tick
    // closes the window and so adds no value.
    EXPECT_EQ(seen, (std::vector<int>{230, 205, 180, 155, 130, 105, 80, 55, 30}));
    EXPECT_EQ(shown.wnd.GetSafeHwnd(), nullptr);
}

// A room of the registry with the user and other members, one of them a friend with a picture of his own.
struct PopupRoom {
    PopupRoom() {
        // The user id is shared by the whole process, so the old one is kept for the destructor to
        // put back.
        savedUser = CMyInfo::GetInstance()->GetUserId();
        CMyInfo::GetInstance()->SetUserId(L"me");
        GetRoomRegistry().AddRoom({{L"나", L"me"}, {L"수진(방)", L"k2"}, {L"하늘", L"k3"}, {L"민호", L"k4"}}, false,
                                  kRoom, L"");
        CBuddyMngr::GetInstance().AddBuddy(L"k2", L"수진", L"", BUDDY_FLAG_FRIEND, false);
        // release() gives up the test's ownership of the bitmap, so nothing here deletes it.
        CBuddyMngr::GetInstance().SetBuddySecondPhoto(L"k2", Picture(0xFFCC3333).release(), false);
        item.strKey = kRoom;
        item.strText = L"수진, 하늘, 민호";
        item.nKind = GroupListEntry::kItem;
    }
    ~PopupRoom() {
        // One test has already removed the room and the friend by now, so both calls must accept a
        // key that is no longer there.
        GetRoomRegistry().RemoveRoom(kRoom);
        CBuddyMngr::GetInstance().RemoveBuddy(L"k2");
        CMyInfo::GetInstance()->SetUserId(savedUser);
    }
    // Starts a pop-up thread and returns its id.
    static DWORD Start(const GroupListEntry* entry) {
        const int anchor[4] = {120, 140, 200, 200};
        auto* thread = new CParticipantThread(entry, anchor);
        // A thread that did not start has to be deleted here. Once started, it runs until WM_QUIT,
        // so its id can still be read below.
        if (!thread->CreateThread()) {
            delete thread;
            return 0;
        }
        return thread->m_nThreadID;
    }
    // The order matters: a message loop ends when it takes WM_QUIT, so a stop message posted after
    // it would not be handled.
    static void Quit(DWORD id) {
        ::PostThreadMessageW(id, UWM_THREAD_STOP, 0, 0);
        ::PostThreadMessageW(id, WM_QUIT, 0, 0);
    }
    static constexpr const wchar_t* kRoom = L"popup-room";
    CString savedUser;
    GroupListEntry item;
};

TEST(ParticipantPopupThread, ShowsTheOtherMembersFromCopiesAndAClickClosesIt) {
    PopupRoom room;
    const DWORD id = PopupRoom::Start(&room.item);
    ASSERT_NE(id, 0u);
    CParticipantThread* thread = CParticipantThread::FromThreadId(id);
    ASSERT_NE(thread, nullptr);
    // The thread creates the window in its own time, so the test waits for the handle before it
    // looks at faces, place or title.
    ASSERT_TRUE(WaitFor([&] { return thread->GetPopupWindow() != nullptr; }));
    CParticipantWnd* popup = thread->GetPopup();
    std::vector<std::wstring> names;
    for (const tagFaceItem& face : popup->GetFaces())
        names.push_back(face.name);
    // The user is left out; a friend shows his own name, anyone else the room's.
    EXPECT_EQ(names, (std::vector<std::wstring>{L"수진", L"하늘", L"민호"}));
    CRect window;
    popup->GetWindowRect(&window);
    EXPECT_EQ(window.TopLeft(), CPoint(120, 140));
    CString title;
    popup->GetWindowText(title);
    EXPECT_EQ(title, CString(L"수진, 하늘, 민호"));

    // What it shows is its own: the room, the friend and the list item may all go while it animates.
    GetRoomRegistry().RemoveRoom(PopupRoom::kRoom);
    CBuddyMngr::GetInstance().RemoveBuddy(L"k2");
    room.item.strText = L"";
    // Here the thread's own message loop delivers the timers, so the fade takes real time and has
    // to be awaited.
    ASSERT_TRUE(WaitFor([&] { return popup->GetState() == CParticipantWnd::kIdle; }));
    const QImage shot = Grab(thread->GetPopupWindow());
    SaveGrab(shot, QStringLiteral("participant-popup-thread"));
    // The first face sits at (0, 25); the sample is taken 25 pixels into it both ways, shifted by
    // one pixel. The alpha byte of 0xFFCC3333 is dropped in the comparison.
    EXPECT_EQ(RgbAt(shot, 1 + 25, 1 + 25 + 25), 0xCC3333u);  // the friend's picture, from the copy

    // Kept in a local because the check below needs the old handle after the window is destroyed.
    const HWND hwnd = thread->GetPopupWindow();
    ::SendMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(30, 40));
    ASSERT_TRUE(WaitFor([&] { return !::IsWindow(hwnd); }));
    EXPECT_EQ(CParticipantThread::FromThreadId(id), thread);  // the thread waits for WM_QUIT
    ::PostThreadMessageW(id, WM_QUIT, 0, 0);
    ASSERT_TRUE(WaitFor([&] { return CParticipantThread::FromThreadId(id) == nullptr; }));
    EXPECT_FALSE(::PostThreadMessageW(id, UWM_THREAD_STOP, 0, 0));
}

TEST(ParticipantPopupThread, AnUnknownRoomOrOneWithOnlyTheUserShowsNothingUntilStopped) {
    PopupRoom room;
    GetRoomRegistry().AddRoom({{L"나", L"me"}}, false, L"alone-room", L"");
    GroupListEntry alone;
    alone.strKey = L"alone-room";
    GroupListEntry unknown;
    unknown.strKey = L"no-such-room";
    for (const GroupListEntry* entry : {&alone, &unknown}) {
        const DWORD id = PopupRoom::Start(entry);
        ASSERT_NE(id, 0u);
        // A message queued behind the start runs after InitInstance.
        bool started = false;
        // The pop-up object exists once the thread has started, even with nothing to show, so
        // waiting for it makes the missing window below a result and not just an early look.
        ASSERT_TRUE(WaitFor([&] {
            CParticipantThread* t = CParticipantThread::FromThreadId(id);
            started = t && t->GetPopup() != nullptr;
            return started;
        }));
        EXPECT_EQ(CParticipantThread::FromThreadId(id)->GetPopupWindow(), nullptr);
        PopupRoom::Quit(id);
        ASSERT_TRUE(WaitFor([&] { return CParticipantThread::FromThreadId(id) == nullptr; }));
    }
    GetRoomRegistry().RemoveRoom(L"alone-room");
}

TEST(ParticipantPopupThread, AStopAndQuitRightAfterTheStartEndItCleanly) {
    PopupRoom room;
    const DWORD id = PopupRoom::Start(&room.item);
    ASSERT_NE(id, 0u);
    // Both arrive before the thread has run InitInstance: they wait for it, in order.
    PopupRoom::Quit(id);
    // Waiting here also keeps the room and its list item alive until the thread has ended.
    ASSERT_TRUE(WaitFor([&] { return CParticipantThread::FromThreadId(id) == nullptr; }));
}

}  // namespace
