/*
 * Builds a display name for a received file, then fits it to a folder. The first function leaves
 * the name unchecked, so its result must pass through the second before it is used as a path.
 */
#include "chat/ReceivedFileName.h"

#include "core/SafeFileName.h"

namespace {

const wchar_t* KindWord(int contentType) {
    switch (contentType) {
        case 'A':
            return L"음성";
        case 'I':
            return L"이미지";
        case 'V':
            return L"영상";
        default:
            return L"파일";
    }
}

}  // namespace

std::wstring MakeReceivedFileName(const std::wstring& senderName, const std::wstring& sentName,
                                  const std::wstring& extension, int contentType, const std::wstring& fileKey,
                                  std::time_t now) {
    std::wstring name = sentName;
    if (name.empty() || name == fileKey) {
        std::tm local{};
        localtime_r(&now, &local);
        // With now = 1,700,000,000 and UTC as local time, the tail reads "202311142213_2000".
        name = senderName + L"님이 보내신 " + KindWord(contentType) + L"-" + std::to_wstring(local.tm_year + 1900) +
               std::to_wstring(local.tm_mon + 1) + std::to_wstring(local.tm_mday) + std::to_wstring(local.tm_hour) +
               std::to_wstring(local.tm_min) + L"_" + std::to_wstring(static_cast<long long>(now) % 6000);
    }
    // The extension is expected without its dot, as one is added here.
    if (!extension.empty())
        name += L"." + extension;
    else if (contentType == 'A')
        name += L".wav";
    else if (contentType == 'I')
        name += L".jpg";
    return name;
}

std::wstring MakeNumberedFileName(const std::wstring& folder, const std::wstring& name,
                                  const std::function<bool(const std::wstring&)>& taken) {
    std::wstring directory = folder;
    // The separator counts in the length cut off below, so only the name is left. An empty folder
    // gets none, which keeps the path relative.
    if (!directory.empty() && directory.back() != L'/' && directory.back() != L'\\')
        directory += L'/';
    const std::wstring path = MakeSafeFileName(directory, name, taken);
    return path.substr(directory.size());
}
