// CString and CStringA: the framework's text classes over std::basic_string. Narrow text is UTF-8; converting
// between the two never loses characters.
#pragma once

#include <algorithm>
#include <cstdarg>
#include <cstring>
#include <cwchar>
#include <cwctype>
#include <functional>
#include <string>
#include <string_view>

#include "platform/base/TextFormat.h"
#include "platform/base/Win32Types.h"

namespace platform {
// Gathers what differs between the two character types. The general template has no body, so
// CStringT over any other type does not compile.
template <typename Ch>
struct CharTraitsOf;
template <>
struct CharTraitsOf<wchar_t> {
    static std::wstring FromOther(const char* s) { return s ? Utf8ToWide(std::string(s)) : std::wstring(); }
    // Does not test for null; the callers in CStringT check the pointer or pass another string's
    // own buffer.
    static std::wstring FromOther(const char* s, std::size_t n) { return Utf8ToWide(s, n); }
    static std::wstring FormatV(const wchar_t* f, va_list a) { return FormatWideV(f, a); }
    // Maps one character to one, so the length never changes; the mapping follows the C locale.
    static wchar_t Upper(wchar_t c) { return static_cast<wchar_t>(std::towupper(c)); }
    static wchar_t Lower(wchar_t c) { return static_cast<wchar_t>(std::towlower(c)); }
    static bool Space(wchar_t c) { return std::iswspace(c) != 0; }
};
template <>
struct CharTraitsOf<char> {
    static std::string FromOther(const wchar_t* s) { return s ? WideToUtf8(std::wstring(s)) : std::string(); }
    static std::string FromOther(const wchar_t* s, std::size_t n) { return WideToUtf8(s, n); }
    static std::string FormatV(const char* f, va_list a) { return FormatNarrowV(f, a); }
    // Only ASCII letters change ('a', 97, becomes 'A', 65). Bytes of multi-byte UTF-8 sequences
    // lie outside the range and stay whole.
    static char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }
    static char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }
    // Compared directly because the C library's isspace must not be given a negative char.
    static bool Space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }
};
bool LoadResourceString(UINT id, std::wstring& out);
}  // namespace platform

// Lengths and indexes are int counts of Ch units, not of characters: in a CStringA an e with an
// acute accent counts as 2. Null pointers are mostly taken as empty text. XCHAR is the string's
// own character type and YCHAR the other one, whose text is converted on the way in.
template <typename Ch>
class CStringT {
public:
    using XCHAR = Ch;
    using YCHAR = std::conditional_t<std::is_same_v<Ch, wchar_t>, char, wchar_t>;
    using PCXSTR = const Ch*;
    using PXSTR = Ch*;
    using StdString = std::basic_string<Ch>;
    using Traits = platform::CharTraitsOf<Ch>;

    CStringT() = default;
    CStringT(const CStringT&) = default;
    CStringT(CStringT&&) noexcept = default;
    CStringT& operator=(const CStringT&) = default;
    CStringT& operator=(CStringT&&) noexcept = default;
    CStringT(const Ch* s) {  // NOLINT: implicit like the framework's
        if (s) m_str = s;
    }
    // Copies exactly length units without looking for a terminator, so s must hold that many. A
    // null pointer or a length of zero or less gives an empty string.
    CStringT(const Ch* s, int length) {
        if (s && length > 0) m_str.assign(s, static_cast<std::size_t>(length));
    }
    CStringT(const YCHAR* s) : m_str(Traits::FromOther(s)) {}  // NOLINT
    CStringT(const YCHAR* s, int length) : m_str(s && length > 0 ? Traits::FromOther(s, length) : StdString()) {}
    CStringT(const StdString& s) : m_str(s) {}  // NOLINT
    CStringT(StdString&& s) : m_str(std::move(s)) {}  // NOLINT
    CStringT(std::basic_string_view<Ch> s) : m_str(s) {}  // NOLINT
    CStringT(const CStringT<YCHAR>& other) : m_str(Traits::FromOther(other.GetString(), other.GetLength())) {}
    // A repeat of zero or less gives an empty string; '-' with 3 gives "---".
    CStringT(Ch ch, int repeat = 1) : m_str(repeat > 0 ? static_cast<std::size_t>(repeat) : 0, ch) {}

    // Access
    int GetLength() const { return static_cast<int>(m_str.size()); }
    bool IsEmpty() const { return m_str.empty(); }
    void Empty() { m_str.clear(); }
    // The pointer holds only until the string is changed or destroyed.
    PCXSTR GetString() const { return m_str.c_str(); }
    operator PCXSTR() const { return m_str.c_str(); }  // NOLINT
    // A negative index turns into a huge unsigned one, so at() throws std::out_of_range for it as
    // well as for an index equal to the length.
    Ch GetAt(int i) const { return m_str.at(static_cast<std::size_t>(i)); }
    void SetAt(int i, Ch ch) { m_str.at(static_cast<std::size_t>(i)) = ch; }
    Ch operator[](int i) const { return m_str.at(static_cast<std::size_t>(i)); }
    const StdString& str() const { return m_str; }
    StdString& str() { return m_str; }

    PXSTR GetBuffer() { return m_str.data(); }
    // Really lengthens the string, filling with zeros, so GetLength reports the larger size until
    // ReleaseBuffer is called. After GetBuffer(10), writing "hello" and calling ReleaseBuffer()
    // brings the length to 5.
    PXSTR GetBuffer(int minLength) {
        if (minLength > GetLength()) m_str.resize(static_cast<std::size_t>(minLength));
        return m_str.data();
    }
    PXSTR GetBufferSetLength(int length) {
        m_str.resize(static_cast<std::size_t>(std::max(length, 0)));
        return m_str.data();
    }
    // A negative length means cut at the first zero; text without one keeps its length. Pass the
    // length when the text itself may contain zeros.
    void ReleaseBuffer(int newLength = -1) {
        if (newLength < 0) {
            auto nul = m_str.find(Ch(0));
            if (nul != StdString::npos) m_str.resize(nul);
        } else {
            m_str.resize(static_cast<std::size_t>(newLength));
        }
    }
    void ReleaseBufferSetLength(int newLength) { ReleaseBuffer(newLength); }
    // Can only shorten; a negative or larger length changes nothing.
    void Truncate(int newLength) {
        if (newLength >= 0 && newLength < GetLength()) m_str.resize(static_cast<std::size_t>(newLength));
    }
    // Reserves capacity and leaves the length alone, unlike GetBuffer(int).
    void Preallocate(int length) { m_str.reserve(static_cast<std::size_t>(std::max(length, 0))); }

    // Assignment and concatenation
    CStringT& operator=(const Ch* s) {
        // Both branches yield a temporary StdString, so s may point into this string's own text.
        m_str = s ? s : StdString();
        return *this;
    }
    CStringT& operator=(const YCHAR* s) {
        m_str = Traits::FromOther(s);
        return *this;
    }
    CStringT& operator=(Ch ch) {
        m_str.assign(1, ch);
        return *this;
    }
    CStringT& operator=(const StdString& s) {
        m_str = s;
        return *this;
    }
    CStringT& operator+=(const CStringT& s) {
        m_str += s.m_str;
        return *this;
    }
    CStringT& operator+=(const Ch* s) {
        if (s) m_str += s;
        return *this;
    }
    CStringT& operator+=(Ch ch) {
        m_str += ch;
        return *this;
    }
    CStringT& operator+=(const StdString& s) {
        m_str += s;
        return *this;
    }
    void Append(const Ch* s) { *this += s; }
    void Append(const Ch* s, int n) {
        if (s && n > 0) m_str.append(s, static_cast<std::size_t>(n));
    }
    void AppendChar(Ch ch) { m_str += ch; }

    // Comparison
    int Compare(const Ch* s) const { return m_str.compare(s ? s : EmptyText()); }
    // Lowers copies of both sides and leaves the string itself alone. In a CStringA only ASCII
    // letters lose their case.
    int CompareNoCase(const Ch* s) const {
        StdString a = m_str, b = s ? s : EmptyText();
        for (auto& c : a) c = Traits::Lower(c);
        for (auto& c : b) c = Traits::Lower(c);
        return a.compare(b);
    }
    // Orders by code unit just as Compare does, not by a language's sorting rules.
    int Collate(const Ch* s) const { return Compare(s); }
    int CollateNoCase(const Ch* s) const { return CompareNoCase(s); }

    // Extraction
    CStringT Mid(int first) const { return Mid(first, GetLength()); }
    // A negative first moves to 0 without shortening count: on "hello", Mid(-2, 3) gives "hel" and
    // Mid(3, 10) gives "lo". Returning early for a start past the end keeps substr from throwing.
    CStringT Mid(int first, int count) const {
        if (first < 0) first = 0;
        if (count < 0) count = 0;
        if (first >= GetLength()) return CStringT();
        return CStringT(m_str.substr(static_cast<std::size_t>(first), static_cast<std::size_t>(count)));
    }
    CStringT Left(int count) const { return count <= 0 ? CStringT() : CStringT(m_str.substr(0, count)); }
    CStringT Right(int count) const {
        if (count <= 0) return CStringT();
        // Also keeps the subtraction below from going under zero.
        if (count >= GetLength()) return *this;
        return CStringT(m_str.substr(m_str.size() - static_cast<std::size_t>(count)));
    }
    // Returns the leading run made only of characters in set: "123abc" with the ten digits gives
    // "123". When no other character is found, n is npos and substr takes the whole text.
    CStringT SpanIncluding(const Ch* set) const {
        std::size_t n = m_str.find_first_not_of(set ? set : EmptyText());
        return CStringT(m_str.substr(0, n));
    }
    CStringT SpanExcluding(const Ch* set) const {
        std::size_t n = m_str.find_first_of(set ? set : EmptyText());
        return CStringT(m_str.substr(0, n));
    }
    // The caller starts with start at 0 and passes the same variable back until it becomes -1.
    // Runs of delimiters count as one: "a,,b" split at "," gives "a" with start 2, then "b" with
    // start 5, then an empty string with start -1. Test start rather than the returned text, and
    // only after using the last token, since -1 comes one call later.
    CStringT Tokenize(const Ch* delimiters, int& start) const {
        if (start < 0 || start >= GetLength() || !delimiters) {
            start = -1;
            return CStringT();
        }
        std::size_t from = m_str.find_first_not_of(delimiters, static_cast<std::size_t>(start));
        if (from == StdString::npos) {
            start = -1;
            return CStringT();
        }
        std::size_t to = m_str.find_first_of(delimiters, from);
        if (to == StdString::npos) to = m_str.size();
        start = static_cast<int>(to + 1);
        return CStringT(m_str.substr(from, to - from));
    }

    // Searching
    int Find(Ch ch, int start = 0) const { return ToIndex(start < 0 ? StdString::npos : m_str.find(ch, start)); }
    // A start equal to the length is allowed; beyond it, or for null text, the answer is -1.
    int Find(const Ch* s, int start = 0) const {
        if (!s || start < 0 || start > GetLength()) return -1;
        return ToIndex(m_str.find(s, static_cast<std::size_t>(start)));
    }
    int ReverseFind(Ch ch) const { return ToIndex(m_str.rfind(ch)); }
    int FindOneOf(const Ch* set) const { return ToIndex(m_str.find_first_of(set ? set : EmptyText())); }

    // Modification
    CStringT& MakeUpper() {
        for (auto& c : m_str) c = Traits::Upper(c);
        return *this;
    }
    CStringT& MakeLower() {
        for (auto& c : m_str) c = Traits::Lower(c);
        return *this;
    }
    CStringT& MakeReverse() {
        std::reverse(m_str.begin(), m_str.end());
        return *this;
    }
    int Replace(Ch from, Ch to) {
        int n = 0;
        for (auto& c : m_str)
            if (c == from) {
                c = to;
                ++n;
            }
        return n;
    }
    int Replace(const Ch* from, const Ch* to) {
        // An empty search text would match at every position, so it is refused.
        if (!from || !*from) return 0;
        // Copied first, so both arguments may point into the text being changed.
        StdString f(from), t(to ? to : EmptyText());
        int n = 0;
        std::size_t pos = 0;
        while ((pos = m_str.find(f, pos)) != StdString::npos) {
            m_str.replace(pos, f.size(), t);
            // Steps over the inserted text so it is not searched again: replacing "a" by "aa" in
            // "aba" gives "aabaa" and returns 2.
            pos += t.size();
            ++n;
        }
        return n;
    }
    int Remove(Ch ch) {
        auto before = m_str.size();
        // std::remove only moves the kept characters forward; the erase cuts off the rest.
        m_str.erase(std::remove(m_str.begin(), m_str.end(), ch), m_str.end());
        return static_cast<int>(before - m_str.size());
    }
    int Insert(int index, Ch ch) {
        // A negative index inserts at the front and one past the end appends. The result is the
        // new length.
        index = std::clamp(index, 0, GetLength());
        m_str.insert(m_str.begin() + index, ch);
        return GetLength();
    }
    int Insert(int index, const Ch* s) {
        index = std::clamp(index, 0, GetLength());
        if (s) m_str.insert(static_cast<std::size_t>(index), s);
        return GetLength();
    }
    int Delete(int index, int count = 1) {
        if (index < 0) index = 0;
        // erase stops at the end of the text, so a count that is too large removes just the rest.
        if (index < GetLength() && count > 0) m_str.erase(static_cast<std::size_t>(index), count);
        return GetLength();
    }
    // The right end goes first, which leaves less text to shift when the front is erased.
    CStringT& Trim() { return TrimRight().TrimLeft(); }
    CStringT& Trim(Ch ch) { return TrimRight(ch).TrimLeft(ch); }
    CStringT& Trim(const Ch* set) { return TrimRight(set).TrimLeft(set); }
    CStringT& TrimLeft() {
        std::size_t i = 0;
        while (i < m_str.size() && Traits::Space(m_str[i])) ++i;
        m_str.erase(0, i);
        return *this;
    }
    CStringT& TrimRight() {
        std::size_t n = m_str.size();
        while (n > 0 && Traits::Space(m_str[n - 1])) --n;
        m_str.resize(n);
        return *this;
    }
    CStringT& TrimLeft(Ch ch) {
        std::size_t i = 0;
        while (i < m_str.size() && m_str[i] == ch) ++i;
        m_str.erase(0, i);
        return *this;
    }
    CStringT& TrimRight(Ch ch) {
        std::size_t n = m_str.size();
        while (n > 0 && m_str[n - 1] == ch) --n;
        m_str.resize(n);
        return *this;
    }
    CStringT& TrimLeft(const Ch* set) {
        std::size_t i = m_str.find_first_not_of(set ? set : EmptyText());
        m_str.erase(0, i == StdString::npos ? m_str.size() : i);
        return *this;
    }
    CStringT& TrimRight(const Ch* set) {
        std::size_t i = m_str.find_last_not_of(set ? set : EmptyText());
        // When all characters are in the set the search gives npos, and the string becomes empty.
        m_str.resize(i == StdString::npos ? 0 : i + 1);
        return *this;
    }

    // Formatting
    void Format(const Ch* format, ...) {
        va_list args;
        va_start(args, format);
        // The result is complete before it is assigned, so arguments may point into this string.
        // Pass GetString() rather than a CStringT object, because class objects cannot portably go
        // through the variable arguments.
        m_str = Traits::FormatV(format, args);
        va_end(args);
    }
    void FormatV(const Ch* format, va_list args) { m_str = Traits::FormatV(format, args); }
    void AppendFormat(const Ch* format, ...) {
        va_list args;
        va_start(args, format);
        // The new text is formatted apart and then added, so here too the arguments may refer to
        // this string.
        m_str += Traits::FormatV(format, args);
        va_end(args);
    }
    BOOL LoadString(UINT id) {
        std::wstring text;
        // On failure the old text is kept. Resources are wide, so a CStringA gets its text through
        // the converting constructor.
        if (!platform::LoadResourceString(id, text)) return FALSE;
        *this = CStringT<wchar_t>(text);
        return TRUE;
    }

    // The overloads for Ch pointers take null as empty text. They also match a literal exactly, so
    // comparing with one compares text and needs no temporary CStringT.
    friend CStringT operator+(const CStringT& a, const CStringT& b) { return CStringT(a.m_str + b.m_str); }
    friend CStringT operator+(const CStringT& a, const Ch* b) { return CStringT(a.m_str + (b ? b : EmptyText())); }
    friend CStringT operator+(const Ch* a, const CStringT& b) { return CStringT((a ? a : EmptyText()) + b.m_str); }
    friend CStringT operator+(const CStringT& a, Ch b) { return CStringT(a.m_str + b); }
    friend CStringT operator+(Ch a, const CStringT& b) { return CStringT(a + b.m_str); }
    friend bool operator==(const CStringT& a, const CStringT& b) { return a.m_str == b.m_str; }
    friend bool operator==(const CStringT& a, const Ch* b) { return a.m_str == (b ? b : EmptyText()); }
    friend bool operator==(const Ch* a, const CStringT& b) { return b == a; }
    friend bool operator!=(const CStringT& a, const CStringT& b) { return !(a == b); }
    friend bool operator!=(const CStringT& a, const Ch* b) { return !(a == b); }
    friend bool operator!=(const Ch* a, const CStringT& b) { return !(b == a); }
    // Ordering is by code unit and case-sensitive, in step with Compare and not with
    // CompareNoCase.
    friend bool operator<(const CStringT& a, const CStringT& b) { return a.m_str < b.m_str; }
    friend bool operator>(const CStringT& a, const CStringT& b) { return a.m_str > b.m_str; }
    friend bool operator<=(const CStringT& a, const CStringT& b) { return a.m_str <= b.m_str; }
    friend bool operator>=(const CStringT& a, const CStringT& b) { return a.m_str >= b.m_str; }

private:
    // Stands in for null arguments; built from 0 because a string literal would fit only one of
    // the two character types.
    static const Ch* EmptyText() {
        static const Ch empty[1] = {0};
        return empty;
    }
    // Keeps npos from being squeezed into an int and gives callers the -1 they test for.
    static int ToIndex(std::size_t pos) { return pos == StdString::npos ? -1 : static_cast<int>(pos); }

    StdString m_str;
};

using CStringW = CStringT<wchar_t>;
using CStringA = CStringT<char>;
using CString = CStringW;

// Hashes the same text that operator== compares, so equal strings hash alike and can be keys in
// unordered containers.
template <typename Ch>
struct std::hash<CStringT<Ch>> {
    std::size_t operator()(const CStringT<Ch>& s) const noexcept { return std::hash<std::basic_string<Ch>>()(s.str()); }
};

// The framework's conversion helpers: CT2A, CA2T and friends, with UTF-8 as the narrow encoding.
class CW2A {
public:
    // The result is UTF-8 for any codePage, and a null pointer gives empty text.
    explicit CW2A(const wchar_t* s, UINT codePage = 0) : m_text(s ? platform::WideToUtf8(std::wstring(s)) : "") {}
    operator const char*() const { return m_text.c_str(); }  // NOLINT
    const char* c_str() const { return m_text.c_str(); }

private:
    // The converted text lives as long as this object. A temporary CW2A inside a call's arguments
    // lasts until the call is done, but a pointer saved from a temporary dangles after the
    // statement.
    std::string m_text;
};
class CA2W {
public:
    explicit CA2W(const char* s, UINT codePage = 0) : m_text(s ? platform::Utf8ToWide(std::string(s)) : L"") {}
    operator const wchar_t*() const { return m_text.c_str(); }  // NOLINT
    const wchar_t* c_str() const { return m_text.c_str(); }

private:
    // Same lifetime rule as in CW2A: name the object when the pointer is needed beyond one
    // statement.
    std::wstring m_text;
};
using CT2A = CW2A;
using CA2T = CA2W;
using CW2T = const wchar_t*;
#define CP_ACP 0
#define CP_UTF8 65001
