// Shared helpers of the UI toolkit tests: private skin folders with small skin images drawn for the test, a main
// window for the application object, animated GIFs with chosen frame delays, and a message recorder window.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QPainter>

#include <filesystem>
#include <ostream>
#include <fstream>
#include <vector>

#include "core/Config.h"
#include "core/VorbelApp.h"
#include "platform/windows/Afx.h"
#include "tests/support/GifBytes.h"
#include "tests/support/TempHome.h"
#include "ui/ResManager.h"
#include "ui/SkinMngr.h"

// Rectangles in failure messages.
inline void PrintTo(const CRect& r, std::ostream* os) {
    *os << "(" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << ")";
}
inline void PrintTo(const CSize& s, std::ostream* os) {
    *os << "(" << s.cx << " x " << s.cy << ")";
}

namespace ui_testing {

inline void WritePng(const std::filesystem::path& path, const QImage& image) {
    std::filesystem::create_directories(path.parent_path());
    image.save(QString::fromStdString(path.string()), "PNG");
}

inline QImage Filled(int width, int height, QRgb color) {
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(color);
    return image;
}

// A strip of cells, each filled with its own colour.
inline QImage Cells(int cellWidth, int height, const std::vector<QRgb>& colors) {
    QImage image(cellWidth * static_cast<int>(colors.size()), height, QImage::Format_ARGB32);
    QPainter p(&image);
    for (std::size_t i = 0; i < colors.size(); ++i)
        p.fillRect(int(i) * cellWidth, 0, cellWidth, height, QColor::fromRgba(colors[i]));
    return image;
}

// Colours of the test skin, chosen so that each part of a frame can be told apart in a grab.
constexpr QRgb kCaptionColor = 0xFF3060A0;
constexpr QRgb kPopupCaptionColor = 0xFF40A060;
constexpr QRgb kSideColor = 0xFF203040;
constexpr QRgb kBottomColor = 0xFF605040;
constexpr QRgb kPopupBottomColor = 0xFF506070;
constexpr QRgb kThumbColor = 0xFFFF8000;
constexpr QRgb kBarColor = 0xFF808080;
constexpr QRgb kSeparatorColor = 0xFF101010;
// Cells of the button strips: close and minimise normal, hot, pressed; maximise normal, hot, pressed, restore
// normal, an unused cell, restore hot or pressed.
const std::vector<QRgb> kCloseCells = {0xFFC00000, 0xFFD00000, 0xFFE00000};
const std::vector<QRgb> kMinCells = {0xFF00C000, 0xFF00D000, 0xFF00E000};
const std::vector<QRgb> kMaxCells = {0xFF0000C0, 0xFF0000D0, 0xFF0000E0, 0xFF00C0C0, 0xFF000000, 0xFF00E0E0};
constexpr int kCellWidth = 15;
constexpr int kCellHeight = 14;
// The grouped list's header buttons: open, closed, close.
constexpr int kGroupButtonSize = 11;
constexpr QRgb kGroupOnColor = 0xFF20C020;
constexpr QRgb kGroupOffColor = 0xFFC02020;
constexpr QRgb kGroupCloseColor = 0xFF2020C0;

// A private skin folder with the frame's images at the sizes the frame relies on, made the application's skin
// folder and loaded into the resource manager; everything is released and restored afterwards.
class TestSkin {
public:
    explicit TestSkin(const TempHome& home) : m_folder(home.Root() / "skin") {
        std::filesystem::create_directories(m_folder / "common");
        WritePng(m_folder / "bg_top.png", Filled(18, 29, kCaptionColor));
        WritePng(m_folder / "bg_popup_top.png", Filled(18, 29, kPopupCaptionColor));
        WritePng(m_folder / "bg_list.png", Filled(4, 4, kSideColor));
        WritePng(m_folder / "bg_bottom.png", Filled(16, 9, kBottomColor));
        WritePng(m_folder / "bg_popup_bottom.png", Filled(11, 4, kPopupBottomColor));
        WritePng(m_folder / "common/btn_close.png", Cells(kCellWidth, kCellHeight, kCloseCells));
        WritePng(m_folder / "common/btn_min.png", Cells(kCellWidth, kCellHeight, kMinCells));
        WritePng(m_folder / "common/btn_max.png", Cells(kCellWidth, kCellHeight, kMaxCells));
        WritePng(m_folder / "common/icn_logo_69.png", Filled(40, 12, 0xFF2C8BBF));
        WritePng(m_folder / "transparent_adjustment_bar.png", Filled(34, 3, kBarColor));
        WritePng(m_folder / "transparent_adjustment_n.png", Filled(9, 9, kThumbColor));
        WritePng(m_folder / "bar.png", Filled(1, 16, kSeparatorColor));
        WritePng(m_folder / "icon_information.png", Filled(30, 30, 0xFF2C8BBF));
        WritePng(m_folder / "btn_02_n.png", Filled(20, 20, 0xFFF0F0F0));
        WritePng(m_folder / "btn_02_o.png", Filled(20, 20, 0xFFE0E0E0));
        WritePng(m_folder / "btn_02_r.png", Filled(20, 20, 0xFFD0D0D0));
        WritePng(m_folder / "icn_index_fold_open_n.png", Filled(kGroupButtonSize, kGroupButtonSize, kGroupOnColor));
        WritePng(m_folder / "icn_index_fold_close_n.png", Filled(kGroupButtonSize, kGroupButtonSize, kGroupOffColor));
        WritePng(m_folder / "icn_index_close_n.png", Filled(kGroupButtonSize, 9, kGroupCloseColor));
        m_savedFolder = theApp.m_strSkinFolder;
        theApp.m_strSkinFolder = TempHome::Folder(m_folder).c_str();
        CResManager::GetInstance()->Load();
        CSkinMngr* skin = CSkinMngr::GetInstance();
        m_savedColor = skin->m_skinColor;
        m_savedMode = skin->m_bUseSkinColor;
        m_savedPicture = skin->m_bUseSkinImage;
        skin->m_bUseSkinColor = false;
        skin->m_bUseSkinImage = false;
    }
    ~TestSkin() {
        CSkinMngr* skin = CSkinMngr::GetInstance();
        skin->m_skinColor = m_savedColor;
        skin->m_bUseSkinColor = m_savedMode;
        skin->m_bUseSkinImage = m_savedPicture;
        CResManager::GetInstance()->Release();
        theApp.m_strSkinFolder = m_savedFolder;
    }
    const std::filesystem::path& Folder() const { return m_folder; }

private:
    std::filesystem::path m_folder;
    CString m_savedFolder;
    Gdiplus::ARGB m_savedColor = 0;
    bool m_savedMode = false;
    bool m_savedPicture = false;
};

using vorbel_test::AnimatedGif;

inline void WriteBytes(const std::filesystem::path& path, const QByteArray& bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary).write(bytes.constData(), bytes.size());
}

// A plain top-level window that counts the messages it is sent or posted.
class RecorderWnd : public CWnd {
public:
    ~RecorderWnd() override {
        if (m_hWnd)
            DestroyWindow();
    }
    BOOL CreateTopLevel(const RECT& rect, DWORD style = WS_POPUP | WS_VISIBLE) {
        return CreateEx(0, AfxRegisterWndClass(CS_DBLCLKS), L"recorder", style, rect.left, rect.top,
                        rect.right - rect.left, rect.bottom - rect.top, nullptr, nullptr);
    }
    int Count(UINT message) const {
        int n = 0;
        for (UINT m : m_messages)
            n += m == message;
        return n;
    }
    // The last one of the message received, or null.
    const MSG* Last(UINT message) const {
        for (auto it = m_records.rbegin(); it != m_records.rend(); ++it) {
            if (it->message == message)
                return &*it;
        }
        return nullptr;
    }
    void Clear() {
        m_messages.clear();
        m_records.clear();
    }
    std::vector<UINT> m_messages;
    std::vector<MSG> m_records;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        m_messages.push_back(message);
        m_records.push_back(MSG{m_hWnd, message, wParam, lParam, 0, {0, 0}});
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

// Makes a window the application's main window for the test. Declared after the window, so it ends first: the
// framework ends the message loop when the application's main window is destroyed.
class MainWindowScope {
public:
    explicit MainWindowScope(CWnd* wnd) : m_saved(theApp.m_pMainWnd) { theApp.m_pMainWnd = wnd; }
    ~MainWindowScope() { theApp.m_pMainWnd = m_saved; }

private:
    CWnd* m_saved;
};

// Empties the per-user settings before and after a test.
class UserSettingsScope {
public:
    UserSettingsScope() { GetUserConfig().Clear(); }
    ~UserSettingsScope() { GetUserConfig().Clear(); }
    static std::string Stored(const char* key) {
        auto value = GetUserConfig().Tree().get_optional<std::string>(key);
        return value ? *value : std::string("<absent>");
    }
};

}  // namespace ui_testing
