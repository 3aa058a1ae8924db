// What the process sets up before the Qt application object exists.
#include <QCoreApplication>
#include <QGuiApplication>

void AfxPrepareApplication(int&, char**) {
    // Window geometry is in device pixels, as the program's layouts assume.
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::Round);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && !qEnvironmentVariableIsEmpty("DISPLAY")) {
        // Placement, snapping and bringing windows forward need X11 (XWayland under Wayland).
        qputenv("QT_QPA_PLATFORM", "xcb");
    }
}
