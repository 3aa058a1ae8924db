// The tables every bubble list of the process shares: emoticon codes, emoticon placements per list and bubble,
// fonts, button pictures and user pictures with names (and, emptied with the fonts and pictures, the measures the
// bubbles' engines share).
#include <algorithm>
#include <unordered_map>

#include "bubbles/BubbleMarkup.h"
#include "bubbles/VorbelListCtrl.h"
#include "core/Digests.h"
#include "core/PathParts.h"

namespace {

// Hashes the characters, by way of a temporary std::wstring, and not the pointer that GetString
// returns, so two strings with equal text land in the same bucket.
struct CStringHash {
    std::size_t operator()(const CString& s) const { return std::hash<std::wstring>()(s.GetString()); }
};

// The static inside the function is built on the first call, so the table exists whenever it is
// asked for. The entries are held by unique_ptr, so a pointer to one stays good when the table
// grows and rehashes.
std::unordered_map<CString, std::unique_ptr<tagBubbleEmoticonItem>, CStringHash>& EmoticonTable() {
    static std::unordered_map<CString, std::unique_ptr<tagBubbleEmoticonItem>, CStringHash> table;
    return table;
}
// The length of the longest code the emoticon table has held since it was last emptied.
std::size_t g_longestEmoticonCode = 0;
std::unordered_map<CString, std::unique_ptr<tagCALLBACK_EVENT_HEADER>, CStringHash>& PlacementTable() {
    static std::unordered_map<CString, std::unique_ptr<tagCALLBACK_EVENT_HEADER>, CStringHash> table;
    return table;
}
std::unordered_map<UINT, std::unique_ptr<tagBubbleFontInfo>>& FontTable() {
    static std::unordered_map<UINT, std::unique_ptr<tagBubbleFontInfo>> table;
    return table;
}
std::unordered_map<CString, std::unique_ptr<Gdiplus::Image>, CStringHash>& ImageTable() {
    static std::unordered_map<CString, std::unique_ptr<Gdiplus::Image>, CStringHash> table;
    return table;
}
std::unordered_map<CString, std::unique_ptr<tagCXIMAGE_INFO>, CStringHash>& UserPictureTable() {
    static std::unordered_map<CString, std::unique_ptr<tagCXIMAGE_INFO>, CStringHash> table;
    return table;
}

// Code ":)" in the list whose m_instance is 3, bubble 12, gives ":):3:12"; without an owner the
// middle number is -1. A code may hold colons itself: the last two fields are plain numbers, so
// different placements still get different keys.
CString PlacementKey(const CString& code, const CVorbelListCtrl* owner, int itemNumber) {
    CString key;
    key.Format(L"%s:%d:%d", code.GetString(), owner ? owner->m_instance : -1, itemNumber);
    return key;
}

}  // namespace

// Returns 0 only when the code is already registered, and the first file then stays. A missing
// file stores nothing yet still gives 1, so the same code can be registered again later.
int CVorbelListCtrl::RegisterEmoticon(const CString& code, const CString& file) {
    auto& table = EmoticonTable();
    if (table.count(code))
        return 0;
    if (FileExists(file)) {
        auto item = std::make_unique<tagBubbleEmoticonItem>();
        item->code = code;
        item->path = file;
        table.emplace(code, std::move(item));
        g_longestEmoticonCode = std::max(g_longestEmoticonCode, static_cast<std::size_t>(code.GetLength()));
    }
    return 1;
}

// With a null file this only tells whether the code is known. On a miss the caller's string is
// left as it was.
bool CVorbelListCtrl::LookupEmoticon(const CString& code, CString* file) {
    auto& table = EmoticonTable();
    auto it = table.find(code);
    if (it == table.end())
        return false;
    if (file)
        *file = it->second->path;
    return true;
}

std::size_t CVorbelListCtrl::LongestEmoticonCode() {
    return g_longestEmoticonCode;
}

// The first placement under a key wins: a second call returns 0 and leaves its value and path
// alone. The result is 1 even when the file is missing and nothing is stored, so
// LookupCallbackEvent can still find nothing afterwards.
int CVorbelListCtrl::AddCallbackEvent(int value, CVorbelListCtrl* owner, int itemNumber, const CString& code,
                                      const CString& file) {
    auto& table = PlacementTable();
    const CString key = PlacementKey(code, owner, itemNumber);
    if (table.count(key))
        return 0;
    if (FileExists(file)) {
        auto entry = std::make_unique<tagCALLBACK_EVENT_HEADER>();
        entry->value = value;
        entry->owner = owner;
        entry->path = file;
        // The number is copied so that ReleasePlacements can match entries without following their
        // owner pointers.
        entry->instance = owner ? owner->m_instance : -1;
        table.emplace(key, std::move(entry));
    }
    return 1;
}

// The table owns the entry; the pointer is good until ReleasePlacements erases it for its list.
tagCALLBACK_EVENT_HEADER* CVorbelListCtrl::LookupCallbackEvent(const CString& code, CVorbelListCtrl* owner,
                                                               int itemNumber) {
    auto& table = PlacementTable();
    auto it = table.find(PlacementKey(code, owner, itemNumber));
    return it == table.end() ? nullptr : it->second.get();
}

// Reads the whole table, since the list is only one part of each key. A null owner removes
// nothing, not even the placements made without an owner.
void CVorbelListCtrl::ReleasePlacements(const CVorbelListCtrl* owner) {
    auto& table = PlacementTable();
    for (auto it = table.begin(); it != table.end();) {
        // Erasing invalidates the iterator, so the walk goes on from the one erase returns.
        if (owner && it->second->instance == owner->m_instance)
            it = table.erase(it);
        else
            ++it;
    }
}

std::size_t CVorbelListCtrl::CallbackEventCount() {
    return PlacementTable().size();
}

Gdiplus::Image* CVorbelListCtrl::LookupImage(const CString& path) {
    auto& table = ImageTable();
    auto it = table.find(path);
    return it == table.end() || it->second->GetLastStatus() != Gdiplus::Ok ? nullptr : it->second.get();
}

// A picture already in the table is returned without asking IsBubblePictureAllowed or reading the
// file again. A refusal or a failed load is not remembered, so the next call tries afresh. The
// table owns the result.
Gdiplus::Image* CVorbelListCtrl::LoadSharedImage(const CString& path) {
    if (Gdiplus::Image* image = LookupImage(path))
        return image;
    if (!IsBubblePictureAllowed(path))
        return nullptr;
    std::unique_ptr<Gdiplus::Image> image(Gdiplus::Image::FromFile(path.GetString()));
    if (!image || image->GetLastStatus() != Gdiplus::Ok)
        return nullptr;
    Gdiplus::Image* result = image.get();
    // Assigning replaces an entry that LookupImage turned down for its status; emplace would keep
    // that one and destroy the new image, leaving result dangling.
    ImageTable()[path] = std::move(image);
    return result;
}

void CVorbelListCtrl::ReleaseEmoticons() {
    EmoticonTable().clear();
    g_longestEmoticonCode = 0;
}

void CVorbelListCtrl::ReleaseSharedCaches() {
    // The emoticon codes stay: the program registers its set once, at start-up, and every session shows it.
    UserPictureTable().clear();
    // The handles are read from the entries, so they are deleted before the table is cleared.
    // Fonts from LookupFont and images from LoadSharedImage must not be used after this.
    for (auto& [key, entry] : FontTable())
        ::DeleteObject(entry->font);
    FontTable().clear();
    ImageTable().clear();
    // The measures of characters and the shaped words every bubble shares.
    CVorbelParserMngr::ReleaseSharedCaches();
}

// The font belongs to the table and is shared by everyone who asks for the same key, so callers
// must not delete it.
HFONT CVorbelListCtrl::LookupFont(const std::wstring& face, int size, int weight, int italic, int underline,
                                  int strikeout) {
    const UINT key = MakeFontInfoKey(face.c_str(), size, weight, italic, underline, strikeout);
    auto& table = FontTable();
    auto it = table.find(key);
    if (it != table.end())
        return it->second->font;
    LOGFONTW lf{};
    // A negative height asks for the height of the characters rather than of the line cell: size
    // 14 gives -14, and size 0 falls back to -12.
    lf.lfHeight = size == 0 ? -12 : -size;
    lf.lfWeight = weight;
    lf.lfItalic = static_cast<BYTE>(italic);
    lf.lfUnderline = static_cast<BYTE>(underline);
    lf.lfStrikeOut = static_cast<BYTE>(strikeout);
    lf.lfCharSet = DEFAULT_CHARSET;
    lf.lfOutPrecision = 0;
    lf.lfQuality = 6;
    CopyFontFaceName(lf.lfFaceName, face.c_str());
    auto info = std::make_unique<tagBubbleFontInfo>();
    info->font = ::CreateFontIndirectW(&lf);
    HFONT font = info->font;
    table.emplace(key, std::move(info));
    return font;
}

tagCXIMAGE_INFO* CVorbelListCtrl::LookupUserPicture(const CString& userId) const {
    auto& table = UserPictureTable();
    auto it = table.find(MakeUserPictureKey(userId));
    return it == table.end() ? nullptr : it->second.get();
}

// Returns 1 for a new entry and 0 for a known user, whether or not anything changed. For a known
// user an unusable picture leaves the name alone too, and a and b count only when the entry is
// made.
int CVorbelListCtrl::SetUserPicture(const CString& userId, Gdiplus::Image* picture, const CString& name, int, int,
                                    int a, int b) {
    auto& table = UserPictureTable();
    const CString key = MakeUserPictureKey(userId);
    auto it = table.find(key);
    const bool usable = picture && picture->GetLastStatus() == Gdiplus::Ok;
    if (it != table.end()) {
        tagCXIMAGE_INFO* entry = it->second.get();
        if (usable) {
            // An empty name does not wipe out one already known.
            if (!(name.IsEmpty() && !entry->name.IsEmpty()))
                entry->name = name;
            if (entry->ownsPicture)
                delete entry->picture;
            // The entry keeps a copy of its own, so the caller still owns the picture it passed.
            entry->picture = picture->Clone();
            entry->ownsPicture = 1;
            if (m_hWnd)
                Invalidate(FALSE);
        }
        return 0;
    }
    auto entry = std::make_unique<tagCXIMAGE_INFO>();
    Gdiplus::Image* source = usable ? picture : m_pDefaultPicture;
    // With neither a usable picture nor a usable default the entry is still made, with a null
    // picture, so that the name can be found.
    entry->picture = source && source->GetLastStatus() == Gdiplus::Ok ? source->Clone() : nullptr;
    entry->a = a;
    entry->b = b;
    entry->userId = userId;
    entry->ownsPicture = 1;
    entry->name = name;
    table.emplace(key, std::move(entry));
    return 1;
}

// Tells whether the user has an entry; the picture in it may still be null.
int CVorbelListCtrl::HasUserPicture(const CString& userId) const {
    return LookupUserPicture(userId) ? 1 : 0;
}

// A bubble whose side is 1 gets an empty name. Otherwise, also without an item, it is the stored
// name, or the user id when there is no entry or its name is empty.
CString CVorbelListCtrl::GetSenderName(const CString& userId, const CBubbleItem* item) const {
    if (item && item->side == 1)
        return CString();
    const tagCXIMAGE_INFO* entry = LookupUserPicture(userId);
    return entry && !entry->name.IsEmpty() ? entry->name : userId;
}

int CVorbelListCtrl::UpdateUserInfo(const CString& userId, const CString& name) {
    tagCXIMAGE_INFO* entry = LookupUserPicture(userId);
    if (!entry)
        return 0;
    // Stored before the check for an empty name, so an empty one makes GetSenderName fall back to
    // the user id.
    entry->name = name;
    if (name.IsEmpty())
        return 0;
    for (CBubbleItem* item : m_items) {
        if (item->senderId == userId.GetString()) {
            // GetSenderName reads the shared entry, so the entry has to be renamed before this.
            item->senderName = GetSenderName(userId, item).GetString();
            item->timeText = FormatBubbleTime(item->timeStamp.str());
            break;
        }
    }
    if (m_hWnd)
        Invalidate(FALSE);
    return 1;
}
