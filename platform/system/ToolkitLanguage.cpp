/*
 * Keeps at most one translator of the toolkit's texts installed, and replaces it only once its
 * successor has loaded.
 */
#include "platform/system/ToolkitLanguage.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QString>
#include <QTranslator>
#include <memory>

namespace platform {

namespace {

// The application holds only a pointer to an installed translator; the one installed here lives until replaced.
QTranslator*& Installed() {
    static QTranslator* installed = nullptr;
    return installed;
}

void RemoveInstalled() {
    if (!Installed())
        return;
    QCoreApplication::removeTranslator(Installed());
    delete Installed();
    Installed() = nullptr;
}

}  // namespace

bool LoadToolkitTranslations(const std::wstring& language) {
    if (!QCoreApplication::instance())
        return false;
    // Going back to the built-in texts also returns false, so false alone does not mean a failed
    // load.
    if (language.empty()) {
        RemoveInstalled();
        return false;
    }
    auto translator = std::make_unique<QTranslator>();
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    // For "ko" the name is qtbase_ko; a failed load returns before RemoveInstalled, leaving the
    // earlier translator working.
    if (!translator->load(QStringLiteral("qtbase_") + QString::fromStdWString(language), folder))
        return false;
    RemoveInstalled();
    Installed() = translator.release();
    return QCoreApplication::installTranslator(Installed());
}

}  // namespace platform
