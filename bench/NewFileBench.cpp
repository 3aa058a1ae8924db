// A run's first download into a folder that already holds many files: creating its temporary file also looks
// through the folder for partial files that no running transfer holds, so that start costs more with a larger
// folder (later downloads into the folder in the same run do not look again). Measured against the exclusive create
// and removal of a file in the same kind of folder alone, for a folder of a hundred and one of ten thousand files,
// in the same run; printed as ratios beside the times.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <QString>
#include <QTemporaryDir>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>

#include "bench/BenchSupport.h"
#include "platform/system/NewFile.h"

namespace {

// A new folder of the given number of small files (a folder no file was yet created in by this run).
std::unique_ptr<QTemporaryDir> FolderOf(int files) {
    auto folder = std::make_unique<QTemporaryDir>();
    const std::string path = folder->path().toStdString() + "/";
    for (int i = 0; i < files; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "photo %05d.jpg", i);
        std::ofstream(path + name) << "x";
    }
    return folder;
}

// The folders are made and removed while the clock stands.
void Baseline(benchmark::State& state) {
    std::unique_ptr<QTemporaryDir> folder;
    for (auto _ : state) {
        state.PauseTiming();
        folder.reset();
        folder = FolderOf(static_cast<int>(state.range(0)));
        const std::string path = folder->path().toStdString() + "/.vorbel-000000000000.part";
        state.ResumeTiming();
        const int descriptor = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
        ::close(descriptor);
        ::unlink(path.c_str());
    }
}

void FirstCreateAndDiscard(benchmark::State& state) {
    std::unique_ptr<QTemporaryDir> folder;
    for (auto _ : state) {
        state.PauseTiming();
        folder.reset();
        folder = FolderOf(static_cast<int>(state.range(0)));
        const std::wstring path = folder->path().toStdWString();
        state.ResumeTiming();
        CNewFile file;
        if (!file.Create(path)) {
            state.SkipWithError("the temporary file could not be made");
            break;
        }
        file.Discard();
    }
}

class RatioReporter : public TimeKeepingReporter {
public:
    void Finalize() override {
        for (const char* files : {"100", "10000"}) {
            const std::string suffix = std::string("/") + files + "/iterations:30";
            const double baseline = m_times["Baseline" + suffix];
            const double create = m_times["FirstCreateAndDiscard" + suffix];
            if (baseline > 0)
                GetOutputStream() << "  a folder of " << files << " files: " << create / baseline
                                  << " x the create alone\n";
        }
        ConsoleReporter::Finalize();
    }
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    for (int files : {100, 10000}) {
        benchmark::RegisterBenchmark("Baseline", Baseline)->Arg(files)->Iterations(30)->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark("FirstCreateAndDiscard", FirstCreateAndDiscard)
            ->Arg(files)
            ->Iterations(30)
            ->Unit(benchmark::kMicrosecond);
    }
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
