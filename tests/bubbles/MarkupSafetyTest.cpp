// Hostile markup: text that another person sends is escaped and shows as typed; pictures from outside the
// program's folders, huge sizes and forged buttons are shown as text or cut down to size.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <thread>

#include "tests/bubbles/BubbleTestSupport.h"

using namespace bubble_testing;

TEST(BubbleSafety, EscapedTextShowsAsTypedAndOpensNothing) {
    MemoryDc dc;
    PictureFolder folder;
    const std::wstring png = folder.Png("ok.png", 20, 20);
    const std::wstring hostile[] = {
        L"<b>bold</b> &lt;i&gt;",
        L"<img src=\"" + png + L"\" href=\"open:/bin/sh\"/>",
        L"<button href=\"folder:/etc/passwd\" text=\"x\" normal=\"" + png + L"\"/>",
        L"<a href='link:http://evil.example'>click</a>",
        L"<progress width='99999' height='99999'/>",
        L"&amp;lt;b&amp;gt; \"quoted\" (smile) <font #ff0000>red",
    };
    for (const std::wstring& text : hostile) {
        SCOPED_TRACE(std::string(CStringA(CString(text.c_str())).GetString()));
        const CString escaped = EscapeBubbleText(CString(text.c_str()));
        auto block = LayOut(dc, escaped.GetString());
        EXPECT_EQ(Visible(*block), text);
        for (const tagBubbleRun& placed : block->Runs()) {
            const tagBubbleStyle& run = block->StyleOf(placed);
            EXPECT_FALSE(run.IsObject() || run.isLink || run.bold || run.hasColor);
        }
        EXPECT_TRUE(block->LinkAreas().empty());
        EXPECT_TRUE(block->ButtonAreas().empty());
        EXPECT_TRUE(block->ImageAreas().empty());
    }
    // A value of the program's own markup keeps a quote through its entity.
    auto link = LayOut(dc, L"<a href=\"link:say &quot;hi&quot;\">x</a>");
    ASSERT_EQ(link->Engine()->m_link.m_hrefs.size(), 1u);
    EXPECT_EQ(link->Engine()->m_link.m_hrefs[0], L"link:say \"hi\"");
}

TEST(BubbleSafety, PicturesOnlyFromTheProgramsFolders) {
    MemoryDc dc;
    PictureFolder folder;
    const std::wstring inside = folder.Png("in.png", 20, 20);
    // A picture outside the folders, reached directly, through "..", and through a link inside the folder.
    const std::filesystem::path outside = folder.Home().Data() / "outside.png";
    { QImage(10, 10, QImage::Format_ARGB32).save(QString::fromStdString(outside.string()), "PNG"); }
    const std::filesystem::path link = folder.Path("link.png");
    std::filesystem::create_symlink(outside, link);
    struct Case {
        std::wstring src;
        bool shown;
    };
    const Case cases[] = {
        {inside, true},
        {outside.wstring(), false},
        {folder.Path("../outside.png"), false},
        {link.wstring(), false},
        {L"/etc/hostname", false},
        {L"relative/in.png", false},
        {L"in.png", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(CStringA(CString(c.src.c_str())).GetString()));
        const std::wstring markup = L"<img src=\"" + c.src + L"\"/>";
        auto block = LayOut(dc, markup);
        if (c.shown) {
            EXPECT_EQ(Visible(*block), L"[img1]");
        } else {
            EXPECT_EQ(Visible(*block), markup);
            EXPECT_TRUE(block->Engine()->m_image.m_items.empty());
        }
    }
    // Button pictures follow the same rule: without a usable picture the button is left out.
    auto button = LayOut(dc, L"<button href='save:1' normal='" + outside.wstring() + L"'/>");
    ASSERT_EQ(button->Runs().size(), 1u);
    EXPECT_EQ(button->Runs()[0].rect.Size(), CSize(0, 0));
    EXPECT_TRUE(button->ButtonAreas().empty());
}

TEST(BubbleSafety, PathsOutsideAsciiNeitherThrowNorEscape) {
    MemoryDc dc;
    PictureFolder folder("사진 폴더");
    const std::wstring inside = folder.Png("그림.png", 20, 20);
    EXPECT_EQ(Visible(*LayOut(dc, L"<img src=\"" + inside + L"\"/>")), L"[img1]");
    // Found by fuzzing: a source outside ASCII, even with a character no file name can hold, is checked like
    // any other instead of throwing.
    for (const std::wstring& src : {std::wstring(L"/t\uFFFD\uFFFDmp/a.png"),
                                    std::wstring(L"/tmp/") + wchar_t(0xD800) + L".png"}) {
        const std::wstring markup = L"<img src=\"" + src + L"\"/>";
        EXPECT_EQ(Visible(*LayOut(dc, markup)), markup);
    }
}

TEST(BubbleSafety, SizesFromMarkupAreCapped) {
    MemoryDc dc;
    PictureFolder folder;
    const std::wstring png = folder.Png("p.png", 30, 30);
    // The label's name wraps over far more lines than the cap allows.
    auto block = LayOut(dc,
                        L"<img src=\"" + png + L"\" width=\"2000000000\" height=\"99999999\"/>"
                        L"<progress width='1000000' height='1000000'/><hr height='99999999'/>"
                        L"<label name=\"" + std::wstring(800, L'm') + L".txt\" line=\"2147483647\"/>",
                        300);
    ASSERT_EQ(block->Runs().size(), 4u);
    for (const tagBubbleRun& run : block->Runs()) {
        EXPECT_LE(run.rect.Width(), 300);
        EXPECT_LE(run.rect.Height(), kMaxBubbleObjectHeight);
    }
    EXPECT_EQ(block->Runs()[0].rect.Size(), CSize(300, kMaxBubbleObjectHeight));
    EXPECT_EQ(block->Runs()[3].rect.Height(), kMaxBubbleObjectHeight);
    // Found by fuzzing: laid out again in a narrower box, the picture keeps within it.
    CRect narrow(0, 0, 120, 0);
    int selection = 0;
    block->Render(dc.Get(), &narrow, &selection, 0, 1, CPoint(10000000, 10000000), CPoint(10000000, 10000000));
    EXPECT_EQ(block->Runs()[0].rect.Size(), CSize(120, kMaxBubbleObjectHeight));
    EXPECT_LE(block->Runs()[3].rect.Height(), kMaxBubbleObjectHeight);
    EXPECT_LE(block->Runs()[3].rect.Width(), 120);
}

TEST(BubbleSafety, OnlyWebAddressesAreOpenable) {
    struct Case {
        const wchar_t* address;
        bool openable;
    };
    const Case cases[] = {
        {L"http://example.com/a?b=c", true}, {L"HTTPS://Example.com", true}, {L"https://", false},
        {L"file:///etc/passwd", false},      {L"javascript:alert(1)", false}, {L"http://a b", false},
        {L"http://\u202Eexe.com", false},    {L"ftp://example.com", false},   {L"www.example.com", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsOpenableWebAddress(c.address), c.openable) << CStringA(c.address).GetString();
}

TEST(BubbleSafety, EscapedValuesSurviveEveryTemplate) {
    MemoryDc dc;
    PictureFolder folder;
    auto e = [](const std::wstring& text) { return std::wstring(EscapeBubbleText(CString(text.c_str())).GetString()); };
    // Every character that could end, cut or change a value, alone and in the company of its entity's text.
    const std::wstring names[] = {
        L"Bob's plan.pdf",
        L"say \"hi\".TXT",
        L"a<b>c</b>.png",
        L"x > y & z.doc",
        L"&amp;&lt;&39;&quot;&nbsp;.zip",
        L"O'Brien' text='forged' normal='x.png",
        L"two  spaces\r\nand a line.txt",
    };
    for (const std::wstring& name : names) {
        SCOPED_TRACE(std::string(CStringA(CString(name.c_str())).GetString()));
        const std::wstring path = L"/home/Me/Downloads/" + name;
        // The caption of a file and its open and folder buttons (double quotes), a running transfer's cancel
        // button (single quotes), and a received link.
        const std::wstring markup = L"<label name=\"" + e(name) + L"\" size=\" (" + e(name) +
                                    L")\"/>\r\n<button href=\"open:" + e(path) + L"\" text=\"" + e(name) +
                                    L"\" normal=\"" + e(path) + L"\" over=\"" + e(path) +
                                    L"\"/><progress width='120' height='8'/> <button href='cancel:7' text='" + e(name) +
                                    L"' normal='" + e(path) + L"' over='" + e(path) +
                                    L"'/><a href=\"link:http://example.com/" + e(name) + L"\">" + e(name) + L"</a>";
        auto block = LayOut(dc, markup);
        ASSERT_EQ(block->Engine()->m_label.m_items.size(), 1u);
        EXPECT_EQ(block->Engine()->m_label.m_items[0].name, name);
        EXPECT_EQ(block->Engine()->m_label.m_items[0].size, L" (" + name + L")");
        ASSERT_EQ(block->Engine()->m_button.m_items.size(), 2u);
        const tagButtonItem& open = block->Engine()->m_button.m_items[0];
        EXPECT_EQ(open.href, L"open:" + path);
        EXPECT_EQ(open.text, name);
        EXPECT_EQ(open.normal, path);
        EXPECT_EQ(open.over, path);
        const tagButtonItem& cancel = block->Engine()->m_button.m_items[1];
        EXPECT_EQ(cancel.href, L"cancel:7");
        EXPECT_EQ(cancel.text, name);
        EXPECT_EQ(cancel.normal, path);
        ASSERT_EQ(block->Engine()->m_link.m_hrefs.size(), 1u);
        EXPECT_EQ(block->Engine()->m_link.m_hrefs[0], L"link:http://example.com/" + name);
        // The link's text shows as written, and nothing else became an object or a link.
        std::wstring linkText;
        for (const tagBubbleRun& run : block->Runs()) {
            if (block->StyleOf(run).isLink && !block->IsObject(run))
                linkText += block->TextOf(run);
        }
        EXPECT_EQ(linkText, name);
        EXPECT_EQ(Visible(*block), L"[label]\r\n[btn1][bar] [btn2]" + name);

        // A sticker or thumbnail: the picture's file and the sticker named in its command.
        const std::wstring picture = folder.Path("x") + name;
        auto sticker = LayOut(dc, L"<img src=\"" + e(picture) + L"\" width=\"70\" height=\"70\" href=\"sticker:" +
                                      e(name) + L"\" mode=\"transparency\"/>");
        ASSERT_EQ(sticker->Engine()->m_image.m_items.size(), 1u);
        EXPECT_EQ(sticker->Engine()->m_image.m_items[0].src, picture);
        EXPECT_EQ(sticker->Engine()->m_image.m_items[0].href, L"sticker:" + name);
        EXPECT_EQ(sticker->Engine()->m_image.m_items[0].mode, L"transparency");
    }
}

TEST(BubbleSafety, ALongEscapedTextIsCutBeforeItsEntities) {
    MemoryDc dc;
    std::wstring text;
    while (text.size() < 1220)
        text += L"<&>\"'x";
    text.resize(1220);
    CBubbleTextBlock block;
    block.SetText(EscapeBubbleText(CString(text.c_str())).GetString());
    CRect rect(0, 0, 400, 0);
    int selection = 0;
    block.Render(dc.Get(), &rect, &selection, 0, 1, CPoint(10000000, 10000000), CPoint(10000000, 10000000));
    // The first 1200 characters show, none as a piece of an entity.
    EXPECT_EQ(Visible(block), text.substr(0, 1200));
}

namespace {

// What Copy gives of a whole block: the text its runs show, markup read.
std::wstring CopiedWhole(const std::wstring& markup) {
    CBubbleTextBlock block;
    block.SetText(markup);
    block.SelectAllRuns();
    return block.GetSelectedText();
}

}  // namespace

TEST(BubbleSafety, ACutNeverEndsInsideATagOrAnEntity) {
    // The cut falls at each place of this markup in turn: every piece stands whole before it or goes, so what shows
    // is the text of the pieces kept. Tags count by their characters, an entity as the one character it shows.
    struct Piece {
        std::wstring markup;
        int units;
        std::wstring shows;
    };
    const Piece pieces[] = {
        {L"<a href=\"link:go\">", 18, L""},
        {L"g", 1, L"g"},
        {L"o", 1, L"o"},
        {L"</a>", 4, L""},
        {L"<b>", 3, L""},
        {L"</b>", 4, L""},
        {L"x", 1, L"x"},
        {L"<br>", 4, L"\r\n"},
        {L"&amp;", 1, L"&"},
        {L"y", 1, L"y"},
    };
    std::wstring markup;
    int total = 0;
    for (const Piece& piece : pieces) {
        markup += piece.markup;
        total += piece.units;
    }
    for (int room = 0; room <= total; ++room) {
        std::wstring shows;
        int used = 0;
        for (const Piece& piece : pieces) {
            if (used + piece.units > room)
                break;
            used += piece.units;
            shows += piece.shows;
        }
        const std::wstring before(static_cast<std::size_t>(1200 - room), L'p');
        EXPECT_EQ(Utf8(CopiedWhole(before + markup + L"z").substr(before.size())), Utf8(shows)) << "room " << room;
    }
    // A tag longer than the whole cut goes whole, also when nothing stands before it (only the start of what shows
    // is printed: the tag is long).
    const std::wstring longLink = L"<a href=\"link:" + std::wstring(1300, L'q') + L"\">go</a>";
    EXPECT_EQ(Utf8(CopiedWhole(L"p" + longLink).substr(0, 20)), "p");
    EXPECT_EQ(Utf8(CopiedWhole(longLink).substr(0, 20)), "");
}

TEST(BubbleSafety, MarksAfterMarkupAreCutByClustersNeverIntoTheMarkup) {
    // Text that begins with marks clings to the last character of the markup before it; the engine reads the tag or
    // entity on its own and makes the marks a cluster of their own. The cut keeps whole clusters of that text, as
    // many as fit, or goes back to the markup's end; only a block that would otherwise show nothing keeps a start of
    // its first cluster.
    struct Head {
        const char* name;
        std::wstring markup;
        int units;
        std::wstring shows;
    };
    const Head heads[] = {
        {"tag pair", L"<b>x</b>", 8, L"x"},
        {"empty tag pair", L"<b></b>", 7, L""},
        {"line break", L"x<br>", 5, L"x\r\n"},
        {"entity", L"&amp;", 1, L"&"},
        {"link", L"<a href=\"link:go\">go</a>", 24, L"go"},
    };
    std::wstring sinhala, devanagari;
    for (int k = 0; k < 450; ++k)
        sinhala += L"\u0D9A\u0DCA\u200D";  // a consonant, its vowel killer and a joiner: a chain of conjuncts
    for (int k = 0; k < 650; ++k)
        devanagari += L"\u093F\u0902";  // vowel signs and nasal marks with no letter to carry them
    struct Tail {
        const char* name;
        std::wstring text;
    };
    const Tail tails[] = {
        {"acute accents", std::wstring(1300, L'\u0301')},
        {"Sinhala conjuncts", sinhala},
        {"Devanagari signs", devanagari},
    };
    for (const Head& head : heads) {
        for (const Tail& tail : tails) {
            SCOPED_TRACE(testing::Message() << head.name << " + " << tail.name);
            const std::size_t room = static_cast<std::size_t>(1200 - head.units);
            std::size_t expected = 0;
            for (const std::wstring& whole : ClusterPrefixes(tail.text)) {
                if (whole.size() <= room)
                    expected = whole.size();
            }
            if (expected == 0 && head.shows.empty())
                expected = room;
            const std::wstring copied = CopiedWhole(head.markup + tail.text);
            const std::size_t tailAt = std::min(copied.find(tail.text[0]), copied.size());
            EXPECT_EQ(Utf8(copied.substr(0, tailAt)), Utf8(head.shows));
            EXPECT_EQ(copied.size() - tailAt, expected);
            EXPECT_EQ(copied.compare(tailAt, std::wstring::npos, tail.text, 0, copied.size() - tailAt), 0);
        }
    }
}

TEST(BubbleSafety, APictureThatIsNoRegularFileIsNeverOpened) {
    MemoryDc dc;
    PictureFolder folder;
    const std::wstring pipe = folder.Path("pipe.png");
    ASSERT_EQ(::mkfifo(CStringA(CString(pipe.c_str())).GetString(), 0600), 0);
    // Should the pipe be opened after all, a guard opens its other end so the test fails instead of hanging.
    std::mutex mutex;
    std::condition_variable changed;
    bool done = false, released = false;
    std::thread guard([&] {
        std::unique_lock lock(mutex);
        if (changed.wait_for(lock, std::chrono::minutes(1), [&] { return done; }))
            return;
        released = true;
        while (!done) {
            const int fd = ::open(CStringA(CString(pipe.c_str())).GetString(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0)
                ::close(fd);
            changed.wait_for(lock, std::chrono::milliseconds(20), [&] { return done; });
        }
    });
    const std::wstring markup = L"<img src=\"" + pipe + L"\"/>";
    const std::wstring button = L"<button href='save:1' normal='" + pipe + L"'/>";
    const std::wstring image = Visible(*LayOut(dc, markup));
    auto buttonBlock = LayOut(dc, button);
    {
        std::lock_guard lock(mutex);
        done = true;
    }
    changed.notify_all();
    guard.join();
    EXPECT_FALSE(released);
    EXPECT_EQ(image, markup);
    EXPECT_TRUE(buttonBlock->ButtonAreas().empty());
}
