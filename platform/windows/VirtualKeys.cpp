// Virtual-key codes of key events: by the toolkit's name of the key where the program's desktop has the same name,
// else by the key's place on the keyboard, else VK_PACKET for characters that come with no key.
#include "platform/windows/VirtualKeys.h"

#include <QtCore/qnamespace.h>

#include <array>

#include "platform/base/Win32Constants.h"

namespace platform::detail {
namespace {

int VirtualKeyFromQt(int key, int modifiers) {
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return 'A' + (key - Qt::Key_A);
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return (modifiers & Qt::KeypadModifier) ? VK_NUMPAD0 + (key - Qt::Key_0) : '0' + (key - Qt::Key_0);
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return VK_F1 + (key - Qt::Key_F1);
    switch (key) {
        case Qt::Key_Backspace:
            return VK_BACK;
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
            return VK_TAB;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return VK_RETURN;
        case Qt::Key_Shift:
            return VK_SHIFT;
        case Qt::Key_Control:
            return VK_CONTROL;
        case Qt::Key_Alt:
            return VK_MENU;
        case Qt::Key_Pause:
            return VK_PAUSE;
        case Qt::Key_CapsLock:
            return VK_CAPITAL;
        case Qt::Key_Hangul:
            return VK_HANGUL;
        case Qt::Key_Hangul_Hanja:
            return VK_HANJA;
        case Qt::Key_Escape:
            return VK_ESCAPE;
        case Qt::Key_Space:
            return VK_SPACE;
        case Qt::Key_PageUp:
            return VK_PRIOR;
        case Qt::Key_PageDown:
            return VK_NEXT;
        case Qt::Key_End:
            return VK_END;
        case Qt::Key_Home:
            return VK_HOME;
        case Qt::Key_Left:
            return VK_LEFT;
        case Qt::Key_Up:
            return VK_UP;
        case Qt::Key_Right:
            return VK_RIGHT;
        case Qt::Key_Down:
            return VK_DOWN;
        case Qt::Key_Print:
            return VK_SNAPSHOT;
        case Qt::Key_Insert:
            return VK_INSERT;
        case Qt::Key_Delete:
            return VK_DELETE;
        case Qt::Key_Help:
            return VK_HELP;
        case Qt::Key_Meta:
            return VK_LWIN;
        case Qt::Key_Menu:
            return VK_APPS;
        case Qt::Key_NumLock:
            return VK_NUMLOCK;
        case Qt::Key_ScrollLock:
            return VK_SCROLL;
        case Qt::Key_Asterisk:
            return (modifiers & Qt::KeypadModifier) ? VK_MULTIPLY : '8';
        case Qt::Key_Plus:
            return (modifiers & Qt::KeypadModifier) ? VK_ADD : VK_OEM_PLUS;
        case Qt::Key_Minus:
            return (modifiers & Qt::KeypadModifier) ? VK_SUBTRACT : VK_OEM_MINUS;
        case Qt::Key_Period:
            return (modifiers & Qt::KeypadModifier) ? VK_DECIMAL : VK_OEM_PERIOD;
        case Qt::Key_Slash:
            return (modifiers & Qt::KeypadModifier) ? VK_DIVIDE : VK_OEM_2;
        case Qt::Key_Comma:
            return VK_OEM_COMMA;
        case Qt::Key_Equal:
            return VK_OEM_PLUS;
        case Qt::Key_Semicolon:
            return VK_OEM_1;
        case Qt::Key_QuoteLeft:
            return VK_OEM_3;
        case Qt::Key_BracketLeft:
            return VK_OEM_4;
        case Qt::Key_Backslash:
            return VK_OEM_5;
        case Qt::Key_BracketRight:
            return VK_OEM_6;
        case Qt::Key_Apostrophe:
            return VK_OEM_7;
        default:
            return 0;
    }
}

// The desktops the program runs on (X11, and Wayland alike) report a key by its XKB key code, the kernel's code of
// the key plus 8, which names the place of the key whatever the layout types on it.
constexpr unsigned kFirstRowKeycode = 10;  // the "1" key
constexpr unsigned kSpaceKeycode = 65;
constexpr unsigned kIsoExtraKeycode = 94;  // the key between the left Shift and "Z" on ISO keyboards

// The keys that type characters, from the "1" key to the space bar, as the US layout names them; 0 for the keys in
// between that type nothing or that the toolkit always names (Backspace, Tab, Return, Control, Shift, Alt). A row
// of the table is a row of the keyboard.
// clang-format off
constexpr std::array<unsigned char, kSpaceKeycode - kFirstRowKeycode + 1> kUsLayoutKeys = {
    '1', '2', '3', '4', '5', '6', '7', '8', '9', '0', VK_OEM_MINUS, VK_OEM_PLUS, 0, 0,  // 10-23
    'Q', 'W', 'E', 'R', 'T', 'Y', 'U', 'I', 'O', 'P', VK_OEM_4, VK_OEM_6, 0, 0,        // 24-37
    'A', 'S', 'D', 'F', 'G', 'H', 'J', 'K', 'L', VK_OEM_1, VK_OEM_7, VK_OEM_3, 0,       // 38-50
    VK_OEM_5, 'Z', 'X', 'C', 'V', 'B', 'N', 'M', VK_OEM_COMMA, VK_OEM_PERIOD, VK_OEM_2,  // 51-61
    0, 0, 0, VK_SPACE,                                                                   // 62-65
};
// clang-format on
static_assert(kUsLayoutKeys[38 - kFirstRowKeycode] == 'A' && kUsLayoutKeys[61 - kFirstRowKeycode] == VK_OEM_2);

// The code of the key at that place on the US layout, which the desktop the program was written for reports for a
// key whatever the layout types on it: letters by their place, the signs as VK_OEM_*. 0 for any other key.
int VirtualKeyOfPlace(unsigned keycode) {
    if (keycode == kIsoExtraKeycode)
        return VK_OEM_102;
    if (keycode < kFirstRowKeycode || keycode > kSpaceKeycode)
        return 0;
    return kUsLayoutKeys[keycode - kFirstRowKeycode];
}

}  // namespace

int VirtualKeyOfKeyEvent(int qtKey, int modifiers, unsigned nativeScanCode, bool typesText) {
    // A key the toolkit names as the program's desktop does (a Latin letter, a digit, an editing or function key, a
    // sign of the US layout) keeps that name's code.
    if (const int vk = VirtualKeyFromQt(qtKey, modifiers))
        return vk;
    // Any other key (a Cyrillic, Greek or accented letter, a shifted sign) is reported by its place, so that
    // Ctrl with the key at the place of "C" copies on every layout, as there.
    if (const int vk = VirtualKeyOfPlace(nativeScanCode))
        return vk;
    // Characters with no key of their own (an input method's text delivered as a key, a synthetic key, a key code
    // the desktop made up for a character its layout lacks) come as the packet key.
    return typesText ? VK_PACKET : 0;
}

}  // namespace platform::detail
