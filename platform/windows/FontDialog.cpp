// The font dialog over Qt's own font dialog, which runs inside the program (so a test can answer it). Qt's dialog
// has no colour choice: the colour stays the one the format came with.
#include "platform/windows/FontDialog.h"

#include <QFontDatabase>
#include <QFontDialog>
#include <QFontInfo>
#include <QItemSelectionModel>
#include <QListView>
#include <QStringListModel>

#include <algorithm>
#include <cstdlib>
#include <cwchar>

#include "platform/gdi/GdiInternal.h"
#include "platform/windows/ModalQtDialog.h"
#include "platform/windows/WinUser.h"
#include "platform/windows/WindowInternal.h"
#include "platform/windows/WindowWidgets.h"

IMPLEMENT_DYNAMIC(CFontDialog, CDialog)

namespace {

constexpr LONG kTwipsPerPoint = 20;

// The font the program draws a face with in the weight and slant of the effects, substitutions included.
QFont DrawnFont(const QString& face, bool bold, bool italic) {
    LOGFONTW logFont{};
    std::wcsncpy(logFont.lfFaceName, face.toStdWString().c_str(), LF_FACESIZE - 1);
    logFont.lfWeight = bold ? FW_BOLD : FW_NORMAL;
    logFont.lfItalic = italic ? TRUE : FALSE;
    return platform::detail::FontFromLogFont(logFont);
}

// The style of a family that the program draws with the effects: the face its font matching takes for that weight
// and slant, whatever the family calls it ("Book", "Regular", "Slanted"), which need not be the family's first style
// nor one the toolkit's dialog finds by its own name for "Normal". A bold or slant the family lacks is made from its
// nearest face, and that face is the one shown. Empty for a family without styles.
QString DrawnStyle(const QString& family, bool bold, bool italic) {
    const QStringList styles = QFontDatabase::styles(family);
    const QString drawn = QFontInfo(DrawnFont(family, bold, italic)).styleName();
    if (styles.contains(drawn))
        return drawn;
    // The matching named a face by another name than the list's: the nearest in slant, then in weight.
    QString nearest;
    int best = 0;
    for (const QString& style : styles) {
        const QFont face = QFontDatabase::font(family, style, 12);
        const int distance = ((face.style() != QFont::StyleNormal) != italic ? 1000 : 0) +
                             std::abs(face.weight() - (bold ? QFont::Bold : QFont::Normal));
        if (nearest.isEmpty() || distance < best) {
            nearest = style;
            best = distance;
        }
    }
    return nearest;
}

// Shows a style in the dialog's own list of styles, as a person's choice of it does.
void SelectStyle(QFontDialog& dialog, const QString& family, const QString& style) {
    const QStringList styles = QFontDatabase::styles(family);
    const int row = styles.indexOf(style);
    if (row < 0)
        return;
    for (QListView* list : dialog.findChildren<QListView*>()) {
        auto* model = qobject_cast<QStringListModel*>(list->model());
        if (model && model->stringList() == styles) {
            list->setCurrentIndex(model->index(row));
            return;
        }
    }
}

// Whether a face can name the family: the name and its terminator fit in the face's place.
bool FaceHolds(const QString& family) {
    return family.toStdWString().size() < LF_FACESIZE;
}

// Keeps the dialog's list of families to those a format can name: the rest is not shown, however the list was filled,
// and a way to one of them that passes over what is shown (typing its name, a list filled anew) goes back to the
// family shown before, or the nearest one shown. The family the dialog opened on stays: the format's own face
// names it.
class OfferedFamilies {
public:
    OfferedFamilies(QFontDialog& dialog, const QString& openedOn) : m_openedOn(openedOn), m_shown(openedOn) {
        for (QListView* list : dialog.findChildren<QListView*>()) {
            auto* model = qobject_cast<QStringListModel*>(list->model());
            if (model && list->currentIndex().data().toString() == openedOn) {
                m_list = list;
                m_model = model;
                break;
            }
        }
        if (!m_list)
            return;
        HideTheRest();
        // The view forgets hidden rows when the dialog fills the list anew, before it picks the family to show.
        m_refilled = QObject::connect(m_model, &QAbstractItemModel::modelReset, m_list, [this] { HideTheRest(); });
        m_moved = QObject::connect(m_list->selectionModel(), &QItemSelectionModel::currentChanged, m_list,
                                   [this](const QModelIndex& current) {
                                       if (!current.isValid())
                                           return;
                                       const QString family = current.data().toString();
                                       if (Offers(family))
                                           m_shown = family;
                                       else
                                           GoBack(current.row());
                                   });
    }
    ~OfferedFamilies() {
        QObject::disconnect(m_refilled);
        QObject::disconnect(m_moved);
    }
    OfferedFamilies(const OfferedFamilies&) = delete;
    OfferedFamilies& operator=(const OfferedFamilies&) = delete;

    bool Offers(const QString& family) const { return family == m_openedOn || FaceHolds(family); }

private:
    void HideTheRest() {
        const QStringList families = m_model->stringList();
        for (int row = 0; row < families.size(); ++row)
            m_list->setRowHidden(row, !Offers(families[row]));
    }

    void GoBack(int row) {
        const QStringList families = m_model->stringList();
        int back = families.indexOf(m_shown);
        for (int distance = 1; back < 0 && distance < families.size(); ++distance) {
            if (row + distance < families.size() && Offers(families[row + distance]))
                back = row + distance;
            else if (row - distance >= 0 && Offers(families[row - distance]))
                back = row - distance;
        }
        if (back >= 0)
            m_list->setCurrentIndex(m_model->index(back));
    }

    QString m_openedOn;
    QString m_shown;  // the last family offered that the list showed
    QListView* m_list = nullptr;
    QStringListModel* m_model = nullptr;
    QMetaObject::Connection m_refilled;
    QMetaObject::Connection m_moved;
};

// What the person has asked of the dialog so far, in the terms of the format: bold and slanted as effects. The style
// those effects draw asks nothing new (a family without a bold face still draws the format bold); another style
// the person shows asks for its own weight and slant. A new family keeps the asked effects: where the toolkit cannot
// carry the style over by its name, it would show the family's first style (bold, say) instead.
class AskedFont {
public:
    AskedFont(const QFont& shown, bool bold, bool italic)
        : m_family(shown.family()), m_style(shown.styleName()), m_bold(bold), m_italic(italic) {}

    // Follows the font the dialog shows now; returns the style to show instead, or nothing.
    QString Follow(const QFont& shown) {
        if (shown.family() != m_family) {
            const bool carried = QFontDatabase::styles(shown.family()).contains(m_style);
            m_family = shown.family();
            if (!carried) {
                const QString style = DrawnStyle(m_family, m_bold, m_italic);
                if (!style.isEmpty() && style != shown.styleName()) {
                    m_style = style;
                    return style;
                }
            }
        }
        m_style = shown.styleName();
        if (m_style != DrawnStyle(m_family, m_bold, m_italic)) {
            m_bold = shown.bold();
            m_italic = shown.italic();
        }
        return QString();
    }
    bool Bold() const { return m_bold; }
    bool Italic() const { return m_italic; }

private:
    QString m_family;
    QString m_style;
    bool m_bold;
    bool m_italic;
};

}  // namespace

CFontDialog::CFontDialog(const CHARFORMATW& format, DWORD flags, CDC*, CWnd* parent) : m_format(format) {
    m_pParentWnd = parent;
    m_cf.hwndOwner = parent ? parent->GetSafeHwnd() : nullptr;
    m_cf.Flags = flags;
    m_cf.rgbColors = format.crTextColor;
}

INT_PTR CFontDialog::DoModal() {
    HWND owner = m_cf.hwndOwner ? ::GetAncestor(m_cf.hwndOwner, GA_ROOT) : nullptr;
    const std::size_t faceLength =
        std::find(m_format.szFaceName, m_format.szFaceName + LF_FACESIZE, L'\0') - m_format.szFaceName;
    const QString face = QString::fromWCharArray(m_format.szFaceName, static_cast<qsizetype>(faceLength));
    const bool bold = (m_format.dwEffects & CFE_BOLD) != 0;
    const bool italic = (m_format.dwEffects & CFE_ITALIC) != 0;

    // Opens on the font as the program draws the format: the family its face stands for (a substitution such as
    // "굴림" shows as the font drawn in its place) in the style of the format's effects.
    const QString family = QFontInfo(DrawnFont(face, bold, italic)).family();
    QFont initial(family);
    initial.setStyleName(DrawnStyle(family, bold, italic));
    initial.setPointSize(std::max<LONG>(1, m_format.yHeight / kTwipsPerPoint));
    initial.setUnderline((m_format.dwEffects & CFE_UNDERLINE) != 0);
    initial.setStrikeOut((m_format.dwEffects & CFE_STRIKEOUT) != 0);

    QFontDialog dialog(initial, platform::detail::DialogParentOf(owner));
    dialog.setOption(QFontDialog::DontUseNativeDialog, true);
    dialog.setOption(QFontDialog::ScalableFonts, true);
    dialog.setOption(QFontDialog::NonScalableFonts, true);
    const QString openedOn = dialog.currentFont().family();
    const OfferedFamilies offered(dialog, openedOn);
    AskedFont asked(dialog.currentFont(), bold, italic);
    QObject::connect(&dialog, &QFontDialog::currentFontChanged, &dialog, [&](const QFont& shown) {
        // A family not offered shows only until the list goes back from it.
        if (!offered.Offers(shown.family()))
            return;
        const QString style = asked.Follow(shown);
        if (!style.isEmpty())
            SelectStyle(dialog, shown.family(), style);
    });

    const int answer = platform::detail::ExecOverOwner(dialog, owner);
    if (answer != QDialog::Accepted)
        return IDCANCEL;

    const QFont chosen = dialog.selectedFont();
    asked.Follow(chosen);
    const int chosenPoints = chosen.pointSize() > 0 ? chosen.pointSize() : initial.pointSize();
    int points = chosenPoints;
    // The dialog offers every size; a size outside the limits is brought to the nearest one allowed.
    if ((m_cf.Flags & CF_LIMITSIZE) && m_cf.nSizeMax >= m_cf.nSizeMin)
        points = std::clamp(points, m_cf.nSizeMin, m_cf.nSizeMax);
    CHARFORMATW result = m_format;
    result.cbSize = sizeof(CHARFORMATW);
    result.dwMask |= CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_STRIKEOUT | CFM_SIZE | CFM_FACE;
    result.dwEffects &= ~static_cast<DWORD>(CFE_BOLD | CFE_ITALIC);
    if (asked.Bold())
        result.dwEffects |= CFE_BOLD;
    if (asked.Italic())
        result.dwEffects |= CFE_ITALIC;
    // Without the effects the dialog offers no underline or strike-out: the format keeps its own.
    if (m_cf.Flags & CF_EFFECTS) {
        result.dwEffects &= ~static_cast<DWORD>(CFE_UNDERLINE | CFE_STRIKEOUT);
        if (chosen.underline())
            result.dwEffects |= CFE_UNDERLINE;
        if (chosen.strikeOut())
            result.dwEffects |= CFE_STRIKEOUT;
        result.crTextColor = m_cf.rgbColors;
    }
    // The dialog shows whole points: a size left as it opened keeps the format's own, fractions included.
    if (points != initial.pointSize() || points != chosenPoints)
        result.yHeight = points * kTwipsPerPoint;
    // The family the dialog opened on is the format's own face: a substitute keeps the name it stands in for. Any
    // other family offered has a name the face holds whole; a name cut short would name no family.
    if (chosen.family() != openedOn && FaceHolds(chosen.family())) {
        const std::wstring chosenFace = chosen.family().toStdWString();
        std::wmemset(result.szFaceName, 0, LF_FACESIZE);
        std::wmemcpy(result.szFaceName, chosenFace.c_str(), chosenFace.size());
    }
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
