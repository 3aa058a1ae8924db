/*
 * Checks the connection that fetches the contact list from the profile server, from its request to
 * the loaded buddies. The server's address comes from the shared ServerListStore, so each test
 * feeds that a reply before connecting. A complete body is decoded and passed to the contact-list
 * loader, which reports to the frame; connection states go to the login view instead. The other
 * tests end a fetch early or stop it during its name lookup.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "messaging/ServerListStore.h"
#include "messaging/SocketCDataHandler.h"
#include "tests/messaging/EngineTesting.h"
#include "tests/messaging/SlowLookup.h"
#include "tests/support/TempHome.h"

namespace {

using vorbel_test::Engine;
using vorbel_test::LoopbackPeer;
using vorbel_test::PumpUntil;
using vorbel_test::SlowLookup;

// Relation 257 is 0x101, user and friend in the layout of version "2", and the name is
// percent-encoded UTF-8.
const std::string kJson =
    "{\"contactList\":[{\"pn\":\"01023456789\",\"name\":\"%ec%84%9c%ec%97%b0\",\"relation\":\"257\"}],"
    "\"deviceInfo\":\"P\",\"stateVersion\":\"2\"}";

// The body as the service sends it: each byte minus the password digest text's character, repeating.
std::string Keyed(const std::string& plain) {
    // The length stays the same, so the plain text's size can be announced as the body's size.
    // Positions count from the start of the body, not of the header: byte 32 uses the first
    // character again.
    std::string body(plain);
    for (std::size_t i = 0; i < body.size(); ++i)
        body[i] = static_cast<char>(body[i] - vorbel_test::kTestAuth[i % 32]);
    return body;
}

// An engine whose contact-list connection is connected to a loopback peer standing in for the profile server.
struct Fetch : Engine {
    LoopbackPeer peer;
    // Binding to the base's store is valid here because Engine is constructed before the members
    // of Fetch.
    CSocketCDataHandler& connection = buddies.GetContactConnection();

    bool Open() {
        // Fields are split at colons, so the name, address and port stay together in one field,
        // separated by commas.
        std::vector<std::wstring> fields;
        CSocketParsingUtil::Split(fields, L"A:!:D:1:KR,PRF_F,127.0.0.1," + std::to_wstring(std::stoi(peer.Port())),
                                  L":");
        ServerListStore::GetInstance().ParseReply(fields);
        if (!connection.Connect() || !peer.Accept())
            return false;
        // Reading the 18 bytes of the request also takes it off the peer's side, so what follows
        // starts from a clean exchange.
        return PumpUntil([&] { return loginView.Has("CONNECTED"); }) && peer.Read(18) == "P:_01012345678:0\r\n";
    }
};

TEST(ContactList, TheBodyIsHandedOnWhenItIsCompleteWhateverTheChunks) {
    struct Case {
        const char* name;
        std::vector<std::string> chunks;
    };
    const std::string header = "A:P:" + std::to_string(kJson.size()) + "\r\n", body = Keyed(kJson);
    std::vector<std::string> bytes;
    for (char c : header + body)
        bytes.push_back(std::string(1, c));
    // The cases cover a header cut anywhere, even between \r and \n, a line end of \n alone, and
    // an announced length of 0, which must not end the fetch. The extra "xx" would spoil the JSON
    // if it were kept.
    const Case cases[] = {
        {"one chunk", {header + body}},
        {"byte by byte", bytes},
        {"an empty length waits for the next header", {"A:P:0\r\n", "B:1:5\n" + header, body}},
        {"bytes after the announced length are left out", {"A:P:" + std::to_string(kJson.size()) + "\n" + body + "xx"}},
    };
    TempHome home;
    for (const Case& c : cases) {
        Fetch f;
        ASSERT_TRUE(f.Open()) << c.name;
        for (std::size_t i = 0; i < c.chunks.size(); ++i) {
            EXPECT_TRUE(f.connection.IsFetching()) << c.name << " chunk " << i;
            // Chunks go straight to parse rather than through the socket, which could merge or
            // split them.
            f.connection.parse(c.chunks[i]);
        }
        EXPECT_FALSE(f.connection.IsFetching()) << c.name << ": the session is closed once the body is in";
        ASSERT_TRUE(PumpUntil([&] { return f.frame.Has("CONTACTS_LOADED"); })) << c.name;
        EXPECT_EQ(f.frame.Take(), (std::vector<std::string>{"CONTACTS_LOADED 1 8"})) << c.name;
        ASSERT_NE(f.buddies.FindBuddy(L"01023456789"), nullptr) << c.name;
        EXPECT_EQ(vorbel_test::U8(f.buddies.FindBuddy(L"01023456789")->name), "서연");
    }
}

TEST(ContactList, AFetchThatEndsEarlyLetsTheNextLoginFetchAgain) {
    struct Case {
        const char* name;
        std::function<void(Fetch&)> act;
        const char* reported;  // to the login view
    };
    // The first case sends 20 bytes of the body and closes. The third sends no body at all: the
    // announced length alone ends the fetch. The last sends 5000 characters without a line end.
    const Case cases[] = {
        {"closed in the body",
         [](Fetch& f) {
             f.peer.Write("A:P:" + std::to_string(kJson.size()) + "\r\n" + Keyed(kJson).substr(0, 20));
             f.peer.Close();
         },
         "CLOSED"},
        {"reset", [](Fetch& f) { f.peer.Reset(); }, "STATE 1"},
        {"a body over the limit", [](Fetch& f) { f.peer.Write("A:P:70000000\r\n"); }, "STATE 1"},
        {"a header that never ends", [](Fetch& f) { f.peer.Write(std::string(5000, 'A')); }, "STATE 1"},
    };
    TempHome home;
    for (const Case& c : cases) {
        Fetch f;
        ASSERT_TRUE(f.Open()) << c.name;
        EXPECT_FALSE(f.connection.Connect()) << c.name << ": one fetch at a time";
        c.act(f);
        ASSERT_TRUE(PumpUntil([&] { return f.loginView.Has(c.reported); })) << c.name;
        EXPECT_FALSE(f.connection.IsFetching()) << c.name;
        EXPECT_FALSE(f.frame.Has("CONTACTS_LOADED")) << c.name;
        // Connecting again works only if the failed fetch gave up its state. The accept below
        // proves that a new connection really reached the peer.
        EXPECT_TRUE(f.connection.Connect()) << c.name << ": the next fetch can start";
        ASSERT_TRUE(f.peer.Accept()) << c.name;
    }
}

TEST(ContactList, StoppingAFetchDoesNotWaitForItsNameLookup) {
    // Declared before the Engine so that it outlives it, as the lookup may still be held when the
    // Engine goes.
    SlowLookup lookup;
    Engine e;
    const std::string host = SlowLookup::kHost;
    std::vector<std::wstring> fields;
    CSocketParsingUtil::Split(fields, L"A:!:D:1:KR,PRF_F," + std::wstring(host.begin(), host.end()) + L",23020", L":");
    ServerListStore::GetInstance().ParseReply(fields);
    ASSERT_TRUE(e.buddies.GetContactConnection().Connect());
    // Without this wait the stop could come before the lookup began, and the test would prove
    // nothing.
    ASSERT_TRUE(lookup.WaitStarted());
    e.buddies.StopLoading(0);  // the log-out
    EXPECT_TRUE(lookup.Held()) << "the log-out waited for the lookup";
    EXPECT_FALSE(e.buddies.GetContactConnection().IsFetching());
}

}  // namespace
