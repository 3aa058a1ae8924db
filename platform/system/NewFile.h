// A file the program writes: made under a temporary name of its own beside its target, never opening a file that
// exists, and given its final name only once it is complete, without replacing what another writer put there.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string>
#include <utility>

// A temporary file created exclusively in a folder and open for writing. Unless it was moved to its final name,
// it is removed when discarded or destroyed. It stays locked while this object has it, so that the first one a run
// creates in a folder also removes from it the temporary files that no running writer holds (left by a program that
// was killed); nothing else is ever removed.
class CNewFile {
public:
    CNewFile() = default;
    ~CNewFile();
    CNewFile(const CNewFile&) = delete;
    CNewFile& operator=(const CNewFile&) = delete;

    // Creates the file (a hidden name of its own, mode 0666 less the umask, so never executable) in the folder,
    // discarding one this object held before, after removing the abandoned temporary files of the folder (the first
    // time in a run). False when the folder is missing or not writable.
    bool Create(const std::wstring& folder);
    // Writes everything or fails.
    bool Write(const char* data, std::size_t length);
    // Closes the file after its last write; false when the bytes may not all have reached the file.
    bool Close();
    // Closes and removes the temporary file, if this object still has one.
    void Discard();
    // After a successful Close: the file leaves this object under the final path it was given (see MoveNoReplace).
    void Released();

    bool IsOpen() const { return m_descriptor >= 0; }
    const std::wstring& TemporaryPath() const { return m_path; }

private:
    void Unlock();

    int m_descriptor = -1;
    int m_lock = -1;  // holds the file's lock from its creation until it is released or removed
    std::pair<dev_t, ino_t> m_file{};
    std::wstring m_path;
};

enum class NewFileMove {
    Moved,   // the file now has the new name; the old one is gone
    Taken,   // something else has the new name; nothing changed
    Failed,  // nothing changed (errno tells why)
};

// Gives a file a new name in the same folder, atomically and only when no file, link or folder has that name. Where
// the file system can neither rename without replacing nor link, the name is created exclusively and the file
// copied into it (the old name goes only once the copy is complete).
NewFileMove MoveNoReplace(const std::wstring& from, const std::wstring& to);
// Gives a file a new name in the same folder, atomically replacing a file of that name (the program's own caches).
bool MoveReplacing(const std::wstring& from, const std::wstring& to);

// Removes from one of the program's own folders the temporary files that no running writer holds, as the first
// CNewFile of a run there would. A folder that is a link is left alone.
void RemoveAbandonedPartialFiles(const std::wstring& folder);
