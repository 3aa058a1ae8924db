// File information and the system image lists over the freedesktop MIME database and icon theme. Every file type
// gets one index for the life of the process, as the shell's system image list does, so indexes stay valid for any
// list size asked later.
#include <QFileIconProvider>
#include <QFileInfo>
#include <QHash>
#include <QIcon>
#include <QImage>
#include <QMimeDatabase>
#include <QPainter>
#include <QPixmap>
#include <QString>

#include <algorithm>
#include <atomic>
#include <cwchar>
#include <iterator>
#include <mutex>
#include <vector>

#include "platform/system/Files.h"
#include "platform/gdi/IconInternal.h"
#include "platform/shell/Shell.h"
#include "platform/windows/WinUser.h"

namespace {

struct SystemIcons {
    std::mutex lock;
    std::vector<QIcon> icons;
    QHash<QString, int> indexByType;
};

// Kept for the whole run and never destroyed: image lists handed out may be used until the process ends.
SystemIcons& Icons() {
    static SystemIcons* icons = new SystemIcons;
    return *icons;
}

QString ToQString(LPCWSTR text) {
    return text ? QString::fromWCharArray(text) : QString();
}

void CopyText(const QString& text, WCHAR* target, std::size_t capacity) {
    const std::wstring wide = text.toStdWString();
    const std::size_t n = std::min(wide.size(), capacity - 1);
    std::wmemcpy(target, wide.data(), n);
    target[n] = L'\0';
}

struct FileType {
    QMimeType mime;
    bool folder = false;
};

// The type of a path: by its name alone, or (for a file that is there) by its content and name.
FileType TypeOf(const QString& path, bool folder, bool readContent) {
    QMimeDatabase db;
    FileType type;
    type.folder = folder;
    if (folder)
        type.mime = db.mimeTypeForName(QStringLiteral("inode/directory"));
    else if (readContent)
        type.mime = db.mimeTypeForFile(QFileInfo(path));
    else
        type.mime = db.mimeTypeForFile(path, QMimeDatabase::MatchExtension);
    return type;
}

// The theme's icon of the type, else the generic file or folder icon of Qt's file icon provider.
QIcon IconOf(const FileType& type) {
    QIcon icon = QIcon::fromTheme(type.mime.iconName());
    if (icon.isNull())
        icon = QIcon::fromTheme(type.mime.genericIconName());
    if (icon.isNull()) {
        QFileIconProvider provider;
        icon = provider.icon(type.folder ? QAbstractFileIconProvider::Folder : QAbstractFileIconProvider::File);
    }
    return icon;
}

int IndexOf(const FileType& type) {
    SystemIcons& icons = Icons();
    const QString key = type.folder ? QStringLiteral("inode/directory") : type.mime.name();
    std::lock_guard<std::mutex> guard(icons.lock);
    auto it = icons.indexByType.constFind(key);
    if (it != icons.indexByType.constEnd())
        return it.value();
    const QIcon icon = IconOf(type);
    if (icon.isNull())
        return -1;
    icons.icons.push_back(icon);
    const int index = int(icons.icons.size()) - 1;
    icons.indexByType.insert(key, index);
    return index;
}

// The icon drawn at exactly size x size pixels: a smaller picture is scaled up, keeping its proportions, centred.
QImage Render(const QIcon& icon, int size) {
    QImage picture = icon.pixmap(QSize(size, size), 1.0).toImage();
    if (picture.isNull())
        return QImage();
    if (picture.width() == size && picture.height() == size)
        return picture.convertToFormat(QImage::Format_ARGB32);
    picture = picture.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QImage canvas(size, size, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    painter.drawImage((size - picture.width()) / 2, (size - picture.height()) / 2, picture);
    painter.end();
    return canvas.convertToFormat(QImage::Format_ARGB32);
}

HICON NewIcon(const QIcon& icon, int size) {
    const QImage picture = Render(icon, size);
    return picture.isNull() ? nullptr : platform::detail::CreateIconFromImage(picture);
}

int ListIconSize(int imageList) {
    switch (imageList) {
        case SHIL_LARGE:
            return 32;
        case SHIL_SMALL:
        case SHIL_SYSSMALL:
            return 16;
        case SHIL_EXTRALARGE:
            return 48;
        case SHIL_JUMBO:
            return 256;
        default:
            return 0;
    }
}

class SystemImageList : public IImageList {
public:
    explicit SystemImageList(int size) : size_(size) {}

    HRESULT QueryInterface(REFIID riid, void** object) override {
        if (!object)
            return E_POINTER;
        if (riid == IID_IUnknown || riid == IID_IImageList) {
            AddRef();
            *object = static_cast<IImageList*>(this);
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++refs_; }
    ULONG Release() override {
        const ULONG left = --refs_;
        if (left == 0)
            delete this;
        return left;
    }

    HRESULT GetIcon(int index, UINT, HICON* icon) override {
        if (!icon)
            return E_POINTER;
        *icon = nullptr;
        QIcon picture;
        {
            SystemIcons& icons = Icons();
            std::lock_guard<std::mutex> guard(icons.lock);
            if (index < 0 || index >= int(icons.icons.size()))
                return E_INVALIDARG;
            picture = icons.icons[std::size_t(index)];
        }
        // The lists draw with their alpha whatever the flags ask: ILD_TRANSPARENT is how they look anyway.
        *icon = NewIcon(picture, size_);
        return *icon ? S_OK : E_FAIL;
    }
    HRESULT GetImageCount(int* count) override {
        if (!count)
            return E_POINTER;
        SystemIcons& icons = Icons();
        std::lock_guard<std::mutex> guard(icons.lock);
        *count = int(icons.icons.size());
        return S_OK;
    }
    HRESULT GetIconSize(int* cx, int* cy) override {
        if (!cx || !cy)
            return E_POINTER;
        *cx = *cy = size_;
        return S_OK;
    }

private:
    ~SystemImageList() override = default;
    int size_;
    std::atomic<ULONG> refs_{1};
};

}  // namespace

DWORD_PTR SHGetFileInfoW(LPCWSTR path, DWORD fileAttributes, SHFILEINFOW* info, UINT infoSize, UINT flags) {
    if (!path || !*path || (info && infoSize < sizeof(SHFILEINFOW)))
        return 0;
    const QString name = ToQString(path);
    const bool byName = (flags & SHGFI_USEFILEATTRIBUTES) != 0;
    bool folder = false;
    if (byName) {
        folder = (fileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    } else {
        const QFileInfo file(name);
        if (!file.exists())
            return 0;
        folder = file.isDir();
    }
    const FileType type = TypeOf(name, folder, !byName);

    SHFILEINFOW result{};
    DWORD_PTR answer = 1;
    if (flags & SHGFI_SYSICONINDEX) {
        result.iIcon = IndexOf(type);
        if (result.iIcon < 0)
            return 0;
        // The value stands for the system image list; any non-zero value says the index is good.
        answer = DWORD_PTR(result.iIcon) + 1;
    }
    if (flags & SHGFI_ICON) {
        result.hIcon = NewIcon(IconOf(type), (flags & SHGFI_SMALLICON) ? 16 : 32);
        if (!result.hIcon)
            return 0;
    }
    if (flags & SHGFI_TYPENAME)
        CopyText(type.mime.comment(), result.szTypeName, std::size(result.szTypeName));
    if (flags & SHGFI_DISPLAYNAME)
        CopyText(QFileInfo(name).fileName(), result.szDisplayName, std::size(result.szDisplayName));
    if (info)
        *info = result;
    else if (result.hIcon)
        DestroyIcon(result.hIcon);
    return answer;
}

HRESULT SHGetImageList(int imageList, REFIID riid, void** list) {
    if (!list)
        return E_POINTER;
    *list = nullptr;
    const int size = ListIconSize(imageList);
    if (size == 0)
        return E_INVALIDARG;
    auto* images = new SystemImageList(size);
    const HRESULT hr = images->QueryInterface(riid, list);
    images->Release();
    return hr;
}
