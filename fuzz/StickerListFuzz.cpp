// The sticker web host's JSON and the category documents on disk. The first byte chooses (modulo 3) what the rest
// is: 0 a category-list reply through the catalogue loader, 1 a downloaded category's document read by the loader
// beside a fixed category list, 2 a category's sticker-list reply through the manager as the shop's download gets
// it. Nothing may crash or trip a sanitizer; a failed load leaves nothing; the loader fetches only plain file names
// into the temporary folder; a damaged document only leaves its category uninstalled; and a sticker-list reply ends
// with the shop told exactly once (no file server is reachable here) and no document written.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/TextConversions.h"
#include "fuzz/FuzzSupport.h"
#include "messaging/IServerListListener.h"
#include "stickers/StickerMngr.h"
#include "stickers/StickerShopDlg.h"

namespace fs = std::filesystem;

namespace {

const char kBuiltInDocument[] = R"({"icon":"tab","stickerlist":[{"filename":"a_01.png","caption":"(a)01"}]})";
const char kPackList[] =
    R"j({"categorylist":[{"categorytitle":"t","categoryname":"pack","categoryname_Android":"(p)",)j"
    R"j("categoryprice":"1","categorycontent":"c","categorythumbnail":"t.png","categorypreview":"p.png"}]})j";

int g_told = 0;

void CountShop(CStickerShopDlg*, int) {
    ++g_told;
}
bool NoServer(IServerListListener*, const std::wstring&, const std::wstring&, int) {
    return false;
}

CStickerMngr::tagStickerFolders Folders() {
    const fs::path root = vorbel_fuzz::Folder() / "stickers";
    static const bool made = [&] {
        for (const char* name : {"inza", "monster"}) {
            fs::create_directories(root / "builtin" / name);
            vorbel_fuzz::WriteFile(root / "builtin" / name / (std::string(name) + ".json"), kBuiltInDocument);
        }
        fs::create_directories(root / "downloaded" / "pack");
        fs::create_directories(root / "temp");
        return true;
    }();
    (void)made;
    return {Utf8ToWide((root / "builtin").string()) + L"/", Utf8ToWide((root / "downloaded").string()) + L"/",
            Utf8ToWide((root / "temp").string()) + L"/"};
}

void CheckLoad(bool loaded, const CStickerMngr::tagCatalogueLoad& load, const CStickerMngr::tagStickerFolders& f) {
    if (!loaded) {
        // A reply that cannot be read keeps only the built-in categories and fetches nothing.
        if (load.listed || load.categories.size() != 2 || load.categories[0].categoryname != "inza" ||
            load.categories[1].categoryname != "monster" || !load.downloads.empty())
            std::abort();
        return;
    }
    if (load.categories.size() < 2 || load.categories[0].categoryname != "inza" ||
        load.categories[1].categoryname != "monster")
        std::abort();
    for (const tagStickerFileRequest& download : load.downloads) {
        const int kind = download.record->kind;
        if ((kind != tagStickerDownload::kThumbnail && kind != tagStickerDownload::kPreview) ||
            download.request.localFolder != f.temp || !IsPlainStickerName(Utf8ToWide(download.request.fileKey)))
            std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    const CStickerMngr::tagStickerFolders folders = Folders();
    const fs::path document = vorbel_fuzz::Folder() / "stickers" / "downloaded" / "pack" / "pack.json";
    switch (data[0] % 3) {
        case 0: {
            std::error_code ignored;
            fs::remove(document, ignored);
            CStickerMngr::tagCatalogueLoad load;
            CheckLoad(CStickerMngr::LoadCategories(text, folders, load), load, folders);
            break;
        }
        case 1: {
            vorbel_fuzz::WriteFile(document, text);
            CStickerMngr::tagCatalogueLoad load;
            const bool loaded = CStickerMngr::LoadCategories(kPackList, folders, load);
            CheckLoad(loaded, load, folders);
            if (!loaded || load.categories.size() != 3 || load.categories[2].categoryname != "pack")
                std::abort();
            break;
        }
        default: {
            CStickerMngr& mngr = *CStickerMngr::GetInstance();
            CStickerMngr::s_tellShop = &CountShop;
            CStickerMngr::s_requestServerInfo = &NoServer;
            mngr.m_strDownloadedFolder = Utf8ToWide((vorbel_fuzz::Folder() / "sticker-downloads").string()) + L"/";
            mngr.m_strPackageFolder = Utf8ToWide((vorbel_fuzz::Folder() / "packages").string()) + L"/";
            // The shop that waits for the download; what it is told is counted, its window never made.
            static CStickerShopDlg* shop = new CStickerShopDlg(nullptr);
            mngr.m_pShopDlg = shop;
            tagStickerCategory pack;
            pack.categoryname = "pack";
            mngr.m_categories = {pack};
            g_told = 0;
            mngr.OnStickerListReply(text);
            if (g_told != 1)
                std::abort();
            std::error_code error;
            for (const auto& item :
                 fs::recursive_directory_iterator(vorbel_fuzz::Folder() / "sticker-downloads", error)) {
                if (item.path().extension() == ".json")
                    std::abort();
            }
            break;
        }
    }
    return 0;
}
