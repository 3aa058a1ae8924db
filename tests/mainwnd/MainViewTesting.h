// Shared pieces of the main-window tests: buddies for a store, a list's groups and items as readable text, and the
// skin pictures the lists draw, each in a colour of its own so a grab tells them apart; a room's chat window and
// where it stands; a list's row of one line compared whatever ends the lines of its text.
#pragma once

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "chat/ChatDlg.h"
#include "core/TextConversions.h"
#include "mainwnd/ProfilePhotoCache.h"
#include "mainwnd/VorbelMainView.h"
#include "messaging/BuddyFlags.h"
#include "messaging/BuddyMngr.h"
#include "messaging/ChatRoomMngr.h"
#include "messaging/SocketMDataHandler.h"
#include "tests/support/WindowTesting.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/GroupListCtrl.h"

namespace mainview_testing {

constexpr int kListed = BUDDY_FLAG_USER | BUDDY_FLAG_FRIEND;
constexpr QRgb kNoFindColor = 0xFFC02060;
constexpr QRgb kNewChatColor = 0xFF20C060;
constexpr QRgb kBadgeColor = 0xFFE04010;
constexpr QRgb kThumbColor = 0xFF8080F0;
constexpr QRgb kRoomThumbColor = 0xFF40F0F0;

inline tagBuddyInfo Buddy(const std::wstring& key, const std::wstring& name, const std::wstring& searchKey, int flags,
                          const std::wstring& status = L"") {
    tagBuddyInfo b;
    b.key = key;
    b.name = name;
    b.searchKey = searchKey;
    b.flags = flags;
    b.statusMessage = status;
    return b;
}

inline void AddBuddies(CBuddyMngr& store, std::initializer_list<tagBuddyInfo> buddies) {
    auto* map = new BuddyMap;
    for (const tagBuddyInfo& b : buddies)
        map->emplace(b.key, b);
    store.MergeLoadedBuddies(map);
}

// "group[kind,state]: item item ..." per group, one line each.
inline std::string Describe(const CGroupListCtrl& list) {
    std::string text;
    for (int g = 0;; ++g) {
        const GroupListEntry* group = list.GetGroupAt(g);
        if (!group)
            break;
        text += WideToUtf8(group->strText.str()) + "[" + std::to_string(group->nKind) + "," +
                std::to_string(group->nState) + "]:";
        for (const GroupListEntry* item : list.GetGroupItems(g))
            text += " " + WideToUtf8(item->strText.str());
        text += "\n";
    }
    return text;
}

// The list pictures of the main view's lists, written into a test skin and loaded.
inline void WriteListPictures(const ui_testing::TestSkin& skin) {
    using ui_testing::Filled;
    using ui_testing::WritePng;
    WritePng(skin.Folder() / "icn_findfriends.png", Filled(40, 30, kNoFindColor));
    WritePng(skin.Folder() / "default_logo.png", Filled(40, 30, kNewChatColor));
    WritePng(skin.Folder() / "icn_countmsg.png", Filled(20, 16, kBadgeColor));
    WritePng(skin.Folder() / "room_list_photo_no_213.png", Filled(42, 42, kThumbColor));
    WritePng(skin.Folder() / "room_list_group_photo.png", Filled(42, 42, kRoomThumbColor));
    CResManager::GetInstance()->Release();
    CResManager::GetInstance()->Load();
}

// The chat window of a room, or null.
inline CChatDlg* ChatOf(const std::wstring& roomId) {
    return dynamic_cast<CChatDlg*>(CWnd::FromHandlePermanent(GetRoomRegistry().GetChatWindow(roomId)));
}

// The photo work a login or a profile line starts has settled: no server-list answer is awaited (the photos' server
// comes with one) and the view's photo cache has nothing to fetch or upload. A test that logged in waits for this
// before it ends, so how fast the photos come never changes what it sees.
inline bool PhotosSettled(CVorbelMainView& view) {
    return CSocketMDataHandler::GetInstance().GetPendingServerInfoCount() == 0 &&
           (!view.m_pPhotoCache || view.m_pPhotoCache->IsIdle());
}

// Where a window stands when not minimised.
inline CPoint TopLeft(HWND window) {
    WINDOWPLACEMENT placement{};
    placement.length = sizeof placement;
    ::GetWindowPlacement(window, &placement);
    return CPoint(placement.rcNormalPosition.left, placement.rcNormalPosition.top);
}

// A row of a one-line view (a room's last message, a friend's status) shows a text whose lines end in a line or
// paragraph separator as it shows the text with line feeds: the first line that has something to show, with an
// ellipsis when more lines follow. showRow shows a text in the row and grabs it; each text with each end of a line
// is compared with the row of what the row is expected to show. The rows are saved one under another.
inline void ExpectRowsShowTheFirstLineWhateverEndsIt(const std::function<QImage(const std::wstring&)>& showRow,
                                                     const QString& grabName) {
    struct Case {
        const char* name;
        std::wstring text;  // '|' stands for the end of a line
        std::wstring shown;
    };
    const Case cases[] = {
        {"at the start", L"|second line", L"second line"},
        {"in the middle", L"first line|second line", L"first line\u2026"},
        {"at the end", L"first line|", L"first line"},
    };
    const wchar_t ends[] = {L'\n', L'\u2028', L'\u2029'};
    std::vector<QImage> rows;
    for (const Case& c : cases) {
        const QImage expected = showRow(c.shown);
        rows.push_back(expected);
        for (const wchar_t end : ends) {
            SCOPED_TRACE(testing::Message() << c.name << ", U+" << std::hex << int(end));
            std::wstring text = c.text;
            std::replace(text.begin(), text.end(), L'|', end);
            const QImage row = showRow(text);
            rows.push_back(row);
            ASSERT_EQ(row.size(), expected.size());
            int differing = 0;
            for (int y = 0; y < row.height(); ++y) {
                for (int x = 0; x < row.width(); ++x)
                    differing += row.pixel(x, y) != expected.pixel(x, y);
            }
            EXPECT_EQ(differing, 0) << "pixels unlike the row of what is expected";
        }
    }
    QImage strip(rows.front().width(), rows.front().height() * int(rows.size()), QImage::Format_ARGB32);
    QPainter painter(&strip);
    for (std::size_t i = 0; i < rows.size(); ++i)
        painter.drawImage(0, int(i) * rows.front().height(), rows[i]);
    painter.end();
    testing_support::SaveGrab(strip, grabName);
}

}  // namespace mainview_testing
