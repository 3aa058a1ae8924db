/*
 * Keeps a shell link's texts in memory and creates the shell's COM objects by class id.
 * CoCreateInstance builds a ShellLink, or passes the request to the taskbar code, and returns the
 * interface asked for. The link's property store works in two steps: SetValue gathers changes in a
 * pending list, and Commit merges them into the list GetValue reads. Strings leave the store as
 * PROPVARIANTs, allocated by InitPropVariantFromString and freed by PropVariantClear.
 */
#include "platform/shell/ShellLink.h"

#include <algorithm>
#include <atomic>
#include <cwchar>
#include <string>
#include <utility>
#include <vector>

#include "platform/shell/Taskbar.h"

namespace platform::detail {
// The taskbar object of platform/shell/Taskbar.cpp.
HRESULT CreateTaskbarList(REFIID riid, void** object);
}  // namespace platform::detail

namespace {

std::atomic<int> g_comUsers{0};

// Cuts the text to fit and still ends it with a null: "abcdef" into a size of 4 gives "abc" and
// S_FALSE, and a size of 1 gives an empty string.
HRESULT CopyOut(const std::wstring& text, LPWSTR buffer, int size) {
    if (!buffer || size <= 0)
        return E_INVALIDARG;
    const std::size_t n = std::min<std::size_t>(text.size(), static_cast<std::size_t>(size) - 1);
    std::wmemcpy(buffer, text.data(), n);
    buffer[n] = L'\0';
    return n == text.size() ? S_OK : S_FALSE;
}

class ShellLink final : public IShellLinkW, public IPropertyStore {
public:
    HRESULT QueryInterface(REFIID riid, void** object) override {
        if (!object)
            return E_POINTER;
        *object = nullptr;
        // Two interface bases mean two IUnknown parts. IUnknown is answered with the link's part
        // each time, because COM callers compare that pointer to tell whether two interfaces
        // belong to one object.
        if (riid == IID_IUnknown || riid == IID_IShellLinkW)
            *object = static_cast<IShellLinkW*>(this);
        else if (riid == IID_IPropertyStore)
            *object = static_cast<IPropertyStore*>(this);
        else
            return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return ++m_refs; }
    ULONG Release() override {
        // Kept in a local because the member is gone once the object deletes itself.
        ULONG left = --m_refs;
        if (left == 0)
            delete this;
        return left;
    }

    HRESULT SetPath(LPCWSTR path) override { return Set(m_path, path); }
    HRESULT GetPath(LPWSTR buffer, int size, void*, DWORD) override { return CopyOut(m_path, buffer, size); }
    HRESULT SetArguments(LPCWSTR arguments) override { return Set(m_arguments, arguments); }
    HRESULT GetArguments(LPWSTR buffer, int size) override { return CopyOut(m_arguments, buffer, size); }
    HRESULT SetIconLocation(LPCWSTR path, int index) override {
        m_iconIndex = index;
        return Set(m_icon, path);
    }
    HRESULT GetIconLocation(LPWSTR buffer, int size, int* index) override {
        if (index)
            *index = m_iconIndex;
        return CopyOut(m_icon, buffer, size);
    }
    HRESULT SetDescription(LPCWSTR description) override { return Set(m_description, description); }

    // A key that was never committed gives S_OK with an empty value, not an error. Whatever value
    // held before is overwritten without being freed, so the caller clears it first.
    HRESULT GetValue(REFPROPERTYKEY key, PROPVARIANT* value) override {
        if (!value)
            return E_POINTER;
        *value = PROPVARIANT{};
        for (const auto& [k, text] : m_committed) {
            if (k == key)
                return InitPropVariantFromString(text.c_str(), value);
        }
        return S_OK;
    }
    HRESULT SetValue(REFPROPERTYKEY key, REFPROPVARIANT value) override {
        if (value.vt != VT_LPWSTR || !value.pwszVal)
            return E_INVALIDARG;
        // A key is pending at most once: setting a title to A and then to B before Commit leaves
        // only B.
        for (auto& [k, text] : m_pending) {
            if (k == key) {
                text = value.pwszVal;
                return S_OK;
            }
        }
        m_pending.emplace_back(key, value.pwszVal);
        return S_OK;
    }
    HRESULT Commit() override {
        // Committed keys that are not pending keep their text.
        for (auto& [key, text] : m_pending) {
            bool replaced = false;
            for (auto& [k, committed] : m_committed) {
                if (k == key) {
                    committed = text;
                    replaced = true;
                }
            }
            if (!replaced)
                m_committed.emplace_back(key, text);
        }
        m_pending.clear();
        return S_OK;
    }

private:
    ~ShellLink() override = default;
    static HRESULT Set(std::wstring& field, LPCWSTR text) {
        if (!text)
            return E_INVALIDARG;
        field = text;
        return S_OK;
    }

    std::atomic<ULONG> m_refs{1};
    std::wstring m_path, m_arguments, m_icon, m_description;
    int m_iconIndex = 0;
    std::vector<std::pair<PROPERTYKEY, std::wstring>> m_pending, m_committed;
};

}  // namespace

HRESULT CoInitialize(void*) {
    return g_comUsers++ == 0 ? S_OK : S_FALSE;
}

void CoUninitialize() {
    if (g_comUsers > 0)
        --g_comUsers;
}

HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD, REFIID riid, void** object) {
    if (!object)
        return E_POINTER;
    *object = nullptr;
    if (outer)
        return CLASS_E_NOAGGREGATION;
    if (clsid == CLSID_ShellLink) {
        auto* link = new ShellLink();
        // The object starts with one reference. Success makes it two and Release leaves the
        // caller's one; for an unsupported interface Release reaches zero and deletes the object.
        HRESULT hr = static_cast<IShellLinkW*>(link)->QueryInterface(riid, object);
        static_cast<IShellLinkW*>(link)->Release();
        return hr;
    }
    if (clsid == CLSID_TaskbarList)
        return platform::detail::CreateTaskbarList(riid, object);
    return REGDB_E_CLASSNOTREG;
}

HRESULT InitPropVariantFromString(LPCWSTR text, PROPVARIANT* value) {
    if (!value)
        return E_POINTER;
    *value = PROPVARIANT{};
    if (!text)
        return E_INVALIDARG;
    const std::size_t n = std::wcslen(text);
    value->pwszVal = new wchar_t[n + 1];
    // The extra character copies the terminating null too.
    std::wmemcpy(value->pwszVal, text, n + 1);
    value->vt = VT_LPWSTR;
    return S_OK;
}

HRESULT PropVariantClear(PROPVARIANT* value) {
    if (!value)
        return E_POINTER;
    // The array form matches the new[] in InitPropVariantFromString. Resetting the value
    // afterwards makes a second clear harmless.
    if (value->vt == VT_LPWSTR)
        delete[] value->pwszVal;
    *value = PROPVARIANT{};
    return S_OK;
}
