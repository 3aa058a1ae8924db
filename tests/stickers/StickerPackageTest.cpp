// Unpacking a downloaded sticker package (a gzip-compressed tar from outside): the good files land in the category
// folder, hostile entries are skipped, and a broken or oversized package fails without touching the previous
// category folder or leaving a staging folder behind.
#include <gtest/gtest.h>

#include <archive.h>
#include <archive_entry.h>
#include <cryptopp/filters.h>
#include <cryptopp/gzip.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "core/TextConversions.h"
#include "stickers/StickerMngr.h"
#include "tests/stickers/StickerPackageBytes.h"
#include "tests/support/TempHome.h"

namespace {

namespace fs = std::filesystem;
using vorbel_test::Entry;
using vorbel_test::Gzip;
using vorbel_test::Tar;

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A tar header of a regular file, alone: what an archive of a large entry begins with.
std::string UstarHeader(const std::string& name, std::uint64_t size) {
    std::string header(512, '\0');
    header.replace(0, name.size(), name);
    const auto field = [&](std::size_t at, std::size_t width, std::uint64_t value) {
        char text[24];
        std::snprintf(text, sizeof text, "%0*llo", static_cast<int>(width - 1), static_cast<unsigned long long>(value));
        header.replace(at, width - 1, text);
    };
    field(100, 8, 0644);
    field(108, 8, 0);
    field(116, 8, 0);
    field(124, 12, size);
    field(136, 12, 0);
    header[156] = '0';
    header.replace(257, 8,
                   std::string("ustar\0"
                               "00",
                               8));
    header.replace(148, 8, "        ");
    unsigned sum = 0;
    for (const char c : header)
        sum += static_cast<unsigned char>(c);
    field(148, 7, sum);
    return header;
}

std::set<std::string> Listing(const fs::path& folder) {
    std::set<std::string> names;
    std::error_code error;
    for (const auto& item : fs::directory_iterator(folder, error))
        names.insert(item.path().filename().string());
    return names;
}

const std::vector<Entry> kGoodEntries = {
    {"pack_01.png", "first picture"},
    {"pack_02.gif", std::string("GIF89a\0\1\2", 9)},
    // An executable mode in the archive never reaches the disk.
    {"tab_on.png", "tab", AE_IFREG, "", false, 0755},
};

class StickerPackageTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(Category());
        std::ofstream(Category() / "old.png") << "previous";
    }

    fs::path Root() const { return m_home.Root() / "stickers"; }
    fs::path Category() const { return Root() / "pack"; }
    fs::path Package() const { return m_home.Root() / "package.tar.gz"; }

    bool Unpack(const std::string& bytes, const std::wstring& name = L"pack") {
        std::ofstream(Package(), std::ios::binary | std::ios::trunc) << bytes;
        return CStickerMngr::UnpackPackage(name, Utf8ToWide(Package().string()), TempHome::Folder(Root()));
    }
    // Nothing but the category folder beside it, and nothing new next to the sticker folder.
    void ExpectNothingElseWritten() const {
        EXPECT_EQ(Listing(Root()), std::set<std::string>{"pack"});
        EXPECT_EQ(Listing(m_home.Root()), (std::set<std::string>{"config", "data", "package.tar.gz", "stickers"}));
    }
    void ExpectPreviousFolderKept() const {
        EXPECT_EQ(Listing(Category()), std::set<std::string>{"old.png"});
        EXPECT_EQ(ReadFile(Category() / "old.png"), "previous");
        ExpectNothingElseWritten();
    }

    TempHome m_home;
};

TEST_F(StickerPackageTest, GoodPackageReplacesTheCategoryFolderWithItsFiles) {
    // What an unpack cut off by a crash left behind goes at the next one.
    fs::create_directories(Root() / ".pack.unpack-Ab12Cd" / "half");
    std::ofstream(Root() / ".pack.previous-Ef34Gh") << "x";
    ASSERT_TRUE(Unpack(Gzip(Tar(kGoodEntries))));
    EXPECT_EQ(Listing(Category()), (std::set<std::string>{"pack_01.png", "pack_02.gif", "tab_on.png"}));
    for (const Entry& e : kGoodEntries) {
        EXPECT_EQ(ReadFile(Category() / e.name), e.data) << e.name;
        const fs::perms perms = fs::status(Category() / e.name).permissions();
        EXPECT_EQ(perms & (fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec), fs::perms::none)
            << e.name;
    }
    ExpectNothingElseWritten();

    // A first download, with no category folder yet and no sticker folder either.
    fs::remove_all(Root());
    ASSERT_TRUE(Unpack(Gzip(Tar(kGoodEntries))));
    EXPECT_EQ(Listing(Category()).size(), 3u);
    ExpectNothingElseWritten();
}

TEST_F(StickerPackageTest, HostileEntriesAreSkippedAndTheGoodOnesWritten) {
    const std::string outside = (m_home.Root() / "abs.png").string();
    const Entry cases[] = {
        {"../escape.png", "x"},
        {"../../escape.png", "x"},
        {outside, "x"},
        {"sub/inner.png", "x"},
        {"./sub/inner.png", "x"},
        {"./../escape.png", "x"},
        {"./", "", AE_IFDIR, "", false, 0755},
        {"sub", "", AE_IFDIR, "", false, 0755},
        {"link.png", "", AE_IFLNK, outside},
        {"up.png", "", AE_IFLNK, "../package.tar.gz"},
        {"hard.png", "", AE_IFREG, "pack_01.png", true},
        {"hardout.png", "", AE_IFREG, outside, true},
        {"fifo", "", AE_IFIFO},
        {"device", "", AE_IFCHR},
        {"caf\xC3\xA9.png", "x"},
        {"back\\slash.png", "x"},
    };
    for (const Entry& hostile : cases) {
        SCOPED_TRACE(hostile.name);
        std::vector<Entry> entries = kGoodEntries;
        entries.insert(entries.begin() + 1, hostile);
        ASSERT_TRUE(Unpack(Gzip(Tar(entries))));
        EXPECT_EQ(Listing(Category()), (std::set<std::string>{"pack_01.png", "pack_02.gif", "tab_on.png"}));
        EXPECT_EQ(ReadFile(Category() / "pack_02.gif"), kGoodEntries[1].data);
        EXPECT_FALSE(fs::exists(fs::symlink_status(Category() / "link.png")));
        ExpectNothingElseWritten();
    }
}

TEST_F(StickerPackageTest, APackageMadeOfAFolderWritesItsFilesUnderTheirPlainNames) {
    // What "tar czf p.tgz -C dir ." writes: the folder itself as "./", then "./name" for each file, and the archive
    // padded with zeros to a whole record.
    std::vector<Entry> entries = {{"./", "", AE_IFDIR, "", false, 0755}};
    for (const Entry& e : kGoodEntries)
        entries.push_back({"./" + e.name, e.data, e.type, e.link, e.hardlink, e.mode});
    ASSERT_TRUE(Unpack(Gzip(Tar(entries) + std::string(3 * 10240, '\0'))));
    EXPECT_EQ(Listing(Category()), (std::set<std::string>{"pack_01.png", "pack_02.gif", "tab_on.png"}));
    for (const Entry& e : kGoodEntries)
        EXPECT_EQ(ReadFile(Category() / e.name), e.data) << e.name;
    ExpectNothingElseWritten();
}

TEST_F(StickerPackageTest, ACategoryNamedLikeTheProgramsOwnFoldersIsRefused) {
    // The shop pictures and single stickers live in the temporary folder beside the categories.
    fs::create_directories(Root() / "Temp");
    std::ofstream(Root() / "Temp" / "thumb.png") << "picture";
    for (const wchar_t* name : {L"Temp", L"temp", L"TEMP", L".pack.unpack-Ab12Cd", L".hidden"}) {
        SCOPED_TRACE(WideToUtf8(name));
        EXPECT_FALSE(IsCategoryFolderName(name));
        EXPECT_FALSE(Unpack(Gzip(Tar(kGoodEntries)), name));
        EXPECT_EQ(Listing(Root() / "Temp"), std::set<std::string>{"thumb.png"});
        EXPECT_EQ(Listing(Root()), (std::set<std::string>{"Temp", "pack"}));
    }
    EXPECT_TRUE(IsCategoryFolderName(L"Temperature"));
    EXPECT_TRUE(IsCategoryFolderName(L"pack.v2"));
}

// The program's end tells a running unpack to stop: it fails as a broken package does, leaving the previous folder.
TEST_F(StickerPackageTest, AnUnpackToldToStopFailsAndKeepsThePreviousFolder) {
    std::ofstream(Package(), std::ios::binary | std::ios::trunc) << Gzip(Tar(kGoodEntries));
    const std::atomic<bool> stop{true};
    EXPECT_FALSE(CStickerMngr::UnpackPackage(L"pack", Utf8ToWide(Package().string()), TempHome::Folder(Root()), &stop));
    ExpectPreviousFolderKept();
}

TEST_F(StickerPackageTest, BrokenOrOversizedPackageFailsAndKeepsThePreviousFolder) {
    const std::string good = Gzip(Tar(kGoodEntries));
    std::string badCrc = good;
    badCrc[badCrc.size() - 8] ^= 0x55;
    std::vector<Entry> many(CStickerMngr::kMaxPackageEntries + 1, Entry{"many.png", "m"});
    std::vector<Entry> overEntry = kGoodEntries;
    overEntry.push_back({"big.png", std::string(CStickerMngr::kMaxEntryBytes + 1, 'b')});
    // Zeros that inflate beyond every cap from a small file.
    std::string bomb;
    {
        CryptoPP::Gzip gzip(new CryptoPP::StringSink(bomb), CryptoPP::Gzip::MAX_DEFLATE_LEVEL);
        // A sound package first, so that only the cap can fail it.
        const std::string start = Tar(kGoodEntries);
        gzip.Put(reinterpret_cast<const CryptoPP::byte*>(start.data()), start.size());
        const std::string zeros(1 << 20, '\0');
        for (std::uintmax_t sent = 0; sent <= CStickerMngr::kMaxUnpackedBytes + (32u << 20); sent += zeros.size())
            gzip.Put(reinterpret_cast<const CryptoPP::byte*>(zeros.data()), zeros.size());
        gzip.MessageEnd();
    }
    // One entry that announces more than an entry may hold, made of zeros that compress a thousandfold.
    std::string bigEntry;
    {
        CryptoPP::Gzip gzip(new CryptoPP::StringSink(bigEntry), CryptoPP::Gzip::MAX_DEFLATE_LEVEL);
        const std::string header = UstarHeader("big.png", std::uint64_t(135) << 20);
        gzip.Put(reinterpret_cast<const CryptoPP::byte*>(header.data()), header.size());
        const std::string zeros(1 << 20, '\0');
        for (int i = 0; i < 135; ++i)
            gzip.Put(reinterpret_cast<const CryptoPP::byte*>(zeros.data()), zeros.size());
        gzip.MessageEnd();
    }
    struct Case {
        const char* label;
        std::string bytes;
        std::wstring name = L"pack";
    };
    const Case cases[] = {
        {"not gzip", Tar(kGoodEntries)},
        {"bad checksum", badCrc},
        {"truncated", good.substr(0, good.size() / 2)},
        {"trailer cut", good.substr(0, good.size() - 4)},
        {"empty", ""},
        {"gzip of no tar", Gzip(std::string(3000, 'z'))},
        {"no file to write", Gzip(Tar({Entry("../a.png", "x"), Entry("sub", "", AE_IFDIR)}))},
        {"entry over the cap", Gzip(Tar(overEntry))},
        {"too many entries", Gzip(Tar(many))},
        {"gzip bomb after the archive", bomb},
        {"gzip bomb in one entry", bigEntry},
        {"good package then more than padding", Gzip(Tar(kGoodEntries) + std::string(2 << 20, 'x'))},
        {"name with a folder", good, L"../pack"},
        {"name with a separator", good, L"a/pack"},
        {"empty name", good, L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_FALSE(Unpack(c.bytes, c.name));
        ExpectPreviousFolderKept();
    }
    fs::remove(Package());
    EXPECT_FALSE(CStickerMngr::UnpackPackage(L"pack", Utf8ToWide(Package().string()), TempHome::Folder(Root())));
    EXPECT_EQ(Listing(Category()), std::set<std::string>{"old.png"});
}

}  // namespace
