/*
 * Keeps a list of sticker categories, each paired with the kind of package it hands out, and
 * publishes them in two ways: as JSON for web requests and as files in the file server's "message"
 * store. The constructor only fills the list, so Install has to run before the files named in the
 * JSON are there to fetch. Both sides read the same art record, which keeps the names in the
 * catalogue equal to the store keys. Control changes one category's kind and rewrites that one
 * package under its old key.
 */
#include "devserver/StickerShop.h"

#include <filesystem>
#include <fstream>

#include "devserver/Codec.h"
#include "devserver/ControlText.h"
#include "devserver/FileServer.h"

namespace devserver {

namespace {

std::vector<StickerPackageFile> PackageFiles(const DemoStickerCategory& art) {
    std::vector<StickerPackageFile> files;
    for (const DemoStickerFile& file : art.files)
        files.push_back({file.name, file.bytes});
    return files;
}

}  // namespace

// Nothing is written to the file server here. The list built here keeps its size afterwards; later
// only the kind inside an entry changes.
StickerShop::StickerShop(FileServer& files, bool hostileCategories) : m_files(files) {
    for (const DemoStickerCategory& art : DemoStickerCategories())
        m_categories.push_back({art, StickerPackageKind::Good});
    // front() needs at least one element, so an empty catalogue also ends here.
    if (!hostileCategories || m_categories.empty())
        return;
    // Each hostile category is the first one under another name and code, with a package of its kind.
    const DemoStickerCategory base = m_categories.front().art;
    int number = 0;
    for (StickerPackageKind kind : {StickerPackageKind::Traversal, StickerPackageKind::Links, StickerPackageKind::Bomb,
                                    StickerPackageKind::Corrupt}) {
        const std::string word = StickerPackageKindName(kind);
        DemoStickerCategory art = base;
        art.name = "hostile_" + word;
        art.title = "위험한 꾸러미: " + word;
        art.code = "(스티커_위험" + std::to_string(++number) + ")";
        art.content = "시험용 꾸러미 (" + word + ")";
        // The package gets its own key, so a hostile one does not overwrite the good package of
        // the first category. Thumbnail, preview and sticker files keep the first category's keys
        // and bytes.
        art.package = art.name + "_package.tar.gz";
        // Swaps the code at the front of each caption: with a first code of "(a)", the caption
        // "(a)7" becomes "(스티커_위험1)7" in the first hostile category. A caption must be at least as
        // long as the first category's code, or substr throws.
        for (DemoSticker& sticker : art.stickers)
            sticker.caption = art.code + sticker.caption.substr(base.code.size());
        // push_back may move the elements of the vector, so base has to be a copy and not a
        // reference to the first entry.
        m_categories.push_back({std::move(art), kind});
    }
}

void StickerShop::Install() {
    for (const Category& category : m_categories) {
        const DemoStickerCategory& art = category.art;
        Store(art.thumbnail, art.thumbnailBytes);
        Store(art.preview, art.previewBytes);
        for (const DemoStickerFile& file : art.files)
            Store(file.name, file.bytes);
        StorePackage(category);
    }
}

// An unknown type on the catalogue's own path is answered with 400, while nullopt leaves other
// paths to the caller. An unknown category still gets status 200, with the failure told in the
// body.
std::optional<StickerShop::Reply> StickerShop::Web(const std::string& path, const std::string& query) const {
    if (path != "/sticker/getlist.php")
        return std::nullopt;
    const std::string type = FormValue(query, "type");
    if (type == "category")
        return Reply{200, CategoryList()};
    if (type == "sticker")
        return Reply{200, StickerList(FormValue(query, "categoryname"))};
    return Reply{400, "unknown type"};
}

std::optional<std::string> StickerShop::Control(const std::string& command, std::string arguments) {
    if (command != "STICKERPACKAGE")
        return std::nullopt;
    // The category is read first and the kind second from the same string, so these two calls must
    // stay in this order.
    const std::string name = Word(arguments);
    const auto kind = StickerPackageKindOf(Word(arguments));
    if (name.empty() || !kind)
        return std::string("ERR usage: STICKERPACKAGE <category> <good|traversal|links|bomb|corrupt>");
    for (Category& category : m_categories) {
        if (category.art.name != name)
            continue;
        // StorePackage takes the kind from the category, so it has to be set before the call.
        category.package = *kind;
        if (!StorePackage(category))
            return std::string("ERR cannot store the package");
        return "OK " + category.art.package;
    }
    return "ERR no such category " + name;
}

std::string StickerShop::CategoryList() const {
    std::string json = "{\"categorylist\":[";
    for (std::size_t i = 0; i < m_categories.size(); ++i) {
        const DemoStickerCategory& art = m_categories[i].art;
        // The comma goes in front of every entry but the first, so an empty list still gives valid
        // JSON.
        json += std::string(i ? "," : "") + "{\"categorytitle\":" + JsonString(art.title) +
                ",\"categoryname\":" + JsonString(art.name) + ",\"categoryname_Android\":" + JsonString(art.code) +
                ",\"categoryprice\":" + JsonString(art.price) + ",\"categorycontent\":" + JsonString(art.content) +
                ",\"categorythumbnail\":" + JsonString(art.thumbnail) +
                ",\"categorypreview\":" + JsonString(art.preview) + "}";
    }
    return json + "]}";
}

std::string StickerShop::StickerList(const std::string& name) const {
    const Category* category = Find(name);
    if (!category)
        return "{\"result\":\"category_not_exist\"}";
    const DemoStickerCategory& art = category->art;
    std::string json = "{\"categoryname\":" + JsonString(art.name) + ",\"icon\":" + JsonString(art.icon) +
                       ",\"stickerfile\":" + JsonString(art.package) + ",\"stickerlist\":[";
    for (std::size_t i = 0; i < art.stickers.size(); ++i) {
        json += std::string(i ? "," : "") + "{\"filename\":" + JsonString(art.stickers[i].file) +
                ",\"caption\":" + JsonString(art.stickers[i].caption) + "}";
    }
    return json + "]}";
}

const StickerShop::Category* StickerShop::Find(const std::string& name) const {
    for (const Category& category : m_categories) {
        if (category.art.name == name)
            return &category;
    }
    return nullptr;
}

// Returns false when the key has no path, or when writing or renaming fails. In each of these
// cases a file already stored under the key stays as it was.
bool StickerShop::Store(const std::string& key, const std::string& bytes) const {
    const std::string path = m_files.PathOf("message", key);
    if (path.empty())
        return false;
    // Written beside and renamed, so a download running at the same time gets the old file or the new one whole.
    const std::string partial = path + ".partial";
    {
        // The inner block closes the stream before the rename, because Windows refuses to rename a
        // file that is still open for writing. The flush brings write errors to light while the
        // old file is still in place.
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!out.flush())
            return false;
    }
    std::error_code error;
    // Replaces an existing file of that name; with the error code given, a failure is returned
    // instead of thrown.
    std::filesystem::rename(partial, path, error);
    return !error;
}

bool StickerShop::StorePackage(const Category& category) const {
    return Store(category.art.package, BuildStickerPackage(PackageFiles(category.art), category.package));
}

}  // namespace devserver
