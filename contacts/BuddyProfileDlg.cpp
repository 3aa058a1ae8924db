/*
 * Shows one friend's profile in a fixed-size dialog: photo, name, phone number, status text,
 * favourite star and chat button. The constructor copies the friend's record out of the buddy
 * store and asks for the server information; the answer starts a download of the large photo, and
 * its completion swaps the picture that OnPaint draws. The request goes out before the window
 * exists, so the download callbacks test m_hWnd before touching the window. Painting and clicks
 * work on the dialog's own copy, while a change of the star is written back to the store by key.
 * The destructor cancels the request and stops the download before it frees the pictures.
 */
#include "contacts/BuddyProfileDlg.h"

#include <algorithm>
#include <filesystem>
#include <memory>

#include "core/Config.h"
#include "core/Digests.h"
#include "core/ImageFitting.h"
#include "core/MyInfo.h"
#include "core/TextConversions.h"
#include "core/UserSetting.h"
#include "core/VorbelApp.h"
#include "mainwnd/MainViewMessages.h"
#include "mainwnd/VorbelMainView.h"
#include "messaging/BuddyFlags.h"
#include "messaging/BuddyMngr.h"
#include "messaging/MessageRecords.h"
#include "messaging/ServerRecord.h"
#include "messaging/SocketMDataHandler.h"
#include "messaging/TCPFileSession.h"
#include "platform/shell/Shell.h"
#include "platform/windows/WindowGuard.h"
#include "res/Resource.h"
#include "ui/ImageButton.h"
#include "ui/InforDlg.h"
#include "ui/ResManager.h"

using namespace Gdiplus;

namespace {

const wchar_t kCaption[] = L"프로필 보기";
const wchar_t kFavoriteAdded[] = L"즐겨찾기에 추가되었습니다.";
const wchar_t kFavoriteRemoved[] = L"즐겨찾기에 해제되었습니다.";
const wchar_t kDefaultPhotoFile[] = L"buddy_profile.jpg";
const wchar_t kStoreDefaultPhotoFile[] = L"room_list_photo_no_213.png";

// Used both for scaling the downloaded photo and for painting it, so that the two sizes agree and
// the paint needs no second scaling.
constexpr int kPhotoHeight = 250;
constexpr ARGB kStatusColor = 0xFF535355;

void InformUser(CWnd* parent, LPCWSTR text) {
    CInforDlg box(text, INFOR_BTN_OK, parent, INFOR_ICON_INFO);
    box.RunModal();
}

void OpenWithShell(const std::wstring& path) {
    ::ShellExecuteW(nullptr, L"open", path.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

// Passing an error code makes a missing or unreadable path come back as false instead of an
// exception.
bool FileExists(const std::wstring& path) {
    std::error_code error;
    return std::filesystem::is_regular_file(WideToUtf8(path), error);
}

// A bitmap copy of a skin picture, for the button, which takes bitmaps; null when the skin lacks it.
std::unique_ptr<Bitmap> SkinBitmap(LPCWSTR key) {
    Image* picture = CResManager::GetGlobalImage(key);
    if (!picture || picture->GetLastStatus() != Ok || picture->GetWidth() == 0)
        return nullptr;
    const INT width = static_cast<INT>(picture->GetWidth()), height = static_cast<INT>(picture->GetHeight());
    auto copy = std::make_unique<Bitmap>(width, height, PixelFormat32bppARGB);
    Graphics g(copy.get());
    // The explicit size draws the picture pixel for pixel; without it GDI+ would scale by the
    // picture's stored resolution.
    g.DrawImage(picture, 0, 0, width, height);
    return copy;
}

bool Usable(Image* image) {
    return image && image->GetLastStatus() == Ok && image->GetWidth() > 0 && image->GetHeight() > 0;
}

// The photo as the photo box shows it: the picture in the file decoded no larger than the box needs, and its centred
// square scaled once to the box, so that a paint copies it unscaled; null when the file holds no picture.
Bitmap* MakeBoxPhoto(const std::wstring& path, int width, int height) {
    // The source is cropped to a square, so the longer side of the box sets the size to decode: a
    // box of 300 by 250 asks for a picture that covers 300 by 300.
    const UINT side = UINT(std::max(width, height));
    std::unique_ptr<Image> picture(Image::FromFileToCover(path.c_str(), side, side));
    if (!Usable(picture.get()))
        return nullptr;
    auto box = std::make_unique<Bitmap>(width, height, PixelFormat32bppARGB);
    if (box->GetLastStatus() != Ok)
        return nullptr;
    Graphics g(box.get());
    g.SetSmoothingMode(SmoothingModeAntiAlias);
    g.SetInterpolationMode(InterpolationModeHighQualityBicubic);
    const RectF square = GetCenteredSquare(picture.get());
    g.DrawImage(picture.get(), RectF(0, 0, REAL(width), REAL(height)), square.X, square.Y, square.Width, square.Height,
                UnitPixel);
    // The caller becomes the owner and must delete the bitmap; on the earlier returns the smart
    // pointers free everything.
    return box.release();
}

}  // namespace

// The message box and the file opener are called through static pointers, so replacing one changes
// it for all dialogs of this class at once. OnLButtonDown is where both are used.
int (*CBuddyProfileDlg::s_inform)(CWnd*, LPCWSTR) = [](CWnd* parent, LPCWSTR text) {
    InformUser(parent, text);
    return IDOK;
};
void (*CBuddyProfileDlg::s_openFile)(const std::wstring&) = &OpenWithShell;

IMPLEMENT_DYNAMIC(CBuddyProfileDlg, CBaseDlg)

BEGIN_MESSAGE_MAP(CBuddyProfileDlg, CBaseDlg)
ON_WM_PAINT()
ON_COMMAND(IDOK, OnChat)
ON_COMMAND(IDCANCEL, OnCancel)
ON_WM_LBUTTONDOWN()
ON_WM_MOUSEMOVE()
ON_WM_GETMINMAXINFO()
END_MESSAGE_MAP()

CBuddyProfileDlg::CBuddyProfileDlg(CWnd* pParent, const std::wstring& key, const std::wstring&)
    : CBaseDlg(IDD_BUDDY_PROFILE, pParent, TRUE), m_pBuddy(std::make_unique<tagBuddyInfo>()), m_strKey(key) {
    m_backgroundColor = Color(0xFFFFFFFF);
    m_skinFrame.HideSlider();
    m_skinFrame.m_bMainStyle = false;
    m_skinFrame.m_bResizable = false;
    m_strTitle = kCaption;
    Color titleColor(0xFF2F2F31);
    Color secondColor(0xFF19FFFF);
    Font secondFont(L"굴림", 9, FontStyleRegular, UnitPixel);
    m_skinFrame.SetTitleText(kCaption, CResManager::GetGlobalGdipFont(L"dotum.11"), titleColor, &secondFont,
                             secondColor, L"");

    m_strUserFolder = CMyInfo::GetInstance()->GetUserFolder().str();
    // The name is derived from the key by a hash, so the same friend gets the same file each time
    // and no character of the key ends up in a file name.
    m_strPhotoFileName = L"#" + Md5HexWide(key) + L".png";
    m_pDefaultPhoto = new Bitmap((theApp.m_strSkinFolder + kDefaultPhotoFile).GetString());

    // When the store has no record for the key, m_pBuddy keeps its initial values and the dialog
    // still opens, without the friend functions.
    if (const tagBuddyInfo* buddy = CBuddyMngr::GetInstance().FindBuddy(key)) {
        m_pBuddy->key = buddy->key;
        m_pBuddy->number = buddy->number;
        m_pBuddy->name = buddy->name;
        m_pBuddy->statusMessage = buddy->statusMessage;
        m_pBuddy->searchKey = buddy->searchKey;
        m_pBuddy->flags = buddy->flags;
        // The store replaces its pictures while the dialog runs (a photo arriving, a failed download), so the
        // dialog paints its own copy rather than the store's pointer.
        if (buddy->photo && buddy->photo->GetLastStatus() == Ok && buddy->photo->GetWidth() > 0) {
            m_pPhotoCopy.reset(buddy->photo->Clone(0, 0, static_cast<INT>(buddy->photo->GetWidth()),
                                                   static_cast<INT>(buddy->photo->GetHeight()),
                                                   buddy->photo->GetPixelFormat()));
        }
        // This pointer is borrowed: the picture belongs to m_pPhotoCopy or m_pDefaultPhoto, which
        // must therefore live as long as the dialog may paint.
        m_pBuddy->photo = m_pPhotoCopy ? m_pPhotoCopy.get() : m_pDefaultPhoto;
    }
    m_bFavorite = (m_pBuddy->flags & BUDDY_FLAG_FAVORITE) ? 1 : 0;
    // The star gets its place just for a friend; the mouse handlers check for an empty rectangle
    // before they test a point against it.
    if (m_pBuddy->flags & BUDDY_FLAG_FRIEND)
        m_rcStar = CRect(7, 221, 31, 244);

    // Comes last because the answer can start a download, which needs the user folder and the
    // photo file name set above.
    CSocketMDataHandler::GetInstance().RequestServerInfo(this, L"", CMyInfo::GetInstance()->GetCountryCode().str(), 0);
}

// The order matters: first the sources of callbacks are shut off (server request, window,
// download, event window), then the pictures they would use are deleted. The chat button object is
// deleted after DestroyWindow, when its window is already gone.
CBuddyProfileDlg::~CBuddyProfileDlg() {
    CSocketMDataHandler::GetInstance().CancelServerInfoRequests(this);
    if (m_hWnd)
        DestroyWindow();
    if (m_pDownload)
        m_pDownload->stop();
    destroyEventWindow();
    m_pBuddy.reset();
    delete m_pDownloadedPhoto;
    delete m_pChatButton;
    delete m_pDefaultPhoto;
    m_pDownload.reset();
}

void CBuddyProfileDlg::DoDataExchange(CDataExchange*) {}

BOOL CBuddyProfileDlg::OnInitDialog() {
    CBaseDlg::OnInitDialog();

    CRect client;
    GetClientRect(&client);
    m_pChatButton = new CImageButton;
    // The button carries the id IDOK, so a click arrives as the same command as Enter and runs
    // OnChat. It keeps 7 pixels from the right edge: in a client area 300 wide it spans 260 to
    // 293.
    m_pChatButton->Create(L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_OWNERDRAW | BS_PUSHBUTTON,
                          CRect(client.Width() - 40, 260, client.Width() - 7, 293), this, IDOK);
    const std::unique_ptr<Bitmap> normal = SkinBitmap(L"buddyprofile.chat.nor");
    // The normal picture decides: when the skin lacks it, the button gets neither pictures nor the
    // hand cursor.
    if (normal) {
        const std::unique_ptr<Bitmap> pressed = SkinBitmap(L"buddyprofile.chat.down");
        const std::unique_ptr<Bitmap> hover = SkinBitmap(L"buddyprofile.chat.over");
        m_pChatButton->SetImages(normal.get(), pressed.get(), hover.get(), nullptr, 1, 0);
        m_pChatButton->m_hHandCursor = ::LoadCursorW(nullptr, IDC_HAND);
    }
    if (!(m_pBuddy->flags & BUDDY_FLAG_FRIEND))
        m_pChatButton->ShowWindow(SW_HIDE);

    m_tip.Create(this);
    m_tip.m_nDisplayTime = 20000;
    return TRUE;
}

BOOL CBuddyProfileDlg::PreTranslateMessage(MSG* pMsg) {
    return CBaseDlg::PreTranslateMessage(pMsg);
}

// Tells the running download from one that RequestLargePhoto has since replaced; false while there
// is no download at all.
bool CBuddyProfileDlg::IsCurrentSession(std::uint64_t id) const {
    return m_pDownload && m_pDownload->id() == id;
}

// Gives the text shown beside the name, or an empty one for someone who is no friend or has no
// number. Inside Korea the local number is split from both ends: 01012345678 becomes
// 010-1234-5678, and 0111234567 becomes 011-123-4567. In other cases the key itself is shown,
// provided it has at least 7 characters.
CString CBuddyProfileDlg::FormatPhoneNumber() const {
    const std::wstring& number = m_pBuddy->number;
    if (!(m_pBuddy->flags & BUDDY_FLAG_FRIEND) || number.empty())
        return CString();
    // Both sides have to be Korean: the user's own country code and the prefix in the friend's
    // key.
    const bool domestic =
        CMyInfo::GetInstance()->GetCountryCode() == L"KR" && m_strKey.find(L"+82") != std::wstring::npos;
    if (!domestic)
        return m_strKey.size() >= 7 ? CString(m_strKey.c_str()) : CString();
    const std::size_t n = number.size();
    if (n < 7)
        return CString();
    const std::wstring middle = n == 11 ? number.substr(3, 4) : number.substr(n - 7, 3);
    return CString((number.substr(0, 3) + L"-" + middle + L"-" + number.substr(n - 4)).c_str());
}

void CBuddyProfileDlg::RequestLargePhoto(const std::string& host, const std::string& port) {
    // Without a user folder (nobody logged in) the file would land in the working folder.
    if (m_strUserFolder.empty())
        return;
    // A second server answer replaces the download in progress. The callbacks compare their
    // session with m_pDownload, so a late event from the stopped one changes no picture.
    if (m_pDownload)
        m_pDownload->stop();
    m_pDownload = std::make_shared<TCPFileSession>();
    TCPFileRequest request;
    request.mode = TCPFileRequest::kDownloadFile;
    request.fileKey = WideToUtf8(m_strKey);
    request.localFolder = m_strUserFolder;
    request.localFileName = m_strPhotoFileName;
    request.host = host;
    request.port = port;
    request.downloadPrefix = "P";
    request.dispatcher = this;
    // The large photo is this program's own copy of the friend's photo: a newer one takes its place.
    request.replaceExisting = true;
    m_pDownload->start(request);
}

std::wstring CBuddyProfileDlg::PhotoFilePath() const {
    // No separator is inserted, so the user folder has to end with one.
    return m_strUserFolder + m_strPhotoFileName;
}

void CBuddyProfileDlg::onProgressEvent(TCPFileSession*, const std::pair<int, int>&) {}

void CBuddyProfileDlg::onCompletedEvent(TCPFileSession* session) {
    // Set before the session is checked, and on an error as well: from then on a click on the
    // photo opens a picture, if need be the skin's default.
    m_bPhotoAvailable = 1;
    if (!session || session != m_pDownload.get())
        return;
    CRect client(0, 0, 0, 0);
    if (m_hWnd)
        GetClientRect(&client);
    // The download can finish before the window is created; the width of the photo rectangle then
    // stands in for the client width.
    const int width = client.Width() > 0 ? client.Width() : m_rcPhoto.Width();
    // A file that is no picture leaves the picture shown as it was.
    if (Image* photo = MakeBoxPhoto(PhotoFilePath(), width, kPhotoHeight)) {
        // The old picture is deleted once the new one is ready, so m_pDownloadedPhoto does not
        // point at freed memory.
        delete m_pDownloadedPhoto;
        m_pDownloadedPhoto = photo;
    }
    if (m_hWnd)
        Invalidate(TRUE);
}

void CBuddyProfileDlg::onErrorEvent(TCPFileSession* session, const SessionErrorRecord&) {
    m_bPhotoAvailable = 1;
    // A dialog that already has a picture, be it the friend's or the default, keeps it and leaves
    // the store alone.
    if (!session || session != m_pDownload.get() || m_pBuddy->photo)
        return;
    std::error_code ignored;
    std::filesystem::remove(WideToUtf8(PhotoFilePath()), ignored);
    Bitmap fallback((theApp.m_strSkinFolder + kStoreDefaultPhotoFile).GetString());
    CBuddyMngr::GetInstance().SetBuddyPhoto(m_strKey, &fallback, true);
    if (m_hWnd)
        Invalidate(TRUE);
}

void CBuddyProfileDlg::OnServerInfo(const ServerRecord* record, const std::wstring&, int) {
    // Without a record or a host name no download starts, and the picture set by the constructor
    // stays.
    if (record && !record->prfHost.empty())
        RequestLargePhoto(WideToUtf8(record->prfHost), WideToUtf8(record->prfPort));
}

void CBuddyProfileDlg::OnPaint() {
    // Created before the size check, because its construction validates the window; returning
    // without it would make Windows send WM_PAINT again and again.
    CPaintDC paint(this);
    CRect client;
    GetClientRect(&client);
    const int width = client.Width(), height = client.Height();
    if (width <= 0 || height <= 0)
        return;
    // Everything is composed on this canvas and copied to the screen in one step, which avoids
    // flicker.
    Bitmap canvas(width, height, PixelFormat32bppPARGB);
    {
        Graphics g(&canvas);
        SolidBrush white(Color(0xFFFFFFFF));
        g.FillRectangle(&white, 0, 0, width, height);

        Font* nameFont = CResManager::GetGlobalGdipFont(L"dotum.bold.17");
        Font* smallFont = CResManager::GetGlobalGdipFont(L"dotum.12");
        const CString name(m_pBuddy->name.c_str());
        RectF measured;
        if (nameFont)
            g.MeasureString(name, name.GetLength(), nameFont, PointF(0, 0), &measured);
        // The capped width also places the phone number: with the star ending at 31 and a name 80
        // wide, the name starts at 33 and the number at 31 + 5 + 80 + 1 = 117.
        const REAL nameWidth = std::min(measured.Width, static_cast<REAL>(kNameMaxWidth));

        g.SetSmoothingMode(SmoothingModeAntiAlias);
        g.SetInterpolationMode(InterpolationModeHighQualityBicubic);
        const RectF photoBox(0, 0, static_cast<REAL>(width), static_cast<REAL>(kPhotoHeight));
        if (m_pDownloadedPhoto) {
            // Made at the box's size when it arrived; only a box that changed since scales it again.
            if (int(m_pDownloadedPhoto->GetWidth()) == width && int(m_pDownloadedPhoto->GetHeight()) == kPhotoHeight)
                g.DrawImage(m_pDownloadedPhoto, 0, 0, width, kPhotoHeight);
            else
                g.DrawImage(m_pDownloadedPhoto, photoBox);
        } else if (Usable(m_pBuddy->photo)) {
            g.DrawImage(m_pBuddy->photo, photoBox);
        }

        // The band is stretched across the window. Nearest-neighbour sampling with the half-pixel
        // offset keeps its outer edges from fading, as they would with bicubic scaling. It covers
        // 215 to 250, the bottom of the photo, and is drawn before the name, number and star that
        // lie on it.
        g.SetPixelOffsetMode(PixelOffsetModeHalf);
        g.SetInterpolationMode(InterpolationModeNearestNeighbor);
        if (Image* band = CResManager::GetGlobalImage(L"buddyprofile.gra"); Usable(band))
            g.DrawImage(band, RectF(0, 215, static_cast<REAL>(width), 35));

        const REAL starRight = static_cast<REAL>(m_rcStar.right);
        if (nameFont) {
            StringFormat format;
            format.SetTrimming(StringTrimmingEllipsisCharacter);
            format.SetFormatFlags(StringFormatFlagsNoWrap);
            g.DrawString(name, name.GetLength(), nameFont, RectF(starRight + 2, 225, nameWidth, measured.Height),
                         &format, &white);
        }
        const CString phone = FormatPhoneNumber();
        if (smallFont && !phone.IsEmpty())
            g.DrawString(phone, phone.GetLength(), smallFont, PointF(starRight + 5 + nameWidth + 1, 230), &white);

        if (smallFont && !m_pBuddy->statusMessage.empty()) {
            const CString status(m_pBuddy->statusMessage.c_str());
            // Wrapping stays on here, unlike for the name: the status may use more than one line
            // within its 205 by 30 box before it is trimmed.
            StringFormat format;
            format.SetTrimming(StringTrimmingEllipsisCharacter);
            SolidBrush ink{Color(kStatusColor)};
            g.DrawString(status, status.GetLength(), smallFont,
                         RectF(static_cast<REAL>(m_rcStatus.left), static_cast<REAL>(m_rcStatus.top), 205, 30), &format,
                         &ink);
        }

        if (m_pBuddy->flags & BUDDY_FLAG_FRIEND) {
            // The picture follows m_bFavorite, not m_pBuddy->flags, because a click on the star
            // changes the former and leaves the copied flags as they were.
            Image* star = CResManager::GetGlobalImage(m_bFavorite ? L"buddyprofile.fav.on" : L"buddyprofile.fav.off");
            if (Usable(star))
                g.DrawImage(star, RectF(static_cast<REAL>(m_rcStar.left), static_cast<REAL>(m_rcStar.top),
                                        static_cast<REAL>(m_rcStar.Width()), static_cast<REAL>(m_rcStar.Height())));
        }
    }
    // The inner block has ended by now, so the Graphics on the canvas is destroyed and its drawing
    // finished before the canvas is read.
    Graphics screen(paint.GetSafeHdc());
    screen.DrawImage(&canvas, 0, 0);
    m_skinFrame.m_bPaintClient = FALSE;
}

void CBuddyProfileDlg::OnChat() {
    // Enter reaches this command too, also for someone who is no friend and has no chat button.
    if (!(m_pBuddy->flags & BUDDY_FLAG_FRIEND))
        return;
    tagMessageHeader room;
    room.roomId = m_pBuddy->key;
    room.senderName = m_pBuddy->name;
    // SendMessage returns after the main view has handled the message, which is why the address of
    // a local record may be passed. A posted message would arrive when the record is gone.
    if (g_pVorbelMainView && g_pVorbelMainView->GetSafeHwnd())
        g_pVorbelMainView->SendMessage(UWM_ROOM_OPEN, reinterpret_cast<WPARAM>(&room), 0);
    EndDialog(IDOK);
}

void CBuddyProfileDlg::OnCancel() {
    EndDialog(IDCANCEL);
}

// Tests the flags copied when the dialog was opened: a friend who is neither blocked nor hidden.
// The click and the hand cursor share this test, so the cursor promises just what a click will do.
bool CBuddyProfileDlg::CanChangeFavorite() const {
    constexpr int kBarred = BUDDY_FLAG_BLOCKED | BUDDY_FLAG_HIDDEN;
    return (m_pBuddy->flags & BUDDY_FLAG_FRIEND) && !(m_pBuddy->flags & kBarred);
}

void CBuddyProfileDlg::OnLButtonDown(UINT, CPoint point) {
    // The star lies on top of the photo, so it is tested first. A click on it does not open the
    // photo, even when the favourite cannot be changed.
    if (!m_rcStar.IsRectEmpty() && m_rcStar.PtInRect(point)) {
        // Looked up again because the record may have left the store since the dialog opened; the
        // new value is built on the store's present flags, so changes to other flags are kept.
        tagBuddyInfo* stored = CBuddyMngr::GetInstance().FindBuddy(m_strKey);
        if (stored && CanChangeFavorite()) {
            m_bFavorite = m_bFavorite ? 0 : 1;
            // The box below runs a message loop in which the store may change: take the key, not the record.
            const int flags =
                m_bFavorite ? (stored->flags | BUDDY_FLAG_FAVORITE) : (stored->flags & ~BUDDY_FLAG_FAVORITE);
            CBuddyMngr::GetInstance().UpdateBuddyFlags(flags, true, m_strKey);
            if (m_bFavorite) {
                // Adding a favourite also turns on the display of favourites, in the running
                // settings and in the stored configuration; removing one leaves that setting
                // alone.
                CUserSetting::GetInstance()->m_showFavorite = 1;
                GetUserConfig().SetValue(L"ShowFavorite", L"1");
            }
            // The window can be destroyed while the box is open; the guard then tests false and
            // the repaint is skipped.
            CWindowGuard guard(this);
            s_inform(this, m_bFavorite ? kFavoriteAdded : kFavoriteRemoved);
            if (guard)
                Invalidate(TRUE);
            if (g_pMainView && g_pMainView->GetSafeHwnd())
                g_pMainView->ReloadBuddyList();
        }
    } else if (m_rcPhoto.PtInRect(point) && m_bPhotoAvailable) {
        const std::wstring skinPhoto = (theApp.m_strSkinFolder + kDefaultPhotoFile).GetString();
        std::wstring path = skinPhoto;
        // The downloaded file is opened when it was decoded for display and still exists on disk;
        // otherwise the skin's default photo is opened.
        if (m_pDownloadedPhoto && FileExists(PhotoFilePath()))
            path = PhotoFilePath();
        s_openFile(path);
    }
    Default();
}

void CBuddyProfileDlg::OnMouseMove(UINT, CPoint point) {
    if (!m_rcStar.IsRectEmpty() && m_rcStar.PtInRect(point) && CanChangeFavorite())
        ::SetCursor(::LoadCursorW(nullptr, IDC_HAND));
    // The tip appears just for a status that is not empty, and it shows the full text, which the
    // painted box may have cut.
    if (m_rcStatus.PtInRect(point) && !m_pBuddy->statusMessage.empty() && m_tip.GetSafeHwnd())
        m_tip.ShowTip(m_pBuddy->statusMessage.c_str(), m_rcStatus);
    Default();
}

void CBuddyProfileDlg::OnGetMinMaxInfo(MINMAXINFO* info) {
    // Equal minimum and maximum values fix the dialog at kWidth by kHeight.
    info->ptMinTrackSize.x = info->ptMaxTrackSize.x = kWidth;
    info->ptMinTrackSize.y = info->ptMaxTrackSize.y = kHeight;
}
