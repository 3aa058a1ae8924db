// The service's sticker side against the client's own pieces: the catalogue answers on the web port in the shape the
// sticker manager reads, every file a category names can be fetched from the file port, a package unpacks through the
// client's unpacker into exactly the files its sticker list and tab pictures name, and each hostile package is
// either cut down to its good files or refused, with nothing written outside the category folder.
#include <gtest/gtest.h>

#include <archive.h>
#include <archive_entry.h>
#include <cryptopp/filters.h>
#include <cryptopp/gzip.h>

#include <QImage>

#include <boost/property_tree/json_parser.hpp>
#include <boost/property_tree/ptree.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/TextConversions.h"
#include "stickers/StickerMngr.h"
#include "tests/devserver/DevServerTesting.h"
#include "tests/support/DevServerProcess.h"

namespace {

using namespace vorbel_test;
namespace fs = std::filesystem;
using Tree = boost::property_tree::ptree;

std::string Gunzip(const std::string& bytes) {
    std::string out;
    CryptoPP::StringSource source(bytes, true, new CryptoPP::Gunzip(new CryptoPP::StringSink(out)));
    return out;
}

// How many bytes a gzip stream inflates to, counted without keeping them; 0 when the stream is damaged.
std::uintmax_t InflatedSize(const std::string& bytes) {
    try {
        CryptoPP::Gunzip gunzip;
        std::uintmax_t total = 0;
        static CryptoPP::byte sink[1 << 16];
        for (std::size_t at = 0; at < bytes.size(); at += sizeof sink) {
            gunzip.Put(reinterpret_cast<const CryptoPP::byte*>(bytes.data() + at),
                       std::min(sizeof sink, bytes.size() - at));
            while (const auto ready = gunzip.MaxRetrievable())
                total += gunzip.Get(sink, std::min<std::size_t>(sizeof sink, std::size_t(ready)));
        }
        gunzip.MessageEnd();
        while (const auto ready = gunzip.MaxRetrievable())
            total += gunzip.Get(sink, std::min<std::size_t>(sizeof sink, std::size_t(ready)));
        return total;
    } catch (const std::exception&) {
        return 0;
    }
}

Tree Json(const std::string& text) {
    Tree tree;
    std::istringstream in(text);
    boost::property_tree::read_json(in, tree);
    return tree;
}

// GET of the catalogue as the sticker manager asks for it; the body gunzipped. The reply must be compressed.
std::string Catalogue(unsigned short port, const std::string& query) {
    const std::wstring path = L"/sticker/getlist.php?" + Utf8ToWide(query);
    const std::string reply = Web(port, L"GET", path.c_str(), "", L"Accept-Encoding: gzip\r\n");
    EXPECT_EQ(reply.rfind("200|gzip|", 0), 0u) << reply.substr(0, 40);
    return reply.size() > 9 ? Gunzip(reply.substr(9)) : std::string();
}

// One download on the file port ("g"); the file's bytes, or "<refused>".
std::string Download(unsigned short port, const std::string& key) {
    FileWire wire(port);
    wire.Send("g:" + key + ":0\r\n");
    std::string reply = wire.ReadToEnd();
    const std::size_t end = reply.find("\r\n");
    if (reply.rfind("A:f:", 0) != 0 || end == std::string::npos)
        return "<refused>";
    const std::size_t size = std::stoul(reply.substr(4, end - 4));
    std::string bytes = reply.substr(end + 2);
    if (bytes.size() >= 8 && bytes.compare(bytes.size() - 8, 8, "<closed>") == 0)
        bytes.resize(bytes.size() - 8);
    EXPECT_EQ(bytes.size(), size) << key;
    return bytes;
}

std::set<std::string> FilesIn(const fs::path& folder) {
    std::set<std::string> names;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error))
        names.insert(entry.path().filename().string());
    return names;
}

// The entry names of a package as a tar reader lists them, whatever their kind.
std::vector<std::string> PackageEntries(const std::string& package) {
    std::vector<std::string> names;
    archive* reader = archive_read_new();
    archive_read_support_filter_gzip(reader);
    archive_read_support_format_tar(reader);
    if (archive_read_open_memory(reader, package.data(), package.size()) == ARCHIVE_OK) {
        archive_entry* entry = nullptr;
        while (archive_read_next_header(reader, &entry) == ARCHIVE_OK)
            names.push_back(archive_entry_pathname(entry));
    }
    archive_read_free(reader);
    return names;
}

// Stores the package as the file it arrives as and unpacks it with the client's unpacker into <root>/<name>/.
bool Unpack(const std::string& package, const fs::path& file, const fs::path& root, const std::string& name) {
    fs::create_directories(root);
    std::ofstream(file, std::ios::binary | std::ios::trunc) << package;
    return CStickerMngr::UnpackPackage(Utf8ToWide(name), Utf8ToWide(file.string()), Utf8ToWide(root.string()));
}

TEST(StickerShop, EveryListedCategoryDownloadsAndUnpacksIntoTheFilesItsListNames) {
    DevServerProcess server;
    ASSERT_TRUE(server.Started());
    const Tree list = Json(Catalogue(server.WebPort(), "type=category&lang=ko"));
    int categories = 0;
    for (const auto& [key, category] : list.get_child("categorylist")) {
        const std::string name = category.get<std::string>("categoryname");
        SCOPED_TRACE(name);
        ++categories;
        const std::string code = category.get<std::string>("categoryname_Android");
        EXPECT_TRUE(IsPlainStickerName(Utf8ToWide(name)));
        EXPECT_NE(category.get<std::string>("categoryprice"), "default") << "built-in categories ship with the client";
        EXPECT_FALSE(category.get<std::string>("categorytitle").empty());
        EXPECT_FALSE(category.get<std::string>("categorycontent").empty());

        struct Picture {
            std::string key;
            QSize size;
        };
        for (const Picture& picture : {Picture{category.get<std::string>("categorythumbnail"), QSize(36, 36)},
                                       Picture{category.get<std::string>("categorypreview"), QSize(320, 330)}}) {
            const std::string bytes = Download(server.FilePort(), picture.key);
            EXPECT_EQ(QImage::fromData(reinterpret_cast<const uchar*>(bytes.data()), int(bytes.size())).size(),
                      picture.size)
                << picture.key;
        }

        // The sticker list is what the client stores as the category document.
        const Tree stickers = Json(Catalogue(server.WebPort(), "type=sticker&categoryname=" + name + "&lang=en"));
        EXPECT_EQ(stickers.get<std::string>("categoryname"), name);
        const std::string icon = stickers.get<std::string>("icon");
        std::set<std::string> expected = {icon + "_select.png", icon + "_normal.png"};
        for (const auto& [index, sticker] : stickers.get_child("stickerlist")) {
            const std::string file = sticker.get<std::string>("filename");
            EXPECT_EQ(sticker.get<std::string>("caption").rfind(code, 0), 0u) << sticker.get<std::string>("caption");
            expected.insert(file);
        }
        ASSERT_GT(expected.size(), 3u);

        const fs::path root = fs::path(server.DataFolder()) / "client" / "Sticker";
        const std::string package = Download(server.FilePort(), stickers.get<std::string>("stickerfile"));
        ASSERT_TRUE(Unpack(package, root.parent_path() / (name + ".tar.gz"), root, name));
        EXPECT_EQ(FilesIn(root / name), expected);
        // A received sticker of a category not installed is fetched on its own: the same bytes as in the package.
        const std::string single = *std::next(expected.begin(), 2);
        std::ifstream unpacked(root / name / single, std::ios::binary);
        EXPECT_EQ(Download(server.FilePort(), single),
                  std::string(std::istreambuf_iterator<char>(unpacked), std::istreambuf_iterator<char>()));
    }
    EXPECT_GE(categories, 3);
    EXPECT_NE(Catalogue(server.WebPort(), "type=sticker&categoryname=inza&lang=en").find("category_not_exist"),
              std::string::npos);
}

TEST(StickerShop, HostilePackagesLoseTheirHostileEntriesOrFailWithNothingOutside) {
    DevServerProcess server;
    ASSERT_TRUE(server.Started());
    const std::string good = Download(server.FilePort(), "dotori_package.tar.gz");
    std::set<std::string> goodFiles;
    for (const std::string& entry : PackageEntries(good))
        goodFiles.insert(entry);
    ASSERT_GT(goodFiles.size(), 3u);

    struct Case {
        const char* kind;
        bool unpacks;
        std::vector<std::string> hostileEntries;  // the package must really hold these
    };
    const Case cases[] = {
        {"traversal",
         true,
         {"../escape_parent.png", "/tmp/vorbel-sticker-escape-absolute.png", "nested/escape_folder.png"}},
        {"links", true, {"escape_link.png", "hard_link.png", "folder_entry", "device_entry"}},
        {"bomb", false, {}},
        {"corrupt", false, {}},
    };
    int run = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        // Deflating the bomb's zeros takes the service a few seconds on a busy machine.
        EXPECT_EQ(server.Control(std::string("STICKERPACKAGE dotori ") + c.kind, 60000), "OK dotori_package.tar.gz");
        const std::string package = Download(server.FilePort(), "dotori_package.tar.gz");
        const std::vector<std::string> entries = PackageEntries(package);
        for (const std::string& hostile : c.hostileEntries)
            EXPECT_NE(std::find(entries.begin(), entries.end(), hostile), entries.end()) << hostile;
        if (std::string(c.kind) == "bomb") {
            // Small on the wire, a whole valid stream, and more inside than a package may unpack to: refused for
            // its size, not for damage.
            EXPECT_LT(package.size(), 1u << 20);
            EXPECT_GT(InflatedSize(package), CStickerMngr::kMaxUnpackedBytes);
        }
        if (std::string(c.kind) == "corrupt")
            EXPECT_EQ(InflatedSize(package), 0u) << "the stream itself is damaged";

        // Each case in a fresh sandbox two levels deep, so an escape up the tree lands where the test looks.
        const fs::path sandbox = fs::path(server.DataFolder()) / ("sandbox" + std::to_string(++run));
        const fs::path root = sandbox / "appdata" / "Sticker";
        EXPECT_EQ(Unpack(package, sandbox / "dotori.tar.gz", root, "dotori"), c.unpacks);
        if (c.unpacks)
            EXPECT_EQ(FilesIn(root / "dotori"), goodFiles);
        else
            EXPECT_FALSE(fs::exists(root / "dotori"));
        EXPECT_EQ(FilesIn(root), c.unpacks ? std::set<std::string>{"dotori"} : std::set<std::string>{});
        EXPECT_EQ(FilesIn(sandbox / "appdata"), std::set<std::string>{"Sticker"});
        EXPECT_EQ(FilesIn(sandbox), (std::set<std::string>{"appdata", "dotori.tar.gz"}));
    }
    EXPECT_FALSE(fs::exists("/tmp/vorbel-sticker-escape-absolute.png"));
    EXPECT_EQ(server.Control("STICKERPACKAGE dotori good"), "OK dotori_package.tar.gz");
    EXPECT_EQ(Download(server.FilePort(), "dotori_package.tar.gz"), good);
    EXPECT_EQ(server.Control("STICKERPACKAGE nosuch good").rfind("ERR", 0), 0u);
    EXPECT_EQ(server.Control("STICKERPACKAGE dotori worse").rfind("ERR", 0), 0u);
}

TEST(StickerShop, HostileCategoriesAreOfferedOnlyWhenAskedFor) {
    const std::vector<std::string> hostile = {"hostile_traversal", "hostile_links", "hostile_bomb", "hostile_corrupt"};
    for (bool asked : {false, true}) {
        SCOPED_TRACE(asked);
        DevServerProcess server(asked ? std::vector<std::string>{"--hostile-stickers"} : std::vector<std::string>{});
        ASSERT_TRUE(server.Started());
        std::vector<std::string> offered;
        const Tree list = Json(Catalogue(server.WebPort(), "type=category"));
        for (const auto& [key, category] : list.get_child("categorylist")) {
            const std::string name = category.get<std::string>("categoryname");
            if (name.rfind("hostile_", 0) == 0)
                offered.push_back(name);
        }
        EXPECT_EQ(offered, asked ? hostile : std::vector<std::string>{});
        if (asked) {
            const auto entries = PackageEntries(Download(server.FilePort(), "hostile_links_package.tar.gz"));
            EXPECT_NE(std::find(entries.begin(), entries.end(), "hard_link.png"), entries.end());
        }
    }
}

}  // namespace
