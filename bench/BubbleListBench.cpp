// The bubble list with 10,000 bubbles against the same with 100: adding one more bubble, deleting the newest, giving
// a recent bubble a new text, a pointer move with a click and painting one visible screen, each printed as a ratio
// (the work should not grow with the history), and the screen's paint against the visible messages' text drawn with
// a plain QTextLayout into an image of the same size, and against the same bubbles drawn from prepared shapes and
// static text. Beside them the parse and layout of one typical message, of a full-length message, of a file label
// with a long name and of a large picture, the first against a plain QTextLayout of the same text; and the memory
// 1,000 full-length messages keep, per character and against their UTF-16 text. One step of a drag that resizes the
// window is timed as a ratio too: at the end of the history, at its first bubble and in its middle. The same message
// written in Latin, Arabic, Persian, Urdu, Hebrew, Korean, Myanmar, Khmer and Sinhala is parsed and laid out, a list
// of it resized and its screen painted, each script against the Latin one; a history of 3,000 distinct messages of each
// script is paged through, every page painted for the first time, and what such a list keeps per message is counted;
// and a 1,200-letter word without a space and messages of words never laid out before, each script against Latin.
//
// VORBEL_BENCH_ITERATIONS=N runs every benchmark for exactly N iterations: two runs with different N under an
// instruction counter give the cost of one iteration as their difference, without what setting up costs.
#include <benchmark/benchmark.h>

#include <QDir>
#include <QFont>
#include <QFontDatabase>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QStaticText>
#include <QTemporaryDir>
#include <QTextLayout>

#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <cwchar>
#include <functional>
#include <sstream>
#include <map>
#include <new>
#include <string>

#include "bench/BenchSupport.h"
#include "bench/SkinnedBenchMain.h"
#include "bubbles/BubbleItem.h"
#include "bubbles/BubbleMarkup.h"
#include "bubbles/VorbelListCtrl.h"
#include "platform/gdi/DirectShaping.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiInternal.h"
#include "platform/gdi/TextShaper.h"
#include "platform/windows/Afx.h"
#include "tests/support/SyllableChains.h"

// Every heap block of the program is counted, so a benchmark can tell what a piece of work keeps.
namespace {
std::atomic<long long> g_liveBytes{0};
std::atomic<long long> g_allocations{0};
}  // namespace

void* operator new(std::size_t size) {
    void* p = std::malloc(size ? size : 1);
    if (!p)
        throw std::bad_alloc();
    g_liveBytes += static_cast<long long>(malloc_usable_size(p));
    ++g_allocations;
    return p;
}
void* operator new[](std::size_t size) {
    return operator new(size);
}
void operator delete(void* p) noexcept {
    if (p)
        g_liveBytes -= static_cast<long long>(malloc_usable_size(p));
    std::free(p);
}
void operator delete[](void* p) noexcept {
    operator delete(p);
}
void operator delete(void* p, std::size_t) noexcept {
    operator delete(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    operator delete(p);
}

namespace {

double g_bytesPerCharacter = -1;

const std::wstring kMessage =
    L"안녕하세요! 오늘 회의는 3시에 시작합니다. 자료는 www.example.com/docs 에 올려 두었어요 "
    L"<b>꼭</b> 읽어 주세요 :)";

// A message of the longest kind a bubble keeps: 1,200 characters of ordinary chat text.
std::wstring LongMessage(int i) {
    std::wstring text;
    while (text.size() < 1200)
        text += kMessage + std::to_wstring(i) + L" ";
    text.resize(1200);
    return text;
}

// One chat message in several scripts, of about the same length; the first is Latin. Myanmar, Khmer and Sinhala
// are scripts whose shaping reaches across grapheme clusters: kinzi and stacked consonants, subscript consonants,
// and conjuncts made with a zero width joiner ("\u0DC1\u0DCA\u200D\u0DBB\u0DD3").
const wchar_t* const kScriptMessages[] = {
    L"Hello! Today's meeting starts at three. I put the papers in the shared folder, please read them first :)",
    L"\u0645\u0631\u062D\u0628\u0627! \u064A\u0628\u062F\u0623 \u0627\u062C\u062A\u0645\u0627\u0639 "
    L"\u0627\u0644\u064A\u0648\u0645 \u0641\u064A \u0627\u0644\u0633\u0627\u0639\u0629 "
    L"\u0627\u0644\u062B\u0627\u0644\u062B\u0629. \u0648\u0636\u0639\u062A "
    L"\u0627\u0644\u0623\u0648\u0631\u0627\u0642 \u0641\u064A \u0627\u0644\u0645\u062C\u0644\u062F "
    L"\u0627\u0644\u0645\u0634\u062A\u0631\u0643\u060C \u064A\u0631\u062C\u0649 "
    L"\u0642\u0631\u0627\u0621\u062A\u0647\u0627 \u0623\u0648\u0644\u0627 :)",
    L"\u0633\u0644\u0627\u0645! \u062C\u0644\u0633\u0647 \u0627\u0645\u0631\u0648\u0632 "
    L"\u0633\u0627\u0639\u062A \u0633\u0647 \u0634\u0631\u0648\u0639 \u0645\u06CC\u200C\u0634\u0648\u062F. "
    L"\u0645\u062F\u0627\u0631\u06A9 \u0631\u0627 \u062F\u0631 \u067E\u0648\u0634\u0647 "
    L"\u0645\u0634\u062A\u0631\u06A9 \u06AF\u0630\u0627\u0634\u062A\u0645\u060C \u0644\u0637\u0641\u0627 "
    L"\u0627\u0648\u0644 \u0622\u0646\u0647\u0627 \u0631\u0627 \u0628\u062E\u0648\u0627\u0646\u06CC\u062F :)",
    L"\u0622\u062C \u06A9\u06CC \u0645\u06CC\u0679\u0646\u06AF \u062A\u06CC\u0646 \u0628\u062C\u06D2 "
    L"\u0634\u0631\u0648\u0639 \u06C1\u0648\u06AF\u06CC\u06D4 \u0645\u06CC\u06BA \u0646\u06D2 "
    L"\u06A9\u0627\u063A\u0630\u0627\u062A \u0645\u0634\u062A\u0631\u06A9\u06C1 \u0641\u0648\u0644\u0688\u0631 "
    L"\u0645\u06CC\u06BA \u0631\u06A9\u06BE \u062F\u06CC\u06D2 \u06C1\u06CC\u06BA\u060C "
    L"\u067E\u06C1\u0644\u06D2 \u0627\u0646\u06C1\u06CC\u06BA \u067E\u0691\u06BE \u0644\u06CC\u06BA :)",
    L"\u05E9\u05DC\u05D5\u05DD! \u05D4\u05E4\u05D2\u05D9\u05E9\u05D4 \u05E9\u05DC \u05D4\u05D9\u05D5\u05DD "
    L"\u05DE\u05EA\u05D7\u05D9\u05DC\u05D4 \u05D1\u05E9\u05DC\u05D5\u05E9. \u05E9\u05DE\u05EA\u05D9 "
    L"\u05D0\u05EA \u05D4\u05DE\u05E1\u05DE\u05DB\u05D9\u05DD \u05D1\u05EA\u05D9\u05E7\u05D9\u05D9\u05D4 "
    L"\u05D4\u05DE\u05E9\u05D5\u05EA\u05E4\u05EA, \u05D1\u05D1\u05E7\u05E9\u05D4 "
    L"\u05E7\u05E8\u05D0\u05D5 \u05D0\u05D5\u05EA\u05DD \u05E7\u05D5\u05D3\u05DD :)",
    L"안녕하세요! 오늘 회의는 오후 세 시에 시작합니다. 자료는 공유 폴더에 올려 두었으니 회의 전에 먼저 꼭 읽어 주세요 "
    L":)",
    L"\u1019\u1004\u103A\u1039\u1002\u101C\u102C\u1015\u102B! \u1012\u102E\u1014\u1031\u1037 "
    L"\u1021\u1005\u100A\u103A\u1038\u1021\u101D\u1031\u1038 "
    L"\u101E\u102F\u1036\u1038\u1014\u102C\u101B\u102E\u1019\u103E\u102C "
    L"\u1005\u1015\u102B\u1019\u101A\u103A\u104B \u1000\u103B\u103D\u1014\u103A\u1010\u1031\u102C\u103A "
    L"\u1005\u102C\u101B\u103D\u1000\u103A\u1010\u103D\u1031\u1000\u102D\u102F "
    L"\u1019\u103B\u103E\u101D\u1031\u1011\u102C\u1038\u1010\u1032\u1037 "
    L"\u1016\u102D\u102F\u1004\u103A\u1010\u103D\u1032\u1011\u1032 "
    L"\u1011\u100A\u1037\u103A\u1011\u102C\u1038\u1015\u102B\u1010\u101A\u103A\u104A "
    L"\u1021\u101B\u1004\u103A \u1016\u1010\u103A\u1015\u1031\u1038\u1015\u102B :)",
    L"\u179F\u17BD\u179F\u17D2\u178F\u17B8! "
    L"\u1780\u17B7\u1785\u17D2\u1785\u1794\u17D2\u179A\u1787\u17BB\u17C6 "
    L"\u1790\u17D2\u1784\u17C3\u1793\u17C1\u17C7 \u1785\u17B6\u1794\u17CB\u1795\u17D2\u178F\u17BE\u1798 "
    L"\u1793\u17C5\u1798\u17C9\u17C4\u1784\u1794\u17B8\u17D4 "
    L"\u1781\u17D2\u1789\u17BB\u17C6\u1794\u17B6\u1793\u178A\u17B6\u1780\u17CB "
    L"\u17AF\u1780\u179F\u17B6\u179A \u1793\u17C5\u1780\u17D2\u1793\u17BB\u1784\u1790\u178F "
    L"\u178A\u17C2\u179B\u1785\u17C2\u1780\u179A\u17C6\u179B\u17C2\u1780 "
    L"\u179F\u17BC\u1798\u17A2\u17B6\u1793\u179C\u17B6 \u1787\u17B6\u1798\u17BB\u1793\u179F\u17B7\u1793 "
    L":)",
    L"\u0D86\u0DBA\u0DD4\u0DB6\u0DDD\u0DC0\u0DB1\u0DCA! \u0D85\u0DAF \u0DC1\u0DCA\u200D\u0DBB\u0DD3 "
    L"\u0DBD\u0D82\u0D9A\u0DCF \u0D9A\u0DCF\u0DBB\u0DCA\u0DBA\u0DCF\u0DBD\u0DBA\u0DDA "
    L"\u0DBB\u0DD0\u0DC3\u0DCA\u0DC0\u0DD3\u0DB8 \u0DAD\u0DD4\u0DB1\u0DA7 \u0D86\u0DBB\u0DB8\u0DCA\u0DB7 "
    L"\u0DC0\u0DDA. \u0DB8\u0DB8 \u0DBD\u0DD2\u0DB4\u0DD2 \u0DB6\u0DD9\u0DAF\u0DCF\u0D9C\u0DAD\u0DCA "
    L"\u0DC6\u0DDD\u0DBD\u0DCA\u0DA9\u0DBB\u0DBA\u0DA7 \u0DAF\u0DD0\u0DB8\u0DCA\u0DB8\u0DCF, "
    L"\u0D9A\u0DBB\u0DD4\u0DAB\u0DCF\u0D9A\u0DBB \u0D92\u0DC0\u0DCF "
    L"\u0DB4\u0DCA\u200D\u0DBB\u0DAE\u0DB8\u0DBA\u0DD9\u0DB1\u0DCA "
    L"\u0D9A\u0DD2\u0DBA\u0DC0\u0DB1\u0DCA\u0DB1 :)",
};
const char* const kScriptNames[] = {"Latin",  "Arabic",  "Persian", "Urdu",   "Hebrew",
                                    "Korean", "Myanmar", "Khmer",   "Sinhala"};
constexpr int kScripts = 9;

// A message of the script different from every other of the run: words of its message in an order of the number's
// own, then the number. A chat's words come back, its messages do not.
std::wstring DistinctMessage(int script, int number) {
    std::vector<std::wstring> words;
    std::wistringstream in(kScriptMessages[script]);
    for (std::wstring word; in >> word;)
        words.push_back(word);
    unsigned seed = 2654435761u * static_cast<unsigned>(number + 1);
    std::wstring text;
    for (int n = 0; n < 12; ++n) {
        seed = seed * 1103515245u + 12345u;
        text += words[(seed >> 16) % words.size()] + L" ";
    }
    return text + std::to_wstring(number);
}

struct Fixture {
    // bubbles of the typical message, or with script >= 0 of that script's message
    explicit Fixture(int bubbles, int script = -1) : script(script) {
        CVorbelListCtrl::s_margins = CRect(8, 0, 5, 5);
        parent.CreateEx(0, AfxRegisterWndClass(0), L"bench", WS_POPUP | WS_VISIBLE, 0, 0, 360, 600, nullptr, nullptr);
        list.Create(CRect(0, 0, 360, 600), &parent);
        list.SetAutoScroll(1);
        for (int i = 0; i < bubbles; ++i)
            Add(i);
    }
    ~Fixture() {
        list.DestroyWindow();
        parent.DestroyWindow();
    }
    int Add(int i) {
        return Add(i, (script >= 0 ? std::wstring(kScriptMessages[script]) : kMessage) + std::to_wstring(i));
    }
    // Adds the distinct messages [from, to) of the script.
    void AddDistinct(int from, int to) {
        for (int i = from; i < to; ++i)
            Add(i, DistinctMessage(script, i));
    }
    int Add(int i, const std::wstring& text) {
        const int zero = 0, color = 0, background = -1, weight = 400, kind = 2, two = 2, markup = 1, size = 12;
        const RECT margins{9, 1, 9, 1};
        const CString sender = (i / 3) % 2 ? L"kim" : L"lee";
        CString stamp;
        stamp.Format(L"2014%02d%02d1305%02d", 1 + (i / 600) % 12, 1 + (i / 20) % 28, i % 60);
        return list.AddItem(text, L"", L"", L"", L"dotum", size, color, background, weight, zero, zero, zero, kind, two,
                            zero, sender, zero, zero, markup, margins, -1, stamp, zero);
    }
    int script = -1;
    CWnd parent;
    CVorbelListCtrl list;
};

void AddBubble(benchmark::State& state) {
    Fixture f(static_cast<int>(state.range(0)));
    int i = static_cast<int>(state.range(0));
    for (auto _ : state) {
        const int index = f.Add(i++);
        state.PauseTiming();
        f.list.DeleteItem(index);
        state.ResumeTiming();
    }
}

// A failed send taken back: the newest bubble is deleted (adding it again is not timed).
void DeleteBubble(benchmark::State& state) {
    Fixture f(static_cast<int>(state.range(0)));
    int i = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        const int index = f.Add(i++);
        state.ResumeTiming();
        f.list.DeleteItem(index);
    }
}

// A recent bubble's text replaced and measured again, as a sent message's delivery note is.
void SetBubbleText(benchmark::State& state) {
    Fixture f(static_cast<int>(state.range(0)));
    const int index = f.list.GetCount() - 3;
    int i = 0;
    for (auto _ : state)
        f.list.SetItemText(index, 2, kMessage + std::to_wstring(i++ % 2), 1);
}

// The pointer moved over a painted screen and a click on a bubble's plain text (the painting it asks for is not
// part of it).
void ClickBubble(benchmark::State& state) {
    Fixture f(static_cast<int>(state.range(0)));
    f.list.Invalidate(FALSE);
    f.list.UpdateWindow();
    const LPARAM point = MAKELPARAM(60, 300);
    for (auto _ : state) {
        f.list.SendMessage(WM_MOUSEMOVE, 0, point);
        f.list.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, point);
        f.list.SendMessage(WM_LBUTTONUP, 0, point);
    }
}

// The pointer crossing the screen between two rows, as a hover does.
void MovePointer(benchmark::State& state) {
    Fixture f(static_cast<int>(state.range(0)));
    f.list.Invalidate(FALSE);
    f.list.UpdateWindow();
    const LPARAM points[] = {MAKELPARAM(60, 120), MAKELPARAM(200, 300)};
    std::size_t next = 0;
    for (auto _ : state) {
        f.list.SendMessage(WM_MOUSEMOVE, 0, points[next]);
        next ^= 1;
    }
}

// Steps of dragging the window's frame: the list gets another width (back and forth, as a drag does) and paints
// the screen at it.
void DragFrame(Fixture& f, benchmark::State& state) {
    f.list.Invalidate(FALSE);
    f.list.UpdateWindow();
    const int widths[] = {340, 360};
    std::size_t next = 0;
    for (auto _ : state) {
        f.list.MoveWindow(0, 0, widths[next], 600, FALSE);
        f.list.UpdateWindow();
        next ^= 1;
    }
}

void ResizeWindow(benchmark::State& state) {
    Fixture f(static_cast<int>(state.range(0)));
    DragFrame(f, state);
}

// The same with the view at the first bubble, so the rows below the screen all move with the rows on it.
void ResizeWindowAtTop(benchmark::State& state) {
    Fixture f(static_cast<int>(state.range(0)));
    f.list.SetAutoScroll(0);
    f.list.SendMessage(WM_VSCROLL, MAKEWPARAM(SB_TOP, 0), 0);
    DragFrame(f, state);
}

// The same with the view in the middle of the history: rows above it and below it were laid out at another width.
void ResizeWindowScrolledUp(benchmark::State& state) {
    Fixture f(static_cast<int>(state.range(0)));
    f.list.SetAutoScroll(0);
    f.list.m_scrollPos = f.list.m_totalHeight / 2;
    f.list.SetScrollPos(SB_VERT, static_cast<int>(f.list.m_scrollPos), TRUE);
    DragFrame(f, state);
}

void PaintScreen(benchmark::State& state) {
    Fixture f(static_cast<int>(state.range(0)));
    const long long before = g_allocations.load();
    for (auto _ : state) {
        f.list.Invalidate(FALSE);
        f.list.UpdateWindow();
    }
    state.counters["allocations"] =
        benchmark::Counter(static_cast<double>(g_allocations.load() - before), benchmark::Counter::kAvgIterations);
}

// The rows of a painted list that its screen shows, each with its top on the screen.
std::vector<std::pair<const CBubbleItem*, int>> VisibleRows(Fixture& f, const CRect& client) {
    std::vector<std::pair<const CBubbleItem*, int>> rows;
    for (int index = 0; index < f.list.GetCount(); ++index) {
        const CBubbleItem* item = f.list.GetItem(index);
        const int top = item->contentTop - static_cast<int>(f.list.m_scrollPos);
        if (top + item->height >= 0 && top <= client.Height())
            rows.emplace_back(item, top);
    }
    return rows;
}

// The visible messages of the 10,000-bubble screen, each a plain QTextLayout drawn into an image of the list's size:
// what painting the screen's text costs without the bubbles around it.
void PaintScreenQTextLayoutBaseline(benchmark::State& state) {
    Fixture f(10000);
    f.list.Invalidate(FALSE);
    f.list.UpdateWindow();
    CRect client;
    f.list.GetClientRect(&client);
    QFont font(QStringLiteral("dotum"));
    font.setPixelSize(12);
    std::vector<QString> visible;
    for (const auto& [item, top] : VisibleRows(f, client))
        visible.push_back(QString::fromStdWString(item->messageBlock.GetText()));
    QImage image(client.Width(), client.Height(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        image.fill(Qt::white);
        QPainter painter(&image);
        qreal y = 0;
        for (const QString& text : visible) {
            QTextLayout layout(text, font);
            layout.beginLayout();
            for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
                line.setLineWidth(client.Width() - 40);
                line.setPosition(QPointF(20, y));
                y += line.height() + 4;
            }
            layout.endLayout();
            layout.draw(&painter, QPointF(0, 0));
            y += 30;
        }
        benchmark::DoNotOptimize(y);
    }
    state.counters["messages"] = static_cast<double>(visible.size());
}

// The same screen drawn as a Qt program that keeps everything prepared would draw it: for each visible bubble its
// background shape (a path made once), its sender picture, its name and time and its message (text laid out once
// into static text, with its markup), into an image of the list's size that is then copied out, as the list's
// buffer is.
void PaintScreenPreparedBaseline(benchmark::State& state) {
    Fixture f(10000);
    f.list.Invalidate(FALSE);
    f.list.UpdateWindow();
    CRect client;
    f.list.GetClientRect(&client);
    QFont font(QStringLiteral("dotum"));
    font.setPixelSize(12);
    QFont small(QStringLiteral("dotum"));
    small.setPixelSize(10);
    struct Bubble {
        QPainterPath shape;
        QStaticText name, time, message;
        QPointF namePos, timePos, messagePos;
        QRectF picture;
    };
    QImage picture(36, 36, QImage::Format_ARGB32_Premultiplied);
    picture.fill(0xFF8899AA);
    std::vector<Bubble> bubbles;
    for (const auto& [item, top] : VisibleRows(f, client)) {
        Bubble b;
        const QRectF frame(8 + 38, top + 24, std::max(item->width, 40), std::max(item->height - 28, 20));
        b.shape.addRoundedRect(frame, 6, 6);
        b.picture = QRectF(9, top + 1, 36, 36);
        b.name = QStaticText(QString::fromStdWString(item->senderName));
        b.name.prepare(QTransform(), font);
        b.namePos = QPointF(frame.left() + 9, top + 6);
        b.time = QStaticText(QString::fromStdWString(item->timeText.str()));
        b.time.prepare(QTransform(), small);
        b.timePos = QPointF(client.Width() - 60, top + 6);
        b.message = QStaticText(QString::fromStdWString(item->messageBlock.GetText()));
        b.message.setTextFormat(Qt::RichText);
        b.message.setTextWidth(frame.width() - 18);
        b.message.prepare(QTransform(), font);
        b.messagePos = QPointF(frame.left() + 9, frame.top() + 4);
        bubbles.push_back(std::move(b));
    }
    QImage buffer(client.Width(), client.Height(), QImage::Format_ARGB32_Premultiplied);
    QImage screen(client.Width(), client.Height(), QImage::Format_RGB32);
    for (auto _ : state) {
        buffer.fill(Qt::white);
        {
            QPainter painter(&buffer);
            for (const Bubble& b : bubbles) {
                painter.fillPath(b.shape, QColor(0xFB, 0xFB, 0xFB));
                painter.drawImage(b.picture, picture);
                painter.setFont(font);
                painter.setPen(QColor(0x9F, 0xA1, 0xA3));
                painter.drawStaticText(b.namePos, b.name);
                painter.setFont(small);
                painter.drawStaticText(b.timePos, b.time);
                painter.setFont(font);
                painter.setPen(Qt::black);
                painter.drawStaticText(b.messagePos, b.message);
            }
        }
        QPainter out(&screen);
        out.drawImage(0, 0, buffer);
    }
    state.counters["messages"] = static_cast<double>(bubbles.size());
}

// A memory DC with the 12-pixel "dotum" face (or the face given) selected and, when a size is given, a 32-bit
// bitmap to paint into.
class BlockDc {
public:
    explicit BlockDc(CSize bitmap = CSize(0, 0), const wchar_t* face = L"dotum") {
        m_dc.CreateCompatibleDC(nullptr);
        if (bitmap.cx > 0) {
            m_bitmap.CreateBitmap(bitmap.cx, bitmap.cy, 1, 32, nullptr);
            m_oldBitmap = m_dc.SelectObject(&m_bitmap);
        }
        m_font.CreateFont(-12, 0, 0, 0, 400, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, face);
        m_oldFont = m_dc.SelectObject(&m_font);
    }
    ~BlockDc() {
        m_dc.SelectObject(m_oldFont);
        if (m_oldBitmap)
            m_dc.SelectObject(m_oldBitmap);
    }
    BlockDc(const BlockDc&) = delete;
    BlockDc& operator=(const BlockDc&) = delete;
    CDC* Get() { return &m_dc; }

private:
    CDC m_dc;
    CBitmap m_bitmap;
    CFont m_font;
    CBitmap* m_oldBitmap = nullptr;
    CFont* m_oldFont = nullptr;
};

// One block parsed and laid out at 300 pixels, as a bubble is when it is added.
void LayOutBlock(const std::wstring& markup, benchmark::State& state) {
    BlockDc dc;
    for (auto _ : state) {
        CBubbleTextBlock block;
        block.SetDefaultWeight(400);
        block.SetText(markup);
        CRect rect(0, 0, 300, 0);
        int selection = 0;
        block.Render(dc.Get(), &rect, &selection, 0, 1, CPoint(10000000, 10000000), CPoint(10000000, 10000000));
        benchmark::DoNotOptimize(rect);
    }
}

// A block laid out once, then painted again and again into a bitmap (a repaint of a bubble on screen).
void RepaintBlock(const std::wstring& markup, benchmark::State& state) {
    BlockDc dc(CSize(320, 600));
    CBubbleTextBlock block;
    block.SetDefaultWeight(400);
    block.SetText(markup);
    CRect rect(0, 0, 300, 0);
    int selection = 0;
    block.Render(dc.Get(), &rect, &selection, 0, 1, CPoint(10000000, 10000000), CPoint(10000000, 10000000));
    for (auto _ : state) {
        CRect paint(0, 0, 300, 600);
        selection = 0;
        block.Render(dc.Get(), &paint, &selection, 0, 0, CPoint(10000000, 10000000), CPoint(10000000, 10000000));
    }
}

void ParseAndLayout(benchmark::State& state) {
    LayOutBlock(kMessage, state);
}

void ParseAndLayoutLongMessage(benchmark::State& state) {
    LayOutBlock(LongMessage(0), state);
}

// 400 "<" before an image tag whose path is long: every "<" offers the rest of the text as a tag.
void ParseManyOpensBeforeLongPath(benchmark::State& state) {
    std::wstring path = L"/tmp/";
    while (path.size() < 740)
        path += L"./";
    LayOutBlock(std::wstring(400, L'<') + L"<img src=\"" + path + L"a.png\"/>", state);
}

// The caption of a received file whose name is long, as the chat window writes it.
std::wstring LongFileLabel() {
    std::wstring name;
    while (name.size() < 600)
        name += L"회의 자료 최종본 수정 ";
    return L"<label name=\"" + name + L".pdf\" size=\" (2.1 MB)\"/>\r\n<label name=\"" + name + L".pdf\" line=\"3\"/>";
}

void RepaintLongFileLabel(benchmark::State& state) {
    RepaintBlock(LongFileLabel(), state);
}

// A picture much larger than the 70-pixel box it is shown in.
class LargePicture {
public:
    LargePicture() {
        const QString file = m_dir.path() + "/large.png";
        QImage image(4000, 4000, QImage::Format_RGB32);
        image.fill(0xFF3070C0);
        image.save(file, "PNG");
        SetBubblePictureFolders({CString((m_dir.path() + "/").toStdWString().c_str())});
        m_markup = L"<img src=\"" + file.toStdWString() + L"\" mode=\"transparency\"/>";
    }
    ~LargePicture() { ResetBubblePictureFolders(); }
    const std::wstring& Markup() const { return m_markup; }

private:
    QTemporaryDir m_dir;
    std::wstring m_markup;
};

void LayOutLargePicture(benchmark::State& state) {
    LargePicture picture;
    LayOutBlock(picture.Markup(), state);
}

void RepaintLargePicture(benchmark::State& state) {
    LargePicture picture;
    RepaintBlock(picture.Markup(), state);
}

// What 1,000 full-length messages keep once added to a list, per character and against their text in UTF-16.
void MemoryOfLongMessages(benchmark::State& state) {
    constexpr int kMessages = 1000;
    double perCharacter = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto f = std::make_unique<Fixture>(0);
        const long long before = g_liveBytes.load();
        state.ResumeTiming();
        for (int i = 0; i < kMessages; ++i)
            f->Add(i, LongMessage(i));
        state.PauseTiming();
        perCharacter = static_cast<double>(g_liveBytes.load() - before) / (kMessages * 1200.0);
        f.reset();
        state.ResumeTiming();
    }
    state.counters["bytes_per_char"] = perCharacter;
    state.counters["ratio_to_utf16"] = perCharacter / 2.0;
    g_bytesPerCharacter = perCharacter;
}

void QTextLayoutBaseline(benchmark::State& state) {
    QFont font(QStringLiteral("dotum"));
    font.setPixelSize(12);
    const QString text = QString::fromStdWString(kMessage);
    for (auto _ : state) {
        QTextLayout layout(text, font);
        layout.beginLayout();
        qreal y = 0;
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(300);
            line.setPosition(QPointF(0, y));
            y += line.height() + 4;
        }
        layout.endLayout();
        benchmark::DoNotOptimize(y);
    }
}

// The message of a script parsed and laid out, as a bubble is when it arrives.
void ParseAndLayoutScript(benchmark::State& state) {
    state.SetLabel(kScriptNames[state.range(0)]);
    LayOutBlock(kScriptMessages[state.range(0)], state);
}

// A list of 1,000 messages of a script, its frame dragged and its screen painted.
void ResizeWindowScript(benchmark::State& state) {
    state.SetLabel(kScriptNames[state.range(0)]);
    Fixture f(1000, static_cast<int>(state.range(0)));
    DragFrame(f, state);
}

void PaintScreenScript(benchmark::State& state) {
    state.SetLabel(kScriptNames[state.range(0)]);
    Fixture f(1000, static_cast<int>(state.range(0)));
    for (auto _ : state) {
        f.list.Invalidate(FALSE);
        f.list.UpdateWindow();
    }
}

// A history of 3,000 distinct messages of a script opened at its first bubble and paged down, each page painted: no
// message on a page was shown before, and only the last few pages' messages keep their layouts.
void PageThroughHistoryScript(benchmark::State& state) {
    state.SetLabel(kScriptNames[state.range(0)]);
    Fixture f(0, static_cast<int>(state.range(0)));
    f.AddDistinct(0, 3000);
    f.list.SetAutoScroll(0);
    f.list.SendMessage(WM_VSCROLL, MAKEWPARAM(SB_TOP, 0), 0);
    f.list.UpdateWindow();
    for (auto _ : state) {
        const unsigned before = f.list.m_scrollPos;
        f.list.SendMessage(WM_VSCROLL, MAKEWPARAM(SB_PAGEDOWN, 0), 0);
        // At the end the history is opened again at its first bubble: its layouts have long gone.
        if (f.list.m_scrollPos == before)
            f.list.SendMessage(WM_VSCROLL, MAKEWPARAM(SB_TOP, 0), 0);
        f.list.UpdateWindow();
    }
}

// What a list of 3,000 distinct messages of a script keeps per message once every page of it was painted, with what
// the process keeps for all lists; and what stays after the list is gone and the shared caches are emptied, as at
// log-out.
double g_bytesPerScriptMessage[kScripts] = {-1, -1, -1, -1, -1, -1, -1, -1, -1};
void MemoryPerMessageScript(benchmark::State& state) {
    const int script = static_cast<int>(state.range(0));
    state.SetLabel(kScriptNames[script]);
    constexpr int kMessages = 3000;
    double perMessage = 0, left = 0;
    for (auto _ : state) {
        state.PauseTiming();
        CVorbelListCtrl::ReleaseSharedCaches();
        const long long before = g_liveBytes.load();
        state.ResumeTiming();
        auto f = std::make_unique<Fixture>(0, script);
        f->AddDistinct(0, kMessages);
        f->list.SetAutoScroll(0);
        f->list.SendMessage(WM_VSCROLL, MAKEWPARAM(SB_TOP, 0), 0);
        for (unsigned last = ~0u; f->list.m_scrollPos != last;) {
            last = f->list.m_scrollPos;
            f->list.UpdateWindow();
            f->list.SendMessage(WM_VSCROLL, MAKEWPARAM(SB_PAGEDOWN, 0), 0);
        }
        state.PauseTiming();
        perMessage = static_cast<double>(g_liveBytes.load() - before) / kMessages;
        f.reset();
        CVorbelListCtrl::ReleaseSharedCaches();
        left = static_cast<double>(g_liveBytes.load() - before);
        state.ResumeTiming();
    }
    state.counters["bytes_per_message"] = perMessage;
    // The messages' mean length in code points, so scripts whose words are longer are not taken for costlier.
    double characters = 0;
    for (int i = 0; i < kMessages; ++i)
        characters += static_cast<double>(DistinctMessage(script, i).size());
    state.counters["characters_per_message"] = characters / kMessages;
    state.counters["bytes_left_after_release"] = left;
    g_bytesPerScriptMessage[script] = perMessage;
}

// A word never seen before in a script, of syllables well formed for it, so the shaper sees what a person writes:
// letters at random in Latin, Arabic and Hebrew; Hangul syllables of the Korean message; Myanmar consonants with
// medials, vowel signs, finals with asat and now and then a stacked consonant; Khmer consonants with subscripts, vowels
// and finals; Sinhala consonants with vowel signs, a final with the virama and now and then a conjunct made with a zero
// width joiner.
std::wstring NewWord(long script, const std::function<unsigned()>& next) {
    const auto pick = [&](const wchar_t* from) { return from[next() % std::wcslen(from)]; };
    std::wstring word;
    switch (script) {
        default: {
            const wchar_t* letters = script == 1 ? L"\u0627\u0628\u062A\u062B\u062C\u062D\u062E\u062F\u0631\u0633"
                                                   L"\u0634\u0635\u0639\u063A\u0641\u0642\u0643\u0644\u0645\u0646"
                                                   L"\u0647\u0648\u064A"
                                     : script == 4 ? L"\u05D0\u05D1\u05D2\u05D3\u05D4\u05D5\u05D6\u05D7\u05D8\u05D9"
                                                     L"\u05DB\u05DC\u05DE\u05E0\u05E1\u05E2\u05E4\u05E6\u05E7\u05E8"
                                                     L"\u05E9\u05EA\u05DD"
                                                   : L"abcdefghijklmnopqrstuvw";
            for (unsigned n = 3 + next() % 6; n > 0; --n)
                word += pick(letters);
            break;
        }
        case 5: {
            // Syllables of the Korean message: a chat's syllables come back, while most of the 11,172 Hangul
            // syllables are never written, and a first glyph of each would be all that is measured.
            static const std::wstring syllables = [] {
                std::wstring found;
                for (const wchar_t* c = kScriptMessages[5]; *c; ++c) {
                    if (*c >= 0xAC00 && *c <= 0xD7A3 && found.find(*c) == std::wstring::npos)
                        found += *c;
                }
                return found;
            }();
            for (unsigned n = 2 + next() % 3; n > 0; --n)
                word += pick(syllables.c_str());
            break;
        }
        case 6:
            for (unsigned n = 1 + next() % 3; n > 0; --n) {
                // consonant, medial, vowel sign, final with asat and tone
                word += pick(
                    L"\u1000\u1001\u1002\u1004\u1005\u1006\u1007\u100A\u1010\u1011\u1012\u1014\u1015"
                    L"\u1016\u1017\u1018\u1019\u101A\u101B\u101C\u101D\u101E\u101F\u1021");
                if (next() % 4 == 0)
                    word += pick(L"\u103B\u103C\u103D\u103E");
                const unsigned vowel = next() % 8;
                const wchar_t* const vowels[] = {L"",       L"\u102C", L"\u102D", L"\u102E",
                                                 L"\u102F", L"\u1031", L"\u1032", L"\u102D\u102F"};
                word += vowels[vowel];
                const bool final = vowel <= 1 && next() % 2;
                if (final) {
                    word += pick(L"\u1000\u1004\u1005\u100A\u1010\u1014\u1015\u1019");
                    word += L'\u103A';
                }
                if (next() % 3 == 0)
                    word += pick(L"\u1037\u1038");
                // a consonant stacked over the next syllable's first, as in "\u1000\u1019\u1039\u1018\u102C"
                else if (!final && n > 1 && next() % 5 == 0) {
                    word += pick(L"\u1000\u1010\u1014\u1019\u1015");
                    word += L'\u1039';
                }
            }
            break;
        case 7:
            for (unsigned n = 1 + next() % 3; n > 0; --n) {
                // consonant, subscript consonant, vowel sign, final
                word += pick(
                    L"\u1780\u1781\u1782\u1784\u1785\u1786\u1787\u1789\u178A\u178F\u1790\u1791\u1792"
                    L"\u1793\u1794\u1795\u1796\u1797\u1798\u1799\u179A\u179B\u179C\u179F\u17A0\u17A2");
                if (next() % 3 == 0) {
                    word += L'\u17D2';
                    word += pick(L"\u1780\u1784\u178F\u1793\u1798\u1799\u179A\u179B\u179C\u1789");
                }
                if (next() % 5 != 0)
                    word +=
                        pick(L"\u17B6\u17B7\u17B8\u17B9\u17BB\u17BC\u17BD\u17BE\u17C0\u17C1\u17C2\u17C3\u17C4\u17C5");
                if (next() % 2) {
                    word +=
                        pick(L"\u1780\u1784\u1785\u1789\u178F\u1793\u1794\u1798\u1799\u179A\u179B\u179F\u17C6\u17C7");
                    if (next() % 4 == 0)
                        word += L'\u17CB';
                }
            }
            break;
        case 8:
            if (next() % 4 == 0)
                word += pick(L"\u0D85\u0D86\u0D89\u0D91\u0D94");
            for (unsigned n = 1 + next() % 3; n > 0; --n) {
                // consonant, a yansaya or rakaransaya made with a joiner, vowel sign, anusvara
                word += pick(
                    L"\u0D9A\u0D9C\u0DA0\u0DA2\u0DA7\u0DA9\u0DAB\u0DAD\u0DAF\u0DB1\u0DB4\u0DB6\u0DB8"
                    L"\u0DBA\u0DBB\u0DBD\u0DC0\u0DC3\u0DC4\u0DC5");
                if (next() % 5 == 0) {
                    word += L"\u0DCA\u200D";
                    word += pick(L"\u0DBA\u0DBB");
                }
                if (next() % 4 != 0)
                    word += pick(L"\u0DCF\u0DD0\u0DD2\u0DD3\u0DD4\u0DD6\u0DD9\u0DDA\u0DDC\u0DDD\u0DCF\u0DD2");
                if (next() % 8 == 0)
                    word += L'\u0D82';
            }
            // a final consonant with the virama
            if (next() % 3 == 0) {
                word += pick(L"\u0D9A\u0DAD\u0DB1\u0DB8\u0DBD\u0DC3");
                word += L'\u0DCA';
            }
            break;
    }
    return word;
}

// Messages of the same length in words never laid out before: what a script's words cost the first time they are
// shaped. Each is made of words of the script at random, and no message comes twice in a run. The bubbles' default
// face has no Arabic, Hebrew, Myanmar, Khmer or Sinhala letters, so in it those come from the desktop's fallback
// font.
void LayOutNewWords(benchmark::State& state, const wchar_t* face, long script, void (*prepare)(CDC*) = nullptr) {
    std::vector<std::wstring> messages(20000);
    unsigned seed = 12345;
    const std::function<unsigned()> next = [&] { return (seed = seed * 1103515245u + 12345u) >> 16; };
    for (std::wstring& message : messages) {
        while (message.size() < 100)
            message += NewWord(script, next) + L' ';
    }
    BlockDc dc(CSize(0, 0), face);
    if (prepare)
        prepare(dc.Get());
    std::size_t i = 0;
    for (auto _ : state) {
        CBubbleTextBlock block;
        block.SetDefaultWeight(400);
        block.SetText(messages[i++ % messages.size()]);
        CRect rect(0, 0, 300, 0);
        int selection = 0;
        block.Render(dc.Get(), &rect, &selection, 0, 1, CPoint(10000000, 10000000), CPoint(10000000, 10000000));
        benchmark::DoNotOptimize(rect);
    }
}

void ParseAndLayoutNewWords(benchmark::State& state) {
    state.SetLabel(kScriptNames[state.range(0)]);
    LayOutNewWords(state, L"dotum", state.range(0));
}

// The same with a chat font chosen that has Arabic letters of its own: its words are shaped in that face.
const wchar_t kArabicFace[] = L"Noto Naskh Arabic";
void ParseAndLayoutNewWordsArabicFace(benchmark::State& state) {
    state.SetLabel(std::string(kScriptNames[state.range(0)]) + " in " +
                   QString::fromWCharArray(kArabicFace).toStdString());
    LayOutNewWords(state, kArabicFace, state.range(0));
}

// Faces a person may choose as chat font for Arabic: those installed here, then those of the font files named in
// VORBEL_BENCH_FONT_FILES (apart by colons; tests/support fetches such fonts into .test-data), by number.
std::vector<QString> ArabicFaces() {
    static const std::vector<QString> faces = [] {
        std::vector<QString> known = {QStringLiteral("Noto Naskh Arabic"), QStringLiteral("Noto Sans Arabic"),
                                      QStringLiteral("Noto Kufi Arabic")};
        if (const char* files = std::getenv("VORBEL_BENCH_FONT_FILES")) {
            for (const QString& file : QString::fromUtf8(files).split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
                const QStringList families =
                    QFontDatabase::applicationFontFamilies(QFontDatabase::addApplicationFont(file));
                if (!families.isEmpty())
                    known.push_back(families.front());
            }
        }
        return known;
    }();
    return faces;
}
constexpr int kArabicFaceRows = 8;

// New Arabic words in a chosen face, shaped as the program shapes them, or (byToolkit) with the face's lines left to
// the toolkit's layout, as for a font the straight shaping refuses: what the straight shaping saves in that face.
void LayOutNewArabicWordsIn(benchmark::State& state, bool byToolkit) {
    const std::vector<QString> faces = ArabicFaces();
    if (state.range(0) >= static_cast<long>(faces.size())) {
        state.SkipWithError("no such face here");
        return;
    }
    const QString face = faces[std::size_t(state.range(0))];
    state.SetLabel(face.toStdString());
    const std::wstring name = face.toStdWString();
    // The font that draws the face's Arabic letters, as the bubbles' shaping finds it, is refused its straight
    // shaping for the rest of the run (each row runs in a program of its own under the measuring script).
    const auto refuse = [](CDC* dc) {
        platform::detail::RefuseRightToLeftFont(
            platform::detail::CurrentShaper(dc->GetSafeHdc()).DrawingFontOfAll(L"\u0628"));
    };
    LayOutNewWords(state, name.c_str(), 1, byToolkit ? +refuse : nullptr);
}
void ParseAndLayoutNewArabicWordsInFace(benchmark::State& state) {
    LayOutNewArabicWordsIn(state, false);
}
void ParseAndLayoutNewArabicWordsInFaceByToolkit(benchmark::State& state) {
    LayOutNewArabicWordsIn(state, true);
}

// 1,200 letters without a space: Latin, or Arabic letters that all join.
void ParseAndLayoutLongWord(benchmark::State& state) {
    const std::wstring word = state.range(0) ? L"\u0645\u0631\u062D\u0628\u0627" : L"abcde";
    std::wstring text;
    while (text.size() < 1200)
        text += word;
    state.SetLabel(state.range(0) ? "Arabic" : "Latin");
    LayOutBlock(text, state);
}

// Real words of scripts that build syllables, each set against a chain of its script (tests/support/SyllableChains.h):
// a chain row is set against the row of its script's words.
const wchar_t* const kSyllableWords[] = {
    kScriptMessages[8],
    kScriptMessages[7],
    kScriptMessages[6],
    L"\u0928\u092E\u0938\u094D\u0924\u0947! \u0906\u091C \u0915\u0940 \u092C\u0948\u0920\u0915 "
    L"\u0924\u0940\u0928 \u092C\u091C\u0947 \u0936\u0941\u0930\u0942 \u0939\u094B\u0917\u0940\u0964 "
    L"\u092E\u0948\u0902\u0928\u0947 \u0915\u093E\u0917\u093C\u091C\u093C\u093E\u0924 "
    L"\u0938\u093E\u091D\u093E \u092B\u093C\u094B\u0932\u094D\u0921\u0930 \u092E\u0947\u0902 "
    L"\u0930\u0916 \u0926\u093F\u090F \u0939\u0948\u0902, \u0915\u0943\u092A\u092F\u093E "
    L"\u092A\u0939\u0932\u0947 \u0909\u0928\u094D\u0939\u0947\u0902 \u0927\u094D\u092F\u093E\u0928 "
    L"\u0938\u0947 \u092A\u0922\u093C \u0932\u0947\u0902 :)",
    L"\u1A48\u1A45\u1A62\u1A54\u1A2F\u1A66 \u1A45\u1A62\u1A60\u1A36\u1A36\u1A66\u1A76 "
    L"\u1A38\u1A55\u1A29\u1A69\u1A3E \u1A20\u1A73\u1A75 \u1A43\u1A76\u1A63\u1A60\u1A36\u1A36\u1A63 "
    L"\u1A27\u1A60\u1A3F\u1A26\u1A49\u1A60\u1A3E\u1A72\u1A75 \u1A23\u1A74\u1A64\u1A3E\u1A6E\u1A6C\u1A65\u1A26 "
    L"\u1A3E\u1A66 \u1A37\u1A62\u1A60\u1A36 \u1A49\u1A60\u1A36\u1A62\u1A60\u1A26\u1A48\u1A6E\u1A6C\u1A65 :)",
    L"\u0F56\u0F40\u0FB2\u0F0B\u0F64\u0F72\u0F66\u0F0B\u0F56\u0F51\u0F7A\u0F0B\u0F63\u0F7A\u0F42\u0F66\u0F0D "
    L"\u0F51\u0F7A\u0F0B\u0F62\u0F72\u0F44\u0F0B\u0F42\u0F72\u0F0B\u0F5A\u0F7C\u0F42\u0F66\u0F0B\u0F60\u0F51"
    L"\u0F74\u0F0B\u0F46\u0F74\u0F0B\u0F5A\u0F7C\u0F51\u0F0B\u0F42\u0F66\u0F74\u0F58\u0F0B\u0F54\u0F0B\u0F63"
    L"\u0F0B\u0F60\u0F42\u0F7C\u0F0B\u0F60\u0F5B\u0F74\u0F42\u0F66\u0F0B\u0F40\u0FB1\u0F72\u0F0B\u0F62\u0F7A"
    L"\u0F51\u0F0D \u0F61\u0F72\u0F42\u0F0B\u0F46\u0F0B\u0F62\u0FA3\u0F58\u0F66\u0F0B\u0F58\u0F49\u0F58\u0F0B"
    L"\u0F66\u0FA4\u0FB1\u0F7C\u0F51\u0F0B\u0F61\u0F72\u0F42\u0F0B\u0F66\u0FA3\u0F7C\u0F51\u0F0B\u0F53\u0F44"
    L"\u0F0B\u0F56\u0F5E\u0F42\u0F0B\u0F61\u0F7C\u0F51\u0F0D \u0F66\u0F94\u0F7C\u0F53\u0F0B\u0F63\u0F0B\u0F40"
    L"\u0FB3\u0F7C\u0F42\u0F0B\u0F62\u0F7C\u0F42\u0F66\u0F0D :)",
    L"\u0C28\u0C2E\u0C38\u0C4D\u0C15\u0C3E\u0C30\u0C02! \u0C08 \u0C30\u0C4B\u0C1C\u0C41 "
    L"\u0C38\u0C2E\u0C3E\u0C35\u0C47\u0C36\u0C02 "
    L"\u0C2E\u0C42\u0C21\u0C41 \u0C17\u0C02\u0C1F\u0C32\u0C15\u0C41 "
    L"\u0C2E\u0C4A\u0C26\u0C32\u0C35\u0C41\u0C24\u0C41\u0C02\u0C26\u0C3F. "
    L"\u0C2A\u0C24\u0C4D\u0C30\u0C3E\u0C32\u0C28\u0C41 \u0C2A\u0C02\u0C1A\u0C41\u0C15\u0C41\u0C28\u0C4D\u0C28 "
    L"\u0C2B\u0C4B\u0C32\u0C4D\u0C21\u0C30\u0C4D\u200C\u0C32\u0C4B \u0C09\u0C02\u0C1A\u0C3E\u0C28\u0C41, "
    L"\u0C26\u0C2F\u0C1A\u0C47\u0C38\u0C3F \u0C2E\u0C41\u0C02\u0C26\u0C41\u0C17\u0C3E "
    L"\u0C1A\u0C26\u0C35\u0C02\u0C21\u0C3F :)",
};
// kSyllableWords holds real words of the script of each of testing_support::kChainsOfEachJoin, in the same order.
constexpr long kSyllableScripts = static_cast<long>(std::size(testing_support::kChainsOfEachJoin));
static_assert(std::size(kSyllableWords) == std::size(testing_support::kChainsOfEachJoin));

// Chains of consonants that the shaping stacks under the one before (under an adeg adeg, a pangkon), and real words
// of their scripts in the same order.
const testing_support::SyllableChain kStackingChains[] = {
    {"Balinese", L"\u1B13\u1B15\u1B17\u1B18\u1B1A\u1B22\u1B24\u1B26\u1B27\u1B29\u1B2B\u1B2C\u1B2D\u1B2E\u1B32", L"",
     L"\u1B44", "Noto Sans Balinese"},
    {"Javanese", L"\uA98F\uA992\uA994\uA995\uA997\uA9A0\uA9A2\uA9A4\uA9A5\uA9A7\uA9A9\uA9AA\uA9AB\uA9AD\uA9B1", L"",
     L"\uA9C0", "Noto Sans Javanese"},
};
const wchar_t* const kStackingWords[] = {
    L"\u1B12\u1B01\u1B32\u1B44\u1B2F\u1B32\u1B44\u1B22\u1B44\u1B2C\u1B32\u1B44\u1B22\u1B38\u1B5E "
    L"\u1B2D\u1B33\u1B1A\u1B42\u1B02 \u1B32\u1B42\u1B2B\u1B42\u1B02\u1B5F \u1B05\u1B13\u1B44\u1B31\u1B2D "
    L"\u1B29\u1B2E\u1B36 \u1B32\u1B38\u1B13\u1B44\u1B32\u1B44\u1B2B \u1B27\u1B38\u1B26\u1B36\u1B13\u1B35 "
    L"\u1B2E\u1B36\u1B22\u1B2D \u1B2B\u1B35\u1B24\u1B44\u1B2C \u1B26\u1B44\u1B24\u1B44\u1B2D :)",
    L"\uA9B1\uA9B8\uA992\uA9BC\uA981 \uA9AB\uA9AE\uA9B8\uA983\uA9C8 \uA9A9\uA9A0\uA9B8\uA982 "
    L"\uA9A4\uA9B8\uA9AE\uA9B8\uA9A4\uA9C0\uA9C9 \uA9B2\uA98F\uA9C0\uA9B1\uA9AB \uA997\uA9AE "
    L"\uA9A5\uA9B8\uA9A4\uA9B6\uA98F \uA9B1\uA98F\uA9C0\uA9A0\uA9BC\uA982 \uA9B1\uA9BC\uA98F\uA9BA\uA9B4\uA9AD\uA983 "
    L"\uA9A5\uA9BF\uA9A4\uA9A4\uA9C0\uA9A0\uA9B6 :)",
};
static_assert(std::size(kStackingWords) == std::size(kStackingChains));

// Each iteration lays the text out in a new block at the width, with nothing of it shaped before.
void LayOutAfresh(benchmark::State& state, const std::wstring& text, int width) {
    BlockDc dc;
    for (auto _ : state) {
        CVorbelParserMngr::ReleaseSharedCaches();
        CBubbleTextBlock block;
        block.SetDefaultWeight(400);
        block.SetText(text);
        CRect rect(0, 0, width, 0);
        int selection = 0;
        block.Render(dc.Get(), &rect, &selection, 0, 1, CPoint(10000000, 10000000), CPoint(10000000, 10000000));
        benchmark::DoNotOptimize(rect);
    }
}

// A block of the script's real words or of its chain, as long as a block may be (1,200 characters), laid out afresh
// at a bubble width, with nothing of it shaped before: what a resize of its bubble costs at most.
// The chain own, where one is given, is laid out in place of the script's own.
void LayOutSyllableText(benchmark::State& state, bool chain, const wchar_t* ahead = L"", bool stacking = false,
                        const testing_support::SyllableChain* own = nullptr) {
    const testing_support::SyllableChain& script =
        own        ? *own
        : stacking ? kStackingChains[state.range(0)]
                   : testing_support::SyllableChainNamed(testing_support::kChainsOfEachJoin[state.range(0)]);
    const wchar_t* const words = stacking ? kStackingWords[state.range(0)] : kSyllableWords[state.range(0)];
    const int width = static_cast<int>(state.range(1));
    const char* const behind = !*ahead ? "" : *ahead == L'\u202E' ? " behind an override" : " after what shows nothing";
    state.SetLabel(std::string(script.name) + (chain ? " chain" : " words") + behind + " at " + std::to_string(width) +
                   " px");
    std::wstring text(ahead);
    if (chain) {
        text += testing_support::ChainOf(script, 1200 - text.size());
    } else {
        for (const std::wstring line(words); text.size() + line.size() < 1200;)
            text += line + L' ';
    }
    LayOutAfresh(state, text, width);
}
void ParseAndLayoutSyllableWords(benchmark::State& state) {
    LayOutSyllableText(state, false);
}
void ParseAndLayoutSyllableChain(benchmark::State& state) {
    LayOutSyllableText(state, true);
}
void ParseAndLayoutStackingWords(benchmark::State& state) {
    LayOutSyllableText(state, false, L"", true);
}
void ParseAndLayoutStackingChain(benchmark::State& state) {
    LayOutSyllableText(state, true, L"", true);
}
// The chain behind a right-to-left override: laid out right to left, it is set against the row of its script's words.
void ParseAndLayoutSyllableChainBehindOverride(benchmark::State& state) {
    LayOutSyllableText(state, true, L"\u202E");
}
// A chain of consonants each with a killer that is drawn (Myanmar's asat) behind the override, set against the row of
// Myanmar's words: the override would part each killer from its consonant.
void ParseAndLayoutKillerChainBehindOverride(benchmark::State& state) {
    LayOutSyllableText(state, true, L"\u202E", false, &testing_support::SyllableChainNamed("Myanmar U+103A"));
}

// Real words that join four consonants or more under viramas a face draws beside them (a Tamil loanword, a Sanskrit
// syllable in Kannada, Devanagari and Telugu), in sentences, as long as a block may be: each such chain's first
// letters are shaped on their own to tell how the face draws it.
void ParseAndLayoutWordsWithLongChains(benchmark::State& state) {
    const int width = static_cast<int>(state.range(0));
    state.SetLabel("real words with chains of four joins at " + std::to_string(width) + " px");
    const std::wstring sentence =
        L"\u0B83\u0BAA\u0BB0\u0BCD\u0BB8\u0BCD\u0B9F\u0BCD\u0B95\u0BCD\u0BB3\u0BBE\u0BB8\u0BCD "
        L"\u0B9F\u0BBF\u0B95\u0BCD\u0B95\u0BC6\u0B9F\u0BCD \u0BB5\u0BC7\u0BA3\u0BCD\u0B9F\u0BC1\u0BAE\u0BCD. "
        L"\u0C87\u0CA6\u0CC1 \u0C95\u0CBE\u0CB0\u0CCD\u0CA4\u0CCD\u0CB8\u0CCD\u0CA8\u0CCD\u0CAF \u0CAA\u0CA6. "
        L"\u0915\u093E\u0930\u094D\u0924\u094D\u0938\u094D\u0928\u094D\u092F\u0947\u0928 "
        L"\u0C15\u0C3E\u0C30\u0C4D\u0C24\u0C4D\u0C38\u0C4D\u0C28\u0C4D\u0C2F ";
    std::wstring text;
    while (text.size() + sentence.size() < 1200)
        text += sentence;
    LayOutAfresh(state, text, width);
}
// A message of a hundred short chains of five Tamil consonants under a pulli, each a word of its own: lines of many
// chains, each cut as stacks are and with a ligature here and there, are placed with little to share.
void ParseAndLayoutShortChains(benchmark::State& state) {
    const int width = static_cast<int>(state.range(0));
    state.SetLabel("100 short Tamil chains at " + std::to_string(width) + " px");
    const std::wstring chain = testing_support::ChainOf(testing_support::SyllableChainNamed("Tamil U+0BCD"), 1000);
    std::wstring text;
    for (std::size_t at = 0; at + 10 <= chain.size(); at += 10)
        text += chain.substr(at, 10) + L' ';
    LayOutAfresh(state, text, width);
}
// A stacking chain (Javanese, under a pangkon) behind the override, set against the row of its script's words.
void ParseAndLayoutStackingChainBehindOverride(benchmark::State& state) {
    LayOutSyllableText(state, true, L"\u202E", true);
}
// A chain whose face draws its first letters side by side and stacks others of it into columns (Grantha, under a
// virama), set against the row of the same script's words.
void ParseAndLayoutStackingFurtherOnChain(benchmark::State& state) {
    LayOutSyllableText(state, true, L"", false, &testing_support::SyllableChainNamed("Grantha U+1134D"));
}
// Grantha words: the Devanagari words of their row written letter for letter in Grantha, whose letters, signs and
// virama stand in its block where Devanagari's stand in theirs (what Grantha lacks stays as it was).
void ParseAndLayoutStackingFurtherOnWords(benchmark::State& state) {
    const int width = static_cast<int>(state.range(1));
    state.SetLabel("Grantha words at " + std::to_string(width) + " px");
    std::wstring words;
    for (const wchar_t c : std::wstring(kSyllableWords[3])) {
        const auto grantha = static_cast<UChar32>(c) + 0x11300 - 0x0900;
        words += c >= 0x0900 && c < 0x0980 && u_charType(grantha) != U_UNASSIGNED ? static_cast<wchar_t>(grantha) : c;
    }
    std::wstring text;
    while (text.size() + words.size() < 1200)
        text += words + L' ';
    LayOutAfresh(state, text, width);
}
// The Telugu chain with an archaic letter, whose letters the shaping piles on a few, set against Telugu's words.
void ParseAndLayoutPiledChain(benchmark::State& state) {
    LayOutSyllableText(state, true, L"", false, &testing_support::kTeluguChains[1]);
}
// A thousand characters that show nothing (zero-width spaces) before a chain of the rest of the block: the line they
// start is looked at once, not at every run.
void ParseAndLayoutChainAfterInvisibles(benchmark::State& state) {
    static const std::wstring invisibles(1000, L'\u200B');
    LayOutSyllableText(state, true, invisibles.c_str());
}

// Every benchmark runs VORBEL_BENCH_ITERATIONS iterations when it is set.
void FixedIterations(benchmark::internal::Benchmark* b) {
    if (const char* n = std::getenv("VORBEL_BENCH_ITERATIONS"))
        b->Iterations(std::max(1L, std::atol(n)));
}

BENCHMARK(AddBubble)->Arg(100)->Arg(10000)->Unit(benchmark::kMicrosecond)->Apply(FixedIterations);
BENCHMARK(DeleteBubble)->Arg(100)->Arg(10000)->Unit(benchmark::kMicrosecond)->Apply(FixedIterations);
BENCHMARK(SetBubbleText)->Arg(100)->Arg(10000)->Unit(benchmark::kMicrosecond)->Apply(FixedIterations);
BENCHMARK(ClickBubble)->Arg(100)->Arg(10000)->Unit(benchmark::kMicrosecond)->Apply(FixedIterations);
BENCHMARK(MovePointer)->Arg(100)->Arg(10000)->Unit(benchmark::kMicrosecond)->Apply(FixedIterations);
BENCHMARK(ResizeWindow)->Arg(100)->Arg(10000)->Unit(benchmark::kMicrosecond)->Apply(FixedIterations);
BENCHMARK(ResizeWindowAtTop)->Arg(100)->Arg(10000)->Unit(benchmark::kMicrosecond)->Apply(FixedIterations);
BENCHMARK(ResizeWindowScrolledUp)->Arg(100)->Arg(10000)->Unit(benchmark::kMicrosecond)->Apply(FixedIterations);
BENCHMARK(PaintScreen)->Arg(100)->Arg(10000)->Unit(benchmark::kMicrosecond)->Apply(FixedIterations);
BENCHMARK(PaintScreenQTextLayoutBaseline)->Unit(benchmark::kMicrosecond)->Apply(FixedIterations);
BENCHMARK(PaintScreenPreparedBaseline)->Unit(benchmark::kMicrosecond)->Apply(FixedIterations);
BENCHMARK(ParseAndLayout)->Unit(benchmark::kMicrosecond)->Apply(FixedIterations);
BENCHMARK(QTextLayoutBaseline)->Unit(benchmark::kMicrosecond)->Apply(FixedIterations);
BENCHMARK(ParseAndLayoutLongMessage)->Unit(benchmark::kMicrosecond)->Apply(FixedIterations);
BENCHMARK(ParseManyOpensBeforeLongPath)->Unit(benchmark::kMicrosecond)->Apply(FixedIterations);
BENCHMARK(RepaintLongFileLabel)->Unit(benchmark::kMicrosecond)->Apply(FixedIterations);
BENCHMARK(LayOutLargePicture)->Unit(benchmark::kMicrosecond)->Apply(FixedIterations);
BENCHMARK(RepaintLargePicture)->Unit(benchmark::kMicrosecond)->Apply(FixedIterations);
BENCHMARK(ParseAndLayoutScript)->DenseRange(0, kScripts - 1)->Unit(benchmark::kMicrosecond)->Apply(FixedIterations);
BENCHMARK(ResizeWindowScript)->DenseRange(0, kScripts - 1)->Unit(benchmark::kMicrosecond)->Apply(FixedIterations);
BENCHMARK(PaintScreenScript)->DenseRange(0, kScripts - 1)->Unit(benchmark::kMicrosecond)->Apply(FixedIterations);
BENCHMARK(ParseAndLayoutLongWord)->DenseRange(0, 1)->Unit(benchmark::kMicrosecond)->Apply(FixedIterations);
BENCHMARK(ParseAndLayoutNewWords)
    ->Arg(0)
    ->Arg(1)
    ->Arg(4)
    ->DenseRange(5, kScripts - 1)
    ->Unit(benchmark::kMicrosecond)
    ->Apply(FixedIterations);
BENCHMARK(ParseAndLayoutNewWordsArabicFace)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->Apply(FixedIterations);
BENCHMARK(ParseAndLayoutNewArabicWordsInFace)
    ->DenseRange(0, kArabicFaceRows - 1)
    ->Unit(benchmark::kMicrosecond)
    ->Apply(FixedIterations);
BENCHMARK(ParseAndLayoutNewArabicWordsInFaceByToolkit)
    ->DenseRange(0, kArabicFaceRows - 1)
    ->Unit(benchmark::kMicrosecond)
    ->Apply(FixedIterations);
BENCHMARK(ParseAndLayoutSyllableWords)
    ->ArgsProduct({benchmark::CreateDenseRange(0, kSyllableScripts - 1, 1), {40, 120, 300}})
    ->Unit(benchmark::kMicrosecond)
    ->Apply(FixedIterations);
BENCHMARK(ParseAndLayoutSyllableChain)
    ->ArgsProduct({benchmark::CreateDenseRange(0, kSyllableScripts - 1, 1), {40, 120, 300}})
    ->Unit(benchmark::kMicrosecond)
    ->Apply(FixedIterations);
BENCHMARK(ParseAndLayoutStackingWords)
    ->ArgsProduct({{0, 1}, {40, 120, 300}})
    ->Unit(benchmark::kMicrosecond)
    ->Apply(FixedIterations);
BENCHMARK(ParseAndLayoutStackingChain)
    ->ArgsProduct({{0, 1}, {40, 120, 300}})
    ->Unit(benchmark::kMicrosecond)
    ->Apply(FixedIterations);
BENCHMARK(ParseAndLayoutSyllableChainBehindOverride)
    ->ArgsProduct({{0}, {40, 120, 300}})
    ->Unit(benchmark::kMicrosecond)
    ->Apply(FixedIterations);
BENCHMARK(ParseAndLayoutKillerChainBehindOverride)
    ->ArgsProduct({{2}, {40}})
    ->Unit(benchmark::kMicrosecond)
    ->Apply(FixedIterations);
BENCHMARK(ParseAndLayoutWordsWithLongChains)
    ->Arg(40)
    ->Arg(120)
    ->Arg(300)
    ->Unit(benchmark::kMicrosecond)
    ->Apply(FixedIterations);
BENCHMARK(ParseAndLayoutShortChains)->Arg(300)->Unit(benchmark::kMicrosecond)->Apply(FixedIterations);
BENCHMARK(ParseAndLayoutStackingChainBehindOverride)
    ->ArgsProduct({{1}, {40, 120, 300}})
    ->Unit(benchmark::kMicrosecond)
    ->Apply(FixedIterations);
BENCHMARK(ParseAndLayoutStackingFurtherOnChain)
    ->ArgsProduct({{3}, {40, 120, 300}})
    ->Unit(benchmark::kMicrosecond)
    ->Apply(FixedIterations);
BENCHMARK(ParseAndLayoutStackingFurtherOnWords)
    ->ArgsProduct({{3}, {40, 120, 300}})
    ->Unit(benchmark::kMicrosecond)
    ->Apply(FixedIterations);
BENCHMARK(ParseAndLayoutPiledChain)
    ->ArgsProduct({{6}, {40, 120, 300}})
    ->Unit(benchmark::kMicrosecond)
    ->Apply(FixedIterations);
BENCHMARK(ParseAndLayoutChainAfterInvisibles)
    ->ArgsProduct({{6}, {300}})
    ->Unit(benchmark::kMicrosecond)
    ->Apply(FixedIterations);
BENCHMARK(PageThroughHistoryScript)->DenseRange(0, kScripts - 1)->Unit(benchmark::kMicrosecond)->Apply(FixedIterations);
BENCHMARK(MemoryPerMessageScript)->DenseRange(0, kScripts - 1)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(MemoryOfLongMessages)->Iterations(1)->Unit(benchmark::kMillisecond);

class RatioReporter : public TimeKeepingReporter {
public:
    // Each script's figures against the Latin message's.
    std::string ScriptRatios() const {
        std::string out = "Against the same in Latin:\n";
        auto ratio = [&](const std::string& name, int script) {
            auto a = m_times.find(name + "/" + std::to_string(script)), b = m_times.find(name + "/0");
            return a == m_times.end() || b == m_times.end() || b->second <= 0 ? -1.0 : a->second / b->second;
        };
        for (int script = 1; script < kScripts; ++script) {
            for (const char* name :
                 {"ParseAndLayoutScript", "ResizeWindowScript", "PaintScreenScript", "PageThroughHistoryScript"})
                out += std::string("  ") + name + " " + kScriptNames[script] + ": ratio " +
                       std::to_string(ratio(name, script)) + "\n";
            if (g_bytesPerScriptMessage[0] > 0 && g_bytesPerScriptMessage[script] > 0)
                out += std::string("  MemoryPerMessageScript ") + kScriptNames[script] + ": ratio " +
                       std::to_string(g_bytesPerScriptMessage[script] / g_bytesPerScriptMessage[0]) + "\n";
        }
        out += "  ParseAndLayoutLongWord Arabic: ratio " + std::to_string(ratio("ParseAndLayoutLongWord", 1)) + "\n";
        for (const int script : {1, 4, 5, 6, 7, 8})
            out += std::string("  ParseAndLayoutNewWords ") + kScriptNames[script] + ": ratio " +
                   std::to_string(ratio("ParseAndLayoutNewWords", script)) + "\n";
        out += "  ParseAndLayoutNewWords Arabic in " + QString::fromWCharArray(kArabicFace).toStdString() + ": ratio " +
               std::to_string(ratio("ParseAndLayoutNewWordsArabicFace", 1)) + "\n";
        return out;
    }

    void Finalize() override {
        ConsoleReporter::Finalize();
        auto ratio = [&](const std::string& large, const std::string& small) {
            auto a = m_times.find(large), b = m_times.find(small);
            return a == m_times.end() || b == m_times.end() || b->second <= 0 ? -1.0 : a->second / b->second;
        };
        GetOutputStream() << "\n10,000 bubbles against 100:\n"
                          << "  AddBubble: ratio " << ratio("AddBubble/10000", "AddBubble/100") << "\n"
                          << "  DeleteBubble: ratio " << ratio("DeleteBubble/10000", "DeleteBubble/100") << "\n"
                          << "  SetBubbleText: ratio " << ratio("SetBubbleText/10000", "SetBubbleText/100") << "\n"
                          << "  ClickBubble: ratio " << ratio("ClickBubble/10000", "ClickBubble/100") << "\n"
                          << "  MovePointer: ratio " << ratio("MovePointer/10000", "MovePointer/100") << "\n"
                          << "  PaintScreen: ratio " << ratio("PaintScreen/10000", "PaintScreen/100") << "\n"
                          << "  ResizeWindow: ratio " << ratio("ResizeWindow/10000", "ResizeWindow/100") << "\n"
                          << "  ResizeWindowAtTop: ratio " << ratio("ResizeWindowAtTop/10000", "ResizeWindowAtTop/100")
                          << "\n"
                          << "  ResizeWindowScrolledUp: ratio "
                          << ratio("ResizeWindowScrolledUp/10000", "ResizeWindowScrolledUp/100") << "\n"
                          << "The screen of 10,000 bubbles against its messages' text in plain QTextLayouts: ratio "
                          << ratio("PaintScreen/10000", "PaintScreenQTextLayoutBaseline") << "\n"
                          << "The screen of 10,000 bubbles against the same bubbles drawn from prepared shapes and "
                             "static text: ratio "
                          << ratio("PaintScreen/10000", "PaintScreenPreparedBaseline") << "\n"
                          << "One message parsed and laid out against a QTextLayout of it: ratio "
                          << ratio("ParseAndLayout", "QTextLayoutBaseline") << "\n"
                          << ScriptRatios() << "1,000 messages of 1,200 characters keep " << g_bytesPerCharacter
                          << " bytes per character, " << g_bytesPerCharacter / 2.0 << " times their UTF-16 text\n";
    }
};

}  // namespace

int main(int argc, char** argv) {
    RatioReporter reporter;
    return RunSkinnedBenchmarks(argc, argv, reporter, &CVorbelListCtrl::ReleaseSharedCaches);
}
