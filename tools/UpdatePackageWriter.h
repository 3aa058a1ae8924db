// Making signed update packages: the key pairs, the archive of an install folder and the signed package around it.
// Used by vorbel-updatepkg and by the tests that need packages good and bad.
#pragma once

#include <string>
#include <vector>

namespace updatepkg {

struct KeyPair {
    std::string privateKeyHex;  // the 32-byte Ed25519 seed
    std::string publicKeyHex;
};

// A fresh random key pair.
KeyPair GenerateKeyPair();
// The public key of a private key (both hexadecimal); empty when the text is no key.
std::string PublicKeyOf(const std::string& privateKeyHex);

struct ArchiveEntry {
    std::string name;  // as it is stored, '/'-separated; a folder ends with '/'
    std::string content;
    int mode = 0644;
    enum Kind { File, Folder, SymbolicLink } kind = File;
    std::string linkTarget = {};  // of a symbolic link
};

// The entries as a gzip-compressed tar archive; names are stored exactly as given (tests make bad ones on purpose).
std::string WriteTarGz(const std::vector<ArchiveEntry>& entries);
// Every file and folder below the folder, with names relative to it and their permission bits.
std::vector<ArchiveEntry> EntriesOfFolder(const std::string& folder);

// The package: the format line, the signature line, the manifest (version, SHA-256 and size of the archive) and the
// archive. The signature covers the format line and the manifest with its closing empty line.
std::string SignPackage(const std::string& archive, const std::string& version, const std::string& privateKeyHex);

}  // namespace updatepkg
