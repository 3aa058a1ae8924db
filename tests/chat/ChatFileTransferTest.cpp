/*
 * Checks three pieces of chat file transfer: the one-line text that describes a transfer, the
 * table from a bubble's serial to its transfer fields, and the list of running transfers. The text
 * tests send fields through FormatTransferText and back through SplitTransferText, and compare the
 * results as strings made by Show. The list tests build records with Record, append copies of them
 * and look them up by serial or by session address. Those lookups work because a copied record
 * shares its session objects with the original.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "chat/BubbleFileTable.h"
#include "chat/ChatFileTransfer.h"
#include "chat/ChatTransferList.h"
#include "core/TextConversions.h"
#include "messaging/TCPFileSession.h"

namespace {

// Joins the raw fields without replacing any bar inside them, so it suits only comparisons. The
// content type is printed as a number: 'I' comes out as 73. One string for all the fields means a
// single failed check shows the whole record.
std::string Show(const tagChatTransferText& f) {
    return WideToUtf8(f.fileKey + L"|" + f.name + L"|" + f.path + L"|" + f.extension) + "|" + std::to_string(f.size) +
           "|" + std::to_string(f.state) + "|" + std::to_string(f.contentType);
}

TEST(TransferText, EveryMomentOfATransferWritesAndReadsBack) {
    struct Case {
        const char* moment;
        tagChatTransferText fields;
        const wchar_t* text;
    };
    // Only the completed download has an empty key; the other moments still carry one. The table
    // test below relies on the same difference to tell a file on disk from one still to come.
    const Case cases[] = {
        {"own upload queued",
         {L"20261213093000_7@KR", L"나", L"/home/me/사진.jpg", L"", 52344, 1, 'I'},
         L"20261213093000_7@KR|나|/home/me/사진.jpg||52344|1|73"},
        {"voice received", {L"v_1@KR", L"친구", L"voice", L"m4a", 125, 2, 'A'}, L"v_1@KR|친구|voice|m4a|125|2|65"},
        {"download started",
         {L"f_2@US", L"", L"/home/me/Downloads/report.pdf", L"", 83886080, 2, 'F'},
         L"f_2@US||/home/me/Downloads/report.pdf||83886080|2|70"},
        {"download completed",
         {L"", L"친구", L"/home/me/Downloads/report.pdf", L"", 1, 2, 'F'},
         L"|친구|/home/me/Downloads/report.pdf||1|2|70"},
        {"download failed", {L"f_3@KR", L"친구", L"/d/clip.mp4", L"", 0, 2, 'V'}, L"f_3@KR|친구|/d/clip.mp4||0|2|86"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FormatTransferText(c.fields), c.text) << c.moment;
        EXPECT_EQ(Show(SplitTransferText(c.text)), Show(c.fields)) << c.moment;
    }
}

TEST(TransferText, MissingAndMalformedFieldsReadAsEmptyAndZero) {
    struct Case {
        const wchar_t* text;
        const char* expected;
    };
    // A number is read up to its first character that is no digit, after an optional sign: "12kB"
    // gives 12, "x" gives 0 and "+2" gives 2. 99999999999 is held at the largest int, 2147483647,
    // and fields after the seventh are dropped.
    const Case cases[] = {
        {L"", "||||0|0|0"},
        {L"key", "key||||0|0|0"},
        {L"key|name", "key|name|||0|0|0"},
        {L"a|b|c|d|12kB|x|73", "a|b|c|d|12|0|73"},
        {L"a|b|c|d|-5|+2|70|extra|fields", "a|b|c|d|-5|2|70"},
        {L"a|b|c|d|99999999999|2|70", "a|b|c|d|2147483647|2|70"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Show(SplitTransferText(c.text)), c.expected) << WideToUtf8(c.text);
}

// A display name and a path from outside may hold the separator; neither may move the path, size, state or letter.
TEST(TransferText, SeparatorsInsideFieldsNeverShiftThePathOrTheNumbers) {
    // The name holds three bars, the path two and the extension one. Written unchanged, they would
    // add six to the six real separators, so a count of exactly six proves that each was replaced.
    const tagChatTransferText received{L"k_1@KR", L"evil|/etc/passwd|sh|1", L"name|with|bars", L"p|df", 42, 2, 'F'};
    const std::wstring text = FormatTransferText(received);
    EXPECT_EQ(std::count(text.begin(), text.end(), L'|'), 6) << WideToUtf8(text);
    const tagChatTransferText read = SplitTransferText(text);
    EXPECT_EQ(read.fileKey, received.fileKey);
    // U+FF5C is the full-width bar that stands in for the separator. The literals are split
    // because a hex escape takes in every hex digit after it: the "1" here, and the "b" of "bars"
    // below, would otherwise become part of the character.
    EXPECT_EQ(read.name,
              L"evil\xFF5C/etc/passwd\xFF5Csh\xFF5C"
              L"1");
    EXPECT_EQ(read.path,
              L"name\xFF5Cwith\xFF5C"
              L"bars");
    EXPECT_EQ(read.size, 42);
    EXPECT_EQ(read.state, 2);
    EXPECT_EQ(read.contentType, 'F');

    // The window acts on its own table, which keeps the exact path, never on the text.
    CBubbleFileTable table;
    // The empty key marks the file as downloaded, and the bar in its path must survive, since the
    // table is searched by the exact path. A search that matches nothing returns 0.
    const tagChatTransferText done{L"", L"evil|/etc/passwd", L"/home/me/Downloads/a|b.txt", L"", 42, 2, 'F'};
    table.Set(7, done);
    EXPECT_EQ(table.Get(7), done);
    EXPECT_EQ(table.FindDownloadedFile(L"/home/me/Downloads/a|b.txt"), 7);
    EXPECT_EQ(table.FindDownloadedFile(L"/etc/passwd"), 0);
    EXPECT_EQ(table.Get(8), tagChatTransferText{}) << "a bubble without a file reads as empty";
    // Bubble 8 has the same path as bubble 7 but still carries a key, so once 7 is removed the
    // path must no longer be found.
    table.Set(8, {L"k_2@KR", L"x", L"/home/me/Downloads/a|b.txt", L"", 1, 2, 'F'});
    table.Remove(7);
    EXPECT_EQ(table.FindDownloadedFile(L"/home/me/Downloads/a|b.txt"), 0) << "a file not yet downloaded is no file";
}

// Every call makes a new session, so two records with the same key still differ by session
// address.
tagChatFileTransfer Record(int id, int state, const char* key) {
    tagChatFileTransfer record;
    record.transferId = id;
    record.state = state;
    record.request.fileKey = key;
    record.session = std::make_shared<TCPFileSession>();
    return record;
}

TEST(ChatTransferList, CopiesShareSessionsAndRemovalKeepsOrderAndSessions) {
    tagChatFileTransfer fresh;
    EXPECT_EQ(fresh.contentType, 'F');
    EXPECT_EQ(fresh.state, 0);
    EXPECT_FALSE(fresh.session);

    CChatTransferList list;
    tagChatFileTransfer picture = Record(1, kTransferUpload, "p@KR");
    picture.contentType = 'I';
    picture.thumbnailSession = std::make_shared<TCPFileSession>();
    picture.thumbnailRequest.memoryBlock = std::make_shared<std::vector<char>>(3, 'x');
    // The raw addresses are taken before Append, and still identify the list's copy because the
    // copy holds the same session objects.
    TCPFileSession* first = picture.session.get();
    TCPFileSession* thumbnail = picture.thumbnailSession.get();
    list.Append(picture);
    list.Append(Record(2, kTransferUpload, "f@KR"));
    list.Append(Record(3, kTransferUpload, "g@KR"));
    // One owner is the local record and the other is the copy in the list; a deep copy would leave
    // the count at 1.
    EXPECT_EQ(picture.session.use_count(), 2);
    EXPECT_EQ(picture.thumbnailRequest.memoryBlock.use_count(), 2);

    // The session address is kept rather than the record's, since removing record 2 may move the
    // records behind it.
    TCPFileSession* third = list.FindBySerial(3)->session.get();
    ASSERT_TRUE(list.Remove(list.FindBySerial(2)));
    std::vector<int> order;
    for (const tagChatFileTransfer& r : list)
        order.push_back(r.transferId);
    EXPECT_EQ(order, (std::vector<int>{1, 3}));
    EXPECT_EQ(list.FindBySession(first)->transferId, 1);
    EXPECT_EQ(list.FindBySession(thumbnail)->transferId, 1);
    EXPECT_EQ(list.FindBySession(third)->transferId, 3);
    EXPECT_EQ(list.FindBySerial(2), nullptr);
    EXPECT_TRUE(list.IsProgressSession(first));
    EXPECT_FALSE(list.IsProgressSession(thumbnail)) << "the thumbnail upload moves no bar";
    // The local record has the same contents as the stored one, but removal goes by the address of
    // the list's own record.
    EXPECT_FALSE(list.Remove(&picture)) << "an address the list did not give";
}

// Two saves of one file run at once; each completion must find its own record, in whichever order they end.
TEST(ChatTransferList, DownloadsOfOneKeyAreToldApartBySession) {
    CChatTransferList list;
    // Append gives back the stored record, so the address read here belongs to the session the
    // list keeps after the temporary is gone.
    TCPFileSession* a = list.Append(Record(5, kTransferDownload, "same@KR")).session.get();
    TCPFileSession* b = list.Append(Record(6, kTransferDownload, "same@KR")).session.get();
    tagChatFileTransfer thumb = Record(7, kTransferThumbnail, "T_same@KR");
    TCPFileSession* t = list.Append(thumb).session.get();

    ASSERT_EQ(list.FindBySession(b)->transferId, 6);
    // The later download ends first. From here on b serves only as an address to compare, because
    // the record that held its session has left the list.
    list.Remove(list.FindBySession(b));
    ASSERT_NE(list.FindBySession(a), nullptr);
    EXPECT_EQ(list.FindBySession(a)->transferId, 5);
    EXPECT_EQ(list.FindBySession(b), nullptr) << "a late event of a removed transfer finds nothing";
    EXPECT_FALSE(list.IsProgressSession(t)) << "a thumbnail download moves no bar";
    EXPECT_TRUE(list.IsProgressSession(a));
}

TEST(ChatTransferList, FailedStartsArePurgedInOrderAndOnlyStartedTransfersAreFoundForCancel) {
    CChatTransferList list;
    for (int id = 1; id <= 5; ++id) {
        tagChatFileTransfer r = Record(id, kTransferUpload, "k@KR");
        // Ids 2 and 4 are marked as failed, so the purge must return 2 and leave 1, 3 and 5 in
        // their old order.
        r.failedToStart = id % 2 == 0;
        if (id == 5)
            r.session.reset();  // still waiting for the file server
        list.Append(r);
    }
    EXPECT_EQ(list.PurgeFailed(), 2u);
    std::vector<int> order;
    for (const tagChatFileTransfer& r : list)
        order.push_back(r.transferId);
    EXPECT_EQ(order, (std::vector<int>{1, 3, 5}));
    // Record 5 is in the list but has no session, so the search for started transfers passes over
    // it while the plain search by serial finds it.
    EXPECT_EQ(list.FindStartedBySerial(5), nullptr);
    EXPECT_NE(list.FindBySerial(5), nullptr);
    EXPECT_EQ(list.FindStartedBySerial(3), list.FindBySerial(3));
    EXPECT_EQ(list.FindBySession(nullptr), nullptr) << "records that have no session yet are not found by null";
}

}  // namespace
