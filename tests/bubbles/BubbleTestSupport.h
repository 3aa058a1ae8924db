// Helpers of the bubble tests: a memory device context with a known font, blocks of markup laid out in it and
// described as readable text, drawings compared with the toolkit's and selections read from them, a private picture
// folder with pictures drawn for the test, and a parent window that records the bubble list's notifications.
#pragma once

#include <QFont>
#include <QGlyphRun>
#include <QImage>
#include <QRawFont>
#include <QString>
#include <QTextLayout>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "bubbles/BubbleItem.h"
#include "bubbles/BubbleMarkup.h"
#include "bubbles/VorbelListCtrl.h"
#include "platform/base/TextBoundaries.h"
#include "platform/gdi/GdiInternal.h"
#include "platform/windows/Afx.h"
#include "tests/support/TempHome.h"

namespace bubble_testing {

// A memory DC, 800 x 600 unless told otherwise, with the 12-pixel "dotum" face or the given face and pixel height
// selected.
class MemoryDc {
public:
    explicit MemoryDc(const wchar_t* face = L"dotum", int pixels = 12, int width = 800, int height = 600)
        : m_face(face), m_pixels(pixels) {
        m_dc.CreateCompatibleDC(nullptr);
        m_bitmap.CreateBitmap(width, height, 1, 32, nullptr);
        m_oldBitmap = m_dc.SelectObject(&m_bitmap);
        m_font.CreateFont(-pixels, 0, 0, 0, 400, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, face);
        m_oldFont = m_dc.SelectObject(&m_font);
    }
    ~MemoryDc() {
        m_dc.SelectObject(m_oldFont);
        m_dc.SelectObject(m_oldBitmap);
    }
    CDC* operator->() { return &m_dc; }
    CDC* Get() { return &m_dc; }
    // What has been drawn, and the selected font as the toolkit's.
    QImage Image() const { return Drawn().copy(); }
    // What has been drawn, without a copy: it changes with the next drawing.
    const QImage& Drawn() const { return platform::detail::BitmapOf(static_cast<HBITMAP>(m_bitmap.m_hObject))->image; }
    QFont Font() const { return platform::detail::FontOf(static_cast<HFONT>(m_font.m_hObject))->font; }
    // The selected face at its size in another weight, as the toolkit's font.
    QFont Font(int weight) const {
        CFont font;
        font.CreateFont(-m_pixels, 0, 0, 0, weight, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, m_face.c_str());
        return platform::detail::FontOf(static_cast<HFONT>(font.m_hObject))->font;
    }
    // Extent of a text in the selected font, or in the same font made bold or italic.
    CSize Extent(const std::wstring& text, int weight = 400, bool italic = false) {
        CFont font;
        font.CreateFont(-m_pixels, 0, 0, 0, weight, italic, 0, 0, DEFAULT_CHARSET, 0, 0, 6, 0, m_face.c_str());
        CFont* old = m_dc.SelectObject(&font);
        const CSize size = m_dc.GetTextExtent(CString(text.c_str()));
        m_dc.SelectObject(old);
        return size;
    }

private:
    std::wstring m_face;
    int m_pixels;
    CDC m_dc;
    CBitmap m_bitmap;
    CFont m_font;
    CBitmap* m_oldBitmap = nullptr;
    CFont* m_oldFont = nullptr;
};

// The number of lines the block was laid out in.
inline int LineCount(const CBubbleTextBlock& block) {
    return block.Runs().empty() ? 0 : block.Runs().back().line;
}

// A block laid out at x 0..width (top 0) in the DC.
inline std::unique_ptr<CBubbleTextBlock> LayOut(MemoryDc& dc, const std::wstring& markup, int width = 400,
                                                int markupFlag = 1, int alignment = 0) {
    auto block = std::make_unique<CBubbleTextBlock>();
    block->SetDefaultWeight(400);
    block->SetDefaultColor(0x000000);
    block->SetAlignment(alignment);
    block->m_markup = markupFlag;
    block->SetText(markup);
    CRect rect(0, 0, width, 0);
    int selection = 0;
    block->Render(dc.Get(), &rect, &selection, 0, 1, CPoint(10000000, 10000000), CPoint(10000000, 10000000));
    return block;
}

// The block rendered at rect (its top-left corner is where the block goes) with a drag from a to b, on the DC's canvas
// made white first: the canvas (until the next drawing), and what Copy gives.
inline const QImage& RenderDrag(MemoryDc& dc, CBubbleTextBlock& block, CRect rect, CPoint a, CPoint b,
                                std::wstring* copied = nullptr) {
    dc->FillSolidRect(CRect(0, 0, dc.Drawn().width(), dc.Drawn().height()), RGB(255, 255, 255));
    int selection = 0;
    block.Render(dc.Get(), &rect, &selection, 0, 0, a, b);
    if (copied)
        *copied = block.GetSelectedText();
    return dc.Drawn();
}

// The runs as text: characters as they show, objects as [img1] [btn1] [bar] [label] [hr], emoticons as {code}.
template <class Engine>
std::wstring Visible(const Engine& engine) {
    std::wstring out;
    for (const tagBubbleRun& placed : engine.Runs()) {
        const tagBubbleStyle& run = engine.StyleOf(placed);
        if (run.isImage)
            out += L"[img" + std::to_wstring(run.imageNumber) + L"]";
        else if (run.isButton)
            out += L"[btn" + std::to_wstring(run.buttonNumber) + L"]";
        else if (run.isProgress)
            out += L"[bar]";
        else if (run.isLabel)
            out += L"[label]";
        else if (run.isRule)
            out += L"[hr]";
        else if (run.isEmoticon)
            out += L"{" + run.emoticonCode + L"}";
        else
            out += engine.TextOf(placed);
    }
    return out;
}

// One letter per run for a style field: the letter when set, '.' when not.
template <class Engine, typename Field>
std::string Mask(const Engine& engine, Field field, char letter) {
    std::string out;
    for (const tagBubbleRun& run : engine.Runs())
        out += (engine.StyleOf(run).*field) ? letter : '.';
    return out;
}

inline int Gray(QRgb p) {
    return qGray(p);
}

// Ink of one image that has no ink of the other within a pixel to either side on its row, counted both ways: a glyph
// moved by less than a pixel still matches, a letter in another place does not.
inline int UnmatchedInk(const QImage& a, const QImage& b) {
    int unmatched = 0;
    for (const auto& [one, other] : {std::pair{&a, &b}, std::pair{&b, &a}}) {
        for (int y = 0; y < one->height(); ++y) {
            for (int x = 0; x < one->width(); ++x) {
                if (Gray(one->pixel(x, y)) >= 96)
                    continue;
                bool found = false;
                for (int dx = -1; dx <= 1 && !found; ++dx) {
                    const int ox = x + dx;
                    found = ox >= 0 && ox < other->width() && Gray(other->pixel(ox, y)) < 176;
                }
                unmatched += !found;
            }
        }
    }
    return unmatched;
}

// The ink of the text as the toolkit draws it in the font from x 0 on the baseline y 0.
inline QRectF ToolkitInk(const QFont& font, const QString& text) {
    QTextLayout layout(text, font);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLineWidth(1e6);
    layout.endLayout();
    QRectF ink;
    for (const QGlyphRun& run : line.glyphRuns()) {
        const QList<quint32> glyphs = run.glyphIndexes();
        const QList<QPointF> positions = run.positions();
        for (qsizetype g = 0; g < glyphs.size(); ++g)
            ink |= run.rawFont().boundingRect(glyphs[g]).translated(positions[g] - QPointF(0, line.ascent()));
    }
    return ink;
}

// The rectangle of what is drawn on a white canvas (empty when nothing is).
inline QRect DrawnInk(const QImage& image) {
    const QImage gray = image.convertToFormat(QImage::Format_Grayscale8);
    int left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN;
    for (int y = 0; y < gray.height(); ++y) {
        const uchar* row = gray.constScanLine(y);
        for (int x = 0; x < gray.width(); ++x) {
            if (row[x] < 160) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    return left > right ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

inline int Ink(const QImage& image) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += Gray(image.pixel(x, y)) < 96;
    return n;
}

// The text's first count grapheme clusters, for each count from none to all, as the program cuts them (the toolkit's
// own finder cuts some scripts otherwise).
inline std::vector<std::wstring> ClusterPrefixes(const std::wstring& text) {
    std::vector<std::wstring> prefixes{std::wstring()};
    const std::vector<std::size_t> lengths = platform::GraphemeClusterLengths(text);
    for (std::size_t at = 0; at < text.size(); at += std::max<std::size_t>(lengths[at], 1))
        prefixes.push_back(text.substr(0, at + std::max<std::size_t>(lengths[at], 1)));
    return prefixes;
}

// Columns [first, end) and how many of them hold what was looked for: a span without gaps when count is their number.
struct Columns {
    int first = 0, end = 0, count = 0;
    bool Whole() const { return count == end - first; }
    bool operator==(const Columns&) const = default;
};

inline Columns ColumnsWhere(int width, const std::function<bool(int)>& holds) {
    Columns found{width, 0, 0};
    for (int x = 0; x < width; ++x) {
        if (!holds(x))
            continue;
        found.first = std::min(found.first, x);
        found.end = x + 1;
        ++found.count;
    }
    return found;
}

// The columns where a selection changed the drawing of the rows [top, bottom): where it shows.
inline Columns Highlighted(const QImage& plain, const QImage& selected, int top, int bottom) {
    std::vector<std::uint8_t> columns(std::size_t(plain.width()), 0);
    std::uint8_t* changed = columns.data();
    for (int y = top; y < bottom; ++y) {
        const auto* a = reinterpret_cast<const QRgb*>(plain.constScanLine(y));
        const auto* b = reinterpret_cast<const QRgb*>(selected.constScanLine(y));
        for (int x = 0; x < plain.width(); ++x)
            changed[x] |= a[x] != b[x];
    }
    return ColumnsWhere(plain.width(), [&](int x) { return changed[x] != 0; });
}

// The face the chat draws messages in, which falls back to a face of the script's own for the letters it lacks.
inline const char* const kChatFace = "dotum";

// A face's name as the DC takes it.
inline std::wstring Wide(const char* face) {
    return QString::fromLatin1(face).toStdWString();
}

inline std::string Utf8(std::wstring_view text) {
    return QString::fromStdWString(std::wstring(text)).toStdString();
}

// A private folder that the bubbles accept pictures from, with pictures drawn on demand.
class PictureFolder {
public:
    explicit PictureFolder(const std::string& name = "pictures") {
        m_folder = m_home.Data() / std::filesystem::u8path(name);
        std::filesystem::create_directories(m_folder);
        SetBubblePictureFolders({CString((Wide(m_folder) + L"/").c_str())});
    }
    ~PictureFolder() { ResetBubblePictureFolders(); }
    std::wstring Png(const std::string& name, int width, int height, QRgb color = 0xFF3070C0) {
        QImage image(width, height, QImage::Format_ARGB32);
        image.fill(color);
        const std::filesystem::path path = m_folder / std::filesystem::u8path(name);
        image.save(QString::fromStdString(path.string()), "PNG");
        return Wide(path);
    }
    std::wstring File(const std::string& name, const QByteArray& bytes) {
        const std::filesystem::path path = m_folder / std::filesystem::u8path(name);
        std::ofstream(path, std::ios::binary).write(bytes.constData(), bytes.size());
        return Wide(path);
    }
    std::wstring Path(const std::string& name) const { return Wide(m_folder / std::filesystem::u8path(name)); }
    // Paths hold UTF-8 bytes; the library's own wide conversion knows only the C locale.
    static std::wstring Wide(const std::filesystem::path& path) {
        return QString::fromStdString(path.string()).toStdWString();
    }
    const TempHome& Home() const { return m_home; }

private:
    TempHome m_home;
    std::filesystem::path m_folder;
};

// The parent of a bubble list: records the notifications and scroll reports it receives.
class ListParent : public CWnd {
public:
    ~ListParent() override {
        if (m_hWnd)
            DestroyWindow();
    }
    BOOL CreateTopLevel(const RECT& rect) {
        return CreateEx(0, AfxRegisterWndClass(CS_DBLCLKS), L"bubbles", WS_POPUP | WS_VISIBLE, rect.left, rect.top,
                        rect.right - rect.left, rect.bottom - rect.top, nullptr, nullptr);
    }
    struct Notice {
        UINT code;
        std::wstring command;
    };
    std::vector<Notice> m_notices;
    std::vector<WPARAM> m_scrolled;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_NOTIFY && lParam) {
            const auto* notify = reinterpret_cast<const tagBubbleNotify*>(lParam);
            m_notices.push_back(Notice{notify->hdr.code, notify->command ? notify->command : L""});
            return 0;
        }
        if (message == UWM_BUBBLE_SCROLLED) {
            m_scrolled.push_back(wParam);
            return 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

}  // namespace bubble_testing
