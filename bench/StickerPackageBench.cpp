// Unpacking a sticker package of 32 MiB (64 pictures of half a MiB that do not compress, as pictures do not) into a
// category folder, beside the system's "tar xzf" of the same file into a folder of its own, printed as a ratio of
// it; and a gzip bomb (a small file whose one entry inflates to 135 MiB), which the unpacker refuses. The peak
// resident size after each is printed too: streaming keeps it far below the package's size.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <archive.h>
#include <archive_entry.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <random>
#include <string>

#include "bench/BenchSupport.h"
#include "core/TextConversions.h"
#include "stickers/StickerMngr.h"

namespace {

namespace fs = std::filesystem;

fs::path Folder() {
    static const fs::path folder = [] {
        std::string pattern = (fs::temp_directory_path() / "sticker-bench-XXXXXX").string();
        return fs::path(::mkdtemp(pattern.data()));
    }();
    return folder;
}

// Keeps the first block only (one entry's header): the writer is freed without data, and the zeros it then pads the
// entry with are dropped rather than held in memory.
la_ssize_t Append(archive*, void* out, const void* buffer, size_t size) {
    auto* header = static_cast<std::string*>(out);
    if (header->size() < 512)
        header->append(static_cast<const char*>(buffer), std::min<std::size_t>(size, 512 - header->size()));
    return static_cast<la_ssize_t>(size);
}

// A gzip file of a tar of the given entries: count files of size bytes each, random or zeros.
fs::path MakePackage(const std::string& name, int count, std::size_t size, bool random) {
    const fs::path path = Folder() / name;
    std::mt19937 generator(7);
    // Written a MiB at a time, so that making the bomb leaves no peak of its own.
    std::string chunk(std::min<std::size_t>(size, 1 << 20), '\0');
    gzFile out = gzopen(path.c_str(), "wb6");
    for (int i = 0; i < count; ++i) {
        std::string header;
        archive* writer = archive_write_new();
        archive_write_set_format_ustar(writer);
        archive_write_set_bytes_per_block(writer, 0);
        archive_write_open(writer, &header, nullptr, Append, nullptr);
        archive_entry* entry = archive_entry_new();
        archive_entry_set_pathname(entry, ("sticker_" + std::to_string(i) + ".png").c_str());
        archive_entry_set_filetype(entry, AE_IFREG);
        archive_entry_set_perm(entry, 0644);
        archive_entry_set_size(entry, static_cast<la_int64_t>(size));
        archive_write_header(writer, entry);
        archive_entry_free(entry);
        gzwrite(out, header.data(), static_cast<unsigned>(header.size()));
        for (std::size_t left = size; left > 0;) {
            const std::size_t n = std::min(left, chunk.size());
            if (random) {
                for (std::size_t k = 0; k < n; ++k)
                    chunk[k] = static_cast<char>(generator());
            }
            gzwrite(out, chunk.data(), static_cast<unsigned>(n));
            left -= n;
        }
        const std::string padding((512 - size % 512) % 512, '\0');
        gzwrite(out, padding.data(), static_cast<unsigned>(padding.size()));
        archive_write_free(writer);
    }
    const std::string end(1024, '\0');
    gzwrite(out, end.data(), static_cast<unsigned>(end.size()));
    gzclose(out);
    return path;
}

const fs::path& Package() {
    static const fs::path path = MakePackage("package.tgz", 64, 512 * 1024, true);
    return path;
}

const fs::path& Bomb() {
    static const fs::path path = MakePackage("bomb.tgz", 1, std::size_t(135) << 20, false);
    return path;
}

long PeakResidentMiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

void Unpack(benchmark::State& state) {
    const std::wstring package = Utf8ToWide(Package().string());
    const std::wstring root = Utf8ToWide((Folder() / "stickers").string() + "/");
    for (auto _ : state) {
        if (!CStickerMngr::UnpackPackage(L"pack", package, root))
            state.SkipWithError("the package did not unpack");
    }
    state.counters["peak MiB"] = static_cast<double>(PeakResidentMiB());
}

void TarXzf(benchmark::State& state) {
    const fs::path target = Folder() / "tar";
    const std::string command = "tar xzf '" + Package().string() + "' -C '" + target.string() + "'";
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove_all(target);
        fs::create_directories(target);
        state.ResumeTiming();
        if (std::system(command.c_str()) != 0)
            state.SkipWithError("tar failed");
    }
}

void RefuseBomb(benchmark::State& state) {
    const std::wstring bomb = Utf8ToWide(Bomb().string());
    const std::wstring root = Utf8ToWide((Folder() / "bombed").string() + "/");
    for (auto _ : state) {
        if (CStickerMngr::UnpackPackage(L"pack", bomb, root))
            state.SkipWithError("the bomb unpacked");
    }
    state.counters["package KiB"] = static_cast<double>(fs::file_size(Bomb()) / 1024);
    state.counters["peak MiB"] = static_cast<double>(PeakResidentMiB());
}

class RatioReporter : public TimeKeepingReporter {
public:
    void Finalize() override {
        if (m_times["TarXzf"] > 0)
            GetOutputStream() << "  Unpack: " << m_times["Unpack"] / m_times["TarXzf"]
                              << " x tar xzf of the same file\n";
        ConsoleReporter::Finalize();
    }
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // The bomb first, so that the peak it leaves is its own.
    benchmark::RegisterBenchmark("RefuseBomb", RefuseBomb)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("TarXzf", TarXzf)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Unpack", Unpack)->Unit(benchmark::kMillisecond);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    std::error_code ignored;
    fs::remove_all(Folder(), ignored);
    return 0;
}
