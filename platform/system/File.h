// CFile: the framework's binary file, over a POSIX file descriptor. Failures are thrown as CFileException* (the
// catcher calls Delete), except Open, which reports them through its result and optional exception record.
#pragma once

#include "platform/base/String.h"
#include "platform/base/Win32Types.h"

// Delete frees the object itself, so it may be called only on one made with new, and the pointer
// is dead afterwards. An object on the stack can serve as the record for Open but must not be
// deleted.
class CFileException {
public:
    enum {
        none,
        genericException,
        fileNotFound,
        badPath,
        tooManyOpenFiles,
        accessDenied,
        invalidFile,
        removeCurrentDir,
        directoryFull,
        badSeek,
        hardIO,
        sharingViolation,
        lockViolation,
        diskFull,
        endOfFile,
    };

    explicit CFileException(int cause = none, LONG osError = -1, LPCWSTR fileName = nullptr)
        : m_cause(cause), m_lOsError(osError), m_strFileName(fileName) {}
    virtual ~CFileException() = default;
    void Delete() { delete this; }
    // The cause for an errno value.
    static int CauseOf(int osError);

    int m_cause;
    // The errno value behind the cause; -1 when the creator gave none.
    LONG m_lOsError;
    CString m_strFileName;
};

// Owns its descriptor: the destructor closes it, and copying is disabled because two owners would
// close the same number twice.
class CFile {
public:
    // modeRead and shareCompat are 0 and cannot be tested with &. shareDenyRead, 0x30, contains
    // the bits of shareExclusive and shareDenyWrite, so the sharing value has to be compared as a
    // whole.
    enum OpenFlags : UINT {
        modeRead = 0x0000,
        modeWrite = 0x0001,
        modeReadWrite = 0x0002,
        shareCompat = 0x0000,
        shareExclusive = 0x0010,
        shareDenyWrite = 0x0020,
        shareDenyRead = 0x0030,
        shareDenyNone = 0x0040,
        modeNoInherit = 0x0080,
        modeCreate = 0x1000,
        modeNoTruncate = 0x2000,
        typeText = 0x4000,
        typeBinary = 0x8000,
    };
    enum SeekPosition : UINT { begin = 0, current = 1, end = 2 };
    static const HANDLE hFileNull;

    CFile() = default;
    // Opens or throws CFileException*.
    CFile(LPCWSTR fileName, UINT openFlags);
    CFile(const CFile&) = delete;
    CFile& operator=(const CFile&) = delete;
    virtual ~CFile();

    virtual BOOL Open(LPCWSTR fileName, UINT openFlags, CFileException* error = nullptr);
    virtual UINT Read(void* buffer, UINT count);
    virtual void Write(const void* buffer, UINT count);
    virtual ULONGLONG Seek(LONGLONG offset, UINT from);
    void SeekToBegin() { Seek(0, begin); }
    ULONGLONG SeekToEnd() { return Seek(0, end); }
    virtual ULONGLONG GetLength() const;
    virtual void SetLength(ULONGLONG length);
    virtual ULONGLONG GetPosition() const;
    virtual void Flush();
    virtual void Close();
    // Closes without throwing.
    virtual void Abort();

    CString GetFilePath() const { return m_path; }
    CString GetFileName() const;
    CString GetFileTitle() const;

    static void Remove(LPCWSTR fileName);
    static void Rename(LPCWSTR oldName, LPCWSTR newName);

    HANDLE m_hFile = hFileNull;

private:
    int Descriptor() const;
    [[noreturn]] void Throw(int osError) const;

    // Set by a successful Open and left in place by Close and Abort, so the name stays readable
    // and appears in later exceptions.
    CString m_path;
};
