/*
 * Keeps a window's tooltip on the Qt widget covering its client area and stores nothing itself;
 * with no live record or client widget, setting does nothing and reading gives an empty string.
 */
#include "platform/windows/WindowToolTip.h"

#include <QWidget>

#include "platform/windows/WindowInternal.h"
#include "platform/windows/WindowWidgets.h"

namespace platform {

void SetWindowToolTip(HWND hwnd, const std::wstring& text, int showMs) {
    detail::WindowRecord* rec = detail::FindLive(hwnd);
    if (!rec || !rec->clientWidget)
        return;
    rec->clientWidget->setToolTip(QString::fromStdWString(text));
    rec->clientWidget->setToolTipDuration(showMs);
}

std::wstring GetWindowToolTip(HWND hwnd) {
    detail::WindowRecord* rec = detail::FindLive(hwnd);
    return rec && rec->clientWidget ? rec->clientWidget->toolTip().toStdWString() : std::wstring();
}

}  // namespace platform
