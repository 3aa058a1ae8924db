// The process-wide emoticon set: every emoticon's picture and its code in English, Korean and Japanese, read once at
// start-up from the emoticons document and registered with the bubble lists, so a code in a message shows its picture.
#pragma once

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include <boost/multi_index/member.hpp>
#include <boost/multi_index/ordered_index.hpp>
#include <boost/multi_index/tag.hpp>
#include <boost/multi_index_container.hpp>

#include "platform/base/String.h"

namespace Gdiplus {
class Bitmap;
class Image;
}  // namespace Gdiplus

// Orders codes by their UTF-16 code units, one by one; a code that is a prefix of another sorts first. wchar_t holds
// whole code points here, so characters beyond the basic plane are compared as their surrogate pairs.
struct EmoticonCodeLess {
    bool operator()(const std::wstring& a, const std::wstring& b) const;
};

struct EmoticonTextEntry {
    std::wstring code;
    int index = 0;
};

struct ByEmoticonCode {};
struct ByEmoticonIndex {};

// One language's codes: unique by code and unique by emoticon index, searchable both ways.
using EmoticonTextTable = boost::multi_index_container<
    EmoticonTextEntry,
    boost::multi_index::indexed_by<
        boost::multi_index::ordered_unique<
            boost::multi_index::tag<ByEmoticonCode>,
            boost::multi_index::member<EmoticonTextEntry, std::wstring, &EmoticonTextEntry::code>, EmoticonCodeLess>,
        boost::multi_index::ordered_unique<
            boost::multi_index::tag<ByEmoticonIndex>,
            boost::multi_index::member<EmoticonTextEntry, int, &EmoticonTextEntry::index>>>>;

// The pictures are read when the emoticon is first drawn, not at start-up.
struct tagEmoticonImage {
    Gdiplus::Bitmap* bitmap = nullptr;  // a full-size copy of the picture; null when the file could not be read
    Gdiplus::Image* image = nullptr;    // a clone of the picture as an image; null when the file could not be read
    std::wstring path;
    bool bRead = false;  // the file has been read (or found unreadable)
};

class CEmoticonMngr {
public:
    enum Language { kEnglish = 0, kKorean = 1, kJapanese = 2, kLanguageCount = 3 };

    static CEmoticonMngr* GetInstance();
    virtual ~CEmoticonMngr();

    // Clears the set, then reads the emoticons document at path: 1 when it was read, 0 when the file is missing or
    // cannot be read as an emoticons document; then the set stays empty and GetLoadError says why.
    int Load(LPCWSTR path);
    // Empties the code tables, deletes the pictures and drops every code registered with the bubble lists.
    void Clear();
    // The number of emoticons; their indices run from 0 to GetCount() - 1.
    int GetCount() const { return static_cast<int>(m_images.size()); }
    bool IsLoaded() const { return !m_images.empty(); }
    // Why the last Load left the set empty; empty when it read the document.
    const std::wstring& GetLoadError() const { return m_strLoadError; }

    // The manager keeps the bitmaps: callers draw or copy them, never delete them. Null when there is none.
    Gdiplus::Bitmap* GetEmoticonBitmap(int index) const;
    // Searches English, then Korean, then Japanese.
    Gdiplus::Bitmap* FindEmoticonBitmap(const std::wstring& code) const;
    // The picture file's path; empty when no emoticon has the index.
    std::wstring GetEmoticonPath(int index) const;
    // English, then Korean, then Japanese; -1 when no table has the code.
    int FindEmoticonIndex(const std::wstring& code) const;
    // The code of the emoticon in language 0 (English), 1 (Korean) or 2 (Japanese); empty when it has none.
    std::wstring GetEmoticonText(int index, int language) const;

    // Reads a document's text into the picture names and the three code lists; false (and why in error) when it is
    // no XML or lacks "resources" or its "array". Exposed for the fuzz target and the tests.
    struct Document {
        std::vector<std::wstring> pictureNames;
        std::vector<std::wstring> codes[kLanguageCount];
    };
    static bool ParseDocument(const std::string& xml, Document& out, std::wstring* error = nullptr);
    // Splits a "|"-joined code list, skipping empty pieces.
    static std::vector<std::wstring> SplitCodes(const std::wstring& text);

private:
    CEmoticonMngr() = default;
    CEmoticonMngr(const CEmoticonMngr&) = delete;
    CEmoticonMngr& operator=(const CEmoticonMngr&) = delete;

    EmoticonTextTable m_texts[kLanguageCount];
    // The set is fixed between loads; only the pictures are filled in on first use, under the lock.
    mutable std::map<int, tagEmoticonImage> m_images;
    mutable std::mutex m_pictureLock;
    std::wstring m_strLoadError;
};
