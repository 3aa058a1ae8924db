/*
 * Fills the stores with made-up people, friendships, rooms, waiting messages and media, computed
 * from fixed tables and indexes, so a repeated run arrives at the same ids. AddDemoWorld writes
 * accounts first and then the social data that looks them up. AddDemoMedia builds on its result
 * and stores each file before queueing the message that points to it. SeedAccount stands apart
 * from both and generates friends and rooms for one account from loop counters.
 */
#include "devserver/DemoData.h"

#include <cstdio>
#include <filesystem>
#include <vector>

#include "devserver/AccountStore.h"
#include "devserver/ChatMedia.h"
#include "devserver/FileServer.h"
#include "devserver/SocialStore.h"

namespace devserver {

namespace {

// The bits each friendship here starts from. Flags such as kRelationFavorite are ORed on top in
// the owner's direction only; the friend's relation back keeps the plain value.
constexpr int kFriendsBothWays = kRelationUser | kRelationPhone | kRelationFriend | kRelationIKnow;

struct DemoFriend {
    const char* name;
    const char* status;
    int extra;  // kRelationHidden, kRelationBlocked, kRelationFavorite
};

// A row's position is its identity: DemoId makes the id from the index, and the rooms and messages
// below pick people by index, such as 24 for Alice. A row inserted in the middle would shift the
// ids after it, so new rows belong at the end.
const DemoFriend kDemoFriends[] = {
    {"강하늘", "여행 중", kRelationFavorite},
    {"고은비", "", 0},
    {"김서준", "점심 뭐 먹지", 0},
    {"나예린", "", kRelationFavorite},
    {"도윤호", "운동 가는 중", 0},
    {"류지안", "", 0},
    {"문채원", "바빠요", kRelationHidden},
    {"박서윤", "☕", 0},
    {"배하준", "", 0},
    {"서지우", "시험 기간", 0},
    {"송민서", "", kRelationBlocked},
    {"신예준", "출장 중", 0},
    {"안유나", "", 0},
    {"오세훈", "주말엔 등산", 0},
    {"윤아린", "", 0},
    {"이도현", "", kRelationFavorite},
    {"임수빈", "새 폰으로 바꿨어요", 0},
    {"장하람", "", 0},
    {"정우진", "퇴근!", 0},
    {"조은서", "", kRelationHidden},
    {"최지훈", "", 0},
    {"한소희", "연락은 카톡 말고 여기로", 0},
    {"허민재", "", 0},
    {"홍길동", "동에 번쩍 서에 번쩍", 0},
    {"Alice", "in Seoul this week", 0},
    {"andrew", "", 0},
    {"Bob Kim", "", kRelationFavorite},
    {"charlie", "on call", 0},
    {"Daniel Park", "", 0},
    {"emma", "", kRelationBlocked},
    {"Grace Lee", "back on Monday", 0},
    {"henry", "", 0},
    {"Olivia", "", 0},
    {"Sophie", "🎹", 0},
    {"1004 천사", "", 0},
    {"7번 친구", "", 0},
    {"2024 동기", "", 0},
    {"_tester", "QA", 0},
    {"@mina", "", 0},
    {"제임스 Kim", "", 0},
};

// Phone-number ids in the form of the demo accounts' own.
std::string DemoId(int index) {
    // Index 0 gives "+821050000001" and index 16 gives "+821050000017", one above the index.
    char id[24];
    std::snprintf(id, sizeof id, "+82105%07d", index + 1);
    return id;
}

// The friends of a seeded account: phone-number ids made from the last digits of the account's id.
std::string SeedFriendId(const std::string& user, int index) {
    // User "01012345678" and index 3 give "+82195678000003". Users whose ids end in the same four
    // digits therefore share friend accounts.
    std::string digits;
    for (char c : user)
        if (c >= '0' && c <= '9')
            digits += c;
    // Pads short ids, "a7" becoming "0007"; with fewer than four digits the subtraction in substr
    // below would wrap around and throw.
    while (digits.size() < 4)
        digits.insert(digits.begin(), '0');
    char id[32];
    std::snprintf(id, sizeof id, "+8219%s%06d", digits.substr(digits.size() - 4).c_str(), index);
    return id;
}

// Depends on i alone, so a friend's account and phone-book entry carry the same name. 0 gives "김민준
// 0", 1 gives "bella 1", 2 gives "2번" and 12 gives "김서연 12".
std::string SeedName(int i) {
    // Korean, Latin and digit names in turn, so every kind of index group is filled.
    static const char* const family[] = {"김", "이", "박", "최", "정", "강", "조", "윤", "장", "임", "한", "오"};
    static const char* const given[] = {"민준", "서연", "도윤", "하은", "시우", "지유", "주원", "서윤"};
    static const char* const latin[] = {"Alex", "bella", "Chris", "dana", "Evan", "fiona", "George", "hana"};
    char text[64];
    switch (i % 3) {
        case 0:
            std::snprintf(text, sizeof text, "%s%s %d", family[i % 12], given[(i / 12) % 8], i);
            break;
        case 1:
            std::snprintf(text, sizeof text, "%s %d", latin[i % 8], i);
            break;
        default:
            std::snprintf(text, sizeof text, "%d번", i);
            break;
    }
    return text;
}

}  // namespace

void AddDemoWorld(AccountStore& accounts, SocialStore& social) {
    // The first friend stands for the whole set: once that account exists nothing is written,
    // which also keeps the waiting messages from being queued twice.
    if (accounts.Find(DemoId(0)))
        return;
    const auto& demo = AccountStore::DemoAccounts();
    const std::string kim = demo[0][0], lee = demo[1][0], park = demo[2][0], choi = demo[3][0];
    // Accounts come first because the room code below dereferences accounts.Find(member) without a
    // check.
    accounts.Transaction([&] {
        for (int i = 0; i < static_cast<int>(std::size(kDemoFriends)); ++i)
            accounts.Put(DemoId(i), "vorbel1234", kDemoFriends[i].name, kDemoFriends[i].status);
    });
    social.Transaction([&] {
        for (int i = 0; i < static_cast<int>(std::size(kDemoFriends)); ++i) {
            const std::string id = DemoId(i);
            social.SetRelation(kim, id, kFriendsBothWays | kDemoFriends[i].extra);
            social.SetRelation(id, kim, kFriendsBothWays);
            social.AddContact(kim, id, kDemoFriends[i].name);
        }
        // A favourite among the original demo friends too.
        social.SetRelation(kim, lee, kFriendsBothWays | kRelationFavorite);

        social.CreateRoom("room-demo-3", "가족 모임");
        for (const std::string& member : {kim, DemoId(0), DemoId(2), DemoId(5)})
            social.AddMember("room-demo-3", member, accounts.Find(member)->name);
        social.CreateRoom("room-demo-4", "Weekend football");
        for (const std::string& member : {kim, DemoId(24), DemoId(26), DemoId(28), DemoId(30)})
            social.AddMember("room-demo-4", member, accounts.Find(member)->name);
        social.CreateRoom("room-demo-5", "스터디 2반");
        for (const std::string& member : {kim, park, DemoId(9), DemoId(16)})
            social.AddMember("room-demo-5", member, accounts.Find(member)->name);

        // Messages that waited for the first login: they give the rooms last messages and unread counts.
        social.AddPendingAct(kim, lee, "G:room-demo-1:1_" + lee + ":x:T:토요일 아침 7시에 만나요!");
        // A group line holds G, the room, stamp_sender, x and then the content, here T and the
        // text. The stamps run from 1 to 8 in this function; AddDemoMedia goes on from 9.
        social.AddPendingAct(kim, park, "G:room-demo-1:2_" + park + ":x:T:좋아요, 김밥 챙겨갈게요");
        social.AddPendingAct(kim, DemoId(0), "G:room-demo-3:3_" + DemoId(0) + ":x:T:이번 주말 저녁 어때요?");
        social.AddPendingAct(kim, DemoId(24), "G:room-demo-4:4_" + DemoId(24) + ":x:T:Pitch is booked for 10am");
        social.AddPendingAct(kim, DemoId(26), "G:room-demo-4:5_" + DemoId(26) + ":x:T:I'll bring the ball");
        social.AddPendingAct(kim, DemoId(28), "G:room-demo-4:6_" + DemoId(28) + ":x:T:count me in");
        social.AddPendingAct(kim, choi, "G:room-demo-2:7_" + choi + ":x:T:회의록 올렸습니다");
        social.AddPendingAct(kim, park, "M:" + kim + ":8:T:내일 점심 같이 해요");
    });
}

void AddDemoMedia(FileServer& files, AccountStore& accounts, SocialStore& social) {
    const auto& demo = AccountStore::DemoAccounts();
    const std::string kim = demo[0][0], lee = demo[1][0], park = demo[2][0], choi = demo[3][0];
    struct Media {
        std::string target;  // a room, or kim for a one-to-one message
        std::string sender;
        char letter;
        const char* name;
        long long bytes;
    };
    const Media media[] = {
        {"room-demo-1", lee, 'I', "등산로.png", 60000},
        {"room-demo-1", park, 'A', "voice.wav", 44 + 16000 * 4},
        {"room-demo-2", choi, 'F', "회의록.pdf", 24576},
        {"room-demo-2", lee, 'I', "화이트보드.png", 90000},
        {"room-demo-5", DemoId(16), 'F', "기출문제.pdf", 12288},
        {kim, park, 'V', "clip.mp4", 300000},  // last, so the one-to-one room stays the newest
    };
    if (!accounts.Find(DemoId(16)))
        return;
    // Fixed clocks give fixed keys, so a data folder gets each once.
    long long clock = 176500000000;
    int stamp = 9;
    for (const Media& m : media) {
        // Clock and stamp advance before either skip below, so an entry's key depends only on its
        // sender and place: the first gets 176500000100 and stamp 9, the sixth 176500000600 and
        // stamp 14. An entry inserted in the middle would change the keys after it and store those
        // files again.
        clock += 100;
        const std::string stampText = std::to_string(stamp++);
        std::error_code error;
        // Skips the message along with the file, so a second run does not queue it again.
        if (std::filesystem::exists(files.PathOf("message", MakeChatFileKey(m.sender, std::to_string(clock))), error))
            continue;
        auto message = StoreMediaMessage(files, m.sender, clock, m.letter, m.name, m.bytes);
        if (!message)
            continue;
        const std::string line = m.target == kim
                                     ? "M:" + kim + ":" + stampText + ":" + message->content
                                     : "G:" + m.target + ":" + stampText + "_" + m.sender + ":x:" + message->content;
        social.AddPendingAct(kim, m.sender, line);
    }
}

// The friend accounts share the main account's password. A later run with fewer friends or rooms
// deletes nothing here that an earlier one made.
void SeedAccount(AccountStore& accounts, SocialStore& social, const std::string& user, const std::string& password,
                 int friends, int rooms) {
    auto friendId = [&](int i) { return SeedFriendId(user, i); };
    accounts.Transaction([&] {
        accounts.Put(user, password, "Seed " + user, "");
        for (int i = 0; i < friends; ++i)
            accounts.Put(friendId(i), password, SeedName(i), i % 5 == 0 ? "status " + std::to_string(i) : "");
    });
    social.Transaction([&] {
        for (int i = 0; i < friends; ++i) {
            // Friends 7, 57 and 107 are favourites, 3, 100 and 197 hidden. Where both match, first
            // at 3107, favourite wins because it is tested first.
            const int extra = i % 50 == 7 ? kRelationFavorite : i % 97 == 3 ? kRelationHidden : 0;
            social.SetRelation(user, friendId(i), kFriendsBothWays | extra);
            social.SetRelation(friendId(i), user, kFriendsBothWays);
            social.AddContact(user, friendId(i), SeedName(i));
        }
        // Two friends are the minimum: with none the remainders below would divide by zero, and
        // with one the same friend would be added twice.
        for (int r = 0; r < rooms && friends >= 2; ++r) {
            const std::string room = user + "-r" + std::to_string(r);
            if (social.RoomExists(room))
                continue;
            social.CreateRoom(room, "방 " + std::to_string(r));
            social.AddMember(room, user, "Seed " + user);
            // Room 0 takes friends 0 and 1, room 1 takes 2 and 3, wrapping at the end: with five
            // friends room 2 takes 4 and 0.
            for (int k : {(2 * r) % friends, (2 * r + 1) % friends})
                social.AddMember(room, friendId(k), SeedName(k));
        }
    });
}

}  // namespace devserver
