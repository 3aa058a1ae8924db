// One chat message on screen: CBubbleItem with its texts, each laid out by a CBubbleTextBlock (its source text, cut
// to 1200 UTF-16 units, and a markup engine made when the block is laid out).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "bubbles/VorbelParserMngr.h"

class CVorbelListCtrl;

// How many UTF-16 units of its markup a block keeps.
constexpr int kBubbleBlockUnits = 1200;
// The start of the markup that a block keeps of it: at most `units` UTF-16 units, a tag counted by its characters
// and an entity as the one it stands for, never a piece of a tag, of an entity or of a grapheme cluster. Writers of
// markup that must reach the screen whole (a link and its address) measure it with this.
std::wstring CutBubbleMarkup(const std::wstring& text, int units = kBubbleBlockUnits);

// A block keeps its text, its look and its last measured size. The markup engine with the parsed runs, their places
// and click areas is made when the block is laid out and kept only for the blocks laid out lately (those on screen
// among them) and for blocks holding a selection; any other block gives its engine back and makes it again, from the
// same text and look, when it is laid out, selected or copied next. So a long history costs its texts, not their
// layouts.
class CBubbleTextBlock {
public:
    CBubbleTextBlock() = default;
    ~CBubbleTextBlock();
    CBubbleTextBlock(const CBubbleTextBlock&) = delete;
    CBubbleTextBlock& operator=(const CBubbleTextBlock&) = delete;

    // How many blocks not holding a selection keep their engines at most, the latest laid out.
    static constexpr std::size_t kKeptEngines = 128;
    // How many blocks keep an engine now (for the benchmarks and tests).
    static std::size_t EngineCount();

    // Keeps the first 1200 UTF-16 units (never half a character; an entity counts as its character) and has the
    // block parsed again.
    int SetText(const std::wstring& text);
    // Lays the block out in rect; measuring: rect becomes the text's bounds (or the cached rectangle when the
    // width is unchanged, returning 0); painting: the runs are drawn. The engine's fonts are dropped afterwards.
    int Render(CDC* dc, CRect* rect, int* selection, int unused, int measure, CPoint a, CPoint b);
    std::wstring GetText() const;
    // Parses the text into runs when that has not happened yet (no layout: the runs have no places).
    void EnsureParsed();
    // Gives the engine back (a block holding a selection keeps it).
    void ReleaseEngine();
    bool HasEngine() const { return m_engine != nullptr; }
    // No text: such a block makes no engine when it is laid out.
    bool IsEmpty() const { return m_length == 0; }
    // The engine, when the block has one (tests look at what the parsers recorded).
    CVorbelParserMngr* Engine() const;

    // The look the engine is made with.
    void SetDefaultBackground(int color);
    void SetDefaultColor(COLORREF color);
    void SetDefaultWeight(int weight);
    void SetFontHeight(int height);
    void SetDefaultFlags(int italic, int underline, int strike);
    void SetAlignment(int alignment);
    void SetBackground(COLORREF color);
    void SetItemNumber(int number);
    void SetOwner(CVorbelListCtrl* owner);
    void SetProgressValue(int value);
    void ReadDefaultsFromDC(CDC* dc);

    // What the last layout made; empty when the block has no engine (then nothing of it is on screen either).
    const std::vector<tagBubbleRun>& Runs() const;
    const tagBubbleStyle& StyleOf(const tagBubbleRun& run) const { return m_engine->StyleOf(run); }
    std::wstring_view TextOf(const tagBubbleRun& run) const { return m_engine->TextOf(run); }
    bool IsObject(const tagBubbleRun& run) const { return m_engine->IsObject(run); }
    std::wstring_view DisplayTextOf(const tagBubbleRun& run) const { return m_engine->DisplayTextOf(run); }
    std::size_t StyleCount() const { return m_engine ? m_engine->StyleCount() : 0; }
    int GetEmoticonCount() const { return m_engine ? m_engine->GetEmoticonCount() : 0; }
    const CRect& Bounds() const;
    const CBubbleHitAreas& HoverAreas() const;
    const std::map<int, CBubbleHitAreas>& LinkAreas() const;
    const std::map<int, CBubbleHitAreas>& UrlAreas() const;
    const std::map<int, CBubbleHitAreas>& ButtonAreas() const;
    const std::map<int, CBubbleHitAreas>& ImageAreas() const;
    int IsParsed() const { return m_engine && m_engine->IsParsed(); }

    int HitTestHover(int x, int y) { return m_engine ? m_engine->HitTestHover(x, y) : 0; }
    int HitTestCommand(std::wstring* command, int x, int y) {
        return m_engine ? m_engine->HitTestCommand(command, x, y) : 0;
    }
    int HitTestLinks(std::wstring* command, int x, int y) const {
        return m_engine ? m_engine->HitTestLinks(command, x, y) : 0;
    }
    int HitTestUrls(std::wstring* command, int x, int y) const {
        return m_engine ? m_engine->HitTestUrls(command, x, y) : 0;
    }
    int HitTestButtons(std::wstring* command, int x, int y) const {
        return m_engine ? m_engine->HitTestButtons(command, x, y) : 0;
    }
    int HitTestImages(std::wstring* command, int x, int y) const {
        return m_engine ? m_engine->HitTestImages(command, x, y) : 0;
    }
    void ClearHover() {
        if (m_engine)
            m_engine->ClearHover();
    }
    std::wstring GetSelectedText() const { return m_engine ? m_engine->GetSelectedText() : std::wstring(); }
    void ClearSelection();
    void SelectAllRuns();

    int m_maxLength = kBubbleBlockUnits;
    int m_markup = 1;
    int m_selectable = 0;
    CRect m_cachedRect;

    // An engine with its place among the engines kept for blocks without a selection, newest first.
    struct KeptEngine : CVorbelParserMngr {
        CBubbleTextBlock* block = nullptr;
        KeptEngine* newer = nullptr;
        KeptEngine* older = nullptr;
        bool listed = false;
        int parsedMarkup = -1;  // the markup flag the runs were parsed with
    };

private:
    // Makes the engine when there is none and makes it the latest used.
    CVorbelParserMngr& UseEngine();
    // A block whose runs carry a selection keeps its engine until the selection is cleared.
    void UpdatePin();

    // The look is an entry of a table all blocks share (there are only a few looks), and the text is held as
    // UTF-16, half the size of a wide string here: a block without an engine is a few dozen bytes and its text.
    int m_itemNumber = 0;
    CVorbelListCtrl* m_owner = nullptr;
    std::unique_ptr<char16_t[]> m_text;
    std::unique_ptr<KeptEngine> m_engine;
    std::uint16_t m_look = 0;
    std::uint8_t m_progressValue = 0;
    // The text has been laid out since it was set, so m_cachedRect measures it.
    bool m_measured = false;
    // The text is the start of a longer one: what runs to its end was cut.
    bool m_cut = false;
    // The width the text was last measured in (0: none, or too wide to keep).
    std::uint16_t m_measuredWidth = 0;
    std::uint32_t m_length = 0;
};

// Text every bubble has and that is short (a sender's id, a time stamp, a time of day). It is kept in an 8-bit form
// (UTF-8, and any code point past Unicode escaped), which fits such text in the string object itself, so it costs no
// allocation of its own; what was stored comes back unchanged.
class CBubbleShortText {
public:
    CBubbleShortText& operator=(std::wstring_view text);
    std::wstring str() const;
    bool empty() const { return m_bytes.empty(); }
    // The number of characters.
    std::size_t size() const;
    // Whether the first `count` characters of both are the same; both hold at least `count`.
    bool SamePrefix(const CBubbleShortText& other, std::size_t count) const;
    friend bool operator==(const CBubbleShortText& a, const CBubbleShortText& b) { return a.m_bytes == b.m_bytes; }
    bool operator==(std::wstring_view text) const;

private:
    std::string m_bytes;
};

// Text most bubbles leave empty (a notice, a side text): a pointer, and a string only when there is text.
class CBubbleRareText {
public:
    CBubbleRareText& operator=(std::wstring_view text) {
        if (text.empty())
            m_text.reset();
        else if (m_text)
            m_text->assign(text);
        else
            m_text = std::make_unique<std::wstring>(text);
        return *this;
    }
    const std::wstring& str() const {
        static const std::wstring none;
        return m_text ? *m_text : none;
    }
    operator const std::wstring&() const { return str(); }
    bool empty() const { return !m_text; }
    std::size_t find(std::wstring_view what, std::size_t from = 0) const { return str().find(what, from); }
    friend bool operator==(const CBubbleRareText& a, std::wstring_view b) { return a.str() == b; }

private:
    std::unique_ptr<std::wstring> m_text;
};

struct CBubbleItem {
    int index = -1;
    int serial = 0;  // the list's serial table follows it: changed through CVorbelListCtrl::SetItemSerial
    int blockNumber = 0;
    int height = 0, width = 0, sideBlockWidth = 0;
    COLORREF textColor = 0;
    CRect rowRect;
    int contentTop = 0;  // top of the row in the list's content, kept by the list for painting
    // The list width the row was measured at; at another width its height is only an estimate.
    int layoutWidth = 0;
    int progress = 0;
    CRect pictureRect;
    CRect innerMargins;
    // Small values kept narrow and together: a history holds thousands of these.
    short side = 0;
    short leftSide = 0;
    short kind = 0;
    short hover = 0;
    CBubbleTextBlock messageBlock;
    CBubbleRareText sideText;
    CBubbleTextBlock sideBlock;
    std::wstring senderName;
    CBubbleRareText notice;
    CBubbleRareText thirdText;
    CBubbleTextBlock thirdBlock;
    CBubbleShortText senderId;
    CBubbleShortText timeText;
    CBubbleShortText timeStamp;
    CVorbelListCtrl* owner = nullptr;
    HFONT font = nullptr;
    CBubbleRareText userData;

    CBubbleItem();
    // The message's markup as the list was given it (cut to what the bubble keeps).
    std::wstring MessageText() const { return messageBlock.GetText(); }
};
