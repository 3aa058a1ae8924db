// The sticker side of the local service: the catalogue on the web port ("/sticker/getlist.php": the category list
// and each category's sticker list, gzip-compressed when the client accepts it) and, in the file server's message
// store, every file the client fetches over the file protocol from the sticker file server (SC_F): each category's
// package, its shop thumbnail and preview, and each of its stickers on its own. The control interface can replace a
// category's package by a hostile one.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "devserver/StickerArtBundle.h"
#include "devserver/StickerPackage.h"

namespace devserver {

class FileServer;

class StickerShop {
public:
    // hostileCategories adds one downloadable category per hostile package kind ("hostile_traversal", ...).
    StickerShop(FileServer& files, bool hostileCategories);

    // Stores every file of every category in the file server; run once the file server exists.
    void Install();

    struct Reply {
        int status;
        std::string body;
    };
    // The answer to a GET of the path with its query; nullopt when the path is not the catalogue's.
    std::optional<Reply> Web(const std::string& path, const std::string& query) const;
    // "STICKERPACKAGE <category> <kind>"; nullopt for any other command.
    std::optional<std::string> Control(const std::string& command, std::string arguments);

    std::string CategoryList() const;
    // The sticker list of a category, or a reply holding "category_not_exist".
    std::string StickerList(const std::string& name) const;

private:
    struct Category {
        DemoStickerCategory art;
        StickerPackageKind package = StickerPackageKind::Good;
    };
    const Category* Find(const std::string& name) const;
    bool Store(const std::string& key, const std::string& bytes) const;
    bool StorePackage(const Category& category) const;

    FileServer& m_files;
    std::vector<Category> m_categories;
};

}  // namespace devserver
