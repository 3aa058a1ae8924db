// The signed update package and what the client does with one: check it against the keys the install folder
// trusts and unpack its archive into a staging folder. A package is
//   "VORBEL-UPDATE 1" LF, "signature " and 128 hexadecimal digits LF,
//   the manifest: "version=<four comma-separated numbers>" LF "sha256=<64 hex digits>" LF "size=<bytes>" LF, LF,
//   the archive of the install folder (gzip-compressed tar) of exactly that size.
// The Ed25519 signature covers the first line and the manifest with its closing empty line.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/base/String.h"

using UpdateKey = std::array<std::uint8_t, 32>;

// The file in the install folder's Bin/ that lists the public keys packages must be signed with.
inline constexpr const wchar_t* kTrustedKeysFileName = L"UpdateKeys.txt";
// The program file a package must hold at its top; it is what starts after the update.
inline constexpr const wchar_t* kProgramFileName = L"vorbel";

// The file at the top of an install folder that lists what the install laid down there: one path a line, relative
// to the folder, folders ending in '/'. An update replaces the whole folder, so it goes ahead only when the folder
// holds nothing but what its list names; anything else there (the person's own files) would go with the old version.
inline constexpr const wchar_t* kInstallManifestFileName = L"InstallManifest.txt";

struct UpdateManifest {
    std::wstring version;
    std::string sha256;  // lower-case hexadecimal
    std::uint64_t size = 0;
};

// The keys of a trusted-keys file: 64 hexadecimal digits a line; blank lines, '#' comments and malformed lines
// are skipped. A missing file trusts nothing.
std::vector<UpdateKey> ReadTrustedKeys(const std::wstring& file);

// Checks a whole package: its form, a signature by one of the keys, the archive's size and SHA-256, and its
// version (equal to expectedVersion when that is not empty, and newer than the client's own). On success fills
// manifest and archiveOffset; else returns false with the reason to show.
bool VerifyUpdatePackage(const std::string& package, const std::vector<UpdateKey>& keys,
                         const std::wstring& expectedVersion, UpdateManifest& manifest, std::size_t& archiveOffset,
                         CString& reason);

// Unpacks the archive into the folder (which must exist and be empty): regular files and folders only, every name
// relative and free of "..", within the caps on entries and bytes, and the program file present. Any entry that
// breaks a rule refuses the whole archive (false with the reason; the caller removes the folder).
bool UnpackUpdateArchive(const char* data, std::size_t size, const std::wstring& folder, CString& reason);

// Lists everything under the folder (what was just unpacked into it) in its install manifest, written to a file of
// its own first and then put in place. False when the list could not be written.
bool WriteInstallManifest(const std::wstring& folder);
// True when the folder has an install manifest and holds nothing that the manifest does not name (symbolic links
// included). A folder without a manifest was not laid down by an install and is never replaced.
bool HoldsOnlyInstalledFiles(const std::wstring& folder);
// Deletes from the folder what its install manifest names (files, then emptied folders, then the manifest) and the
// folder itself once empty; anything else stays where it is. Names are followed from the folder without ever going
// through a link: a name that leads through one stays, and a folder that is itself a link, or has no manifest, is
// left alone.
void RemoveInstalledFiles(const std::wstring& folder);
