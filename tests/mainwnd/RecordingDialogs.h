// A stand-in for the dialogs of other windows that the main view opens: it records each call (and whether the dim
// overlay lay over the main window meanwhile) and answers the own-profile dialog with what the test set; and own
// photos to tell apart.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/MyInfo.h"
#include "core/TextConversions.h"
#include "mainwnd/MainViewDialogs.h"
#include "mainwnd/VorbelMainView.h"
#include "platform/gdiplus/Gdiplus.h"
#include "ui/DimWnd.h"

namespace mainwnd_testing {

class RecordingDialogs : public IMainViewDialogs {
public:
    struct State {
        std::vector<std::string> calls;
        bool profileOk = true;
        OwnProfileEntry profile;
        std::function<void()> whileProfileOpen;  // what happens while the own-profile dialog is open
        bool settingsOpen = false;
        CWnd* skinDialog = nullptr;
    };

    explicit RecordingDialogs(std::shared_ptr<State> state) : m_state(std::move(state)) {}

    bool EditOwnProfile(CWnd*, Gdiplus::Bitmap*, OwnProfileEntry& entered) override {
        Record("own profile");
        if (m_state->whileProfileOpen)
            m_state->whileProfileOpen();
        entered = m_state->profile;
        return m_state->profileOk;
    }
    void ShowBuddyProfile(CWnd*, const CString& key, const CString&) override {
        Record("profile " + WideToUtf8(key.str()));
    }
    void OpenBuddyFind(CWnd*) override { Record("find open"); }
    void HideBuddyFind() override { Record("find hide"); }
    void ForwardToBuddyFind(UINT message, WPARAM, LPARAM) override {
        Record("find hears " + std::to_string(message - WM_USER));
    }
    void CloseBuddyFind() override { Record("find close"); }
    bool BringSettingsToFront() override {
        Record("settings front");
        return m_state->settingsOpen;
    }
    void RunSettings(CWnd*) override { Record("settings run"); }
    CWnd* OpenSkinSettings(CWnd*, HWND) override {
        Record("skin open");
        return m_state->skinDialog;
    }
    void ShowProgramInfo(CWnd*) override { Record("program info"); }

private:
    // Calls made while the dim overlay lies over the main window are marked.
    void Record(const std::string& call) { m_state->calls.push_back(call + (CDimWnd::Current() ? " (dim)" : "")); }

    std::shared_ptr<State> m_state;
};

// An own photo of one colour, as the account holds it.
inline Gdiplus::Bitmap* PlainPhoto(Gdiplus::ARGB colour) {
    auto* photo = new Gdiplus::Bitmap(145, 145, PixelFormat32bppARGB);
    Gdiplus::Graphics(photo).Clear(Gdiplus::Color(colour));
    return photo;
}

// The colour in the middle of the account's own photo (0 without one).
inline Gdiplus::ARGB MiddleOfOwnPhoto() {
    Gdiplus::Color colour;
    Gdiplus::Bitmap* photo = CMyInfo::GetInstance()->GetPhoto();
    if (!photo)
        return 0;
    photo->GetPixel(72, 72, &colour);
    return colour.GetValue();
}

// Plugs a recorder into the view and hands back what it records.
inline std::shared_ptr<RecordingDialogs::State> RecordDialogsOf(CVorbelMainView& view) {
    auto state = std::make_shared<RecordingDialogs::State>();
    view.m_pDialogs = std::make_unique<RecordingDialogs>(state);
    return state;
}

}  // namespace mainwnd_testing
