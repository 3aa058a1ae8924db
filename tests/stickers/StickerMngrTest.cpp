// The sticker file lookups: a received sticker code or a chosen sticker's file name found in its category's folder
// or in the temporary folder, and names from messages or the catalogue that would leave those folders finding
// nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "core/TextConversions.h"
#include "stickers/StickerMngr.h"
#include "tests/support/TempHome.h"

namespace {

const char kMonsterPrefix[] = "(스티커_색색괴물)";

class StickerLookupTest : public ::testing::Test {
protected:
    void SetUp() override {
        const std::filesystem::path root = m_home.Root();
        for (const char* file :
             {"builtin/monster/monster_01.png", "downloaded/pack/pack_07.gif", "downloaded/shop/shop_01.png",
              "temp/fetched_03.png", "secret.png", "builtin/secret.png", "outside/evil_01.png"}) {
            std::filesystem::create_directories((root / file).parent_path());
            std::ofstream(root / file) << "x";
        }
        // What a broken transfer of an older version left, a transfer's partial file, and a link nobody fetched.
        std::ofstream(root / "temp/empty_04.png");
        std::ofstream(root / "temp/.vorbel-0123456789ab.part") << "x";
        std::filesystem::create_symlink(root / "secret.png", root / "temp/linked_05.png");
        m_builtIn = root / "builtin";
        m_downloaded = root / "downloaded";
        m_temp = root / "temp";
        Mngr().m_strBuiltInFolder = TempHome::Folder(m_builtIn);
        Mngr().m_strDownloadedFolder = TempHome::Folder(m_downloaded);
        Mngr().m_strTempFolder = TempHome::Folder(m_temp);
        Mngr().m_categories = {
            Category("monster", kMonsterPrefix, "default", true,
                     {{std::string(kMonsterPrefix) + "01", "monster_01.png"},
                      {std::string(kMonsterPrefix) + "99", "monster_99.png"},
                      {std::string(kMonsterPrefix) + "up", "../secret.png"}}),
            Category("pack", "(pack)", "1000", true, {{"(pack)07", "pack_07.gif"}}),
            Category("shop", "(shop)", "500", false, {{"(shop)01", "shop_01.png"}}),
            // A server that names a category so that it leaves the sticker folder.
            Category("../outside", "(evil)", "100", true, {{"(evil)01", "evil_01.png"}}),
        };
    }
    void TearDown() override {
        Mngr().m_categories.clear();
        Mngr().m_strBuiltInFolder.clear();
        Mngr().m_strDownloadedFolder.clear();
        Mngr().m_strTempFolder.clear();
    }

    static tagStickerCategory Category(const char* name, const char* prefix, const char* price, bool installed,
                                       std::map<std::string, std::string> captions) {
        tagStickerCategory category;
        category.categorytitle = category.categoryname = name;
        category.categoryname_Android = prefix;
        category.categoryprice = price;
        category.installed = installed;
        category.stickers.categoryname = name;
        category.stickers.captions = std::move(captions);
        return category;
    }
    static CStickerMngr& Mngr() { return *CStickerMngr::GetInstance(); }
    std::wstring Path(const std::filesystem::path& folder, const char* file) const {
        return TempHome::Folder(folder) + Utf8ToWide(file);
    }

    TempHome m_home;
    std::filesystem::path m_builtIn, m_downloaded, m_temp;
};

TEST_F(StickerLookupTest, FindStickerFileByCodeFindsOnlyCaptionsOfInstalledCategories) {
    const std::wstring monster = Utf8ToWide(kMonsterPrefix);
    struct Case {
        std::wstring code;
        std::wstring path;
    };
    const Case cases[] = {
        {monster + L"01\n", Path(m_builtIn, "monster/monster_01.png")},
        {L" \t" + monster + L"01 ", Path(m_builtIn, "monster/monster_01.png")},
        {L"(pack)07", Path(m_downloaded, "pack/pack_07.gif")},
        {monster + L"02", L""},    // no such caption
        {monster + L"99", L""},    // a caption whose file is not there
        {L"(shop)01", L""},        // not installed
        {L"(evil)01", L""},        // the category's name is no plain folder name
        {monster + L"up", L""},    // the caption's file name leaves the folder
        {L"monster_01.png", L""},  // no prefix
        {L"", L""},
        {L"   ", L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(WideToUtf8(c.code));
        EXPECT_EQ(Mngr().FindStickerFileByCode(c.code), c.path);
    }
    EXPECT_EQ(Mngr().m_categories[0].stickers.captions.size(), 3u) << "a lookup adds no caption";
}

TEST_F(StickerLookupTest, GetStickerFilePathTakesOnlyPlainFileNames) {
    const std::wstring monster = Utf8ToWide(kMonsterPrefix) + L"01";
    struct Case {
        std::wstring code;
        std::wstring file;
        std::wstring path;
    };
    const Case cases[] = {
        {monster, L"monster_01.png", Path(m_builtIn, "monster/monster_01.png")},
        {L"(pack)07", L"pack_07.gif", Path(m_downloaded, "pack/pack_07.gif")},
        {monster, L"monster_02.png", L""},
        // Not installed, but fetched on its own (in this run or an earlier one): the temporary folder, under the
        // given name, whole.
        {L"(shop)01", L"fetched_03.png", Path(m_temp, "fetched_03.png")},
        {L"(other)05", L"fetched_03.png", Path(m_temp, "fetched_03.png")},
        {L"(shop)01", L"shop_01.png", L""},
        {L"(shop)01", L"empty_04.png", L""},
        {L"(shop)01", L".vorbel-0123456789ab.part", L""},
        {L"(shop)01", L"linked_05.png", L""},
        // Names from a message that would leave the folder, or are no plain file name.
        {monster, L"../secret.png", L""},
        {monster, L"../../secret.png", L""},
        {monster, L"..", L""},
        {monster, L".", L""},
        {monster, L"monster/../monster_01.png", L""},
        {monster, L"/etc/passwd", L""},
        {monster, L"..\\secret.png", L""},
        {monster, L"", L""},
        {monster, L"monster_01.png\n", L""},
        {monster, L"mon ster.png", L""},
        {L"(other)05", L"../secret.png", L""},
        {L"(evil)01", L"evil_01.png", L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(WideToUtf8(c.code + L" " + c.file));
        EXPECT_EQ(Mngr().GetStickerFilePath(c.code, c.file), c.path);
    }
}

TEST(StickerTemporaryFolders, StartRemovesOnlyWhatAnEarlierRunLeftHalfDone) {
    TempHome home;
    namespace fs = std::filesystem;
    const fs::path stickerTemp = home.Root() / "Sticker" / "Temp", packages = home.Root() / "Temp";
    const fs::path outside = home.Root() / "outside";
    for (const fs::path& folder : {stickerTemp, packages, outside})
        fs::create_directories(folder);
    struct Entry {
        const char* name;
        bool inStickerTemp;  // else in the package folder
        bool removed;
    };
    const Entry entries[] = {
        {".vorbel-0123456789ab.part", true, true},
        {"pack_02 (1).gif", true, true},
        {"pack_02 (12).gif", true, true},
        {"thumb (3)", true, true},
        {"pack_02.gif", true, false},
        {"pack 02 (1).gif", true, false},  // no copy of a plain name
        {"pack_02 (x).gif", true, false},
        {"pack_02 ().gif", true, false},
        {".vorbel-0123456789AB.part", true, false},
        {".vorbel-0123456789a.part", true, false},
        {"vorbel-0123456789ab.part", true, false},
        {".vorbel-fedcba987654.part", false, true},
        {"photo (1).png", false, false},  // numbered names are a person's choice outside the sticker cache
        {"pack.tar.gz", false, false},
        {"0123.cache", false, false},
    };
    for (const Entry& e : entries)
        std::ofstream((e.inStickerTemp ? stickerTemp : packages) / e.name) << "x";
    // Links and folders with those names stay, and so does what they lead to.
    std::ofstream(outside / "kept.png") << "x";
    fs::create_symlink(outside / "kept.png", stickerTemp / ".vorbel-00000000000a.part");
    fs::create_symlink(outside / "kept.png", stickerTemp / "kept (1).png");
    fs::create_directories(packages / ".vorbel-00000000000b.part");
    // A temporary folder that is a link leads nowhere.
    std::ofstream(outside / ".vorbel-00000000000c.part") << "x";
    const fs::path linkedFolder = home.Root() / "linked";
    fs::create_symlink(outside, linkedFolder);

    CStickerMngr::CleanTemporaryFolders(TempHome::Folder(stickerTemp), TempHome::Folder(packages));
    CStickerMngr::CleanTemporaryFolders(TempHome::Folder(linkedFolder), TempHome::Folder(linkedFolder));
    CStickerMngr::CleanTemporaryFolders(L"", TempHome::Folder(home.Root() / "missing"));

    for (const Entry& e : entries) {
        const fs::path path = (e.inStickerTemp ? stickerTemp : packages) / e.name;
        EXPECT_EQ(fs::exists(fs::symlink_status(path)), !e.removed) << path;
    }
    EXPECT_TRUE(fs::is_symlink(stickerTemp / ".vorbel-00000000000a.part"));
    EXPECT_TRUE(fs::is_symlink(stickerTemp / "kept (1).png"));
    EXPECT_TRUE(fs::is_regular_file(outside / "kept.png"));
    EXPECT_TRUE(fs::is_directory(packages / ".vorbel-00000000000b.part"));
    EXPECT_TRUE(fs::is_regular_file(outside / ".vorbel-00000000000c.part"));
}

TEST(StickerNames, PlainNamesAndCategoryCodes) {
    struct Case {
        const wchar_t* name;
        bool plain;
    };
    const Case names[] = {
        {L"monster_01.png", true},
        {L"a-b.c_d", true},
        {L"x", true},
        {L".hidden", true},
        {L"", false},
        {L".", false},
        {L"..", false},
        {L"a..b", false},
        {L"a/b", false},
        {L"a\\b", false},
        {L"a:b", false},
        {L"a b", false},
        {L"é.png", false},
        {L"스티커.png", false},
        {L"a\nb", false},
        {L"a\u202Eb", false},
    };
    for (const Case& c : names)
        EXPECT_EQ(IsPlainStickerName(c.name), c.plain) << WideToUtf8(c.name);

    EXPECT_EQ(ExtractStickerCategoryCode(L"(a)(b)x"), L"(a)");
    EXPECT_EQ(ExtractStickerCategoryCode(L"(스티커_색색괴물)01"), L"(스티커_색색괴물)");
    EXPECT_EQ(ExtractStickerCategoryCode(L"no bracket"), L"");
}

}  // namespace
