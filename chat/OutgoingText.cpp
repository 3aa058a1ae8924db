#include "chat/OutgoingText.h"

#include <cwchar>

#include "core/SafeFileName.h"

CString TrimOutgoingText(const CString& text) {
    CString trimmed = text;
    trimmed.Trim();
    return trimmed;
}

int CountOutgoingEmoticons(const CString& text, int pictures) {
    const int open = text.Find(L'(');
    const int close = text.Find(L')');
    return pictures + (open >= 0 && close > open ? 1 : 0);
}

CString MakeStickerBody(const CString& stickerKey, int emoticons, const CString& text) {
    return stickerKey + (emoticons > 0 ? L":R:" : L":T:") + text;
}

std::wstring MakeClipboardPicturePath(const std::wstring& folder, const std::tm& localTime) {
    wchar_t name[64] = {};
    std::wcsftime(name, sizeof name / sizeof name[0], L"%Y%m%d%H%M%S.jpg", &localTime);
    return MakeSafeFileName(folder, name);
}
