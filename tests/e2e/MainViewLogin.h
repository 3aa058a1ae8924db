// The login road that the main frame drives through the process-wide engine, up to the main view and the room
// list, for end-to-end tests against vorbel-devserver.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "mainwnd/VorbelMainView.h"
#include "messaging/BuddyMngr.h"
#include "messaging/ChatRoomMngr.h"
#include "messaging/SocketCDataHandler.h"
#include "messaging/SocketMDataHandler.h"
#include "tests/messaging/EngineTesting.h"
#include "tests/support/DevServerProcess.h"

namespace e2e_testing {

using vorbel_test::DevServerProcess;
using vorbel_test::EngineWindow;

// The road the main frame drives through the process-wide engine, up to the main view and the room list.
class LoginDriver final : public IServerListListener {
public:
    // Delegates to the constructor below, so both take the same setup and only the port's source
    // differs.
    LoginDriver(DevServerProcess& server, CVorbelMainView& view, const std::wstring& userId = L"+821012345678",
                const std::wstring& name = L"김민준")
        : LoginDriver(server.MessagingPort(), view, userId, name) {}
    // The same road to a service that another process of the test started, known by its messaging port.
    LoginDriver(unsigned short messagingPort, CVorbelMainView& view, const std::wstring& userId,
                const std::wstring& name)
        : m_view(view) {
        // The handler is a process-wide singleton. This constructor only configures it; the road
        // starts when the test calls Connect() on Handler().
        CSocketMDataHandler& h = Handler();
        h.SetAssignedServer("127.0.0.1", std::to_string(messagingPort));
        h.GetNotifier().frameWnd = frame.Handle();
        h.SetReportWindows(frame.Handle(), loginView.Handle());
        h.SetLoginViewWindow(loginView.Handle());
        h.SetUserId(userId);
        h.SetDisplayName(name);
        h.SetAuthText(vorbel_test::kTestAuth);
        h.SetClientVersion(L"101245");
        CBuddyMngr::GetInstance().SetNotifyWindow(frame.Handle());
        CBuddyMngr::GetInstance().SetSessionCredentials(loginView.Handle(), userId, vorbel_test::kTestAuth);
        GetRoomRegistry().SetNotifyWindow(frame.Handle());
        // The callback captures this, so the driver has to stay at one address for as long as
        // frame can receive messages.
        frame.onMessage = [this](UINT message, WPARAM w, LPARAM) { OnFrame(message, w); };
    }
    // Teardown runs from the source outwards: the link is cut first, then both loaders are
    // stopped, and the window handles are cleared last. The members frame and loginView are
    // destroyed only after this body, so their handles are still valid throughout it.
    ~LoginDriver() {
        CSocketMDataHandler& h = Handler();
        h.Disconnect();
        CBuddyMngr::GetInstance().StopLoading(60000);
        GetRoomRegistry().StopLoading(60000);
        GetRoomRegistry().CloseAllChatWindows();
        CBuddyMngr::GetInstance().SaveBuddyCache();
        h.GetNotifier().frameWnd = nullptr;
        h.SetReportWindows(nullptr, nullptr);
        CBuddyMngr::GetInstance().SetNotifyWindow(nullptr);
        GetRoomRegistry().SetNotifyWindow(nullptr);
    }
    static CSocketMDataHandler& Handler() { return CSocketMDataHandler::GetInstance(); }
    // The answer's content is ignored; its arrival alone moves the login on from the server list
    // to the own account.
    void OnServerInfo(const ServerRecord*, const std::wstring&, int) override { Handler().RequestMyInfo(); }

    EngineWindow frame, loginView;
    // Tests wait until either flag is set and then check this one. Nothing here resets it, so a
    // failure at any step sticks.
    bool failed = false;
    bool roomsLoaded = false;
    // Called when the friend list is in, before the room list is asked for.
    std::function<void()> onMainViewShown;

private:
    // Each case checks the step just finished and asks for the next, so the messages form a chain.
    // The meaning of w changes with the message: a status where 1 is compared, a pointer where it
    // is cast.
    void OnFrame(UINT message, WPARAM w) {
        switch (message) {
            case UWM_LOGIN_KEY_EXCHANGED:
                if (w == 1)
                    Handler().RequestServerInfo(this, L"", L"KR", 0);
                else
                    failed = true;
                break;
            case UWM_LOGIN_ANSWER:
                if (w == 1) {
                    Handler().SendSessionState();
                    CBuddyMngr::GetInstance().GetContactConnection().Connect();
                } else {
                    failed = true;
                }
                break;
            case UWM_CONTACTS_LOADED:
                // Here w is the loaded map itself, so zero stands for failure and any other value
                // is cast to BuddyMap.
                if (!w) {
                    failed = true;
                    break;
                }
                CBuddyMngr::GetInstance().MergeLoadedBuddies(reinterpret_cast<BuddyMap*>(w));
                Handler().RequestFriendInfo();
                break;
            case UWM_BUDDY_LIST_LOADED:
                if (w != 1) {
                    failed = true;
                    break;
                }
                // The user data is opened before the hook runs, and the rooms are requested after
                // it. A cascade start of (200, 120) set in the hook therefore holds for the
                // windows opened later: the fourth lands at (290, 210).
                m_view.OpenUserData();
                if (onMainViewShown)
                    onMainViewShown();
                Handler().RequestRoomInfo();
                break;
            case UWM_ROOM_LIST_LOADED:
                GetRoomRegistry().LoadRoomList(reinterpret_cast<std::vector<tagRoomListEntry>*>(w));
                // Set after LoadRoomList returns, so a test that sees it finds the list handed
                // over.
                roomsLoaded = true;
                break;
            case UWM_SESSION_STATE:
                // Only 1 counts as a failure here; any other value keeps the earlier result.
                failed = failed || w == 1;
                break;
            default:
                break;
        }
    }
    // Held by reference, so the view must outlive the driver.
    CVorbelMainView& m_view;
};

}  // namespace e2e_testing
