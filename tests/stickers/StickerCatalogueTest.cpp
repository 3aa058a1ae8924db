// Loading the sticker catalogue: the built-in categories first, then the ones the category list names (installed
// when their document is on disk), the shop pictures still to fetch, a reply that cannot be read bringing only the
// built-in categories, and a load that runs again replacing the catalogue whole.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/TextConversions.h"
#include "stickers/StickerMngr.h"
#include "tests/stickers/StickerPackageBytes.h"
#include "tests/stickers/StickerWebHost.h"
#include "tests/support/FileBytes.h"
#include "tests/support/TempHome.h"
#include "tests/support/WindowTesting.h"

namespace {

namespace fs = std::filesystem;

// Runs the sticker catalogue loader on a temporary folder tree and compares the resulting
// categories, in order, with short text. The tests go from the inside out: LoadCategories fills a
// result object directly, StartCategoryLoader delivers the same work to CStickerMngr through a
// posted message, and RequestCategoryList fetches the list from a local web host first. The last
// two work on the one CStickerMngr instance, whose folders must be set before a load starts and
// whose state TearDown empties again.
const char kInzaDocument[] =
    R"({"icon":"inza_tab","stickerlist":[{"filename":"inza_01.7.png","caption":"(스티커_인자한인자양)01"},)"
    R"({"filename":"inza_02.gif","caption":"(스티커_인자한인자양)02"}]})";
// Both entries have the same caption but different files, which shows which of the two a caption
// keeps.
const char kMonsterDocument[] =
    R"({"icon":"monster_tab","stickerlist":[{"filename":"monster_01.png","caption":"(스티커_색색괴물)01"},)"
    R"({"filename":"monster_later.png","caption":"(스티커_색색괴물)01"}]})";
// A downloaded category's document also names the package it came from, which the built-in
// documents above do not.
const char kPackDocument[] = R"({"categoryname":"pack","icon":"pack_tab","stickerfile":"pack.tar.gz",)"
                             R"("stickerlist":[{"filename":"pack_01.png","caption":"(팩)01"}]})";

// The arguments go into the JSON unescaped, so they must not contain quotes or backslashes. The
// name also makes the title and the content: "pack" gives "Title pack" and "About pack".
std::string ListEntry(const std::string& name, const std::string& code, const std::string& thumbnail,
                      const std::string& preview) {
    return R"({"categorytitle":"Title )" + name + R"(","categoryname":")" + name + R"(","categoryname_Android":")" +
           code + R"(","categoryprice":"1000","categorycontent":"About )" + name + R"(","categorythumbnail":")" +
           thumbnail + R"(","categorypreview":")" + preview + R"("})";
}

// SetUp puts a document on disk for pack but none for shop, so one reply covers both an installed
// category and one that is only on offer.
const std::string kCategoryList = R"({"categorylist":[)" + ListEntry("pack", "(팩)", "pack_t.png", "pack_p.png") + "," +
                                  ListEntry("shop", "(shop)", "shop_t.png", "shop_p.png") + "," +
                                  // A server that names pictures outside the temporary folder.
                                  ListEntry("evil", "(evil)", "../evil_t.png", "/etc/evil_p.png") + "]}";

class StickerCatalogueTest : public ::testing::Test {
protected:
    // Tests also call this in mid-run to undo what a case did to the files, so any file a case
    // changes or removes has to be written again here.
    void SetUp() override {
        Write("builtin/inza/inza.json", kInzaDocument);
        Write("builtin/monster/monster.json", kMonsterDocument);
        Write("downloaded/pack/pack.json", kPackDocument);
        // The text is no real picture; that a file of this name exists is enough to keep pack's
        // thumbnail out of the downloads.
        Write("temp/pack_t.png", "already here");
        m_folders = {TempHome::Folder(m_home.Root() / "builtin"), TempHome::Folder(m_home.Root() / "downloaded"),
                     TempHome::Folder(m_home.Root() / "temp")};
    }
    // The manager outlives the fixture. Categories, folders or the loaded flag left behind would
    // change what the next test's load starts from, and the shop window would stay open.
    void TearDown() override {
        CStickerMngr& mngr = *CStickerMngr::GetInstance();
        mngr.DestroyShopDlg();
        mngr.m_categories.clear();
        mngr.m_bCategoryListLoaded = false;
        mngr.m_strBuiltInFolder.clear();
        mngr.m_strDownloadedFolder.clear();
        mngr.m_strTempFolder.clear();
        CStickerMngr::s_requestServerInfo = m_askServer;
    }
    void Write(const std::string& file, const std::string& text) {
        fs::create_directories((m_home.Root() / file).parent_path());
        vorbel_test::WriteAll(m_home.Root() / file, text);
    }
    // Keeps the catalogue's order and marks an installed category with '+' and any other with '-',
    // each followed by a space: "inza+ shop- ".
    static std::string Names(const std::vector<tagStickerCategory>& categories) {
        std::string names;
        for (const tagStickerCategory& c : categories)
            names += c.categoryname + (c.installed ? "+ " : "- ");
        return names;
    }

    TempHome m_home;
    CStickerMngr::tagStickerFolders m_folders;
    // Taken when the fixture is constructed, before a test can put its own function in, so
    // TearDown has the original to restore.
    decltype(CStickerMngr::s_requestServerInfo) m_askServer = CStickerMngr::s_requestServerInfo;
};

TEST_F(StickerCatalogueTest, BuiltInsComeFirstAndListedCategoriesAreInstalledByTheirDocument) {
    CStickerMngr::tagCatalogueLoad load;
    ASSERT_TRUE(CStickerMngr::LoadCategories(kCategoryList, m_folders, load));
    EXPECT_EQ(Names(load.categories), "inza+ monster+ pack+ shop- evil- ");

    const tagStickerCategory& monster = load.categories[1];
    // The monster document holds neither a code nor a price, so the load supplies both. The code
    // equals the bracketed part of the captions.
    EXPECT_EQ(monster.categoryname_Android, "(스티커_색색괴물)");
    EXPECT_EQ(monster.categoryprice, "default");
    EXPECT_EQ(monster.stickers.icon, "monster_tab");
    // A repeated caption keeps its first file.
    EXPECT_EQ(monster.stickers.captions,
              (std::map<std::string, std::string>{{"(스티커_색색괴물)01", "monster_01.png"}}));

    const tagStickerCategory& pack = load.categories[2];
    // A listed and installed category is put together from two sources: title and content come
    // from the reply, the package file and the captions from the document on disk.
    EXPECT_EQ(pack.categorytitle, "Title pack");
    EXPECT_EQ(pack.categorycontent, "About pack");
    EXPECT_EQ(pack.stickers.stickerfile, "pack.tar.gz");
    EXPECT_EQ(pack.stickers.captions.at("(팩)01"), "pack_01.png");
    EXPECT_TRUE(load.categories[3].stickers.captions.empty());

    // Only the pictures not yet in the temporary folder, and only plain names, are fetched into it.
    std::vector<std::string> fetched;
    // The reply names six pictures. pack_t.png is already in the temporary folder and evil's two
    // names contain a path, which leaves three. Kind 1 goes with a thumbnail, kind 2 with a
    // preview.
    for (const tagStickerFileRequest& download : load.downloads) {
        EXPECT_EQ(download.request.mode, TCPFileRequest::kDownloadFile);
        EXPECT_EQ(download.request.localFolder, m_folders.temp);
        fetched.push_back(std::to_string(download.record->kind) + ":" + download.request.fileKey);
    }
    EXPECT_EQ(fetched, (std::vector<std::string>{"2:pack_p.png", "1:shop_t.png", "2:shop_p.png"}));
}

TEST_F(StickerCatalogueTest, ABadReplyKeepsTheBuiltInCategoriesAndAddsNothingOfItsOwn) {
    // The first entry is complete and the second has only its name. One bad entry spoils the whole
    // reply, so pack must not appear either.
    const std::string missingKey = R"({"categorylist":[)" + ListEntry("pack", "(팩)", "pack_t.png", "pack_p.png") +
                                   R"(,{"categoryname":"shop"}]})";
    struct Case {
        const char* label;
        std::string body;
        const char* kept = "inza+ monster+ ";  // what the load still holds
        // A file with a text is overwritten with it; a file without one is deleted.
        const char* builtInFile = nullptr;     // replaced before the load
        const char* builtInText = nullptr;
    };
    // The built-in categories load in order, inza before monster. Without monster's document inza
    // remains, while a bad inza document leaves nothing at all. In both cases the reply itself is
    // good, so the failure comes from the disk.
    const Case cases[] = {
        {"a 500's body", "500 Internal Server Error"},
        {"empty reply", ""},
        {"reply is HTML", "<html><body>busy</body></html>"},
        {"reply cut off", kCategoryList.substr(0, kCategoryList.size() / 2)},
        {"reply lacks the list", R"({"other":[]})"},
        {"a listed category lacks its keys", missingKey},
        {"reply nests too deep", std::string(100000, '[') + std::string(100000, ']')},
        // A built-in document that cannot be read ends the load there.
        {"built-in document missing", kCategoryList, "inza+ ", "builtin/monster/monster.json", nullptr},
        {"built-in document lacks its list", kCategoryList, "", "builtin/inza/inza.json", R"({"icon":"inza_tab"})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Undoes the file changes of the case before, so that each case differs from a good load
        // in one thing only.
        SetUp();
        if (c.builtInFile && c.builtInText)
            Write(c.builtInFile, c.builtInText);
        else if (c.builtInFile)
            fs::remove(m_home.Root() / c.builtInFile);
        CStickerMngr::tagCatalogueLoad load;
        EXPECT_FALSE(CStickerMngr::LoadCategories(c.body, m_folders, load));
        EXPECT_FALSE(load.listed);
        EXPECT_EQ(Names(load.categories), c.kept);
        EXPECT_TRUE(load.downloads.empty()) << "no shop picture is fetched for a reply that was not read";
    }
    // A downloaded category whose document is damaged is only offered for download again.
    SetUp();
    // The JSON breaks off after the key. Unlike a damaged built-in document this does not fail the
    // load: the category stays in the list, just not installed.
    Write("downloaded/pack/pack.json", "{\"icon\":");
    CStickerMngr::tagCatalogueLoad load;
    ASSERT_TRUE(CStickerMngr::LoadCategories(kCategoryList, m_folders, load));
    EXPECT_EQ(Names(load.categories), "inza+ monster+ pack- shop- evil- ");
}

// Takes the place of the server information request and refuses without calling the listener. Its
// signature must match s_requestServerInfo.
bool NoServer(IServerListListener*, const std::wstring&, const std::wstring&, int) {
    return false;
}

TEST_F(StickerCatalogueTest, AWholeLoadReplacesTheCatalogueAndABadOneOnlyAddsTheMissingBuiltIns) {
    CStickerMngr& mngr = *CStickerMngr::GetInstance();
    CStickerMngr::s_requestServerInfo = &NoServer;
    mngr.m_strBuiltInFolder = m_folders.builtIn;
    mngr.m_strDownloadedFolder = m_folders.downloaded;
    mngr.m_strTempFolder = m_folders.temp;
    // The assertion inside returns from the lambda only, so a timeout is recorded as a failure but
    // the test goes on. WaitForLoader alone is not enough: the categories change only once the
    // posted result has been handled.
    const auto load = [&](const std::string& body) {
        mngr.StartCategoryLoader(body);
        ASSERT_TRUE(mngr.WaitForLoader(10000));
        // The result arrives as a posted message; handling what is queued now takes it.
        testing_support::Pump();
    };

    // A category that no document or reply knows. It shows that a bad reply appends the missing
    // built-ins behind what is there, while the good reply further down drops it.
    mngr.m_categories.resize(1);
    mngr.m_categories[0].categoryname = "kept";
    load("not json");
    EXPECT_EQ(Names(mngr.m_categories), "kept- inza+ monster+ ");
    EXPECT_FALSE(mngr.m_bCategoryListLoaded) << "the next login asks again";
    // Another bad reply removes nothing and doubles nothing.
    load("");
    EXPECT_EQ(Names(mngr.m_categories), "kept- inza+ monster+ ");
    EXPECT_FALSE(mngr.m_bCategoryListLoaded);

    load(kCategoryList);
    ASSERT_TRUE(testing_support::WaitFor([&] { return mngr.m_bCategoryListLoaded; }));
    EXPECT_EQ(Names(mngr.m_categories), "inza+ monster+ pack+ shop- evil- ");
    // A second load replaces the catalogue: nothing doubles, nothing is lost.
    load(kCategoryList);
    EXPECT_EQ(Names(mngr.m_categories), "inza+ monster+ pack+ shop- evil- ");
}

TEST_F(StickerCatalogueTest, TheCategoryListIsAskedForUntilItHasLoadedAndThenNeverAgain) {
    using vorbel_test::ScriptedHttpServer;
    CStickerMngr& mngr = *CStickerMngr::GetInstance();
    StickerWebHost web(m_home.Root());
    CStickerMngr::s_requestServerInfo = &NoServer;
    mngr.m_strBuiltInFolder = m_folders.builtIn;
    mngr.m_strDownloadedFolder = m_folders.downloaded;
    mngr.m_strTempFolder = m_folders.temp;

    // The body is a perfectly good list, so only the status 500 can be the reason for not using
    // it.
    web.SetReply(ScriptedHttpServer::Response(500, kCategoryList));
    EXPECT_TRUE(mngr.RequestCategoryList());
    // Refused because the first request is still under way; the count of exchanges at the end
    // confirms that nothing was sent.
    EXPECT_FALSE(mngr.RequestCategoryList());
    // An answer that is an error still brings the built-in categories; the catalogue stays unloaded.
    ASSERT_TRUE(testing_support::WaitFor([&] { return mngr.m_categories.size() == 2; }));
    EXPECT_EQ(Names(mngr.m_categories), "inza+ monster+ ");
    EXPECT_FALSE(mngr.m_bCategoryListLoaded);
    // Lets the first load finish completely before the next request starts another one.
    ASSERT_TRUE(mngr.WaitForLoader(10000));
    // The shop exists from the first ask on, whatever the answer.
    EXPECT_NE(mngr.m_pShopDlg, nullptr);

    // The list arrives compressed, so the categories can match only if the reply was unpacked
    // before it was parsed.
    web.SetReply(ScriptedHttpServer::Response(200, vorbel_test::Gzip(kCategoryList), {"Content-Encoding: gzip"}));
    // Accepted again, because the failed answer left the catalogue marked as not loaded.
    EXPECT_TRUE(mngr.RequestCategoryList());
    ASSERT_TRUE(testing_support::WaitFor([&] { return mngr.m_bCategoryListLoaded; }));
    EXPECT_EQ(Names(mngr.m_categories), "inza+ monster+ pack+ shop- evil- ");
    EXPECT_FALSE(mngr.RequestCategoryList());
    testing_support::Pump();
    const std::vector<vorbel_test::HttpExchange> asked = web.Server().Exchanges();
    // Four calls were made but only two requests reached the host: the one made while another was
    // running and the one made after the list had loaded sent nothing.
    ASSERT_EQ(asked.size(), 2u);
    for (const vorbel_test::HttpExchange& exchange : asked) {
        EXPECT_EQ(exchange.target, "/sticker/getlist.php?type=category&lang=ko");
        EXPECT_EQ(exchange.Header("Accept-Encoding"), "gzip");
    }
}

}  // namespace
