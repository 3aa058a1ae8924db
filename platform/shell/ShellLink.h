// Shell links (IShellLinkW) and their property store (the link's title), with the COM calls that create the
// shell's objects: CLSID_ShellLink here and CLSID_TaskbarList (platform/shell/Taskbar.h). COM needs no
// initialisation here; CoInitialize and CoUninitialize only keep count.
#pragma once

#include "platform/base/Guid.h"
#include "platform/base/Stream.h"
#include "platform/base/Win32Types.h"

#ifndef CLSCTX_INPROC_SERVER
#define CLSCTX_INPROC_SERVER 0x1
#define CLSCTX_INPROC_HANDLER 0x2
#define CLSCTX_LOCAL_SERVER 0x4
#define CLSCTX_REMOTE_SERVER 0x10
#define CLSCTX_ALL (CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER | CLSCTX_LOCAL_SERVER | CLSCTX_REMOTE_SERVER)
#endif

#ifndef REGDB_E_CLASSNOTREG
#define REGDB_E_CLASSNOTREG ((HRESULT)0x80040154L)
#define CLASS_E_NOAGGREGATION ((HRESULT)0x80040110L)
#endif

HRESULT CoInitialize(void* reserved);
void CoUninitialize();
// A new object of the class; the caller releases it. REGDB_E_CLASSNOTREG for a class the platform does not offer.
HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID riid, void** object);

inline constexpr CLSID CLSID_ShellLink = {0x00021401, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
inline constexpr IID IID_IShellLinkW = {0x000214F9, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
inline constexpr IID IID_IPropertyStore = {
    0x886d8eeb, 0x8cf2, 0x4446, {0x8d, 0x02, 0xcd, 0xba, 0x1d, 0xbd, 0xcf, 0x99}};

// A link to a program with its arguments and icon.
struct IShellLinkW : IUnknown {
    virtual HRESULT SetPath(LPCWSTR path) = 0;
    virtual HRESULT GetPath(LPWSTR buffer, int size, void* findData, DWORD flags) = 0;
    virtual HRESULT SetArguments(LPCWSTR arguments) = 0;
    virtual HRESULT GetArguments(LPWSTR buffer, int size) = 0;
    virtual HRESULT SetIconLocation(LPCWSTR path, int index) = 0;
    virtual HRESULT GetIconLocation(LPWSTR buffer, int size, int* index) = 0;
    virtual HRESULT SetDescription(LPCWSTR description) = 0;
};
using IShellLink = IShellLinkW;

struct PROPERTYKEY {
    GUID fmtid;
    DWORD pid;
};
using REFPROPERTYKEY = const PROPERTYKEY&;
inline bool operator==(const PROPERTYKEY& a, const PROPERTYKEY& b) {
    return a.fmtid == b.fmtid && a.pid == b.pid;
}
// The title a link shows.
inline constexpr PROPERTYKEY PKEY_Title = {
    {0xF29F85E0, 0x4FF9, 0x1068, {0xAB, 0x91, 0x08, 0x00, 0x2B, 0x27, 0xB3, 0xD9}}, 2};

using VARTYPE = unsigned short;
#ifndef VT_EMPTY
#define VT_EMPTY 0
#define VT_LPWSTR 31
#endif

// A property value; only the empty value and wide strings are offered.
struct PROPVARIANT {
    VARTYPE vt = VT_EMPTY;
    LPWSTR pwszVal = nullptr;  // VT_LPWSTR: owned, freed by PropVariantClear
};
using REFPROPVARIANT = const PROPVARIANT&;
HRESULT InitPropVariantFromString(LPCWSTR text, PROPVARIANT* value);
HRESULT PropVariantClear(PROPVARIANT* value);

// The properties of a link; SetValue changes them, Commit makes the changes the link's.
struct IPropertyStore : IUnknown {
    virtual HRESULT GetValue(REFPROPERTYKEY key, PROPVARIANT* value) = 0;
    virtual HRESULT SetValue(REFPROPERTYKEY key, REFPROPVARIANT value) = 0;
    virtual HRESULT Commit() = 0;
};
