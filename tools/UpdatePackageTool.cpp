// vorbel-updatepkg: makes the key pairs and the signed update packages.
//   vorbel-updatepkg keygen PRIVATE PUBLIC          a new key pair, unless both files exist (then they are kept)
//   vorbel-updatepkg trust LIST PUBLIC OUT          OUT: the trusted-keys list LIST with the public key added
//   vorbel-updatepkg make PRIVATE VERSION FOLDER OUT   a package of the folder (its top holds the program "vorbel")
//   vorbel-updatepkg demo PRIVATE VERSION OUT       a package of a small stand-in install folder, for the local
//                                                   service; its program only ends
// Private key files hold the 64 hexadecimal digits of an Ed25519 seed. Keep real ones off every shared disk.
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "tools/UpdatePackageWriter.h"

namespace {

std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string FirstLine(const std::string& text) {
    return text.substr(0, text.find_first_of("\r\n"));
}

bool WriteFile(const std::string& path, const std::string& bytes, bool secret = false) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    out.close();
    if (secret)
        ::chmod(path.c_str(), 0600);
    return static_cast<bool>(out);
}

int Usage() {
    std::cerr << "usage: vorbel-updatepkg keygen PRIVATE PUBLIC | trust LIST PUBLIC OUT |"
                 " make PRIVATE VERSION FOLDER OUT | demo PRIVATE VERSION OUT\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    namespace fs = std::filesystem;
    if (argc < 2)
        return Usage();
    const std::string command = argv[1];
    try {
        if (command == "keygen" && argc == 4) {
            if (fs::exists(argv[2]) && fs::exists(argv[3])) {
                // Kept, so packages made before stay trusted; the times tell the build they are current.
                fs::last_write_time(argv[2], fs::file_time_type::clock::now());
                fs::last_write_time(argv[3], fs::file_time_type::clock::now());
                return 0;
            }
            const updatepkg::KeyPair pair = updatepkg::GenerateKeyPair();
            return WriteFile(argv[2], pair.privateKeyHex + "\n", true) && WriteFile(argv[3], pair.publicKeyHex + "\n")
                       ? 0
                       : 1;
        }
        if (command == "trust" && argc == 5) {
            std::string list = ReadText(argv[2]);
            if (!list.empty() && list.back() != '\n')
                list += '\n';
            list += "# The key of this build's tests and of the local service's packages.\n" +
                    FirstLine(ReadText(argv[3])) + "\n";
            return WriteFile(argv[4], list) ? 0 : 1;
        }
        if (command == "make" && argc == 6) {
            const std::string archive = updatepkg::WriteTarGz(updatepkg::EntriesOfFolder(argv[4]));
            return WriteFile(argv[5], updatepkg::SignPackage(archive, argv[3], FirstLine(ReadText(argv[2])))) ? 0 : 1;
        }
        if (command == "demo" && argc == 5) {
            std::vector<updatepkg::ArchiveEntry> entries = {
                {"vorbel", "#!/bin/sh\nexit 0\n", 0755},
                {"Bin/", "", 0755, updatepkg::ArchiveEntry::Folder},
                {"Bin/UpdateNote.txt", std::string("A stand-in install folder of version ") + argv[3] + ".\n", 0644},
            };
            const std::string archive = updatepkg::WriteTarGz(entries);
            return WriteFile(argv[4], updatepkg::SignPackage(archive, argv[3], FirstLine(ReadText(argv[2])))) ? 0 : 1;
        }
    } catch (const std::exception& error) {
        std::cerr << "vorbel-updatepkg: " << error.what() << "\n";
        return 1;
    }
    return Usage();
}
