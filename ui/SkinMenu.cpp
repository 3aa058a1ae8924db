/*
 * Converts a menu's items to owner-drawn ones and paints them in the skin colour.
 * ConvertToOwnerDraw stores each item's state and position in a heap record, makes that record the
 * item's data and goes into sub-menus with a new CSkinMenu; MeasureItem and DrawItem get the
 * record back from itemData. The records belong to the CSkinMenu, so it has to live for as long as
 * the menu is shown. Since a record keeps the position and not the text, items must not be
 * inserted or removed between conversion and drawing.
 */
#include "ui/SkinMenu.h"

#include <algorithm>

#include "core/ImageUtils.h"
#include "ui/ResManager.h"
#include "ui/SkinMngr.h"

using namespace Gdiplus;

namespace {

constexpr int kMaxText = 1024;
constexpr ARGB kBackground = 0xFFFAFAFA;
constexpr ARGB kColumnLine = 0xFFE2E2E2;
constexpr ARGB kColumnLight = 0xFFFFFFFF;
constexpr ARGB kGreyOutline = 0xFFE3E3E3;
constexpr ARGB kGreyFill = 0xFFE6E6E6;
constexpr ARGB kText = 0xFF000000;
constexpr ARGB kSelectedDarkText = 0xFFFFFFFF;
constexpr ARGB kGreyText = 0xFF6D6D6D;
constexpr ARGB kLightVeil = 0x32FFFFFF;
constexpr ARGB kDarkVeil = 0x14000000;
constexpr int kColumnX = 19;
constexpr int kHighlightX = 21;
constexpr int kTextX = 23;
constexpr int kShortcutInset = 10;

// Plain average of red, green and blue, from 0 to 255, with alpha left out: 0xFFABABAB gives 171.
// DrawItem picks veils, separator and text colours by it.
int Brightness(ARGB color) {
    return (static_cast<int>((color >> 16) & 0xFF) + static_cast<int>((color >> 8) & 0xFF) +
            static_cast<int>(color & 0xFF)) /
           3;
}

Color WithAlpha(ARGB color, BYTE alpha) {
    return Color(alpha, static_cast<BYTE>((color >> 16) & 0xFF), static_cast<BYTE>((color >> 8) & 0xFF),
                 static_cast<BYTE>(color & 0xFF));
}

bool IsGrey(int state) {
    return (state & (MF_GRAYED | MF_DISABLED)) != 0;
}

}  // namespace

CSkinMenu::~CSkinMenu() {
    for (tagSkinMenuItem* item : m_items)
        delete item;
    m_items.clear();
    // DestroyMenu also destroys sub-menus still attached to the menu, so the sub-menu objects,
    // which destroy their own handles, are deleted before it runs.
    for (CSkinMenu* sub : m_subMenus)
        delete sub;
    m_subMenus.clear();
    DestroyMenu();
}

void CSkinMenu::ConvertToOwnerDraw() {
    const int count = static_cast<int>(GetMenuItemCount());
    Font* font = CResManager::GetGlobalGdipFont(L"dotum.12");
    HDC screen = ::GetDC(nullptr);
    for (int position = 0; position < count; ++position) {
        const UINT pos = static_cast<UINT>(position);
        UINT state = GetMenuState(pos, MF_BYPOSITION);
        // For an item that opens a sub-menu the high byte counts the sub-menu's items; only the low byte holds
        // flags (a count of 8 would otherwise read as MF_SEPARATOR).
        if (state & MF_POPUP)
            state &= 0xFF;
        // The state is saved before ModifyMenu replaces the flags. MF_CHECKED is not passed on for
        // items with text, so DrawItem learns of a check mark from this record.
        auto* record = new tagSkinMenuItem{0, static_cast<int>(state), position};
        const auto data = reinterpret_cast<LPCTSTR>(record);
        HMENU subMenu = (state & MF_POPUP) ? ::GetSubMenu(m_hMenu, position) : nullptr;
        if (state & MF_SEPARATOR) {
            ModifyMenu(pos, state | MF_BYPOSITION | MF_OWNERDRAW, 0, data);
        } else {
            CString text;
            GetMenuString(pos, text, MF_BYPOSITION);
            text = text.Left(kMaxText);
            RectF box = MeasureStringGdiPlus(screen, text, text.GetLength(), font);
            // The widest text sets the width of the whole menu: a text 120.6 pixels wide is cut to
            // 120 and gives 166 with the padding. A sub-menu has its own CSkinMenu and so its own
            // width.
            m_nWidestWidth = std::max(m_nWidestWidth, static_cast<int>(box.Width) + kTextPadding);
            // An item that was disabled but not grayed comes back grayed, because IsGrey treats
            // the two flags alike.
            const UINT grey = IsGrey(static_cast<int>(state)) ? MF_GRAYED : 0;
            if (subMenu) {
                // The item keeps opening its sub-menu.
                ModifyMenu(pos, MF_BYPOSITION | MF_OWNERDRAW | MF_POPUP | grey, reinterpret_cast<UINT_PTR>(subMenu),
                           data);
            } else {
                record->nID = static_cast<int>(GetMenuItemID(position));
                ModifyMenu(pos, MF_BYPOSITION | MF_OWNERDRAW | grey, static_cast<UINT_PTR>(record->nID), data);
            }
        }
        m_items.push_back(record);
        if (subMenu) {
            auto* sub = new CSkinMenu();
            sub->Attach(subMenu);
            sub->ConvertToOwnerDraw();
            m_subMenus.push_back(sub);
        }
    }
    ::ReleaseDC(nullptr, screen);
}

BOOL TrackSkinPopupMenu(CMenu* popup, UINT flags, int x, int y, CWnd* owner) {
    if (!popup)
        return FALSE;
    if (!CSkinMngr::GetInstance()->m_bUseSkinColor)
        return popup->TrackPopupMenu(flags, x, y, owner);
    CSkinMenu skinned;
    skinned.Attach(popup->GetSafeHmenu());
    skinned.ConvertToOwnerDraw();
    // TrackPopupMenu returns after the menu has closed, so the local object and its records last
    // through the measuring and drawing.
    const BOOL result = skinned.TrackPopupMenu(flags, x, y, owner);
    // Leaves the local object without a handle; otherwise its destructor would destroy the
    // caller's pop-up.
    skinned.Detach();
    return result;
}

// Items get one common width, so ConvertToOwnerDraw must have measured the texts before the menu
// is shown.
void CSkinMenu::MeasureItem(LPMEASUREITEMSTRUCT mis) {
    if (!mis)
        return;
    const auto* record = reinterpret_cast<const tagSkinMenuItem*>(mis->itemData);
    mis->itemWidth = static_cast<UINT>(m_nWidestWidth);
    mis->itemHeight = record && (record->nState & MF_SEPARATOR) ? kSeparatorHeight : kItemHeight;
}

void CSkinMenu::DrawItem(LPDRAWITEMSTRUCT dis) {
    if (!dis || !dis->itemData)
        return;
    const auto* record = reinterpret_cast<const tagSkinMenuItem*>(dis->itemData);
    const CRect item(dis->rcItem);
    const int width = item.Width();
    const int height = item.Height();
    if (width <= 0 || height <= 0)
        return;
    CDC* target = CDC::FromHandle(dis->hDC);
    CDC memDC;
    memDC.CreateCompatibleDC(target);
    CBitmap bitmap;
    bitmap.CreateCompatibleBitmap(target, width, height);
    CBitmap* oldBitmap = memDC.SelectObject(&bitmap);
    {
        // The block ends the Graphics object before the bitmap is copied to the target, as GDI+
        // may hold drawing back while the object exists.
        Graphics graphics(memDC.GetSafeHdc());
        const ARGB skin = CSkinMngr::GetInstance()->m_skinColor;
        const int brightness = Brightness(skin);
        const bool grey = IsGrey(record->nState);
        // A call for a focus change alone, ODA_FOCUS, is painted without the highlight.
        const bool selected = (dis->itemState & ODS_SELECTED) && (dis->itemAction & (ODA_DRAWENTIRE | ODA_SELECT));

        SolidBrush background{Color(kBackground)};
        graphics.FillRectangle(&background, 0, 0, width, height);

        if (record->nState & MF_SEPARATOR) {
            // From an average of 231 up, the skin colour would hardly show on the near-white
            // background, so a grey takes its place. Both fade from alpha 200 on the left to 30 on
            // the right.
            const bool light = brightness >= 231;
            const Color left = light ? Color(0xC8D4D4D4) : WithAlpha(skin, 0xC8);
            const Color right = light ? Color(0x1ED4D4D4) : WithAlpha(skin, 0x1E);
            LinearGradientBrush gradient(Rect(0, 0, width, height), left, right, LinearGradientModeHorizontal);
            // Stops 3 pixels before the right edge: a width of 200 gives a line from 20 to 197.
            graphics.FillRectangle(&gradient, 20, 0, width - 23, height);
        }

        SolidBrush columnLine{Color(kColumnLine)};
        SolidBrush columnLight{Color(kColumnLight)};
        // The column is drawn after the gradient, so its light pixel at x = 20 runs on through
        // separators.
        graphics.FillRectangle(&columnLine, kColumnX, 0, 1, height);
        graphics.FillRectangle(&columnLight, kColumnX + 1, 0, 1, height);

        if (selected) {
            const Rect box(kHighlightX, 0, width - kHighlightX, height);
            if (grey) {
                SolidBrush fill{Color(kGreyFill)};
                PaintRoundRect(&graphics, Color(kGreyOutline), box, 2, &fill);
            } else {
                SolidBrush fill{Color(skin)};
                PaintRoundRect(&graphics, Color(skin), box, 2, &fill);
                // A skin average of 171 gets the white veil, alpha 50, and comes out at about 187.
                // Averages from 240 to 249 stay plain, and from 250 up a black veil darkens the
                // box so that it stands out from the background.
                if (brightness <= 239) {
                    SolidBrush veil{Color(kLightVeil)};
                    PaintRoundRect(&graphics, Color(skin), box, 2, &veil);
                } else if (brightness >= 250) {
                    SolidBrush veil{Color(kDarkVeil)};
                    PaintRoundRect(&graphics, Color(skin), box, 2, &veil);
                }
            }
        }

        CString text;
        // Looked up by position, since separators and items that open a sub-menu share the id 0.
        GetMenuString(static_cast<UINT>(record->nPosition), text, MF_BYPOSITION);
        if (!text.IsEmpty()) {
            // Just the first ampersand goes, so "A&&B" becomes "A&B".
            const int amp = text.Find(L'&');
            if (amp >= 0)
                text.Delete(amp, 1);
            CString label = text;
            CString shortcut;
            const int tab = text.Find(L'\t');
            if (tab >= 0) {
                label = text.Left(tab);
                shortcut = text.Mid(tab + 1);
            }
            ARGB color = kText;
            if (selected && brightness < 124)
                color = kSelectedDarkText;
            // Tested last so that grey wins over white: a selected grey item has a light box, on
            // which white text would not be readable.
            if (grey)
                color = kGreyText;
            SolidBrush brush{Color(color)};
            Font* font = CResManager::GetGlobalGdipFont(L"dotum.12");
            StringFormat format;
            format.SetAlignment(StringAlignmentNear);
            format.SetLineAlignment(StringAlignmentCenter);
            const RectF layout(static_cast<REAL>(kTextX), 3, static_cast<REAL>(width - kTextX),
                               static_cast<REAL>(height - 3));
            graphics.DrawString(label, -1, font, layout, &format, &brush);
            if (!shortcut.IsEmpty()) {
                format.SetAlignment(StringAlignmentFar);
                RectF shifted = layout;
                // The layout moves as a whole, so with far alignment the shortcut ends 10 pixels
                // before the right edge: at a width of 200 it ends at 190.
                shifted.X -= kShortcutInset;
                graphics.DrawString(shortcut, -1, font, shifted, &format, &brush);
            }
        }

        if (record->nState & MF_CHECKED) {
            Image* check = CResManager::GetGlobalImage(L"login.checkbox.check");
            if (check && check->GetWidth() > 0)
                graphics.DrawImage(check, 3, 7, static_cast<INT>(check->GetWidth()),
                                   static_cast<INT>(check->GetHeight()));
        }
    }
    target->BitBlt(item.left, item.top, width, height, &memDC, 0, 0, SRCCOPY);
    // A bitmap cannot be deleted while it is selected into a DC, and this one is destroyed before
    // memDC.
    memDC.SelectObject(oldBitmap);
}
