// CFontDialog: the common font dialog as the framework offers it for a rich-edit character format: it opens on the
// format's face, size and effects and answers with the chosen ones in the same record.
#pragma once

#include "platform/windows/CharFormat.h"
#include "platform/windows/Dialog.h"

#define CF_SCREENFONTS 0x00000001
#define CF_PRINTERFONTS 0x00000002
#define CF_BOTH (CF_SCREENFONTS | CF_PRINTERFONTS)
#define CF_INITTOLOGFONTSTRUCT 0x00000040
#define CF_EFFECTS 0x00000100
#define CF_LIMITSIZE 0x00002000
#define CF_NOSCRIPTSEL 0x00800000

struct CHOOSEFONTW {
    DWORD lStructSize = sizeof(CHOOSEFONTW);
    HWND hwndOwner = nullptr;
    DWORD Flags = 0;
    COLORREF rgbColors = 0;  // with CF_EFFECTS: the text colour, kept as given
    int nSizeMin = 0;        // with CF_LIMITSIZE: the smallest and largest sizes offered, in points
    int nSizeMax = 0;
};
using CHOOSEFONT = CHOOSEFONTW;

class CDC;

class CFontDialog : public CDialog {
    DECLARE_DYNAMIC(CFontDialog)
public:
    CFontDialog(const CHARFORMATW& format, DWORD flags = CF_SCREENFONTS, CDC* printer = nullptr,
                CWnd* parent = nullptr);

    // IDOK with a chosen font, IDCANCEL otherwise. The owner is disabled meanwhile.
    INT_PTR DoModal() override;
    // The chosen font as a character format: face, size, bold, italic, underline and strike-out, with the colour,
    // character set and pitch of the format the dialog was opened with.
    void GetCharFormat(CHARFORMATW& format) const;
    CString GetFaceName() const;
    // In tenths of a point.
    int GetSize() const;

    CHOOSEFONTW m_cf;

private:
    CHARFORMATW m_format;
};
