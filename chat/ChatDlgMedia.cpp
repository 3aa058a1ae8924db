// Bubbles of pictures, videos, voice messages and files that someone sent to the room. Nothing but a thumbnail is
// downloaded until the user saves or views the file; the bubble's transfer record holds what that needs.
#include "bubbles/BubbleMarkup.h"
#include "chat/BubbleMessage.h"
#include "chat/ChatDlg.h"
#include "chat/ReceivedFileKey.h"
#include "chat/TransferLabels.h"
#include "core/Config.h"
#include "core/Digests.h"
#include "core/TextForms.h"
#include "core/VorbelApp.h"
#include "messaging/MessageRecords.h"

namespace {

// What a picture or video bubble shows until its thumbnail has arrived.
CString DefaultPicture() {
    return theApp.m_strSkinFolder + L"defult_image_file.png";
}

// A 70 by 70 picture; with a serial it views the file when clicked.
CString MediaPicture(const CString& source, int viewSerial) {
    CString markup = L"<img src=\"" + EscapeBubbleText(source) + L"\" width=\"70\" height=\"70\"";
    if (viewSerial > 0)
        markup += L" href=\"view:" + CString(std::to_wstring(viewSerial).c_str()) + L"\"";
    return markup + L"/>";
}

// The label with the save button under it; a file that cannot be fetched keeps only its label.
CString SaveLowerLine(const CString& label, int saveSerial) {
    if (saveSerial <= 0)
        return label;
    return label + L"\r\n<button href=\"save:" + CString(std::to_wstring(saveSerial).c_str()) + L"\" text=\"" +
           EscapeBubbleText(LangText(L"lang.chatdialog.save")) + L"\" normal=\"" +
           EscapeBubbleText(TransferButtonNormal()) + L"\" over=\"" + EscapeBubbleText(TransferButtonOver()) + L"\"/>";
}

}  // namespace

int CChatDlg::AddReceivedFileBubble(int contentType, const tagMessageHeader& header, const tagChatTransferText& fields,
                                    const CString& mainText, const CString& label) {
    ++m_nBubbleSerial;
    const int serial = m_nBubbleSerial;
    const bool fetchable = IsUsableFileKey(fields.fileKey);
    AddReceivedBubble(contentType, header, mainText, SaveLowerLine(label, fetchable ? serial : 0), false, nullptr);
    // Without a key that can be asked for there is nothing to save or view: the bubble gets no record, so no
    // command finds one.
    if (fetchable)
        StoreTransferText(serial, fields);
    return serial;
}

void CChatDlg::StartThumbnailDownload(int contentType, const std::wstring& fileKey, int size, int serial) {
    if (!IsUsableFileKey(fileKey))
        return;
    const CString target = theApp.m_strTempFolder + MakeUniqueFileName(L".VorbelThumb");
    StartDownload(kTransferThumbnail, contentType, target.GetString(), fileKey, size, serial, 0);
}

LRESULT CChatDlg::OnAudioReceived(WPARAM wParam, LPARAM lParam) {
    const auto* audio = reinterpret_cast<const tagAudioMessage*>(wParam);
    const tagMessageHeader* header = BeginReceived(HeaderOf(audio, reinterpret_cast<const void*>(lParam)));
    if (!audio || !header)
        return 0;
    const tagChatTransferText fields{audio->fileName, header->senderName, audio->ofn,   audio->ext,
                                     audio->duration, kTransferDownload,  kContentAudio};
    AddReceivedFileBubble(kContentAudio, *header, fields, L"<img src=\"test.wav\" width=\"70\" height=\"70\"/>",
                          MakeDurationLabel(LangText(L"lang.chatdialog.content.audio"), audio->duration));
    return 0;
}

LRESULT CChatDlg::OnVideoReceived(WPARAM wParam, LPARAM lParam) {
    const auto* video = reinterpret_cast<const tagVideoMessage*>(wParam);
    const tagMessageHeader* header = BeginReceived(HeaderOf(video, reinterpret_cast<const void*>(lParam)));
    if (!video || !header)
        return 0;
    const tagChatTransferText fields{video->fileName, header->senderName, video->ofn,   video->ext,
                                     video->size,     kTransferDownload,  kContentVideo};
    const int serial = m_nBubbleSerial + 1;
    const bool fetchable = IsUsableFileKey(video->fileName);
    AddReceivedFileBubble(header->contentType, *header, fields, MediaPicture(DefaultPicture(), fetchable ? serial : 0),
                          MakeSentFileLabel(video->ofn.c_str(), video->ext.c_str(), video->size));
    if (fetchable)
        StartThumbnailDownload(kContentVideo, video->thumbnail, video->size, serial);
    return 0;
}

LRESULT CChatDlg::OnImageReceived(WPARAM wParam, LPARAM lParam) {
    const auto* image = reinterpret_cast<const tagImageMessage*>(wParam);
    const tagMessageHeader* header = BeginReceived(HeaderOf(image, reinterpret_cast<const void*>(lParam)));
    if (!image || !header)
        return 0;
    const tagChatTransferText fields{image->fileName, header->senderName, image->ofn,   image->ext,
                                     image->size,     kTransferDownload,  kContentImage};
    const int serial = m_nBubbleSerial + 1;
    const bool fetchable = IsUsableFileKey(image->fileName);
    AddReceivedFileBubble(header->contentType, *header, fields, MediaPicture(DefaultPicture(), fetchable ? serial : 0),
                          MakeSentFileLabel(image->ofn.c_str(), image->ext.c_str(), image->size));
    if (fetchable)
        StartThumbnailDownload(kContentImage, L"T_" + image->fileName, image->size, serial);
    return 0;
}

LRESULT CChatDlg::OnFileReceived(WPARAM wParam, LPARAM lParam) {
    const auto* file = reinterpret_cast<const tagFileMessage*>(wParam);
    const tagMessageHeader* header = BeginReceived(HeaderOf(file, reinterpret_cast<const void*>(lParam)));
    if (!file || !header)
        return 0;
    const tagChatTransferText fields{file->sfn, header->senderName, file->ofn,   file->ext,
                                     file->sz,  kTransferDownload,  kContentFile};
    AddReceivedFileBubble(kContentFile, *header, fields, MediaPicture(CString(), 0),
                          MakeSentFileLabel(file->ofn.c_str(), file->ext.c_str(), file->sz));
    return 0;
}
