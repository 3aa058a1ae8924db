/*
 * Tests the protocol handler by passing lines straight to DispatchLine or over a real connection
 * to a loopback listener driven from the same thread. Reports to the frame window are recorded as
 * text such as "STATE 1" and compared in order. Socket events reach the handler as window
 * messages, so a connected test must pump until the expected report appears. The steps have a
 * fixed order: assign the server, Connect, Accept, wait for CONNECTED 0, then exchange keys before
 * a keyed line is sent. CMyInfo, the server list store and the user settings outlive a single
 * test.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "core/Config.h"
#include "core/MyInfo.h"
#include "core/TextConversions.h"
#include "messaging/KeyedLineReader.h"
#include "messaging/ServerListStore.h"
#include "messaging/SocketMDataHandler.h"
#include "tests/messaging/LoopbackPeer.h"
#include "tests/messaging/MessageRecorder.h"
#include "tests/messaging/SlowLookup.h"

namespace {

using vorbel_test::LoopbackPeer;
using vorbel_test::MessageRecorder;
using vorbel_test::PumpUntil;
using vorbel_test::SlowLookup;

// The line key is built from the characters of this text, not from the bytes its hexadecimal
// digits stand for, so '6', '1' and '9' are the first three values added to the server's material.
const char kAuth[] = "619F90AD09A3E0AA54D3DC6A77103FDA";

// Records which line handler a line reached.
class RecordingHandler : public CSocketMDataHandler {
public:
    // Both settings must be in place before a line is dispatched: without the window the reports
    // would not land in the recorder, and the auth text is half of the line key.
    RecordingHandler() {
        GetNotifier().frameWnd = frame.Handle();
        SetAuthText(kAuth);
    }
    std::vector<std::string> handled;
    MessageRecorder frame;

protected:
    // The field count is kept with the name because it shows how the line was split:
    // M:010:name:123:R:hi:there arrives as 7 fields, the colon inside the message text having cut
    // it once more.
    void Note(const char* name, const std::vector<std::wstring>& fields) {
        handled.push_back(std::string(name) + " " + std::to_string(fields.size()));
    }
    // These overrides stand in for the base class handling, so a line that reaches one of them has
    // no other effect here. The kinds without an override, such as T, 6, 2, A and s, still run the
    // real code and are observed through the frame's messages and the getters.
    void OnMessageLine(const std::vector<std::wstring>& f) override { Note("M", f); }
    void OnGroupMessageLine(const std::vector<std::wstring>& f) override { Note("G", f); }
    void OnOwnMessageLine(const std::vector<std::wstring>& f) override { Note("H", f); }
    void OnLineB(const std::vector<std::wstring>& f) override { Note("B", f); }
    void OnMemberExitLine(const std::vector<std::wstring>& f) override { Note("E", f); }
    void OnMemberInviteLine(const std::vector<std::wstring>& f) override { Note("I", f); }
    void OnLineJ(const std::vector<std::wstring>& f) override { Note("J", f); }
    void OnLineK(const std::vector<std::wstring>& f) override { Note("K", f); }
    void OnLineL(const std::vector<std::wstring>& f) override { Note("L", f); }
    void OnLineN(const std::vector<std::wstring>& f) override { Note("N", f); }
    void OnLineS(const std::vector<std::wstring>& f) override { Note("S", f); }
    void OnLineQ(const std::vector<std::wstring>& f) override { Note("Q", f); }
    void OnLineD(const std::vector<std::wstring>& f) override { Note("D", f); }
    void OnLineF(const std::vector<std::wstring>& f) override { Note("F", f); }
    void OnBuddyNotice(const std::vector<std::wstring>& f) override { Note("!?", f); }
};

TEST(MessagingHandlerDispatch, EachLineReachesTheHandlerOfItsFirstCharacter) {
    struct Case {
        const wchar_t* line;
        const char* handler;  // "" when the line reaches no line handler
        const char* message;  // "" when the frame hears nothing
    };
    // A line leaves at most one trace, either a handler or a frame message. Unknown kinds, unknown
    // subkinds and an empty line are dropped in silence, while T:010: counts as a successful login
    // answer although its clock field is empty.
    const Case cases[] = {
        {L"M:010:name:123:R:hi:there", "M 7", ""},
        {L"G:room:1_010:n:R:x", "G 6", ""},
        {L"H:room:1:R:x", "H 5", ""},
        {L"B:r:1_010:a,011:b", "B 5", ""},
        {L"E:r:1_010", "E 3", ""},
        {L"I:r:1_010:a", "I 4", ""},
        {L"J:010:A:T:r", "J 5", ""},
        {L"K:r:1_010:T", "K 4", ""},
        {L"L:r:1_010:title", "L 4", ""},
        {L"N:r:R:text", "N 4", ""},
        {L"Q:010", "Q 2", ""},
        {L"D:U:010", "D 3", ""},
        {L"S:010:x:N:name", "S 5", ""},
        {L"F:010:a:b,011", "F 2", ""},  // split on "," after "F:"
        {L"F:", "", ""},                // too short
        {L"!:?:1:010:3:Q", "!? 6", ""},
        {L"!:D:1", "", ""},
        {L"A:6", "", "STATE 5"},
        {L"A:!:C", "", ""},
        {L"A:x", "", ""},
        {L"Z:whatever", "", ""},
        {L"T:010:", "", "LOGIN_ANSWER 1"},
        {L"", "", ""},
    };
    for (const Case& c : cases) {
        // A new handler for each line, so neither the recorded calls nor the protocol state of one
        // case can show up in the next.
        RecordingHandler handler;
        handler.DispatchLine(c.line);
        std::vector<std::string> expectedHandled;
        if (*c.handler)
            expectedHandled.push_back(c.handler);
        std::vector<std::string> expectedMessages;
        if (*c.message)
            expectedMessages.push_back(c.message);
        // The wide line is narrowed character by character for the failure text, which works
        // because the lines in this table are plain ASCII.
        EXPECT_EQ(handler.handled, expectedHandled) << std::string(c.line, c.line + wcslen(c.line));
        EXPECT_EQ(handler.frame.Take(), expectedMessages) << std::string(c.line, c.line + wcslen(c.line));
    }
}

TEST(MessagingHandlerDispatch, KeyExchangeSetsTheKeyOrReportsNoSuchUser) {
    RecordingHandler refused;
    // An N in place of the key material is a proper answer, so it is reported as KEY_EXCHANGED 0
    // and not as the error STATE 1 that unusable material gives further down.
    refused.DispatchLine(L"6:010:N");
    EXPECT_EQ(refused.frame.Take(), (std::vector<std::string>{"KEY_EXCHANGED 0"}));
    EXPECT_TRUE(refused.GetLineKey().empty());
    EXPECT_FALSE(refused.IsCipherEnabled());

    RecordingHandler accepted;
    accepted.DispatchLine(L"6:010:0A0BFF");
    EXPECT_EQ(accepted.frame.Take(), (std::vector<std::string>{"KEY_EXCHANGED 1"}));
    // '6' is 54 and '1' is 49: the first two characters of the auth text.
    EXPECT_EQ(accepted.GetLineKey(), (std::vector<int>{10 + '6', 11 + '1', (255 + '9') % 256}));
    EXPECT_TRUE(accepted.IsCipherEnabled());

    // Material that yields no key byte cannot key a line: the answer is a failure, and nothing is keyed.
    for (const wchar_t* line : {L"6:010:", L"6:010", L"6:010:A"}) {
        RecordingHandler empty;
        empty.DispatchLine(line);
        const std::string text(line, line + wcslen(line));
        EXPECT_EQ(empty.frame.Take(), (std::vector<std::string>{"STATE 1"})) << text;
        EXPECT_FALSE(empty.IsCipherEnabled()) << text;
        EXPECT_TRUE(empty.GetLineKey().empty()) << text;
        // A request that could not be sent is not left in line to take the answer of a later one.
        EXPECT_FALSE(empty.RequestServerInfo(nullptr, L"", L"KR", 0)) << text;
        EXPECT_EQ(empty.GetPendingServerInfoCount(), 0u) << text;
    }
}

TEST(MessagingHandlerDispatch, ServerTimeFollowsTheTLine) {
    RecordingHandler handler;
    // Taken before the handler's clock is read, so it is a lower bound: the tick count may move on
    // between the two calls but not fall behind.
    std::int64_t before = CSocketParsingUtil::TickHundredths();
    std::int64_t untouched = std::stoll(handler.GetServerTime());
    EXPECT_GE(untouched, before) << "before any T line the clock is the local tick count / 10";

    handler.DispatchLine(L"T:010:12345");
    std::int64_t setAt = CSocketParsingUtil::TickHundredths();
    EXPECT_EQ(handler.frame.Take(), (std::vector<std::string>{"LOGIN_ANSWER 1"}));
    // The expected value is 12345 plus the ticks since the T line. setAt is read just after that
    // line was handled, so the handler's clock may already be slightly ahead of it; the one unit
    // of slack on each side covers that step. The elapsed time is taken after this reading and can
    // therefore only widen the upper bound.
    std::int64_t now = std::stoll(handler.GetServerTime());
    std::int64_t elapsed = CSocketParsingUtil::TickHundredths() - setAt;
    EXPECT_GE(now, 12345 - 1);
    EXPECT_LE(now, 12345 + elapsed + 1) << "100 units per second from 12345 on";

    // A trailing letter, a number too large for the clock's type, and no number at all. The login
    // is still answered with success in each case, and the clock goes on from the 12345 set
    // earlier.
    for (const wchar_t* odd : {L"T:010:12x", L"T:010:99999999999999999999999", L"T:010:"}) {
        handler.DispatchLine(odd);
        EXPECT_EQ(handler.frame.Take(), (std::vector<std::string>{"LOGIN_ANSWER 1"}));
        EXPECT_LE(std::stoll(handler.GetServerTime()), 12345 + (CSocketParsingUtil::TickHundredths() - setAt) + 1)
            << "an unreadable clock leaves the offset as it was";
    }
}

TEST(MessagingHandlerDispatch, SessionLines) {
    struct Case {
        const wchar_t* line;
        const char* message;
    };
    // The comparison is case-sensitive: s:P is ignored, and Exit is not exit. An unknown reason
    // under s:p:a is still reported, with 0, and an unreadable number under s:p:T also becomes 0,
    // whereas an unknown third field such as z reports nothing.
    const Case cases[] = {
        {L"s:p:T:42", "NOTICE_T 42"},
        {L"s:p:T:x", "NOTICE_T 0"},
        {L"s:P:T:1", ""},
        {L"s:p:a:exit", "FORCED_LOGOUT 1"},
        {L"s:p:a:disablePC", "FORCED_LOGOUT 2"},
        {L"s:p:a:updatePassword", "FORCED_LOGOUT 3"},
        {L"s:p:a:anotherPC", "FORCED_LOGOUT 4"},
        {L"s:p:a:uninstalled", "FORCED_LOGOUT 5"},
        {L"s:p:a:invalidVersion", "FORCED_LOGOUT 6"},
        {L"s:p:a:Exit", "FORCED_LOGOUT 0"},
        {L"s:p:z:1", ""},
    };
    for (const Case& c : cases) {
        RecordingHandler handler;
        handler.DispatchLine(c.line);
        std::vector<std::string> expected;
        if (*c.message)
            expected.push_back(c.message);
        EXPECT_EQ(handler.frame.Take(), expected) << std::string(c.line, c.line + wcslen(c.line));
    }
    RecordingHandler handler;
    // The fourth field is the token and the fifth the web key in hexadecimal, so 0A0B gives 10 and
    // 11. Neither causes a frame message, which the last check of this test confirms.
    handler.DispatchLine(L"s:p:7:token1:0A0B");
    EXPECT_EQ(handler.GetTokenText(), L"token1");
    EXPECT_EQ(handler.GetWebKey(), (std::vector<int>{10, 11}));
    handler.DispatchLine(L"s:p:7:token2:");
    EXPECT_EQ(handler.GetTokenText(), L"token2");
    EXPECT_EQ(handler.GetWebKey(), (std::vector<int>{10, 11})) << "an empty web key field keeps the key";
    EXPECT_TRUE(handler.frame.Take().empty());
}

// Writes each answer into a log it shares by reference with other listeners, so a test sees the
// order of answers across listeners as well as their content. The log must outlive the listener.
class RecordingListener : public IServerListListener {
public:
    explicit RecordingListener(std::vector<std::string>& log, const char* name) : m_log(log), m_name(name) {}
    // A null record means the store has no entry for the requested country and is logged as
    // "null". The tag and value are those given with the request, which shows which request was
    // answered.
    void OnServerInfo(const ServerRecord* record, const std::wstring& tag, int value) override {
        std::string host = record ? std::string(record->webHost.begin(), record->webHost.end()) : "null";
        m_log.push_back(m_name + " " + host + " " + std::string(tag.begin(), tag.end()) + " " + std::to_string(value));
    }

private:
    std::vector<std::string>& m_log;
    std::string m_name;
};

// A handler connected to a loopback peer with its key set, so that sent lines can be read back and decoded.
struct Connected {
    LoopbackPeer peer;
    RecordingHandler handler;
    std::vector<int> key;
    CKeyedLineReader reader;

    // The ASSERT macros only return from this function, so callers wrap it in
    // ASSERT_NO_FATAL_FAILURE; otherwise a test would carry on with a half-open connection.
    void Open() {
        handler.SetAssignedServer("127.0.0.1", peer.Port());
        handler.SetUserId(L"01012345678");
        ASSERT_TRUE(handler.Connect());
        ASSERT_TRUE(peer.Accept());
        ASSERT_TRUE(PumpUntil([&] { return handler.frame.Has("CONNECTED 0"); }));
        // The handler sends this line by itself once connected. Its 15 bytes are "6:", eleven
        // digits and CR LF, and they must be read here, because the keyed reader in Lines would
        // otherwise take them for the start of its stream.
        EXPECT_EQ(peer.Read(15), "6:01012345678\r\n") << "the first line travels plain";
        // The answer is handed in directly instead of travelling from the peer, so the key is set
        // when this call returns. Five bytes of material give a key of five elements.
        handler.DispatchLine(L"6:01012345678:1F2E3D4C5B");
        key = handler.GetLineKey();
    }
    // The lines the peer received since the last call, decoded with the connection's key.
    std::vector<std::string> Lines(std::size_t bytes) {
        // Read returns once this many bytes have arrived or its time is up, so asking for too many
        // costs the full timeout. The reader lives as long as the connection, so the start of a
        // line that came with an earlier call is not lost.
        std::string raw = peer.Read(bytes);
        reader.Append(raw.data(), raw.size());
        std::vector<std::string> lines;
        std::string line;
        while (reader.ReadLine(&key, line) == CKeyedLineReader::Result::Line)
            lines.push_back(line);
        return lines;
    }
};

TEST(MessagingHandlerServerInfo, AnswersGoToRequestsInOrderAndCancelledOnesToNobody) {
    // Requests are queued only when their line went out.
    Connected c;
    ASSERT_NO_FATAL_FAILURE(c.Open());
    RecordingHandler& handler = c.handler;
    std::vector<std::string> log;
    RecordingListener first(log, "first"), second(log, "second");
    // Both requests go out before an answer arrives, so only their order links answers to them.
    // The store has no ZZ entry, which is why the second listener later gets a null record
    // although the reply itself is well formed.
    handler.RequestServerInfo(&first, L"t1", L"KR", 1);
    handler.RequestServerInfo(&second, L"t2", L"ZZ", 2);
    handler.DispatchLine(L"A:!:C");
    EXPECT_TRUE(log.empty()) << "a C acknowledgement answers nobody";
    handler.DispatchLine(L"A:!:D:7:KR,WEB,web-kr,80");
    handler.DispatchLine(L"A:!:D:7:KR,WEB,web-kr2,80");
    EXPECT_EQ(log, (std::vector<std::string>{"first web-kr t1 1", "second null t2 2"}));
    handler.DispatchLine(L"A:!:D:8:KR,WEB,web-kr3,80");
    EXPECT_EQ(log.size(), 2u) << "a reply with nothing pending only updates the store";
    EXPECT_EQ(ServerListStore::GetInstance().Find(L"KR")->webHost, L"web-kr3");
    EXPECT_EQ(GetUserConfig().GetValue(L"ServerListInfo", L""), ServerListStore::GetInstance().GetStoredText().c_str())
        << "every reply is written into the per-user settings";

    // A window with two requests closes between them: the server still answers both, so they stay in line for the
    // order-based matching but answer nobody, and the other window hears only the answer to its own request.
    log.clear();
    // Three requests wait in the order a1, b, a2. After the cancellation the first and third
    // answers are used up without a call, and the second goes to b; removing the cancelled entries
    // outright would hand b the answer meant for a1.
    handler.RequestServerInfo(&first, L"a1", L"US", 0);
    handler.RequestServerInfo(&second, L"b", L"KR", 0);
    handler.RequestServerInfo(&first, L"a2", L"KR", 0);
    handler.CancelServerInfoRequests(&first);
    EXPECT_EQ(handler.GetPendingServerInfoCount(), 3u);
    handler.DispatchLine(L"A:!:D:9:US,WEB,w-us,80");
    EXPECT_TRUE(log.empty()) << "the answer to the cancelled request is not the other window's";
    handler.DispatchLine(L"A:!:D:9:KR,WEB,w,80");
    handler.DispatchLine(L"A:!:D:9:KR,WEB,w,80");
    EXPECT_EQ(log, (std::vector<std::string>{"second w b 0"}));
    EXPECT_EQ(handler.GetPendingServerInfoCount(), 0u);
}

// Replaces every number within [from, to] (the server times of the lines) by "T", so lines can be compared.
std::string Timeless(const std::string& line, long long from, long long to) {
    std::string out;
    for (std::size_t i = 0; i < line.size();) {
        // The cast is needed because the lines carry UTF-8 names, whose bytes can be negative as
        // char, and isdigit is undefined for those.
        if (!std::isdigit(static_cast<unsigned char>(line[i]))) {
            out.push_back(line[i++]);
            continue;
        }
        std::size_t end = line.find_first_not_of("0123456789", i);
        if (end == std::string::npos)
            end = line.size();
        std::string digits = line.substr(i, end - i);
        // Up to 18 digits always fit a long long; a longer run gets -1, which lies below the range
        // of times and leaves the digits as they are, where stoll might throw.
        long long value = digits.size() < 19 ? std::stoll(digits) : -1;
        out += (value >= from && value <= to) ? std::string("T") : digits;
        i = end;
    }
    return out;
}

std::vector<NameNumberPair> Members(int count) {
    std::vector<NameNumberPair> members;
    // Person 3 is named n3 and has the number 03, person 10 has 010. The lines put the number
    // first, so they show 03:n3 and 010:n10.
    for (int i = 0; i < count; ++i)
        members.push_back({L"n" + std::to_wstring(i), L"0" + std::to_wstring(i)});
    return members;
}

TEST(MessagingHandlerOutgoing, LinesBeforeTheKeyExchangeAreRefused) {
    RecordingHandler handler;
    // The refusals are checked in the order a connection grows: first without a session, then with
    // a session but no key. Once the session exists, a second Connect is refused as well.
    EXPECT_FALSE(handler.SendSessionState()) << "no session";
    LoopbackPeer peer;
    handler.SetAssignedServer("127.0.0.1", peer.Port());
    handler.SetUserId(L"01012345678");
    ASSERT_TRUE(handler.Connect());
    ASSERT_TRUE(peer.Accept());
    ASSERT_TRUE(PumpUntil([&] { return handler.frame.Has("CONNECTED 0"); }));
    EXPECT_FALSE(handler.SendSessionState()) << "nothing keyed can be sent before the key exchange";
    EXPECT_FALSE(handler.Connect()) << "a session exists";
    handler.Disconnect();
}

TEST(MessagingHandlerOutgoing, AnIdThatIsNoPhoneNumberBuildsNoLine) {
    struct Case {
        const wchar_t* id;
        bool valid;
    };
    // A valid id is digits with at most one plus sign in front. A colon would add a field to the
    // line and a CR LF would end it early, so such ids must not get into a line; the last case is
    // refused for its length, 21 digits.
    const Case cases[] = {
        {L"01012345678", true},
        {L"+821012345678", true},
        {L"", false},
        {L"+", false},
        {L"010-1234-5678", false},
        {L"010:1234", false},
        {L"0101234\r\n5678", false},
        {L"+82+10", false},
        {L"123456789012345678901", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CSocketMDataHandler::IsLoginId(c.id), c.valid) << WideToUtf8(c.id);

    Connected conn;
    ASSERT_NO_FATAL_FAILURE(conn.Open());
    EXPECT_FALSE(conn.handler.SendKeyExchange(L"010\r\n1"));
    EXPECT_FALSE(conn.handler.SendLogin(L"010:1", L"name", L"101245"));
    ASSERT_TRUE(conn.handler.SendSessionState());
    // Seven bytes are "s:p:7" and CR LF. Had a refused line been sent, its bytes would have come
    // first and spoilt this one.
    EXPECT_EQ(conn.Lines(7), (std::vector<std::string>{"s:p:7"})) << "only the line after the refused ones came";
    conn.handler.Disconnect();
}

TEST(MessagingHandlerOutgoing, Grammar) {
    Connected c;
    ASSERT_NO_FATAL_FAILURE(c.Open());
    RecordingHandler& h = c.handler;
    struct Case {
        std::function<bool()> send;
        std::vector<std::string> lines;  // server times replaced by "T"
    };
    const std::wstring me = L"01012345678", name = L"김민준";
    const Case cases[] = {
        {[&] { return h.SendTextMessage(L"010", L"hi", L"", L""); }, {"M:010:T:R:hi"}},
        {[&] { return h.SendTextMessage(L"room", L"a\r\nb", me, name); }, {"G:room:T_01012345678:김민준:R:a\nb"}},
        {[&] { return h.SendStickerMessage(L"010", L"s:1", L"", L""); }, {"M:010:T:S:s:1"}},
        {[&] { return h.SendImageMessage(L"010", 12, L"f.jpg", L"", L"", L""); },
         {"M:010:T:I:{\"size\":12,\"fileName\":\"f.jpg\"}"}},
        {[&] { return h.SendImageMessage(L"010", 12, L"f.jpg", L"my.photo.png", L"", L""); },
         {"M:010:T:I:{\"size\":12,\"fileName\":\"f.jpg\",\"ofn\":\"my.photo\",\"ext\":\"png\"}"}},
        {[&] { return h.SendImageMessage(L"010", 12, L"f.jpg", L"a\"b\\c.png", L"", L""); },
         {"M:010:T:I:{\"size\":12,\"fileName\":\"f.jpg\",\"ofn\":\"a\\\"b\\\\c\",\"ext\":\"png\"}"}},
        {[&] { return h.SendFileMessage(L"010", 99, L"doc", L"srv", L'1', L"", L""); },
         {"M:010:T:F:{\"sz\":\"99\",\"ofn\":\"doc\",\"sfn\":\"srv\",\"ct\":\"1\",\"ext\":\"doc\"}"}},
        {[&] { return h.SendFileMessage(L"010", 99, L"a\"b\\c.txt", L"s", L'2', L"", L""); },
         {"M:010:T:F:{\"sz\":\"99\",\"ofn\":\"a\\\"b\\\\c\",\"sfn\":\"s\",\"ct\":\"2\",\"ext\":\"txt\"}"}},
        {[&] { return h.SendFileMessage(L"010", 1, L"ends.", L"s", L'1', L"", L""); },
         {"M:010:T:F:{\"sz\":\"1\",\"ofn\":\"ends\",\"sfn\":\"s\",\"ct\":\"1\",\"ext\":\"\"}"}},
        {[&] { return h.SendReadNotice(L"010"); }, {"N:010:R:T"}},
        {[&] { return h.SendLeaveRoom(L"r", me); }, {"E:r:T_01012345678"}},
        {[&] { return h.SendRoomTitle(L"r", me, L"t"); }, {"L:r:T_01012345678:t"}},
        {[&] { return h.SendProfileUpdate(me, 1, L"x\r\ny"); }, {"S:01012345678:T:S:x\ny"}},
        {[&] { return h.SendProfileUpdate(me, 0, L"p.png"); }, {"S:01012345678:T:I:p.png"}},
        {[&] { return h.SendProfileUpdate(me, 2, L"새 이름"); }, {"S:01012345678:T:N:새 이름"}},
        {[&] { return h.SendBuddyCommand(L"010", 0x840, 1); }, {"!:?:T:010:1:F:010"}},
        {[&] { return h.SendBuddyCommand(L"010", 0x840, 3); }, {"!:?:T:010:2112:D:B:010"}},
        {[&] { return h.SendBuddyCommand(L"010", 5, 8); }, {"!:?:T:010:5:D:L:X"}},
        {[&] { return !h.SendBuddyCommand(L"010", 5, 0) && !h.SendBuddyCommand(L"010", 5, 9); }, {}},
        {[&] { return h.SendServerInfoLine(L"0", L"KR") && h.SendSessionState(); }, {"!:D:0:KR", "s:p:7"}},
        {[&] { return h.SendLogin(me, name, L"101245"); }, {"u:01012345678:김민준:P:0:101245"}},
        {[&] { return h.SendInviteMembers(L"r", me, name, Members(10)); },
         {"I:r:T_01012345678:김민준,00:n0,01:n1,02:n2,03:n3,04:n4,05:n5,06:n6,07:n7,08:n8,09:n9"}},
        {[&] { return h.SendInviteMembers(L"r", me, name, Members(11)); },
         {"I:r:T_01012345678:김민준,00:n0,01:n1,02:n2,03:n3,04:n4,05:n5,06:n6,07:n7,08:n8,09:n9",
          "I:r:T_01012345678:김민준,010:n10"}},
        {[&] { return h.SendInviteMembers(L"r", me, name, Members(0)); }, {}},  // nothing to send is no failure
        {[&] { return h.SendCreateGroup(L"r", me, name, Members(25)); },
         {"B:r:T_01012345678:김민준,00:n0,01:n1,02:n2,03:n3,04:n4,05:n5,06:n6,07:n7,08:n8,09:n9",
          "I:r:T_01012345678:김민준,010:n10,011:n11,012:n12,013:n13,014:n14,015:n15,016:n16,017:n17,018:n18,019:n19",
          "I:r:T_01012345678:김민준,020:n20,021:n21,022:n22,023:n23,024:n24"}},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        // Read on both sides of the send, so a time put into the line lies between the two values
        // and Timeless can recognise it, however slowly the test runs.
        long long from = std::stoll(h.GetServerTime());
        EXPECT_TRUE(cases[i].send()) << "case " << i;
        long long to = std::stoll(h.GetServerTime());
        std::vector<std::string> lines;
        // Nothing is read when no line is expected, since that would wait out the whole timeout. A
        // line sent by mistake would turn up in the next case that reads.
        if (!cases[i].lines.empty()) {
            // A lower bound on purpose, because the number of digits in a time is not known here.
            // N:010:R:T counts 10 bytes, while a seven-digit time makes it 17 on the wire. Too
            // high a figure would leave Read waiting for bytes that never come.
            std::size_t expectedBytes = 0;
            for (const auto& l : cases[i].lines)
                expectedBytes += l.size() - 1 + 2;  // "T" is at least one digit
            auto got = c.Lines(expectedBytes);
            // Fetches what the low estimate left behind. Read(1) waits for one byte but takes
            // whatever has arrived with it, so one round usually completes the lines. A round that
            // completes none ends the loop, and the comparison below then fails.
            while (got.size() < cases[i].lines.size()) {
                auto more = c.Lines(1);
                if (more.empty())
                    break;
                got.insert(got.end(), more.begin(), more.end());
            }
            for (auto& l : got)
                lines.push_back(Timeless(l, from, to));
        }
        EXPECT_EQ(lines, cases[i].lines) << "case " << i;
    }
    // The header is checked at its two ends because the time in the middle can differ from one
    // call to the next.
    EXPECT_EQ(h.BuildMessageHeader(L"010", L'Z', L"", L"").substr(0, 6), L"M:010:");
    EXPECT_EQ(h.BuildMessageHeader(L"010", L'Z', L"", L"").back(), L':');
    EXPECT_EQ(h.BuildMessageHeader(L"010", L'Z', L"", L"")[h.BuildMessageHeader(L"010", L'Z', L"", L"").size() - 2],
              L'T')
        << "a content letter outside the set becomes T";
    h.Disconnect();
}

TEST(MessagingHandlerConnection, ServerAssignmentChoosesByTheLastTwoDigits) {
    struct Case {
        const wchar_t* userId;
        int chosen;  // 0 first entry, 1 second, -1 failure
    };
    // The line built below gives the first server a share of 30 and the second 70. The last two
    // digits of the id are held against the running sum: 01 to 29 pick the first, 30 to 99 the
    // second. 00 picks neither and is a failure, as is an id with a single digit.
    const Case cases[] = {{L"01012345629", 0}, {L"01012345601", 0},  {L"01012345630", 1},
                          {L"01012345699", 1}, {L"01012345600", -1}, {L"7", -1}};
    for (const Case& c : cases) {
        LoopbackPeer first, second;
        RecordingHandler handler;
        // The choice uses the id stored in CMyInfo, not one given to the handler, so it must be
        // set before the line is dispatched.
        CMyInfo::GetInstance()->SetUserId(c.userId);
        const std::string p1 = first.Port(), p2 = second.Port();
        std::wstring line = L"2:100:127.0.0.1," + std::wstring(p1.begin(), p1.end()) + L",30:127.0.0.1," +
                            std::wstring(p2.begin(), p2.end()) + L",70";
        handler.DispatchLine(line);
        std::string id(c.userId, c.userId + wcslen(c.userId));
        if (c.chosen < 0) {
            EXPECT_EQ(handler.frame.Take(), (std::vector<std::string>{"STATE 1"})) << id;
            EXPECT_EQ(handler.GetSession(), nullptr) << id;
            continue;
        }
        // The assignment is reported during DispatchLine itself, before the connection is made, so
        // no pumping is needed to see it.
        EXPECT_EQ(handler.frame.Take(), (std::vector<std::string>{"STATE 3"})) << id;
        EXPECT_EQ(handler.GetAssignedPort(), c.chosen == 0 ? first.Port() : second.Port()) << id;
        EXPECT_TRUE((c.chosen == 0 ? first : second).Accept()) << id;
        ASSERT_TRUE(PumpUntil([&] { return handler.frame.Has("CONNECTED 0"); })) << id;
        handler.Disconnect();
        EXPECT_TRUE(handler.Connect()) << "a later connect uses the assigned server again";
        EXPECT_TRUE((c.chosen == 0 ? first : second).Accept()) << id;
        handler.Disconnect();
    }
    RecordingHandler malformed;
    CMyInfo::GetInstance()->SetUserId(L"01012345629");
    // A negative number, an entry without a share, and a share of 10 that does not reach the
    // digits 29. Each one ends in the same failure.
    for (const wchar_t* line : {L"2:-1:h,1,100", L"2:100:h,1", L"2:100:h,1,10"}) {
        malformed.DispatchLine(line);
        EXPECT_EQ(malformed.frame.Take(), (std::vector<std::string>{"STATE 1"}));
    }
}

TEST(MessagingHandlerConnection, ClosesAndErrorsAreReported) {
    {
        Connected c;
        ASSERT_NO_FATAL_FAILURE(c.Open());
        c.handler.frame.Take();
        c.peer.Close();
        // Waits for the count, because the close is reported in two messages and stopping at the
        // first would miss the second.
        ASSERT_TRUE(PumpUntil([&] { return c.handler.frame.Messages().size() == 2; }));
        EXPECT_EQ(c.handler.frame.Take(), (std::vector<std::string>{"CLOSED 0", "STATE 1"}));
        EXPECT_FALSE(c.handler.Connect()) << "the dropped session stays until the frame disconnects";
        c.handler.Disconnect();
    }
    {
        // The frame disconnects inside its reaction; the handler must cope with the session gone.
        Connected c;
        ASSERT_NO_FATAL_FAILURE(c.Open());
        c.handler.frame.Take();
        // The recorder calls this from inside the handler's send, so Disconnect runs while the
        // handler is still in the middle of reporting the error. After that send the handler can
        // no longer rely on its session.
        c.handler.frame.onMessage = [&](UINT message, WPARAM) {
            if (message == UWM_SESSION_STATE)
                c.handler.Disconnect();
        };
        // Just over 1 MiB without a line end, which makes the reader answer TooLong. It is keyed
        // like real traffic, since the key has been set.
        std::string huge = CSocketParsingUtil::KeyedEncode(std::string(1024 * 1024 + 10, 'x'), c.key);
        c.peer.Write(huge);
        ASSERT_TRUE(PumpUntil([&] { return c.handler.frame.Has("STATE 1"); })) << "an overlong line is a read error";
        EXPECT_EQ(c.handler.GetSession(), nullptr);
    }
    {
        RecordingHandler handler;
        LoopbackPeer peer;
        // The port is asked for while the acceptor is still open, because a closed one has no
        // local endpoint. Connect still returns true afterwards: the refusal arrives later as
        // STATE 1.
        std::string port = peer.Port();
        peer.StopListening();
        handler.SetAssignedServer("127.0.0.1", port);
        ASSERT_TRUE(handler.Connect());
        ASSERT_TRUE(PumpUntil([&] { return handler.frame.Has("STATE 1"); })) << "a refused connection";
        handler.Disconnect();
    }
}

// Waits, handling nothing, until the window's queue holds a message of that kind.
bool WaitQueued(HWND window, UINT message, int timeoutMs = 60000) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    MSG queued;
    // PM_NOREMOVE leaves the message in the queue, and that is the point: the tests need it still
    // unhandled when they go on to end the session it belongs to.
    while (!PeekMessageW(&queued, window, message, message, PM_NOREMOVE)) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

TEST(MessagingHandlerConnection, EventsOfAnEndedSessionNeverReachTheNextOne) {
    {
        // A server that redirects and hangs up at once: its close is queued behind the "2" line, and is not the new
        // session's failure.
        LoopbackPeer first, second;
        RecordingHandler handler;
        CMyInfo::GetInstance()->SetUserId(L"01012345678");
        handler.SetUserId(L"01012345678");
        handler.SetAssignedServer("127.0.0.1", first.Port());
        ASSERT_TRUE(handler.Connect());
        ASSERT_TRUE(first.Accept());
        ASSERT_TRUE(PumpUntil([&] { return handler.frame.Has("CONNECTED 0"); }));
        handler.frame.Take();
        // Sent plain, as no key exchange has taken place on this connection. The single entry has
        // a share of 100, so the id ending in 78 picks it.
        first.Write("2:100:127.0.0.1," + second.Port() + ",100\r\n");
        first.Close();
        // Makes sure that the close of the first connection is already queued before the redirect
        // is handled. Without this wait it might arrive later, and the test would not cover the
        // order it is about.
        ASSERT_TRUE(WaitQueued(handler.GetEventWindow(), UWM_TCP_CLOSED));
        ASSERT_TRUE(PumpUntil([&] { return handler.frame.Has("STATE 3"); }));
        ASSERT_TRUE(second.Accept());
        ASSERT_TRUE(PumpUntil([&] { return handler.frame.Has("CONNECTED 0"); }));
        // The exact list is the check: a CLOSED 0 or STATE 1 from the first connection would show
        // up between or after these two.
        EXPECT_EQ(handler.frame.Take(), (std::vector<std::string>{"STATE 3", "CONNECTED 0"}));
        handler.Disconnect();
    }
    {
        // Logging out and straight back in: bytes the old connection had delivered are not the new one's lines.
        LoopbackPeer peer;
        RecordingHandler handler;
        handler.SetUserId(L"01012345678");
        handler.SetAssignedServer("127.0.0.1", peer.Port());
        ASSERT_TRUE(handler.Connect());
        ASSERT_TRUE(peer.Accept());
        ASSERT_TRUE(PumpUntil([&] { return handler.frame.Has("CONNECTED 0"); }));
        handler.frame.Take();
        peer.Write("A:6\r\n");
        // The bytes are now queued but not yet handled. If they were taken for the new session's,
        // the frame would hear STATE 5 in addition to CONNECTED 0.
        ASSERT_TRUE(WaitQueued(handler.GetEventWindow(), UWM_TCP_RECEIVED));
        handler.Disconnect();
        ASSERT_TRUE(handler.Connect());
        ASSERT_TRUE(peer.Accept());
        ASSERT_TRUE(PumpUntil([&] { return handler.frame.Has("CONNECTED 0"); }));
        EXPECT_EQ(handler.frame.Take(), (std::vector<std::string>{"CONNECTED 0"}));
        handler.Disconnect();
    }
    {
        // After a log-out, a close still on its way is reported as a close only.
        LoopbackPeer peer;
        RecordingHandler handler;
        handler.SetAssignedServer("127.0.0.1", peer.Port());
        ASSERT_TRUE(handler.Connect());
        ASSERT_TRUE(peer.Accept());
        ASSERT_TRUE(PumpUntil([&] { return handler.frame.Has("CONNECTED 0"); }));
        handler.frame.Take();
        peer.Close();
        ASSERT_TRUE(WaitQueued(handler.GetEventWindow(), UWM_TCP_CLOSED));
        // Ends the session while its close is still queued. The frame then hears CLOSED 0 without
        // the STATE 1 that follows it when a live session is dropped.
        handler.Disconnect();
        ASSERT_TRUE(PumpUntil([&] { return handler.frame.Has("CLOSED 0"); }));
        // Handles what is left in the queue, so that a late second message would be caught by the
        // comparison.
        testing_support::Pump();
        EXPECT_EQ(handler.frame.Take(), (std::vector<std::string>{"CLOSED 0"}));
    }
}

TEST(MessagingHandlerConnection, DisconnectReturnsWhileTheNameLookupIsStillHeld) {
    SlowLookup lookup;
    RecordingHandler handler;
    handler.SetAssignedServer(SlowLookup::kHost, "23018");
    ASSERT_TRUE(handler.Connect());
    ASSERT_TRUE(lookup.WaitStarted());
    // The lookup is released only further down on this same thread, so Disconnect has to return
    // while it is still held; Held then confirms that it did not end in the meantime.
    handler.Disconnect();
    EXPECT_TRUE(lookup.Held()) << "the GUI thread waited for the lookup";
    lookup.Release();
    ASSERT_TRUE(lookup.WaitEnded());
    // Gives a message from the finished lookup the chance to arrive before the recorder is checked
    // for being empty.
    testing_support::Pump();
    EXPECT_TRUE(handler.frame.Messages().empty()) << "the lookup's end reaches nobody";
}

TEST(MessagingHandlerConnection, ReceivedLinesAreDecodedAndDispatchedInOrder) {
    Connected c;
    ASSERT_NO_FATAL_FAILURE(c.Open());
    c.handler.frame.Take();
    // Plays the server's part: each line is keyed on its own from position 0, its CR LF included,
    // so the three results can simply be joined into one stream.
    auto keyed = [&](const std::string& line) {
        std::string out;
        for (std::size_t i = 0; i < line.size(); ++i)
            out.push_back(static_cast<char>(static_cast<unsigned char>(line[i]) - c.key[i % c.key.size()]));
        return out;
    };
    std::string stream = keyed("A:6\r\n") + keyed("s:p:T:7\r\n") + keyed("T:x:500\r\n");
    // The first line takes five bytes, so the cut after seven leaves two bytes of the second line
    // waiting in the reader until the rest arrives.
    c.peer.Write(stream.substr(0, 7));
    c.peer.Write(stream.substr(7));
    ASSERT_TRUE(PumpUntil([&] { return c.handler.frame.Messages().size() == 3; }));
    EXPECT_EQ(c.handler.frame.Take(), (std::vector<std::string>{"STATE 5", "NOTICE_T 7", "LOGIN_ANSWER 1"}));
    c.handler.Disconnect();
}

TEST(MessagingHandlerOwnProfile, TheReplyIsAnsweredWithTheLoginLineOrAFailure) {
    struct Case {
        const char* xml;
        const char* outcome;  // the login line sent, or the message the frame hears
    };
    // The name is percent-encoded with + for a space, so %ea%b9%80+a becomes 김 a. With two myInfo
    // elements the first one counts. A missing element, a missing status and text that is not XML
    // end in the same login failure.
    const Case cases[] = {
        {"<root><myInfo><name>%ea%b9%80+a</name><status>hi</status></myInfo><myInfo><name>x</name><status>y</status>"
         "</myInfo></root>",
         "u:01012345678:김 a:P:0:101245"},
        {"<root><other/></root>", "LOGIN_ANSWER 0"},
        {"<root><myInfo><name>a</name></myInfo></root>", "LOGIN_ANSWER 0"},
        {"not xml <", "LOGIN_ANSWER 0"},
    };
    for (const Case& c : cases) {
        Connected conn;
        ASSERT_NO_FATAL_FAILURE(conn.Open());
        conn.handler.frame.Take();
        // The version becomes the last field of the login line, so it has to be set before the
        // reply is processed.
        conn.handler.SetClientVersion(L"101245");
        conn.handler.OnMyInfoReply(c.xml);
        std::vector<std::string> heard = conn.handler.frame.Take();
        // An outcome beginning with "u:" is a line to be read from the peer; anything else is a
        // message to the frame, and then the peer is not read, as nothing is expected there.
        if (std::string(c.outcome).rfind("u:", 0) == 0) {
            EXPECT_TRUE(heard.empty()) << c.xml;
            // This line carries no server time, so its length is known exactly: the UTF-8 bytes of
            // the text plus two for CR LF.
            EXPECT_EQ(conn.Lines(std::string(c.outcome).size() + 2), (std::vector<std::string>{c.outcome})) << c.xml;
            EXPECT_EQ(CMyInfo::GetInstance()->GetStatusMessage(), L"hi");
        } else {
            EXPECT_EQ(heard, (std::vector<std::string>{c.outcome})) << c.xml;
        }
        conn.handler.Disconnect();
    }
}

TEST(ParsingFunctions, MessageIdsCarryTheDigestChecksum) {
    // MD5 of "a_c" is 56AB2340B7EE17E2AC8486DDB4464C87; its pieces 56AB234, B7EE17E, AC8486D, B4464C8.
    const unsigned sum = 0x56AB234u + 0xB7EE17Eu + 0xAC8486Du + 0xB4464C8u;
    EXPECT_EQ(CSocketParsingUtil::MakeMessageId(L"a", L"b", L"c"), L"c_" + std::to_wstring(sum) + L"@b");
}

}  // namespace
