// Sticker packages made in memory for tests: a tar of the given entries (regular files, folders, links) and gzip.
#pragma once

#include <archive.h>
#include <archive_entry.h>
#include <cryptopp/filters.h>
#include <cryptopp/gzip.h>

#include <string>
#include <vector>

namespace vorbel_test {

// One member of the archive that Tar builds. The defaults describe a regular file with mode 0644,
// so {"a.png", "x"} is enough for a plain picture; link is read only when type is AE_IFLNK or
// hardlink is set.
struct Entry {
    Entry(std::string n, std::string d, unsigned t = AE_IFREG, std::string l = {}, bool h = false, int m = 0644)
        : name(std::move(n)), data(std::move(d)), type(t), link(std::move(l)), hardlink(h), mode(m) {}
    std::string name;
    std::string data;
    unsigned type;
    std::string link;  // the target of a symbolic link, or the file a hard link names
    bool hardlink;
    int mode;
};

// Write callback for libarchive: out is the string that Tar passes to archive_write_open, and
// returning the full size reports that nothing is left to write again.
inline la_ssize_t AppendTo(archive*, void* out, const void* buffer, size_t size) {
    static_cast<std::string*>(out)->append(static_cast<const char*>(buffer), size);
    return static_cast<la_ssize_t>(size);
}

inline std::string Tar(const std::vector<Entry>& entries) {
    std::string out;
    archive* writer = archive_write_new();
    archive_write_set_format_pax_restricted(writer);
    archive_write_add_filter_none(writer);
    // Stops libarchive from padding the last block with zeros, so a test that appends bytes
    // decides itself what follows the archive.
    archive_write_set_bytes_in_last_block(writer, 1);
    archive_write_open(writer, &out, nullptr, AppendTo, nullptr);
    for (const Entry& e : entries) {
        archive_entry* entry = archive_entry_new();
        archive_entry_set_pathname(entry, e.name.c_str());
        archive_entry_set_filetype(entry, e.type);
        archive_entry_set_perm(entry, e.mode);
        archive_entry_set_size(entry, static_cast<la_int64_t>(e.data.size()));
        if (e.type == AE_IFLNK)
            archive_entry_set_symlink(entry, e.link.c_str());
        if (e.hardlink)
            archive_entry_set_hardlink(entry, e.link.c_str());
        archive_write_header(writer, entry);
        if (!e.data.empty())
            archive_write_data(writer, e.data.data(), e.data.size());
        archive_entry_free(entry);
    }
    // Closing writes the end-of-archive blocks and what is still buffered, so it must come before
    // out is returned.
    archive_write_close(writer);
    archive_write_free(writer);
    return out;
}

inline std::string Gzip(const std::string& bytes) {
    std::string out;
    // With true the whole input is pumped and ended inside the constructor, so out already holds
    // the gzip trailer here; source owns and deletes the chained filter and sink.
    CryptoPP::StringSource source(bytes, true, new CryptoPP::Gzip(new CryptoPP::StringSink(out)));
    return out;
}

}  // namespace vorbel_test
