/*
 * Lends out fonts and skin images by text key, using three constant tables that say how each
 * object is made. Load builds all the GDI+ fonts at once; GetFont and GetImage build their objects
 * on the first request and cache them in maps, holding the mutex from lookup to insertion. The
 * loaded flag gates that lazy work, so before Load and after Release a GDI font request gives null
 * and an image request gives the fallback image. The maps own what they hold, so a pointer handed
 * out is dead once Release has run.
 */
#include "ui/ResManager.h"

#include "core/ImageUtils.h"
#include "core/VorbelApp.h"

namespace {

// The height goes to CreateFont unchanged. A positive value there asks for a cell height, internal
// leading included, and not for a character height. The weight is on GDI's scale, where 400 is
// normal and 700 is bold.
struct GdiFontRow {
    const wchar_t* key;
    const wchar_t* face;
    int weight;
    int height;
};

// The GDI fonts: no "gulim.16", no "dotum.9", no underline font, no "dotum.bold.13" to "dotum.bold.15", no Arial.
const GdiFontRow kGdiFonts[] = {
    {L"gulim.8", L"gulim", 400, 8},        {L"gulim.9", L"gulim", 400, 9},        {L"gulim.10", L"gulim", 400, 10},
    {L"gulim.11", L"gulim", 400, 11},      {L"gulim.12", L"gulim", 400, 12},      {L"gulim.13", L"gulim", 400, 13},
    {L"gulim.14", L"gulim", 400, 14},      {L"gulim.15", L"gulim", 400, 15},      {L"gulim.bold.9", L"gulim", 700, 9},
    {L"gulim.bold.10", L"gulim", 700, 10}, {L"gulim.bold.11", L"gulim", 700, 11}, {L"gulim.bold.12", L"gulim", 700, 12},
    {L"gulim.bold.13", L"gulim", 700, 13}, {L"gulim.bold.14", L"gulim", 700, 14}, {L"gulim.bold.15", L"gulim", 700, 15},
    {L"dotum.8", L"dotum", 400, 8},        {L"dotum.10", L"dotum", 400, 10},      {L"dotum.11", L"dotum", 400, 11},
    {L"dotum.12", L"dotum", 400, 12},      {L"dotum.13", L"dotum", 400, 13},      {L"dotum.14", L"dotum", 400, 14},
    {L"dotum.15", L"dotum", 400, 15},      {L"dotum.bold.10", L"dotum", 700, 10}, {L"dotum.bold.11", L"dotum", 700, 11},
    {L"dotum.bold.12", L"dotum", 700, 12}, {L"dotum.bold.17", L"dotum", 700, 17},
};

// The unit decides how the size is read, so equal numbers need not give equal fonts: at 96 dpi, 8
// points are about 10.7 pixels, while 8 in pixels stays 8.
struct GdipFontRow {
    const wchar_t* key;
    const wchar_t* family;
    int style;
    float size;
    Gdiplus::Unit unit;
};

// Kept as int because the Font constructor takes its style as an int of flag bits.
constexpr int kRegular = Gdiplus::FontStyleRegular;
constexpr int kBold = Gdiplus::FontStyleBold;
constexpr int kUnderline = Gdiplus::FontStyleUnderline;
constexpr Gdiplus::Unit kPixel = Gdiplus::UnitPixel;

// The GDI+ fonts, all in pixels except "dotum.8", which is in points.
const GdipFontRow kGdipFonts[] = {
    {L"gulim.8", L"gulim", kRegular, 8, kPixel},
    {L"gulim.9", L"gulim", kRegular, 9, kPixel},
    {L"gulim.10", L"gulim", kRegular, 10, kPixel},
    {L"gulim.11", L"gulim", kRegular, 11, kPixel},
    {L"gulim.12", L"gulim", kRegular, 12, kPixel},
    {L"gulim.13", L"gulim", kRegular, 13, kPixel},
    {L"gulim.14", L"gulim", kRegular, 14, kPixel},
    {L"gulim.15", L"gulim", kRegular, 15, kPixel},
    {L"gulim.16", L"gulim", kRegular, 16, kPixel},
    {L"gulim.bold.9", L"gulim", kBold, 9, kPixel},
    {L"gulim.bold.10", L"gulim", kBold, 10, kPixel},
    {L"gulim.bold.11", L"gulim", kBold, 11, kPixel},
    {L"gulim.bold.12", L"gulim", kBold, 12, kPixel},
    {L"gulim.bold.13", L"gulim", kBold, 13, kPixel},
    {L"gulim.bold.14", L"gulim", kBold, 14, kPixel},
    {L"gulim.bold.15", L"gulim", kBold, 15, kPixel},
    {L"dotum.8", L"dotum", kRegular, 8, Gdiplus::UnitPoint},
    {L"dotum.9", L"dotum", kRegular, 9, kPixel},
    {L"dotum.10", L"dotum", kRegular, 10, kPixel},
    {L"dotum.11", L"dotum", kRegular, 11, kPixel},
    {L"dotum.underline.11", L"dotum", kUnderline, 11, kPixel},
    {L"dotum.12", L"dotum", kRegular, 12, kPixel},
    {L"dotum.13", L"dotum", kRegular, 13, kPixel},
    {L"dotum.14", L"dotum", kRegular, 14, kPixel},
    {L"dotum.15", L"dotum", kRegular, 15, kPixel},
    {L"dotum.bold.10", L"dotum", kBold, 10, kPixel},
    {L"dotum.bold.11", L"dotum", kBold, 11, kPixel},
    {L"dotum.bold.12", L"dotum", kBold, 12, kPixel},
    {L"dotum.bold.13", L"dotum", kBold, 13, kPixel},
    {L"dotum.bold.14", L"dotum", kBold, 14, kPixel},
    {L"dotum.bold.15", L"dotum", kBold, 15, kPixel},
    {L"dotum.bold.17", L"dotum", kBold, 17, kPixel},
    {L"Arial.9", L"Arial", kRegular, 9, kPixel},
    {L"Arial.12", L"Arial", kRegular, 12, kPixel},
    {L"Arial.bold.12", L"Arial", kBold, 12, kPixel},
};

// A row that leaves out the last member gets false, so the image is kept at its own size. Only
// rows that say true are shrunk after reading.
struct ImageRow {
    const wchar_t* key;
    const wchar_t* file;  // relative to the skin folder
    bool scaledTo45 = false;
};

// Keys are compared exactly, case included, so "frame.Slider.bar" and "frame.slider.Thumb" must be
// asked for as written here. Two keys may name one file, as "frame.main.title" and "title.img" do;
// each then gets an image object of its own, because the cache goes by key and not by file.
const ImageRow kImages[] = {
    {L"main.account.btn", L"btn_account.png"},
    {L"main.account.bg", L"bg_me.png"},
    {L"profile.thumbnail.effect", L"thumbnail_effect_192.png"},
    {L"navi.left.normal", L"alarm_pop_navibut_left_n.png"},
    {L"navi.left.push", L"alarm_pop_navibut_left_p.png"},
    {L"navi.right.normal", L"alarm_pop_navibut_right_n.png"},
    {L"navi.right.push", L"alarm_pop_navibut_right_p.png"},
    {L"emoticon.tab.bg", L"emoticon_tab_bg.png"},
    {L"frame.main.title", L"common/icn_logo_69.png"},
    {L"frame.close.bt", L"common/btn_close.png"},
    {L"frame.min.bt", L"common/btn_min.png"},
    {L"frame.max.bt", L"common/btn_max.png"},
    {L"sticker.add.more", L"sticker_pack_add.png"},
    {L"main.groupclose.bt", L"group_close.png"},
    {L"main.groupopen.bt", L"group_open.png"},
    {L"login.logo.img", L"icn_logo_164.png"},
    {L"login.login.noraml.but", L"btn_login_n.png"},
    {L"login.login.over.but", L"btn_login_o.png"},
    {L"login.login.down.but", L"btn_login_r.png"},
    {L"login.login.dis.but", L"btn_login_d.png"},
    {L"login.checkbox.bt", L"icn_checkbox.png"},
    {L"login.checkbox.check", L"icn_check.png"},
    {L"login.checkbox.check2", L"icn_check2.png"},
    {L"login.pclogin.btn", L"icn_help_n.png"},
    {L"login.android.enable", L"icn_android_o.png"},
    {L"login.android.disable", L"icn_android_n.png"},
    {L"login.apple.enable", L"icn_apple_o.png"},
    {L"login.apple.disable", L"icn_apple_n.png"},
    {L"login.tstore.enable", L"icn_t_o.png"},
    {L"login.tstore.disable", L"icn_t_n.png"},
    {L"login.tooltip.bg", L"bg_tooltip.png"},
    {L"title.img", L"common/icn_logo_69.png"},
    {L"myprofile.mask", L"thumbnail_mask_71.png"},
    {L"buddyList.nofind.icon", L"icn_findfriends.png"},
    {L"buddyList.hangout_man", L"btn_hangout_man.png"},
    {L"buddyList.hangout_arrow", L"btn_hangout_arrow.png"},
    {L"myprofile.normal.but", L"btn_02_n.png"},
    {L"myprofile.over.but", L"btn_02_o.png"},
    {L"myprofile.down.but", L"btn_02_r.png"},
    {L"frame.bottom", L"bg_bottom.png"},
    {L"frame.popup.bottom", L"bg_popup_bottom.png"},
    {L"frame.left.right", L"bg_list.png"},
    {L"frame.top", L"bg_top.png"},
    {L"frame.popup.top", L"bg_popup_top.png"},
    {L"chat.participant.arrow01.normal.but", L"icn_profile_arrow_01_n.png"},
    {L"chat.participant.arrow01.over.but", L"icn_profile_arrow_01_o.png"},
    {L"chat.participant.arrow02.normal.but", L"icn_profile_arrow_02_n.png"},
    {L"chat.participant.arrow02.over.but", L"icn_profile_arrow_02_o.png"},
    {L"chat.participant.option.normal.but", L"icn_chat_list_n.png"},
    {L"chat.participant.option.over.but", L"icn_chat_list_r.png"},
    {L"frame.Slider.bar", L"transparent_adjustment_bar.png"},
    {L"frame.slider.Thumb", L"transparent_adjustment_n.png"},
    {L"frame.separator.bar", L"bar.png"},
    {L"buddyprofile.chat.nor", L"icn_friend_chat_n.png"},
    {L"buddyprofile.chat.over", L"icn_friend_chat_o.png"},
    {L"buddyprofile.chat.down", L"icn_friend_chat_r.png"},
    {L"buddyprofile.fav.off", L"icn_profile_fav_off.png"},
    {L"buddyprofile.fav.on", L"icn_profile_fav_on.png"},
    {L"infor.infor.msg", L"icon_information.png"},
    {L"infor.question.msg", L"icon_question.png"},
    {L"infor.stop.msg", L"icon_stop.png"},
    {L"sticker.navi.left", L"btn_sticker_arrow_l_n_o.png"},
    {L"sticker.navi.right", L"btn_sticker_arrow_r_n_o.png"},
    {L"chatlist_btn_newchatting", L"default_logo.png"},
    {L"login.loading", L"ico_loading.gif"},
    {L"buddysearch.groupadd.normal", L"icn_group_n.png"},
    {L"buddysearch.groupadd.down", L"icn_group_r.png"},
    {L"buddysearch.search.normal", L"icn_search.png"},
    {L"buddysearch.reset.active", L"icn_search_close_r.png"},
    {L"buddysearch.reset.normal", L"icn_search_close_n.png"},
    {L"login.combo.normal", L"textfield_02_n.png"},
    {L"login.combo.over", L"textfield_02_s.png"},
    {L"login.comboarrow.normal", L"icon_arrow_01_un.png"},
    {L"login.comboarrow.over", L"icon_arrow_01_top.png"},
    {L"main.tab.select", L"tab_01_n_o.png"},
    {L"main.tab.noselect", L"tab_01_d.png"},
    {L"main.textsearch", L"textfield.png"},
    {L"pcinfor.bi", L"logo_122.png"},
    {L"check.disable", L"icn_check_d.png"},
    {L"chat.send.but", L"btn_end_n_d.png"},
    {L"buddyprofile.gra", L"profile_gradient.png"},
    {L"buddyprofile.ThumbBuddyImage", L"room_list_photo_no_213.png", true},
    {L"buddyprofile.RoomThumbBuddyImage", L"room_list_group_photo.png", true},
    {L"buddyAddList.BtnNormal", L"btn_01_search_n.png"},
    {L"buddyInviteList.CheckNormal", L"icn_select_n.png"},
    {L"buddyInviteList.CheckSelect", L"icn_select_02_n.png"},
    {L"ChatList.countmsg", L"icn_countmsg.png"},
    {L"GroupList.GroupOn", L"icn_index_fold_open_n.png"},
    {L"GroupList.GroupOff", L"icn_index_fold_close_n.png"},
    {L"GroupList.GroupClose", L"icn_index_close_n.png"},
};

// This key must stay in kGdiFonts, since GetFont uses the fallback row without checking that it
// was found. It must stay in kGdipFonts too, or unknown GDI+ keys would yield null.
const wchar_t kFallbackFontKey[] = L"dotum.11";

// Compares the text and not the pointers, row by row. The row returned lies in a constant table,
// so it stays valid for the whole run and its key can be used without copying.
const GdiFontRow* FindGdiFontRow(const std::wstring& key) {
    for (const GdiFontRow& row : kGdiFonts) {
        if (key == row.key)
            return &row;
    }
    return nullptr;
}

// Works like FindGdiFontRow, but null is a normal answer here: GetImage turns it into the fallback
// image.
const ImageRow* FindImageRow(const std::wstring& key) {
    for (const ImageRow& row : kImages) {
        if (key == row.key)
            return &row;
    }
    return nullptr;
}

// An unreadable file still gives its key an object, one that failed and draws nothing; the two scaled keys get
// null instead.
Gdiplus::Image* ReadImage(const CString& skinFolder, const ImageRow& row) {
    // The constructor cannot report a failure, so the status has to be asked for afterwards. GDI+
    // keeps a file open as long as the image made from it lives, so an unscaled image holds its
    // file until Release.
    auto* image = new Gdiplus::Image(skinFolder + row.file, FALSE);
    if (!row.scaledTo45)
        return image;
    // The status is checked first so that a failed image is never scaled. The full-size image is
    // deleted on either path, and only the scaled bitmap is passed on.
    Gdiplus::Bitmap* scaled = image->GetLastStatus() == Gdiplus::Ok ? ScaleImageToFit(image, 45, 45) : nullptr;
    delete image;
    return scaled;
}

}  // namespace

// The fallback image is made from an empty file name on purpose: it holds no picture and draws nothing.
CResManager::CResManager() : m_fallbackImage(L"") {}

// The maps hold raw pointers, which their own destructors do not delete; freeing those objects is
// the work of Release.
CResManager::~CResManager() = default;

CResManager* CResManager::GetInstance() {
    // Built on the first call, which the language makes safe against two threads arriving
    // together. The constructor creates a GDI+ image, so GDI+ must be started before anything
    // calls this.
    static CResManager instance;
    return &instance;
}

// The three static getters are shorthand for the member functions of the single instance and
// follow the same rules for unknown keys.
CFont* CResManager::GetGlobalFont(LPCWSTR key) {
    return GetInstance()->GetFont(key);
}
Gdiplus::Font* CResManager::GetGlobalGdipFont(LPCWSTR key) {
    return GetInstance()->GetGdipFont(key);
}
Gdiplus::Image* CResManager::GetGlobalImage(LPCWSTR key) {
    return GetInstance()->GetImage(key);
}

CFont* CResManager::GetFont(LPCWSTR key) {
    // Held until the new font is in the map, so two threads asking for the same key get one font
    // instead of each making its own.
    std::lock_guard<std::mutex> hold(m_lazyLock);
    if (!m_bLoaded)
        return nullptr;
    // A std::wstring cannot be built from a null pointer, so a null key is replaced before the
    // search. A key that matches no row ends at the fallback row.
    const GdiFontRow* row = FindGdiFontRow(key ? key : L"");
    if (!row)
        row = FindGdiFontRow(kFallbackFontKey);
    // The cache goes by the row's key and not by the requested one, so all unknown keys share one
    // font. A request for "dotum.9", which the GDI table lacks, finds or makes the entry
    // "dotum.11".
    if (auto it = m_fonts.find(row->key); it != m_fonts.end())
        return it->second;
    // Making a GDI font measures it, which loads the face: only the fonts in use are made.
    auto* font = new CFont();
    // A width of 0 lets GDI choose one that suits the height. The three FALSE values after the
    // weight turn off italic, underline and strikeout.
    font->CreateFont(row->height, 0, 0, 0, row->weight, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                     CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, FF_SWISS | DEFAULT_PITCH, row->face);
    m_fonts[row->key] = font;
    return font;
}

// Only looks up what Load has put in the map and creates nothing. Null comes back when even the
// fallback key is absent, as it is before Load and after Release.
Gdiplus::Font* CResManager::GetGdipFont(LPCWSTR key) {
    auto it = m_gdipFonts.find(key ? key : L"");
    if (it == m_gdipFonts.end())
        it = m_gdipFonts.find(kFallbackFontKey);
    return it == m_gdipFonts.end() ? nullptr : it->second;
}

Gdiplus::Image* CResManager::GetImage(LPCWSTR key) {
    const std::wstring name = key ? key : L"";
    std::lock_guard<std::mutex> hold(m_lazyLock);
    // An entry that holds null counts as found. A scaled image whose file could not be read is
    // therefore not tried again on each request, only after the next Load.
    if (auto it = m_images.find(name); it != m_images.end())
        return it->second;
    // The fallback is a member of this object and must never be put in the map, because Release
    // deletes everything the map holds.
    if (!m_bLoaded)
        return &m_fallbackImage;
    const ImageRow* row = FindImageRow(name);
    if (!row)
        return &m_fallbackImage;
    // The file is read with the lock held, so another thread asking for a GDI font or an image
    // waits until the read is done.
    Gdiplus::Image* image = ReadImage(m_strSkinFolder, *row);
    m_images[name] = image;
    return image;
}

void CResManager::Load() {
    // Loading twice would leak the first set; start from empty instead.
    if (!m_fonts.empty() || !m_gdipFonts.empty() || m_bLoaded)
        Release();

    // These fonts are made up front, which lets GetGdipFont be a plain lookup.
    for (const GdipFontRow& row : kGdipFonts) {
        m_gdipFonts[row.key] = new Gdiplus::Font(row.family, row.size, row.style, row.unit);
    }
    // Taken only here because Release locks the same mutex, which is not recursive; taking it
    // before the call above would block this thread on itself.
    std::lock_guard<std::mutex> hold(m_lazyLock);
    m_strSkinFolder = theApp.m_strSkinFolder;
    m_bLoaded = true;
}

// Frees the objects and clears the flag under one lock, so no request can create a new object
// halfway through. A second call finds empty maps and does no harm.
void CResManager::Release() {
    std::lock_guard<std::mutex> hold(m_lazyLock);
    for (auto& [key, font] : m_fonts) {
        font->DeleteObject();
        delete font;
    }
    m_fonts.clear();
    for (auto& [key, font] : m_gdipFonts)
        delete font;
    m_gdipFonts.clear();
    for (auto& [key, image] : m_images)
        delete image;
    // The map must be emptied as well as its images deleted: GetImage searches it before it looks
    // at the loaded flag and would otherwise return a deleted image.
    m_images.clear();
    m_bLoaded = false;
}
