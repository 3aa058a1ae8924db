// What the process sets up before the Qt application object exists.
#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>

#include "platform/windows/Application.h"

void platform::KeepOffUnstartedSessionBus() {
    if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        return;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QFileInfo::exists(runtime + QStringLiteral("/bus")))
        return;
    qputenv("DBUS_SESSION_BUS_ADDRESS", "disabled:");
}

void AfxPrepareApplication(int&, char**) {
    // Window geometry is in device pixels, as the program's layouts assume.
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::Round);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && !qEnvironmentVariableIsEmpty("DISPLAY")) {
        // Placement, snapping and bringing windows forward need X11 (XWayland under Wayland).
        qputenv("QT_QPA_PLATFORM", "xcb");
    }
    platform::KeepOffUnstartedSessionBus();
}
