// A keystroke in the chat input box (a character typed and taken back, with the change notices handled) when the box
// is one character short of its 400 on the codes with 20 emoticon pictures, against the same in an empty box,
// measured in the same run and printed as a ratio. Every typed character reads the text to send for the length
// rule, so that reading is measured on its own as well and printed as its share of the full box's keystroke.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QKeyEvent>

#include <string>

#include "bench/BenchSupport.h"
#include "bench/SkinnedBenchMain.h"
#include "chat/RichEditCtrlEx.h"
#include "core/VorbelApp.h"
#include "platform/windows/Afx.h"
#include "platform/windows/WindowInternal.h"
#include "stickers/EmoticonMngr.h"

namespace {

constexpr int kPictures = 20;

void LoadEmoticons() {
    theApp.m_strEmoticonFolder = CString(VORBEL_INSTALL_ROOT) + L"Emoticon/";
    CEmoticonMngr::GetInstance()->Load(VORBEL_INSTALL_ROOT L"Bin/emoticons.xml");
}

struct Fixture {
    explicit Fixture(bool full) {
        parent.CreateEx(0, AfxRegisterWndClass(0), L"bench", WS_POPUP | WS_VISIBLE, 0, 0, 420, 200, nullptr, nullptr);
        box.Create(WS_CHILD | WS_VISIBLE | WS_VSCROLL | ES_MULTILINE | ES_WANTRETURN, CRect(0, 0, 400, 100), &parent,
                   0);
        box.SetFocus();
        if (full) {
            // Loaded once, inside the application's lifetime.
            static const bool loaded = (LoadEmoticons(), true);
            (void)loaded;
            CEmoticonMngr* set = CEmoticonMngr::GetInstance();
            int codes = 0;
            for (int i = 0; i < kPictures; ++i) {
                box.InsertEmoticon(i % set->GetCount());
                codes += static_cast<int>(set->GetEmoticonText(i % set->GetCount(), CEmoticonMngr::kKorean).size());
            }
            // Text after the pictures up to one character short of the limit on the codes.
            const std::wstring text(static_cast<std::size_t>(CRichEditCtrlEx::kMaxLength - 1 - codes), L'가');
            box.InsertText(text);
        }
        control = platform::detail::FindLive(box.m_hWnd)->control;
        Settle();
    }
    ~Fixture() { parent.DestroyWindow(); }
    static void Settle() {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
    void Key(int key, const QString& text) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
        QCoreApplication::sendEvent(control, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
        QCoreApplication::sendEvent(control, &release);
    }
    CWnd parent;
    CRichEditCtrlEx box;
    QWidget* control = nullptr;
};

void Keystroke(benchmark::State& state) {
    Fixture f(state.range(0) != 0);
    int pictures = 0;
    const int length = f.box.GetPlainText(pictures).GetLength();
    for (auto _ : state) {
        f.Key(Qt::Key_A, QStringLiteral("a"));
        f.Key(Qt::Key_Backspace, QStringLiteral("\b"));
        Fixture::Settle();
    }
    pictures = 0;
    if (f.box.GetPlainText(pictures).GetLength() != length)
        state.SkipWithError("the keystroke did not go in and out again");
    state.counters["length"] = length;
    state.counters["pictures"] = pictures;
}

// The length rule's share of a keystroke: reading the text to send, as every typed character does.
void PlainText(benchmark::State& state) {
    Fixture f(state.range(0) != 0);
    for (auto _ : state) {
        int pictures = 0;
        benchmark::DoNotOptimize(f.box.GetPlainText(pictures));
    }
}

BENCHMARK(Keystroke)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(PlainText)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// Prints the usual table, then the keystroke in the full box as a ratio of the one in the empty box.
class RatioReporter : public TimeKeepingReporter {
public:
    void Finalize() override {
        ConsoleReporter::Finalize();
        auto empty = m_times.find("Keystroke/0");
        auto full = m_times.find("Keystroke/1");
        if (empty == m_times.end() || full == m_times.end() || empty->second <= 0)
            return;
        GetOutputStream() << "\nKeystroke in a box of 399 characters with " << kPictures
                          << " pictures against an empty box: ratio " << full->second / empty->second << "\n";
        auto text = m_times.find("PlainText/1");
        if (text != m_times.end() && full->second > 0)
            GetOutputStream() << "Reading the text to send in the full box, as a share of its keystroke: "
                              << text->second / full->second << "\n";
    }
};

void ReleaseEmoticons() {
    CEmoticonMngr::GetInstance()->Clear();
}

}  // namespace

int main(int argc, char** argv) {
    RatioReporter reporter;
    return RunSkinnedBenchmarks(argc, argv, reporter, ReleaseEmoticons);
}
