// The bubble list with 10,000 bubbles against the same with 100: adding one more bubble and painting one visible
// screen, each printed as a ratio (the work should not grow with the history). Beside them the parse and layout of
// one typical message against a plain QTextLayout of the same text in the same face, also as a ratio.
#include <benchmark/benchmark.h>

#include <QFont>
#include <QTextLayout>

#include <map>
#include <string>

#include "bench/BenchSupport.h"
#include "bench/SkinnedBenchMain.h"
#include "bubbles/BubbleItem.h"
#include "bubbles/VorbelListCtrl.h"
#include "platform/gdi/Gdi.h"
#include "platform/windows/Afx.h"

namespace {

const std::wstring kMessage = L"안녕하세요! 오늘 회의는 3시에 시작합니다. 자료는 www.example.com/docs 에 올려 두었어요 "
                              L"<b>꼭</b> 읽어 주세요 :)";

struct Fixture {
    explicit Fixture(int bubbles) {
        CVorbelListCtrl::s_margins = CRect(8, 0, 5, 5);
        parent.CreateEx(0, AfxRegisterWndClass(0), L"bench", WS_POPUP | WS_VISIBLE, 0, 0, 360, 600, nullptr, nullptr);
        list.Create(CRect(0, 0, 360, 600), &parent);
        list.SetAutoScroll(1);
        for (int i = 0; i < bubbles; ++i)
            Add(i);
    }
    ~Fixture() {
        list.DestroyWindow();
        parent.DestroyWindow();
    }
    int Add(int i) {
        const int zero = 0, color = 0, background = -1, weight = 400, kind = 2, two = 2, markup = 1, size = 12;
        const RECT margins{9, 1, 9, 1};
        const CString sender = (i / 3) % 2 ? L"kim" : L"lee";
        CString stamp;
        stamp.Format(L"2014%02d%02d1305%02d", 1 + (i / 600) % 12, 1 + (i / 20) % 28, i % 60);
        return list.AddItem(kMessage + std::to_wstring(i), L"", L"", L"", L"dotum", size, color, background, weight,
                            zero, zero, zero, kind, two, zero, sender, zero, zero, markup, margins, -1, stamp, zero);
    }
    CWnd parent;
    CVorbelListCtrl list;
};

void AddBubble(benchmark::State& state) {
    Fixture f(static_cast<int>(state.range(0)));
    int i = static_cast<int>(state.range(0));
    for (auto _ : state) {
        const int index = f.Add(i++);
        state.PauseTiming();
        f.list.DeleteItem(index);
        state.ResumeTiming();
    }
}

void PaintScreen(benchmark::State& state) {
    Fixture f(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        f.list.Invalidate(FALSE);
        f.list.UpdateWindow();
    }
}

void ParseAndLayout(benchmark::State& state) {
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CFont font;
    font.CreateFont(-12, 0, 0, 0, 400, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, L"dotum");
    CFont* old = dc.SelectObject(&font);
    for (auto _ : state) {
        CBubbleTextBlock block;
        block.SetDefaultWeight(400);
        block.SetText(kMessage);
        CRect rect(0, 0, 300, 0);
        int selection = 0;
        block.Render(&dc, &rect, &selection, 0, 1, CPoint(10000000, 10000000), CPoint(10000000, 10000000));
        benchmark::DoNotOptimize(rect);
    }
    dc.SelectObject(old);
}

void QTextLayoutBaseline(benchmark::State& state) {
    QFont font(QStringLiteral("dotum"));
    font.setPixelSize(12);
    const QString text = QString::fromStdWString(kMessage);
    for (auto _ : state) {
        QTextLayout layout(text, font);
        layout.beginLayout();
        qreal y = 0;
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(300);
            line.setPosition(QPointF(0, y));
            y += line.height() + 4;
        }
        layout.endLayout();
        benchmark::DoNotOptimize(y);
    }
}

BENCHMARK(AddBubble)->Arg(100)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(PaintScreen)->Arg(100)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(ParseAndLayout)->Unit(benchmark::kMicrosecond);
BENCHMARK(QTextLayoutBaseline)->Unit(benchmark::kMicrosecond);

class RatioReporter : public TimeKeepingReporter {
public:
    void Finalize() override {
        ConsoleReporter::Finalize();
        auto ratio = [&](const std::string& large, const std::string& small) {
            auto a = m_times.find(large), b = m_times.find(small);
            return a == m_times.end() || b == m_times.end() || b->second <= 0 ? -1.0 : a->second / b->second;
        };
        GetOutputStream() << "\n10,000 bubbles against 100:\n"
                          << "  AddBubble: ratio " << ratio("AddBubble/10000", "AddBubble/100") << "\n"
                          << "  PaintScreen: ratio " << ratio("PaintScreen/10000", "PaintScreen/100") << "\n"
                          << "One message parsed and laid out against a QTextLayout of it: ratio "
                          << ratio("ParseAndLayout", "QTextLayoutBaseline") << "\n";
    }
};

}  // namespace

int main(int argc, char** argv) {
    RatioReporter reporter;
    return RunSkinnedBenchmarks(argc, argv, reporter, &CVorbelListCtrl::ReleaseSharedCaches);
}
