// CConfig: one settings document, an XML file held in memory as a property tree and addressed by dotted keys
// ("lang.loginview.id_sample"). A document may encipher every value with a pass phrase derived from this machine,
// so it cannot be read elsewhere, and may store every key as the hexadecimal text of its bytes. Callers always pass
// a default; no operation reports a failure.
#pragma once

#include <boost/property_tree/ptree.hpp>
#include <string>

#include "platform/base/String.h"

class CConfig {
public:
    CConfig() = default;
    virtual ~CConfig() = default;
    CConfig(const CConfig&) = delete;
    CConfig& operator=(const CConfig&) = delete;

    // Records the flags and the path and reads the file when it exists. A file that cannot be read or parsed is
    // kept aside as "<path>.broken" (replacing an older one) and the document keeps what it held.
    void Load(LPCWSTR path, bool valuesEnciphered, bool keysHexEncoded);
    // Writes the document to its path; an empty document or one without a path writes nothing. The file is
    // replaced in one step, and only once the new one is on the disk, so a crash or a power cut while saving
    // leaves the previous file. False when the file could not be written.
    bool Save();
    // The value under the key; otherwise the default, which is stored under the key when it is not empty.
    // A value that does not decipher here reads as the default and is left alone.
    CString GetValue(LPCWSTR key, LPCWSTR defaultValue);
    // Adds one more element under the key; an existing one stays.
    void AddValue(LPCWSTR key, LPCWSTR value);
    // Replaces the value of the first element under the key, creating the path when needed.
    void SetValue(LPCWSTR key, LPCWSTR value);

    // The owner empties a document at log-out and exit; its path and flags stay.
    void Clear() { m_tree.clear(); }
    // Empties the document and forgets its file, so nothing more reaches the file of an account that has logged out;
    // the next Load binds it again.
    void Unbind() {
        m_tree.clear();
        m_path.clear();
    }
    boost::property_tree::ptree& Tree() { return m_tree; }
    const std::wstring& GetPath() const { return m_path; }
    bool HasPath() const { return !m_path.empty(); }
    bool ValuesEnciphered() const { return m_valuesEnciphered; }

private:
    boost::property_tree::ptree::path_type PrepareKey(LPCWSTR key) const;
    std::string PrepareValue(LPCWSTR value) const;

    bool m_valuesEnciphered = false;
    bool m_keysHexEncoded = false;
    std::wstring m_path;
    boost::property_tree::ptree m_tree;
};

// The six process-wide documents, each created on first use.
CConfig& GetAppConfig();              // application settings: config.xml in the application-data folder
CConfig& GetUserConfig();             // per-user settings: config.xml in the per-user folder
CConfig& GetLangConfig();             // language texts: Bin/lang.xml
CConfig& GetBuddyGroupStateConfig();  // open state of the friend-list groups (hex-encoded keys)
CConfig& GetTooltipConfig();          // tips already shown
CConfig& GetFriendConfig();           // the friend cache
// A text of the language document, or the compiled default when the document has none.
CString LangText(LPCWSTR key, LPCWSTR compiled = L"");

// Enciphers UTF-8 bytes the way every enciphered document and the friend cache store them: the upper-case hex text
// of the password-based encryptor's output (fresh salt each time), keyed by this machine's adapter text.
std::string EncipherSettingValue(const std::string& plain);
// The reverse; false when the text does not decipher with this machine's pass phrase.
bool DecipherSettingValue(const std::string& hexText, std::string& plain);
