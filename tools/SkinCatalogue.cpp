#include "tools/SkinCatalogue.h"

#include "tools/Canvas.h"
#include "tools/SkinArt.h"

using namespace skinart;

namespace {

template <int N>
void Sample(CCanvas& c) {
    SampleSkin(c, N);
}

template <int N>
void SamplePreview(CCanvas& c) {
    SampleSkinPreview(c, N);
}

}  // namespace

const std::vector<SkinPicture>& SkinPictures() {
    static const std::vector<SkinPicture> pictures = {
        // Window frame. The caption is 29 high and cut in three: columns 0-6, column 9 stretched, columns 11-17.
        // The bottom border: main windows 9 high (0-6, 8 stretched, 8-15), pop-ups 4 high (0-4, 6, 5-10).
        // Only the top-left pixel of the side image is used.
        {L"bg_top.png", 18, 29, CaptionTop},
        {L"bg_popup_top.png", 18, 29, PopupCaptionTop},
        {L"bg_bottom.png", 16, 9, BottomBorder},
        {L"bg_popup_bottom.png", 11, 4, PopupBottomBorder},
        {L"bg_list.png", 8, 8, SideBorder},
        // Caption buttons: 16 by 16 cells (normal, hot, pressed); the maximise strip adds restore normal, an
        // unused cell and restore hot/pressed.
        {L"common/btn_close.png", 48, 16, CloseButtonStrip},
        {L"common/btn_min.png", 48, 16, MinimiseButtonStrip},
        {L"common/btn_max.png", 96, 16, MaximiseButtonStrip},
        {L"transparent_adjustment_bar.png", 34, 3, SliderBar},
        {L"transparent_adjustment_n.png", 9, 9, SliderThumb},
        {L"bar.png", 2, 17, CaptionSeparator},
        // The title picture of skinned windows, drawn at its own size at (9, 10) of the caption.
        {L"common/icn_logo_69.png", 69, 15, TitleLogo},

        // Message-box and dialog text buttons: any size, from a 2-pixel border and a stretched centre column.
        {L"btn_02_n.png", 78, 29, TextButtonNormal},
        {L"btn_02_o.png", 78, 29, TextButtonHover},
        {L"btn_02_r.png", 78, 29, TextButtonPressed},
        {L"btn_03_n.png", 177, 33, TextButtonNormal},
        {L"btn_03_o.png", 177, 33, TextButtonHover},
        {L"btn_03_r.png", 177, 33, TextButtonPressed},
        {L"icon_information.png", 30, 30, InformationIcon},
        {L"icon_question.png", 30, 30, QuestionIcon},
        {L"icon_stop.png", 30, 30, StopIcon},
        // settings: the friend settings page's information buttons.
        {L"icon_etting_information.png", 15, 15, SmallInformationIcon},

        // Login view.
        {L"icn_logo_164.png", 156, 27, LoginLogo},
        {L"btn_login_n.png", 62, 63, LoginButtonNormal},
        {L"btn_login_o.png", 62, 63, LoginButtonHover},
        {L"btn_login_r.png", 62, 63, LoginButtonPressed},
        {L"btn_login_d.png", 62, 63, LoginButtonDisabled},
        {L"textfield_02_n.png", 246, 33, ComboNormal},
        {L"textfield_02_s.png", 246, 33, ComboHover},
        {L"icon_arrow_01_un.png", 11, 7, ComboArrowDown},
        {L"icon_arrow_01_top.png", 11, 7, ComboArrowUp},
        {L"icn_checkbox.png", 13, 13, CheckBox},
        {L"icn_check.png", 13, 13, CheckMark},
        {L"icn_check2.png", 9, 7, CheckMarkSmall},
        {L"icn_check_d.png", 13, 13, CheckBoxDisabled},
        {L"icn_help_n.png", 17, 17, HelpIcon},
        {L"icn_android_o.png", 12, 13, AndroidBadgeOn},
        {L"icn_android_n.png", 12, 13, AndroidBadgeOff},
        {L"icn_apple_o.png", 10, 13, AppleBadgeOn},
        {L"icn_apple_n.png", 10, 13, AppleBadgeOff},
        {L"icn_t_o.png", 12, 13, StoreBadgeOn},
        {L"icn_t_n.png", 12, 13, StoreBadgeOff},
        {L"bg_tooltip.png", 40, 28, TooltipBackground},

        // Main view: account strip (75 high), search strip (field 28 high), tabs (30 high), lists.
        {L"bg_me.png", 12, 75, AccountStrip},
        {L"btn_account.png", 30, 30, AccountButton},
        {L"thumbnail_effect_192.png", 192, 192, ThumbnailEffect},
        {L"textfield.png", 13, 28, SearchField},
        {L"icn_search.png", 15, 14, SearchIcon},
        {L"icn_search_close_n.png", 14, 14, SearchClearNormal},
        {L"icn_search_close_r.png", 14, 14, SearchClearActive},
        {L"icn_group_n.png", 34, 28, GroupAddNormal},
        {L"icn_group_r.png", 34, 28, GroupAddPressed},
        {L"tab_01_n_o.png", 13, 30, MainTabSelected},
        {L"tab_01_d.png", 13, 30, MainTabNormal},
        {L"group_close.png", 16, 16, GroupsCollapse},
        {L"group_open.png", 16, 16, GroupsExpand},
        {L"icn_index_fold_open_n.png", 11, 11, GroupOpen},
        {L"icn_index_fold_close_n.png", 11, 11, GroupClosed},
        {L"icn_index_close_n.png", 7, 7, GroupCloseButton},
        {L"icn_findfriends.png", 72, 64, FindFriends},
        {L"default_logo.png", 80, 72, NewChat},
        {L"icn_countmsg.png", 24, 17, UnreadBadge},
        {L"btn_hangout_man.png", 24, 24, HangoutMan},
        {L"btn_hangout_arrow.png", 8, 12, HangoutArrow},
        {L"room_list_photo_no_213.png", 213, 213, DefaultPhoto},
        {L"room_list_group_photo.png", 213, 213, DefaultGroupPhoto},
        {L"alarm_pop_navibut_left_n.png", 18, 18, NaviLeftNormal},
        {L"alarm_pop_navibut_left_p.png", 18, 18, NaviLeftPushed},
        {L"alarm_pop_navibut_right_n.png", 18, 18, NaviRightNormal},
        {L"alarm_pop_navibut_right_p.png", 18, 18, NaviRightPushed},

        // Friend search, invite list and profiles.
        {L"btn_01_search_n.png", 60, 22, SearchListButton},
        {L"icn_select_n.png", 20, 20, SelectNormal},
        {L"icn_select_02_n.png", 20, 20, SelectChecked},
        {L"thumbnail_mask_71.png", 76, 76, ProfileMask},
        {L"profile_gradient.png", 8, 35, ProfileGradient},
        {L"icn_friend_chat_n.png", 33, 33, FriendChatNormal},
        {L"icn_friend_chat_o.png", 33, 33, FriendChatHover},
        {L"icn_friend_chat_r.png", 33, 33, FriendChatPressed},
        {L"icn_profile_fav_off.png", 24, 23, FavouriteOff},
        {L"icn_profile_fav_on.png", 24, 23, FavouriteOn},
        // The friend profile's picture for friends without a photo, and what a click on it opens: a JPEG.
        {L"buddy_profile.jpg", 264, 250, ProfileDefaultPhoto},

        // Chat window: participant band (38 high), send button, emoticon and sticker tabs.
        {L"icn_profile_arrow_01_n.png", 12, 8, ParticipantArrowDownNormal},
        {L"icn_profile_arrow_01_o.png", 12, 8, ParticipantArrowDownHover},
        {L"icn_profile_arrow_02_n.png", 12, 8, ParticipantArrowUpNormal},
        {L"icn_profile_arrow_02_o.png", 12, 8, ParticipantArrowUpHover},
        {L"icn_chat_list_n.png", 26, 26, ParticipantOptionNormal},
        {L"icn_chat_list_r.png", 26, 26, ParticipantOptionHover},
        {L"icn_profile_arrow_03_n.png", 11, 17, StripArrowLeftNormal},
        {L"icn_profile_arrow_03_o.png", 11, 17, StripArrowLeftHover},
        {L"icn_profile_arrow_04_n.png", 11, 17, StripArrowRightNormal},
        {L"icn_profile_arrow_04_o.png", 11, 17, StripArrowRightHover},
        {L"btn_end_n_d.png", 56, 50, SendButton},
        // File bubbles: the transfer buttons under them and the picture shown until a thumbnail arrives.
        {L"btn_01_n.png", 50, 20, TransferButtonNormal},
        {L"btn_01_o.png", 50, 20, TransferButtonHover},
        {L"defult_image_file.png", 70, 70, DefaultFilePicture},
        // The tool strip's buttons: normal, pressed, hover, disabled.
        {L"icn_attachment_n.png", 22, 22, ChatToolPicture<ChatTool::Attachment, ToolState::Normal>},
        {L"icn_attachment_r.png", 22, 22, ChatToolPicture<ChatTool::Attachment, ToolState::Pressed>},
        {L"icn_attachment_o.png", 22, 22, ChatToolPicture<ChatTool::Attachment, ToolState::Hover>},
        {L"icn_attachment_d.png", 22, 22, ChatToolPicture<ChatTool::Attachment, ToolState::Disabled>},
        {L"icn_emoticon_n.png", 22, 22, ChatToolPicture<ChatTool::Emoticon, ToolState::Normal>},
        {L"icn_emoticon_r.png", 22, 22, ChatToolPicture<ChatTool::Emoticon, ToolState::Pressed>},
        {L"icn_emoticon_o.png", 22, 22, ChatToolPicture<ChatTool::Emoticon, ToolState::Hover>},
        {L"icn_emoticon_d.png", 22, 22, ChatToolPicture<ChatTool::Emoticon, ToolState::Disabled>},
        {L"icn_clipboard_n.png", 22, 22, ChatToolPicture<ChatTool::Clipboard, ToolState::Normal>},
        {L"icn_clipboard_r.png", 22, 22, ChatToolPicture<ChatTool::Clipboard, ToolState::Pressed>},
        {L"icn_clipboard_o.png", 22, 22, ChatToolPicture<ChatTool::Clipboard, ToolState::Hover>},
        {L"icn_clipboard_d.png", 22, 22, ChatToolPicture<ChatTool::Clipboard, ToolState::Disabled>},
        {L"icn_capture_n.png", 22, 22, ChatToolPicture<ChatTool::Capture, ToolState::Normal>},
        {L"icn_capture_r.png", 22, 22, ChatToolPicture<ChatTool::Capture, ToolState::Pressed>},
        {L"icn_capture_o.png", 22, 22, ChatToolPicture<ChatTool::Capture, ToolState::Hover>},
        {L"icn_capture_d.png", 22, 22, ChatToolPicture<ChatTool::Capture, ToolState::Disabled>},
        {L"emoticon_tab_bg.png", 14, 30, EmoticonTabStrip},
        {L"sticker_pack_add.png", 22, 22, StickerAddMore},
        {L"btn_sticker_arrow_l_n_o.png", 12, 9, StickerArrowLeft},
        {L"btn_sticker_arrow_r_n_o.png", 12, 9, StickerArrowRight},
        {L"btn_sticker_cancel_n.png", 12, 12, StickerCancelNormal},
        {L"btn_sticker_cancel_r.png", 12, 12, StickerCancelPressed},

        // Program information.
        {L"logo_122.png", 122, 21, InformationLogo},
        // updater: the logo of the update dialog.
        {L"logo_147.png", 147, 25, UpdateLogo},

        // Sample skins of the skin settings and their 70 by 70 previews.
        {L"skinsample/skin0.png", 720, 720, Sample<0>},
        {L"skinsample/skin1.png", 720, 720, Sample<1>},
        {L"skinsample/skin2.png", 720, 720, Sample<2>},
        {L"skinsample/skin3.png", 720, 720, Sample<3>},
        {L"skinsample/skin4.png", 720, 720, Sample<4>},
        {L"skinsample/skin5.png", 720, 720, Sample<5>},
        {L"skinsample/skin6.png", 720, 720, Sample<6>},
        {L"skinsample/skin_pre0.png", 70, 70, SamplePreview<0>},
        {L"skinsample/skin_pre1.png", 70, 70, SamplePreview<1>},
        {L"skinsample/skin_pre2.png", 70, 70, SamplePreview<2>},
        {L"skinsample/skin_pre3.png", 70, 70, SamplePreview<3>},
        {L"skinsample/skin_pre4.png", 70, 70, SamplePreview<4>},
        {L"skinsample/skin_pre5.png", 70, 70, SamplePreview<5>},
        {L"skinsample/skin_pre6.png", 70, 70, SamplePreview<6>},
        // The sample in the skin settings' guidance pop-up.
        {L"sample.png", 282, 250, SkinHelpSample},
    };
    return pictures;
}

void PaintLoadingFrame(CCanvas& canvas, int frame) {
    LoadingFrame(canvas, frame, kLoadingAnimationFrames);
}
