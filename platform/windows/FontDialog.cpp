// The font dialog over Qt's own font dialog, which runs inside the program (so a test can answer it). Qt's dialog
// has no colour choice: the colour stays the one the format came with.
#include "platform/windows/FontDialog.h"

#include <QFontDialog>

#include <algorithm>
#include <cwchar>

#include "platform/windows/ModalQtDialog.h"
#include "platform/windows/WinUser.h"
#include "platform/windows/WindowInternal.h"
#include "platform/windows/WindowWidgets.h"

IMPLEMENT_DYNAMIC(CFontDialog, CDialog)

namespace {

constexpr LONG kTwipsPerPoint = 20;

}  // namespace

CFontDialog::CFontDialog(const CHARFORMATW& format, DWORD flags, CDC*, CWnd* parent) : m_format(format) {
    m_pParentWnd = parent;
    m_cf.hwndOwner = parent ? parent->GetSafeHwnd() : nullptr;
    m_cf.Flags = flags;
    m_cf.rgbColors = format.crTextColor;
}

INT_PTR CFontDialog::DoModal() {
    HWND owner = m_cf.hwndOwner ? ::GetAncestor(m_cf.hwndOwner, GA_ROOT) : nullptr;
    QFont initial(QString::fromWCharArray(m_format.szFaceName));
    initial.setPointSize(std::max<LONG>(1, m_format.yHeight / kTwipsPerPoint));
    initial.setBold((m_format.dwEffects & CFE_BOLD) != 0);
    initial.setItalic((m_format.dwEffects & CFE_ITALIC) != 0);
    initial.setUnderline((m_format.dwEffects & CFE_UNDERLINE) != 0);
    initial.setStrikeOut((m_format.dwEffects & CFE_STRIKEOUT) != 0);

    QFontDialog dialog(initial, platform::detail::DialogParentOf(owner));
    dialog.setOption(QFontDialog::DontUseNativeDialog, true);
    dialog.setOption(QFontDialog::ScalableFonts, true);
    dialog.setOption(QFontDialog::NonScalableFonts, true);

    const int answer = platform::detail::ExecOverOwner(dialog, owner);
    if (answer != QDialog::Accepted)
        return IDCANCEL;

    const QFont chosen = dialog.selectedFont();
    int points = chosen.pointSize() > 0 ? chosen.pointSize() : m_format.yHeight / kTwipsPerPoint;
    // The dialog offers every size; a size outside the limits is brought to the nearest one allowed.
    if ((m_cf.Flags & CF_LIMITSIZE) && m_cf.nSizeMax >= m_cf.nSizeMin)
        points = std::clamp(points, m_cf.nSizeMin, m_cf.nSizeMax);
    CHARFORMATW result = m_format;
    result.cbSize = sizeof(CHARFORMATW);
    result.dwMask |= CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_STRIKEOUT | CFM_SIZE | CFM_FACE;
    result.dwEffects &= ~static_cast<DWORD>(CFE_BOLD | CFE_ITALIC | CFE_UNDERLINE | CFE_STRIKEOUT);
    if (chosen.bold())
        result.dwEffects |= CFE_BOLD;
    if (chosen.italic())
        result.dwEffects |= CFE_ITALIC;
    if (m_cf.Flags & CF_EFFECTS) {
        if (chosen.underline())
            result.dwEffects |= CFE_UNDERLINE;
        if (chosen.strikeOut())
            result.dwEffects |= CFE_STRIKEOUT;
        result.crTextColor = m_cf.rgbColors;
    }
    result.yHeight = points * kTwipsPerPoint;
    const std::wstring face = chosen.family().left(LF_FACESIZE - 1).toStdWString();
    std::wmemset(result.szFaceName, 0, LF_FACESIZE);
    std::wmemcpy(result.szFaceName, face.c_str(), face.size());
    m_format = result;
    return IDOK;
}

void CFontDialog::GetCharFormat(CHARFORMATW& format) const {
    format = m_format;
}

CString CFontDialog::GetFaceName() const {
    return CString(m_format.szFaceName);
}

int CFontDialog::GetSize() const {
    return static_cast<int>(m_format.yHeight / 2);
}
