#include "platform/system/Sound.h"

#include <QAudioDevice>
#include <QCoreApplication>
#include <QFileInfo>
#include <QMediaDevices>
#include <QSoundEffect>
#include <QUrl>
#include <QtDebug>

namespace {

// One effect for the program, as the desktop plays one such sound at a time; it goes with the application.
QSoundEffect* Effect() {
    static QSoundEffect* effect = nullptr;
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
    if (!QFileInfo(path).isFile()) {
        qInfo("PlaySound: no sound file %s", qUtf8Printable(path));
        return FALSE;
    }
    if (QMediaDevices::audioOutputs().isEmpty()) {
        qInfo("PlaySound: no audio output for %s", qUtf8Printable(path));
        return FALSE;
    }
    effect->stop();
    // The effect loads the file on its own and starts once it is ready.
    effect->setSource(QUrl::fromLocalFile(path));
    effect->play();
    return TRUE;
}
