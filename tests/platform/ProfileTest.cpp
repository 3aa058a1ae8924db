/*
 * Covers stored settings from two sides: the platform profile functions, and registry calls that
 * work on the same data. The profile tests write strings, numbers, bytes and a window rectangle,
 * then read them back. In the registry tests the path given to RegOpenKeyExW decides what a key
 * stands for: one reaches the profile's Setting section, another the desktop entries in the
 * autostart folder. Each test starts with a fresh TempHome, since several first expect that
 * nothing is stored.
 */
#include <gtest/gtest.h>

#include "platform/system/Profile.h"
#include "platform/system/Registry.h"
#include "platform/base/Win32Constants.h"
#include "tests/support/FileBytes.h"
#include "tests/support/TempHome.h"

namespace {

using vorbel_test::ReadAll;

TEST(Profile, ValuesLiveInAFileUnderTheConfigFolder) {
    TempHome home;
    EXPECT_EQ(platform::GetProfilePath(), TempHome::Folder(home.Config()) + L"Quillfen/Vorbel.conf");
    EXPECT_EQ(platform::GetProfileString(L"Setting", L"ROOM", L"none"), L"none");
    EXPECT_EQ(platform::GetProfileInt(L"Setting", L"Count", 7), 7u);

    ASSERT_TRUE(platform::WriteProfileString(L"Setting", L"HWND", L"1a2b"));
    // The comma, the space and the Hangul must all come back as one string.
    ASSERT_TRUE(platform::WriteProfileString(L"Setting", L"ROOM", L"방 12345, 둘"));
    ASSERT_TRUE(platform::WriteProfileInt(L"Setting", L"FileDialog", 1));
    EXPECT_TRUE(std::filesystem::exists(home.Config() / "Quillfen/Vorbel.conf"));
    EXPECT_EQ(platform::GetProfileString(L"Setting", L"HWND", L""), L"1a2b");
    EXPECT_EQ(platform::GetProfileString(L"Setting", L"ROOM", L""), L"방 12345, 둘");
    EXPECT_EQ(platform::GetProfileInt(L"Setting", L"FileDialog", 0), 1u);
    // "1a2b" begins with a digit, yet the result is the default and not 1. The default of -1
    // returns as the largest UINT because the result is unsigned.
    EXPECT_EQ(platform::GetProfileInt(L"Setting", L"HWND", -1), static_cast<UINT>(-1));  // not a number

    // The leading zero and the byte above 0x7F would be lost or changed if the data were handled
    // as plain zero-ended text.
    const BYTE bytes[] = {0, 1, 0xFE};
    ASSERT_TRUE(platform::WriteProfileBinary(L"Setting", L"Blob", bytes, sizeof bytes));
    std::vector<BYTE> back;
    ASSERT_TRUE(platform::GetProfileBinary(L"Setting", L"Blob", back));
    EXPECT_EQ(back, std::vector<BYTE>(bytes, bytes + 3));

    // A null value removes just this entry, so HWND must still be there; a null key, further down,
    // removes the whole section.
    ASSERT_TRUE(platform::WriteProfileString(L"Setting", L"ROOM", nullptr));
    EXPECT_FALSE(platform::HasProfileEntry(L"Setting", L"ROOM"));
    EXPECT_TRUE(platform::HasProfileEntry(L"Setting", L"HWND"));
    ASSERT_TRUE(platform::WriteProfileString(L"Setting", nullptr, nullptr));
    EXPECT_FALSE(platform::HasProfileEntry(L"Setting", L"HWND"));
}

TEST(Profile, WindowPlacementRoundTrip) {
    TempHome home;
    RECT r{};
    // Starting at -1 shows that the 0 expected in flags later was really loaded.
    int flags = -1, show = -1;
    EXPECT_FALSE(platform::LoadWindowPlacement(r, flags, show));
    // Four different edges, so that two swapped fields would be noticed.
    ASSERT_TRUE(platform::StoreWindowPlacement(RECT{810, 270, 1110, 770}, 0, SW_SHOWNORMAL));
    ASSERT_TRUE(platform::LoadWindowPlacement(r, flags, show));
    EXPECT_EQ(r.left, 810);
    EXPECT_EQ(r.top, 270);
    EXPECT_EQ(r.right, 1110);
    EXPECT_EQ(r.bottom, 770);
    EXPECT_EQ(flags, 0);
    EXPECT_EQ(show, SW_SHOWNORMAL);
}

TEST(Registry, ProfileKeyReadsAndWritesTheSameStore) {
    TempHome home;
    HKEY key = nullptr;
    // The open succeeds before anything has been written to this section.
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\Quillfen\\Vorbel\\Setting", 0, KEY_ALL_ACCESS, &key),
              ERROR_SUCCESS);
    const wchar_t text[] = L"12345";
    // The size is in bytes and includes the terminator, yet the profile returns just the five
    // digits.
    ASSERT_EQ(RegSetValueExW(key, L"ROOM", 0, REG_SZ, reinterpret_cast<const BYTE*>(text), sizeof text), ERROR_SUCCESS);
    EXPECT_EQ(platform::GetProfileString(L"Setting", L"ROOM", L""), L"12345");
    EXPECT_EQ(RegDeleteValueW(key, L"ROOM"), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteValueW(key, L"ROOM"), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);

    // key still holds the handle closed above, so this also checks that a failed open resets it to
    // null.
    EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\Other\\Thing", 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(key, nullptr);
}

TEST(Registry, RunValueIsAnAutostartEntry) {
    TempHome home;
    const auto entry = home.Config() / "autostart/vorbel.desktop";
    HKEY run = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Run", 0, KEY_READ, &run),
              ERROR_SUCCESS);
    wchar_t buffer[64] = {};
    // size is in bytes and works both ways: capacity going in, length of the value coming out. It
    // is therefore set again before each query.
    DWORD type = 0, size = sizeof buffer;
    EXPECT_EQ(RegQueryValueExW(run, L"Vorbel", nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size),
              ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(buffer[0], 0);

    const std::wstring command = L"\"/opt/my apps/vorbel\" /autostart 100%";
    ASSERT_EQ(RegSetValueExW(run, L"Vorbel", 0, REG_SZ, reinterpret_cast<const BYTE*>(command.c_str()),
                             static_cast<DWORD>((command.size() + 1) * sizeof(wchar_t))),
              ERROR_SUCCESS);
    std::string desktop = ReadAll(entry);
    EXPECT_NE(desktop.find("[Desktop Entry]\n"), std::string::npos);
    // A percent sign starts a field code in an Exec line, so a literal one is stored doubled. The
    // query below must return it single again.
    EXPECT_NE(desktop.find("\nExec=\"/opt/my apps/vorbel\" /autostart 100%%\n"), std::string::npos) << desktop;

    size = sizeof buffer;
    ASSERT_EQ(RegQueryValueExW(run, L"Vorbel", nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size), ERROR_SUCCESS);
    EXPECT_EQ(type, DWORD(REG_SZ));
    EXPECT_EQ(std::wstring(buffer), command);
    EXPECT_EQ(size, (command.size() + 1) * sizeof(wchar_t));

    // A buffer too small still starts with the text, so "is auto start on" reads right.
    wchar_t small[8] = {};
    // Eight places take seven characters and a terminator. The size that comes back is that of the
    // full value, so a caller can allocate enough and ask again.
    size = sizeof small;
    EXPECT_EQ(RegQueryValueExW(run, L"Vorbel", nullptr, &type, reinterpret_cast<BYTE*>(small), &size), ERROR_MORE_DATA);
    EXPECT_EQ(std::wstring(small), command.substr(0, 7));
    EXPECT_EQ(size, (command.size() + 1) * sizeof(wchar_t));

    // Names that could leave the autostart folder and texts that could add lines to the entry are refused.
    EXPECT_EQ(RegSetValueExW(run, L"../evil", 0, REG_SZ, reinterpret_cast<const BYTE*>(L"x"), 8),
              ERROR_INVALID_PARAMETER);
    // Written unchanged, the part after the break would become a key of its own in the desktop
    // entry.
    const wchar_t twoLines[] = L"vorbel\nHidden=true";
    EXPECT_EQ(RegSetValueExW(run, L"Vorbel", 0, REG_SZ, reinterpret_cast<const BYTE*>(twoLines), sizeof twoLines),
              ERROR_INVALID_PARAMETER);

    // The refused writes left the earlier entry in place, so there is still a value to delete, and
    // its file goes with it.
    EXPECT_EQ(RegDeleteValueW(run, L"Vorbel"), ERROR_SUCCESS);
    EXPECT_FALSE(std::filesystem::exists(entry));
    EXPECT_EQ(RegCloseKey(run), ERROR_SUCCESS);
}

}  // namespace
