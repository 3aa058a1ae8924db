#include "platform/system/Sound.h"

#include <QAudioDevice>
#include <QCoreApplication>
#include <QFileInfo>
#include <QMediaDevices>
#include <QSoundEffect>
#include <QPointer>
#include <QUrl>

namespace {

// One effect for the program, as the desktop plays one such sound at a time; it goes with the application (and a
// later application gets a new one).
QSoundEffect* Effect() {
    static QPointer<QSoundEffect> effect;
    if (!effect && QCoreApplication::instance())
        effect = new QSoundEffect(QCoreApplication::instance());
    return effect;
}

}  // namespace

BOOL PlaySoundW(LPCWSTR sound, HMODULE, DWORD) {
    QSoundEffect* effect = Effect();
    if (!effect)
        return FALSE;
    if (!sound) {
        effect->stop();
        return TRUE;
    }
    const QString path = QString::fromWCharArray(sound);
    // A missing file or a machine without audio output plays nothing; the program keeps no log of it.
    if (!QFileInfo(path).isFile() || QMediaDevices::audioOutputs().isEmpty())
        return FALSE;
    effect->stop();
    // The effect loads the file on its own and starts once it is ready.
    effect->setSource(QUrl::fromLocalFile(path));
    effect->play();
    return TRUE;
}
