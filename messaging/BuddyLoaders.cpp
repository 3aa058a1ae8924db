// The login loads of the buddy store and the friend cache. The workers parse and make the pictures from copies of
// everything they need; their results come back to the store's hidden window and are applied there, on the GUI
// thread, only when they belong to the load that is still current.
#include <boost/property_tree/json_parser.hpp>
#include <boost/property_tree/ptree.hpp>
#include <boost/property_tree/xml_parser.hpp>

#include <filesystem>
#include <sstream>
#include <stdexcept>
#include <system_error>

#include "core/Config.h"
#include "core/Digests.h"
#include "core/ImageFitting.h"
#include "core/ProfilePhoto.h"
#include "core/HangulInitials.h"
#include "core/MyInfo.h"
#include "core/TextConversions.h"
#include "core/UrlCoding.h"
#include "messaging/BuddyMngr.h"
#include "core/DocumentDepth.h"
#include "messaging/EngineMessages.h"
#include "messaging/SocketCDataHandler.h"
#include "messaging/SocketParsingUtil.h"
#include "platform/gdiplus/Gdiplus.h"
#include "platform/windows/QueuedPayloads.h"
#include "platform/windows/WinUser.h"

namespace pt = boost::property_tree;

namespace {

const wchar_t kNoName[] = L"[이름 없음]";

void DeleteBuddyPictures(BuddyMap& map) {
    for (auto& [key, buddy] : map) {
        delete buddy.photo;
        delete buddy.thumbnail;
        buddy.photo = buddy.thumbnail = nullptr;
    }
}

// What a worker gets: copies of everything it reads, taken on the GUI thread when the load starts.
struct LoadJob {
    std::string text;
    unsigned generation = 0;
    std::shared_ptr<std::atomic<int>> stop;
    HWND window = nullptr;
    std::wstring ownId;
    std::wstring cachePath;  // the friend cache; empty when no account folder is known
    std::wstring tempFolder;
    std::wstring skinFolder;
    std::set<std::wstring, Utf16Less> cachedKeys;  // friend list: the keys of this login's friend cache
    std::set<std::wstring, Utf16Less> present;     // friend list: the keys in the store when the load started

    bool Stopped() const { return stop->load() == 1; }
};

Gdiplus::Bitmap* LoadDefaultPhotoFrom(const std::wstring& skinFolder) {
    return new Gdiplus::Bitmap((skinFolder + L"room_list_photo_no_213.png").c_str());
}

Gdiplus::Bitmap* LoadPhotoOrDefault(const std::wstring& path, const std::wstring& skinFolder) {
    auto* photo = new Gdiplus::Bitmap(path.c_str());
    if (photo->GetLastStatus() == Gdiplus::Ok && photo->GetWidth() > 0)
        return photo;
    delete photo;
    return LoadDefaultPhotoFrom(skinFolder);
}

// The first half of a buddy's list picture, on the worker: a downloaded photo in the Temp folder's cache is decoded
// into photo (FinishBuddyThumbnail makes the picture of it on the GUI thread, where the skin's effect image is
// drawn); without one the skin's default picture fitted into 45 x 45 is the picture at once.
void LoadBuddyThumbnail(tagBuddyInfo& buddy, const std::wstring& tempFolder, const std::wstring& skinFolder) {
    buddy.photo = nullptr;
    // The cache name is a digest of the key, so a key from outside never names a path.
    const std::wstring cache = tempFolder + Md5HexWide(buddy.key) + L".cache";
    std::error_code error;
    if (!tempFolder.empty() && std::filesystem::exists(std::filesystem::path(WideToUtf8(cache)), error)) {
        buddy.photo = LoadPhotoOrDefault(cache, skinFolder);
        return;
    }
    Gdiplus::Bitmap* fallback = LoadDefaultPhotoFrom(skinFolder);
    buddy.thumbnail = ScaleImageToFit(fallback, 45, 45);
    delete fallback;
}

// The second half, on the GUI thread: the 75 x 75 picture of a decoded photo; only the picture is kept.
void FinishBuddyThumbnail(tagBuddyInfo& buddy) {
    if (!buddy.photo)
        return;
    delete buddy.thumbnail;
    buddy.thumbnail = MakeProfilePhoto75(buddy.photo);
    delete buddy.photo;
    buddy.photo = nullptr;
}

// The keys of the friend cache; false only when asked to stop (a missing or broken cache just ends the reading).
bool ReadFriendCache(const LoadJob& job, std::set<std::wstring, Utf16Less>& keys) {
    if (job.cachePath.empty())
        return true;
    try {
        pt::ptree document;
        ReadXmlFileWithin(WideToAnsi(job.cachePath), document);
        for (const auto& child : document.get_child("root")) {
            if (job.Stopped())
                return false;
            if (!child.second.data().empty())
                keys.insert(CBuddyMngr::DecryptStoredValue(child.second.data()));
        }
    } catch (const std::exception&) {
        // The keys read so far stay; the contacts not among them count as new.
    }
    return true;
}

std::string Text(const pt::ptree& node, const char* path) {
    return node.get_child(path).data();
}

std::wstring DecodedText(const std::string& urlEncodedUtf8) {
    return Utf8ToWide(UrlDecode(urlEncodedUtf8));
}

std::wstring TrimSpace(const std::wstring& text) {
    const wchar_t* space = L" \t\r\n\v\f\u3000";
    std::size_t b = text.find_first_not_of(space);
    if (b == std::wstring::npos)
        return std::wstring();
    return text.substr(b, text.find_last_not_of(space) - b + 1);
}

}  // namespace

struct CBuddyMngr::ContactListResult {
    unsigned generation = 0;
    std::unique_ptr<BuddyMap> map;  // null when the list did not load or the load was stopped
    std::set<std::wstring, Utf16Less> cachedKeys;
    ~ContactListResult() {
        if (map)
            DeleteBuddyPictures(*map);
    }
};

struct CBuddyMngr::FriendListResult {
    unsigned generation = 0;
    std::vector<tagFriendListEntry> entries;  // the entries read before any failure
    bool loaded = false;
    ~FriendListResult() {
        for (tagFriendListEntry& entry : entries) {
            delete entry.thumbnail;
            delete entry.photo;
        }
    }
};

namespace {

template <typename Result>
void PostResult(HWND window, UINT message, std::unique_ptr<Result> result) {
    // A store that has gone has no window any more; the result then dies here.
    if (window && PostMessageW(window, message, reinterpret_cast<WPARAM>(result.get()), 0))
        result.release();
}

// Whether an entry of the friend list would add a buddy: only then its name is needed, and its picture.
bool AddsBuddy(const tagFriendListEntry& entry, const std::set<std::wstring, Utf16Less>& present,
               const std::wstring& ownId) {
    return !present.count(entry.number) && entry.state != 0 && entry.number != ownId;
}

void LoadContactList(const LoadJob& job, CBuddyMngr::ContactListResult& result) {
    if (!ReadFriendCache(job, result.cachedKeys))
        return;
    auto map = std::make_unique<BuddyMap>();
    auto stopped = [&job] { return job.Stopped(); };
    if (!CBuddyMngr::ParseContactList(job.text, job.ownId, result.cachedKeys, *map, stopped))
        return;
    for (auto& [key, buddy] : *map) {
        if (job.Stopped()) {
            DeleteBuddyPictures(*map);
            return;
        }
        LoadBuddyThumbnail(buddy, job.tempFolder, job.skinFolder);
    }
    result.map = std::move(map);
}

void LoadFriendList(const LoadJob& job, CBuddyMngr::FriendListResult& result) {
    auto stopped = [&job] { return job.Stopped(); };
    result.loaded = CBuddyMngr::ParseFriendList(job.text, job.ownId, job.present, result.entries, stopped);
    for (tagFriendListEntry& entry : result.entries) {
        if (job.Stopped())
            return;
        if (AddsBuddy(entry, job.present, job.ownId)) {
            tagBuddyInfo picture;
            picture.key = entry.number;
            LoadBuddyThumbnail(picture, job.tempFolder, job.skinFolder);
            entry.thumbnail = picture.thumbnail;
            entry.photo = picture.photo;
        }
    }
}

}  // namespace

std::wstring CBuddyMngr::DecryptStoredValue(const std::string& hexText) {
    std::string plain;
    if (!DecipherSettingValue(hexText, plain))
        throw std::runtime_error("the value does not decipher");
    return AnsiToWide(plain);
}

bool CBuddyMngr::ParseContactList(const std::string& json, const std::wstring& ownId,
                                  const std::set<std::wstring, Utf16Less>& cachedKeys, BuddyMap& out,
                                  const std::function<bool()>& stopped) {
    out.clear();
    try {
        if (!JsonDepthWithin(json))
            return false;
        pt::ptree document;
        std::istringstream in(json);
        pt::read_json(in, document);
        const pt::ptree& contacts = document.get_child("contactList");
        const std::wstring device = AnsiToWide(Text(document, "deviceInfo"));
        const std::wstring version = AnsiToWide(document.get<std::string>("stateVersion", ""));
        for (const auto& entry : contacts) {
            if (stopped && stopped()) {
                out.clear();
                return false;
            }
            tagBuddyInfo buddy;
            buddy.key = AnsiToWide(Text(entry.second, "pn"));
            // Never the user, and the first entry of a key wins: what the skipped entries hold is never read.
            if (buddy.key == ownId || out.count(buddy.key))
                continue;
            const std::wstring name = DecodedText(Text(entry.second, "name"));
            const int relation = CSocketParsingUtil::ReadDecimal(Text(entry.second, "relation"));
            buddy.name = name;
            buddy.searchKey = ToInitialConsonants(CString(name)).str();
            buddy.flags = BuddyFlagsFromWire(relation, version, device);
            if (!cachedKeys.count(buddy.key))
                buddy.flags |= BUDDY_FLAG_NEW;
            if (buddy.flags & BUDDY_FLAG_PHONE) {
                buddy.number = buddy.key;
                NormalizePhoneNumber(buddy.number);
            }
            out.emplace(buddy.key, buddy);
        }
        return true;
    } catch (const std::exception&) {
        out.clear();
        return false;
    }
}

bool CBuddyMngr::ParseFriendList(const std::string& xml, const std::wstring& ownId,
                                 const std::set<std::wstring, Utf16Less>& present, std::vector<tagFriendListEntry>& out,
                                 const std::function<bool()>& stopped) {
    try {
        if (!XmlDepthWithin(xml))
            return false;
        pt::ptree document;
        std::istringstream in(xml);
        pt::read_xml(in, document);
        for (const auto& friends : document.get_child("root")) {
            if (friends.first != "friends")
                continue;
            for (const auto& node : friends.second) {
                tagFriendListEntry entry;
                entry.number = AnsiToWide(Text(node.second, "number"));
                entry.status = DecodedText(Text(node.second, "status"));
                entry.state = CSocketParsingUtil::ReadDecimal(Text(node.second, "state"));
                entry.lut = CSocketParsingUtil::ReadDecimal(Text(node.second, "lut"));
                if (AddsBuddy(entry, present, ownId)) {
                    entry.name = TrimSpace(DecodedText(Text(node.second, "name")));
                    if (entry.name.empty())
                        entry.name = kNoName;
                } else if (auto name = node.second.get_optional<std::string>("name")) {
                    entry.name = TrimSpace(DecodedText(*name));
                }
                out.push_back(std::move(entry));
            }
            if (stopped && stopped())
                return false;
        }
        return true;
    } catch (const std::exception&) {
        return false;  // the entries read before the failure stay in out
    }
}

bool CBuddyMngr::StartContactListLoader(const std::string& jsonText) {
    // A new login: the friend cache is read afresh, and whatever an earlier load still delivers is dropped.
    ++m_generation;
    m_cachedKeys.clear();
    m_stopLoading = std::make_shared<std::atomic<int>>(0);
    LoadJob job;
    job.text = jsonText;
    job.generation = m_generation;
    job.stop = m_stopLoading;
    job.window = m_loaderWnd;
    job.ownId = OwnId();
    const CString folder = CMyInfo::GetInstance()->GetUserFolder();
    if (!folder.IsEmpty())
        job.cachePath = (folder + L"friend.xml").str();
    job.tempFolder = m_tempFolder;
    job.skinFolder = m_skinFolder;
    return m_loader.Start([job = std::move(job)] {
        auto result = std::make_unique<ContactListResult>();
        result->generation = job.generation;
        LoadContactList(job, *result);
        PostResult(job.window, UWM_CONTACTS_LOADED, std::move(result));
    });
}

bool CBuddyMngr::StartFriendListLoader(const std::string& replyText) {
    ++m_generation;
    m_stopLoading = std::make_shared<std::atomic<int>>(0);
    LoadJob job;
    job.text = replyText;
    job.generation = m_generation;
    job.stop = m_stopLoading;
    job.window = m_loaderWnd;
    job.ownId = OwnId();
    job.tempFolder = m_tempFolder;
    job.skinFolder = m_skinFolder;
    job.cachedKeys = m_cachedKeys;
    for (const auto& [key, buddy] : m_buddies)
        job.present.insert(key);
    return m_loader.Start([job = std::move(job)] {
        auto result = std::make_unique<FriendListResult>();
        result->generation = job.generation;
        LoadFriendList(job, *result);
        PostResult(job.window, UWM_BUDDY_LIST_LOADED, std::move(result));
    });
}

bool CBuddyMngr::StopLoading(unsigned waitMs) {
    // A contact list still on its way belongs to the login that is ending.
    m_contactConnection->Disconnect();
    if (m_stopLoading)
        *m_stopLoading = 1;
    ++m_generation;
    return m_loader.WaitAll(waitMs);
}

LRESULT CALLBACK CBuddyMngr::LoaderWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* self = reinterpret_cast<CBuddyMngr*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (message == WM_DESTROY) {
        // Results still queued would go with the window unfreed: they are freed here, unapplied.
        platform::DiscardQueued(hwnd, UWM_CONTACTS_LOADED,
                                [](const MSG& queued) { delete reinterpret_cast<ContactListResult*>(queued.wParam); });
        platform::DiscardQueued(hwnd, UWM_BUDDY_LIST_LOADED,
                                [](const MSG& queued) { delete reinterpret_cast<FriendListResult*>(queued.wParam); });
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
    if (message == UWM_CONTACTS_LOADED) {
        std::unique_ptr<ContactListResult> result(reinterpret_cast<ContactListResult*>(wParam));
        if (self)
            self->OnContactListLoaded(result.get());
        return 0;
    }
    if (message == UWM_BUDDY_LIST_LOADED) {
        std::unique_ptr<FriendListResult> result(reinterpret_cast<FriendListResult*>(wParam));
        if (self)
            self->OnFriendListLoaded(result.get());
        return 0;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

void CBuddyMngr::OnContactListLoaded(ContactListResult* result) {
    if (result->generation != m_generation)
        return;  // a stopped load or one of an earlier login
    m_cachedKeys = std::move(result->cachedKeys);
    BuddyMap* map = result->map.release();
    if (!map) {
        SendMessageW(m_notifyWnd, UWM_CONTACTS_LOADED, 0, 8);
        return;
    }
    for (auto& [key, buddy] : *map)
        FinishBuddyThumbnail(buddy);
    if (!IsWindow(m_notifyWnd)) {
        // Nobody would take the map over.
        DeleteBuddyPictures(*map);
        delete map;
        return;
    }
    SendMessageW(m_notifyWnd, UWM_CONTACTS_LOADED, reinterpret_cast<WPARAM>(map), 8);
}

void CBuddyMngr::OnFriendListLoaded(FriendListResult* result) {
    if (result->generation != m_generation)
        return;
    const std::wstring ownId = OwnId();
    for (tagFriendListEntry& entry : result->entries) {
        const int flags =
            BuddyFlagsFromWire(entry.state, L"3", L"") | (m_cachedKeys.count(entry.number) ? 0 : BUDDY_FLAG_NEW);
        if (tagBuddyInfo* buddy = FindBuddy(entry.number)) {
            if (buddy->lastUpdate > entry.lut)
                continue;
            buddy->statusMessage = entry.status;
            // A state of 0 leaves the flags alone; any other replaces them whole.
            if (entry.state != 0)
                buddy->flags = flags;
            buddy->lastUpdate = entry.lut;
        } else if (entry.state != 0 && entry.number != ownId) {
            tagBuddyInfo buddy;
            buddy.key = entry.number;
            buddy.name = entry.name.empty() ? std::wstring(kNoName) : entry.name;
            buddy.searchKey = ToInitialConsonants(CString(buddy.name)).str();
            buddy.flags = flags;
            if (flags & BUDDY_FLAG_PHONE) {
                buddy.number = buddy.key;
                NormalizePhoneNumber(buddy.number);
            }
            buddy.lastUpdate = entry.lut;
            if (entry.thumbnail || entry.photo) {
                buddy.thumbnail = entry.thumbnail;
                buddy.photo = entry.photo;
                entry.thumbnail = entry.photo = nullptr;
            } else {
                LoadBuddyThumbnail(buddy, m_tempFolder, m_skinFolder);
            }
            FinishBuddyThumbnail(buddy);
            m_buddies.emplace(buddy.key, buddy);
        }
    }
    SendMessageW(m_notifyWnd, UWM_BUDDY_LIST_LOADED, result->loaded ? 1 : 0, 8);
}

void CBuddyMngr::MergeLoadedBuddies(BuddyMap* loaded) {
    if (!loaded)
        return;
    for (auto& [key, buddy] : *loaded) {
        if (m_buddies.emplace(key, buddy).second) {
            buddy.photo = buddy.thumbnail = nullptr;  // now the store's
        }
    }
    DeleteBuddyPictures(*loaded);
    delete loaded;
}

void CBuddyMngr::SaveBuddyCache() {
    // Whatever a load still delivers belongs to the session that is ending.
    ++m_generation;
    if (m_buddies.empty())
        return;
    const CString folder = CMyInfo::GetInstance()->GetUserFolder();
    CConfig& cache = GetFriendConfig();
    std::wstring path;
    if (!folder.IsEmpty()) {
        // The last cache stays on disk until the new one replaces it in one step: a save that fails or is cut
        // short leaves the old list rather than none.
        path = (folder + L"friend.xml").str();
        cache.Clear();
        cache.Load(path.c_str(), true, false);
        cache.Clear();
    }
    for (auto& [key, buddy] : m_buddies) {
        DeletePictures(buddy);
        if ((buddy.flags & 0x21) == 0x21)
            cache.AddValue(L"root.friend", key.c_str());
    }
    if (cache.HasPath() && !cache.Tree().empty()) {
        cache.Save();
    } else if (!path.empty()) {
        // No friend to keep: a list of the last log-out would be wrong now.
        std::error_code ignored;
        std::filesystem::remove(std::filesystem::path(WideToUtf8(path)), ignored);
    }
    cache.Unbind();
    m_buddies.clear();
}
