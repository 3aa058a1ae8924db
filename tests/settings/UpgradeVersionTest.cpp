// The version reply and the comparison the updater and the program information dialog share.
#include <gtest/gtest.h>

#include "settings/UpgradeMngr.h"

namespace {

// The rows fit a client version of 1,0,1,245: 246 in the last field is newer and 245 itself is
// not. They have to move whenever that version does.
TEST(UpgradeVersion, ComparesFieldByFieldAgainstTheClientsOwnVersion) {
    struct Case {
        const wchar_t* server;
        bool newer;
    };
    // The first differing field decides: 1,1,0,0 wins on its second field, while 1,0,0,999 loses
    // on its third despite the 999. Short versions count too, so 1,0,2 is newer. A leading space
    // is accepted, but 24x and -1 must not pass as newer.
    const Case cases[] = {
        {L"1,0,1,246", true},  {L"1,0,1,245", false}, {L"1,1,0,0", true},   {L"1,0,0,999", false},
        {L"0,9,9,999", false}, {L"1,0", false},       {L"1,0,2", true},     {L"", false},
        {L" 1,0,1,300", true}, {L"1,0,1,24x", false}, {L"1,0,1,-1", false}, {L"2", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsNewerClientVersion(c.server), c.newer) << c.server;
    EXPECT_FALSE(IsNewerClientVersion(L"9,9,9,9", L"")) << "no local version, no update";
}

TEST(UpgradeVersion, OnlyASingleYMarksAForcedUpdate) {
    for (const wchar_t* text : {L"Y", L"y"})
        EXPECT_TRUE(IsForcedUpgrade(text)) << text;
    // The text is not trimmed, so a space before the Y is enough to leave the update optional.
    for (const wchar_t* text : {L"YES", L"N", L"", L" Y", L"yes"})
        EXPECT_FALSE(IsForcedUpgrade(text)) << text;
}

TEST(UpgradeVersion, TheReplyIsReadWithItsAddressesDecodedOrNotAtAll) {
    std::string url, description, force;
    // The address needs its percent codes decoded, and the description also needs plus signs
    // turned into spaces. The flag comes back in the case it was sent.
    EXPECT_EQ(ParseVersionReply("<?xml version=\"1.0\"?><root><url>http%3A%2F%2Fh%3A81%2Fp%3Fa%3D1</url>"
                                "<description>new+version%21</description><forceupgrade>y</forceupgrade>"
                                "<version>1,0,1,246</version></root>",
                                url, description, force),
              L"1,0,1,246");
    EXPECT_EQ(url, "http://h:81/p?a=1");
    EXPECT_EQ(description, "new version!");
    EXPECT_EQ(force, "y");

    // A reply without a version, or no XML at all, names no version; fields read before the gap keep their values.
    url = description = force = "old";
    EXPECT_EQ(ParseVersionReply("<root><url>u</url><description>d</description><forceupgrade>N</forceupgrade></root>",
                                url, description, force),
              L"");
    // Seeing u instead of old proves the field was written although the reply has no version.
    EXPECT_EQ(url, "u");
    EXPECT_EQ(force, "N");
    for (const char* body : {"", "1,0,1,999", "<root><url>", "{\"version\":\"9,9,9,9\"}"})
        EXPECT_EQ(ParseVersionReply(body, url, description, force), L"") << body;
}

TEST(UpgradeVersion, TheQueryOffersGzipOnlyAndEndsInTime) {
    const HttpRequestHeader header = MakeVersionQuery(L"http://127.0.0.1:8080/pcSetupFile.do?method=getClientInfo");
    EXPECT_EQ(header.m_extraHeaders, L"Content-Type: application/x-www-form-urlencoded\r\nAccept-Encoding: gzip\r\n");
    EXPECT_EQ(header.m_serverPort, 8080);
    EXPECT_GT(header.m_timeoutMs, 0);
    // Without a port in the address, the scheme picks it.
    EXPECT_EQ(MakeVersionQuery(L"https://h.example/q").m_serverPort, 443);
    EXPECT_EQ(MakeVersionQuery(L"http://h.example/q").m_serverPort, 80);
}

}  // namespace
