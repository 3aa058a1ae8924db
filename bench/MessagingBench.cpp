// Throughput of the line key stream and of cutting, decoding and dispatching received lines, each beside a plain
// copy plus UTF-8 decode of the same bytes measured in the same run, and printed as a ratio of that baseline.
#include <benchmark/benchmark.h>

#include <QApplication>

#include <map>
#include <string>
#include <vector>

#include "messaging/KeyedLineReader.h"
#include "messaging/SocketMDataHandler.h"
#include "messaging/SocketParsingUtil.h"
#include "platform/windows/Application.h"
#include "platform/base/TextFormat.h"

namespace {

// Built on the first call and kept, so later uses cost only a reference. KeyedStream() encodes
// with it, and KeyedHandler is fed the same two texts; change them in both places together.
const std::vector<int>& Key() {
    static const std::vector<int> key = [] {
        std::vector<int> server, client, key;
        CSocketParsingUtil::HexToInts("0A1B2C3D4E5F60718293A4B5C6D7E8F90112233445566778899AABBCCDDEEFF0", server);
        CSocketParsingUtil::StringToInts("619F90AD09A3E0AA54D3DC6A77103FDA", client);
        CSocketParsingUtil::BuildLineKey(server, client, key);
        return key;
    }();
    return key;
}

// About 1 MB of the lines a busy session receives: messages with Korean text, room notices, presence lines.
const std::string& PlainStream() {
    static const std::string stream = [] {
        std::string s;
        const char* lines[] = {
            "M:01023456789:이서연:1733990000:T:안녕하세요, 오늘 회의는 세 시에 시작합니다. 자료는 미리 보내 "
            "드릴게요.\r\n",
            "G:room-20241212:1733990001_01034567890:박지호:T:좋아요! 그럼 그때 봬요 :) 혹시 장소가 바뀌면 알려 "
            "주세요.\r\n",
            "J:01045678900:T:room-20241212\r\n",
            "S:01023456789:1733990002:S:회의 중\r\n",
        };
        // The size is checked only after a full round of four lines, so the stream runs slightly
        // over 1 MiB and ends with a complete line.
        while (s.size() < 1024 * 1024) {
            for (const char* line : lines)
                s += line;
        }
        return s;
    }();
    return stream;
}

// The same stream as the server sends it: each line keyed on its own from key position 0.
const std::string& KeyedStream() {
    static const std::string stream = [] {
        const std::string& plain = PlainStream();
        const std::vector<int>& key = Key();
        std::string out;
        out.reserve(plain.size());
        std::size_t k = 0;
        for (std::size_t i = 0; i < plain.size(); ++i) {
            // The subtraction is done in int and wraps to a byte: 'M' is 77, and with a key value
            // of 200 the result -123 is stored as 133; adding 200 gives 333, which is 77 modulo
            // 256.
            out.push_back(static_cast<char>(static_cast<unsigned char>(plain[i]) - key[k]));
            // The line end is looked for in the plain bytes, since the keyed ones no longer show
            // it. The CR and LF are themselves keyed before the position returns to 0; a lone LF
            // does not reset it, and a line longer than the key wraps around.
            k = (plain[i] == '\n' && i > 0 && plain[i - 1] == '\r') ? 0 : (k + 1) % key.size();
        }
        return out;
    }();
    return stream;
}

constexpr std::size_t kChunk = 5120;  // what one read of the session delivers at most

void Baseline_CopyAndUtf8Decode(benchmark::State& state) {
    const std::string& bytes = PlainStream();
    for (auto _ : state) {
        std::string copy;
        for (std::size_t pos = 0; pos < bytes.size(); pos += kChunk)
            copy.append(bytes, pos, kChunk);
        // Decoding waits for the whole copy because a chunk may end inside a multi-byte Korean
        // character.
        std::wstring text = platform::Utf8ToWide(copy);
        benchmark::DoNotOptimize(text.data());
    }
    // This sets the bytes_per_second counter that RatioReporter collects; a benchmark without it
    // gets no ratio.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}

void KeyStream_Encode(benchmark::State& state) {
    const std::string& bytes = PlainStream();
    for (auto _ : state) {
        std::string keyed = CSocketParsingUtil::KeyedEncode(bytes, Key());
        benchmark::DoNotOptimize(keyed.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}

void LineCutting_DecodeAndSplit(benchmark::State& state) {
    const std::string& bytes = KeyedStream();
    for (auto _ : state) {
        // A new reader for each pass starts at key position 0 with nothing buffered.
        CKeyedLineReader reader;
        std::string line;
        std::vector<std::wstring> fields;
        for (std::size_t pos = 0; pos < bytes.size(); pos += kChunk) {
            reader.Append(bytes.data() + pos, std::min(kChunk, bytes.size() - pos));
            // One chunk holds many lines and usually ends inside one, so lines are drained until
            // the result is something other than Line; the next Append supplies the rest of the
            // cut line.
            while (reader.ReadLine(&Key(), line) == CKeyedLineReader::Result::Line) {
                CSocketParsingUtil::Split(fields, platform::Utf8ToWide(line), L":");
                benchmark::DoNotOptimize(fields.data());
            }
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}

// The messaging handler's own receive path: parse, line cutting with the key, UTF-8 decoding and dispatch.
class KeyedHandler : public CSocketMDataHandler {
public:
    KeyedHandler() {
        SetAuthText("619F90AD09A3E0AA54D3DC6A77103FDA");
        DispatchLine(L"6:x:0A1B2C3D4E5F60718293A4B5C6D7E8F90112233445566778899AABBCCDDEEFF0");
    }
};

void Handler_ParseAndDispatch(benchmark::State& state) {
    const std::string& bytes = KeyedStream();
    // One handler serves all passes, keeping its set-up out of the timing. This works because the
    // stream ends on a line end, so each pass begins with a fresh line.
    KeyedHandler handler;
    for (auto _ : state) {
        for (std::size_t pos = 0; pos < bytes.size(); pos += kChunk) {
            handler.parse(bytes.substr(pos, kChunk));
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}

// The function name becomes the benchmark's name, which Finalize() looks up as text; rename both
// together.
BENCHMARK(Baseline_CopyAndUtf8Decode)->Unit(benchmark::kMillisecond);
BENCHMARK(KeyStream_Encode)->Unit(benchmark::kMillisecond);
BENCHMARK(LineCutting_DecodeAndSplit)->Unit(benchmark::kMillisecond);
BENCHMARK(Handler_ParseAndDispatch)->Unit(benchmark::kMillisecond);

// Prints the usual table, then each benchmark's throughput as a ratio of the baseline's.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            auto it = run.counters.find("bytes_per_second");
            // Runs without a byte rate are left out, and a repeated name overwrites its earlier
            // rate.
            if (it != run.counters.end())
                m_rates[run.benchmark_name()] = it->second.value;
        }
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        auto baseline = m_rates.find("Baseline_CopyAndUtf8Decode");
        // Without a baseline rate, for instance when a filter excluded it, no ratios are printed,
        // which also avoids dividing by zero.
        if (baseline == m_rates.end() || baseline->second <= 0)
            return;
        GetOutputStream() << "\nThroughput against a plain copy + UTF-8 decode of the same bytes ("
                          << baseline->second / (1024 * 1024) << " MB/s):\n";
        // The map lists names alphabetically, not in run order. A rate of 50 MB/s against a
        // baseline of 200 prints 0.25; above 1 is faster than the baseline.
        for (const auto& [name, rate] : m_rates) {
            if (name == baseline->first)
                continue;
            GetOutputStream() << "  " << name << ": " << rate / (1024 * 1024) << " MB/s, ratio "
                              << rate / baseline->second << "\n";
        }
    }

private:
    std::map<std::string, double> m_rates;
};

}  // namespace

int main(int argc, char** argv) {
    // Must precede QApplication, which picks its platform plugin on construction. A value already
    // set in the environment wins.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    platform::InitializeGuiThread();
    // Runs after QApplication has taken its own options out of argc and argv.
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    platform::ShutdownGuiThread();
    return 0;
}
