// Laying out bubble text: breaking at characters, line heights and gaps, italic runs, rules, pictures fitted to the
// box, icons for other files, characters outside the Basic Multilingual Plane and emoji sequences kept and painted
// whole, links over two lines, and what a point hits or hovers.
#include <gtest/gtest.h>

#include <QPainter>

#include <algorithm>
#include <fstream>

#include "tests/bubbles/BubbleTestSupport.h"
#include "tests/support/WindowTesting.h"

using namespace bubble_testing;

namespace {

template <class Engine>
const tagBubbleRun& RunOf(const Engine& engine, wchar_t ch, int nth = 0) {
    for (const tagBubbleRun& run : engine.Runs()) {
        const std::wstring_view text = engine.TextOf(run);
        if (text.size() == 1 && text[0] == ch && !engine.IsObject(run) && nth-- == 0)
            return run;
    }
    static tagBubbleRun none;
    ADD_FAILURE() << "no run";
    return none;
}

}  // namespace

TEST(BubbleLayout, BreaksAtTheCharacterThatCrossesTheEdge) {
    MemoryDc dc;
    const int width = dc.Extent(L"abcde").cx + 1;
    auto block = LayOut(dc, L"abcdefg hij", width);
    const tagBubbleRun& f = RunOf(*block, L'f');
    EXPECT_EQ(RunOf(*block, L'e').line, 1);
    EXPECT_EQ(f.line, 2);
    EXPECT_EQ(f.rect.left, 0);
    const int h = dc.Extent(L"a").cy;
    EXPECT_EQ(f.rect.top, h + 4);
    // Bounds: two lines of height h with the 4-pixel gap, 4 pixels added at top and bottom.
    const int lines = RunOf(*block, L'j').line;
    EXPECT_EQ(block->Bounds().top, 4);
    EXPECT_EQ(block->Bounds().bottom, (lines - 1) * (h + 4) + h + 4);

    // An italic run is 5 pixels wider than its text.
    auto italic = LayOut(dc, L"<i>m</i>m");
    EXPECT_EQ(italic->Runs()[0].rect.Width(), dc.Extent(L"m", 400, true).cx + 5);
    // The pen moves by the text's width, so the slant reaches over the next run.
    EXPECT_EQ(italic->Runs()[1].rect.left, italic->Runs()[0].rect.right - 5);

    // A rule starts its own line and what follows comes without the gap.
    auto rule = LayOut(dc, L"a<hr height='10'/>b");
    ASSERT_EQ(rule->Runs().size(), 3u);
    EXPECT_EQ(rule->Runs()[1].rect.top, h);
    EXPECT_EQ(rule->Runs()[2].rect.top, h + 10);
}

TEST(BubbleLayout, CharactersOutsideTheBasicPlaneStayWhole) {
    MemoryDc dc;
    const std::wstring emoji = L"\U0001F600";
    const int width = dc.Extent(L"ab").cx + 2;
    auto block = LayOut(dc, L"ab" + emoji + emoji, width);
    ASSERT_EQ(block->Runs().size(), 4u);
    EXPECT_EQ(block->TextOf(block->Runs()[2]), emoji);
    EXPECT_EQ(block->Runs()[2].line, 2);
    EXPECT_EQ(block->Runs()[2].rect.left, 0);
    EXPECT_EQ(block->Runs()[2].rect.Width(), dc.Extent(emoji).cx);
    // The 1200-unit cut of a block counts such a character twice and never keeps half of it.
    CBubbleTextBlock cut;
    cut.SetText(std::wstring(1199, L'x') + emoji + L"y");
    EXPECT_EQ(cut.GetText(), std::wstring(1199, L'x'));
    cut.SetText(std::wstring(1500, L'x'));
    EXPECT_EQ(cut.GetText().size(), 1200u);
}

TEST(BubbleLayout, TheCutEndsBetweenGraphemeClusters) {
    struct Case {
        const char* name;
        std::wstring cluster;
    };
    const Case cases[] = {
        {"family", L"\U0001F468\u200D\U0001F469\u200D\U0001F467"},
        {"flag", L"\U0001F1F0\U0001F1F7"},
        {"skin tone", L"\U0001F44D\U0001F3FD"},
        {"keycap", L"1\uFE0F\u20E3"},
        {"Thai", L"\u0E19\u0E49\u0E33"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cut falls right after the cluster's first character: the whole cluster goes, what comes before stays.
        CBubbleTextBlock cut;
        const std::wstring upToFirst(1200 - (c.cluster[0] > 0xFFFF ? 2 : 1), L'x');
        cut.SetText(upToFirst + c.cluster + L"y");
        EXPECT_EQ(cut.GetText(), upToFirst);
        // A cluster that ends right at the cut is kept.
        const auto units = static_cast<std::size_t>(
            std::count_if(c.cluster.begin(), c.cluster.end(), [](wchar_t ch) { return ch > 0xFFFF; }));
        const std::wstring before(1200 - c.cluster.size() - units, L'x');
        cut.SetText(before + c.cluster + L"y");
        EXPECT_EQ(cut.GetText(), before + c.cluster);
    }
    // An entity right before the cut, followed by a mark, a variation selector or a joiner, stays whole: the cut never
    // goes back into it, with the mark right after it or a character further on.
    for (const std::wstring entity : {L"&amp;", L"&lt;", L"&quot;", L"&39;"}) {
        for (const std::wstring follower : {L"\u0301", L"\uFE0F", L"\u200D", L"\u20D2", L"\u0301\u0301y"}) {
            SCOPED_TRACE(testing::Message() << CStringA(CString((entity + follower).c_str())).GetString());
            CBubbleTextBlock cut;
            cut.SetText(std::wstring(1199, L'x') + entity + follower + L"yz");
            EXPECT_EQ(cut.GetText(), std::wstring(1199, L'x') + entity);
        }
    }
    // A first cluster longer than the whole cut is cut inside rather than lost.
    CBubbleTextBlock marks;
    marks.SetText(L"a" + std::wstring(1500, L'\u0301'));
    EXPECT_EQ(marks.GetText(), L"a" + std::wstring(1199, L'\u0301'));
}

TEST(BubbleLayout, EmojiSequencesAndMarkedLettersAreOneRun) {
    MemoryDc dc;
    const std::wstring clusters[] = {
        L"\U0001F468\u200D\U0001F469\u200D\U0001F467",  // a family joined by zero-width joiners
        L"\U0001F44D\U0001F3FD",                        // a thumb with a skin tone
        L"\U0001F1F0\U0001F1F7",                        // a flag: two regional indicators
        L"1\uFE0F\u20E3",                               // a keycap
        L"e\u0301",                                     // a letter with a combining accent
    };
    for (const std::wstring& cluster : clusters) {
        SCOPED_TRACE(std::string(CStringA(CString(cluster.c_str())).GetString()));
        auto block = LayOut(dc, L"a" + cluster + cluster + L"b");
        ASSERT_EQ(block->Runs().size(), 4u);
        EXPECT_EQ(block->TextOf(block->Runs()[1]), cluster);
        EXPECT_EQ(block->TextOf(block->Runs()[2]), cluster);
        block->SelectAllRuns();
        EXPECT_EQ(block->GetSelectedText(), L"a" + cluster + cluster + L"b");
    }
    // Side by side, each stays whole and apart, in every order: a flag after a pictograph once fell in two.
    const std::wstring man = L"\U0001F468";
    const std::wstring jp = L"\U0001F1EF\U0001F1F5";
    const std::pair<std::wstring, std::wstring> neighbours[] = {
        {clusters[0], clusters[2]}, {clusters[2], clusters[0]}, {man, clusters[2]},         {clusters[1], clusters[2]},
        {clusters[2], jp},          {clusters[3], clusters[2]}, {clusters[0], clusters[0]}, {clusters[4], clusters[2]},
    };
    for (const auto& [first, second] : neighbours) {
        SCOPED_TRACE(std::string(CStringA(CString((first + L" " + second).c_str())).GetString()));
        auto block = LayOut(dc, first + second);
        ASSERT_EQ(block->Runs().size(), 2u);
        EXPECT_EQ(block->TextOf(block->Runs()[0]), first);
        EXPECT_EQ(block->TextOf(block->Runs()[1]), second);
    }
    // Three flags in a row pair up from the first.
    auto flags = LayOut(dc, man + clusters[2] + jp + clusters[2]);
    ASSERT_EQ(flags->Runs().size(), 4u);
    EXPECT_EQ(flags->TextOf(flags->Runs()[2]), jp);

    // A flag that does not fit at the end of a line moves whole to the next.
    const std::wstring flag = clusters[2];
    auto edge = LayOut(dc, L"ab" + flag, dc.Extent(L"ab").cx + 2);
    ASSERT_EQ(edge->Runs().size(), 3u);
    EXPECT_EQ(edge->Runs()[2].line, 2);
    EXPECT_EQ(edge->Runs()[2].rect.left, 0);
    EXPECT_EQ(edge->Runs()[2].rect.Width(), dc.Extent(flag).cx);
}

namespace {

// A block of text painted in a bubble, and for each run that is not a space how its cell compares with what the
// toolkit draws for the run's characters alone there.
struct PaintedRun {
    QString shown;
    int differing = 0;  // pixels that differ clearly
    int area = 0;
    int colourDrawn = 0;  // colourful pixels, as the bubble drew them and as the toolkit draws them
    int colourAlone = 0;
};

std::vector<PaintedRun> PaintInBubble(const std::wstring& text, const QString& grabName) {
    MemoryDc dc;
    auto block = LayOut(dc, text, 300);
    dc->FillSolidRect(CRect(0, 0, 800, 600), RGB(255, 255, 255));
    CRect rect(0, 0, 300, 0);
    int selection = 0;
    block->Render(dc.Get(), &rect, &selection, 0, 0, CPoint(10000000, 10000000), CPoint(10000000, 10000000));
    const QImage drawn = dc.Image();
    if (!grabName.isEmpty())
        testing_support::SaveGrab(drawn.copy(0, 0, 300, block->Bounds().bottom + 4), grabName);

    const QFont font = dc.Font();
    const int ascent = QFontMetrics(font).ascent();
    const auto colourful = [](const QImage& image, const QRect& cell) {
        int n = 0;
        for (int y = cell.top(); y <= cell.bottom(); ++y) {
            for (int x = cell.left(); x <= cell.right(); ++x) {
                const QColor c(image.pixel(x, y));
                n += c.hsvSaturation() > 120 && c.value() > 120;
            }
        }
        return n;
    };
    std::vector<PaintedRun> painted;
    for (const tagBubbleRun& run : block->Runs()) {
        PaintedRun result;
        result.shown = QString::fromStdWString(std::wstring(block->TextOf(run)));
        if (result.shown == QLatin1String(" "))
            continue;
        // The toolkit draws the run alone in an image of the run's cell.
        const QRect cell(run.rect.left, run.rect.top, run.rect.Width(), run.rect.Height());
        QImage alone(cell.size(), QImage::Format_RGB32);
        alone.fill(Qt::white);
        {
            QPainter p(&alone);
            p.setFont(font);
            p.setPen(Qt::black);
            p.drawText(QPoint(0, ascent), result.shown);
        }
        const QImage mine = drawn.copy(cell);
        for (int y = 0; y < cell.height(); ++y) {
            for (int x = 0; x < cell.width(); ++x) {
                const QRgb p = mine.pixel(x, y), q = alone.pixel(x, y);
                result.differing += std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                              std::abs(qBlue(p) - qBlue(q))}) > 64;
            }
        }
        result.area = cell.width() * cell.height();
        result.colourDrawn = colourful(mine, mine.rect());
        result.colourAlone = colourful(alone, alone.rect());
        painted.push_back(result);
    }
    return painted;
}

}  // namespace

// Painted, each run's cell holds what the toolkit draws for its character alone: an emoji in colour, never as halves
// of it that show as replacement glyphs and run over the letter after it.
TEST(BubbleLayout, EachCharacterIsPaintedWholeInItsCell) {
    const std::wstring characters[] = {
        L"\U0001F600",                                  // a single emoji
        L"\U0001F44D",                                  // another, right after a letter of the same look
        L"\U0001F44D\U0001F3FD",                        // with a skin tone
        L"\U0001F1F0\U0001F1F7",                        // a flag
        L"\U0001F468\u200D\U0001F469\u200D\U0001F467",  // a family
        L"1\uFE0F\u20E3",                               // a keycap
        L"e\u0301",                                     // a letter with a combining accent
        L"\uD55C",                                      // Hangul
        L"w",                                           // Latin
    };
    std::wstring text;
    for (const std::wstring& c : characters)
        text += L"o" + c + L"n ";
    int emoji = 0;
    for (const PaintedRun& run : PaintInBubble(text, QStringLiteral("bubble-clusters"))) {
        SCOPED_TRACE(run.shown.toStdString());
        EXPECT_LE(run.differing, run.area / 50);
        // Where the toolkit draws colour, so does the bubble.
        EXPECT_GE(run.colourDrawn, run.colourAlone * 3 / 4);
        emoji += run.colourAlone > 20;
    }
    EXPECT_GE(emoji, 2) << "the emoji font draws in colour";
}

// An emoji in a sentence of any script is one run, painted whole in colour in its cell, and the letter after it is
// not drawn over. The letters themselves may show as boxes where no font of their script is installed: the boxes are
// what the toolkit draws too.
TEST(BubbleLayout, EmojiArePaintedWholeInSentencesOfEveryScript) {
    const std::pair<const char*, std::wstring> sentences[] = {
        {"Thai", L"\u0E2A\u0E27\u0E31\u0E2A\u0E14\u0E35"},
        {"Lao", L"\u0EAA\u0EB0\u0E9A\u0EB2\u0E8D"},
        {"Khmer", L"\u179F\u17BD\u179F\u17D2\u178F\u17B8"},
        {"Myanmar", L"\u1019\u1004\u103A\u1039\u1002\u101C\u102C"},
        {"Devanagari", L"\u0928\u092E\u0938\u094D\u0924\u0947"},
        {"Bengali", L"\u09A8\u09AE\u09B8\u09CD\u0995\u09BE\u09B0"},
        {"Tamil", L"\u0BB5\u0BA3\u0B95\u0BCD\u0B95\u0BAE\u0BCD"},
        {"Arabic", L"\u0645\u0631\u062D\u0628\u0627"},
        {"Hebrew", L"\u05E9\u05DC\u05D5\u05DD"},
        {"Hangul", L"\uC548\uB155\uD558\uC138\uC694"},
        {"Latin", L"hello"},
    };
    const std::pair<const char*, std::wstring> emoji[] = {
        {"a single emoji", L"\U0001F600"},   {"a skin tone", L"\U0001F44D\U0001F3FD"},
        {"a flag", L"\U0001F1F0\U0001F1F7"}, {"a family", L"\U0001F468\u200D\U0001F469\u200D\U0001F467"},
        {"a keycap", L"1\uFE0F\u20E3"},
    };
    for (const auto& [script, words] : sentences) {
        for (const auto& [name, cluster] : emoji) {
            SCOPED_TRACE(testing::Message() << name << " in " << script);
            // Beside a space, and between a letter and an 'x' that shows what the next letter's cell holds.
            const std::wstring text = words + L" " + cluster + L" " + words + cluster + L"x";
            const bool first = &cluster == &emoji[0].second;
            const std::vector<PaintedRun> runs = PaintInBubble(
                text, first ? QStringLiteral("bubble-emoji-%1").arg(QString::fromLatin1(script)) : QString());
            const QString whole = QString::fromStdWString(cluster);
            int found = 0;
            for (std::size_t i = 0; i < runs.size(); ++i) {
                if (runs[i].shown != whole)
                    continue;
                ++found;
                EXPECT_LE(runs[i].differing, runs[i].area / 50) << "the emoji's cell";
                if (name == std::string("a single emoji"))
                    EXPECT_GT(runs[i].colourAlone, 20) << "the emoji font draws in colour";
                EXPECT_GE(runs[i].colourDrawn, runs[i].colourAlone * 3 / 4);
                if (i + 1 < runs.size() && runs[i + 1].shown == QLatin1String("x"))
                    EXPECT_LE(runs[i + 1].differing, runs[i + 1].area / 50) << "the letter after it";
            }
            EXPECT_EQ(found, 2) << "the emoji is one run each time";
        }
    }
}

TEST(BubbleLayout, PicturesAreFittedToTheirBox) {
    MemoryDc dc;
    PictureFolder folder;
    const std::wstring wide = folder.Png("wide.png", 200, 100);
    const std::wstring flat = folder.Png("flat.png", 40, 30);
    std::filesystem::path archive = folder.Path("bundle.zip");
    { std::ofstream(archive) << "PK"; }
    std::filesystem::path fakeTif = folder.Path("shot.tif");
    { std::ofstream(fakeTif) << "II*"; }
    struct Case {
        std::wstring markup;
        CSize size;
        bool icon;
    };
    const Case cases[] = {
        {L"<img src=\"" + wide + L"\"/>", {70, 70}, false},
        {L"<img src=\"" + wide + L"\" mode=\"crop\"/>", {70, 70}, false},
        {L"<img src=\"" + wide + L"\" mode=\"resample\"/>", {70, 70}, false},
        {L"<img src=\"" + wide + L"\" mode=\"transparency\"/>", {70, 70}, false},
        {L"<img src=\"" + wide + L"\" width=\"50\" height=\"40\"/>", {50, 40}, false},
        {L"<img src=\"" + wide + L"\" width=\"x\"/>", {70, 70}, false},
        {L"<img src=\"" + flat + L"\"/>", {40, 48}, false},
        {L"<img src=\"" + flat + L"\" mode=\"resample\"/>", {40, 30}, false},
        {L"<img src=\"" + archive.wstring() + L"\"/>", {48, 48}, true},
        {L"<img src=\"" + fakeTif.wstring() + L"\"/>", {48, 48}, true},
        {L"<img src=\"test.wav\" width=\"70\" height=\"70\"/>", {48, 48}, true},
        {L"<img src=\"\" width=\"70\" height=\"70\"/>", {48, 48}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(CStringA(CString(c.markup.c_str())).GetString()));
        auto block = LayOut(dc, c.markup);
        ASSERT_EQ(block->Runs().size(), 1u);
        const tagBubbleRun& run = block->Runs()[0];
        EXPECT_TRUE(block->StyleOf(run).isImage);
        EXPECT_EQ(run.rect.Size(), c.size);
        EXPECT_EQ(block->StyleOf(run).icon != nullptr, c.icon);
    }
    // A large picture shown small keeps no more pixels than it takes to cover what is shown.
    const std::wstring large = folder.Png("large.png", 2000, 1000);
    for (const wchar_t* mode : {L"transparency", L"resample"}) {
        SCOPED_TRACE(std::string(CStringA(mode).GetString()));
        auto block = LayOut(dc, L"<img src=\"" + large + L"\" mode=\"" + mode + L"\"/>");
        ASSERT_EQ(block->Runs().size(), 1u);
        EXPECT_EQ(block->Runs()[0].rect.Size(), CSize(70, 70));
        Gdiplus::Image* kept = block->StyleOf(block->Runs()[0]).picture;
        ASSERT_NE(kept, nullptr);
        EXPECT_LE(kept->GetWidth(), 140u);
        EXPECT_LE(kept->GetHeight(), 70u);
    }
    // Two pictures in a row are pictures 1 and 2; the second centred on the line.
    auto two = LayOut(dc, L"<img src=\"" + flat + L"\"/><img src=\"" + flat + L"\" align=\"center\"/>\r\nwide text");
    EXPECT_EQ(Visible(*two).substr(0, 12), L"[img1][img2]");
    const CRect first = two->Runs()[0].rect, second = two->Runs()[1].rect;
    EXPECT_EQ(first.left, 0);
    EXPECT_NEAR(second.CenterPoint().x, two->Bounds().CenterPoint().x, 1);
    EXPECT_EQ(second.Size(), first.Size());
}

TEST(BubbleLayout, RightAlignedTextGrowsFromTheRightEdge) {
    MemoryDc dc;
    const int width = dc.Extent(L"abcde").cx + 1;
    auto block = LayOut(dc, L"abcdefg", width, 1, 2);
    // Reading order stays left to right; each line ends at the right edge, and what does not fit goes on below.
    const tagBubbleRun& a = RunOf(*block, L'a');
    const tagBubbleRun& e = RunOf(*block, L'e');
    const tagBubbleRun& f = RunOf(*block, L'f');
    const tagBubbleRun& g = RunOf(*block, L'g');
    EXPECT_EQ(a.rect.left, 0);
    EXPECT_EQ(a.rect.right, RunOf(*block, L'b').rect.left);
    EXPECT_EQ(e.rect.right, width);
    EXPECT_EQ(e.rect.top, a.rect.top);
    EXPECT_EQ(g.rect.right, width);
    EXPECT_EQ(f.rect.right, g.rect.left);
    EXPECT_EQ(f.rect.top, e.rect.bottom + 4);
    EXPECT_EQ(g.rect.top, f.rect.top);
}

// A label of several lines takes on each line the longest piece that fits, and a line never takes more characters
// than the line before it; what it measures stays within the object height cap.
TEST(BubbleLayout, LabelLinesShrinkAndTheirHeightIsCapped) {
    MemoryDc dc;
    const int h = dc.Extent(L"m").cy;
    struct Case {
        int nameLength;
        int perLine;  // characters that fit on the first line
        int lines;    // the label's line attribute
        int height;
    };
    const Case cases[] = {
        {20, 10, 5, 3 * (h + 4)},  // 10, then 9, then the last 1
        {20, 10, 2, 2 * (h + 4)},
        {1000, 40, 100, kMaxBubbleObjectHeight},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nameLength);
        const int width = dc.Extent(std::wstring(static_cast<std::size_t>(c.perLine) + 1, L'm')).cx + 3;
        const std::wstring markup = L"<label name=\"" + std::wstring(static_cast<std::size_t>(c.nameLength), L'm') +
                                    L"\" line=\"" + std::to_wstring(c.lines) + L"\"/>";
        auto block = LayOut(dc, markup, width);
        ASSERT_EQ(block->Runs().size(), 1u);
        EXPECT_EQ(block->Runs()[0].rect.Height(), c.height);
        EXPECT_EQ(block->Runs()[0].rect.Width(), dc.Extent(std::wstring(static_cast<std::size_t>(c.perLine), L'm')).cx);
    }
}

TEST(BubbleLayout, LinksOverTwoLinesAndHitTesting) {
    MemoryDc dc;
    const int width = dc.Extent(L"xx lin").cx + 1;
    auto block = LayOut(dc, L"xx <a href='link:one'>linkone</a>.<a href='link:two'>t</a><a href=''>e</a>", width);
    ASSERT_EQ(block->LinkAreas().size(), 3u);
    const CBubbleHitAreas& first = block->LinkAreas().at(0);
    ASSERT_EQ(first.size(), 2u);  // one area per line
    EXPECT_EQ(first[0].command, L"link:one");
    EXPECT_EQ(block->LinkAreas().at(1)[0].command, L"link:two");

    // Hovering either line hovers the whole link: both lines turn red, others stay blue.
    const CRect second = first[1].rect;
    EXPECT_EQ(block->HitTestHover(second.left + 1, second.top + 1), 1);
    EXPECT_EQ(block->HoverAreas().size(), 2u);
    const tagBubbleRun& l = RunOf(*block, L'l');
    const tagBubbleRun& t = RunOf(*block, L't');
    EXPECT_EQ(block->StyleOf(l).GetTextColor(l.rect, block->HoverAreas()), 0x0000FFu);
    EXPECT_EQ(block->StyleOf(t).GetTextColor(t.rect, block->HoverAreas()), 0xFF0000u);
    EXPECT_EQ(block->HitTestHover(-5, -5), 0);
    EXPECT_TRUE(block->HoverAreas().empty());

    std::wstring command;
    EXPECT_EQ(block->HitTestCommand(&command, l.rect.left + 1, l.rect.top + 1), 1);
    EXPECT_EQ(command, L"link:one");
    // A link without a command stops the search and sends nothing.
    const tagBubbleRun& e = RunOf(*block, L'e', 1);
    EXPECT_TRUE(block->StyleOf(e).isLink);
    command.clear();
    EXPECT_EQ(block->HitTestCommand(&command, e.rect.left + 1, e.rect.top + 1), 0);
    EXPECT_TRUE(command.empty());
}

TEST(BubbleLayout, SelectionMarksFollowTheDrag) {
    MemoryDc dc;
    auto block = std::make_unique<CBubbleTextBlock>();
    block->SetDefaultWeight(400);
    block->m_selectable = 1;
    block->SetText(L"abcdef");
    CRect rect(0, 0, 400, 0);
    int selection = 0;
    block->Render(dc.Get(), &rect, &selection, 0, 1, CPoint(10000000, 10000000), CPoint(10000000, 10000000));
    const CRect b = block->Runs()[1].rect, d = block->Runs()[3].rect;
    // Dragging leftwards from d to b on one line selects b..d.
    rect = CRect(0, 0, 400, 0);
    selection = 0;
    block->Render(dc.Get(), &rect, &selection, 0, 0, CPoint(d.left + 1, d.top + 1), CPoint(b.left + 1, b.top + 2));
    EXPECT_EQ(block->GetSelectedText(), L"bcd");
    EXPECT_EQ(selection, 0);
    // A frozen block starts no selection.
    block->ClearSelection();
    block->m_selectable = 0;
    selection = 0;
    block->Render(dc.Get(), &rect, &selection, 0, 0, CPoint(b.left + 1, b.top + 1), CPoint(d.left + 1, d.top + 2));
    EXPECT_EQ(block->GetSelectedText(), L"");
}
