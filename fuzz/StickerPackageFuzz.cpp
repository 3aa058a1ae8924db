// A downloaded sticker package: the first byte chooses whether the rest is the package file as it stands (0, even)
// or a tar that the target gzips first (1, odd), so that the tar reader is reached past the gzip checksum. Nothing
// may crash or trip a sanitizer; a failed unpack must leave the previous category folder as it was and no staging
// folder; an unpack that succeeds leaves only plain, non-executable regular files within the cap, and nothing is
// ever written beside the sticker folder.
#include <cryptopp/filters.h>
#include <cryptopp/gzip.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

#include "core/TextConversions.h"
#include "fuzz/FuzzSupport.h"
#include "stickers/StickerMngr.h"

namespace fs = std::filesystem;

namespace {

std::set<std::string> Listing(const fs::path& folder) {
    std::set<std::string> names;
    std::error_code error;
    for (const auto& item : fs::directory_iterator(folder, error))
        names.insert(item.path().filename().string());
    return names;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    const fs::path root = vorbel_fuzz::Folder() / "stickers";
    const fs::path category = root / "pack";
    const fs::path package = vorbel_fuzz::Folder() / "package";
    const std::set<std::string> around = Listing(vorbel_fuzz::Folder());

    std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    if (data[0] & 1) {
        std::string packed;
        CryptoPP::StringSource source(bytes, true, new CryptoPP::Gzip(new CryptoPP::StringSink(packed)));
        bytes.swap(packed);
    }
    vorbel_fuzz::WriteFile(package, bytes);
    std::error_code error;
    fs::remove_all(category, error);
    fs::create_directories(category);
    vorbel_fuzz::WriteFile(category / "old.png", "previous");

    const bool unpacked =
        CStickerMngr::UnpackPackage(L"pack", Utf8ToWide(package.string()), Utf8ToWide(root.string() + "/"));

    if (Listing(root) != std::set<std::string>{"pack"})
        std::abort();
    std::set<std::string> after = Listing(vorbel_fuzz::Folder());
    after.erase("stickers");
    after.erase("package");
    std::set<std::string> before = around;
    before.erase("stickers");
    before.erase("package");
    if (after != before)
        std::abort();
    const std::set<std::string> files = Listing(category);
    if (!unpacked && files != std::set<std::string>{"old.png"})
        std::abort();
    if (unpacked) {
        if (files.empty())
            std::abort();
        for (const std::string& name : files) {
            const fs::file_status status = fs::symlink_status(category / name);
            const bool executable =
                (status.permissions() & (fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec)) !=
                fs::perms::none;
            if (status.type() != fs::file_type::regular || executable || !IsPlainStickerName(Utf8ToWide(name)) ||
                fs::file_size(category / name) > CStickerMngr::kMaxEntryBytes)
                std::abort();
        }
    }
    return 0;
}
