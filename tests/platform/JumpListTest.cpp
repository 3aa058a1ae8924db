// The jump list written as desktop-entry actions: tasks before links, the link slots, commands quoted the desktop
// entry's way, links with unwritable text refused, and titles from the link's property store.
#include <gtest/gtest.h>

#include <QString>

#include <string>
#include <vector>

#include "platform/shell/JumpList.h"
#include "platform/shell/ShellLink.h"
#include "tests/support/DesktopEntryFile.h"
#include "tests/support/TempHome.h"

namespace {

using vorbel_test::DesktopEntryFile;
using Actions = std::vector<std::pair<std::string, std::string>>;

// A link made the way programs make them; the caller releases it.
IShellLinkW* MakeLink(const wchar_t* path, const wchar_t* arguments, const wchar_t* title) {
    IShellLinkW* link = nullptr;
    EXPECT_EQ(::CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                 reinterpret_cast<void**>(&link)),
              S_OK);
    link->SetPath(path);
    link->SetArguments(arguments);
    link->SetIconLocation(L"", 0);
    // A null title leaves the link without PKEY_Title, the case in which the list must fall back
    // to the program file's name.
    if (title) {
        IPropertyStore* store = nullptr;
        EXPECT_EQ(link->QueryInterface(IID_IPropertyStore, reinterpret_cast<void**>(&store)), S_OK);
        PROPVARIANT value;
        ::InitPropVariantFromString(title, &value);
        store->SetValue(PKEY_Title, value);
        store->Commit();
        ::PropVariantClear(&value);
        // QueryInterface added a reference of its own, so the store is released here while the
        // link's reference passes to the caller.
        store->Release();
    }
    return link;
}

class JumpListTest : public ::testing::Test {
protected:
    // Parses the file anew on each call, so it shows a list only once CommitList has written it.
    DesktopEntryFile Read() const { return DesktopEntryFile::Read(platform::DesktopEntryPath()); }
    TempHome m_home;
};

TEST_F(JumpListTest, CommandsAreQuotedAsDesktopEntriesWantThem) {
    struct Case {
        const wchar_t* path;
        const wchar_t* arguments;
        const char* exec;  // as it stands in the file
    };
    // Two layers of escaping meet in the expected text: inside quotes a backslash, dollar sign or
    // backquote gets a backslash, and then the file's string escaping doubles every backslash. The
    // one backslash of back\slash thus becomes two and then four, and $HOME ends up behind two. A
    // percent sign is doubled without needing quotes.
    const Case cases[] = {
        {L"/opt/vorbel/vorbel", L"/QUIT", "/opt/vorbel/vorbel /QUIT"},
        {L"/opt/my apps/vorbel", L"/ROOM:a.b", "\"/opt/my apps/vorbel\" /ROOM:a.b"},
        {L"/opt/vorbel", L"100% $HOME `id`", "/opt/vorbel 100%% \"\\\\$HOME\" \"\\\\`id\\\\`\""},
        {L"/opt/vorbel", L"\"two words\" back\\slash", "/opt/vorbel \"two words\" \"back\\\\\\\\slash\""},
    };
    CJumpList list;
    ASSERT_TRUE(list.InitializeList());
    for (const Case& c : cases)
        ASSERT_TRUE(list.AddTask(c.path, c.arguments, L"task", L"", 0));
    ASSERT_TRUE(list.CommitList());
    const Actions actions = Read().Actions();
    // Must stop the test on a mismatch, because the loop below indexes cases by the action's
    // position; all titles are the same.
    ASSERT_EQ(actions.size(), std::size(cases));
    for (std::size_t i = 0; i < actions.size(); ++i)
        EXPECT_EQ(actions[i].second, cases[i].exec) << i;
}

TEST_F(JumpListTest, TasksComeFirstAndLinksFillTenSlots) {
    CJumpList list(FALSE);
    ASSERT_TRUE(list.InitializeList());
    for (int i = 0; i < 12; ++i) {
        // The temporary strings behind both c_str() calls live until the end of this full
        // statement, so MakeLink may read them but nothing may keep the pointers.
        IShellLinkW* link = MakeLink(L"/opt/vorbel", (L"/ROOM:r" + std::to_wstring(i)).c_str(),
                                     i == 1 ? nullptr : (L"room " + std::to_wstring(i)).c_str());
        ASSERT_TRUE(list.AddDestination(i % 2 ? L"other" : L"recent", link));
        // Released before CommitList, so the list has to hold on to whatever it needs from the
        // link by itself.
        link->Release();
    }
    // Added after all the links, yet expected at index 0.
    ASSERT_TRUE(list.AddTask(L"/opt/vorbel", L"/QUIT", L"quit", L"", 0));
    ASSERT_TRUE(list.CommitList());
    const Actions actions = Read().Actions();
    // One task and ten links: "recent" fills six slots with rooms 0 to 10, "other" gets the
    // remaining four with rooms 1, 3, 5 and 7, and rooms 9 and 11 are dropped although adding them
    // succeeded.
    ASSERT_EQ(actions.size(), 11u);
    EXPECT_EQ(actions[0], (std::pair<std::string, std::string>{"quit", "/opt/vorbel /QUIT"}));
    // Category by category in the order they were first used: the even rooms, then the odd ones.
    EXPECT_EQ(actions[1].first, "room 0");
    EXPECT_EQ(actions[6].first, "room 10");
    EXPECT_EQ(actions[7].first, "vorbel") << "a link without a title shows the program file's name";
    EXPECT_EQ(actions[7].second, "/opt/vorbel /ROOM:r1");
    EXPECT_EQ(actions[10].first, "room 7");
}

TEST_F(JumpListTest, LinksWithControlCharactersInTheCommandAreRefused) {
    CJumpList list(FALSE);
    ASSERT_TRUE(list.InitializeList());
    // Written raw, the line feed would end the Exec line and begin a second one of the argument's
    // choosing.
    EXPECT_FALSE(list.AddTask(L"/opt/vorbel", L"/ROOM:a\nExec=rm", L"x", L"", 0));
    EXPECT_FALSE(list.AddTask(L"/opt/vorbel", L"/QUIT", nullptr, L"", 0));
    IShellLinkW* link = MakeLink(L"/opt/vorbel", L"/ROOM:\r", L"x");
    EXPECT_FALSE(list.AddDestination(L"recent", link));
    link->Release();
    // A line break in a title is accepted, unlike one in a command, since it can be written as a
    // backslash and an n.
    EXPECT_TRUE(list.AddTask(L"/opt/vorbel", L"/QUIT", L"title\nwith break", L"", 0));
    ASSERT_TRUE(list.CommitList());
    // The single entry also shows that the three refused calls left nothing behind.
    EXPECT_EQ(Read().Actions(), (Actions{{"title\\nwith break", "/opt/vorbel /QUIT"}}));
}

}  // namespace
