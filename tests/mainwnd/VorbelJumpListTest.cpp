// The jump list as the desktop entry's actions: the tasks by login, up to ten titled recent rooms in list order,
// ids that may not stand on a command line left out, titles escaped, and every build replacing the last.
#include <gtest/gtest.h>

#include <QString>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "mainwnd/VorbelJumpList.h"
#include "platform/shell/JumpList.h"
#include "platform/system/Folders.h"
#include "res/Resource.h"
#include "tests/support/DesktopEntryFile.h"
#include "tests/support/TempHome.h"
#include "ui/GroupListEntry.h"

namespace {

using vorbel_test::DesktopEntryFile;
using Actions = std::vector<std::pair<std::string, std::string>>;

std::string Exe() {
    wchar_t path[MAX_PATH] = {};
    ::GetModuleFileNameW(nullptr, path, MAX_PATH);
    return QString::fromWCharArray(path).toStdString();
}

// Builds the expected command of one action: program path, one space, argument, with no quotes
// around either. Program("/QUIT") gives the path followed by " /QUIT", compared as exact text.
std::string Program(const std::string& arguments) {
    return Exe() + " " + arguments;
}

class VorbelJumpListTest : public ::testing::Test {
protected:
    void SetUp() override { res::RegisterProgramResources(); }
    // The returned pointer stays valid while more rooms are added: growth of the vector moves the
    // unique_ptrs, not the entries they own.
    GroupListEntry* Room(const wchar_t* title, const wchar_t* id) {
        auto item = std::make_unique<GroupListEntry>();
        item->nKind = GroupListEntry::kItem;
        item->strText = title;
        item->strKey = id;
        m_items.push_back(std::move(item));
        return m_items.back().get();
    }
    std::filesystem::path Entry() const { return std::filesystem::path(platform::DesktopEntryPath()); }

    TempHome m_home;
    // Owns every entry made by Room(). As a fixture member it outlives the lists and pointer
    // vectors local to a test body.
    std::vector<std::unique_ptr<GroupListEntry>> m_items;
};

TEST_F(VorbelJumpListTest, TasksFollowTheLogin) {
    struct Case {
        BOOL loggedIn;
        Actions expected;
    };
    // Both cases share one home, so the logged-in pass also has to replace the entry written by
    // the logged-out pass.
    const Case cases[] = {
        {FALSE, {{"Vorbel 종료", Program("/QUIT")}}},
        {TRUE, {{"로그아웃", Program("/LOGOUT")}, {"Vorbel 종료", Program("/QUIT")}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.loggedIn);
        CVorbelJumpList list;
        ASSERT_TRUE(list.AddTasks(c.loggedIn));
        // Committed explicitly because the file is read while the list is still in scope, before
        // its destructor runs.
        ASSERT_TRUE(list.CommitList());
        const DesktopEntryFile file = DesktopEntryFile::Read(Entry());
        EXPECT_EQ(file.Actions(), c.expected);
        EXPECT_EQ(file.Key("Desktop Entry", "Type"), "Application");
        EXPECT_EQ(file.Key("Desktop Entry", "Exec"), Exe());
        const std::string icon = file.Key("Desktop Entry", "Icon");
        EXPECT_EQ(icon, "mainwnd_tests") << "the program's own icon, put into the icon theme";
        EXPECT_TRUE(std::filesystem::exists(m_home.Data() / "icons/hicolor/32x32/apps" / (icon + ".png")));
        // action1 exists in both cases: it is the quit task when logged out and the logout task
        // when logged in.
        EXPECT_EQ(file.Key("Desktop Action action1", "Icon"), icon);
    }
}

TEST_F(VorbelJumpListTest, TenTitledRoomsWithCommandLineSafeIdsInListOrder) {
    // Three of these nine qualify: the first, the third and "dots". In an Exec line a space would
    // split the argument, a newline would start another key, and a percent sign introduces a field
    // code.
    std::vector<GroupListEntry*> rooms = {
        Room(L"이서연", L"+821023456789"),
        Room(L"", L"untitled"),  // skipped, not counted
        Room(L"주말 등산", L"+821012345678_117553"),
        Room(L"colon", L"+8210:1"),
        Room(L"injected", L"x\" /QUIT \"y"),  // not listable
        Room(L"spaced", L"a b"),
        Room(L"newline", L"a\nExec=evil"),
        Room(L"percent", L"%f"),
        Room(L"dots", L"a.b-c_d"),
    };
    // These bring the listable rooms to 13, three more than the limit, so the cut falls inside
    // this run.
    for (int i = 0; i < 10; ++i) {
        CString title, id;
        title.Format(L"방 %d", i);
        id.Format(L"room%d", i);
        rooms.push_back(Room(title, id));
    }
    CVorbelJumpList list;
    ASSERT_TRUE(list.AddTasks(TRUE));
    list.AddRecentRooms(rooms, L"/opt/vorbel/skin/room.ico");
    // Counts the rooms accepted, neither the 19 offered nor the two tasks.
    EXPECT_EQ(list.GetRecentRoomCount(), 10);
    ASSERT_TRUE(list.CommitList());

    Actions expected = {{"로그아웃", Program("/LOGOUT")},
                        {"Vorbel 종료", Program("/QUIT")},
                        {"이서연", Program("/ROOM:+821023456789")},
                        {"주말 등산", Program("/ROOM:+821012345678_117553")},
                        {"dots", Program("/ROOM:a.b-c_d")}};
    // Three rooms from the first group leave 10 - 3 = 7 places, so room0 to room6 appear and room7
    // to room9 drop off.
    for (int i = 0; i < 7; ++i)
        expected.emplace_back("방 " + std::to_string(i), Program("/ROOM:room" + std::to_string(i)));
    const DesktopEntryFile file = DesktopEntryFile::Read(Entry());
    EXPECT_EQ(file.Actions(), expected);
    // Actions are numbered from 1 with the tasks first, so action3 is the first room.
    EXPECT_EQ(file.Key("Desktop Action action3", "Icon"), "/opt/vorbel/skin/room.ico");
}

TEST_F(VorbelJumpListTest, RoomTitlesAreEscapedAndEachBuildReplacesTheLast) {
    {
        CVorbelJumpList list;
        ASSERT_TRUE(list.AddTasks(TRUE));
        // A leading space becomes \s, a backslash is doubled and a line break becomes \n, while
        // the percent sign in a title stays as it is.
        list.AddRecentRooms({Room(L" 앞 공백 \\ 100%", L"r1"), Room(L"줄\n바꿈", L"r2"), Room(L"셋", L"r3")}, L"");
        ASSERT_TRUE(list.CommitList());
        EXPECT_EQ(DesktopEntryFile::Read(Entry()).Actions(), (Actions{{"로그아웃", Program("/LOGOUT")},
                                                                      {"Vorbel 종료", Program("/QUIT")},
                                                                      {"\\s앞 공백 \\\\ 100%", Program("/ROOM:r1")},
                                                                      {"줄\\n바꿈", Program("/ROOM:r2")},
                                                                      {"셋", Program("/ROOM:r3")}}));
    }
    // Logged out and without rooms: the destructor commits the new list in place of the old.
    {
        CVorbelJumpList list;
        ASSERT_TRUE(list.AddTasks(FALSE));
    }
    EXPECT_EQ(DesktopEntryFile::Read(Entry()).Actions(), (Actions{{"Vorbel 종료", Program("/QUIT")}}));
    // Counts everything in the entry's folder, so a leftover temporary file would make it 2.
    int files = 0;
    for (const auto& f : std::filesystem::directory_iterator(Entry().parent_path())) {
        (void)f;
        ++files;
    }
    EXPECT_EQ(files, 1) << "the file is replaced in one step, nothing left beside it";
}

TEST_F(VorbelJumpListTest, UnstartedOrAbortedListsLeaveTheCommittedOne) {
    {
        CVorbelJumpList list;
        ASSERT_TRUE(list.AddTasks(TRUE));
        ASSERT_TRUE(list.CommitList());
    }
    const std::string committed = vorbel_test::ReadAll(Entry());
    // Without this check, two empty reads would compare equal at the end and prove nothing.
    ASSERT_FALSE(committed.empty());
    {
        CVorbelJumpList list;
        EXPECT_FALSE(list.AddRecentRoom(L"/ROOM:r1", L"title", L"")) << "nothing started";
        EXPECT_FALSE(list.CommitList());
        // Uses the logged-out tasks so that the pending list differs from the committed one;
        // writing it by mistake would change the file.
        ASSERT_TRUE(list.AddTasks(FALSE));
        // Has to come before the scope ends, since the destructor commits a list that was started
        // and left open.
        list.AbortList();
    }
    // Read after the scope closes, so the check covers the destructor as well as the abort.
    EXPECT_EQ(vorbel_test::ReadAll(Entry()), committed);
}

}  // namespace
