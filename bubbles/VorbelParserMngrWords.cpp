// The bubble engine's words: where text runs right to left, joins or builds syllables, runs of one look and one level
// form words, shaped in pieces among their neighbours, measured once per text and look and drawn from the same
// shaping.
#include <algorithm>
#include <unordered_map>

#include "bubbles/VorbelParserMngrInternal.h"
#include "platform/base/TextBoundaries.h"
#include "platform/base/TextDirection.h"

using namespace bubble_engine;

bool CVorbelParserMngr::InWord(const tagBubbleRun& run) const {
    const tagBubbleStyle& style = StyleOf(run);
    if (style.IsObject() || style.isEmoticon || style.align != 0)
        return false;
    const std::wstring_view text = TextOf(run);
    const auto first = static_cast<char32_t>(text[0]);
    const platform::ShapingTraits traits = platform::ShapingTraitsOf(first);
    if (first == L'\r' || first == L'\n' || traits.separates)
        return false;
    // A letter of a script that builds syllables may take its form from the clusters around it (a subscript, a
    // conjunct, a sign drawn on the consonant before it): it is shaped with them, as the toolkit shapes it.
    const auto buildsSyllables = [&] {
        return std::any_of(text.begin(), text.end(),
                           [](wchar_t c) { return platform::MayBuildSyllables(static_cast<char32_t>(c)); });
    };
    const bool joins = traits.joins;
    if (!joins && (run.Level() & 1) == 0)
        return buildsSyllables();
    const bool single = text.size() == 1 && first <= 0xFFFF;
    // An emoji, or a cluster of several characters that neither joins nor runs right to left (a Latin letter with its
    // marks), is drawn on its own in its cell, as in text that runs one way; so is a right-to-left letter that takes
    // one form wherever it stands.
    if (!joins && !single && !platform::HasRightToLeft(text))
        return buildsSyllables();
    // A letter that joins is never one that stands apart.
    return joins || text.size() != 1 || !traits.standsApart;
}

bool CVorbelParserMngr::GoesOnSyllables(const tagBubbleRun& run, int script) const {
    // A character of its own: a cluster of several (a keycap, a flag) is drawn on its own in its cell.
    const tagBubbleStyle& style = StyleOf(run);
    if (run.text <= 0 || style.IsObject() || style.isEmoticon || style.align != 0)
        return false;
    const auto c = static_cast<char32_t>(run.text);
    return c != L'\r' && c != L'\n' && !platform::ShapingTraitsOf(c).separates && platform::GoesOnWordOf(c, script);
}

void CVorbelParserMngr::MarkWords() {
    m_words.assign(m_runs.size(), kNoWord);
    m_lineStarts.clear();
    m_syllableCuts.clear();
    m_stackCuts.clear();
    std::size_t inPiece = 0;
    int script = 0;               // of the letters that build syllables in the word under way; 0 while it has none
    int stacked = 0;              // letters joined under the one before since the last that was not, or since a cut
    std::uint32_t stackBase = 0;  // the letter the chain of joins under way hangs from
    bool inStack = false;
    int stackers = 0;  // signs and subjoined letters in the piece under way
    bool mayStackDeep = false;
    for (std::size_t index = 0; index < m_runs.size(); ++index) {
        const tagBubbleRun& run = m_runs[index];
        const auto continuesWord = [&] {
            return index > 0 && InAWord(index - 1) && m_runs[index - 1].style == run.style &&
                   m_runs[index - 1].Level() == run.Level();
        };
        // Punctuation and digits among letters that build syllables are shaped with them, as the toolkit shapes a
        // run of one script: a full stop after a Lao letter is kerned to it.
        if (!InWord(run) && !(script != 0 && continuesWord() && GoesOnSyllables(run, script))) {
            script = 0;
            if (run.text > 0 && platform::StandsApartRightToLeft(static_cast<char32_t>(run.text)))
                m_words[index] = kApart;
            continue;
        }
        const bool continues = continuesWord();
        if (!continues)
            script = 0;
        if (const auto first = static_cast<char32_t>(run.text > 0 ? run.text : TextOf(run).front());
            script == 0 && platform::MayBuildSyllables(first))
            script = platform::ScriptOf(first);
        // Real syllables stack two consonants under a third at most. A longer chain of them, where the face really
        // draws each under the last, would hang below its line over the lines under it: there a line holds one
        // stacked consonant more than a real syllable, and the rest of the chain goes on the next lines. Whether the
        // face stacks them or sets them side by side is read from its shaping, for each look (ChooseStackCuts).
        const bool subjoined = script != 0 && continues && platform::StacksBelowPrevious(TextOf(run));
        if (script != 0 && continues && (subjoined || platform::StacksNextBelow(TextOf(m_runs[index - 1])))) {
            if (!inStack) {
                inStack = true;
                stackBase = static_cast<std::uint32_t>(index - 1);
            }
            if (++stacked > kMostStackedBelow) {
                m_stackCuts.push_back(StackCut{static_cast<std::uint32_t>(index), stackBase});
                // A subjoined consonant that starts the line still hangs below it.
                stacked = subjoined ? 1 : 0;
            }
        } else {
            stacked = 0;
            inStack = false;
        }
        if (!continues) {
            m_words[index] = kWordStart;
            inPiece = 1;
        } else if (inPiece >= kWordPiece &&
                   (inPiece >= kLongestWordPiece || platform::CutsNoSyllable(TextOf(m_runs[index - 1]), TextOf(run)))) {
            // A syllable longer than a piece may be is cut where its pieces meet, and so is its line: the shaping
            // may have made one cluster of the whole chain, which no context across the cut could take apart.
            if (inPiece >= kLongestWordPiece && !platform::CutsNoSyllable(TextOf(m_runs[index - 1]), TextOf(run)))
                m_syllableCuts.push_back(static_cast<std::uint32_t>(index));
            m_words[index] = kPieceStart;
            inPiece = 1;
        } else {
            m_words[index] = kInPiece;
            ++inPiece;
        }
        // Each letter a stack holds under the one that stands on the line is put there by a sign or is subjoined
        // itself: a piece with fewer of them stacks no deeper than real syllables.
        if (!mayStackDeep) {
            if (m_words[index] != kInPiece)
                stackers = 0;
            if (run.text > 0) {
                stackers += platform::StacksOrSubjoined(static_cast<char32_t>(run.text)) ? 1 : 0;
            } else {
                for (const wchar_t c : TextOf(run))
                    stackers += platform::StacksOrSubjoined(static_cast<char32_t>(c)) ? 1 : 0;
            }
            mayStackDeep = stackers >= kMostStackedBelow;
        }
    }
    m_mayStackDeep = mayStackDeep;
}

bool CVorbelParserMngr::WidthsFromExtents(std::span<const int> extents, std::size_t from, std::size_t to,
                                          std::int16_t* widths) const {
    std::size_t at = 0;
    int previous = 0;
    bool withoutWidth = false;
    for (std::size_t k = from; k < to; ++k) {
        at += TextOf(m_runs[k]).size();
        const int extent = at > 0 && at <= extents.size() ? extents[at - 1] : previous;
        const int width = std::clamp(extent - previous, 0, 0x7FFF);
        widths[k - from] = static_cast<std::int16_t>(width);
        withoutWidth |= width == 0;
        previous = extent;
    }
    return withoutWidth;
}

CVorbelParserMngr::PieceText CVorbelParserMngr::AppendPieceText(std::wstring& text, std::size_t from, std::size_t to,
                                                                bool before, bool after) const {
    const std::size_t start = text.size();
    if (before)
        text += TextOf(m_runs[from - 1]);
    const std::size_t contextBefore = text.size() - start;
    for (std::size_t k = from; k < to; ++k)
        text += TextOf(m_runs[k]);
    const std::size_t end = text.size();
    if (after)
        text += TextOf(m_runs[to]);
    return PieceText{start, text.size() - start, contextBefore, text.size() - end};
}

bool CVorbelParserMngr::MeasureWords(CDC* dc) {
    LOGFONTW lf{};
    // Without a font of its own the DC measures and draws in its default one, and so do the words; nothing is kept
    // for another layout then.
    const bool named = CurrentLogFont(dc, &lf);
    if (named && m_wordsMeasured && SameLogFont(lf, m_wordFont) && m_fontHeight == m_wordFontHeight)
        return true;
    // Another look: what was shaped for the last one goes, once all is measured for this one.
    std::vector<std::int16_t> widths(m_runs.size(), 0);
    static thread_local std::vector<PieceToMeasure> pieces;
    pieces.clear();
    for (std::size_t from = 0; from < m_runs.size();) {
        if (!InAWord(from)) {
            ++from;
            continue;
        }
        std::size_t to = from + 1;
        while (to < m_runs.size() && m_words[to] == kInPiece)
            ++to;
        // A piece of a longer word shapes its first and last letters with the letters beside it.
        pieces.push_back(PieceToMeasure{from, to, m_words[from] == kPieceStart,
                                        to < m_runs.size() && m_words[to] == kPieceStart, widths.data() + from});
        from = to;
    }
    // Text without words (Hebrew letters stand apart) keeps no widths.
    if (pieces.empty())
        std::vector<std::int16_t>().swap(widths);
    std::vector<KeptPiece> kept;
    kept.reserve(pieces.size());
    bool withoutWidth = false;
    const bool measured = MeasurePieces(dc, pieces, kept, &withoutWidth);
    LetGoIfLarge(pieces);
    if (!measured)
        return false;
    m_wordWidths.swap(widths);
    m_wordRunWithoutWidth = withoutWidth;
    m_pieces.swap(kept);
    if (withoutWidth && !m_stackCuts.empty())
        ShareChainCells();
    ChooseStackCuts(dc);
    m_wholeInkBelow = -1;
    m_wholeInkOut = -1;
    m_cutPieces.clear();
    m_wordFont = lf;
    m_wordFontHeight = m_fontHeight;
    m_wordsMeasured = named;
    return true;
}

void CVorbelParserMngr::ShareChainCells() {
    // A pile is shared evenly here all the same: it is not looked for.
    ShareCells(
        0, m_runs.size(), true, [&](std::size_t k) { return int(m_wordWidths[k]); },
        [&](std::size_t, std::size_t i, int share) { m_wordWidths[i] = static_cast<std::int16_t>(share); },
        [](std::size_t, std::size_t, std::size_t, std::size_t) {}, [](std::size_t, const auto&, int) { return false; });
}

const CVorbelParserMngr::KeptPiece* CVorbelParserMngr::MeasuredPiece(std::size_t run) const {
    const auto after = std::upper_bound(m_pieces.begin(), m_pieces.end(), run,
                                        [](std::size_t k, const KeptPiece& piece) { return k < PieceFrom(piece.key); });
    return after == m_pieces.begin() || run >= PieceTo(std::prev(after)->key) ? nullptr : &*std::prev(after);
}

template <typename RunOf>
std::size_t CVorbelParserMngr::SameFontEnd(CDC* dc, CFont* font, std::size_t first, std::size_t count, RunOf runOf) {
    // Things of one look share its font without asking for it.
    std::size_t last = first + 1;
    while (last < count && (m_runs[runOf(last)].style == m_runs[runOf(last - 1)].style ||
                            RunFont(dc, StyleOf(m_runs[runOf(last)])) == font))
        ++last;
    return last;
}

void CVorbelParserMngr::ShapeAlone(CDC* dc, std::vector<ShapedAlone>& asked) {
    // Each text is kept with the pieces of words of its look, under the key a piece of the same text without context
    // has (it is shaped alike): a chat's words come back, and so do their chains' first letters.
    static thread_local std::vector<std::wstring> keys;
    static thread_local std::vector<std::size_t> hashes, waiting;
    static thread_local std::vector<std::shared_ptr<const platform::ShapedText>> shaped;
    static thread_local std::vector<platform::ShapingText> request;
    // The first text of each key asked in the request under way.
    static thread_local std::unordered_map<std::wstring_view, std::size_t> firstAsked;
    keys.resize(asked.size());
    hashes.resize(asked.size());
    shaped.assign(asked.size(), nullptr);
    // Runs of one look share a font and go to the platform in one request.
    for (std::size_t first = 0; first < asked.size();) {
        SharedPieces* cache = nullptr;
        CFont* font = RunFont(dc, StyleOf(m_runs[asked[first].from]), nullptr, &cache);
        const std::size_t last =
            SameFontEnd(dc, font, first, asked.size(), [&](std::size_t k) { return asked[k].from; });
        request.clear();
        waiting.clear();
        firstAsked.clear();
        for (std::size_t i = first; i < last; ++i) {
            std::wstring& key = keys[i];
            key.assign(L"L00");
            for (std::size_t k = asked[i].from; k < asked[i].to; ++k)
                key += TextOf(m_runs[k]);
            while (key.size() > 3 && platform::StacksNextBelow(std::wstring_view(key).substr(3)))
                key.pop_back();
            const std::wstring_view text = std::wstring_view(key).substr(3);
            key[0] = platform::HasRightToLeft(text) ? L'R' : L'L';
            hashes[i] = SharedPieces::HashOf(key);
            if (cache) {
                if (const auto* found = cache->Find(key, hashes[i])) {
                    shaped[i] = *found;
                    continue;
                }
            }
            // The same text asked again in this request is shaped once.
            if (!firstAsked.emplace(std::wstring_view(key), i).second)
                continue;
            g_shapedCharacters += text.size();
            request.push_back(platform::ShapingText{text, 0, 0, key[0] == L'R'});
            waiting.push_back(i);
        }
        if (!request.empty()) {
            CFont* old = font ? dc->SelectObject(font) : nullptr;
            std::vector<std::shared_ptr<const platform::ShapedText>> made =
                platform::ShapeTexts(dc->GetSafeHdc(), request);
            if (old)
                dc->SelectObject(old);
            for (std::size_t w = 0; w < waiting.size() && w < made.size(); ++w) {
                if (cache && made[w])
                    KeepPiece(*cache, keys[waiting[w]], hashes[waiting[w]], made[w], false);
                shaped[waiting[w]] = std::move(made[w]);
            }
        }
        for (std::size_t i = first; i < last; ++i) {
            // Asked earlier in this request.
            if (!shaped[i]) {
                if (const auto same = firstAsked.find(keys[i]); same != firstAsked.end())
                    shaped[i] = shaped[same->second];
            }
            const platform::ShapedText* one = shaped[i].get();
            int top = 0;
            ShapedAlone& a = asked[i];
            a.read = one && !one->Extents().empty() && one->InkRows(&top, &a.below);
            if (a.read) {
                a.width = one->Extents().back();
                a.height = one->Height();
            }
        }
        first = last;
    }
    shaped.clear();
    firstAsked.clear();
    LetGoIfLarge(keys);
    LetGoIfLarge(hashes);
    LetGoIfLarge(waiting);
    LetGoIfLarge(shaped);
    LetGoIfLarge(request);
}

void CVorbelParserMngr::ChooseStackCuts(CDC* dc) {
    m_lineStarts.assign(m_syllableCuts.begin(), m_syllableCuts.end());
    m_sideChains.clear();
    if (m_stackCuts.empty())
        return;
    constexpr std::size_t kStackRuns = kMostStackedBelow + 1;
    // Each chain: its cuts [first, cutsEnd), the piece its word was measured in that tells how its letters stand
    // (null where another run of them is shaped alone), and where its runs shaped alone are in alone.
    struct Chain {
        std::size_t first, cutsEnd;
        const KeptPiece* piece;
        std::size_t alone;
    };
    static thread_local std::vector<ShapedAlone> alone;
    static thread_local std::vector<Chain> chains;
    alone.clear();
    chains.clear();
    for (std::size_t first = 0; first < m_stackCuts.size();) {
        const std::uint32_t base = m_stackCuts[first].base;
        std::size_t cutsEnd = first + 1;
        while (cutsEnd < m_stackCuts.size() && m_stackCuts[cutsEnd].base == base)
            ++cutsEnd;
        chains.push_back(Chain{first, cutsEnd, MeasuredPiece(m_stackCuts[first].run), alone.size()});
        alone.push_back(ShapedAlone{base, std::min<std::size_t>(m_runs.size(), base + kStackRuns)});
        // Where the piece's last syllable goes on past it and was shaped as one cluster with the letter after it, a
        // few times as many letters shaped alone tell instead.
        const KeptPiece* piece = chains.back().piece;
        if (!piece || ((piece->key & 1u) &&
                       std::binary_search(m_syllableCuts.begin(), m_syllableCuts.end(), PieceTo(piece->key)))) {
            chains.back().piece = nullptr;
            std::size_t to = base + 1;
            while (to < m_runs.size() && to < base + 4 * kStackRuns && ContinuesWord(to))
                ++to;
            alone.push_back(ShapedAlone{base, to});
        }
        first = cutsEnd;
    }
    ShapeAlone(dc, alone);
    const std::size_t syllableCuts = m_lineStarts.size();
    std::vector<std::pair<std::size_t, std::size_t>> piled, deep;
    for (const Chain& chain : chains) {
        const std::size_t first = chain.first, cutsEnd = chain.cutsEnd;
        const std::uint32_t base = m_stackCuts[first].base;
        // The chain's first letters, stacked as deep as a line may hold them, beside more of its letters as its word
        // was measured (or a few times as many shaped on their own): a face that draws each letter under the last
        // makes the longer part hang deeper, by a stacked letter's height for each letter more; one that sets them
        // side by side, or stacks one row deep and sets the rest beside, makes it hang no deeper than the deepest of
        // its letters: half a line tells them apart. A face that piles them all in one place draws the longer part
        // hardly wider. Where the ink cannot be read, the chain is taken to stack.
        const ShapedAlone& letters = alone[chain.alone];
        const int shallow = letters.below, stackWidth = letters.width, height = letters.height;
        int below = 0, width = 0;
        std::size_t runs = 0;
        bool lumped = false;
        bool read = letters.read;
        if (const KeptPiece* piece = chain.piece; read && piece) {
            int top = 0;
            read = piece->shaped && piece->shaped->InkRows(&top, &below);
            // As wide as its letters stand in the word. A face that makes one cluster of the chain gives its width
            // to one letter and next to none to the others, which no line can be fitted to: it is cut as stacks are.
            for (std::size_t k = PieceFrom(piece->key); k < PieceTo(piece->key); ++k) {
                width += m_wordWidths[k];
                lumped = lumped || (k >= base && m_wordWidths[k] >= 2 * stackWidth);
            }
            runs = PieceTo(piece->key) - PieceFrom(piece->key);
        } else if (read) {
            const ShapedAlone& more = alone[chain.alone + 1];
            read = more.read;
            below = more.below;
            width = more.width;
            runs = more.to - more.from;
        }
        bool stacks = !read || lumped || below - shallow > height / 2 ||
                      (runs >= 2 * kStackRuns && 2 * std::size_t(width) * kStackRuns < std::size_t(stackWidth) * runs);
        // A face may draw a chain's first letters side by side and stack the letters further on: every piece the
        // chain was measured in is looked at, as measured, without shaping more. One that hangs deeper than a line
        // below the first letters, or more than half a line below its cells, stacks there, and is cut as stacks are
        // where it does. A face may also pile the width of many letters on a few (a letter that takes no form under
        // the others makes those before it one cluster, whose width its last letters hold): where twice as many
        // letters as a line may stack stand in less than half the first letters' width, no line could be fitted to
        // where they stand, and the piece's letters share its width evenly.
        const auto piles = [&](std::size_t from, std::size_t to) {
            constexpr std::size_t kWindow = 8 * kStackRuns;
            long window = 0;
            for (std::size_t k = from; k < to; ++k) {
                window += std::max<int>(m_wordWidths[k], 0);
                if (k >= from + kWindow)
                    window -= std::max<int>(m_wordWidths[k - kWindow], 0);
                if (k + 1 >= from + kWindow && 2 * window < stackWidth)
                    return true;
            }
            return false;
        };
        piled.clear();
        deep.clear();
        const KeptPiece* const piecesEnd = m_pieces.data() + m_pieces.size();
        const std::uint32_t lastCut = m_stackCuts[cutsEnd - 1].run;
        // The pieces of the chain's word follow one another up to its last cut.
        for (const KeptPiece* at = stacks ? nullptr : MeasuredPiece(base);
             at && at != piecesEnd && PieceFrom(at->key) <= lastCut; ++at) {
            const std::size_t from = std::max<std::size_t>(PieceFrom(at->key), base), to = PieceTo(at->key);
            int top = 0, deepest = 0;
            if (at->shaped && at->shaped->InkRows(&top, &deepest) &&
                (deepest - shallow > height || deepest - height > height / 2))
                deep.emplace_back(from, to);
            else if (piles(from, to))
                piled.emplace_back(from, to);
            if (at + 1 != piecesEnd && PieceFrom((at + 1)->key) != to)
                break;
        }
        std::size_t stackedCuts = 0;
        auto stacked = deep.begin();
        for (std::size_t k = first; k < cutsEnd; ++k) {
            const std::uint32_t run = m_stackCuts[k].run;
            while (stacked != deep.end() && run >= stacked->second)
                ++stacked;
            if (stacks || (stacked != deep.end() && run >= stacked->first)) {
                m_lineStarts.push_back(run);
                ++stackedCuts;
            }
        }
        // Where a line cuts a chain set side by side, the letters at its ends take forms of their own, wider than in
        // the word: its lines leave room for as much as its first letters take on their own.
        if (stackedCuts < cutsEnd - first) {
            for (const auto& [from, to] : piled) {
                long total = 0;
                for (std::size_t k = from; k < to; ++k)
                    total += std::max<int>(m_wordWidths[k], 0);
                const long runsThere = long(to - from), even = total / runsThere, over = total % runsThere;
                for (std::size_t k = from; k < to; ++k)
                    m_wordWidths[k] = static_cast<std::int16_t>(even + (long(k - from) < over ? 1 : 0));
            }
            m_sideChains.push_back(SideChain{base, static_cast<std::int16_t>(std::clamp(stackWidth, 0, 0x7FFF))});
        }
    }
    LetGoIfLarge(alone);
    LetGoIfLarge(chains);
    if (m_lineStarts.size() > syllableCuts) {
        std::inplace_merge(m_lineStarts.begin(), m_lineStarts.begin() + std::ptrdiff_t(syllableCuts),
                           m_lineStarts.end());
        m_lineStarts.erase(std::unique(m_lineStarts.begin(), m_lineStarts.end()), m_lineStarts.end());
    }
}

bool CVorbelParserMngr::MeasurePieces(CDC* dc, const std::vector<PieceToMeasure>& pieces, std::vector<KeptPiece>& kept,
                                      bool* withoutWidth) {
    // What no block has shaped yet in a font goes to the platform in one request: it shapes many pieces at once.
    // Each piece's key: its direction and how long its context is on either side (the same text can be a piece with
    // context or without), then its text with its context.
    constexpr std::size_t kHeader = 3;
    // Kept from request to request (every engine runs on the GUI thread, and shaping calls back into none): a layout
    // asks again for each line it cuts.
    struct Scratch {
        std::wstring keys;
        std::vector<PieceText> texts;  // where each piece's text stands in keys, just after its key's header
        std::vector<std::shared_ptr<const platform::ShapedText>> shaped;
        std::vector<std::size_t> asked;   // the pieces asked
        std::vector<std::size_t> hashes;  // of the keys of the pieces asked
        std::vector<platform::ShapingText> request;
    };
    static thread_local Scratch scratch;
    std::wstring& keys = scratch.keys;
    std::vector<PieceText>& texts = scratch.texts;
    std::vector<std::shared_ptr<const platform::ShapedText>>& shaped = scratch.shaped;
    std::vector<std::size_t>& asked = scratch.asked;
    std::vector<std::size_t>& hashes = scratch.hashes;
    std::vector<platform::ShapingText>& request = scratch.request;
    bool complete = true;
    for (std::size_t first = 0; first < pieces.size();) {
        SharedPieces* cache = nullptr;
        CFont* font = RunFont(dc, StyleOf(m_runs[pieces[first].from]), nullptr, &cache);
        const std::size_t last =
            SameFontEnd(dc, font, first, pieces.size(), [&](std::size_t k) { return pieces[k].from; });
        keys.clear();
        texts.clear();
        texts.reserve(last - first);
        for (std::size_t k = first; k < last; ++k) {
            const PieceToMeasure& piece = pieces[k];
            const std::size_t header = keys.size();
            keys.append(kHeader, (m_runs[piece.from].Level() & 1) ? L'R' : L'L');
            const PieceText t = AppendPieceText(keys, piece.from, piece.to, piece.before, piece.after);
            keys[header + 1] = static_cast<wchar_t>(L'0' + t.before);
            keys[header + 2] = static_cast<wchar_t>(L'0' + t.after);
            texts.push_back(t);
        }
        const auto keyOf = [&](std::size_t k) {
            const PieceText& t = texts[k - first];
            return std::wstring_view(keys).substr(t.at - kHeader, t.length + kHeader);
        };
        shaped.assign(last - first, nullptr);
        asked.clear();
        hashes.clear();
        request.clear();
        for (std::size_t k = first; k < last; ++k) {
            const std::size_t hash = cache ? SharedPieces::HashOf(keyOf(k)) : 0;
            if (cache) {
                if (const auto* found = cache->Find(keyOf(k), hash)) {
                    shaped[k - first] = *found;
                    continue;
                }
            }
            const PieceText& t = texts[k - first];
            asked.push_back(k);
            hashes.push_back(hash);
            request.push_back(platform::ShapingText{std::wstring_view(keys).substr(t.at, t.length), t.before, t.after,
                                                    (m_runs[pieces[k].from].Level() & 1) != 0});
        }
        if (!request.empty()) {
            for (const platform::ShapingText& asked : request)
                g_shapedCharacters += asked.text.size();
            CFont* old = font ? dc->SelectObject(font) : nullptr;
            std::vector<std::shared_ptr<const platform::ShapedText>> made =
                platform::ShapeTexts(dc->GetSafeHdc(), request);
            if (old)
                dc->SelectObject(old);
            for (std::size_t i = 0; i < asked.size() && i < made.size(); ++i) {
                if (cache && made[i])
                    KeepPiece(*cache, keyOf(asked[i]), hashes[i], made[i], pieces[asked[i]].cut);
                shaped[asked[i] - first] = std::move(made[i]);
            }
        }
        for (std::size_t k = first; k < last; ++k) {
            const PieceToMeasure& piece = pieces[k];
            std::shared_ptr<const platform::ShapedText>& one = shaped[k - first];
            if (!one ||
                one->Extents().size() != texts[k - first].length - texts[k - first].before - texts[k - first].after) {
                complete = false;
                continue;
            }
            if (piece.widths && WidthsFromExtents(one->Extents(), piece.from, piece.to, piece.widths) && withoutWidth)
                *withoutWidth = true;
            kept.push_back(KeptPiece{PieceKey(piece.from, piece.to, piece.before, piece.after), std::move(one)});
        }
        first = last;
    }
    // What was not kept goes now, not with the next request.
    shaped.clear();
    LetGoIfLarge(keys);
    LetGoIfLarge(texts);
    LetGoIfLarge(shaped);
    LetGoIfLarge(asked);
    LetGoIfLarge(hashes);
    LetGoIfLarge(request);
    return complete;
}

const platform::ShapedText* CVorbelParserMngr::KeptShaping(std::uint64_t key) const {
    const auto byKey = [](const KeptPiece& piece, std::uint64_t k) { return piece.key < k; };
    for (const std::vector<KeptPiece>* kept : {&m_pieces, &m_cutPieces}) {
        const auto found = std::lower_bound(kept->begin(), kept->end(), key, byKey);
        if (found != kept->end() && found->key == key)
            return found->shaped.get();
    }
    return nullptr;
}

std::size_t CVorbelParserMngr::DrawnPieceEnd(std::size_t from, std::size_t limit) const {
    std::size_t to = from + 1;
    while (to < limit && m_words[to] == kInPiece && m_runs[to].line == m_runs[from].line)
        ++to;
    return to;
}

const platform::ShapedText* CVorbelParserMngr::DrawnShaping(std::size_t from, std::size_t to) const {
    // A piece that starts or ends where its word goes on, on the same line, was shaped with the letters beside it.
    const std::uint16_t line = m_runs[from].line;
    const bool before = m_words[from] == kPieceStart && m_runs[from - 1].line == line;
    const bool after = to < m_runs.size() && m_words[to] == kPieceStart && m_runs[to].line == line;
    return KeptShaping(PieceKey(from, to, before, after));
}

// Where a line [start, end) starts or ends inside a word: whether it does at either end, the end of the piece it
// starts in (start when it starts a word), and the start of the piece it ends in.
struct CVorbelParserMngr::LineCuts {
    bool atStart = false, atEnd = false;
    std::size_t firstEnd = 0, lastFrom = 0;
};

CVorbelParserMngr::LineCuts CVorbelParserMngr::CutsOf(std::size_t start, std::size_t end) const {
    LineCuts cuts;
    cuts.atStart = ContinuesWord(start);
    const bool cutAtEnd = ContinuesWord(end);
    if (!cuts.atStart && !cutAtEnd)
        return cuts;
    // The piece the line starts in ends at the next piece's start, or with the word or the line.
    cuts.firstEnd = start;
    if (cuts.atStart) {
        cuts.firstEnd = start + 1;
        while (cuts.firstEnd < end && m_words[cuts.firstEnd] == kInPiece)
            ++cuts.firstEnd;
    }
    cuts.lastFrom = end - 1;
    while (cuts.lastFrom > start && m_words[cuts.lastFrom] == kInPiece)
        --cuts.lastFrom;
    // A line inside one piece of a word was shaped whole as its start was.
    cuts.atEnd = cutAtEnd && !(cuts.lastFrom == start && cuts.atStart && cuts.firstEnd == end);
    return cuts;
}

void CVorbelParserMngr::AddCutPieces(std::size_t start, std::size_t end, std::vector<PieceToMeasure>& pieces) const {
    const LineCuts cuts = CutsOf(start, end);
    const auto add = [&](std::size_t from, std::size_t to, bool before) {
        pieces.push_back(PieceToMeasure{from, to, before, to < end && m_words[to] == kPieceStart, nullptr, true});
    };
    if (cuts.atStart)
        add(start, cuts.firstEnd, false);
    if (cuts.atEnd)
        add(cuts.lastFrom, end, cuts.lastFrom > start && m_words[cuts.lastFrom] == kPieceStart);
}

std::size_t CVorbelParserMngr::FitLineEnd(CDC* dc, std::size_t start, std::size_t end) {
    const int room = m_layoutRect.Width();
    // Every line of every layout comes here: what it needs for a while is kept for the next one.
    static thread_local std::vector<PieceToMeasure> pieces;
    static thread_local std::vector<int> widths;
    // How far the next try goes back at least from the last end that did not fit: a shaping that keeps saying a line
    // fits a little before where it does not (a stack that loses no width with its last letter) is left in steps
    // that double, so that a line tries few ends however far its end is from where its shapings put it.
    std::size_t step = 0;
    // In a text with chains of joined letters set side by side, how far the lines tried went past the room where
    // their runs' widths said they would fit: the ends of a chain's lines may take forms of widths no run of it
    // shows, and a try that learns nothing of that from the last would fall just as short.
    const bool chains = !m_sideChains.empty();
    int missed = 0;
    for (;;) {
        const LineCuts cuts = CutsOf(start, end);
        if (!cuts.atStart && !cuts.atEnd) {
            m_lineOverhang = 0;
            m_lineEndCost = 0;
            return end;
        }
        // A line that ends inside a word that builds syllables ends with a syllable where one ends on it: the next line
        // would start with a sign on a dotted circle or a subscript without its consonant.
        if (const std::size_t cut = SyllableEnd(start, end); cut != end) {
            end = cut;
            continue;
        }
        pieces.clear();
        AddCutPieces(start, end, pieces);
        KeepCutPieces(dc, pieces);
        // The runs stand one after the other from the line's start, each as wide as in its word; a cut piece takes
        // the width its own shaping gives it (kept, piece after piece, for finding where the line fills).
        static thread_local std::vector<std::int16_t> cutWidths;
        cutWidths.clear();
        const tagBubbleRun& last = m_runs[end - 1];
        int width = last.rect.left + AdvanceOf(last, StyleOf(last)) - m_runs[start].rect.left;
        const int inWords = width;
        for (const PieceToMeasure& piece : pieces) {
            const std::size_t at = cutWidths.size();
            cutWidths.resize(at + (piece.to - piece.from));
            const platform::ShapedText* shaped = KeptShaping(PieceKey(piece.from, piece.to, piece.before, piece.after));
            if (shaped)
                WidthsFromExtents(shaped->Extents(), piece.from, piece.to, cutWidths.data() + at);
            for (std::size_t k = piece.from; k < piece.to; ++k) {
                const int advance = AdvanceOf(m_runs[k], StyleOf(m_runs[k]));
                std::int16_t& cell = cutWidths[at + (k - piece.from)];
                if (!shaped)
                    cell = static_cast<std::int16_t>(advance);
                width += cell - advance;
            }
        }
        // Ink that reaches far past the line's ends takes room as its cells do: where the line starts, the side of
        // its first piece that stands first in the way it runs, and where it ends, the other side of its last.
        int overhang = 0;
        if (!pieces.empty()) {
            int left = 0, right = 0;
            if (cuts.atStart) {
                const PieceToMeasure& first = pieces.front();
                PieceOverhang(PieceKey(first.from, first.to, first.before, first.after), &left, &right);
                overhang += (m_runs[first.from].Level() & 1) ? right : left;
            }
            // A line inside one piece of a word ends with the piece it starts with.
            if (cuts.atEnd || (cuts.atStart && cuts.firstEnd == end)) {
                const PieceToMeasure& final = pieces.back();
                PieceOverhang(PieceKey(final.from, final.to, final.before, final.after), &left, &right);
                overhang += (m_runs[final.from].Level() & 1) ? left : right;
            }
        }
        // A slanted run's cell reaches further. A line keeps at least one run; a run of another alignment stands
        // where its own placing put it.
        const auto reach = [&](std::size_t k) {
            const tagBubbleStyle& style = StyleOf(m_runs[k]);
            return (style.italic && !style.IsObject() ? 5 : 0) + overhang;
        };
        m_lineOverhang = overhang;
        m_lineEndCost = std::max(step == 0 ? 0 : m_lineEndCost, width - inWords);
        if (width + reach(end - 1) <= room || end <= start + 1 || StyleOf(last).align != 0)
            return end;
        const std::size_t least = LeastLineEnd(start, end);
        if (end <= least)
            return end;
        if (chains)
            missed += width + reach(end - 1) - room;
        // Where the line's runs, as wide as this shaping makes them, fill it.
        widths.resize(end - start);
        for (std::size_t k = start; k < end; ++k)
            widths[k - start] = AdvanceOf(m_runs[k], StyleOf(m_runs[k]));
        std::size_t at = 0;
        for (const PieceToMeasure& piece : pieces) {
            std::copy_n(cutWidths.begin() + std::ptrdiff_t(at), piece.to - piece.from,
                        widths.begin() + std::ptrdiff_t(piece.from - start));
            at += piece.to - piece.from;
        }
        // A line that ends inside a word ends with a letter that takes a form of its own there (a consonant that
        // stands under the one before in the word stands on the line at the end, a virama shows): the letter that
        // ends a shorter line takes as much more room.
        const int ending =
            chains && cuts.atEnd
                ? std::max({0, widths[end - 1 - start] - AdvanceOf(last, StyleOf(last)), width - inWords})
                : 0;
        std::size_t fits = least;
        int filled = 0;
        for (std::size_t k = start; k + 1 < end; ++k) {
            filled += widths[k - start];
            if (filled + reach(k) + ending + missed <= room)
                fits = std::max(fits, k + 1);
        }
        // Too wide: the line ends where its runs, as wide as this shaping makes them, fill it. Shaped again there, the
        // line's last letters may take other forms, so it is measured again.
        end = std::max(least, end - std::min(end - least, std::max(end - fits, step)));
        step = step == 0 ? (chains ? 2 : 1) : step * 2;
    }
}

void CVorbelParserMngr::PieceOverhang(std::uint64_t key, int* left, int* right) const {
    *left = *right = 0;
    const platform::ShapedText* shaped = KeptShaping(key);
    int from = 0, to = 0;
    if (!shaped || !shaped->InkColumns(&from, &to))
        return;
    const std::span<const int> extents = shaped->Extents();
    const int width = extents.empty() ? 0 : extents.back();
    const auto beyond = [](int reach) { return reach > kInkOverhang ? reach : 0; };
    *left = beyond(-from);
    *right = beyond(to - width);
}

bool CVorbelParserMngr::ShowsNothingAt(std::size_t index) const {
    const tagBubbleRun& run = m_runs[index];
    const tagBubbleStyle& style = StyleOf(run);
    const std::wstring_view text = TextOf(run);
    return !style.IsObject() && !style.isEmoticon && std::all_of(text.begin(), text.end(), [](wchar_t c) {
        return platform::ShowsNothing(static_cast<char32_t>(c));
    });
}

bool CVorbelParserMngr::DrawsInk(std::size_t index) const {
    return !platform::ShowsNothing(static_cast<char32_t>(TextOf(m_runs[index]).front()));
}

std::size_t CVorbelParserMngr::LeastLineEnd(std::size_t start, std::size_t end) const {
    // A line of nothing but characters that show nothing (a directional override before a word too long for any
    // line) would stand empty above the word.
    std::size_t least = start;
    while (least + 1 < end && ShowsNothingAt(least))
        ++least;
    return least + 1;
}

std::size_t CVorbelParserMngr::SyllableEnd(std::size_t start, std::size_t end) const {
    const auto insideSyllable = [&](std::size_t k) {
        return ContinuesWord(k) && !platform::CutsNoSyllable(TextOf(m_runs[k - 1]), TextOf(m_runs[k]));
    };
    std::size_t cut = end;
    while (cut > start + 1 && insideSyllable(cut))
        --cut;
    // A line that holds only a part of one syllable keeps it, also after what shows nothing.
    return insideSyllable(cut) || cut < LeastLineEnd(start, end) ? end : cut;
}

void CVorbelParserMngr::KeepCutPieces(CDC* dc, const std::vector<PieceToMeasure>& asked) {
    const auto keyOf = [](const PieceToMeasure& piece) {
        return PieceKey(piece.from, piece.to, piece.before, piece.after);
    };
    // Kept for the next request: a layout makes one for each line it cuts.
    static thread_local std::vector<PieceToMeasure> pieces;
    static thread_local std::vector<KeptPiece> made;
    pieces.assign(asked.begin(), asked.end());
    pieces.erase(std::remove_if(pieces.begin(), pieces.end(),
                                [&](const PieceToMeasure& piece) { return KeptShaping(keyOf(piece)); }),
                 pieces.end());
    // Lines that follow one another may ask for the same piece.
    std::sort(pieces.begin(), pieces.end(),
              [&](const PieceToMeasure& a, const PieceToMeasure& b) { return keyOf(a) < keyOf(b); });
    pieces.erase(std::unique(pieces.begin(), pieces.end(),
                             [&](const PieceToMeasure& a, const PieceToMeasure& b) { return keyOf(a) == keyOf(b); }),
                 pieces.end());
    if (pieces.empty())
        return;
    made.clear();
    // A piece that cannot be shaped is not kept; its runs keep the widths they have in their word. Those who use a
    // kept piece read its widths from its shaping.
    MeasurePieces(dc, pieces, made);
    for (KeptPiece& piece : made) {
        const auto at = std::lower_bound(m_cutPieces.begin(), m_cutPieces.end(), piece.key,
                                         [](const KeptPiece& kept, std::uint64_t k) { return kept.key < k; });
        if (at == m_cutPieces.end() || at->key != piece.key)
            m_cutPieces.insert(at, std::move(piece));
    }
    made.clear();
    LetGoIfLarge(pieces);
    LetGoIfLarge(made);
}

bool CVorbelParserMngr::RefitPiece(CDC* dc, std::size_t from, std::size_t to, bool before, std::size_t lineEnd) {
    const bool after = to < lineEnd && m_words[to] == kPieceStart;
    const std::uint64_t key = PieceKey(from, to, before, after);
    const platform::ShapedText* shaped = KeptShaping(key);
    if (!shaped) {
        KeepCutPieces(dc, {PieceToMeasure{from, to, before, after, nullptr, true}});
        shaped = KeptShaping(key);
    }
    if (!shaped)
        return false;
    static thread_local std::vector<std::int16_t> widths;
    widths.resize(to - from);
    const bool withoutWidth = WidthsFromExtents(shaped->Extents(), from, to, widths.data());
    const tagBubbleStyle& style = StyleOf(m_runs[from]);
    const int extra = style.italic ? 5 : 0;
    // Runs stand left to right in the text's order until the line is ordered; what follows the piece moves with it.
    int x = m_runs[from].rect.left;
    const int oldEnd = m_runs[to - 1].rect.left + AdvanceOf(m_runs[to - 1], style);
    for (std::size_t k = from; k < to; ++k) {
        CRect& rect = m_runs[k].rect;
        rect.left = x;
        rect.right = x + widths[k - from] + extra;
        x += widths[k - from];
    }
    for (std::size_t k = to; k < lineEnd; ++k)
        m_runs[k].rect.OffsetRect(x - oldEnd, 0);
    return withoutWidth;
}

template <typename Width, typename Give, typename Keep, typename Piles>
void CVorbelParserMngr::ShareCells(std::size_t start, std::size_t end, bool onlySyllables, Width width, Give give,
                                   Keep keep, Piles piles) const {
    // Where the cell under way starts in its piece: the widths of the piece's runs before it, added up as far as asked.
    std::size_t piece = end, summed = end;
    int at = 0;
    for (std::size_t k = start; k < end; ++k) {
        if (!InAWord(k) || width(k) > 0 || !DrawsInk(k))
            continue;
        // The piece of the word the run is drawn in, within [start, end): its runs stand left to right in the text's
        // order.
        std::size_t from = k, to = k + 1;
        while (from > start && m_words[from] == kInPiece)
            --from;
        while (to < end && m_words[to] == kInPiece)
            ++to;
        // The run whose glyph draws it: the nearest one with a width before it (a lam draws the alef after it), or
        // after it when none before it has one. Its cell goes to it and to the runs of no width up to the next width.
        std::size_t first = k;
        while (first > from && width(first - 1) == 0)
            --first;
        std::size_t owner = k + 1;
        if (first > from) {
            owner = first = first - 1;
        } else {
            while (owner < to && width(owner) == 0)
                ++owner;
            // No run of the piece from here on has a width to share.
            if (owner == to) {
                if (!onlySyllables)
                    keep(from, to, from, to);
                k = to - 1;
                continue;
            }
        }
        std::size_t last = owner + 1;
        while (last < to && width(last) == 0)
            ++last;
        const auto syllables = [&] {
            return std::all_of(m_runs.begin() + std::ptrdiff_t(first), m_runs.begin() + std::ptrdiff_t(last),
                               [&](const tagBubbleRun& run) {
                                   return platform::MayBuildSyllables(static_cast<char32_t>(TextOf(run).front()));
                               });
        };
        if (onlySyllables && !syllables()) {
            k = last - 1;
            continue;
        }
        const int shared = width(owner);
        int sharers = 0;
        for (std::size_t i = first; i < last; ++i)
            sharers += i == owner || DrawsInk(i);
        const auto cellAt = [&] {
            if (piece != from) {
                piece = summed = from;
                at = 0;
            }
            for (; summed < first; ++summed)
                at += width(summed);
            return at;
        };
        // A letter of a chain whose cell the shaping piles more glyphs on, on one place, than a real syllable stacks
        // letters (a face that piles the chain's letters on the letter that stands on the line) keeps its cell, and
        // so, where a line is placed, does a glyph with fewer pixels than the letters it draws: the letters get pixels
        // from the whole piece, so that the letter the glyph belongs to keeps about the part of the line it is drawn
        // in, and those drawn with it follow. A cluster however long whose glyphs stand side by side is shared as a
        // ligature is. A chain's measure shares a narrow cell as far as it goes, and a pile evenly all the same: its
        // lines are fitted to those shares, and how the face sets the chain is read from them (ChooseStackCuts); the
        // pile's letters get their pixels where a line is placed (PlacePiledLetters). A cell of one letter is its own
        // whatever the shaping piles on it, so only a shared cell is asked about; the shaping is asked first: a text
        // without chains, or a piece that piles nothing, answers at once; a chain's measure has read the letters.
        if ((!onlySyllables && shared < sharers) ||
            (owner == first && last - first > 1 && piles(from, cellAt, shared) && (onlySyllables || syllables()))) {
            keep(from, to, first, last);
            if (!onlySyllables) {
                k = last - 1;
                continue;
            }
        }
        // The pixels that do not share out evenly go first to the owner, then to the others in order: where the glyph
        // has fewer pixels than the letters it draws, the letter it belongs to keeps a part of it. Characters that
        // show nothing (a joiner) keep no width, between the shares of those around them.
        const int even = shared / sharers, over = shared % sharers;
        int others = 0;
        for (std::size_t i = first; i < last; ++i) {
            int share = 0;
            if (i == owner) {
                share = even + (over > 0 ? 1 : 0);
            } else if (DrawsInk(i)) {
                share = even + (++others < over ? 1 : 0);
            }
            give(first, i, share);
        }
        k = last - 1;
    }
}

bool CVorbelParserMngr::ShareLigatureCells(std::size_t start, std::size_t end) {
    const auto advance = [&](std::size_t k) { return AdvanceOf(m_runs[k], StyleOf(m_runs[k])); };
    int x = 0;
    bool without = false;
    // The places of the last piece asked about that pile glyphs, read from the shaping it is drawn from.
    static thread_local std::vector<std::pair<int, int>> places;
    places.clear();
    std::size_t placesOf = end;
    const platform::ShapedText* shaped = nullptr;
    ShareCells(
        start, end, false, advance,
        [&](std::size_t first, std::size_t i, int share) {
            if (i == first)
                x = m_runs[i].rect.left;
            x = PlaceCell(i, x, share);
            without = without || (share == 0 && DrawsInk(i));
        },
        [&](std::size_t, std::size_t, std::size_t, std::size_t) { without = true; },
        [&](std::size_t from, const auto& at, int width) {
            // Only a chain joins more letters than a real syllable stacks.
            if (m_stackCuts.empty())
                return false;
            if (placesOf != from) {
                placesOf = from;
                places.clear();
                shaped = DrawnShaping(from, DrawnPieceEnd(from, end));
                if (shaped)
                    shaped->PlacesOfMoreGlyphsThan(kMostStackedBelow + 1, places);
            }
            return !places.empty() && PilesUnder(shaped, places, m_runs[from].Level() & 1, at(), width);
        });
    LetGoIfLarge(places);
    return without;
}

bool CVorbelParserMngr::PilesUnder(const platform::ShapedText* shaped, const std::vector<std::pair<int, int>>& places,
                                   bool rightToLeft, int at, int width) {
    if (!shaped || places.empty() || shaped->Extents().empty())
        return false;
    // The cell's columns in the piece as drawn: a piece that runs right to left starts at its right end.
    const int left = rightToLeft ? shaped->Extents().back() - at - width : at, right = left + width;
    const auto middle = [](const std::pair<int, int>& place) { return place.first + place.second; };
    const auto found = std::lower_bound(places.begin(), places.end(), 2 * left,
                                        [&](const std::pair<int, int>& place, int x) { return middle(place) < x; });
    return found != places.end() && middle(*found) < 2 * right;
}

int CVorbelParserMngr::PlaceCell(std::size_t index, int x, int width) {
    // An italic cell reaches past its advance by the slant of its letter, wherever it stands.
    CRect& rect = m_runs[index].rect;
    const int slant = rect.Width() - AdvanceOf(m_runs[index], StyleOf(m_runs[index]));
    rect.left = x;
    rect.right = x + width + slant;
    return x + width;
}

template <typename Width, typename Give>
int CVorbelParserMngr::GivePixels(std::size_t from, std::size_t to, int most, Width width, Give give) const {
    // A run that draws something keeps a pixel; where the piece has fewer pixels than such runs and may grow by most
    // at most, those after the ones it can give a pixel keep none.
    long total = 0, spare = 0, kept = 0, without = 0;
    for (std::size_t k = from; k < to; ++k) {
        const int w = width(k);
        total += w;
        spare += std::max(w - 1, 0);
        const bool inked = InAWord(k) && DrawsInk(k);
        kept += w > 0 || inked ? 1 : 0;
        without += w == 0 && inked ? 1 : 0;
    }
    long left = without - std::clamp(kept - total - long(most), 0L, without);  // runs of no width yet to get one
    kept -= without - left;
    // What the piece has beyond those pixels goes to the runs that had a width, in proportion to what each had beyond
    // its own pixel, the remainders where they add up to a whole pixel.
    const long share = std::max(total - kept, 0L);
    long reached = 0;
    for (std::size_t k = from; k < to; ++k) {
        const int w = width(k);
        const long before = spare > 0 ? share * reached / spare : 0;
        reached += std::max(w - 1, 0);
        const long after = spare > 0 ? share * reached / spare : 0;
        int keeps = w > 0 ? 1 : 0;
        if (w == 0 && left > 0 && InAWord(k) && DrawsInk(k)) {
            keeps = 1;
            --left;
        }
        give(k, keeps + static_cast<int>(after - before));
    }
    return static_cast<int>(std::max(kept - total, 0L));
}

void CVorbelParserMngr::PlacePiledLetters(std::size_t start, std::size_t end) {
    static thread_local std::vector<std::int16_t> measured;
    static thread_local std::vector<int> widths;
    static thread_local std::vector<std::pair<std::size_t, std::size_t>> piles;
    static thread_local std::vector<std::pair<int, int>> places;
    for (std::size_t from = start; from < end;) {
        const std::size_t to = DrawnPieceEnd(from, end);
        // A piece drawn whole, as it was measured, whose shaping piles glyphs somewhere and left some letter without a
        // width. Most pieces have too few glyphs to pile, which is told without their widths.
        const KeptPiece* piece = InAWord(from) ? MeasuredPiece(from) : nullptr;
        const platform::ShapedText* shaped =
            piece && PieceFrom(piece->key) == from && PieceTo(piece->key) == to ? piece->shaped.get() : nullptr;
        if (!shaped || !shaped->PilesMoreGlyphsThan(kMostStackedBelow + 1)) {
            from = to;
            continue;
        }
        measured.resize(to - from);
        if (!WidthsFromExtents(shaped->Extents(), from, to, measured.data())) {
            from = to;
            continue;
        }
        // Its widths shared as the chain's measure shares them, and the piles among them.
        widths.assign(measured.begin(), measured.end());
        piles.clear();
        places.clear();
        shaped->PlacesOfMoreGlyphsThan(kMostStackedBelow + 1, places);
        ShareCells(
            from, to, true, [&](std::size_t k) { return widths[k - from]; },
            [&](std::size_t, std::size_t i, int share) { widths[i - from] = share; },
            [&](std::size_t, std::size_t, std::size_t first, std::size_t last) { piles.emplace_back(first, last); },
            [&](std::size_t, const auto& at, int width) {
                return PilesUnder(shaped, places, m_runs[from].Level() & 1, at(), width);
            });
        // Where the chain's letters were found piled over a stretch and share its width evenly (ChooseStackCuts), they
        // keep that.
        bool asMeasured = !piles.empty();
        for (std::size_t k = from; k < to && asMeasured; ++k)
            asMeasured = widths[k - from] == AdvanceOf(m_runs[k], StyleOf(m_runs[k]));
        if (asMeasured) {
            // The letter a pile stands on takes its glyph's width again, and the piece's letters get pixels from its
            // cells: the piece keeps its place and width.
            for (const auto& [first, last] : piles) {
                int whole = 0;
                for (std::size_t k = first; k < last; ++k) {
                    whole += widths[k - from];
                    widths[k - from] = 0;
                }
                widths[first - from] = whole;
            }
            int x = m_runs[from].rect.left;
            GivePixels(
                from, to, 0, [&](std::size_t k) { return widths[k - from]; },
                [&](std::size_t k, int width) { x = PlaceCell(k, x, width); });
        }
        from = to;
    }
    LetGoIfLarge(measured);
    LetGoIfLarge(widths);
    LetGoIfLarge(piles);
    LetGoIfLarge(places);
}

void CVorbelParserMngr::GiveInkACell(std::size_t start, std::size_t end) {
    const auto advance = [&](std::size_t k) { return AdvanceOf(m_runs[k], StyleOf(m_runs[k])); };
    // A piece grows only as far as the line has room, also once it is moved right for ink that reaches left of its
    // pieces (KeepInkInside): a line never reaches past its width. Read where a piece first lacks a width.
    int room = -1;
    const auto roomOnLine = [&] {
        int right = m_layoutRect.left, reach = 0;
        for (std::size_t k = start; k < end;) {
            const std::size_t to = DrawnPieceEnd(k, end);
            int inkFrom = 0, inkTo = 0;
            if (const platform::ShapedText* shaped = InAWord(k) ? DrawnShaping(k, to) : nullptr;
                shaped && shaped->InkColumns(&inkFrom, &inkTo) && -inkFrom > kInkOverhang)
                reach = std::max(reach, -inkFrom);
            for (; k < to; ++k)
                right = std::max<int>(right, m_runs[k].rect.right);
        }
        return std::max(0, int(m_layoutRect.right) - right - reach);
    };
    // How far the runs after the pieces that grew move with them.
    int moved = 0;
    for (std::size_t from = start; from < end;) {
        const std::size_t to = DrawnPieceEnd(from, end);
        if (moved != 0) {
            for (std::size_t k = from; k < to; ++k)
                m_runs[k].rect.OffsetRect(moved, 0);
        }
        bool without = false;
        for (std::size_t k = from; k < to && !without; ++k)
            without = InAWord(k) && advance(k) == 0 && DrawsInk(k);
        if (without) {
            if (room < 0)
                room = roomOnLine();
            int x = m_runs[from].rect.left;
            const int grown =
                GivePixels(from, to, room, advance, [&](std::size_t k, int width) { x = PlaceCell(k, x, width); });
            moved += grown;
            room -= grown;
        }
        from = to;
    }
}
