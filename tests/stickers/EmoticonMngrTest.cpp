// The emoticon set: the document read into pictures and codes (as readable rows), the lookups by code, index and
// language, the codes registered with the bubble lists, the documents that leave the set empty, the code order, and
// the document and pictures the install folder ships, and pictures read on first use.
#include <gtest/gtest.h>

#include <QImage>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "bubbles/VorbelListCtrl.h"
#include "core/TextConversions.h"
#include "core/VorbelApp.h"
#include "platform/gdiplus/Gdiplus.h"
#include "stickers/EmoticonMngr.h"
#include "tests/support/TempHome.h"

namespace {

// Writes small emoticon documents and pictures into a temporary home, loads them through the one
// CEmoticonMngr instance and compares what its lookups give back. Document, Items and Codes build
// the XML text, LoadText saves and loads it, and Rows turns the loaded set into text that a case
// can spell out. The set, the codes it hands to CVorbelListCtrl and theApp.m_strEmoticonFolder are
// shared by the whole process, so a test points the folder at its own pictures before loading,
// then clears the set and puts the folder back. The last two tests need no fixture: one checks the
// code order alone, the other loads the installed document.
std::string Document(const std::string& items, const std::string& strings) {
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<resources>\n<array name=\"pictures\">" + items + "</array>\n" +
           strings + "</resources>\n";
}

// The texts go in unescaped, so each must already be valid as XML content.
std::string Items(std::initializer_list<const char*> texts) {
    std::string out;
    for (const char* text : texts)
        out += std::string("<item>") + text + "</item>";
    return out;
}

// The whole list is one string with '|' between the codes: Codes("en", "(a)|(b)") names it
// emoticon_text_en and holds two codes. A code's place in the list ties it to the item at the same
// place in the array.
std::string Codes(const char* language, const char* list) {
    return std::string("<string name=\"emoticon_text_") + language + "\">" + list + "</string>\n";
}

// Gives each test six readable pictures, a.png to f.png, and an emoticon folder of its own. Names
// such as "gone" and "late" are left out on purpose, so that tests can refer to a picture that is
// not there.
class EmoticonSetTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Saved before anything can fail: a failed assertion below skips the test body but
        // TearDown still runs, and it must have the real folder to put back.
        m_savedFolder = theApp.m_strEmoticonFolder;
        m_pictures = m_home.Root() / "Emoticon";
        std::filesystem::create_directories(m_pictures);
        for (const char* name : {"a", "b", "c", "d", "e", "f"}) {
            QImage picture(8, 6, QImage::Format_ARGB32);
            picture.fill(0xFF336699);
            ASSERT_TRUE(picture.save(QString::fromStdString((m_pictures / (std::string(name) + ".png")).string())));
        }
        // Must be in place before a test loads a document, because the picture names are looked up
        // in this folder.
        theApp.m_strEmoticonFolder = TempHome::Folder(m_pictures).c_str();
    }
    void TearDown() override {
        // The set outlives the fixture, so without this its codes and pictures would still be
        // there for the next test, pointing into a temporary folder that is gone.
        Set().Clear();
        theApp.m_strEmoticonFolder = m_savedFolder;
    }

    static CEmoticonMngr& Set() { return *CEmoticonMngr::GetInstance(); }

    // Each call overwrites the same file and passes on Load's result: 1 when the document was
    // read, 0 when it was not.
    int LoadText(const std::string& xml) {
        const std::filesystem::path path = m_home.Root() / "emoticons.xml";
        // The stream is a temporary that closes at the end of this statement, so the text is fully
        // on disk before Load opens the file. Binary mode keeps the bytes as they were given.
        std::ofstream(path, std::ios::binary | std::ios::trunc) << xml;
        return Set().Load(path.wstring().c_str());
    }

    // One row per emoticon: index, picture file, the English, Korean and Japanese codes ("-" for none), and whether
    // its picture could be read.
    static std::string Rows() {
        std::ostringstream out;
        for (int i = 0; i < Set().GetCount(); ++i) {
            const std::wstring path = Set().GetEmoticonPath(i);
            // Keeps what follows the last slash. A path without a slash would stay whole, since
            // rfind's npos plus one is zero.
            out << i << ' ' << (path.empty() ? "-" : WideToUtf8(path.substr(path.rfind(L'/') + 1)));
            for (int language = 0; language < 3; ++language) {
                const std::wstring code = Set().GetEmoticonText(i, language);
                out << ' ' << (code.empty() ? "-" : WideToUtf8(code));
            }
            // Asking for the picture is also what makes the set read it, so this column tells
            // whether the file could be read and not merely whether it was named.
            out << (Set().GetEmoticonBitmap(i) ? " picture" : " no-picture") << '\n';
        }
        return out.str();
    }

    TempHome m_home;
    std::filesystem::path m_pictures;
    CString m_savedFolder;
};

TEST_F(EmoticonSetTest, DocumentsReadIntoPicturesAndCodes) {
    struct Case {
        const char* name;
        std::string xml;
        const char* rows;
    };
    // "@drawable/" is exactly ten characters, so "@drawable/a" leaves "a" and becomes a.png, while
    // "short" has only five and becomes ".png". In the second case "(a)||(b)|" yields two English
    // codes, so the third item and "(다)" have no row. The case with two arrays closes the first
    // one inside the items text, which works because Document joins its parts unescaped.
    const Case cases[] = {
        {"three items and three codes in each language",
         Document(Items({"@drawable/a", "@drawable/b", "@drawable/c"}),
                  Codes("en", "(a)|(b)|(c)") + Codes("ko", "(가)|(나)|(다)") + Codes("ja", "(あ)|(い)|(う)")),
         "0 a.png (a) (가) (あ) picture\n1 b.png (b) (나) (い) picture\n2 c.png (c) (다) (う) picture\n"},
        {"empty pieces are skipped and the English list decides the count",
         Document(Items({"@drawable/a", "@drawable/b", "@drawable/c"}),
                  Codes("en", "(a)||(b)|") + Codes("ko", "|(가)|(나)|(다)") + Codes("ja", "(あ)|(い)")),
         "0 a.png (a) (가) (あ) picture\n1 b.png (b) (나) (い) picture\n"},
        {"the first ten characters of an item go, whatever they are",
         Document(Items({"0123456789a", "@drawable/b", "short"}),
                  Codes("en", "(a)|(b)|(c)") + Codes("ko", "(가)|(나)|(다)") + Codes("ja", "(あ)|(い)|(う)")),
         "0 a.png (a) (가) (あ) picture\n1 b.png (b) (나) (い) picture\n2 .png (c) (다) (う) no-picture\n"},
        {"a code twice in one language stays with the first emoticon",
         Document(Items({"@drawable/a", "@drawable/b", "@drawable/c"}),
                  Codes("en", "(a)|(a)|(c)") + Codes("ko", "(가)|(나)|(나)") + Codes("ja", "(あ)|(い)|(う)")),
         "0 a.png (a) (가) (あ) picture\n1 b.png - (나) (い) picture\n2 c.png (c) - (う) picture\n"},
        {"short Korean and Japanese lists and too few items leave gaps, not shifts",
         Document(Items({"@drawable/a"}), Codes("en", "(a)|(b)|(c)") + Codes("ko", "(가)|(나)") + Codes("ja", "(あ)")),
         "0 a.png (a) (가) (あ) picture\n1 - (b) (나) - no-picture\n2 - (c) - - no-picture\n"},
        {"a missing picture keeps its codes and path",
         Document(Items({"@drawable/gone", "@drawable/b"}),
                  Codes("en", "(x)|(b)") + Codes("ko", "(엑스)|(나)") + Codes("ja", "(エ)|(い)")),
         "0 gone.png (x) (엑스) (エ) no-picture\n1 b.png (b) (나) (い) picture\n"},
        {"the last list of a name counts; other names, cases and arrays do not",
         Document(Items({"@drawable/a", "@drawable/b"}) + "</array><array><item>@drawable/c</item>",
                  Codes("en", "(old)") + Codes("en", "(a)|(b)") + Codes("EN", "(z)|(y)|(x)") +
                      "<string name=\"other\">(q)</string><string>(r)</string>" + Codes("ko", "(가)|(나)") +
                      Codes("ja", "(あ)|(い)")),
         "0 a.png (a) (가) (あ) picture\n1 b.png (b) (나) (い) picture\n"},
        {"no English list, no emoticons", Document(Items({"@drawable/a"}), Codes("ko", "(가)")), ""},
    };
    // The cases run on one set without clearing it in between, so a row or an error left over from
    // the case before would show up here.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Also holds for the case without an English list: that document is read properly and
        // merely yields no emoticons, which is not a load error.
        EXPECT_EQ(LoadText(c.xml), 1);
        EXPECT_EQ(Rows(), c.rows);
        EXPECT_EQ(Set().GetLoadError(), L"");
    }
}

TEST_F(EmoticonSetTest, LookupsSearchEnglishThenKoreanThenJapanese) {
    // "(x)" is the English code of emoticon 3 and the Korean code of emoticon 5; "(k)" is Korean of 1 and Japanese
    // of 4.
    ASSERT_EQ(LoadText(Document(
                  Items({"@drawable/a", "@drawable/b", "@drawable/c", "@drawable/d", "@drawable/e", "@drawable/f"}),
                  Codes("en", "(a)|(b)|(c)|(x)|(e)|(f)") + Codes("ko", "(가)|(k)|(다)|(라)|(마)|(x)") +
                      Codes("ja", "(あ)|(い)|(う)|(え)|(k)|(か)"))),
              1);
    // The out-of-range indexes further down, 6 among them, rely on this count.
    ASSERT_EQ(Set().GetCount(), 6);
    struct Case {
        const wchar_t* code;
        int index;
    };
    // A whole language is searched before the next one, so "(x)" gives 3 from the English list
    // although emoticon 5 has it in Korean. A code must match completely and in the same case:
    // "(X)", "(a" and "(a)(b)" find nothing.
    const Case cases[] = {
        {L"(x)", 3}, {L"(k)", 1}, {L"(다)", 2}, {L"(か)", 5}, {L"(X)", -1}, {L"(a", -1}, {L"", -1}, {L"(a)(b)", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(WideToUtf8(c.code));
        EXPECT_EQ(Set().FindEmoticonIndex(c.code), c.index);
        // Compares pointers: looking up by code and by index must lead to the same bitmap object,
        // and an unknown code to null.
        EXPECT_EQ(Set().FindEmoticonBitmap(c.code), c.index < 0 ? nullptr : Set().GetEmoticonBitmap(c.index));
    }
    // Emoticon 5 still reports its Korean code although a search for that code stops at emoticon
    // 3.
    EXPECT_EQ(Set().GetEmoticonText(5, 1), L"(x)");
    EXPECT_EQ(Set().GetEmoticonText(2, 2), L"(う)");
    // With six emoticons the valid indexes are 0 to 5, so this tries both edges and a value far
    // outside. Each getter answers with null or an empty string.
    for (int index : {-1, 6, 1000}) {
        EXPECT_EQ(Set().GetEmoticonBitmap(index), nullptr) << index;
        EXPECT_EQ(Set().GetEmoticonPath(index), L"") << index;
        EXPECT_EQ(Set().GetEmoticonText(index, 0), L"") << index;
    }
    // Languages run from 0 to 2; the values just outside give an empty code even for a valid
    // index.
    EXPECT_EQ(Set().GetEmoticonText(0, 3), L"");
    EXPECT_EQ(Set().GetEmoticonText(0, -1), L"");
    Gdiplus::Bitmap* bitmap = Set().GetEmoticonBitmap(0);
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(bitmap->GetWidth(), 8u) << "a full-size copy of the picture";
    EXPECT_EQ(bitmap->GetHeight(), 6u);
}

TEST_F(EmoticonSetTest, APictureIsReadWhenItsEmoticonIsFirstDrawn) {
    // No late.png exists yet, and the load must still succeed. Asking for the bitmap before the
    // file is written would defeat the test.
    ASSERT_EQ(LoadText(Document(Items({"@drawable/late"}), Codes("en", "(l)"))), 1);
    // Written after the load: start-up reads the document, not the pictures.
    QImage picture(12, 9, QImage::Format_ARGB32);
    picture.fill(0xFF996633);
    ASSERT_TRUE(picture.save(QString::fromStdString((m_pictures / "late.png").string())));
    Gdiplus::Bitmap* bitmap = Set().GetEmoticonBitmap(0);
    ASSERT_NE(bitmap, nullptr);
    // The fixture's pictures are 8 wide, so 12 can only come from the file written after the load.
    EXPECT_EQ(bitmap->GetWidth(), 12u);
    EXPECT_EQ(Set().GetEmoticonBitmap(0), bitmap) << "read once, then kept";
}

TEST_F(EmoticonSetTest, CodesWithPicturesReachTheBubbleListsUntilCleared) {
    // SetUp writes no gone.png, so the second emoticon has codes in three languages but no picture
    // behind them.
    ASSERT_EQ(LoadText(Document(Items({"@drawable/a", "@drawable/gone"}),
                                Codes("en", "(a)|(g)") + Codes("ko", "(가)|(지)") + Codes("ja", "(あ)|(じ)"))),
              1);
    CString file;
    // The three codes of one emoticon lead to the same picture file, whichever language the text
    // was typed in.
    for (const wchar_t* code : {L"(a)", L"(가)", L"(あ)"}) {
        EXPECT_TRUE(CVorbelListCtrl::LookupEmoticon(code, &file)) << WideToUtf8(code);
        EXPECT_EQ(std::wstring(file.GetString()), Set().GetEmoticonPath(0));
    }
    for (const wchar_t* code : {L"(g)", L"(지)", L"(じ)"})
        EXPECT_FALSE(CVorbelListCtrl::LookupEmoticon(code, nullptr)) << "no picture, stays text";

    // Loading again replaces the set: the old codes leave the tables and the bubble lists.
    ASSERT_EQ(LoadText(Document(Items({"@drawable/b"}), Codes("en", "(b)"))), 1);
    EXPECT_EQ(Set().FindEmoticonIndex(L"(a)"), -1);
    EXPECT_FALSE(CVorbelListCtrl::LookupEmoticon(L"(a)", nullptr));
    EXPECT_TRUE(CVorbelListCtrl::LookupEmoticon(L"(b)", nullptr));

    // Clearing has to empty both sides, the set's own tables and the codes it registered with the
    // bubble lists.
    Set().Clear();
    EXPECT_EQ(Set().GetCount(), 0);
    EXPECT_EQ(Set().FindEmoticonIndex(L"(b)"), -1);
    EXPECT_FALSE(CVorbelListCtrl::LookupEmoticon(L"(b)", nullptr));
}

// Every case first loads a good document, so an empty set afterwards is the work of the failed
// load and not just the starting state.
TEST_F(EmoticonSetTest, ADocumentThatCannotBeReadLeavesTheSetEmptyAndSaysWhy) {
    const std::string good = Document(Items({"@drawable/a"}), Codes("en", "(a)"));
    struct Case {
        const char* name;
        std::string xml;  // empty: no file at all
    };
    const Case cases[] = {
        {"missing document", ""},
        {"not XML", "<resources><array><item>@drawable/a</item>"},
        {"no resources element", "<other><array><item>@drawable/a</item></array></other>"},
        {"no array", "<resources><string name=\"emoticon_text_en\">(a)</string></resources>"},
        {"nested deeper than any document", "<resources><array>" + std::string(5000, '<') + "</array></resources>"},
        {"deep but well formed",
         [] {
             // Builds 2000 opening tags followed by as many closing ones. The result is balanced
             // and has the resources and array elements, so the nesting depth is the only reason
             // left to refuse it.
             std::string open, close;
             for (int i = 0; i < 2000; ++i) {
                 open += "<d>";
                 close += "</d>";
             }
             return "<resources><array/>" + open + close + "</resources>";
         }()},
    };
    const std::filesystem::path path = m_home.Root() / "emoticons.xml";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(LoadText(good), 1);
        ASSERT_EQ(Set().GetCount(), 1);
        if (c.xml.empty()) {
            // The good load just wrote this file, so it has to be removed for the path to lead
            // nowhere.
            std::filesystem::remove(path);
            EXPECT_EQ(Set().Load(path.wstring().c_str()), 0);
        } else {
            EXPECT_EQ(LoadText(c.xml), 0);
        }
        EXPECT_EQ(Set().GetCount(), 0);
        EXPECT_EQ(Set().FindEmoticonIndex(L"(a)"), -1);
        EXPECT_FALSE(CVorbelListCtrl::LookupEmoticon(L"(a)", nullptr));
        EXPECT_NE(Set().GetLoadError(), L"");
    }
    // A null path counts as a failed load, like a missing file.
    EXPECT_EQ(Set().Load(nullptr), 0);
}

TEST(EmoticonCodeOrder, ComparesUtf16CodeUnits) {
    struct Case {
        const wchar_t* a;
        const wchar_t* b;
        bool less;
    };
    // U+1F600 is stored as 0xD83D 0xDE00, so it sorts before U+FF01 and after U+D7FF. Where
    // wchar_t has 32 bits, comparing the characters directly would put 0x1F600 after 0xFF01.
    // U+1F600 and U+1F601 share their first unit and differ only in the second, 0xDE00 against
    // 0xDE01. Equal codes are not less than each other, as an ordered container requires.
    const Case cases[] = {
        {L"(a)", L"(b)", true},
        {L"(b)", L"(a)", false},
        {L"(a", L"(a)", true},  // a prefix sorts first
        {L"(a)", L"(a", false},
        {L"(a)", L"(a)", false},
        {L"", L"(", true},
        // Above the basic plane a character is a surrogate pair (0xD83D ...), which sorts below 0xE000 and up.
        {L"\U0001F600", L"\uFF01", true},
        {L"\uFF01", L"\U0001F600", false},
        {L"\uD7FF", L"\U0001F600", true},
        {L"\U0001F600", L"\U0001F601", true},
        {L"(\U0001F600)", L"(\uFFFF)", true},
    };
    const EmoticonCodeLess less;
    for (const Case& c : cases)
        EXPECT_EQ(less(c.a, c.b), c.less) << WideToUtf8(c.a) << " < " << WideToUtf8(c.b);
}

// Checks the installed data rather than the reader: adding an emoticon to the document without a
// picture or without one of its codes fails here.
TEST(ShippedEmoticons, EveryEmoticonHasThreeCodesAndAPicture) {
    const CString saved = theApp.m_strEmoticonFolder;
    theApp.m_strEmoticonFolder = CString(VORBEL_INSTALL_ROOT) + L"Emoticon/";
    CEmoticonMngr& set = *CEmoticonMngr::GetInstance();
    // The path is joined from adjacent literals, so VORBEL_INSTALL_ROOT must be a wide string
    // literal that ends in a slash.
    ASSERT_EQ(set.Load(VORBEL_INSTALL_ROOT L"Bin/emoticons.xml"), 1) << WideToUtf8(set.GetLoadError());
    EXPECT_GE(set.GetCount(), 40);
    // One set for all languages. This is stricter than loading, which accepts a code that is
    // English for one emoticon and Korean for another and lets the search order decide.
    std::set<std::wstring> codes;
    for (int i = 0; i < set.GetCount(); ++i) {
        SCOPED_TRACE(WideToUtf8(set.GetEmoticonPath(i)));
        for (int language = 0; language < 3; ++language) {
            const std::wstring code = set.GetEmoticonText(i, language);
            // Two brackets and at least one character between them.
            EXPECT_GE(code.size(), 3u);
            EXPECT_EQ(code.front(), L'(') << "a bubble finds codes by their opening bracket";
            EXPECT_EQ(code.back(), L')');
            EXPECT_TRUE(codes.insert(code).second) << "used twice: " << WideToUtf8(code);
            EXPECT_TRUE(CVorbelListCtrl::LookupEmoticon(code.c_str(), nullptr)) << WideToUtf8(code);
        }
        const Gdiplus::Bitmap* picture = set.GetEmoticonBitmap(i);
        ASSERT_NE(picture, nullptr);
        EXPECT_EQ(picture->GetWidth(), 60u);
        EXPECT_EQ(picture->GetHeight(), 60u);
    }
    // The set and the folder belong to the whole process, and there is no fixture here to put them
    // back.
    set.Clear();
    theApp.m_strEmoticonFolder = saved;
}

}  // namespace
