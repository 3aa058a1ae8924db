// The font dialog opens on a character format as the program draws it (the family its face stands for, the style
// of its effects whatever the family calls that style, its size) and answers with a format that draws the same,
// changed only in what the person changed. The toolkit's texts are Korean, as the program shows them.
#include <gtest/gtest.h>

#include <QFontDatabase>
#include <QFontDialog>
#include <QFontInfo>
#include <QListView>
#include <QStringListModel>
#include <QTimer>

#include <algorithm>
#include <cwchar>
#include <functional>
#include <string>
#include <vector>

#include "platform/gdi/FontFamily.h"
#include "platform/system/ToolkitLanguage.h"
#include "platform/windows/Afx.h"
#include "platform/windows/FontDialog.h"
#include "tests/support/TestFonts.h"
#include "tests/support/WindowTesting.h"

namespace {

using namespace testing_support;

CHARFORMATW Format(const wchar_t* face, DWORD effects, int points) {
    CHARFORMATW format{};
    format.cbSize = sizeof(format);
    format.dwMask = CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_STRIKEOUT | CFM_SIZE | CFM_FACE | CFM_COLOR;
    format.dwEffects = effects;
    format.yHeight = points * 20;
    format.crTextColor = RGB(0x11, 0x22, 0x33);
    std::wcscpy(format.szFaceName, face);
    return format;
}

std::string Describe(const CHARFORMATW& format) {
    std::string effects;
    if (format.dwEffects & CFE_BOLD)
        effects += " bold";
    if (format.dwEffects & CFE_ITALIC)
        effects += " italic";
    if (format.dwEffects & CFE_UNDERLINE)
        effects += " underline";
    return QString::fromWCharArray(format.szFaceName).toStdString() + " " + std::to_string(format.yHeight) + effects;
}

// What a run of the dialog showed when it came up and what its caller got.
struct DialogRun {
    QString family;
    QString style;
    int points = 0;
    INT_PTR result = IDCANCEL;
    CHARFORMATW format{};
};

// Runs the settings' font dialog on the format; `act` does what a person does in it, then it is confirmed (or
// cancelled).
DialogRun RunDialog(const CHARFORMATW& format, const std::function<void(QFontDialog&)>& act, bool confirm = true) {
    DialogRun run;
    QTimer::singleShot(0, [&] {
        QFontDialog* dialog = nullptr;
        if (!WaitFor([&] { return (dialog = ShownDialog<QFontDialog>()) != nullptr; }))
            return;
        const QFont shown = dialog->currentFont();
        run.family = shown.family();
        run.style = shown.styleName();
        run.points = shown.pointSize();
        if (act)
            act(*dialog);
        confirm ? dialog->accept() : dialog->reject();
    });
    // Nothing waits for a person: a dialog that was never answered is cancelled.
    QTimer safety;
    safety.setSingleShot(true);
    QObject::connect(&safety, &QTimer::timeout, [] {
        if (QDialog* dialog = ShownDialog())
            dialog->reject();
    });
    safety.start(2 * kLeastWaitMs);
    CFontDialog dialog(format, CF_SCREENFONTS | CF_EFFECTS | CF_LIMITSIZE);
    dialog.m_cf.nSizeMin = 8;
    dialog.m_cf.nSizeMax = 20;
    run.result = dialog.DoModal();
    dialog.GetCharFormat(run.format);
    return run;
}

// Picks an entry in the list of the dialog that shows `current` now (the family, style or size list), as a click
// on it does.
void Pick(QFontDialog& dialog, const QString& current, const QString& wanted) {
    for (QListView* list : dialog.findChildren<QListView*>()) {
        auto* model = qobject_cast<QStringListModel*>(list->model());
        if (!model || list->currentIndex().data().toString() != current)
            continue;
        const int row = model->stringList().indexOf(wanted);
        ASSERT_GE(row, 0) << wanted.toStdString() << " is not offered";
        list->setCurrentIndex(model->index(row));
        return;
    }
    ADD_FAILURE() << "no list shows " << current.toStdString();
}

// The dialog's list of families: the one that shows the family the dialog shows.
QListView* FamilyList(QFontDialog& dialog) {
    for (QListView* list : dialog.findChildren<QListView*>()) {
        if (qobject_cast<QStringListModel*>(list->model()) &&
            list->currentIndex().data().toString() == dialog.currentFont().family())
            return list;
    }
    return nullptr;
}

// Whether the family list shows a family a person can pick.
bool Offers(QListView& list, const QString& family) {
    const int row = static_cast<QStringListModel*>(list.model())->stringList().indexOf(family);
    return row >= 0 && !list.isRowHidden(row) && (list.model()->index(row, 0).flags() & Qt::ItemIsEnabled);
}

std::wstring Face(const CHARFORMATW& format) {
    return std::wstring(format.szFaceName, std::find(format.szFaceName, format.szFaceName + LF_FACESIZE, L'\0'));
}

// The toolkit's texts in the program's language for the test's span.
struct KoreanToolkit {
    KoreanToolkit() { platform::LoadToolkitTranslations(L"ko"); }
    ~KoreanToolkit() { platform::LoadToolkitTranslations(L""); }
};

TEST(FontDialog, OpensOnTheFormatAsDrawnAndGivesItBackChangedOnlyInTheSize) {
    ASSERT_FALSE(LoadTestFonts(QStringLiteral("fonts/truetype/scheherazade")).isEmpty()) << "run scripts/test-data";
    ASSERT_FALSE(LoadTestFonts(QStringLiteral("fonts/opentype/fonts-hosny-amiri")).isEmpty());
    KoreanToolkit korean;
    // The Korean face the program draws for "굴림" and "dotum", by the name this system gives it.
    const QString nanum = QFontInfo(QFont(QStringLiteral("NanumGothic"))).family();

    struct Case {
        const wchar_t* face;
        DWORD effects;
        QString family;  // shown when the dialog opens
        const char* style;
    };
    const Case cases[] = {
        {L"gulim", 0, nanum, "Regular"},
        {L"굴림", CFE_BOLD, nanum, "Bold"},
        // No slanted face: the program slants the regular one.
        {L"dotum", CFE_ITALIC, nanum, "Regular"},
        // The regular face is called "Book"; the family's first style is slanted.
        {L"DejaVu Sans", 0, "DejaVu Sans", "Book"},
        {L"DejaVu Sans", CFE_BOLD, "DejaVu Sans", "Bold"},
        {L"DejaVu Sans", CFE_ITALIC, "DejaVu Sans", "Oblique"},
        {L"DejaVu Sans Mono", 0, "DejaVu Sans Mono", "Book"},
        {L"DejaVu Sans Mono", CFE_BOLD | CFE_UNDERLINE, "DejaVu Sans Mono", "Bold"},
        {L"DejaVu Sans Mono", CFE_ITALIC, "DejaVu Sans Mono", "Oblique"},
        // The first style is bold.
        {L"Scheherazade", 0, "Scheherazade", "Regular"},
        {L"Scheherazade", CFE_BOLD, "Scheherazade", "Bold"},
        {L"Scheherazade", CFE_ITALIC, "Scheherazade", "Regular"},
        // The slanted faces are called "Slanted", and the first style is a slanted one.
        {L"Amiri", 0, "Amiri", "Regular"},
        {L"Amiri", CFE_BOLD, "Amiri", "Bold"},
        {L"Amiri", CFE_ITALIC | CFE_BOLD, "Amiri", "Bold Slanted"},
    };
    for (const Case& c : cases) {
        const CHARFORMATW format = Format(c.face, c.effects, 12);
        SCOPED_TRACE(Describe(format));

        const DialogRun untouched = RunDialog(format, nullptr);
        EXPECT_EQ(untouched.family.toStdString(), c.family.toStdString()) << "opened on another family";
        EXPECT_EQ(untouched.style.toStdString(), c.style) << "opened on another style";
        EXPECT_EQ(untouched.points, 12);
        ASSERT_EQ(untouched.result, IDOK);
        EXPECT_EQ(Describe(untouched.format), Describe(format)) << "OK with nothing changed gave another format";
        EXPECT_EQ(untouched.format.crTextColor, format.crTextColor);

        const DialogRun resized = RunDialog(format, [](QFontDialog& dialog) { Pick(dialog, "12", "14"); });
        ASSERT_EQ(resized.result, IDOK);
        CHARFORMATW expected = format;
        expected.yHeight = 14 * 20;
        EXPECT_EQ(Describe(resized.format), Describe(expected)) << "changing the size changed more";

        const DialogRun cancelled = RunDialog(
            format, [](QFontDialog& dialog) { Pick(dialog, "12", "16"); }, false);
        EXPECT_EQ(cancelled.result, IDCANCEL);
        EXPECT_EQ(Describe(cancelled.format), Describe(format)) << "Cancel changed the format";
        if (HasFailure())
            return;
    }
}

// Another family keeps the weight and slant asked, whatever its styles are called or in whatever order they come;
// another style asks for its own.
TEST(FontDialog, ChangingTheFamilyOrTheStyleChangesOnlyThat) {
    ASSERT_FALSE(LoadTestFonts(QStringLiteral("fonts/truetype/scheherazade")).isEmpty()) << "run scripts/test-data";
    ASSERT_FALSE(LoadTestFonts(QStringLiteral("fonts/opentype/fonts-hosny-amiri")).isEmpty());
    KoreanToolkit korean;
    // A person's pick in the family list or the style list.
    struct Step {
        bool family;
        const char* entry;
    };
    struct Case {
        const wchar_t* face;
        DWORD effects;
        std::vector<Step> steps;
        const char* shown;  // the style shown at the end
        const wchar_t* givenFace;
        DWORD givenEffects;
    };
    const Case cases[] = {
        {L"DejaVu Sans", 0, {{true, "Scheherazade"}}, "Regular", L"Scheherazade", 0},
        {L"Amiri", 0, {{true, "DejaVu Sans"}}, "Book", L"DejaVu Sans", 0},
        {L"Amiri", CFE_ITALIC, {{true, "DejaVu Sans"}}, "Oblique", L"DejaVu Sans", CFE_ITALIC},
        // A slant the new family lacks is still asked for: the program slants its regular face.
        {L"Amiri", CFE_ITALIC, {{true, "Scheherazade"}}, "Regular", L"Scheherazade", CFE_ITALIC},
        {L"Scheherazade", CFE_ITALIC, {{true, "DejaVu Sans"}}, "Oblique", L"DejaVu Sans", CFE_ITALIC},
        {L"DejaVu Sans", CFE_BOLD, {{true, "Amiri"}}, "Bold", L"Amiri", CFE_BOLD},
        {L"DejaVu Sans", 0, {{false, "Bold Oblique"}}, "Bold Oblique", L"DejaVu Sans", CFE_BOLD | CFE_ITALIC},
        {L"Scheherazade", CFE_BOLD, {{false, "Regular"}}, "Regular", L"Scheherazade", 0},
        // A style picked in another family goes with the person back to the format's own.
        {L"DejaVu Sans",
         0,
         {{true, "Amiri"}, {false, "Slanted"}, {true, "DejaVu Sans"}},
         "Oblique",
         L"DejaVu Sans",
         CFE_ITALIC},
    };
    for (const Case& c : cases) {
        const CHARFORMATW format = Format(c.face, c.effects, 12);
        std::string picks;
        for (const Step& step : c.steps)
            picks += std::string(" > ") + step.entry;
        SCOPED_TRACE(Describe(format) + picks);
        QString shown;
        const DialogRun run = RunDialog(format, [&](QFontDialog& dialog) {
            for (const Step& step : c.steps) {
                const QFont now = dialog.currentFont();
                Pick(dialog, step.family ? now.family() : now.styleName(), QString::fromUtf8(step.entry));
            }
            shown = dialog.currentFont().styleName();
        });
        ASSERT_EQ(run.result, IDOK);
        EXPECT_EQ(shown.toStdString(), c.shown) << "the dialog shows another style";
        EXPECT_EQ(Describe(run.format), Describe(Format(c.givenFace, c.givenEffects, 12)));
        if (HasFailure())
            return;
    }
}

// A family picked in the dialog is the family the format draws (and the settings page names) and the one the dialog
// opens on again, however long its name: the dialog offers no family whose name a face cannot hold, and a way to one
// that passes over the list (typing its name, a list filled anew) ends on a family the face can name. A name that
// just fits is offered.
TEST(FontDialog, FamilyPickedIsDrawnAndOpenedOnAgainHoweverLongItsName) {
    // The installed families whose names fill a face or overflow it.
    std::vector<QString> families;
    for (const QString& family : QFontDatabase::families()) {
        if (family.toStdWString().size() >= LF_FACESIZE - 1)
            families.push_back(family);
    }
    const auto overflows = [](const QString& family) { return family.toStdWString().size() > LF_FACESIZE - 1; };
    ASSERT_TRUE(std::any_of(families.begin(), families.end(), overflows))
        << "no installed family's name is longer than a face holds (fonts-noto-core has some: run scripts/setup)";
    ASSERT_FALSE(std::all_of(families.begin(), families.end(), overflows))
        << "no installed family's name fills a face exactly (fonts-noto-core has some: run scripts/setup)";

    // How the person goes for the family: a click on it where it is shown, else typing its name in the list; or
    // the dialog is told to show it, which fills its list anew.
    for (const bool told : {false, true}) {
        for (const QString& family : families) {
            SCOPED_TRACE(family.toStdString() + (told ? " (told)" : " (picked)"));
            const CHARFORMATW format = Format(L"DejaVu Sans", 0, 12);
            bool offered = false;
            QString shown;
            const DialogRun run = RunDialog(format, [&](QFontDialog& dialog) {
                QListView* list = FamilyList(dialog);
                ASSERT_NE(list, nullptr);
                if (told) {
                    dialog.setCurrentFont(QFont(family, 12));
                } else if (Offers(*list, family)) {
                    const auto* model = static_cast<QStringListModel*>(list->model());
                    list->setCurrentIndex(model->index(model->stringList().indexOf(family)));
                } else {
                    list->setFocus();
                    list->keyboardSearch(family);
                }
                offered = Offers(*list, family);
                shown = dialog.currentFont().family();
            });
            ASSERT_EQ(run.result, IDOK);
            if (!overflows(family))
                EXPECT_TRUE(offered) << "a family whose name a face holds is not offered";
            if (offered)
                EXPECT_EQ(shown.toStdString(), family.toStdString()) << "the dialog does not show the family picked";
            EXPECT_EQ(QString::fromStdWString(platform::FontFamilyInUse(Face(run.format))).toStdString(),
                      shown.toStdString())
                << "the face given draws another family than the dialog showed";
            const DialogRun again = RunDialog(run.format, nullptr);
            EXPECT_EQ(again.family.toStdString(), shown.toStdString()) << "opened again on another family";
            if (HasFailure())
                return;
        }
    }

    // A face that names such a family by a shorter name of the font's own opens on that family, which stays in the
    // list, and OK gives the face back.
    bool offered = false;
    const DialogRun run = RunDialog(Format(L"Noto Sans InsParthi", 0, 12), [&](QFontDialog& dialog) {
        QListView* list = FamilyList(dialog);
        offered = list && Offers(*list, dialog.currentFont().family());
    });
    ASSERT_EQ(run.family.toStdString(), "Noto Sans Inscriptional Parthian") << "fonts-noto-core: run scripts/setup";
    EXPECT_TRUE(offered) << "the family the dialog opened on is not in its list";
    EXPECT_EQ(Face(run.format), L"Noto Sans InsParthi");
}

}  // namespace
