// The default skin in the build's install folder: every picture the resource manager and the skinned windows read,
// with the sizes and cell counts they lay out by.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

#include "platform/gdiplus/Gdiplus.h"
#include "tests/tools/InstallFolder.h"

using namespace Gdiplus;

namespace {

// Owns one decoded picture. The unique_ptr makes it movable but not copyable, so tests hold it by
// value or pass a pointer to it.
struct Loaded {
    std::unique_ptr<Bitmap> image;
    // The order matters: a null pointer stops the test before the status or the width is read
    // through it. The enum value needs its Gdiplus:: prefix here because a plain Ok inside this
    // struct names the method itself.
    bool Ok() const { return image && image->GetLastStatus() == Gdiplus::Ok && image->GetWidth() > 0; }
    // Width and Height dereference the picture without a check, so call them only after Ok() has
    // returned true. The cast to int lets the results be compared with the signed sizes in the
    // tables and used in int loops.
    int Width() const { return int(image->GetWidth()); }
    int Height() const { return int(image->GetHeight()); }
};

// Takes a path relative to the skin folder, such as "common/btn_close.png". A file that can't be
// read still gives back a Loaded, and the failure shows up only through Ok(). The path is widened
// character by character, so the install root and the file name must both be plain ASCII.
Loaded LoadSkin(const std::string& file) {
    return {std::make_unique<Bitmap>(WideAscii(InstallPath("skin/" + file)).c_str(), FALSE)};
}

// The resource manager's 90 keys and their files, in its order.
struct KeyFile {
    const char* key;
    const char* file;
};
// Two keys may name the same file: "frame.main.title" and "title.img" both use
// common/icn_logo_69.png. A new row also needs the count of 90 in the first test raised.
const KeyFile kResourceImages[] = {
    {"main.account.btn", "btn_account.png"},
    {"main.account.bg", "bg_me.png"},
    {"profile.thumbnail.effect", "thumbnail_effect_192.png"},
    {"navi.left.normal", "alarm_pop_navibut_left_n.png"},
    {"navi.left.push", "alarm_pop_navibut_left_p.png"},
    {"navi.right.normal", "alarm_pop_navibut_right_n.png"},
    {"navi.right.push", "alarm_pop_navibut_right_p.png"},
    {"emoticon.tab.bg", "emoticon_tab_bg.png"},
    {"frame.main.title", "common/icn_logo_69.png"},
    {"frame.close.bt", "common/btn_close.png"},
    {"frame.min.bt", "common/btn_min.png"},
    {"frame.max.bt", "common/btn_max.png"},
    {"sticker.add.more", "sticker_pack_add.png"},
    {"main.groupclose.bt", "group_close.png"},
    {"main.groupopen.bt", "group_open.png"},
    {"login.logo.img", "icn_logo_164.png"},
    {"login.login.noraml.but", "btn_login_n.png"},
    {"login.login.over.but", "btn_login_o.png"},
    {"login.login.down.but", "btn_login_r.png"},
    {"login.login.dis.but", "btn_login_d.png"},
    {"login.checkbox.bt", "icn_checkbox.png"},
    {"login.checkbox.check", "icn_check.png"},
    {"login.checkbox.check2", "icn_check2.png"},
    {"login.pclogin.btn", "icn_help_n.png"},
    {"login.android.enable", "icn_android_o.png"},
    {"login.android.disable", "icn_android_n.png"},
    {"login.apple.enable", "icn_apple_o.png"},
    {"login.apple.disable", "icn_apple_n.png"},
    {"login.tstore.enable", "icn_t_o.png"},
    {"login.tstore.disable", "icn_t_n.png"},
    {"login.tooltip.bg", "bg_tooltip.png"},
    {"title.img", "common/icn_logo_69.png"},
    {"myprofile.mask", "thumbnail_mask_71.png"},
    {"buddyList.nofind.icon", "icn_findfriends.png"},
    {"buddyList.hangout_man", "btn_hangout_man.png"},
    {"buddyList.hangout_arrow", "btn_hangout_arrow.png"},
    {"myprofile.normal.but", "btn_02_n.png"},
    {"myprofile.over.but", "btn_02_o.png"},
    {"myprofile.down.but", "btn_02_r.png"},
    {"frame.bottom", "bg_bottom.png"},
    {"frame.popup.bottom", "bg_popup_bottom.png"},
    {"frame.left.right", "bg_list.png"},
    {"frame.top", "bg_top.png"},
    {"frame.popup.top", "bg_popup_top.png"},
    {"chat.participant.arrow01.normal.but", "icn_profile_arrow_01_n.png"},
    {"chat.participant.arrow01.over.but", "icn_profile_arrow_01_o.png"},
    {"chat.participant.arrow02.normal.but", "icn_profile_arrow_02_n.png"},
    {"chat.participant.arrow02.over.but", "icn_profile_arrow_02_o.png"},
    {"chat.participant.option.normal.but", "icn_chat_list_n.png"},
    {"chat.participant.option.over.but", "icn_chat_list_r.png"},
    {"frame.Slider.bar", "transparent_adjustment_bar.png"},
    {"frame.slider.Thumb", "transparent_adjustment_n.png"},
    {"frame.separator.bar", "bar.png"},
    {"buddyprofile.chat.nor", "icn_friend_chat_n.png"},
    {"buddyprofile.chat.over", "icn_friend_chat_o.png"},
    {"buddyprofile.chat.down", "icn_friend_chat_r.png"},
    {"buddyprofile.fav.off", "icn_profile_fav_off.png"},
    {"buddyprofile.fav.on", "icn_profile_fav_on.png"},
    {"infor.infor.msg", "icon_information.png"},
    {"infor.question.msg", "icon_question.png"},
    {"infor.stop.msg", "icon_stop.png"},
    {"sticker.navi.left", "btn_sticker_arrow_l_n_o.png"},
    {"sticker.navi.right", "btn_sticker_arrow_r_n_o.png"},
    {"chatlist_btn_newchatting", "default_logo.png"},
    {"login.loading", "ico_loading.gif"},
    {"buddysearch.groupadd.normal", "icn_group_n.png"},
    {"buddysearch.groupadd.down", "icn_group_r.png"},
    {"buddysearch.search.normal", "icn_search.png"},
    {"buddysearch.reset.active", "icn_search_close_r.png"},
    {"buddysearch.reset.normal", "icn_search_close_n.png"},
    {"login.combo.normal", "textfield_02_n.png"},
    {"login.combo.over", "textfield_02_s.png"},
    {"login.comboarrow.normal", "icon_arrow_01_un.png"},
    {"login.comboarrow.over", "icon_arrow_01_top.png"},
    {"main.tab.select", "tab_01_n_o.png"},
    {"main.tab.noselect", "tab_01_d.png"},
    {"main.textsearch", "textfield.png"},
    {"pcinfor.bi", "logo_122.png"},
    {"check.disable", "icn_check_d.png"},
    {"chat.send.but", "btn_end_n_d.png"},
    {"buddyprofile.gra", "profile_gradient.png"},
    {"buddyprofile.ThumbBuddyImage", "room_list_photo_no_213.png"},
    {"buddyprofile.RoomThumbBuddyImage", "room_list_group_photo.png"},
    {"buddyAddList.BtnNormal", "btn_01_search_n.png"},
    {"buddyInviteList.CheckNormal", "icn_select_n.png"},
    {"buddyInviteList.CheckSelect", "icn_select_02_n.png"},
    {"ChatList.countmsg", "icn_countmsg.png"},
    {"GroupList.GroupOn", "icn_index_fold_open_n.png"},
    {"GroupList.GroupOff", "icn_index_fold_close_n.png"},
    {"GroupList.GroupClose", "icn_index_close_n.png"},
};

// Pictures that the windows read directly by file name rather than through a key.
const char* const kDirectFiles[] = {
    "btn_02_n.png",
    "btn_02_r.png",
    "btn_02_o.png",
    "btn_03_n.png",
    "btn_03_r.png",
    "btn_03_o.png",
    "room_list_photo_no_213.png",
    "icn_profile_arrow_03_n.png",  // the participant strip's slide arrows
    "icn_profile_arrow_03_o.png",
    "icn_profile_arrow_04_n.png",
    "icn_profile_arrow_04_o.png",
};

}  // namespace

// Merges the files of both tables, then loads each one and searches it for a pixel that isn't
// fully transparent.
TEST(SkinFiles, EveryResourceImageAndDirectFile_LoadsWithVisiblePixels) {
    // Catches a row that is dropped or added by accident, which the loop below would not notice.
    ASSERT_EQ(std::size(kResourceImages), 90u);
    // The set removes repeats, so a picture named more than once, such as btn_02_n.png, which is
    // in both tables, is loaded and scanned a single time.
    std::set<std::string> files;
    for (const KeyFile& row : kResourceImages)
        files.insert(row.file);
    for (const char* file : kDirectFiles)
        files.insert(file);
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        Loaded loaded = LoadSkin(file);
        // Must stop the test on failure, because the scan below reads the size and the pixels
        // through the pointer. The files after a failing one are then not tried in that run.
        ASSERT_TRUE(loaded.Ok());
        // A picture that loads but shows nothing would make its window look broken without any error.
        Bitmap* bitmap = loaded.image.get();
        bool visible = false;
        // Both loop conditions test visible, so the first hit ends the whole scan. A picture with
        // an opaque top-left corner costs one pixel read; only a blank one is read to its end.
        for (int y = 0; y < loaded.Height() && !visible; ++y) {
            for (int x = 0; x < loaded.Width() && !visible; ++x) {
                Color c;
                bitmap->GetPixel(x, y, &c);
                // Any alpha above zero counts, so a very faint shadow or gradient passes as
                // visible.
                visible = c.GetA() > 0;
            }
        }
        // An expectation rather than an assertion, so one blank picture is reported and the
        // remaining files are still checked.
        EXPECT_TRUE(visible);
    }
}

// Sizes the windows lay out by. 0 means "any"; minimum widths are for pictures cut into slices.
TEST(SkinFiles, PicturesHaveTheSizesTheWindowsLayOutBy) {
    struct Case {
        const char* file;
        int width;
        int height;
        // For a sliced picture this is the last column read plus one: the caption's right slice
        // ends at column 17, so it needs 18. Where the middle is stretched it is the sum of the
        // parts, as in 4 + 5 + 4 = 13 for textfield.png.
        int minWidth;
    };
    const Case cases[] = {
        {"bg_top.png", 0, 29, 18},  // caption: columns 0-6, 9, 11-17
        {"bg_popup_top.png", 0, 29, 18},
        {"bg_bottom.png", 0, 9, 16},        // main bottom border: 0-6, 8, 8-15
        {"bg_popup_bottom.png", 0, 4, 11},  // pop-up bottom border: 0-4, 6, 5-10
        {"transparent_adjustment_bar.png", 34, 3, 0},
        {"transparent_adjustment_n.png", 9, 9, 0},
        {"icon_information.png", 30, 30, 0},
        {"icon_question.png", 30, 30, 0},
        {"icon_stop.png", 30, 30, 0},
        {"icon_etting_information.png", 15, 15, 0},  // the friend settings page's information buttons
        {"btn_02_n.png", 78, 29, 0},                 // the message box's buttons, shown unstretched
        {"btn_02_o.png", 78, 29, 0},
        {"btn_02_r.png", 78, 29, 0},
        {"btn_sticker_arrow_l_n_o.png", 12, 9, 0},  // two 6 by 9 cells
        {"btn_sticker_arrow_r_n_o.png", 12, 9, 0},
        {"emoticon_tab_bg.png", 14, 30, 0},  // two tabs of 3 + 1 + 3 columns
        {"textfield.png", 0, 28, 13},        // 4 + 5 stretched + 4 columns
        {"tab_01_n_o.png", 0, 0, 13},
        {"tab_01_d.png", 0, 0, 13},
        {"icn_countmsg.png", 0, 0, 18},  // 9 + stretched + 9 columns
        {"bg_me.png", 0, 0, 10},
        {"btn_account.png", 30, 30, 0},
        {"icn_logo_164.png", 156, 27, 0},  // fills 156 by 27 on the login view
        {"logo_122.png", 0, 21, 0},        // drawn 21 high
        {"icn_group_r.png", 34, 28, 0},
        {"icn_search.png", 15, 14, 0},
        {"icn_search_close_n.png", 14, 14, 0},
        {"icn_checkbox.png", 13, 13, 0},
        {"icn_check.png", 13, 13, 0},
        {"icn_friend_chat_n.png", 33, 33, 0},
        {"ico_loading.gif", 23, 23, 0},
        {"btn_end_n_d.png", 56, 50, 0},
        {"thumbnail_mask_71.png", 76, 76, 0},
        {"icn_profile_arrow_03_n.png", 11, 17, 0},  // the strip's arrow buttons are made 11 by 17
        {"icn_profile_arrow_04_n.png", 11, 17, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        Loaded loaded = LoadSkin(c.file);
        ASSERT_TRUE(loaded.Ok());
        // Zero skips the exact comparison. For bg_top.png, with 0, 29 and 18, the width is free
        // here, the height must be 29, and the last check still demands at least 18 columns.
        if (c.width) {
            EXPECT_EQ(loaded.Width(), c.width);
        }
        if (c.height) {
            EXPECT_EQ(loaded.Height(), c.height);
        }
        // Needs no test for zero, since a width is at least 0 anyway.
        EXPECT_GE(loaded.Width(), c.minWidth);
    }
}

// The caption buttons share one cell size, a third of the close strip; the maximise strip holds six cells.
TEST(SkinFiles, CaptionButtonStripsHaveTheirCellCounts) {
    Loaded close = LoadSkin("common/btn_close.png");
    Loaded minimise = LoadSkin("common/btn_min.png");
    Loaded maximise = LoadSkin("common/btn_max.png");
    // All three strips must have loaded before any size is read, because the cell size taken from
    // the close strip is the measure for the other two.
    ASSERT_TRUE(close.Ok() && minimise.Ok() && maximise.Ok());
    const int cell = close.Width() / 3;
    // The division above rounds down, so multiplying back exposes leftover columns: a strip 50
    // wide would give a cell of 16 and 3 * 16 = 48, not 50.
    EXPECT_EQ(close.Width(), 3 * cell);
    EXPECT_EQ(cell, close.Height());  // square cells: the preview overlay sizes them by the height
    // Fixes the absolute size as well as the proportions: the close and minimise strips come to 48
    // by 16 and the maximise strip to 96 by 16.
    EXPECT_EQ(cell, 16);
    EXPECT_EQ(minimise.Width(), 3 * cell);
    EXPECT_EQ(minimise.Height(), close.Height());
    EXPECT_EQ(maximise.Width(), 6 * cell);
    EXPECT_EQ(maximise.Height(), close.Height());
    // Every cell the frame draws shows something.
    struct Strip {
        // A pointer, because Loaded can't be copied into the list below. The three pictures are
        // locals of the test and outlive the loop.
        Loaded* loaded;
        int cells;
    };
    for (Strip strip : {Strip{&close, 3}, Strip{&minimise, 3}, Strip{&maximise, 6}}) {
        Bitmap* bitmap = strip.loaded->image.get();
        for (int n = 0; n < strip.cells; ++n) {
            // Counted afresh for each cell, so a well-filled cell can't hide an empty neighbour.
            int opaque = 0;
            for (int y = 0; y < cell; ++y) {
                for (int x = 0; x < cell; ++x) {
                    Color c;
                    // Cells lie side by side, so cell n starts at column n * cell: with 16-pixel
                    // cells, x = 5 in cell 2 is column 37.
                    bitmap->GetPixel(n * cell + x, y, &c);
                    // The comparison adds 1 or 0. Only pixels more than half opaque count, so a
                    // faint haze doesn't pass for a drawn symbol.
                    opaque += c.GetA() > 128;
                }
            }
            // At least 7 of a cell's 256 pixels must be solid, which leaves room for a thin line
            // such as a minimise bar.
            EXPECT_GT(opaque, 6) << "cell " << n;
        }
    }
}

// The skin settings offer seven sample pictures, each with a 70 by 70 preview; the recent-skins list takes the
// sample's number from the fifth character of its file name.
TEST(SkinFiles, SampleSkinsAndPreviewsExist) {
    // The numbers must stay single digits, since the check below reads just one character of the
    // name.
    for (int n = 0; n < 7; ++n) {
        SCOPED_TRACE(n);
        std::string name = "skin" + std::to_string(n) + ".png";
        // Index 4 is the fifth character: for "skin3.png" it is '3', and '3' - '0' gives 3. A
        // longer or shorter prefix would move the digit and break this.
        EXPECT_EQ(name[4] - '0', n);
        Loaded sample = LoadSkin("skinsample/" + name);
        ASSERT_TRUE(sample.Ok());
        // Large enough to lie under a whole window: the caption and every dialog read it from the top-left.
        EXPECT_GE(sample.Width(), 640);
        EXPECT_GE(sample.Height(), 640);
        Loaded preview = LoadSkin("skinsample/skin_pre" + std::to_string(n) + ".png");
        ASSERT_TRUE(preview.Ok());
        EXPECT_EQ(preview.Width(), 70);
        EXPECT_EQ(preview.Height(), 70);
    }
}

// Checks the animation in two ways: the frame delays stored in the file's metadata, then the
// pixels of each frame compared with one another.
TEST(SkinFiles, LoadingAnimationIsAnAnimatedGifWithDelays) {
    Loaded gif = LoadSkin("ico_loading.gif");
    ASSERT_TRUE(gif.Ok());
    // Exactly one dimension is required because the next call fills a single GUID, which then
    // selects the frames throughout the test.
    ASSERT_EQ(gif.image->GetFrameDimensionsCount(), 1u);
    GUID dimension;
    gif.image->GetFrameDimensionsList(&dimension, 1);
    const UINT frames = gif.image->GetFrameCount(&dimension);
    EXPECT_GE(frames, 8u);
    // The size covers the PropertyItem header together with its data, and 0 means that the file
    // carries no delays.
    UINT size = gif.image->GetPropertyItemSize(PropertyTagFrameDelay);
    ASSERT_GT(size, 0u);
    // The item's value pointer leads into this same buffer, so the buffer must stay alive and
    // unresized while the delays are read.
    std::vector<unsigned char> buffer(size);
    auto* item = reinterpret_cast<PropertyItem*>(buffer.data());
    ASSERT_EQ(gif.image->GetPropertyItem(PropertyTagFrameDelay, size, item), Ok);
    // One 4-byte delay per frame, so 8 frames give 32 bytes. This must hold before the loop below,
    // which indexes the delays by frame number.
    ASSERT_EQ(item->length, frames * 4);
    // Delays are in hundredths of a second, so the minimum of 5 means 50 ms a frame.
    const auto* delays = static_cast<const LONG*>(item->value);
    for (UINT i = 0; i < frames; ++i)
        EXPECT_GE(delays[i], 5) << "frame " << i;  // at most 20 steps a second
    // The frames differ: the animation moves.
    Bitmap* bitmap = gif.image.get();
    // Holds whole frames as pixel lists, so two frames count as one only if they match in every
    // pixel.
    std::set<std::vector<ARGB>> distinct;
    for (UINT i = 0; i < frames; ++i) {
        // Selecting a frame changes what GetPixel returns. The bitmap pointer refers to this same
        // object, so the selection has to come before the pixel loops.
        gif.image->SelectActiveFrame(&dimension, i);
        std::vector<ARGB> pixels;
        for (int y = 0; y < gif.Height(); ++y) {
            for (int x = 0; x < gif.Width(); ++x) {
                Color c;
                bitmap->GetPixel(x, y, &c);
                pixels.push_back(c.GetValue());
            }
        }
        distinct.insert(pixels);
    }
    // A repeat anywhere lowers the count, not just between neighbours: 8 frames with one duplicate
    // would leave 7 entries.
    EXPECT_EQ(distinct.size(), frames);
}
