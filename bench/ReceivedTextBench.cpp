// A received text turned into bubble markup: bodies of 2,500 and of 20,000 '(' followed by as many ')', the shape
// that makes a reader look for an emoticon code at every '(', with the program's codes registered. The larger body
// is eight times the smaller; the printed ratio stays near 8 when the cost grows with the length (64 would be the
// square of it).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>

#include "bench/BenchSupport.h"
#include "bubbles/VorbelListCtrl.h"
#include "chat/BubbleMessage.h"
#include "core/TextConversions.h"

namespace {

constexpr int kSmall = 2500;
constexpr int kLarge = 20000;

std::wstring Brackets(int count) {
    return std::wstring(std::size_t(count), L'(') + std::wstring(std::size_t(count), L')');
}

void Markup(benchmark::State& state) {
    const CString body = Brackets(int(state.range(0))).c_str();
    for (auto _ : state)
        benchmark::DoNotOptimize(MakeReceivedTextMarkup(body));
}

// Prints the usual table, then the larger body's time as a multiple of the smaller one's.
class RatioReporter : public TimeKeepingReporter {
public:
    void Finalize() override {
        const double small = m_times["Markup/" + std::to_string(kSmall)];
        if (small > 0)
            GetOutputStream() << "  " << kLarge << " against " << kSmall
                              << " '(': " << m_times["Markup/" + std::to_string(kLarge)] / small
                              << " x (8 is linear)\n";
        ConsoleReporter::Finalize();
    }
};

}  // namespace

int main(int argc, char** argv) {
    // Codes of the usual lengths, so that every '(' has something to be looked up against.
    const std::filesystem::path picture = std::filesystem::temp_directory_path() / "vorbel-bench-emoticon.png";
    std::ofstream(picture) << "x";
    for (const wchar_t* code : {L"(smile)", L"(wink)", L"(heart)", L"(thumbs up)", L"(a)"})
        CVorbelListCtrl::RegisterEmoticon(code, Utf8ToWide(picture.string()).c_str());
    benchmark::Initialize(&argc, argv);
    benchmark::RegisterBenchmark("Markup", Markup)->Arg(kSmall)->Arg(kLarge)->Unit(benchmark::kMillisecond);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    std::filesystem::remove(picture);
    return 0;
}
