/*
 * Packs install files into a gzip-compressed tar archive held in memory and wraps it in a package
 * signed with Ed25519. Entries, read from a folder or built by the caller, go through WriteTarGz,
 * and the finished archive goes to SignPackage, which hashes it, so the archive bytes must not
 * change afterwards. Keys travel as hexadecimal text and are decoded to raw seed bytes at each
 * use; no state is kept between calls.
 */
#include "tools/UpdatePackageWriter.h"

#include <archive.h>
#include <archive_entry.h>
#include <cryptopp/hex.h>
#include <cryptopp/osrng.h>
#include <cryptopp/sha.h>
#include <cryptopp/xed25519.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace updatepkg {

namespace {

std::string Hex(const CryptoPP::byte* data, std::size_t size) {
    std::string out;
    // The encoder owns the sink and deletes it, while the sink only refers to out. The false
    // argument selects lowercase digits, so the byte 0xAB becomes "ab".
    CryptoPP::HexEncoder encoder(new CryptoPP::StringSink(out), false);
    encoder.Put(data, size);
    encoder.MessageEnd();
    return out;
}

// HexDecoder skips characters that are no hexadecimal digits instead of failing, so bad text shows
// up only as a wrong length. Callers therefore compare the size: 64 digits must give 32 bytes.
std::string Unhex(const std::string& text) {
    std::string out;
    CryptoPP::StringSource(text, true, new CryptoPP::HexDecoder(new CryptoPP::StringSink(out)));
    return out;
}

// The write callback of libarchive: returning the full size reports that the whole block was
// taken.
la_ssize_t AppendToString(archive*, void* target, const void* data, std::size_t size) {
    static_cast<std::string*>(target)->append(static_cast<const char*>(data), size);
    return static_cast<la_ssize_t>(size);
}

}  // namespace

KeyPair GenerateKeyPair() {
    CryptoPP::AutoSeededRandomPool random;
    CryptoPP::ed25519Signer signer;
    signer.AccessPrivateKey().GenerateRandom(random);
    const auto& key = dynamic_cast<const CryptoPP::ed25519PrivateKey&>(signer.GetPrivateKey());
    return {Hex(key.GetPrivateKeyBytePtr(), CryptoPP::ed25519PrivateKey::SECRET_KEYLENGTH),
            Hex(key.GetPublicKeyBytePtr(), CryptoPP::ed25519PrivateKey::PUBLIC_KEYLENGTH)};
}

std::string PublicKeyOf(const std::string& privateKeyHex) {
    const std::string seed = Unhex(privateKeyHex);
    // The length has to be checked before the signer is built, because its constructor reads a
    // full seed from the bare pointer and derives the public key from it.
    if (seed.size() != CryptoPP::ed25519PrivateKey::SECRET_KEYLENGTH)
        return {};
    CryptoPP::ed25519Signer signer(reinterpret_cast<const CryptoPP::byte*>(seed.data()));
    const auto& key = dynamic_cast<const CryptoPP::ed25519PrivateKey&>(signer.GetPrivateKey());
    return Hex(key.GetPublicKeyBytePtr(), CryptoPP::ed25519PrivateKey::PUBLIC_KEYLENGTH);
}

std::string WriteTarGz(const std::vector<ArchiveEntry>& entries) {
    std::string out;
    archive* writer = archive_write_new();
    archive_write_add_filter_gzip(writer);
    archive_write_set_format_pax_restricted(writer);
    // The last block keeps its real length instead of being padded to the full block size, so no
    // filler follows the compressed data.
    archive_write_set_bytes_in_last_block(writer, 1);
    if (archive_write_open(writer, &out, nullptr, &AppendToString, nullptr) != ARCHIVE_OK) {
        archive_write_free(writer);
        throw std::runtime_error("cannot open the archive");
    }
    for (const ArchiveEntry& item : entries) {
        archive_entry* entry = archive_entry_new();
        archive_entry_set_pathname(entry, item.name.c_str());
        archive_entry_set_perm(entry, static_cast<mode_t>(item.mode));
        // A fixed time keeps the moment of the run out of the entry headers.
        archive_entry_set_mtime(entry, 1700000000, 0);
        if (item.kind == ArchiveEntry::Folder) {
            archive_entry_set_filetype(entry, AE_IFDIR);
        } else if (item.kind == ArchiveEntry::SymbolicLink) {
            archive_entry_set_filetype(entry, AE_IFLNK);
            archive_entry_set_symlink(entry, item.linkTarget.c_str());
        } else {
            // The size must be known before the header is written, since a tar header precedes its
            // data and states the length.
            archive_entry_set_filetype(entry, AE_IFREG);
            archive_entry_set_size(entry, static_cast<la_int64_t>(item.content.size()));
        }
        archive_write_header(writer, entry);
        if (item.kind == ArchiveEntry::File && !item.content.empty())
            archive_write_data(writer, item.content.data(), item.content.size());
        archive_entry_free(entry);
    }
    // Closing flushes what the gzip filter still holds through AppendToString; before this call
    // the string is incomplete.
    archive_write_close(writer);
    archive_write_free(writer);
    return out;
}

std::vector<ArchiveEntry> EntriesOfFolder(const std::string& folder) {
    namespace fs = std::filesystem;
    std::vector<ArchiveEntry> entries;
    const fs::path base(folder);
    // The iterator yields a folder before it descends into it, so a folder's entry precedes those
    // of its content. With base "app", the file "app/Bin/x" is stored as "Bin/x" and its folder as
    // "Bin/".
    for (auto it = fs::recursive_directory_iterator(base); it != fs::recursive_directory_iterator(); ++it) {
        ArchiveEntry entry;
        entry.name = fs::relative(it->path(), base).generic_string();
        entry.mode = static_cast<int>(it->status().permissions() & fs::perms::mask);
        if (it->is_directory()) {
            entry.kind = ArchiveEntry::Folder;
            entry.name += '/';
        } else {
            std::ifstream in(it->path(), std::ios::binary);
            std::ostringstream bytes;
            bytes << in.rdbuf();
            entry.content = bytes.str();
        }
        entries.push_back(std::move(entry));
    }
    return entries;
}

// The archive is not signed directly: the signed manifest binds it through its SHA-256 and size.
// Throws when the key text does not decode to a full seed.
std::string SignPackage(const std::string& archive, const std::string& version, const std::string& privateKeyHex) {
    const std::string seed = Unhex(privateKeyHex);
    if (seed.size() != CryptoPP::ed25519PrivateKey::SECRET_KEYLENGTH)
        throw std::runtime_error("no private key");
    CryptoPP::byte digest[CryptoPP::SHA256::DIGESTSIZE];
    CryptoPP::SHA256().CalculateDigest(digest, reinterpret_cast<const CryptoPP::byte*>(archive.data()), archive.size());
    const std::string formatLine = "VORBEL-UPDATE 1\n";
    const std::string manifest = "version=" + version + "\nsha256=" + Hex(digest, sizeof digest) +
                                 "\nsize=" + std::to_string(archive.size()) + "\n";
    // These bytes must match what the returned package holds once its signature line is taken out.
    // A change to the text here or in the return statement alone would make signatures fail to
    // verify.
    const std::string signedText = formatLine + manifest + "\n";
    CryptoPP::AutoSeededRandomPool random;
    CryptoPP::ed25519Signer signer(reinterpret_cast<const CryptoPP::byte*>(seed.data()));
    // The buffer starts at the largest possible length and is cut to the length SignMessage
    // reports.
    std::string signature(signer.MaxSignatureLength(), '\0');
    const std::size_t length =
        signer.SignMessage(random, reinterpret_cast<const CryptoPP::byte*>(signedText.data()), signedText.size(),
                           reinterpret_cast<CryptoPP::byte*>(signature.data()));
    signature.resize(length);
    return formatLine + "signature " + Hex(reinterpret_cast<const CryptoPP::byte*>(signature.data()), length) + "\n" +
           manifest + "\n" + archive;
}

}  // namespace updatepkg
