// The capture window keeps the latest frame of its device and paints it; saving writes that frame. The desktop's
// cameras deliver frames through Qt Multimedia's capture session on its own threads; they reach the window through
// a receiver object on the GUI thread, which goes with the connection, so no frame arrives after a disconnect.
#include "platform/windows/VideoCapture.h"

#include <QCamera>
#include <QCameraDevice>
#include <QImage>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QObject>
#include <QPainter>
#include <QVideoFrame>
#include <QVideoSink>

#include <algorithm>
#include <memory>
#include <mutex>
#include <optional>

#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiInternal.h"
#include "platform/windows/WinUser.h"
#include "platform/windows/WindowInternal.h"

namespace platform::detail {
// Implements a video capture window that is driven by WM_CAP_ messages. Each window owns a
// CaptureState, whose pointer sits in the window's extra bytes from WM_NCCREATE to WM_NCDESTROY.
// Connecting takes a device from the fake list if one is set, otherwise a Qt camera, and the
// resulting frames go into the state, where painting and saving find them. A device of -1 means
// not connected, and the messages that need a driver then fail. The fake list is shared by all
// windows and guarded by a mutex.
void RegisterBuiltInClass(const wchar_t* name, WNDPROC proc, UINT style, HCURSOR cursor, HBRUSH background,
                          int wndExtra);
}

namespace {

constexpr wchar_t kClassName[] = L"VorbelCaptureWindow";
// Byte offset of the state pointer in the extra bytes that the class registration reserves.
constexpr int kStateSlot = 0;
// Valid driver indexes are 0 to 9, however many cameras there are.
constexpr WORD kMaxDrivers = 10;

std::mutex g_devicesLock;
// No value means real cameras; an empty list means fakes are in force and there is no device.
std::optional<std::vector<platform::FakeCaptureDevice>> g_fakeDevices;

// What one capture window holds while a driver is connected.
struct CaptureState {
    int device = -1;
    // Preview and scale survive a disconnect, so a window that connects again keeps showing frames
    // the way it did before.
    bool preview = false;
    bool scale = false;
    // Null until a first frame arrives. A camera replaces it with each readable frame, a fake
    // device sets it once on connecting.
    QImage frame;
    // Declared so that the receiver goes first (no frame is handed over after it), then the session, then what the
    // session uses.
    std::unique_ptr<QCamera> camera;
    std::unique_ptr<QVideoSink> sink;
    std::unique_ptr<QMediaCaptureSession> session;
    std::unique_ptr<QObject> receiver;
};

// Null before WM_NCCREATE has stored the state and after WM_NCDESTROY has cleared it.
CaptureState* StateOf(HWND hwnd) {
    return reinterpret_cast<CaptureState*>(::GetWindowLongPtrW(hwnd, kStateSlot));
}

// Returns a copy, so the lock is not held while the caller uses it. An empty result has two
// meanings that faked tells apart: real cameras are in use, or the fake list has no such index.
std::optional<platform::FakeCaptureDevice> FakeDevice(WORD index, bool& faked) {
    std::lock_guard lock(g_devicesLock);
    faked = g_fakeDevices.has_value();
    if (!faked || index >= g_fakeDevices->size())
        return std::nullopt;
    return (*g_fakeDevices)[index];
}

// The order matters: the receiver goes first and takes the frame connection with it, then the
// camera stops, and the session goes before the sink and camera it refers to. Also fine on a state
// that was never connected.
void Disconnect(CaptureState& state) {
    state.receiver.reset();
    if (state.camera)
        state.camera->stop();
    state.session.reset();
    state.sink.reset();
    state.camera.reset();
    state.frame = QImage();
    state.device = -1;
}

// On failure it may leave the camera, session and receiver in place; Connect clears them with
// Disconnect.
bool ConnectCamera(HWND hwnd, CaptureState& state, int index) {
    const QList<QCameraDevice> cameras = QMediaDevices::videoInputs();
    if (index < 0 || index >= cameras.size())
        return false;
    state.camera = std::make_unique<QCamera>(cameras[index]);
    state.sink = std::make_unique<QVideoSink>();
    state.session = std::make_unique<QMediaCaptureSession>();
    state.receiver = std::make_unique<QObject>();
    state.session->setCamera(state.camera.get());
    state.session->setVideoSink(state.sink.get());
    // The receiver is the context object, so the handler runs on its thread and ends with it. The
    // handler captures the window handle rather than the state and looks the state up for each
    // frame.
    QObject::connect(state.sink.get(), &QVideoSink::videoFrameChanged, state.receiver.get(),
                     [hwnd](const QVideoFrame& frame) {
                         CaptureState* s = StateOf(hwnd);
                         if (!s || !s->receiver)
                             return;
                         QImage image = frame.toImage();
                         // A frame that can't be converted is dropped and the previous picture
                         // stays.
                         if (image.isNull())
                             return;
                         s->frame = std::move(image);
                         // The frame is stored even without preview, so it can still be saved;
                         // only the repaint is left out.
                         if (s->preview)
                             ::InvalidateRect(hwnd, nullptr, FALSE);
                     });
    // A camera another program holds reports its failure here or later; later ones leave the window without frames.
    state.camera->start();
    return state.camera->error() == QCamera::NoError;
}

// The old device is released first, so a failed attempt leaves the window disconnected rather than
// on its former device.
BOOL Connect(HWND hwnd, CaptureState& state, int index) {
    Disconnect(state);
    if (index < 0 || index >= kMaxDrivers)
        return FALSE;
    bool faked = false;
    if (const auto fake = FakeDevice(static_cast<WORD>(index), faked)) {
        if (!fake->opens)
            return FALSE;
        // Negative sizes count as 0, and the product is formed in size_t; 640 by 480 gives 307200.
        const std::size_t pixels = static_cast<std::size_t>(std::max(fake->width, 0)) * std::max(fake->height, 0);
        // A picture with fewer pixels than its size promises is not read; the device then connects
        // without a frame.
        if (pixels > 0 && fake->picture.size() >= pixels) {
            QImage picture(reinterpret_cast<const uchar*>(fake->picture.data()), fake->width, fake->height,
                           fake->width * 4, QImage::Format_ARGB32);
            // The QImage only wraps the pixels of the local fake, which vanish at the end of this
            // block, so the state needs a deep copy.
            state.frame = picture.copy();
        }
        state.device = index;
        return TRUE;
    }
    // While fakes are in force, a missing index fails here without trying a real camera.
    if (faked || !ConnectCamera(hwnd, state, index)) {
        Disconnect(state);
        return FALSE;
    }
    state.device = index;
    return TRUE;
}

// Writes the latest frame as a device-independent bitmap file; FALSE when there is no frame or it cannot be written.
BOOL SaveFrame(const CaptureState& state, LPCWSTR path) {
    if (state.device < 0 || state.frame.isNull() || !path || !*path)
        return FALSE;
    // Drops the alpha channel, so the file holds plain colours.
    const QImage opaque = state.frame.convertToFormat(QImage::Format_RGB32);
    // The format is named explicitly, so the extension of the path has no influence.
    return opaque.save(QString::fromWCharArray(path), "BMP") ? TRUE : FALSE;
}

void Paint(HWND hwnd) {
    PAINTSTRUCT ps;
    HDC dc = ::BeginPaint(hwnd, &ps);
    CaptureState* state = StateOf(hwnd);
    RECT client{};
    ::GetClientRect(hwnd, &client);
    ::FillRect(dc, &client, static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH)));
    // The client area is already black here, so without preview or a frame it stays black, as does
    // the margin around a small picture.
    if (dc && state && state->preview && !state->frame.isNull()) {
        if (QPainter* painter = platform::detail::PainterFor(dc)) {
            // Scaling stretches the frame to the client area without keeping its proportions.
            // Otherwise it is drawn at its own size from the top left: of a 640 by 480 frame, a
            // 320 by 240 window shows the upper left quarter.
            const QRect target =
                state->scale ? QRect(0, 0, client.right, client.bottom) : QRect(QPoint(0, 0), state->frame.size());
            painter->setRenderHint(QPainter::SmoothPixmapTransform, true);
            painter->drawImage(target, state->frame);
            platform::detail::MarkDrawn(dc, QRect(0, 0, client.right, client.bottom));
        }
    }
    ::EndPaint(hwnd, &ps);
}

LRESULT CALLBACK CaptureProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    CaptureState* state = StateOf(hwnd);
    switch (message) {
        case WM_NCCREATE:
            ::SetWindowLongPtrW(hwnd, kStateSlot, reinterpret_cast<LONG_PTR>(new CaptureState));
            // Goes on to DefWindowProcW, whose result decides whether the creation continues.
            break;
        case WM_NCDESTROY:
            if (state) {
                // Disconnect comes before the slot is cleared and the state deleted, so no frame
                // handler can meet a deleted state.
                Disconnect(*state);
                ::SetWindowLongPtrW(hwnd, kStateSlot, 0);
                delete state;
            }
            break;
        case WM_ERASEBKGND:
            // Reports the background as erased, since Paint fills the whole client area itself;
            // erasing as well would flicker.
            return 1;
        case WM_PAINT:
            Paint(hwnd);
            return 0;
        case WM_CAP_DRIVER_CONNECT:
            return state ? Connect(hwnd, *state, static_cast<int>(wParam)) : FALSE;
        case WM_CAP_DRIVER_DISCONNECT:
            if (!state || state->device < 0)
                return FALSE;
            Disconnect(*state);
            ::InvalidateRect(hwnd, nullptr, FALSE);
            return TRUE;
        case WM_CAP_SET_PREVIEW:
        case WM_CAP_SET_SCALE:
            if (!state || state->device < 0)
                return FALSE;
            (message == WM_CAP_SET_PREVIEW ? state->preview : state->scale) = wParam != 0;
            ::InvalidateRect(hwnd, nullptr, FALSE);
            return TRUE;
        // Frames are shown as they come; there is no overlay hardware to switch to.
        case WM_CAP_SET_PREVIEWRATE:
            return state && state->device >= 0;
        case WM_CAP_SET_OVERLAY:
            return FALSE;
        case WM_CAP_DRIVER_GET_CAPS: {
            auto* caps = reinterpret_cast<CAPDRIVERCAPS*>(lParam);
            // wParam is the size of the caller's buffer, which must hold the whole structure.
            if (!state || state->device < 0 || !caps || wParam < sizeof(CAPDRIVERCAPS))
                return FALSE;
            *caps = CAPDRIVERCAPS{};
            caps->wDeviceIndex = static_cast<UINT>(state->device);
            caps->fCaptureInitialized = TRUE;
            return TRUE;
        }
        case WM_CAP_FILE_SAVEDIBW:
            return state ? SaveFrame(*state, reinterpret_cast<LPCWSTR>(lParam)) : FALSE;
        default:
            break;
    }
    return ::DefWindowProcW(hwnd, message, wParam, lParam);
}

}  // namespace

// Succeeds exactly when a device with this index exists; without a name buffer it is a plain test
// for that.
BOOL capGetDriverDescriptionW(WORD index, LPWSTR name, int nameChars, LPWSTR version, int versionChars) {
    // Emptied before the first return, so the caller finds a terminated string even on failure.
    if (version && versionChars > 0)
        version[0] = L'\0';
    if (index >= kMaxDrivers)
        return FALSE;
    std::wstring description;
    bool faked = false;
    if (const auto fake = FakeDevice(index, faked)) {
        description = fake->description;
    } else if (faked) {
        return FALSE;
    } else {
        const QList<QCameraDevice> cameras = QMediaDevices::videoInputs();
        if (index >= cameras.size())
            return FALSE;
        description = cameras[index].description().toStdWString();
    }
    if (name && nameChars > 0) {
        // One place is kept for the terminator, which copy does not write: with nameChars 5,
        // "Camera" becomes "Came".
        const std::size_t n = std::min<std::size_t>(description.size(), static_cast<std::size_t>(nameChars - 1));
        description.copy(name, n);
        name[n] = L'\0';
    }
    return TRUE;
}

HWND capCreateCaptureWindowW(LPCWSTR title, DWORD style, int x, int y, int width, int height, HWND parent, int id) {
    if (!parent || !::IsWindow(parent))
        return nullptr;
    // The initialiser of a static runs once, so the class is registered on the first call and
    // before any window is created.
    static const bool registered = [] {
        platform::detail::RegisterBuiltInClass(kClassName, &CaptureProc, 0, ::LoadCursorW(nullptr, IDC_ARROW), nullptr,
                                               sizeof(LONG_PTR));
        return true;
    }();
    (void)registered;
    // For a child window the menu parameter carries the control id.
    return ::CreateWindowExW(0, kClassName, title ? title : L"", style, x, y, width, height, parent,
                             reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
}

namespace platform {

// Affects later connections and descriptions; a window already connected keeps its device. An
// empty list hides the real cameras too.
void SetFakeCaptureDevices(std::vector<FakeCaptureDevice> devices) {
    std::lock_guard lock(g_devicesLock);
    g_fakeDevices = std::move(devices);
}

// Removes the list altogether, which brings the real cameras back.
void ResetCaptureDevices() {
    std::lock_guard lock(g_devicesLock);
    g_fakeDevices.reset();
}

}  // namespace platform
