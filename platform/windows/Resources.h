// The program's own resources (dialog templates, menus, strings, accelerators, icons and cursors), registered as
// code by res/ at start-up and looked up by id as the platform's resource functions do.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/base/Win32Types.h"

namespace platform {

struct DialogItemTemplate {
    std::wstring className;  // "Button", "Edit", "Static", ... or a registered class
    std::wstring text;
    UINT id = 0;
    DWORD style = 0;
    DWORD exStyle = 0;
    short x = 0, y = 0, cx = 0, cy = 0;  // dialog units
};

struct DialogTemplate {
    UINT id = 0;
    DWORD style = 0;
    DWORD exStyle = 0;
    short x = 0, y = 0, cx = 0, cy = 0;  // dialog units
    std::wstring caption;
    std::wstring fontFace;
    WORD fontSize = 9;  // points
    std::vector<DialogItemTemplate> items;
};

struct MenuItemTemplate {
    UINT flags = 0;  // MF_POPUP, MF_SEPARATOR, MF_GRAYED, MF_CHECKED ...
    UINT id = 0;
    std::wstring text;
    std::vector<MenuItemTemplate> children;
};

struct MenuTemplate {
    UINT id = 0;
    std::vector<MenuItemTemplate> items;
};

struct AcceleratorTemplate {
    UINT id = 0;
    std::vector<ACCEL> entries;
};

// An icon or cursor picture: width x height ARGB pixels, row by row from the top.
struct ImageResource {
    UINT id = 0;
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> argb;
    int hotX = 0;
    int hotY = 0;
};

void RegisterDialogTemplate(DialogTemplate dialog);
const DialogTemplate* FindDialogTemplate(UINT id);
void RegisterMenuTemplate(MenuTemplate menu);
const MenuTemplate* FindMenuTemplate(UINT id);
void RegisterAccelerators(AcceleratorTemplate table);
const AcceleratorTemplate* FindAccelerators(UINT id);
void RegisterString(UINT id, std::wstring text);
bool LoadResourceString(UINT id, std::wstring& out);
void RegisterIcon(ImageResource icon);
void RegisterCursor(ImageResource cursor);
const ImageResource* FindIconResource(UINT id);

// Shared handles (never destroyed); null when the id is unknown.
HCURSOR LoadResourceCursor(UINT id);
HICON LoadResourceIcon(UINT id);
// The program file's own icon (index 0): the icon of the lowest id; null when there is none.
HICON LoadProgramFileIcon();

}  // namespace platform
