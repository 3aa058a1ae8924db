// One keystroke of the friend search over 5,000 friends: the search by Hangul initial consonants (with the
// ordering of the friends found and their index groups), beside a plain substring search over the same names in
// the same run, printed as a ratio.
#include <benchmark/benchmark.h>

#include <map>
#include <ostream>
#include <random>
#include <string>

#include "bench/BenchSupport.h"
#include "core/HangulInitials.h"
#include "mainwnd/FriendSearchFilter.h"
#include "messaging/BuddyFlags.h"

namespace {

constexpr int kFriends = 5000;

// Names of two to four random syllables, as a friend list of Korean names has them.
const BuddyMap& Friends() {
    static const BuddyMap map = [] {
        BuddyMap buddies;
        std::mt19937 random(7);
        std::uniform_int_distribution<int> syllable(0xAC00, 0xD7A3), length(2, 4);
        for (int i = 0; i < kFriends; ++i) {
            tagBuddyInfo b;
            b.key = L"0101" + std::to_wstring(1000000 + i);
            b.number = b.key;
            for (int n = length(random); n > 0; --n)
                b.name.push_back(static_cast<wchar_t>(syllable(random)));
            b.searchKey = ToInitialConsonants(b.name.c_str()).str();
            b.flags = BUDDY_FLAG_USER | BUDDY_FLAG_FRIEND;
            buddies.emplace(b.key, b);
        }
        return buddies;
    }();
    return map;
}

const wchar_t* const kInitials[] = {L"ㄱ", L"ㄱㅁ", L"ㄱㅁㅈ"};
const wchar_t* const kSyllables[] = {L"김", L"김민", L"김민준"};

void InitialsSearch(benchmark::State& state) {
    const BuddyMap& friends = Friends();
    const CString text = kInitials[state.range(0)];
    std::size_t found = 0;
    for (auto _ : state) {
        std::vector<FriendSearchGroup> groups = FilterFriends(friends, text);
        found = 0;
        for (const FriendSearchGroup& g : groups)
            found += g.friends.size();
        benchmark::DoNotOptimize(groups.data());
    }
    state.counters["found"] = static_cast<double>(found);
}

void PlainSubstringSearch(benchmark::State& state) {
    const BuddyMap& friends = Friends();
    const std::wstring text = kSyllables[state.range(0)];
    std::size_t found = 0;
    for (auto _ : state) {
        std::vector<const tagBuddyInfo*> hits;
        for (const auto& [key, buddy] : friends) {
            if (buddy.name.find(text) != std::wstring::npos)
                hits.push_back(&buddy);
        }
        found = hits.size();
        benchmark::DoNotOptimize(hits.data());
    }
    state.counters["found"] = static_cast<double>(found);
}

BENCHMARK(InitialsSearch)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);
BENCHMARK(PlainSubstringSearch)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

// Prints the usual table, then each initials search as a ratio of the plain search of the same length.
class RatioReporter : public TimeKeepingReporter {
public:
    void Finalize() override {
        for (int i = 0; i <= 2; ++i) {
            std::string initialsName = "InitialsSearch/", plainName = "PlainSubstringSearch/";
            initialsName += static_cast<char>('0' + i);
            plainName += static_cast<char>('0' + i);
            const double initials = m_times[initialsName], plain = m_times[plainName];
            if (plain > 0)
                GetOutputStream() << "  keystroke " << i + 1 << ": initials " << initials << " us, plain " << plain
                                  << " us, ratio " << initials / plain << "\n";
        }
        ConsoleReporter::Finalize();
    }
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
