// The room list with a long last message: repainting the list and moving the pointer over the room's message line
// when the room's last message holds 1,000,000 or 40,000 characters, beside the same with 20 characters, and the
// hover that shows the tip of a row of 2,000 emoji beside that of a row of 20 characters, measured in the same run
// and printed as ratios; and the process's resident size and heap before the long message arrived
// and after its preview and tip went away (a short message took its place, the pointer left).
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <chrono>
#include <cstdio>
#include <iostream>
#include <memory>
#include <string>

#include "bench/BenchSupport.h"
#include "bench/SkinnedBenchMain.h"
#include "bubbles/VorbelListCtrl.h"
#include "chat/BubbleMessage.h"
#include "core/MyInfo.h"
#include "core/VorbelApp.h"
#include "mainwnd/ChatListCtrl.h"
#include "messaging/ChatRoomMngr.h"
#include "platform/windows/Application.h"
#include "res/Resource.h"
#include "ui/ResManager.h"

namespace {

const wchar_t kLongRoom[] = L"room-long";
constexpr int kRooms = 8;
constexpr int kRowHeight = 56;

void Pump() {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(20);
    while (std::chrono::steady_clock::now() < until)
        platform::PumpMessage(1);
}

std::wstring Brackets(std::size_t count) {
    return std::wstring(count / 2, L'(') + std::wstring(count - count / 2, L')');
}

// The main view's room list in a window of its own, registered with the room registry as the main view does, with
// a few rooms; the first room's last message arrives through the registry as a chat window reports it.
class RoomList {
public:
    RoomList() {
        m_host.CreateEx(0, AfxRegisterWndClass(0), L"rooms", WS_POPUP, 0, 0, 300, 500, nullptr, nullptr);
        m_list.CreateList(CRect(0, 0, 300, 500), &m_host, 1102, false, 1, 1, WS_VISIBLE);
        Gdiplus::Font* font = CResManager::GetGlobalGdipFont(L"gulim.12");
        m_list.SetChatListStyle(font, 0xFF535355, font, 0xFF858585, font, 0xFF222222, font, 0xFFA3A0A0, font,
                                0xFFFFFFFF, font, 0xFF7A7C7C, font, 0xFF868686);
        m_list.m_hOwnerWnd = m_host.m_hWnd;
        GetRoomRegistry().SetChatList(&m_list);
        m_group = m_list.AddGroup(std::wstring(), 0, 0, 0);
        for (int i = kRooms - 1; i >= 0; --i) {
            const std::wstring id = i == 0 ? std::wstring(kLongRoom) : L"room-" + std::to_wstring(i);
            m_list.AddRoomItem(m_group, L"방 " + std::to_wstring(i), id, L"안녕하세요", 1);
        }
        m_host.ShowWindow(SW_SHOWNOACTIVATE);
        Pump();
    }
    ~RoomList() {
        GetRoomRegistry().SetChatList(nullptr);
        m_host.DestroyWindow();
        Pump();
    }
    // The room's last message, as the chat window hands it to the registry.
    void Receive(const std::wstring& text) {
        const CString preview = MakeChatListPreview(kContentText, MakeReceivedTextMarkup(text.c_str()), nullptr);
        GetRoomRegistry().UpdateChatListEntry(kLongRoom, preview.GetString(), 1);
    }
    void Repaint() {
        m_list.Invalidate(FALSE);
        m_list.UpdateWindow();
    }
    // A move over the message line of the room at the top.
    void MoveOverMessage(int dx) {
        POINT point{120 + dx, kRowHeight / 2 + 14};
        POINT screen = point;
        m_list.ClientToScreen(&screen);
        ::SetCursorPos(screen.x, screen.y);
        ::SendMessageW(m_list.m_hWnd, WM_MOUSEMOVE, 0, MAKELPARAM(point.x, point.y));
    }
    void SetWidth(int width) {
        m_host.MoveWindow(0, 0, width, 500);
        m_list.MoveWindow(0, 0, width, 500);
        Pump();
    }
    // Whether a window other than the list's host is on the screen: the tip.
    bool TipShown() const {
        struct Search {
            HWND host;
            bool found = false;
        } search{m_host.m_hWnd};
        ::EnumWindows(
            [](HWND hwnd, LPARAM data) -> BOOL {
                auto* s = reinterpret_cast<Search*>(data);
                if (hwnd != s->host && ::IsWindowVisible(hwnd))
                    s->found = true;
                return TRUE;
            },
            reinterpret_cast<LPARAM>(&search));
        return search.found;
    }
    void Leave() {
        ::SetCursorPos(2000, 2000);
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
        while (std::chrono::steady_clock::now() < until)
            platform::PumpMessage(5);
    }

private:
    CWnd m_host;
    CChatListCtrl m_list;
    GroupListEntry* m_group = nullptr;
};

std::unique_ptr<RoomList> g_list;

RoomList& List() {
    if (!g_list)
        g_list = std::make_unique<RoomList>();
    return *g_list;
}

// Repainting the whole list while the top room's last message holds `range(0)` characters.
void Repaint(benchmark::State& state) {
    RoomList& list = List();
    list.Receive(Brackets(std::size_t(state.range(0))));
    list.Repaint();
    for (auto _ : state)
        list.Repaint();
    list.Leave();
}

// Moving the pointer over that room's message line (the tip, shown by the first move, stays).
void PointerMove(benchmark::State& state) {
    RoomList& list = List();
    list.Receive(Brackets(std::size_t(state.range(0))));
    list.Repaint();
    int step = 0;
    for (auto _ : state)
        list.MoveOverMessage(step++ % 8);
    list.Leave();
}

// The first move over the line, which measures the message and shows the tip for a long one (a short one has none).
void HoverShowsTip(benchmark::State& state) {
    RoomList& list = List();
    list.Receive(Brackets(std::size_t(state.range(0))));
    list.Repaint();
    for (auto _ : state) {
        list.MoveOverMessage(0);
        state.PauseTiming();
        list.Leave();
        state.ResumeTiming();
    }
}

// What a phone user sends: 20 characters, or a row of 2,000 emoji, one face again and again or many faces.
std::wstring RowText(int kind) {
    if (kind == 0)
        return L"가나다라마바사아자차카타파하거너더러머버";
    std::wstring row;
    for (int i = 0; i < 2000; ++i)
        row += static_cast<wchar_t>(kind == 1 ? 0x1F600 : 0x1F600 + i % 80);
    return row;
}

// Repainting the whole list while the top room's last message is `RowText(range(0))`.
void RepaintRow(benchmark::State& state) {
    RoomList& list = List();
    list.Receive(RowText(int(state.range(0))));
    list.Repaint();
    for (auto _ : state)
        list.Repaint();
}

// A move onto the message line of a row that holds `RowText(range(0))`, in a list narrow enough for each of them to
// need its tip: the tip is measured, shown and painted.
void HoverRow(benchmark::State& state) {
    RoomList& list = List();
    list.SetWidth(200);
    list.Receive(RowText(int(state.range(0))));
    list.Repaint();
    // Each hover is timed as it comes again: the faces the tip shows were seen once before.
    list.MoveOverMessage(0);
    list.Leave();
    int shown = 0;
    for (auto _ : state) {
        list.MoveOverMessage(0);
        state.PauseTiming();
        shown += list.TipShown();
        list.Leave();
        state.ResumeTiming();
    }
    state.counters["tips"] = shown;
    list.SetWidth(300);
}

// The tip's text alone, as the tip measures it and then paints it at the measured size, into a memory DC: what a
// hover costs beside the showing of a window.
void TipText(benchmark::State& state) {
    const std::wstring preview =
        MakeChatListPreview(kContentText, MakeReceivedTextMarkup(RowText(int(state.range(0))).c_str()), nullptr)
            .GetString();
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CBitmap bitmap;
    bitmap.CreateBitmap(420, 1000, 1, 32, nullptr);
    CBitmap* oldBitmap = dc.SelectObject(&bitmap);
    CFont font;
    font.CreateFont(12, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                    CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS, L"굴림");
    CFont* oldFont = dc.SelectObject(&font);
    DRAWTEXTPARAMS margins{sizeof(DRAWTEXTPARAMS), 0, 10, 10, 0};
    for (auto _ : state) {
        std::wstring text = preview;
        RECT measured{0, 0, 400, 1000};
        ::DrawTextExW(
            dc.m_hDC, text.data(), int(text.size()), &measured,
            DT_WORDBREAK | DT_EXTERNALLEADING | DT_CALCRECT | DT_NOPREFIX | DT_WORD_ELLIPSIS | DT_NOFULLWIDTHCHARBREAK,
            &margins);
        RECT box{0, 5, measured.right, measured.bottom + 8};
        ::DrawTextExW(dc.m_hDC, text.data(), int(text.size()), &box,
                      DT_WORDBREAK | DT_VCENTER | DT_EXTERNALLEADING | DT_NOPREFIX | DT_WORD_ELLIPSIS |
                          DT_NOFULLWIDTHCHARBREAK | DT_EDITCONTROL | DT_END_ELLIPSIS,
                      &margins);
    }
    dc.SelectObject(oldFont);
    dc.SelectObject(oldBitmap);
}

// The platform's text layout alone: one row's line drawn from a text of `range(0)` characters, cut with an ellipsis
// (what the list gets whatever it keeps), and a tip-sized wrapped box of six lines.
void DrawRowText(benchmark::State& state) {
    const std::wstring text = Brackets(std::size_t(state.range(0))) + L" 끝";
    Gdiplus::Bitmap canvas(300, 120, PixelFormat32bppARGB);
    Gdiplus::Graphics g(&canvas);
    Gdiplus::Font* font = CResManager::GetGlobalGdipFont(L"gulim.12");
    Gdiplus::SolidBrush ink(Gdiplus::Color(0xFF222222));
    Gdiplus::StringFormat row;
    row.SetTrimming(Gdiplus::StringTrimmingEllipsisCharacter);
    row.SetFormatFlags(Gdiplus::StringFormatFlagsNoWrap);
    Gdiplus::StringFormat wrapped;
    wrapped.SetTrimming(Gdiplus::StringTrimmingEllipsisCharacter);
    for (auto _ : state) {
        g.DrawString(text.c_str(), static_cast<INT>(text.size()), font, Gdiplus::RectF(0, 0, 200, 14), &row, &ink);
        g.DrawString(text.c_str(), static_cast<INT>(text.size()), font, Gdiplus::RectF(0, 20, 280, 90), &wrapped, &ink);
    }
}

long long HeapInUse() {
    const struct mallinfo2 info = ::mallinfo2();
    return static_cast<long long>(info.uordblks + info.hblkhd);
}
long long ResidentBytes() {
    long long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%lld %lld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return resident * 4096;
}

double g_residentBeforeMiB = -1, g_residentShownMiB = -1, g_residentAfterMiB = -1, g_residentTrimmedMiB = -1;
double g_heapBeforeMiB = -1, g_heapAfterMiB = -1;

// A 1,000,000-character message arrives, the list paints it, the pointer shows its tip and leaves, and a short
// message takes its place: resident size and heap before and after.
void MemoryOfALongMessage(benchmark::State& state) {
    for (auto _ : state) {
        RoomList& list = List();
        list.Receive(L"안녕하세요");
        list.Repaint();
        list.Leave();
        ::malloc_trim(0);
        g_residentBeforeMiB = ResidentBytes() / 1048576.0;
        g_heapBeforeMiB = HeapInUse() / 1048576.0;
        list.Receive(Brackets(1'000'000));
        list.Repaint();
        list.MoveOverMessage(0);
        Pump();
        g_residentShownMiB = ResidentBytes() / 1048576.0;
        list.Leave();
        list.Receive(L"안녕하세요");
        list.Repaint();
        Pump();
        g_residentAfterMiB = ResidentBytes() / 1048576.0;
        g_heapAfterMiB = HeapInUse() / 1048576.0;
        // What the allocator keeps of the freed message for later (it was trimmed before the message too).
        ::malloc_trim(0);
        g_residentTrimmedMiB = ResidentBytes() / 1048576.0;
    }
    state.counters["rss_before_MiB"] = g_residentBeforeMiB;
    state.counters["rss_shown_MiB"] = g_residentShownMiB;
    state.counters["rss_after_MiB"] = g_residentAfterMiB;
}

BENCHMARK(Repaint)->Arg(20)->Arg(40'000)->Arg(1'000'000)->Unit(benchmark::kMicrosecond);
BENCHMARK(PointerMove)->Arg(20)->Arg(40'000)->Arg(1'000'000)->Unit(benchmark::kMicrosecond);
BENCHMARK(HoverShowsTip)->Arg(20)->Arg(40'000)->Arg(1'000'000)->Iterations(20)->Unit(benchmark::kMicrosecond);
BENCHMARK(TipText)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);
BENCHMARK(RepaintRow)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);
BENCHMARK(HoverRow)->Arg(0)->Arg(1)->Arg(2)->Iterations(40)->Unit(benchmark::kMicrosecond);
BENCHMARK(DrawRowText)->Arg(20)->Arg(40'000)->Arg(1'000'000)->Unit(benchmark::kMicrosecond);
BENCHMARK(MemoryOfALongMessage)->Iterations(1)->Unit(benchmark::kMillisecond);

class RatioReporter : public TimeKeepingReporter {
public:
    void Finalize() override {
        ConsoleReporter::Finalize();
        auto ratio = [&](const std::string& large, const std::string& small) {
            return m_times.count(large) && m_times.count(small) && m_times[small] > 0 ? m_times[large] / m_times[small]
                                                                                      : -1.0;
        };
        GetOutputStream() << "\nRatios against a 20-character last message (aim: 1.5 or less)\n"
                          << "  Repaint, 1,000,000 characters: " << ratio("Repaint/1000000", "Repaint/20")
                          << "   40,000: " << ratio("Repaint/40000", "Repaint/20") << "\n"
                          << "  Pointer move, 1,000,000 characters: " << ratio("PointerMove/1000000", "PointerMove/20")
                          << "   40,000: " << ratio("PointerMove/40000", "PointerMove/20") << "\n"
                          << "  Hover showing the tip, 2,000 emoji of one face: "
                          << ratio("HoverRow/1/iterations:40", "HoverRow/0/iterations:40")
                          << "   of 80 faces: " << ratio("HoverRow/2/iterations:40", "HoverRow/0/iterations:40")
                          << " (against 20 characters)\n"
                          << "  The tip's text measured and painted, 2,000 emoji of one face: "
                          << ratio("TipText/1", "TipText/0") << "   of 80 faces: " << ratio("TipText/2", "TipText/0")
                          << "\n  Repaint, a row of 2,000 emoji of one face: " << ratio("RepaintRow/1", "RepaintRow/0")
                          << "   of 80 faces: " << ratio("RepaintRow/2", "RepaintRow/0") << "\n"
                          << "  A row's line and a wrapped box drawn from the text itself, 1,000,000 characters: "
                          << ratio("DrawRowText/1000000", "DrawRowText/20")
                          << "   40,000: " << ratio("DrawRowText/40000", "DrawRowText/20") << "\n"
                          << "Resident " << g_residentBeforeMiB << " MiB before the long message (allocator trimmed), "
                          << g_residentShownMiB << " MiB with it shown and its tip up, " << g_residentAfterMiB
                          << " MiB after both went, " << g_residentTrimmedMiB
                          << " MiB once the allocator is trimmed again (aim: within 10 % of before); heap in use "
                          << g_heapBeforeMiB << " MiB before, " << g_heapAfterMiB << " MiB after\n";
    }
};

void ReleaseCaches() {
    g_list.reset();
    CVorbelListCtrl::ReleaseSharedCaches();
}

}  // namespace

int main(int argc, char** argv) {
    res::RegisterProgramResources();
    UseBuildSkinFolder(argv[0]);
    CMyInfo::GetInstance()->OpenUser(L"+821012345678");
    RatioReporter reporter;
    return RunSkinnedBenchmarks(argc, argv, reporter, &ReleaseCaches);
}
