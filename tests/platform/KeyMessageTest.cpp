// Key presses as key messages on every keyboard layout: every key that types something reaches the window as a
// key-down before its characters and a key-up after them, with the code of the key's place where the key has no
// code of its own and the packet key for characters that come with no key, and the key state follows the key.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "platform/windows/RichEdit.h"
#include "platform/windows/Wnd.h"
#include "tests/support/WindowTesting.h"

namespace {

using testing_support::KeyAt;

// A key of some layout as the desktop reports it: the toolkit's key, what it types and the XKB key code of its place
// (0 when it comes with no key), with the code the windows must be told.
struct KeyCase {
    const char* name;
    int qtKey;
    const char* text;  // UTF-8
    quint32 keycode;
    int vk;
};

const KeyCase kKeys[] = {
    {"Latin letter", Qt::Key_A, "a", 38, 'A'},
    {"Latin letter with no key code", Qt::Key_A, "a", 0, 'A'},
    {"Cyrillic letter on the A key", 0x424, "ф", 38, 'A'},
    {"Cyrillic capital on the G key", 0x41F, "П", 42, 'G'},
    {"Cyrillic letter on the semicolon key", 0x416, "ж", 47, VK_OEM_1},
    {"Cyrillic letter on the grave key", 0x401, "ё", 49, VK_OEM_3},
    {"a sign of the US layout keeps its own code on another key", Qt::Key_Period, ".", 61, VK_OEM_PERIOD},
    {"Greek letter", 0x391, "α", 38, 'A'},
    {"Greek final sigma on the W key", 0x3A3, "ς", 25, 'W'},
    {"accented letter on the digit row", Qt::Key_Eacute, "é", 11, '2'},
    {"umlaut on the bracket key", Qt::Key_Udiaeresis, "ü", 34, VK_OEM_4},
    {"sign on the ISO key", Qt::Key_Less, "<", 94, VK_OEM_102},
    {"shifted sign", Qt::Key_Exclam, "!", 10, '1'},
    {"Hangul letter on the Q key", 0x3142, "ㅂ", 24, 'Q'},
    {"Hangul syllable with no key", 0xD55C, "한", 0, VK_PACKET},
    {"accented letter with no key", Qt::Key_Eacute, "é", 0, VK_PACKET},
    {"emoji on a key code made up for it", 0x1F600, "😀", 8, VK_PACKET},
    {"emoji with no key", 0x1F600, "😀", 0, VK_PACKET},
    {"heart with no key", 0x2764, "❤", 0, VK_PACKET},
    {"flag of two characters with no key", 0, "🇰🇷", 0, VK_PACKET},
};

std::string Hex(unsigned value) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%X", value);
    return buffer;
}

// The key messages a window receives, as text: "down 41 char 444 held up 41". A character says "held" when the key
// state reports the key of the last key-down as held while the character is handled.
class KeyLog {
public:
    void Note(UINT message, WPARAM wParam) {
        switch (message) {
            case WM_KEYDOWN:
                m_lastDown = static_cast<int>(wParam);
                m_text += " down " + Hex(static_cast<unsigned>(wParam));
                break;
            case WM_KEYUP:
                m_text += " up " + Hex(static_cast<unsigned>(wParam));
                break;
            case WM_CHAR:
                m_text += " char " + Hex(static_cast<unsigned>(wParam));
                if (m_lastDown && (::GetKeyState(m_lastDown) & 0x8000))
                    m_text += " held";
                break;
            case WM_SYSKEYDOWN:
            case WM_SYSKEYUP:
            case WM_SYSCHAR:
                m_text += " sys " + Hex(message);
                break;
            default:
                break;
        }
    }
    std::string Take() {
        std::string text = m_text;
        m_text.clear();
        m_lastDown = 0;
        return text;
    }

private:
    std::string m_text;
    int m_lastDown = 0;
};

// What the window must receive for the key: its key-down, its characters with the key held (a packet key is never
// held: its release may never come), its key-up.
std::string Expected(const KeyCase& c) {
    std::string text = " down " + Hex(static_cast<unsigned>(c.vk));
    for (wchar_t ch : QString::fromUtf8(c.text).toStdWString())
        text += " char " + Hex(static_cast<unsigned>(ch)) + (c.vk == VK_PACKET ? "" : " held");
    return text + " up " + Hex(static_cast<unsigned>(c.vk));
}

class KeyWindow : public CWnd {
public:
    BOOL CreateTopLevel() {
        return CreateEx(0, AfxRegisterWndClass(0), L"keys", WS_POPUP | WS_VISIBLE, 20, 20, 300, 200, nullptr, nullptr);
    }
    KeyLog log;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        log.Note(message, wParam);
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

// A window whose pre-translation takes every key-down, as a shortcut does.
class ShortcutWindow : public KeyWindow {
public:
    BOOL PreTranslateMessage(MSG* msg) override { return msg->message == WM_KEYDOWN; }
};

class KeyBox : public CRichEditCtrl {
public:
    KeyLog log;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        log.Note(message, wParam);
        return CRichEditCtrl::WindowProc(message, wParam, lParam);
    }
};

}  // namespace

TEST(KeyMessages, EveryKeyThatTypesComesAsAKeyBeforeItsCharactersWithTheCodeOfItsPlaceOrThePacketKey) {
    KeyWindow window;
    ASSERT_TRUE(window.CreateTopLevel());
    window.SetFocus();
    for (const KeyCase& c : kKeys) {
        SCOPED_TRACE(c.name);
        KeyAt(window.m_hWnd, c.keycode, c.qtKey, QString::fromUtf8(c.text));
        EXPECT_EQ(window.log.Take(), Expected(c));
        EXPECT_EQ(::GetKeyState(c.vk) & 0x8000, 0) << "released";
    }
    window.DestroyWindow();
}

TEST(KeyMessages, AKeyDownThatAShortcutTookBringsNoCharacters) {
    ShortcutWindow window;
    ASSERT_TRUE(window.CreateTopLevel());
    window.SetFocus();
    for (const KeyCase& c : kKeys) {
        SCOPED_TRACE(c.name);
        KeyAt(window.m_hWnd, c.keycode, c.qtKey, QString::fromUtf8(c.text));
        EXPECT_EQ(window.log.Take(), " up " + Hex(static_cast<unsigned>(c.vk)));
    }
    window.DestroyWindow();
}

TEST(KeyMessages, AnEditControlTypesTheCharactersOfEveryKeyAfterItsKeyDown) {
    CWnd parent;
    ASSERT_TRUE(
        parent.CreateEx(0, AfxRegisterWndClass(0), L"host", WS_POPUP | WS_VISIBLE, 20, 20, 300, 200, nullptr, nullptr));
    KeyBox box;
    ASSERT_TRUE(box.Create(WS_CHILD | WS_VISIBLE | ES_MULTILINE | ES_WANTRETURN, CRect(0, 0, 280, 150), &parent, 7));
    box.SetFocus();
    for (const KeyCase& c : kKeys) {
        SCOPED_TRACE(c.name);
        box.SetWindowText(L"");
        box.log.Take();
        KeyAt(box.m_hWnd, c.keycode, c.qtKey, QString::fromUtf8(c.text));
        EXPECT_EQ(box.log.Take(), Expected(c));
        CString typed;
        box.GetWindowText(typed);
        EXPECT_EQ(typed.str(), QString::fromUtf8(c.text).toStdWString());
    }
    parent.DestroyWindow();
}
