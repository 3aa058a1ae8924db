// Bubble markup as another person could send it: the bytes (after a first byte of choices) are a block of markup
// that is parsed, laid out at two widths, painted into a memory bitmap and hit-tested at points taken from the
// choices; nothing may crash or trip a sanitizer, and every run must stay inside the caps markup is allowed. A block
// keeps 1,200 units, so inputs up to a few thousand bytes reach every cap; each must finish within the fuzzer's time
// budget (see CMakeLists.txt), so a message that is slow to parse, lay out or paint is a finding too.
#include <QDir>
#include <QFile>
#include <QImage>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "bubbles/BubbleItem.h"
#include "bubbles/BubbleMarkup.h"
#include "bubbles/VorbelListCtrl.h"
#include "core/FileIcon.h"
#include "platform/windows/Afx.h"

namespace {

struct Fixture {
    Fixture() {
        // Pictures the seeds name; the folder is the only one pictures may come from.
        const QString folder = QDir::tempPath() + "/vorbel-fuzz-bubbles";
        QDir().mkpath(folder);
        QImage wide(200, 100, QImage::Format_ARGB32);
        wide.fill(0xFF3070C0);
        wide.save(folder + "/a.png", "PNG");
        QImage small(40, 30, QImage::Format_ARGB32);
        small.fill(0xFFC07030);
        small.save(folder + "/b.png", "PNG");
        small.save(folder + "/e.png", "PNG");
        // A large picture, shown at a small fraction of its size.
        if (!QFile::exists(folder + "/big.png")) {
            QImage big(2000, 2000, QImage::Format_RGB32);
            big.fill(0xFF60A040);
            big.save(folder + "/big.png", "PNG");
        }
        SetBubblePictureFolders({CString((folder + "/").toStdWString().c_str())});
        CVorbelListCtrl::RegisterEmoticon(L"(smile)", CString((folder + "/e.png").toStdWString().c_str()));
        dc.CreateCompatibleDC(nullptr);
        bitmap.CreateBitmap(320, 240, 1, 32, nullptr);
        dc.SelectObject(&bitmap);
        font.CreateFont(-12, 0, 0, 0, 400, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, L"dotum");
        dc.SelectObject(&font);
        // The first look-up of a file type's icon reads the whole type database, a one-time cost that would
        // otherwise count against the first input's time budget.
        HICON icon = nullptr;
        int iconSize = 0;
        if (GetFileIcon(L"file.txt", &icon, &iconSize))
            ::DestroyIcon(icon);
    }
    CDC dc;
    CBitmap bitmap;
    CFont font;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Fixture fixture;
    if (size < 4)
        return 0;
    const std::uint8_t choices = data[0];
    const int widths[2] = {20 + data[1] % 300, 1 + data[2] % 80};
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data + 3), static_cast<qsizetype>(size - 3));
    CBubbleTextBlock block;
    block.SetDefaultWeight(400);
    block.SetAlignment((choices & 1) ? 2 : 0);
    block.m_markup = (choices & 2) ? 0 : 1;
    block.m_selectable = 1;
    block.SetProgressValue(choices);
    block.SetText(text.toStdWString());
    for (int width : widths) {
        CRect rect(0, 0, width, 0);
        int selection = 0;
        block.Render(&fixture.dc, &rect, &selection, 0, 1, CPoint(width / 3, 5), CPoint(width, 40));
        for (const tagBubbleRun& run : block.Runs()) {
            const tagBubbleStyle& style = block.StyleOf(run);
            if (style.IsObject() && (run.rect.Height() > kMaxBubbleObjectHeight ||
                                     (style.isImage && run.rect.Width() > std::max(width, 70))))
                std::abort();
        }
        rect = CRect(0, 0, width, 240);
        selection = 0;
        block.Render(&fixture.dc, &rect, &selection, 0, 0, CPoint(1, 1), CPoint(width / 2, 20));
        std::wstring command;
        for (int i = 0; i < 8; ++i) {
            const int x = (choices * 37 + i * 53) % (width + 10) - 5;
            const int y = (choices * 11 + i * 29) % 260 - 10;
            block.HitTestHover(x, y);
            block.HitTestCommand(&command, x, y);
        }
        block.GetSelectedText();
    }
    return 0;
}
