// What the updater reads from the download host: the first byte chooses the reader. 0: the version reply document
// and the comparison; 1: a whole package through the checks (never accepted: no key trusts it); 2: an archive
// through the unpacker as it stands; 3: a tar that the target gzips first, so the tar reader is reached past the
// gzip checksum. Nothing may crash or trip a sanitizer, and the unpacker never writes outside its folder.
#include <cryptopp/filters.h>
#include <cryptopp/gzip.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "settings/UpdatePackage.h"
#include "settings/UpgradeMngr.h"

namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    const std::string input(reinterpret_cast<const char*>(data) + 1, size - 1);
    switch (data[0] % 4) {
        case 0: {
            std::string url, description, force;
            IsNewerClientVersion(ParseVersionReply(input, url, description, force));
            return 0;
        }
        case 1: {
            UpdateManifest manifest;
            std::size_t offset = 0;
            CString reason;
            UpdateKey key{};
            key[0] = 1;
            if (VerifyUpdatePackage(input, {key}, L"", manifest, offset, reason))
                std::abort();
            return 0;
        }
        default:
            break;
    }
    std::string archive = input;
    if (data[0] % 4 == 3) {
        archive.clear();
        CryptoPP::StringSource(input, true, new CryptoPP::Gzip(new CryptoPP::StringSink(archive)));
    }
    const fs::path root = vorbel_fuzz::Folder() / "update";
    const fs::path staging = root / "staging";
    std::error_code error;
    fs::remove_all(root, error);
    fs::create_directories(staging);
    CString reason;
    UnpackUpdateArchive(archive.data(), archive.size(), staging.wstring(), reason);
    // Whatever the archive held, nothing lies beside the staging folder.
    for (const auto& item : fs::directory_iterator(root, error)) {
        if (item.path() != staging)
            std::abort();
    }
    return 0;
}
