/*
 * Builds the markup labels, duration texts and button picture paths for file transfers. The size,
 * sent-file and duration labels all end in MakeLabel, which escapes both texts, so callers pass
 * them in unescaped.
 */
#include "chat/TransferLabels.h"

#include "bubbles/BubbleMarkup.h"
#include "core/SafeFileName.h"
#include "core/TextForms.h"
#include "core/VorbelApp.h"
#include "messaging/SocketMDataHandler.h"

CString JoinFileName(const CString& name, const CString& extension) {
    CString joined = name.IsEmpty() ? CString(CSocketMDataHandler::GetInstance().GetServerTime().c_str()) : name;
    if (!extension.IsEmpty())
        joined += L"." + extension;
    return joined;
}

CString MakeLabel(const CString& name, const CString& text) {
    CString label;
    // The escaped temporaries live until Format has returned, so the GetString pointers stay valid
    // during the call.
    label.Format(L"<label name=\"%s\" size=\" (%s)\"/>", EscapeBubbleText(name).GetString(),
                 EscapeBubbleText(text).GetString());
    return label;
}

CString MakeSizeLabel(const CString& name, std::int64_t bytes) {
    return MakeLabel(name, FormatFileSize(bytes));
}

CString MakeSentFileLabel(const CString& name, const CString& extension, std::int64_t bytes) {
    // The extension is joined on before SafeBaseName runs, so its rules cover the extension too.
    return MakeSizeLabel(SafeBaseName(JoinFileName(name, extension).str()).c_str(), bytes);
}

CString FormatDuration(long seconds) {
    if (seconds < 0)
        seconds = 0;
    CString text;
    // 125 gives "02:05", 3599 gives "59:59" and 3600 gives "01:00:00"; from 100 hours on the hour
    // field simply grows wider.
    if (seconds < 3600)
        text.Format(L"%02d:%02d", static_cast<int>(seconds / 60), static_cast<int>(seconds % 60));
    else
        text.Format(L"%02d:%02d:%02d", static_cast<int>(seconds / 3600), static_cast<int>(seconds / 60 % 60),
                    static_cast<int>(seconds % 60));
    return text;
}

CString MakeDurationLabel(const CString& name, long seconds) {
    return MakeLabel(name, FormatDuration(seconds));
}

CString TransferButtonNormal() {
    // No separator is added, so the skin folder text has to end with one.
    return theApp.m_strSkinFolder + L"btn_01_n.png";
}

CString TransferButtonOver() {
    return theApp.m_strSkinFolder + L"btn_01_o.png";
}
