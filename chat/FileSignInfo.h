// The signer of a program file, read from the signature embedded in it. This system has no embedded program
// signatures to read, so no signer is ever found and every question answers "none"; a received program is therefore
// never taken as trusted.
#pragma once

#include <string>

struct tagSignerNames {
    std::wstring signer;
    std::wstring issuer;
    std::wstring counterSigner;
};

class CFileSignInfo {
public:
    explicit CFileSignInfo(const std::wstring& path);
    ~CFileSignInfo();
    CFileSignInfo(const CFileSignInfo&) = delete;
    CFileSignInfo& operator=(const CFileSignInfo&) = delete;

    // Releases what Open read; safe at any time.
    void Close();
    // 1 when the signer information was read, else 0.
    int Open();
    // 1 when the signer's, its issuer's and the counter-signer's names were all found, else 0 (the names found so
    // far stay in the output).
    int GetSignerNames(tagSignerNames& names);

    const std::wstring& GetPath() const { return m_path; }

private:
    bool m_open = false;
    std::wstring m_path;
};
