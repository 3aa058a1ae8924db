#include <gtest/gtest.h>

#include <string>

#include "core/DocumentDepth.h"

namespace {

// Nested "<eN>" elements, each followed by what "hide" makes of its name, closed in order.
std::string Nested(int levels, std::string (*hide)(int)) {
    std::string text;
    for (int i = 0; i < levels; ++i)
        text += "<e" + std::to_string(i) + ">" + hide(i);
    for (int i = levels - 1; i >= 0; --i)
        text += "</e" + std::to_string(i) + ">";
    return text;
}

TEST(DocumentDepth, XmlNestingIsNeverCountedTooLow) {
    struct Case {
        const char* name;
        std::string (*hide)(int);
    };
    // Each wraps an end tag in something the reader skips whole; the end tag must not lower the count.
    const Case cases[] = {
        {"plain", [](int) { return std::string(); }},
        {"comment", [](int i) { return "<!--</e" + std::to_string(i) + ">-->"; }},
        {"CDATA", [](int i) { return "<![CDATA[</e" + std::to_string(i) + ">]]>"; }},
        {"document type", [](int i) { return "<!DOCTYPE x [</e" + std::to_string(i) + ">]>"; }},
        {"processing instruction", [](int i) { return "<?pi </e" + std::to_string(i) + "> ?>"; }},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(XmlDepthWithin(Nested(4, c.hide), 4)) << c.name;
        EXPECT_FALSE(XmlDepthWithin(Nested(5, c.hide), 4)) << c.name;
    }
    // An empty element is a level of its own; siblings add none. A declaration that is no document type ends at its
    // first ">".
    EXPECT_TRUE(XmlDepthWithin("<?xml version=\"1.0\"?><a><b/><b/><c x=\"1\"/></a>", 2));
    EXPECT_FALSE(XmlDepthWithin("<a><b/></a>", 1));
    EXPECT_FALSE(XmlDepthWithin("<!X [><a><b></b></a>", 1));
    // A quote opens an attribute value only after "=" behind the element's name; in the name it hides nothing.
    EXPECT_TRUE(XmlDepthWithin("<a x = '>'><b y=\"/>\"></b></a>", 2));
    EXPECT_FALSE(XmlDepthWithin("<'><a><b></b></a></'>", 2));
    EXPECT_FALSE(XmlDepthWithin("<a='><a><b></b></a></a='>", 2));
    // An end tag holds nothing either, whatever its name looks like.
    EXPECT_FALSE(XmlDepthWithin("<f></<!--><a><b><c/></b></a>", 2));
}

TEST(DocumentDepth, JsonNestingOutsideStrings) {
    EXPECT_TRUE(JsonDepthWithin(std::string("{\"a\":[1,{\"b\":\"[[[[\"}]}"), 3));
    EXPECT_FALSE(JsonDepthWithin(std::string("{\"a\":[1,{\"b\":[[]]}]}"), 3));
    EXPECT_TRUE(JsonDepthWithin(std::wstring(L"[\"\\\"[[[\"]"), 1));
}

}  // namespace
