// Pictures, videos, voice messages and files that someone sent to the room: the bubble each becomes, the record
// behind it, the thumbnail downloads, and names and keys from the other side that must change nothing.
#include <gtest/gtest.h>

#include <functional>

#include "bubbles/BubbleMarkup.h"
#include "chat/LinkThumbnail.h"
#include "chat/ReceivedFileKey.h"
#include "core/TextConversions.h"
#include "tests/chat/ChatMediaTesting.h"
#include "tests/support/WindowTesting.h"

using media_testing::kPeerName;
using media_testing::MediaFixture;
using P = ChatMediaProbe;

namespace {

// Runs the expected text through the same EscapeBubbleText the markup relies on, so a skin path
// holding a character such as & still compares equal to what the bubble contains.
std::wstring Escaped(const std::wstring& text) {
    return EscapeBubbleText(CString(text.c_str())).str();
}

bool Contains(const std::wstring& text, const std::wstring& part) {
    return text.find(part) != std::wstring::npos;
}

// Sends one message of each kind into the same window, so serials run from 1 to 4 and nothing is
// cleared between cases. Each expectation is therefore built from the running serial, and
// downloads are judged by how many records a case adds.
TEST_F(MediaFixture, EachKindShowsItsBubbleKeepsItsRecordAndFetchesOnlyThumbnails) {
    const std::wstring skin = theApp.m_strSkinFolder.str();
    // Stops right after "view:" because the serial is not known while the table is built. The loop
    // appends it with the closing quote: the video, second in the table, ends in view:2"/>.
    const std::wstring defaultPicture =
        L"<img src=\"" + Escaped(skin + L"defult_image_file.png") + L"\" width=\"70\" height=\"70\" href=\"view:";
    struct Case {
        const char* kind;
        std::function<void()> receive;
        // Filled in the order file key, sender name, original name, extension, size, state,
        // content type. For a voice message the size field carries the duration in seconds, 65
        // here, not a byte count.
        tagChatTransferText fields;
        std::wstring mainText;  // up to the serial for pictures and videos
        std::wstring label;
        int thumbnailType;  // 0: no thumbnail
        std::wstring thumbnailKey;
    };
    const Case cases[] = {
        {"voice",
         [&] {
             tagAudioMessage audio;
             // 65 seconds is one minute and five seconds, which the label must show as 01:05.
             audio.duration = 65;
             audio.fileName = L"1765627200_11@KR";
             audio.ofn = L"녹음";
             audio.ext = L"m4a";
             Receive(UWM_ROOM_AUDIO_RECEIVED, audio, 'A');
         },
         {L"1765627200_11@KR", kPeerName, L"녹음", L"m4a", 65, 2, 'A'},
         L"<img src=\"test.wav\" width=\"70\" height=\"70\"/>",
         L"<label name=\"음성메시지\" size=\" (01:05)\"/>",
         0,
         L""},
        {"video",
         [&] {
             tagVideoMessage video;
             // 3 * 1024 * 1024 bytes divided by 1024 twice gives the 3.0 MB of the label. The file
             // case works the same way with one division: 1536 / 1024 = 1.5 KB.
             video.size = 3 * 1024 * 1024;
             // A video names its thumbnail key itself. A picture message has no such field set,
             // and the key expected for it is its own file key with T_ in front.
             video.thumbnail = L"1765627200_12_t@KR";
             video.fileName = L"1765627200_12@KR";
             video.ofn = L"clip";
             video.ext = L"mp4";
             Receive(UWM_ROOM_VIDEO_RECEIVED, video, 'V');
         },
         {L"1765627200_12@KR", kPeerName, L"clip", L"mp4", 3 * 1024 * 1024, 2, 'V'},
         defaultPicture,
         L"<label name=\"clip.mp4\" size=\" (3.0 MB)\"/>",
         'V',
         L"1765627200_12_t@KR"},
        {"picture",
         [&] { ReceiveImage(L"1765627200_13@KR", L"photo", L"jpg", 2048); },
         {L"1765627200_13@KR", kPeerName, L"photo", L"jpg", 2048, 2, 'I'},
         defaultPicture,
         L"<label name=\"photo.jpg\" size=\" (2.0 KB)\"/>",
         'I',
         L"T_1765627200_13@KR"},
        {"file",
         [&] {
             tagFileMessage file;
             file.sz = 1536;
             file.sfn = L"1765627200_14@KR";
             file.ofn = L"보고서";
             file.ext = L"pdf";
             Receive(UWM_ROOM_FILE_RECEIVED, file, 'F');
         },
         {L"1765627200_14@KR", kPeerName, L"보고서", L"pdf", 1536, 2, 'F'},
         L"<img src=\"\" width=\"70\" height=\"70\"/>",
         L"<label name=\"보고서.pdf\" size=\" (1.5 KB)\"/>",
         0,
         L""},
    };
    // The fallback is empty, so an unloaded language file ends the test here instead of letting a
    // button without a caption match an equally empty expectation.
    const std::wstring saveText = GetLangConfig().GetValue(L"lang.chatdialog.save", L"").str();
    ASSERT_FALSE(saveText.empty());
    int serial = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        // The file server does not answer in these tests, so records of earlier cases stay in the
        // list. The count before and after a message tells what this one added: the totals go 0,
        // 1, 2, 2 over the four cases.
        const std::size_t before = DownloadRecords().size();
        c.receive();
        ++serial;
        ASSERT_EQ(P::Serial(*chat), serial);
        const CBubbleItem* bubble = Bubble(serial);
        ASSERT_NE(bubble, nullptr);
        EXPECT_EQ(bubble->senderId, media_testing::kPeer);
        if (c.thumbnailType)
            EXPECT_EQ(bubble->MessageText(), c.mainText + std::to_wstring(serial) + L"\"/>");
        else
            EXPECT_EQ(bubble->MessageText(), c.mainText);
        EXPECT_EQ(bubble->sideText, c.label + L"\r\n<button href=\"save:" + std::to_wstring(serial) + L"\" text=\"" +
                                        saveText + L"\" normal=\"" + Escaped(skin + L"btn_01_n.png") + L"\" over=\"" +
                                        Escaped(skin + L"btn_01_o.png") + L"\"/>");
        EXPECT_EQ(P::Files(*chat).Get(serial), c.fields);
        EXPECT_EQ(List().GetItemData(serial), FormatTransferText(c.fields));
        // Holds because the window is still hidden throughout the loop, so each message adds one
        // unread. Showing the window before the loop would take away the ground for this count.
        EXPECT_EQ(P::Unread(*chat), serial);

        const auto records = DownloadRecords();
        ASSERT_EQ(records.size(), before + (c.thumbnailType ? 1 : 0)) << "nothing but a thumbnail is fetched";
        if (!c.thumbnailType)
            continue;
        // New records join at the end of the list, so the last one belongs to the message just
        // received; the transferId check below confirms it.
        const tagChatFileTransfer& thumbnail = *records.back();
        EXPECT_EQ(thumbnail.state, 4);
        EXPECT_EQ(thumbnail.contentType, c.thumbnailType);
        EXPECT_EQ(thumbnail.transferId, serial);
        EXPECT_EQ(thumbnail.openWhenDone, 0);
        EXPECT_EQ(thumbnail.request.fileKey, WideToUtf8(c.thumbnailKey));
        EXPECT_EQ(thumbnail.request.localFolder, theApp.m_strTempFolder.str());
        // The suffix has 12 characters, so the local name has 44, whatever the length of the key.
        // Neither the key nor the name the sender chose decides what the temporary file is called.
        EXPECT_EQ(thumbnail.request.localFileName.size(), 32u + std::wstring(L".VorbelThumb").size());
        EXPECT_TRUE(thumbnail.request.localFileName.ends_with(L".VorbelThumb"));
    }
    // For a person to look at: the four bubbles as added.
    chat->SetWindowPos(nullptr, 0, 0, 420, 720, SWP_NOZORDER | SWP_NOACTIVATE);
    chat->ShowWindow(SW_SHOW);
    // The picture is taken once the list is visible and has grown past 400 pixels, which shows
    // that the resize to a height of 720 has reached it.
    ASSERT_TRUE(testing_support::WaitFor([&] {
        CRect client;
        List().GetClientRect(&client);
        return List().IsWindowVisible() && client.Height() > 400;
    }));
    testing_support::Grab(hwnd);
    testing_support::SaveGrab(testing_support::Grab(hwnd), "chat-received-media");
}

// Guards against a second picture reusing the serial or temporary file of the first. Both
// thumbnails go to one folder, so equal local names would let one overwrite the other.
TEST_F(MediaFixture, TwoPicturesInARowGetConsecutiveSerialsAndEachItsOwnThumbnail) {
    ReceiveImage(L"1765627200_21@KR");
    ReceiveImage(L"1765627200_22@KR");
    const auto records = DownloadRecords();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0]->transferId, 1);
    EXPECT_EQ(records[0]->request.fileKey, "T_1765627200_21@KR");
    EXPECT_EQ(records[1]->transferId, 2);
    EXPECT_EQ(records[1]->request.fileKey, "T_1765627200_22@KR");
    EXPECT_NE(records[0]->request.localFileName, records[1]->request.localFileName);
    EXPECT_EQ(P::Files(*chat).Get(2).fileKey, L"1765627200_22@KR");
}

TEST_F(MediaFixture, HostileNamesShowAsTextAndShiftNoField) {
    // Tries several escapes at once: quotes to end an attribute, a tag, a pipe and a path. The
    // base name is what follows the last slash, x&y, and its ampersand appears in the markup as
    // &amp;.
    const std::wstring ofn = L"a\"b<img src=\"/etc/x\"/>|../x&y";
    // In the label <, > and | each become an underscore, so this extension turns into _b__ and the
    // whole name reads x&amp;y._b__ in the markup.
    const std::wstring ext = L"<b>|";
    // The pipes and numbers imitate further fields. Were they read as such, the values after the
    // sender name would move along, and the size would no longer come back as 100.
    const std::wstring sender = L"Mallory|3|1|73";
    tagImageMessage image;
    image.size = 100;
    image.fileName = L"1765627200_31@KR";
    image.ofn = ofn;
    image.ext = ext;
    // Built by hand because Receive fills in kPeerName as the sender, and this test needs another
    // name there.
    tagMessageHeader header = Header('I');
    header.senderName = sender;
    image.header = &header;
    chat->SendMessage(UWM_ROOM_IMAGE_RECEIVED, reinterpret_cast<WPARAM>(&image), reinterpret_cast<LPARAM>(&header));

    const CBubbleItem* bubble = Bubble(1);
    ASSERT_NE(bubble, nullptr);
    // The label shows the name as it would be saved: its base name, with the characters names may not hold replaced.
    EXPECT_TRUE(Contains(bubble->sideText, L"<label name=\"x&amp;y._b__\""));
    EXPECT_FALSE(Contains(bubble->sideText, L"<img")) << "the name made no tag";
    EXPECT_FALSE(Contains(bubble->sideText, L"\"/etc")) << "the name ended no attribute";
    // The record holds the names whole; the text form splits back into the same seven fields.
    const tagChatTransferText expected{image.fileName, sender, ofn, ext, 100, 2, 'I'};
    EXPECT_EQ(P::Files(*chat).Get(1), expected);
    // The key precedes the free-text names in the record, while size, state and type follow them.
    // Checking both ends reveals a shift caused by any of the three names.
    const tagChatTransferText split = SplitTransferText(List().GetItemData(1));
    EXPECT_EQ(split.fileKey, image.fileName);
    EXPECT_EQ(split.size, 100);
    EXPECT_EQ(split.state, 2);
    EXPECT_EQ(split.contentType, 'I');
}

// A sender can dress a name with the characters that reorder text (an executable as a text file); the label shows
// the name the file is saved under, character for character, in the order it is stored.
TEST_F(MediaFixture, ASentNameShowsInItsLabelAsItIsSaved) {
    struct Case {
        const char* label;
        int kind;
        std::wstring ofn, ext;
        // Name and extension joined by a dot with the reordering characters dropped. In the first
        // case U+202E before txt.exe would make it read as exe.txt on screen; without it the name
        // reads txt.exe, as it is stored.
        std::wstring saved;
    };
    const Case cases[] = {
        {"override before the name", 'F', L"\u202Etxt", L"exe", L"txt.exe"},
        {"override before the extension", 'F', L"holiday\u202E", L"exe", L"holiday.exe"},
        {"override inside the name", 'F', L"report\u202Efdp", L"exe", L"reportfdp.exe"},
        {"isolate in the name, override in the extension", 'F', L"in\u2067voice\u2069", L"\u202Eexe", L"invoice.exe"},
        {"left-to-right override and embedding", 'F', L"\u202Dread\u202Ame\u202C", L"txt", L"readme.txt"},
        {"picture", 'I', L"\u2066gnp\u2069\u202B", L"exe", L"gnp.exe"},
        {"video", 'V', L"clip\u2068\u202E4pm", L"exe", L"clip4pm.exe"},
    };
    // The nine embedding, override and isolate characters, U+202A to U+202E and U+2066 to U+2069.
    // None may remain in the shown name, including those that a particular case does not use.
    const std::wstring bidi = L"\u202A\u202B\u202C\u202D\u202E\u2066\u2067\u2068\u2069";
    int serial = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // The counter is raised after sending, so the first case has a key ending in 50@KR and
        // bubble serial 1. What matters is that each case gets a key of its own.
        const std::wstring key = L"1765627200_5" + std::to_wstring(serial) + L"@KR";
        if (c.kind == 'F') {
            tagFileMessage file;
            file.sz = 1536;
            file.sfn = key;
            file.ofn = c.ofn;
            file.ext = c.ext;
            Receive(UWM_ROOM_FILE_RECEIVED, file, 'F');
        } else if (c.kind == 'I') {
            ReceiveImage(key, c.ofn, c.ext, 1536);
        } else {
            tagVideoMessage video;
            video.size = 1536;
            video.fileName = key;
            video.ofn = c.ofn;
            video.ext = c.ext;
            Receive(UWM_ROOM_VIDEO_RECEIVED, video, 'V');
        }
        ++serial;
        const CBubbleItem* bubble = Bubble(serial);
        ASSERT_NE(bubble, nullptr);
        const std::wstring& line = bubble->sideText;
        const std::size_t start = line.find(L"<label name=\"");
        ASSERT_NE(start, std::wstring::npos);
        const std::size_t nameStart = start + std::wstring(L"<label name=\"").size();
        // The attribute value runs to the next plain quote. Decoding its entities gives the
        // characters a reader sees, which can then be compared with the file name directly.
        const std::wstring shown = DecodeBubbleEntities(line.substr(nameStart, line.find(L'"', nameStart) - nameStart));
        EXPECT_EQ(shown, c.saved);
        EXPECT_EQ(shown.find_first_of(bidi), std::wstring::npos);
        EXPECT_TRUE(Contains(line, L"\" size=\" (1.5 KB)\"/>")) << "the size stays as it is";

        // Saved, the file takes the name the label showed.
        Command(L"save:" + std::to_wstring(serial));
        const tagChatFileTransfer* saving = nullptr;
        for (const tagChatFileTransfer* record : DownloadRecords()) {
            // Pictures and videos also have a thumbnail record under the same serial, in state 4.
            // State 2 picks out the download that the save command started.
            if (record->transferId == serial && record->state == 2)
                saving = record;
        }
        ASSERT_NE(saving, nullptr);
        EXPECT_EQ(saving->request.localFileName, shown);
    }
}

TEST_F(MediaFixture, AKeyThatCannotBeFetchedShowsTheBubbleButFetchesAndOffersNothing) {
    // One character over the limit, so the length alone is what makes this key unacceptable.
    const std::wstring tooLong(kMaxReceivedFileKeyLength + 1, L'k');
    const std::wstring badKeys[] = {L"", tooLong, L"a\r\nb", L"a\tb", L"../x", L"a/b", L"a\\b", L"a:b", L"a|b"};
    int serial = 0;
    for (const std::wstring& key : badKeys) {
        SCOPED_TRACE(WideToUtf8(key));
        ReceiveImage(key);
        // A refused key still uses up a serial, since the bubble is added all the same. After the
        // nine keys the serial is 9.
        ++serial;
        const CBubbleItem* bubble = Bubble(serial);
        ASSERT_NE(bubble, nullptr) << "the bubble still shows";
        EXPECT_FALSE(Contains(bubble->sideText, L"save:"));
        EXPECT_FALSE(Contains(bubble->MessageText(), L"view:"));
        // With no entry in the file table, the save and view commands below have no file to act
        // on, even when sent without a link in the bubble.
        EXPECT_FALSE(P::Files(*chat).Contains(serial));
        // Command starts with a zeroed result, so the 1 comes from the window: it takes the
        // command as handled although there is nothing to fetch.
        EXPECT_EQ(Command(L"save:" + std::to_wstring(serial)), 1);
        EXPECT_EQ(Command(L"view:" + std::to_wstring(serial)), 1);
    }
    // A video's own key may be fine while its thumbnail's is not.
    tagVideoMessage video;
    video.fileName = L"1765627200_41@KR";
    video.thumbnail = L"../../thumb";
    Receive(UWM_ROOM_VIDEO_RECEIVED, video, 'V');
    // The video has serial 10 and stays in the file table, because a bad thumbnail key costs it
    // the thumbnail and not the file. The empty download list also covers the save and view
    // commands sent in the loop.
    EXPECT_TRUE(P::Files(*chat).Contains(serial + 1));
    EXPECT_TRUE(DownloadRecords().empty());

    // A map's thumbnail key is checked the same way.
    tagMapMessage map;
    map.fileName = L"/etc/passwd";
    map.description = L"여기";
    Receive(UWM_ROOM_MAP_RECEIVED, map, 'M');
    EXPECT_TRUE(DownloadRecords().empty());
    // Only the key changes between the two maps, so the single record that now appears shows that
    // the first was held back because of its key.
    map.fileName = L"1765627200_42@KR";
    Receive(UWM_ROOM_MAP_RECEIVED, map, 'M');
    const auto records = DownloadRecords();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0]->contentType, 'M');
    EXPECT_EQ(records[0]->state, 4);
    EXPECT_EQ(records[0]->request.fileKey, "1765627200_42@KR");
}

// A burst of links fetches a few thumbnails at a time; the rest wait and still go out in turn as earlier ones end
// (here refused at once: this machine is not a host the thumbnails may come from).
TEST_F(MediaFixture, ABurstOfLinksFetchesFewThumbnailsAtATime) {
    // Two more than may run at once, so exactly two must be waiting after the last message.
    const std::size_t links = kMaxThumbnailFetches + 2;
    for (std::size_t i = 0; i < links; ++i) {
        tagLinkMessage link;
        link.link = L"https://example.com/" + std::to_wstring(i);
        link.thumbnail = L"http://127.0.0.1:9/" + std::to_wstring(i) + L".png";
        Receive(UWM_ROOM_LINK_RECEIVED, link, 'W');
    }
    EXPECT_EQ(chat->GetRunningCount(), kMaxThumbnailFetches);
    EXPECT_EQ(chat->GetWaitingCount(), links - kMaxThumbnailFetches);
    // Waiting reaches zero only if fetches that end let the next ones start; otherwise the two
    // left over would keep the condition false until the time runs out. Retiring fetches are
    // counted too, so the test ends with none still winding down.
    EXPECT_TRUE(testing_support::WaitFor(
        [&] { return chat->GetRunningCount() == 0 && chat->GetWaitingCount() == 0 && chat->GetRetiringCount() == 0; },
        10000));
}

}  // namespace
