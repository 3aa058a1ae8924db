// The drawing functions of the default skin's pictures, one per picture (or per state of a picture).
#pragma once

// Declares the painters that the skin catalogue pairs with file names and sizes. A painter that
// takes only the canvas can stand in the catalogue's table directly, because its type matches the
// plain function pointer in SkinPicture. Painters that need a further argument, such as a tool, a
// frame or a sample number, go through a template or a small wrapper that fixes that argument. The
// size comes from the catalogue entry and not from this interface.
class CCanvas;

namespace skinart {

// Window frame (skinned caption, borders, caption buttons, opacity slider).
void CaptionTop(CCanvas& c);
void PopupCaptionTop(CCanvas& c);
void BottomBorder(CCanvas& c);
void PopupBottomBorder(CCanvas& c);
void SideBorder(CCanvas& c);
void CloseButtonStrip(CCanvas& c);
void MinimiseButtonStrip(CCanvas& c);
void MaximiseButtonStrip(CCanvas& c);
void SliderBar(CCanvas& c);
void SliderThumb(CCanvas& c);
void CaptionSeparator(CCanvas& c);

// Buttons, fields, tabs and boxes.
void TextButtonNormal(CCanvas& c);
void TextButtonHover(CCanvas& c);
void TextButtonPressed(CCanvas& c);
void LoginButtonNormal(CCanvas& c);
void LoginButtonHover(CCanvas& c);
void LoginButtonPressed(CCanvas& c);
void LoginButtonDisabled(CCanvas& c);
void ComboNormal(CCanvas& c);
void ComboHover(CCanvas& c);
void ComboArrowDown(CCanvas& c);
void ComboArrowUp(CCanvas& c);
void SearchField(CCanvas& c);
void MainTabSelected(CCanvas& c);
void MainTabNormal(CCanvas& c);
void EmoticonTabStrip(CCanvas& c);
void AccountStrip(CCanvas& c);
void CheckBox(CCanvas& c);
void CheckMark(CCanvas& c);
void CheckMarkSmall(CCanvas& c);
void CheckBoxDisabled(CCanvas& c);
void SelectNormal(CCanvas& c);
void SelectChecked(CCanvas& c);
void SearchListButton(CCanvas& c);
void TransferButtonNormal(CCanvas& c);
void TransferButtonHover(CCanvas& c);
void SendButton(CCanvas& c);
void UnreadBadge(CCanvas& c);
void TooltipBackground(CCanvas& c);
void GroupAddNormal(CCanvas& c);
void GroupAddPressed(CCanvas& c);

// Icons.
void AccountButton(CCanvas& c);
void NaviLeftNormal(CCanvas& c);
void NaviLeftPushed(CCanvas& c);
void NaviRightNormal(CCanvas& c);
void NaviRightPushed(CCanvas& c);
void StickerAddMore(CCanvas& c);
void GroupsCollapse(CCanvas& c);
void GroupsExpand(CCanvas& c);
void HelpIcon(CCanvas& c);
void AndroidBadgeOn(CCanvas& c);
void AndroidBadgeOff(CCanvas& c);
void AppleBadgeOn(CCanvas& c);
void AppleBadgeOff(CCanvas& c);
void StoreBadgeOn(CCanvas& c);
void StoreBadgeOff(CCanvas& c);
void HangoutMan(CCanvas& c);
void HangoutArrow(CCanvas& c);
void ParticipantArrowDownNormal(CCanvas& c);
void ParticipantArrowDownHover(CCanvas& c);
void ParticipantArrowUpNormal(CCanvas& c);
void ParticipantArrowUpHover(CCanvas& c);
void ParticipantOptionNormal(CCanvas& c);
void ParticipantOptionHover(CCanvas& c);
void StripArrowLeftNormal(CCanvas& c);
void StripArrowLeftHover(CCanvas& c);
void StripArrowRightNormal(CCanvas& c);
void StripArrowRightHover(CCanvas& c);
// The chat tool strip's four buttons (files, emoticons, clipboard, capture), 22 by 22, in the states normal,
// pressed, hover and disabled.
enum class ChatTool { Attachment, Emoticon, Clipboard, Capture };
enum class ToolState { Normal, Pressed, Hover, Disabled };
// Takes the tool and its state at run time, so it doesn't fit the catalogue's function pointer by
// itself; ChatToolPicture below adapts it.
void ChatToolIcon(CCanvas& c, ChatTool tool, ToolState state);
// Moves the tool and state into template arguments, so that each pairing becomes a function of its
// own with the catalogue's signature. ChatToolPicture<ChatTool::Capture, ToolState::Hover>, for
// example, is the painter of icn_capture_o.png. A new tool or state also needs its own rows in the
// catalogue.
template <ChatTool T, ToolState S>
void ChatToolPicture(CCanvas& c) {
    ChatToolIcon(c, T, S);
}
void FriendChatNormal(CCanvas& c);
void FriendChatHover(CCanvas& c);
void FriendChatPressed(CCanvas& c);
void FavouriteOff(CCanvas& c);
void FavouriteOn(CCanvas& c);
void InformationIcon(CCanvas& c);
void SmallInformationIcon(CCanvas& c);
void QuestionIcon(CCanvas& c);
void StopIcon(CCanvas& c);
void StickerArrowLeft(CCanvas& c);
void StickerArrowRight(CCanvas& c);
void StickerCancelNormal(CCanvas& c);
void StickerCancelPressed(CCanvas& c);
void SearchIcon(CCanvas& c);
void SearchClearNormal(CCanvas& c);
void SearchClearActive(CCanvas& c);
void GroupOpen(CCanvas& c);
void GroupClosed(CCanvas& c);
void GroupCloseButton(CCanvas& c);

// Pictures: logos, illustrations, photos, overlays and the sample skins.
void TitleLogo(CCanvas& c);
void LoginLogo(CCanvas& c);
void InformationLogo(CCanvas& c);
void UpdateLogo(CCanvas& c);
void ThumbnailEffect(CCanvas& c);
void ProfileMask(CCanvas& c);
void ProfileGradient(CCanvas& c);
void FindFriends(CCanvas& c);
void NewChat(CCanvas& c);
void DefaultPhoto(CCanvas& c);
void DefaultFilePicture(CCanvas& c);
void DefaultGroupPhoto(CCanvas& c);
void ProfileDefaultPhoto(CCanvas& c);
// Paints one step of a looping animation. The catalogue's PaintLoadingFrame passes 12 as the
// number of frames, so frame runs from 0 to 11 there.
void LoadingFrame(CCanvas& c, int frame, int frames);
// The valid numbers are 0 to 6. The catalogue lists its samples and previews row by row, so
// raising this count alone adds no picture.
constexpr int kSampleSkinCount = 7;
void SampleSkin(CCanvas& c, int number);
// Takes the same numbers as SampleSkin, so that skin_pre3.png belongs to skin3.png; the catalogue
// asks for 70 by 70 here against 720 by 720 there.
void SampleSkinPreview(CCanvas& c, int number);
// The picture of the skin settings' guidance pop-up: a main window dressed in a sample skin.
void SkinHelpSample(CCanvas& c);

}  // namespace skinart
