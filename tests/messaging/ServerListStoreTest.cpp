/*
 * Feeds server list replies to a ServerListStore and checks its records, its stored text and its
 * limit on countries. A reply is cut at its colons into three leading fields, the list version,
 * and entries of country, type, host and port joined by commas. Steps share one store and run in
 * order, because a later reply is merged into what earlier ones left.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "messaging/ServerListStore.h"

namespace {

// L"A:!:D:7:KR,WEB,h,80" gives five fields, the last still with its commas inside.
std::vector<std::wstring> Fields(const std::wstring& line) {
    std::vector<std::wstring> fields;
    CSocketParsingUtil::Split(fields, line, L":");
    return fields;
}

// A record as readable text: version, then each type's host:port.
std::wstring Describe(const ServerRecord* r) {
    if (!r)
        return L"<none>";
    return r->countryCode + L" v" + r->listVersion + L" SSW=" + r->sswHost + L"," + r->sswPort + L" WEB=" + r->webHost +
           L"," + r->webPort + L" PRF_F=" + r->prfHost + L"," + r->prfPort + L" MSG_F=" + r->msgHost + L"," +
           r->msgPort + L" SC_F=" + r->scHost + L"," + r->scPort;
}

TEST(ServerListStore, RepliesFillRecordsAndTheStoredText) {
    struct Step {
        const wchar_t* reply;
        const wchar_t* kr;
        const wchar_t* us;
        const wchar_t* stored;
    };
    // KR keeps WEB=h,80 in the third step, whose reply names just SC_F for it, and US stays at v8
    // in the fourth, which leaves it out. US,WEB without an address makes an empty record, stored
    // as a bare bar. Types are stored in a fixed order: SSW comes first though the reply sends it
    // last.
    const Step steps[] = {
        {L"A:!:D:7", L"<none>", L"<none>", L""},  // too short: nothing changes, nothing is written
        {L"A:!:D:7:KR,WEB,h,80:KR,XYZ,q,1", L"KR v7 SSW=, WEB=h,80 PRF_F=, MSG_F=, SC_F=,", L"<none>",
         L"7:KR,WEB,h,80:|"},
        {L"A:!:D:8:KR,SC_F,s,81:US,WEB", L"KR v8 SSW=, WEB=h,80 PRF_F=, MSG_F=, SC_F=s,81",
         L"US v8 SSW=, WEB=, PRF_F=, MSG_F=, SC_F=,", L"8:KR,WEB,h,80:KR,SC_F,s,81:||"},
        {L"A:!:D:9:KR,WEB,w2,8080:KR,PRF_F,p,23020:KR,MSG_F,m,23021:KR,SSW,x,1",
         L"KR v9 SSW=x,1 WEB=w2,8080 PRF_F=p,23020 MSG_F=m,23021 SC_F=s,81",
         L"US v8 SSW=, WEB=, PRF_F=, MSG_F=, SC_F=,",
         L"9:KR,SSW,x,1:KR,WEB,w2,8080:KR,PRF_F,p,23020:KR,MSG_F,m,23021:KR,SC_F,s,81:||"},
    };
    ServerListStore store;
    for (const Step& s : steps) {
        store.ParseReply(Fields(s.reply));
        EXPECT_EQ(Describe(store.Find(L"KR")), s.kr) << s.reply;
        EXPECT_EQ(Describe(store.Find(L"US")), s.us) << s.reply;
        if (*s.stored) {
            EXPECT_EQ(store.GetStoredText(), s.stored) << s.reply;
        }
    }
    EXPECT_EQ(store.GetListVersion(L"KR"), L"9");
    EXPECT_EQ(store.GetListVersion(L"JP"), L"0");
    // Asking for the version of JP above has added no record.
    EXPECT_EQ(store.Find(L"JP"), nullptr);
}

TEST(ServerListStore, AServerCannotGrowTheStoreWithoutBound) {
    ServerListStore store;
    std::wstring reply = L"A:!:D:1:KR,WEB,h,80";
    for (int i = 0; i < 1000; ++i)
        reply += L":C" + std::to_wstring(i) + L",WEB,h,80";
    store.ParseReply(Fields(reply));
    EXPECT_EQ(store.GetCount(), ServerListStore::kMaxCountries);
    EXPECT_NE(store.Find(L"KR"), nullptr) << "countries come in the order of the reply";
    EXPECT_EQ(store.Find(L"C999"), nullptr);
    const std::size_t stored = store.GetStoredText().size();

    // The countries already known are still updated; new ones are still not taken in.
    store.ParseReply(Fields(L"A:!:D:2:KR,WEB,w2,81:NEW,WEB,h,80"));
    EXPECT_EQ(Describe(store.Find(L"KR")), L"KR v2 SSW=, WEB=w2,81 PRF_F=, MSG_F=, SC_F=,");
    EXPECT_EQ(store.Find(L"NEW"), nullptr);
    EXPECT_EQ(store.GetCount(), ServerListStore::kMaxCountries);
    // Going from h,80 to w2,81 adds one character; a NEW entry would add 14, more than the slack.
    EXPECT_LE(store.GetStoredText().size(), stored + 8);
}

}  // namespace
