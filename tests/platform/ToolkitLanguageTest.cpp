// The toolkit's own texts follow the program's language once its translations are loaded: the file dialog's labels
// and buttons and the edit menus read Korean, and going back gives the toolkit's English again.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>

#include "platform/system/ToolkitLanguage.h"

namespace {

struct DialogTexts {
    QString lookIn;
    QStringList buttons;
};

DialogTexts OpenDialogTexts() {
    QFileDialog dialog;
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    DialogTexts texts;
    if (auto* label = dialog.findChild<QLabel*>(QStringLiteral("lookInLabel")))
        texts.lookIn = label->text();
    if (auto* box = dialog.findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"))) {
        for (QAbstractButton* button : box->buttons())
            texts.buttons << button->text();
    }
    return texts;
}

}  // namespace

TEST(ToolkitLanguage, KoreanTranslationsReachTheFileDialogAndTheEditMenusUntilTakenBack) {
    ASSERT_TRUE(platform::LoadToolkitTranslations(L"ko"));
    const DialogTexts korean = OpenDialogTexts();
    EXPECT_EQ(korean.lookIn, QStringLiteral("다음에서 찾기:"));
    EXPECT_TRUE(korean.buttons.contains(QStringLiteral("열기(&O)"))) << korean.buttons.join(',').toStdString();
    EXPECT_TRUE(korean.buttons.contains(QStringLiteral("취소"))) << korean.buttons.join(',').toStdString();
    EXPECT_EQ(QCoreApplication::translate("QLineEdit", "&Copy"), QStringLiteral("복사(&C)"));

    // A language the distribution has no texts for keeps what was loaded.
    EXPECT_FALSE(platform::LoadToolkitTranslations(L"zz"));
    EXPECT_EQ(QCoreApplication::translate("QLineEdit", "&Copy"), QStringLiteral("복사(&C)"));

    EXPECT_FALSE(platform::LoadToolkitTranslations(L""));
    const DialogTexts english = OpenDialogTexts();
    EXPECT_EQ(english.lookIn, QStringLiteral("Look in:"));
    EXPECT_TRUE(english.buttons.contains(QStringLiteral("Cancel"))) << english.buttons.join(',').toStdString();
}
