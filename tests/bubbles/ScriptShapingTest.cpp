// Bubble lines in the scripts whose letters shape across grapheme clusters (Myanmar's signs, Khmer's subscripts,
// conjuncts made with a joiner, stacks and marks that reach over their neighbours), made of real words (spelling
// dictionaries, the C library's names of months and days), in every face a person may pick for the script and in the
// chat's own face, which falls back for it: each word is drawn as the toolkit draws it, and a drag over a line copies
// whole grapheme clusters and shows selected what it copies.
#include <gtest/gtest.h>

#include <QFontDatabase>
#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <climits>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "tests/bubbles/BubbleTestSupport.h"
#include "tests/support/TestFonts.h"
#include "tests/support/WindowTesting.h"

using namespace bubble_testing;

namespace {

const CPoint kNoPoint(10000000, 10000000);
// The block stands away from the canvas's edges: marks above and stacks below a line show, and a drag can start before
// its first letter.
constexpr int kLeft = 24, kTop = 40, kWidth = 1000, kCanvasWidth = kLeft * 2 + kWidth, kCanvasHeight = 160;
// A sample of the sizes a chat may use, from the smallest to the largest, and the chat's own size, at which drags run
// over every column of a line.
const int kSizes[] = {9, 15, 24};
// The chat's own face (kChatFace) has none of these scripts, so every letter comes from a fallback.
constexpr int kChatSize = 12;

struct Script {
    const char* name;
    const char* locale;      // a locale source whose names are words of the script
    const char* dictionary;  // a spelling dictionary of the script, or null
    std::vector<const char*> faces;
    // Lines a sample of the sources may miss: words written with joiners, as they are printed.
    std::vector<std::wstring> lines;
};

const Script kScripts[] = {
    {"Myanmar", "my_MM", nullptr, {"Noto Sans Myanmar", "Noto Serif Myanmar", "Padauk", "Padauk Book"}, {}},
    {"Khmer", "km_KH", nullptr, {"Noto Sans Khmer", "Noto Serif Khmer"}, {}},
    {"Sinhala",
     "si_LK",
     "si_LK.dic",
     {"Noto Sans Sinhala", "Noto Serif Sinhala"},
     {L"\u0DC1\u0DCA\u200D\u0DBB\u0DD3 \u0DBD\u0D82\u0D9A\u0DCF\u0DC0 \u0D9A\u0DCA\u200D\u0DBB\u0DB8\u0DBA "
      L"\u0DAF\u0DCA\u200D\u0DBB\u0DC0\u0DCA\u200D\u0DBA"}},
    {"Tibetan", "bo_CN", "bo.dic", {"Noto Serif Tibetan"}, {}},
    {"Lao", "lo_LA", "lo_LA.dic", {"Noto Sans Lao", "Noto Serif Lao", "Noto Looped Lao"}, {}},
    {"Thai", "th_TH", "th_TH.dic", {"Noto Sans Thai", "Noto Serif Thai", "Noto Looped Thai", "Loma"}, {}},
    // Half forms asked for with a joiner, the eyelash ra and a visible virama before a non-joiner, as Marathi and
    // Hindi print them: "ksha" in "forgiveness", "valleys", the town of Karad, "literature".
    {"Devanagari",
     "hi_IN",
     "hi_IN.dic",
     {"Noto Sans Devanagari", "Noto Serif Devanagari", "Lohit Devanagari"},
     {L"\u0915\u094D\u200D\u0937\u092E\u093E \u0926\u0930\u094D\u200D\u092F\u093E "
      L"\u0915\u0930\u094D\u200D\u0939\u093E\u0921 \u0935\u093E\u0919\u094D\u200C\u092E\u092F"}},
    {"Bengali", "bn_IN", "bn_BD.dic", {"Noto Sans Bengali", "Noto Serif Bengali"}, {}},
    {"Tamil", "ta_IN", nullptr, {"Noto Sans Tamil", "Noto Serif Tamil", "Noto Serif Tamil Slanted", "Lohit Tamil"}, {}},
    {"Malayalam", "ml_IN", "ml_IN.dic", {"Noto Sans Malayalam", "Noto Serif Malayalam"}, {}},
};

// How many words a script's sample takes from its locale's names, from its dictionary, and from the dictionary's
// words written with a joiner (a script without a dictionary takes them all from the names); a line holds four.
constexpr std::size_t kLocaleWords = 6, kDictionaryWords = 6, kJoinerWords = 4, kWordsPerLine = 4;

// The words of a text: what stands between its spaces.
std::vector<std::wstring> Split(const std::wstring& text) {
    std::vector<std::wstring> words;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = std::min(text.find(L' ', at), text.size());
        if (end > at)
            words.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    return words;
}

// Up to count words spread evenly over the list.
std::vector<std::wstring> Spread(const std::vector<std::wstring>& words, std::size_t count) {
    std::vector<std::wstring> taken;
    for (std::size_t k = 0; k < std::min(count, words.size()); ++k)
        taken.push_back(words[k * words.size() / std::min(count, words.size())]);
    return taken;
}

bool HasJoiner(const std::wstring& word) {
    return word.find_first_of(L"\u200C\u200D") != std::wstring::npos;
}

// The script's lines: its sample of words four to a line, then the lines it names, then a line that mixes two of its
// words with Latin ones and digits.
std::vector<std::wstring> LinesOf(const Script& script) {
    std::vector<std::wstring> names;
    for (const std::wstring& name : testing_support::LocaleNames(QString::fromLatin1(script.locale))) {
        for (const std::wstring& word : Split(name)) {
            if (std::find(names.begin(), names.end(), word) == names.end())
                names.push_back(word);
        }
    }
    std::vector<std::wstring> words =
        Spread(names, script.dictionary ? kLocaleWords : kLocaleWords + kDictionaryWords + kJoinerWords);
    if (script.dictionary) {
        std::vector<std::wstring> plain, joined;
        for (std::wstring& word : testing_support::DictionaryWords(QString::fromLatin1(script.dictionary), 13, 6000))
            (HasJoiner(word) ? joined : plain).push_back(std::move(word));
        for (std::vector<std::wstring> taken : {Spread(plain, kDictionaryWords), Spread(joined, kJoinerWords)})
            words.insert(words.end(), taken.begin(), taken.end());
    }
    // A word starts a cluster of its own: a dictionary's entry that starts with a mark would join the space before.
    std::erase_if(words, [](const std::wstring& word) { return !QChar(char16_t(word.front())).isLetter(); });
    std::vector<std::wstring> lines;
    for (std::size_t k = 0; k < words.size(); k += kWordsPerLine) {
        std::wstring line;
        for (std::size_t n = k; n < std::min(k + kWordsPerLine, words.size()); ++n)
            line += (line.empty() ? L"" : L" ") + words[n];
        lines.push_back(line);
    }
    lines.insert(lines.end(), script.lines.begin(), script.lines.end());
    if (words.size() >= 2)
        lines.push_back(L"Hello " + words[0] + L" world " + words[1] + L" 2024");
    return lines;
}

// A line laid out and painted in one face, size and weight, at kLeft, kTop on a white canvas.
struct Laid {
    const Script& script;
    const char* face;
    int pixels;
    bool bold;
    const std::wstring& text;
    MemoryDc& dc;
    CBubbleTextBlock& block;

    std::string Face() const { return std::string(script.name) + ", " + face; }
    std::string Where() const { return Face() + " " + std::to_string(pixels) + " px" + (bold ? " bold" : ""); }
    // The block rendered with a drag from a to b: the canvas (until the next drawing), and what Copy gives.
    const QImage& Render(CPoint a, CPoint b, std::wstring* copied = nullptr) {
        return RenderDrag(dc, block, CRect(kLeft, kTop, kLeft + kWidth, kTop), a, b, copied);
    }
    // The rows the line's cells take.
    std::pair<int, int> Band() const {
        int top = INT_MAX, bottom = INT_MIN;
        for (const tagBubbleRun& run : block.Runs()) {
            top = std::min<int>(top, run.rect.top);
            bottom = std::max<int>(bottom, run.rect.bottom);
        }
        return {top, bottom};
    }
};

// What a check found wrong over every line, and the first line it found wrong in each script and face.
struct Tally {
    int lines = 0, wrong = 0;
    std::string examples;
};

// Calls check with every line of every script laid out in each of the script's faces and the chat's own, at each of
// the sizes, regular and bold, on one line; check returns what it found wrong with the line, or nothing. With one line
// a weight, a script's regular line is the first it names (or else the first of its sample), its bold line the one
// that mixes in Latin.
Tally ForEveryLine(const std::vector<int>& sizes, bool oneLineAWeight, const std::function<std::string(Laid&)>& check) {
    static const std::map<const Script*, std::vector<std::wstring>> lines = [] {
        std::map<const Script*, std::vector<std::wstring>> all;
        for (const Script& script : kScripts)
            all[&script] = LinesOf(script);
        return all;
    }();
    Tally tally;
    for (const Script& script : kScripts) {
        std::vector<const char*> faces = script.faces;
        faces.push_back(kChatFace);
        const std::vector<std::wstring>& ofScript = lines.at(&script);
        EXPECT_GE(ofScript.size(), 3u) << script.name << " has too few words: run scripts/test-data";
        if (ofScript.empty())
            continue;
        const std::size_t regular = script.lines.empty() ? 0 : ofScript.size() - 1 - script.lines.size();
        for (const char* face : faces) {
            EXPECT_TRUE(face == kChatFace || QFontDatabase::hasFamily(QString::fromLatin1(face)))
                << face << " is missing: run scripts/setup";
            bool faceWrong = false;
            for (const int pixels : sizes) {
                MemoryDc dc(QString::fromLatin1(face).toStdWString().c_str(), pixels, kCanvasWidth, kCanvasHeight);
                for (const bool bold : {false, true}) {
                    for (std::size_t n = 0; n < ofScript.size(); ++n) {
                        if (oneLineAWeight && n != (bold ? ofScript.size() - 1 : regular))
                            continue;
                        const std::wstring& text = ofScript[n];
                        auto block = LayOut(dc, bold ? L"<b>" + text + L"</b>" : text, kWidth);
                        block->m_selectable = 1;
                        Laid laid{script, face, pixels, bold, text, dc, *block};
                        if (block->Runs().back().line != 1) {
                            ADD_FAILURE() << laid.Where() << ", \"" << Utf8(text) << "\" does not fit on one line";
                            continue;
                        }
                        ++tally.lines;
                        const std::string fault = check(laid);
                        if (fault.empty())
                            continue;
                        ++tally.wrong;
                        if (!std::exchange(faceWrong, true))
                            tally.examples += "\n  " + laid.Where() + ", \"" + Utf8(text) + "\": " + fault;
                    }
                }
            }
        }
    }
    return tally;
}

// A name as part of a file name.
QString Dashed(const std::string& name) {
    return QString::fromStdString(name).remove(QLatin1Char(',')).replace(QLatin1Char(' '), QLatin1Char('-'));
}

// A word of a line: its runs [from, to), its text and the columns its cells take.
struct Word {
    std::size_t from, to;
    QString text;
    int left, right;
};

std::vector<Word> WordsOnTheLine(const CBubbleTextBlock& block) {
    std::vector<Word> words;
    const auto& runs = block.Runs();
    for (std::size_t from = 0; from < runs.size();) {
        if (block.TextOf(runs[from]) == L" ") {
            ++from;
            continue;
        }
        Word word{from, from, QString(), INT_MAX, INT_MIN};
        std::wstring text;
        for (; word.to < runs.size() && block.TextOf(runs[word.to]) != L" "; ++word.to) {
            text += block.TextOf(runs[word.to]);
            word.left = std::min<int>(word.left, runs[word.to].rect.left);
            word.right = std::max<int>(word.right, runs[word.to].rect.right);
        }
        word.text = QString::fromStdWString(text);
        words.push_back(word);
        from = word.to;
    }
    return words;
}

// The words drawn by the toolkit on a white canvas of the size, each from the left end of its cells on the baseline
// of a line whose cells start at top.
QImage ToolkitWords(const QFont& font, const std::vector<Word>& words, int top, QSize size, int shift = 0) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setFont(font);
    p.setPen(Qt::black);
    for (const Word& word : words)
        p.drawText(QPoint(word.left - shift, top + QFontMetrics(font).ascent()), word.text);
    return image;
}

// What the word comparison found in one script and face: the words compared, the unmatched ink of each word that was
// wrong, and the first of those at each size.
struct WordTally {
    int words = 0;
    std::set<int> sizesShown;
    std::vector<int> unmatched;
    std::string examples;
};

std::string Summary(const std::map<std::string, WordTally>& tallies) {
    std::string summary;
    for (const auto& [name, tally] : tallies) {
        if (tally.unmatched.empty())
            continue;
        std::vector<int> sorted = tally.unmatched;
        std::sort(sorted.begin(), sorted.end());
        summary += "\n" + name + ": " + std::to_string(sorted.size()) + " of " + std::to_string(tally.words) +
                   " words wrong, unmatched ink " + std::to_string(sorted.front()) + ".." +
                   std::to_string(sorted.back()) + " (median " + std::to_string(sorted[sorted.size() / 2]) + ")" +
                   tally.examples;
    }
    return summary;
}

}  // namespace

// Each word of a line stands in its cells as the toolkit draws the same word in the same font: the bubble's drawing
// and the toolkit's, from the left end of the word's cells on the line's baseline, show the same ink.
TEST(ScriptShaping, EachWordIsDrawnAsTheToolkitDrawsIt) {
    std::map<std::string, WordTally> tallies;
    std::map<std::string, bool> grabbed;
    const Tally tally = ForEveryLine({std::begin(kSizes), std::end(kSizes)}, false, [&](Laid& laid) {
        // The canvas up to a little past the line: the rest is white in both drawings.
        const QImage& canvas = laid.Render(kNoPoint, kNoPoint);
        const QImage drawn =
            canvas.copy(0, 0, std::min(kCanvasWidth, laid.block.Bounds().right + kLeft), kCanvasHeight);
        const QFont font = laid.dc.Font(laid.bold ? 700 : 400);
        const auto [top, bottom] = laid.Band();
        const std::vector<Word> words = WordsOnTheLine(laid.block);
        // Every word drawn, so that ink a neighbour reaches over with is in both drawings where the neighbour is right.
        const QImage toolkit = ToolkitWords(font, words, top, drawn.size());
        const int reach = laid.pixels / 2 + 2;
        const int rowsFrom = std::max(0, top - laid.pixels),
                  rows = std::min(kCanvasHeight, bottom + laid.pixels) - rowsFrom;
        WordTally& face = tallies[laid.Face()];
        std::string fault;
        for (std::size_t w = 0; w < words.size(); ++w) {
            // Up to a few pixels past its cells, where its marks and stacks may reach, and no further than the cells
            // of the words beside it, whose faults are theirs.
            const Word& word = words[w];
            const int left = std::max({0, word.left - reach, w > 0 ? words[w - 1].right : 0});
            const int width =
                std::min({drawn.width(), word.right + reach, w + 1 < words.size() ? words[w + 1].left : INT_MAX}) -
                left;
            const int unmatched =
                UnmatchedInk(drawn.copy(left, rowsFrom, width, rows), toolkit.copy(left, rowsFrom, width, rows));
            const int ink = Ink(ToolkitWords(font, {word}, top - rowsFrom, QSize(width, rows), left));
            ++face.words;
            if (unmatched <= std::max(4, ink / 8))
                continue;
            face.unmatched.push_back(unmatched);
            const std::string said = "\"" + word.text.toStdString() + "\" " + std::to_string(unmatched) + " of " +
                                     std::to_string(ink) + " ink pixels unmatched";
            if (face.sizesShown.insert(laid.pixels).second)
                face.examples += "\n    " + laid.Where() + ": " + said;
            fault += (fault.empty() ? "" : "; ") + said;
        }
        // For a person, the bubble's line above the toolkit's: the first line of each script, and the first line
        // with a word drawn otherwise in each face.
        const bool firstOfScript = !grabbed[laid.script.name] && laid.pixels == kSizes[1] && !laid.bold;
        const bool firstWrong = !fault.empty() && !grabbed[laid.Face()];
        if (firstOfScript || firstWrong) {
            QImage both(drawn.width(), kCanvasHeight * 2, QImage::Format_RGB32);
            QPainter p(&both);
            p.drawImage(0, 0, drawn);
            p.drawImage(0, kCanvasHeight, toolkit);
            const std::string name = firstOfScript ? laid.script.name : laid.Where();
            testing_support::SaveGrab(both, QStringLiteral("bubble-script-%1-above-toolkit").arg(Dashed(name)));
            grabbed[firstOfScript ? laid.script.name : laid.Face()] = true;
        }
        return fault;
    });
    EXPECT_GT(tally.lines, 0);
    EXPECT_EQ(tally.wrong, 0) << tally.wrong << " of " << tally.lines
                              << " lines have words drawn otherwise:" << Summary(tallies);
}

// A drag from before a line's first letter to past its last, either way, copies the line; a drag from before the
// first letter to any column copies whole grapheme clusters, never fewer than a drag to a column before it, marks
// selected exactly the clusters it copies and shows selected exactly their cells; and every cluster that shows
// something is copied by a drag ending somewhere.
TEST(ScriptShaping, ADragCopiesWholeClustersAndShowsSelectedWhatItCopies) {
    const Tally tally = ForEveryLine({kChatSize}, true, [](Laid& laid) -> std::string {
        // Drawn where the drags find it.
        const QImage whole = laid.Render(kNoPoint, kNoPoint).copy();
        const auto& runs = laid.block.Runs();
        const std::vector<std::wstring> prefixes = ClusterPrefixes(laid.text);
        if (runs.size() + 1 != prefixes.size())
            return std::to_string(runs.size()) + " runs for " + std::to_string(prefixes.size() - 1) + " clusters";
        const auto [top, bottom] = laid.Band();
        const int y = (top + bottom) / 2;
        const CRect& bounds = laid.block.Bounds();
        const CPoint before(bounds.left - 6, y), past(bounds.right + 6, y);
        // Only the line's rows and the columns up to a little past it can show a selection: the rest is not compared.
        const QRect box(0, top, std::min(kCanvasWidth, bounds.right + kLeft), bottom - top);
        const QImage plain = whole.copy(box);
        // The columns of the cells of the first count clusters.
        std::vector<std::size_t> owner(std::size_t(box.width()), SIZE_MAX);
        for (std::size_t k = runs.size(); k-- > 0;) {
            for (int x = std::max<int>(0, runs[k].rect.left); x < std::min<int>(box.width(), runs[k].rect.right); ++x)
                owner[std::size_t(x)] = k;
        }
        const auto cells = [&](std::size_t count) {
            return ColumnsWhere(box.width(), [&](int x) { return owner[std::size_t(x)] < count; });
        };
        const auto shown = [&](CPoint from, CPoint to, std::wstring* copied) {
            return Highlighted(plain, laid.Render(from, to, copied).copy(box), 0, box.height());
        };
        std::wstring copied;
        for (const auto& [from, to] : {std::pair{before, past}, std::pair{past, before}}) {
            const Columns lit = shown(from, to, &copied);
            const std::string drag = "a drag from x " + std::to_string(from.x) + " to " + std::to_string(to.x);
            if (copied != laid.text)
                return drag + " copies \"" + Utf8(copied) + "\"";
            if (lit != cells(runs.size()))
                return drag + " does not show the whole line selected";
        }
        std::size_t last = 0;
        std::vector<bool> reached(prefixes.size(), false);
        for (int x = bounds.left; x <= bounds.right; ++x) {
            const Columns lit = shown(before, CPoint(x, y), &copied);
            const std::string drag = "a drag to x " + std::to_string(x);
            const auto found = std::find(prefixes.begin(), prefixes.end(), copied);
            if (found == prefixes.end())
                return drag + " copies \"" + Utf8(copied) + "\", not whole clusters";
            const std::size_t count = std::size_t(found - prefixes.begin());
            if (count < last)
                return drag + " copies fewer clusters than a drag to a column before it";
            last = count;
            reached[count] = true;
            for (std::size_t k = 0; k < runs.size(); ++k) {
                if ((runs[k].selected != 0) != (k < count))
                    return drag + " copies " + std::to_string(count) + " clusters and marks cluster " +
                           std::to_string(k) + (k < count ? " unselected" : " selected");
            }
            if (const Columns expected = cells(count); lit != expected)
                return drag + " copies " + std::to_string(count) + " clusters, whose cells are [" +
                       std::to_string(expected.first) + ", " + std::to_string(expected.end) + "), and shows " +
                       std::to_string(lit.count) + " columns of [" + std::to_string(lit.first) + ", " +
                       std::to_string(lit.end) + ") selected";
        }
        for (std::size_t count = 1; count < prefixes.size(); ++count) {
            const std::wstring_view cluster = laid.block.TextOf(runs[count - 1]);
            const bool showsSomething = std::any_of(cluster.begin(), cluster.end(),
                                                    [](wchar_t c) { return !platform::ShowsNothing(char32_t(c)); });
            if (!reached[count] && showsSomething)
                return "no drag copies the first " + std::to_string(count) + " clusters, up to \"" + Utf8(cluster) +
                       "\" in a cell [" + std::to_string(runs[count - 1].rect.left) + ", " +
                       std::to_string(runs[count - 1].rect.right) + ")";
        }
        return {};
    });
    EXPECT_GT(tally.lines, 0);
    EXPECT_EQ(tally.wrong, 0) << tally.wrong << " of " << tally.lines
                              << " lines, the first in each face:" << tally.examples;
}
