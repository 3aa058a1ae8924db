// The grouped list's layout and one whole paint with 5,000 items, each beside the same with 100 items measured in
// the same run and printed as a ratio: both work on the groups and the visible rows only, so the ratios stay near 1.
#include <benchmark/benchmark.h>


#include <map>
#include <memory>
#include <string>

#include "bench/BenchSupport.h"
#include "bench/SkinnedBenchMain.h"
#include "platform/windows/Afx.h"
#include "platform/gdi/Gdi.h"
#include "ui/GroupListCtrl.h"
#include "ui/ResManager.h"

namespace {

// A friend list: each item drawn with a picture placeholder, its name and its status line.
class BenchList : public CGroupListCtrl {
public:
    void DrawListItem(GroupListEntry* entry, Gdiplus::Graphics* g, int xOffset) override {
        const CRect& r = entry->rect;
        Gdiplus::SolidBrush face{Gdiplus::Color(0xFF9FC5E0)};
        g->FillEllipse(&face, r.left + m_fThumbLeft - xOffset, r.top + m_fThumbTop,
                       static_cast<Gdiplus::REAL>(m_nThumbWidth), static_cast<Gdiplus::REAL>(m_nThumbHeight));
        const Gdiplus::RectF box(r.left + m_fNameLeft - xOffset, r.top + m_fNameTop, 200, 16);
        if (m_pItemFonts[0])
            g->DrawString(entry->strText, entry->strText.GetLength(), m_pItemFonts[0], box, nullptr, m_pStyleBrush5);
    }
};

struct Fixture {
    explicit Fixture(int items) {
        parent.CreateEx(0, AfxRegisterWndClass(0), L"bench", WS_POPUP | WS_VISIBLE, 0, 0, 360, 640, nullptr, nullptr);
        list.CreateList(CRect(0, 0, 320, 600), &parent, 1, true, 1, 0, WS_VISIBLE);
        const Gdiplus::ARGB text = 0xFF222222;
        GroupListStyle style;
        for (auto& pair : style.pairs)
            pair = {CResManager::GetGlobalGdipFont(L"dotum.11"), &text};
        list.SetStyle(style);
        list.m_bLayoutEnabled = 0;
        const wchar_t* names[] = {L"즐겨찾기", L"새로운 친구", L"회사 동료", L"친구"};
        for (int g = 0; g < 4; ++g)
            list.AddGroup(names[g], GroupListEntry::kOpen, 0, 0, 0);
        for (int i = 0; i < items; ++i) {
            auto* item = new GroupListEntry;
            item->nKind = GroupListEntry::kItem;
            item->strText.Format(L"김민준 %d", i);
            item->nGroupIndex = i % 4;
            list.m_items[item->nGroupIndex].push_back(item);
        }
        list.m_bLayoutEnabled = 1;
        list.UpdateLayout();
        // Scrolled into the middle, as a user looking for someone would be.
        list.m_nScrollPos = list.m_nContentHeight / 2;
    }
    ~Fixture() { parent.DestroyWindow(); }
    CWnd parent;
    BenchList list;
};

void Layout(benchmark::State& state) {
    Fixture f(static_cast<int>(state.range(0)));
    for (auto _ : state)
        f.list.RecalcLayout(320, 600);
}

void Paint(benchmark::State& state) {
    Fixture f(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        f.list.Invalidate(FALSE);
        f.list.UpdateWindow();
    }
}

BENCHMARK(Layout)->Arg(100)->Arg(5000)->Unit(benchmark::kMicrosecond);
BENCHMARK(Paint)->Arg(100)->Arg(5000)->Unit(benchmark::kMillisecond);

// Prints the usual table, then each 5,000-item figure as a ratio of the 100-item one.
class RatioReporter : public TimeKeepingReporter {
public:
    void Finalize() override {
        ConsoleReporter::Finalize();
        GetOutputStream() << "\nTime with 5,000 items against 100 items:\n";
        for (const char* name : {"Layout", "Paint"}) {
            auto small = m_times.find(std::string(name) + "/100");
            auto large = m_times.find(std::string(name) + "/5000");
            if (small == m_times.end() || large == m_times.end() || small->second <= 0)
                continue;
            GetOutputStream() << "  " << name << ": ratio " << large->second / small->second << "\n";
        }
    }
};

}  // namespace

int main(int argc, char** argv) {
    RatioReporter reporter;
    return RunSkinnedBenchmarks(argc, argv, reporter);
}
