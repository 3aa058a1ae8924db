// The tag parsers of bubble markup: each decides what one token means for one field of the style in force and,
// for objects and links, records what the tag says in an item list the engine reads by object number. A parser
// never looks beyond its token and never fails; attribute values have their entities decoded once.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/base/Win32Types.h"

struct tagImageItem {
    std::wstring reserved;
    std::wstring src;
    int width = -1;
    int height = -1;
    std::wstring mode = L"crop";
    std::wstring href;
};

struct tagButtonItem {
    std::wstring href;
    std::wstring normal;
    std::wstring over;
    std::wstring reserved1;
    std::wstring reserved2;
    std::wstring text;
    int width = 0;
    int height = 0;
};

struct tagProgressItem {
    std::wstring reserved;
    int width = -1;
    int height = -1;
};

struct tagLabelItem {
    std::wstring name;
    std::wstring reserved;
    std::wstring size;
    int line = 0;
};

class CVorbelParser {
public:
    virtual ~CVorbelParser() = default;
    // Forgets the items of the previous source.
    virtual void Reset() {}
    // Forgets the items when the engine is cleared.
    virtual void Release() {}

    // Helpers the parsers share: the C library's lower case, double quotes made single, and the value of a key
    // (its first occurrence) up to the next quote of the same kind; false when the key or its closing quote is
    // missing.
    static std::wstring Lower(const std::wstring& text);
    static std::wstring FoldQuotes(const std::wstring& text);
    static bool ReadValue(const std::wstring& body, const wchar_t* key, std::wstring* value);
    // The same with the key looked up in a lower-cased copy of the body and the value taken from the body.
    static bool ReadValue(const std::wstring& body, const std::wstring& lowerBody, const wchar_t* key,
                          std::wstring* value);
    static int ReadNumber(const std::wstring& value);
    // Blanks, line ends and the other white space of Unicode.
    static bool IsWhiteSpace(wchar_t c);
    // The body of a tag: text from after the first name up to the first ">"; false when either is missing or the
    // name does not come first.
    static bool ReadBody(const std::wstring& text, const wchar_t* name, std::wstring* body);
};

class CVorbelParserBold : public CVorbelParser {
public:
    int Parse(std::wstring token, int current);
};
class CVorbelParserItalic : public CVorbelParser {
public:
    int Parse(std::wstring token, int current);
};
class CVorbelParserUnderline : public CVorbelParser {
public:
    int Parse(std::wstring token, int current);
};
class CVorbelParserStrike : public CVorbelParser {
public:
    int Parse(std::wstring token, int current);
};
class CVorbelParserAlign : public CVorbelParser {
public:
    int Parse(std::wstring token, int current);
};

class CVorbelParserTextColor : public CVorbelParser {
public:
    int Parse(std::wstring token, int current, COLORREF* color);
    void Reset() override { m_stack.clear(); }
    void Release() override { m_stack.clear(); }
    std::vector<COLORREF> m_stack;
};

class CVorbelParserImage : public CVorbelParser {
public:
    int Parse(std::wstring token, std::wstring* align);
    void Reset() override { m_items.clear(); }
    void Release() override { m_items.clear(); }
    std::vector<tagImageItem> m_items;
};

class CVorbelParserButton : public CVorbelParser {
public:
    int Parse(std::wstring token);
    void Reset() override { m_items.clear(); }
    void Release() override { m_items.clear(); }
    std::vector<tagButtonItem> m_items;
};

class CVorbelParserProgress : public CVorbelParser {
public:
    int Parse(std::wstring token, int current);
    void Reset() override { m_items.clear(); }
    void Release() override { m_items.clear(); }
    std::vector<tagProgressItem> m_items;
};

class CVorbelParserLabel : public CVorbelParser {
public:
    int Parse(std::wstring token);
    void Reset() override { m_items.clear(); }
    void Release() override { m_items.clear(); }
    std::vector<tagLabelItem> m_items;
};

class CVorbelParserHorizon : public CVorbelParser {
public:
    int Parse(std::wstring token);
    void Reset() override { m_heights.clear(); }
    void Release() override { m_heights.clear(); }
    std::vector<int> m_heights;
};

class CVorbelParserLink : public CVorbelParser {
public:
    int Parse(std::wstring token, int current);
    void Reset() override { m_hrefs.clear(); }
    void Release() override { m_hrefs.clear(); }
    std::vector<std::wstring> m_hrefs;
};

class CVorbelParserHttp : public CVorbelParser {
public:
    // rest: the source from the current character on.
    int Parse(std::wstring_view rest, int current);
    void Reset() override { m_addresses.clear(); }
    void Release() override { m_addresses.clear(); }
    std::vector<std::wstring> m_addresses;
    // The source is the start of a longer text: an address that runs to its end is not whole, so it is none.
    bool m_sourceGoesOn = false;
};

class CVorbelParserEmoticon : public CVorbelParser {
public:
    // code: the candidate from "(" to the first ")".
    int Parse(std::wstring code, int current);
    std::wstring GetPicturePath() const { return m_picturePath; }
    void Reset() override { m_codes.clear(); }
    void Release() override { m_codes.clear(); }
    std::vector<std::wstring> m_codes;
    std::wstring m_picturePath;
};
