// What the own-profile and webcam dialog tests share: a private home with a test skin, the program's dialog
// templates, a main window for the dialogs to sit over, and the application-data Temp folder inside the home.
#pragma once

#include <filesystem>
#include <vector>

#include "core/VorbelApp.h"
#include "platform/windows/VideoCapture.h"
#include "res/Resource.h"
#include "tests/support/TempHome.h"
#include "tests/ui/UiTestSupport.h"

namespace contacts_testing {

struct ProfileDialogFixture {
    ProfileDialogFixture() : skin(home), main(&mainWnd), savedTemp(theApp.m_strTempFolder) {
        res::RegisterProgramResources();
        mainWnd.CreateTopLevel(RECT{100, 100, 700, 700});
        std::filesystem::create_directories(TempFolder());
        theApp.m_strTempFolder = TempHome::Folder(TempFolder()).c_str();
    }
    ~ProfileDialogFixture() {
        theApp.m_strTempFolder = savedTemp;
        platform::ResetCaptureDevices();
    }
    std::filesystem::path TempFolder() const { return home.Data() / "Quillfen" / "Temp"; }
    // The files in the Temp folder now.
    std::vector<std::filesystem::path> TempFiles() const {
        std::vector<std::filesystem::path> files;
        std::error_code ignored;
        for (const auto& entry : std::filesystem::directory_iterator(TempFolder(), ignored))
            files.push_back(entry.path());
        return files;
    }

    TempHome home;
    ui_testing::TestSkin skin;
    ui_testing::RecorderWnd mainWnd;
    ui_testing::MainWindowScope main;
    CString savedTemp;
};

// A camera that shows one plain colour, or none at all when the picture is empty.
inline platform::FakeCaptureDevice PlainCamera(uint32_t argb, int width = 64, int height = 48) {
    platform::FakeCaptureDevice device;
    device.description = L"Test camera";
    device.width = width;
    device.height = height;
    device.picture.assign(static_cast<std::size_t>(width) * height, argb);
    return device;
}

}  // namespace contacts_testing
