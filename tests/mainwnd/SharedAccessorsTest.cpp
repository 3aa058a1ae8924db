// The shared accessors: one room registry for the whole program, joined texts, the sticker folder and the emptying
// of the room list's per-room texts.
#include <gtest/gtest.h>

#include "core/VorbelApp.h"
#include "mainwnd/ChatListCtrl.h"
#include "mainwnd/SharedAccessors.h"
#include "messaging/ChatRoomMngr.h"

TEST(SharedAccessors, OneRegistryJoinedTextsAndTheStickerFolder) {
    EXPECT_EQ(&GetRoomRegistry(), &GetRoomRegistry());

    struct Case {
        const wchar_t* first;
        const wchar_t* second;
        const wchar_t* joined;
    };
    const Case cases[] = {{L"", L"abc", L"abc"}, {L"abc", L"", L"abc"}, {L"대화", L"방", L"대화방"}, {L"", L"", L""}};
    for (const Case& c : cases)
        EXPECT_EQ(ConcatCString(c.first, c.second), c.joined);

    const CString saved = theApp.m_strUserStickerFolder;
    theApp.m_strUserStickerFolder = L"/data/Quillfen/Sticker/";
    EXPECT_STREQ(GetStickerDownloadFolder(), L"/data/Quillfen/Sticker/");
    theApp.m_strUserStickerFolder = saved;

    std::map<std::wstring, tagRoomState, Utf16Less> states;
    EraseMapSubtree(states);  // an empty map frees nothing
    states[L"a"] = tagRoomState{L"AM 9:00", 2};
    states[L"b"] = tagRoomState{};
    EraseMapSubtree(states);
    EXPECT_TRUE(states.empty());
}
