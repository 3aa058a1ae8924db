// Text in any script ends nothing: every script of Unicode's Scripts.txt, with its marks and with code points no face
// draws among its letters (where the toolkit falls back on a stand-in that is not a face), plain, in bold, in a link
// and behind a right-to-left override or embedding, goes through every place that shows text from outside: a bubble
// (laid out, painted, dragged over and selected whole, giving the text back), the chat input box (a caret walked
// from its end to its start), the chats tab's last-message line, the friend list's name and status lines, and the
// chat window's bar that shows an arriving message.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "bubbles/BubbleMarkup.h"
#include "chat/ChatMessages.h"
#include "chat/QuickViewWnd.h"
#include "chat/RichEditCtrlEx.h"
#include "messaging/ChatRoomMngr.h"
#include "messaging/EngineMessages.h"
#include "tests/bubbles/BubbleTestSupport.h"
#include "tests/mainwnd/MainViewFixture.h"
#include "tests/support/ScriptSamples.h"
#include "tests/support/WindowTesting.h"
#include "tests/ui/UiTestSupport.h"

using namespace testing_support;

// Named, not anonymous: the folder's test files are compiled in batches, and the names here are common ones.
namespace foreign_script_text {

// Where a text stands. Markup contexts apply only where the text is bubble markup.
struct Context {
    const char* name;
    const wchar_t* head;
    const wchar_t* tail;
    bool markup;
};
const Context kContexts[] = {
    {"plain", L"", L"", false},
    {"in bold", L"<b>", L"</b>", true},
    {"in a link", L"<a href='link:http://example.com/'>", L"</a>", true},
    {"behind U+202E", L"\u202E", L"", false},
    {"behind U+202B", L"\u202B", L"", false},
};

// One row of the table: a script's sample (or all its samples in one line) in a context.
struct Case {
    const ScriptSample* sample;  // null for the line of all the script's samples
    const ScriptSamples* script;
    const Context* context;
    std::wstring shown;  // the text as a person sees and copies it

    // The text as bubble markup: escaped as every text from outside is where it enters markup, inside the context's
    // tags.
    std::wstring Markup() const {
        const std::wstring escaped = EscapeBubbleText(CString(shown.c_str())).GetString();
        return context->markup ? context->head + escaped + context->tail : escaped;
    }
    std::string Where() const {
        return script->script + ", " + (sample ? sample->kind : std::string("all samples")) + ", " + context->name;
    }
};

// Every script's samples and the line of all of them, in every context.
const std::vector<Case>& Cases() {
    static const std::vector<Case> cases = [] {
        std::vector<Case> made;
        for (const ScriptSamples& script : AllScriptSamples()) {
            for (const Context& context : kContexts) {
                const std::wstring head = context.markup ? L"" : context.head;
                for (const ScriptSample& sample : script.samples)
                    made.push_back(Case{&sample, &script, &context, head + sample.text});
                made.push_back(Case{nullptr, &script, &context, head + script.all});
            }
        }
        return made;
    }();
    return cases;
}

// The rows that the places showing plain text (a name, a status, a last message, the input box, the bar) take, a
// script at a time: the script's line of all its samples, in each context that is not markup.
std::vector<std::vector<const Case*>> PlainLinesByScript() {
    std::vector<std::vector<const Case*>> scripts;
    for (const Case& c : Cases()) {
        if (c.sample || c.context->markup)
            continue;
        if (scripts.empty() || scripts.back().front()->script != c.script)
            scripts.emplace_back();
        scripts.back().push_back(&c);
    }
    return scripts;
}

// A place painted: kept for a person to look at when it shows Thaana, whose only installed face lacks the table
// the toolkit asks of a face for that script.
void Painted(const std::vector<const Case*>& script, const QImage& grab, const char* place) {
    if (script.front()->script->script == "Thaana")
        SaveGrab(grab, QStringLiteral("foreign-script-thaana-%1").arg(QLatin1String(place)));
}

TEST(ForeignScriptText, EveryScriptOfTheDataHasLettersAndCodePointsNoFaceDraws) {
    // Fewer scripts than Unicode 15 names would mean the data file was not read.
    ASSERT_GE(AllScriptSamples().size(), 160u) << script_data::kScriptsFile;
    for (const ScriptSamples& script : AllScriptSamples()) {
        SCOPED_TRACE(script.script);
        ASSERT_GE(script.samples.size(), 2u);
        const std::wstring& noFace = script.samples.back().text;
        const auto holds = [&](int8_t category) {
            return std::any_of(noFace.begin(), noFace.end(),
                               [&](wchar_t c) { return u_charType(UChar32(c)) == category; });
        };
        EXPECT_TRUE(holds(U_UNASSIGNED) && holds(U_PRIVATE_USE_CHAR)) << script.samples.back().kind;
    }
}

// Laid out, painted, dragged over from before its first letter to past its last and selected whole, a bubble gives
// back the text it was given.
TEST(ForeignScriptText, ABubbleLaysOutPaintsAndCopiesEveryScript) {
    constexpr int kLeft = 20, kTop = 10, kWidth = 120;
    bubble_testing::MemoryDc dc(bubble_testing::Wide(bubble_testing::kChatFace).c_str());
    const CPoint none(10000000, 10000000);
    const CRect rect(kLeft, kTop, kLeft + kWidth, kTop);
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.Where());
        auto block = bubble_testing::LayOut(dc, c.Markup(), kWidth);
        block->m_selectable = 1;
        std::wstring copied;
        bubble_testing::RenderDrag(dc, *block, rect, CPoint(0, 0), CPoint(kLeft + kWidth + 40, kTop + 10000), &copied);
        EXPECT_EQ(copied, c.shown) << "a drag over the whole bubble";
        block->ClearSelection();
        block->SelectAllRuns();
        EXPECT_EQ(block->GetSelectedText(), c.shown) << "Select All";
        const QImage& painted = bubble_testing::RenderDrag(dc, *block, rect, none, none);
        if (!c.sample && c.script->script == "Thaana")
            SaveGrab(painted,
                     QStringLiteral("foreign-script-thaana-bubble-%1")
                         .arg(QString::fromLatin1(c.context->name).replace(QLatin1Char(' '), QLatin1Char('-'))));
    }
}

// The chat window's input box in the chat face: the text set, read back and painted, and the caret walked with the
// arrow key from the end to the start.
TEST(ForeignScriptText, TheInputBoxTakesEveryScriptAndItsCaretWalksThrough) {
    TempHome home;
    ui_testing::TestSkin skin(home);
    ui_testing::RecorderWnd parent;
    ui_testing::MainWindowScope main(&parent);
    parent.CreateTopLevel(RECT{100, 100, 500, 300});
    CRichEditCtrlEx box;
    box.Create(WS_CHILD | WS_VSCROLL | ES_MULTILINE | ES_WANTRETURN, CRect(10, 10, 390, 110), &parent, 0);
    CFont face;
    face.CreateFont(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0,
                    bubble_testing::Wide(bubble_testing::kChatFace).c_str());
    box.SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(face.GetSafeHandle()), TRUE);
    box.ShowWindow(SW_SHOW);
    box.SetFocus();
    for (const std::vector<const Case*>& script : PlainLinesByScript()) {
        for (const Case* c : script) {
            SCOPED_TRACE(c->Where());
            box.SetWindowText(c->shown.c_str());
            int pictures = 0;
            EXPECT_EQ(std::wstring(box.GetPlainText(pictures).GetString()), c->shown);
            Key(box.m_hWnd, Qt::Key_End, QString(), Qt::ControlModifier);
            long start = 0, end = 0;
            box.GetSel(start, end);
            EXPECT_GT(start, 0) << "the caret at the end";
            // The arrow that points back to the start: in a paragraph that runs right to left it is the right arrow.
            const long atEnd = start;
            Key(box.m_hWnd, Qt::Key_Left);
            box.GetSel(start, end);
            const int back = start < atEnd ? Qt::Key_Left : Qt::Key_Right;
            // Each press moves at least one character back, so the walk ends within the text's length.
            for (std::size_t press = 0; press <= c->shown.size() && start > 0; ++press) {
                Key(box.m_hWnd, back);
                box.GetSel(start, end);
            }
            EXPECT_EQ(start, 0) << "the caret at the start";
            Painted(script, Grab(parent.m_hWnd), "input-box");
        }
    }
    box.DestroyWindow();
}

// The friends tab: every line of the table as a friend's name and as his status, listed and painted.
TEST(ForeignScriptText, TheFriendListShowsEveryScriptAsANameAndAStatus) {
    mainwnd_testing::ViewFixture f;
    f.view.OpenUserData();
    f.view.SelectTab(true);
    // One script's lines at a time, as friends of their own: what the list shows at once.
    for (const std::vector<const Case*>& script : PlainLinesByScript()) {
        for (std::size_t i = 0; i < script.size(); ++i) {
            const std::wstring key = L"script-" + std::to_wstring(i);
            CBuddyMngr::GetInstance().RemoveBuddy(key);
            const std::wstring& text = script[i]->shown;
            mainview_testing::AddBuddies(CBuddyMngr::GetInstance(),
                                         {mainview_testing::Buddy(key, text, text, mainview_testing::kListed, text)});
        }
        f.view.SendMessage(UWM_BUDDY_CHANGED, 0, 0);
        for (std::size_t i = 0; i < script.size(); ++i) {
            SCOPED_TRACE(script[i]->Where());
            const std::vector<GroupListEntry*> items =
                f.view.m_wndBuddyList.FindItemsByKey((L"script-" + std::to_wstring(i)).c_str());
            ASSERT_FALSE(items.empty());
            EXPECT_EQ(items.front()->strText.str(), script[i]->shown);
            EXPECT_EQ(items.front()->strSubText.str(), script[i]->shown);
        }
        Painted(script, Grab(f.view.m_wndBuddyList.m_hWnd), "friend-list");
    }
}

// The chats tab: every line of the table as a room's last message, listed and painted.
TEST(ForeignScriptText, TheChatsTabShowsEveryScriptAsALastMessage) {
    mainwnd_testing::ViewFixture f;
    f.view.OpenUserData();
    f.view.SelectTab(false);
    const std::wstring rooms[] = {L"script-room-0", L"script-room-1", L"script-room-2"};
    for (const std::wstring& room : rooms)
        GetRoomRegistry().OpenRoom(room, L"friend");
    // One script's lines at a time, each the last message of a room of its own: what the list shows at once.
    for (const std::vector<const Case*>& script : PlainLinesByScript()) {
        for (std::size_t i = 0; i < script.size() && i < std::size(rooms); ++i) {
            SCOPED_TRACE(script[i]->Where());
            GetRoomRegistry().UpdateChatListEntry(rooms[i], script[i]->shown.c_str(), 1);
            const GroupListEntry* item = f.view.m_wndChatList.FindRoomItem(rooms[i]);
            ASSERT_NE(item, nullptr);
            EXPECT_EQ(item->strSubText.str(), script[i]->shown);
        }
        Painted(script, Grab(f.view.m_wndChatList.m_hWnd), "chats-tab");
    }
    for (const std::wstring& room : rooms)
        GetRoomRegistry().RemoveRoom(room);
}

// The bar of a chat window that shows an arriving message, "name : text", with the name and the text from the table.
TEST(ForeignScriptText, TheArrivingMessageBarShowsEveryScript) {
    ui_testing::RecorderWnd parent;
    ASSERT_TRUE(parent.CreateTopLevel(CRect(50, 50, 450, 130)));
    CQuickViewWnd bar;
    ASSERT_TRUE(bar.Create(&parent, kChatQuickViewId));
    bar.SetWindowPos(nullptr, 0, 20, 400, 30, SWP_NOZORDER | SWP_SHOWWINDOW);
    for (const std::vector<const Case*>& script : PlainLinesByScript()) {
        for (const Case* c : script) {
            SCOPED_TRACE(c->Where());
            const CString line = CString(c->shown.c_str()) + L" : " + c->shown.c_str();
            bar.SetText(line);
            EXPECT_EQ(bar.GetText(), line);
            Painted(script, Grab(parent.m_hWnd), "arriving-message-bar");
        }
    }
}

}  // namespace foreign_script_text
