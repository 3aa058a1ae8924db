// The profile photo fetches against the local service's file server: the own photo first, then every friend's,
// one at a time; fetched photos reach the account, the store and a cache file; a photo the server does not hold
// removes the stale cache file and shows the default picture; a log-out stop leaves nothing running.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/VorbelApp.h"
#include "mainwnd/ProfilePhotoCache.h"
#include "tests/mainwnd/MainViewFixture.h"
#include "tests/messaging/MessageRecorder.h"
#include "tests/support/DevServerProcess.h"

using namespace mainwnd_testing;
using vorbel_test::DevServerProcess;
using vorbel_test::PumpUntil;

namespace {

const wchar_t kLee[] = L"+821023456789";     // a demo account with a photo
const wchar_t kNobody[] = L"+821099999999";  // no photo on the server

std::string CachePath(const wchar_t* key) {
    return WideToUtf8(CProfilePhotoCache::CacheFileOf(key).str());
}

}  // namespace

TEST(ProfilePhotoCache, FetchesOneAtATimeCachesAndFallsBackToTheDefaultPicture) {
    DevServerProcess server;
    ASSERT_TRUE(server.Started());
    ViewFixture f;
    CMyInfo::GetInstance()->OpenUser(L"+821012345678");
    struct TempFolderScope {
        CString saved = theApp.m_strTempFolder;
        ~TempFolderScope() { theApp.m_strTempFolder = saved; }
    } tempScope;
    theApp.m_strTempFolder = (f.home.Root() / "Temp/").c_str();
    std::filesystem::create_directories(f.home.Root() / "Temp");
    AddBuddies(CBuddyMngr::GetInstance(),
               {Buddy(kLee, L"이서연", L"ㅇㅅㅇ", kListed), Buddy(kNobody, L"없음", L"ㅇㅇ", kListed)});
    f.view.ReloadBuddyList();
    std::ofstream(CachePath(kNobody)) << "stale";

    CProfilePhotoCache& photos = f.view.Photos();
    photos.FetchAllPhotos(L"127.0.0.1", std::to_wstring(server.FilePort()));
    ASSERT_EQ(photos.m_photoFetchQueue.size(), 3u);
    EXPECT_EQ(photos.m_photoFetchQueue.front(), L"+821012345678") << "the own photo comes first";
    ASSERT_TRUE(PumpUntil([&] { return photos.m_photoFetchQueue.empty(); }, 15000));

    ASSERT_NE(CMyInfo::GetInstance()->GetPhoto(), nullptr);
    EXPECT_EQ(CMyInfo::GetInstance()->GetPhoto()->GetWidth(), 145u);
    const tagBuddyInfo* lee = CBuddyMngr::GetInstance().FindBuddy(kLee);
    ASSERT_NE(lee->photo, nullptr);
    ASSERT_NE(lee->thumbnail, nullptr);
    EXPECT_EQ(lee->thumbnail->GetWidth(), 75u);
    ASSERT_TRUE(std::filesystem::exists(CachePath(kLee)));
    Gdiplus::Bitmap cached(CProfilePhotoCache::CacheFileOf(kLee).GetString());
    EXPECT_EQ(cached.GetWidth(), 140u) << "the cache holds a 140 x 140 copy";
    EXPECT_FALSE(std::filesystem::exists(CachePath(kLee) + ".part"));

    EXPECT_FALSE(std::filesystem::exists(CachePath(kNobody))) << "a refused photo's stale cache goes";
    for (const GroupListEntry* entry : f.view.m_wndBuddyList.FindItemsByKey(kNobody)) {
        ASSERT_NE(entry->pThumbnail, nullptr);
        Gdiplus::Color pixel;
        entry->pThumbnail->GetPixel(20, 20, &pixel);
        EXPECT_EQ(pixel.GetValue() & 0xFFFFFF, kThumbColor & 0xFFFFFF) << "the default picture";
    }

    // A stop ends the fetch and forgets the queue; no completion is handled afterwards.
    photos.FetchAllPhotos(L"127.0.0.1", std::to_wstring(server.FilePort()));
    photos.Stop();
    EXPECT_TRUE(photos.m_photoFetchQueue.empty());
    Gdiplus::Bitmap* own = CMyInfo::GetInstance()->GetPhoto();
    Pump(300);
    EXPECT_EQ(CMyInfo::GetInstance()->GetPhoto(), own);
}
