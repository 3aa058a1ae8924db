/*
 * Lets the user load or take a picture, adjust it and save a square part of it as a JPEG file.
 * m_pWorkBitmap holds the picture fitted to the canvas and is not altered; m_pDisplayBitmap is
 * made afresh from it with the effects and is what gets painted and saved. Slider changes go into
 * parameter members, then into CImageEffect, and a worker thread computes the new picture. While
 * m_bEffectBusy is set the effect object belongs to that thread, and later changes wait in
 * m_pendingTabs. Code that replaces or saves the display picture calls WaitForEffectWorker first.
 */
#include "contacts/ProfileImgEditDlg.h"

#include <algorithm>
#include <cmath>

#include "contacts/CamDlg.h"
#include "core/Config.h"
#include "core/ImageFiles.h"
#include "core/VorbelApp.h"
#include "platform/gdiplus/PhotoFilters.h"
#include "platform/windows/VideoCapture.h"
#include "platform/windows/WindowGuard.h"
#include "res/Resource.h"
#include "ui/InforDlg.h"
#include "ui/MemDC.h"
#include "ui/ResManager.h"
#include "ui/SkinMngr.h"

using namespace Gdiplus;

namespace {

// Posted by the effect worker to the dialog when its picture is ready; it carries nothing, the picture waits in
// the dialog's hand-over slot.
constexpr UINT kEffectDoneMessage = WM_APP + 0x37;

constexpr int kButtonWidth = 90;
constexpr int kButtonHeight = 25;
constexpr int kThumbSize = 80;
// One column is an 80 pixel thumbnail and 10 pixels of space.
constexpr int kThumbColumn = 90;
constexpr int kWheelStep = 85;
constexpr int kMaxDevices = 10;
constexpr ARGB kLineColor = 0xFFCBCBCB;
// The alpha of 0xC8 is 200 of 255, so the white veil covers what lies under it by about 78
// percent.
constexpr ARGB kVeilColor = 0xC8FFFFFF;
constexpr ARGB kCropColor = 0xFF800000;
constexpr ARGB kPlainTabColor = 0xFFF3F3F3;
// The sub-menus of the pop-up menu resource the two menu buttons use.
constexpr int kEffectSubMenu = 6;
constexpr int kSourceSubMenu = 7;
// The hidden effect menu's items that do something.
constexpr UINT kMenuBlur = 32828;
constexpr UINT kMenuSharp = 32830;
constexpr UINT kMenuEdgeDetect = 32833;
constexpr UINT kMenuNegative = 32839;
constexpr UINT kMenuGrayscale = 32840;
constexpr UINT kMenuEmboss = 32842;

// isFloat picks the kind of range the slider gets and must agree with the kind of field
// SliderField returns for the same slider.
struct SliderSetup {
    const wchar_t* label;
    int minimum;
    int maximum;
    bool isFloat;
};

// A tab's position in kTabs is its number in SliderField and CallTabSetter too, so a new or moved
// tab must be changed in all three. sliderCount may not exceed 3, the size of the array.
struct TabSetup {
    const wchar_t* name;
    int sliderCount;
    SliderSetup sliders[3];
};

// Tab 0 holds the ready-made effects; the others drive one adjustable effect each.
const TabSetup kTabs[] = {
    {L"이펙트", 0, {}},
    {L"명도, 대비", 2, {{L"명도", -255, 255, false}, {L"대비", -100, 100, false}}},
    {L"흐리게", 2, {{L"Expand Edge", 0, 1, false}, {L"반경", 0, 10, true}}},
    {L"선명하게", 2, {{L"양", 0, 100, true}, {L"반경", 0, 255, true}}},
    {L"색조 채도", 3, {{L"색상", -180, 180, false}, {L"밝기", -100, 100, false}, {L"채도", -100, 100, false}}},
    {L"농도", 2, {{L"양", -100, 100, false}, {L"색상", -180, 180, false}}},
    {L"레벨", 3, {{L"어두운 영역", 0, 100, false}, {L"중간 영역", -100, 100, false}, {L"밝은 영역", 0, 100, false}}},
    {L"색상 균형", 3, {{L"RED", -100, 100, false}, {L"GREEN", -100, 100, false}, {L"BLUE", -100, 100, false}}},
};

// The order is that of the cases in ApplyReadyEffect: the name at index k labels the thumbnail
// made with effect k.
const wchar_t* const kEffectNames[CProfileImgEditDlg::kEffectCount] = {
    L"Water",         L"Water2", L"TimeWarp", L"TimeWarp2", L"Pixelate", L"Pixelate2",
    L"Random Jitter", L"Gray",   L"Negative", L"Emboss",    L"Edge"};

// The field of a parameter block a slider writes: a float (position / 100) or an integer.
struct FieldRef {
    // At most one of the two is set. Both are null for a slider that has no field, and the callers
    // then do nothing.
    float* f = nullptr;
    std::int32_t* i = nullptr;
};

// A GDI+ Rect holds width and height, a CRect its right and bottom edges: y 495 with height 115
// becomes a bottom of 610.
CRect ToCRect(const Rect& r) {
    return CRect(r.X, r.Y, r.X + r.Width, r.Y + r.Height);
}

Font* GlobalFont(LPCWSTR key) {
    return CResManager::GetGlobalGdipFont(key);
}

// The colour text takes over the skin colour: white over a dark one.
Color TextColorOver(ARGB skin) {
    // The plain average of red, green and blue decides. For 0xFF2F2F31 it is (47 + 47 + 49) / 3 =
    // 47, below 60, so the text is white.
    const int mean = (int((skin >> 16) & 0xFF) + int((skin >> 8) & 0xFF) + int(skin & 0xFF)) / 3;
    return Color(mean < 60 ? 0xFFFFFFFF : 0xFF000000);
}

void ShowFailure(CWnd* parent, LPCWSTR key, LPCWSTR compiled) {
    // The box runs its own message loop, during which the dialog may be closed; the callers do not
    // use the dialog after it.
    CInforDlg box(LangText(key, compiled), INFOR_BTN_OK, parent, INFOR_ICON_STOP);
    box.RunModal();
}

}  // namespace

IMPLEMENT_DYNAMIC(CProfileImgEditDlg, CBaseDlg)

BEGIN_MESSAGE_MAP(CProfileImgEditDlg, CBaseDlg)
ON_WM_DESTROY()
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_WM_GETMINMAXINFO()
ON_WM_SIZE()
ON_COMMAND(kChooseFileId, OnChooseFile)
ON_COMMAND(kTakePhotoId, OnTakePhoto)
ON_COMMAND(kDeviceMenuId, OnDeviceMenu)
ON_COMMAND(kSaveId, OnSave)
ON_COMMAND(kEffectMenuId, OnEffectMenu)
ON_COMMAND(kResetId, OnReset)
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_WM_SETCURSOR()
ON_WM_MOUSEWHEEL()
ON_MESSAGE(UWM_SLIDER_CHANGED, OnSliderChanged)
ON_MESSAGE(kEffectDoneMessage, OnEffectDone)
END_MESSAGE_MAP()

CProfileImgEditDlg::CProfileImgEditDlg(CWnd*) : CBaseDlg(IDD, nullptr, TRUE) {
    m_backgroundColor = Color(0xFFFFFFFF);
}

CProfileImgEditDlg::~CProfileImgEditDlg() {
    // Destroying a std::thread that is still joinable ends the program, and the worker uses
    // members of this object, so it is joined before they go.
    if (m_effectWorker.joinable())
        m_effectWorker.join();
    if (GetSafeHwnd())
        DestroyWindow();
}

BOOL CProfileImgEditDlg::CreateModeless(CWnd* pParent) {
    if (!Create(IDD, pParent))
        return FALSE;
    // Set only after the window was created. From then on PostNcDestroy deletes the object, so it
    // must come from new and the caller must not use its pointer after the window closes. When
    // creation fails, the object remains the caller's.
    m_bModeless = true;
    ShowWindow(SW_SHOW);
    return TRUE;
}

void CProfileImgEditDlg::DoDataExchange(CDataExchange* pDX) {
    CBaseDlg::DoDataExchange(pDX);
    DDX_Control(pDX, kDeviceMenuId, m_btnDevice);
    DDX_Control(pDX, kTakePhotoId, m_btnTakePhoto);
    DDX_Control(pDX, kChooseFileId, m_btnChooseFile);
    DDX_Control(pDX, kSaveId, m_btnSave);
    DDX_Control(pDX, kEffectMenuId, m_btnEffect);
    DDX_Control(pDX, kResetId, m_btnReset);
}

BOOL CProfileImgEditDlg::OnInitDialog() {
    CBaseDlg::OnInitDialog();
    m_skinFrame.HideSlider();
    m_skinFrame.m_bResizable = false;
    SetWindowPos(nullptr, 0, 0, kWidth, kHeight, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);

    // 1. The buttons down the left side; the menu buttons share their places with the push buttons they stand in
    // for.
    const struct {
        CWnd* button;
        int y;
    } places[] = {{&m_btnChooseFile, 110}, {&m_btnTakePhoto, 145}, {&m_btnDevice, 145},
                  {&m_btnSave, 180},       {&m_btnEffect, 180},    {&m_btnReset, 435}};
    for (const auto& place : places)
        place.button->MoveWindow(10, place.y, kButtonWidth, kButtonHeight);

    // 2. Menus open to the right of their buttons.
    m_btnDevice.m_bRightArrow = TRUE;
    m_btnEffect.m_bRightArrow = TRUE;
    m_btnDevice.m_bOSMenu = TRUE;
    m_btnEffect.m_bOSMenu = TRUE;
    // The menu is a member because the buttons keep the bare handles of its sub-menus, which are
    // valid only as long as it lives.
    m_menuPopup.LoadMenu(IDR_POPUP_MENUS);
    if (CMenu* effects = m_menuPopup.GetSubMenu(kEffectSubMenu))
        m_btnEffect.m_hMenu = effects->GetSafeHmenu();
    m_btnEffect.ShowWindow(SW_HIDE);

    // 3. The capture devices: none leaves only the file; one keeps the plain button; several offer a menu.
    m_deviceNames.clear();
    for (int i = 0; i < kMaxDevices; ++i) {
        wchar_t name[160] = {};
        if (capGetDriverDescriptionW(static_cast<WORD>(i), name, 160, nullptr, 0))
            m_deviceNames.emplace_back(name);
    }
    CMenu* sources = m_menuPopup.GetSubMenu(kSourceSubMenu);
    if (m_deviceNames.empty()) {
        m_btnTakePhoto.EnableWindow(FALSE);
        m_btnDevice.ShowWindow(SW_HIDE);
    } else {
        if (sources) {
            // The resource's first item is taken out; with several devices their names are
            // appended to what is left.
            sources->RemoveMenu(0, MF_BYPOSITION);
            m_btnDevice.m_hMenu = sources->GetSafeHmenu();
        }
        if (m_deviceNames.size() == 1) {
            m_btnDevice.ShowWindow(SW_HIDE);
        } else {
            // The command number carries the place in the list: OnDeviceMenu subtracts
            // kFirstDeviceCommand to get it back.
            for (std::size_t i = 0; i < m_deviceNames.size() && sources; ++i)
                sources->AppendMenu(MF_STRING, kFirstDeviceCommand + i, m_deviceNames[i].c_str());
            m_btnTakePhoto.ShowWindow(SW_HIDE);
        }
    }

    // 4. The tab strip and the effect panel span the client width.
    CRect client;
    GetClientRect(&client);
    // The strip takes the rows 470 to 494 and the panel begins at 495, so the two meet without a
    // gap.
    m_rcTabStrip = Rect(10, 470, client.Width() - 20, 25);
    m_rcPanel = Rect(10, 495, client.Width() - 20, 115);

    // 5. The caption.
    m_strTitle = L"사진 편집";
    Color titleColor(0xFF000000);
    Color secondColor(0xFF000000);
    m_skinFrame.SetTitleText(m_strTitle.c_str(), GlobalFont(L"dotum.bold.12"), titleColor, GlobalFont(L"dotum.11"),
                             secondColor, L"");

    // 6. The tabs and the sliders of the adjustable effects, hidden until their tab is chosen.
    m_pImageEffect = std::make_unique<CImageEffect>();
    m_tabNames.clear();
    for (const TabSetup& tab : kTabs)
        m_tabNames.emplace_back(tab.name);
    const CRect sliderRect(m_rcPanel.X + 20, m_rcPanel.Y + 5, m_rcPanel.X + m_rcPanel.Width / 2, m_rcPanel.Y + 30);
    for (std::size_t i = 0; i < m_sliders.size(); ++i) {
        // The control numbers are 1 to 3, one more than the index; the slider's change message
        // brings this number back in wParam.
        m_sliders[i].CreateSlider(sliderRect, this, int(i) + 1);
        if (m_sliders[i].GetSafeHwnd())
            m_sliders[i].ShowWindow(SW_HIDE);
    }

    // 7. Each tab as wide as its bold text and 10 pixels more, side by side from the strip's left end.
    m_tabRects.clear();
    // Measuring text needs a Graphics but no window; a bitmap of one pixel is enough for that.
    Bitmap measureSurface(1, 1, PixelFormat32bppARGB);
    Graphics measure(&measureSurface);
    float x = 0;
    for (const std::wstring& name : m_tabNames) {
        RectF bounds;
        // Measured in the bold font, which only the current tab is drawn with, so a tab keeps its
        // width when it is chosen.
        measure.MeasureString(name.c_str(), INT(name.size()), GlobalFont(L"dotum.bold.11"), PointF(0, 0), &bounds);
        const float width = std::floor(bounds.Width) + 10;
        // The rectangles count from the strip's left end, not the window's; OnLButtonDown
        // subtracts the strip's X before it compares.
        m_tabRects.emplace_back(x, 0.0f, width, 25.0f);
        x += width;
    }
    return TRUE;
}

void CProfileImgEditDlg::OnGetMinMaxInfo(MINMAXINFO* info) {
    CBaseDlg::OnGetMinMaxInfo(info);
    info->ptMinTrackSize = {kWidth, kHeight};
    info->ptMaxTrackSize = {kWidth, kHeight};
}

void CProfileImgEditDlg::OnSize(UINT type, int cx, int cy) {
    CBaseDlg::OnSize(type, cx, cy);
}

void CProfileImgEditDlg::OnDestroy() {
    // The worker reads nothing of the window, but its picture is handed over here: it ends first.
    WaitForEffectWorker();
    CBaseDlg::OnDestroy();
    m_effectThumbs.clear();
    m_pDisplayBitmap.reset();
    m_pWorkBitmap.reset();
    // The worker holds a plain pointer to this object. Freeing it is possible here only because
    // the thread was ended above.
    m_pImageEffect.reset();
}

void CProfileImgEditDlg::PostNcDestroy() {
    CBaseDlg::PostNcDestroy();
    // No member may be used after this line. A modal editor is owned by its caller and is left
    // alone.
    if (m_bModeless)
        delete this;
}

// Enter must not close the editor without saving; OnSave ends the dialog itself.
void CProfileImgEditDlg::OnOK() {}

void CProfileImgEditDlg::OnCancel() {
    // EndDialog would only hide a modeless dialog, so its window is destroyed, which also frees
    // the object.
    if (m_bModeless)
        DestroyWindow();
    else
        CBaseDlg::OnCancel();
}

// ---- Pictures ----

Bitmap* CProfileImgEditDlg::FitToCanvas(Image* source) {
    if (!source || source->GetWidth() == 0 || source->GetHeight() == 0)
        return nullptr;
    // Here the picture's own size decides the proportions; the other overload is for a picture
    // decoded smaller than its file.
    return FitToCanvas(source, source->GetWidth(), source->GetHeight());
}

Bitmap* CProfileImgEditDlg::FitToCanvas(Image* source, UINT fullWidth, UINT fullHeight) {
    // The result is new and owned by the caller, and it is null for an empty source or when the
    // bitmap cannot be made.
    if (!source || fullWidth == 0 || fullHeight == 0)
        return nullptr;
    // The picture fits within the canvas: one wider than the canvas's 4:3 fills the width, any other the height;
    // fractions are cut off, a line is kept at least.
    const std::int64_t w = fullWidth, h = fullHeight;
    // Multiplying crosswise compares the proportions without fractions, in 64 bits so that large
    // sizes do not overflow. On a 4:3 canvas a 1600 x 900 picture gives 1600 * 3 = 4800 against
    // 900 * 4 = 3600, so it is wide and fills the width.
    const bool wide = w * kCanvasHeight > h * kCanvasWidth;
    // An extremely narrow or flat picture would come out with a side of 0, which no bitmap can
    // have; the lower bound of 1 prevents that.
    const int width = wide ? kCanvasWidth : int(std::max<std::int64_t>(1, kCanvasHeight * w / h));
    const int height = wide ? int(std::max<std::int64_t>(1, kCanvasWidth * h / w)) : kCanvasHeight;
    auto* fitted = new Bitmap(width, height, source->GetPixelFormat());
    if (fitted->GetLastStatus() != Ok) {
        delete fitted;
        return nullptr;
    }
    Graphics g(fitted);
    g.SetInterpolationMode(InterpolationModeHighQuality);
    // The source rectangle uses the decoded size, not the full size, so the whole decoded picture
    // is stretched to the fitted one.
    g.DrawImage(source, Rect(0, 0, width, height), 0, 0, INT(source->GetWidth()), INT(source->GetHeight()), UnitPixel);
    return fitted;
}

bool CProfileImgEditDlg::LoadPicture(const std::wstring& path) {
    // A large file is decoded no larger than the canvas needs; its own size still decides the proportions.
    UINT fullWidth = 0, fullHeight = 0;
    std::unique_ptr<Image> source(
        Image::FromFileToCover(path.c_str(), kCanvasWidth, kCanvasHeight, &fullWidth, &fullHeight));
    if (!source || source->GetLastStatus() != Ok || source->GetWidth() == 0 || source->GetHeight() == 0)
        return false;
    // Two separate copies are made: one stays as loaded, the other takes the effects.
    std::unique_ptr<Bitmap> work(FitToCanvas(source.get(), fullWidth, fullHeight));
    std::unique_ptr<Bitmap> display(FitToCanvas(source.get(), fullWidth, fullHeight));
    if (!work || !display)
        return false;
    // This comes after all the steps that can fail, so a bad file leaves the present picture and
    // settings untouched. It comes before the exchange because a picture handed over later would
    // replace the new one.
    WaitForEffectWorker();
    m_strSourcePath = path;
    m_pWorkBitmap = std::move(work);
    m_pDisplayBitmap = std::move(display);
    Reset();
    return true;
}

void CProfileImgEditDlg::LoadChosenPicture(const std::wstring& path) {
    if (!LoadPicture(path))
        ShowFailure(this, L"lang.profileimgedit.openfail", L"사진을 열 수 없습니다.");
}

// Puts the crop square, the chosen effect and all parameters back to their start. It does not
// remake the display bitmap: both callers have put a fresh one in place before.
void CProfileImgEditDlg::Reset() {
    m_rcCrop = Rect(m_rcCanvas.X + 120, m_rcCanvas.Y + 45, 360, 360);
    // -1 stands for no ready-made effect: ApplyReadyEffect ignores it, and a click on any
    // thumbnail counts as a new choice.
    m_nLastEffect = -1;
    // Changes still waiting belong to the old settings and must not be handed to the effect later.
    m_pendingTabs = 0;
    m_sharpen = CImageEffect::NeutralSharpen();
    m_blur = CImageEffect::NeutralBlur();
    m_brightCont = CImageEffect::NeutralBrightCont();
    m_hueSat = CImageEffect::NeutralHueSat();
    m_tint = CImageEffect::NeutralTint();
    m_levels = CImageEffect::NeutralLevels();
    m_colorBalance = CImageEffect::NeutralColorBalance();
    if (m_pImageEffect)
        m_pImageEffect->ImageEffectInit();
    ShowParameterValues();
    InvalidateCanvas();
    // The thumbnails are cut from the work bitmap at the crop square, so the square has to be set
    // before.
    RebuildEffectThumbs();
}

void CProfileImgEditDlg::RefreshDisplayBitmap() {
    if (!m_pWorkBitmap)
        return;
    // This computes on the UI thread with the same effect object the worker uses, so callers must
    // have waited for the worker first.
    m_pDisplayBitmap.reset(FitToCanvas(m_pWorkBitmap.get()));
    if (m_pDisplayBitmap && m_pImageEffect)
        m_pImageEffect->ImageEffectUpdateBitmap(m_pDisplayBitmap.get());
    InvalidateCanvas();
}

void CProfileImgEditDlg::StartEffectWorker() {
    if (!m_pWorkBitmap || !m_pImageEffect)
        return;
    // The worker gets a copy of its own: the work bitmap stays the UI thread's alone.
    std::unique_ptr<Bitmap> copy(FitToCanvas(m_pWorkBitmap.get()));
    if (!copy)
        return;
    // Assigning to a std::thread that is still joinable would end the program, so a finished one
    // is joined first. Callers make sure that no computation is running.
    if (m_effectWorker.joinable())
        m_effectWorker.join();
    // The flag is set before the thread starts, so there is no moment in which a slider could
    // change the effect object under it.
    m_bEffectBusy = true;
    CImageEffect* effect = m_pImageEffect.get();
    const HWND target = m_hWnd;
    // The ready-made effect applied last stays on the adjusted picture, as a click on it would have left it.
    const int readyEffect = m_nLastEffect;
    // The effect pointer, the window handle and the effect's number are copied, so the thread does
    // not read members the UI thread may change. Through this it reaches only the lock, the
    // hand-over slot and ApplyReadyEffect.
    m_effectWorker = std::thread([this, effect, target, readyEffect, picture = std::move(copy)]() mutable {
        effect->ImageEffectUpdateBitmap(picture.get());
        // The slider adjustments come first and the ready-made effect on top, the same order as
        // for a click on a thumbnail.
        ApplyReadyEffect(readyEffect, picture.get(), false);
        {
            // The slot is filled before the message is posted, so the receiver finds the picture.
            // Posting does not wait for the UI thread; sending could block for good while that
            // thread is in join.
            std::lock_guard<std::mutex> hold(m_workerLock);
            m_pWorkerResult = std::move(picture);
        }
        ::PostMessageW(target, kEffectDoneMessage, 0, 0);
    });
}

// Runs for the posted message and also from WaitForEffectWorker. A message that arrives after the
// picture was already fetched finds the slot empty and the flag clear, and changes nothing.
void CProfileImgEditDlg::TakeWorkerResult() {
    if (m_effectWorker.joinable())
        m_effectWorker.join();
    std::unique_ptr<Bitmap> result;
    {
        std::lock_guard<std::mutex> hold(m_workerLock);
        result = std::move(m_pWorkerResult);
    }
    // Clears the flag and learns whether a run ended here. If that run left no picture, the canvas
    // still needs painting, since OnPaint leaves the picture out while the flag is set.
    const bool wasBusy = m_bEffectBusy.exchange(false);
    if (result) {
        m_pDisplayBitmap = std::move(result);
        if (GetSafeHwnd())
            InvalidateCanvas();
    } else if (wasBusy && GetSafeHwnd()) {
        InvalidateCanvas();
    }
}

void CProfileImgEditDlg::WaitForEffectWorker() {
    // A slider change that came while the worker ran is computed too, so what follows sees the last value.
    while (m_bEffectBusy.load() || m_effectWorker.joinable()) {
        // Each round collects a picture and starts one run for the changes that were waiting. No
        // new slider message is handled while the UI thread is in this loop, so it ends after the
        // waiting changes are done.
        TakeWorkerResult();
        StartPendingEffect();
    }
}

bool CProfileImgEditDlg::StartPendingEffect() {
    if (m_pendingTabs == 0 || m_bEffectBusy.load())
        return false;
    // Bit n stands for tab n: changes on tabs 1 and 4 give 2 + 16 = 18. Tab 0 has no sliders, so
    // the loop starts at 1. One run then covers all the tabs handed over.
    for (int tab = 1; tab < int(std::size(kTabs)); ++tab) {
        if (m_pendingTabs & (1u << tab))
            CallTabSetter(tab);
    }
    m_pendingTabs = 0;
    StartEffectWorker();
    return true;
}

LRESULT CProfileImgEditDlg::OnEffectDone(WPARAM, LPARAM) {
    TakeWorkerResult();
    // Changes made during the run that just ended are computed now, which keeps the picture
    // following a slider that is still being dragged.
    StartPendingEffect();
    return 0;
}

void CProfileImgEditDlg::ApplyReadyEffect(int index, Bitmap* bitmap, bool thumbnail) {
    if (!bitmap)
        return;
    // Works in place on the given bitmap. It runs on the worker thread as well as on the UI
    // thread, so it must not touch the window or members. Thumbnails get smaller settings for some
    // effects, for example 5 instead of 15 for water.
    switch (index) {
        case 0:
            ApplyWater(bitmap, thumbnail ? 5 : 15, true);
            break;
        case 1:
            ApplyWater(bitmap, thumbnail ? 5 : 15, false);
            break;
        case 2:
            ApplyTimeWarp(bitmap, thumbnail ? 5 : 15, true);
            break;
        case 3:
            ApplyTimeWarp(bitmap, thumbnail ? 5 : 15, false);
            break;
        case 4:
            ApplyPixelate(bitmap, thumbnail ? 4 : 5, true);
            break;
        case 5:
            ApplyPixelate(bitmap, thumbnail ? 4 : 5, false);
            break;
        case 6:
            ApplyRandomJitter(bitmap);
            break;
        case 7:
            ApplyGrayscale(bitmap);
            break;
        case 8:
            ApplyNegative(bitmap);
            break;
        case 9:
            ApplyEmboss(bitmap);
            break;
        case 10:
            ApplyEdgeDetect(bitmap);
            break;
        default:
            break;
    }
}

void CProfileImgEditDlg::RebuildEffectThumbs() {
    if (!m_pWorkBitmap)
        return;
    m_effectThumbs.clear();
    m_fStripWidth = 0;
    // The square is kept in client coordinates and the bitmap starts at the canvas corner, so the
    // canvas origin is subtracted. Right after Reset this gives 120 and 45.
    const int sourceX = m_rcCrop.X - m_rcCanvas.X, sourceY = m_rcCrop.Y - m_rcCanvas.Y;
    for (int k = 0; k < kEffectCount; ++k) {
        auto thumb = std::make_unique<Bitmap>(kThumbSize, kThumbSize, m_pWorkBitmap->GetPixelFormat());
        {
            Graphics g(thumb.get());
            g.SetInterpolationMode(InterpolationModeHighQuality);
            // The square's part is scaled to 80 x 80. The source is the work bitmap, so the
            // thumbnails show each effect without the slider adjustments. The width serves for
            // both sides because the crop is square.
            g.DrawImage(m_pWorkBitmap.get(), Rect(0, 0, kThumbSize, kThumbSize), sourceX, sourceY, m_rcCrop.Width,
                        m_rcCrop.Width, UnitPixel);
        }
        ApplyReadyEffect(k, thumb.get(), true);
        m_effectThumbs.push_back({std::move(thumb), kEffectNames[k]});
        m_fStripWidth += kThumbColumn;
    }
    // With eleven effects the strip is 11 * 90 + 5 = 995 pixels wide; OnMouseWheel takes its
    // scroll limit from this.
    m_fStripWidth += 5;
    if (m_nCurrentTab == 0)
        InvalidatePanel();
}

// ---- Commands ----

void CProfileImgEditDlg::OnChooseFile() {
    CFileDialog dialog(TRUE, L"*.jpg", nullptr, OFN_HIDEREADONLY | OFN_ENABLESIZING,
                       L"All Pictures|*.bmp;*.png;*.jpg;*.jpeg|Bitmap Files(*.bmp)|*.bmp|png Files(*.png)|*.png|"
                       L"JPEG Files(*.jpg;*.jpeg)|*.jpg;*.jpeg||",
                       this, 0, TRUE);
    // The file dialog runs a message loop in which the editor may be closed; the guard tells
    // whether it is still there.
    CWindowGuard guard(this);
    if (dialog.DoModal() != IDOK || !guard)
        return;
    LoadChosenPicture(dialog.GetPathName().GetString());
}

void CProfileImgEditDlg::OnTakePhoto() {
    TakePhoto(0);
}

void CProfileImgEditDlg::OnDeviceMenu() {
    // The subtraction turns the menu command back into the device's place in the list; a result
    // outside 0 to 9 is ignored.
    const int device = m_btnDevice.m_nMenuResult - int(kFirstDeviceCommand);
    if (device < 0 || device >= kMaxDevices)
        return;
    TakePhoto(device);
}

void CProfileImgEditDlg::TakePhoto(int deviceIndex) {
    CCamDlg camera(deviceIndex, this);
    CWindowGuard guard(this);
    const bool taken = camera.RunModal() == IDOK;
    // The camera dialog is a local object, so its path can be read even if the editor was closed
    // meanwhile. Only the loading depends on the guard; the file is deleted in either case.
    const CString path = camera.GetFilePath();
    if (path.IsEmpty())
        return;
    if (taken && guard)
        LoadChosenPicture(path.GetString());
    // The editor holds the picture itself now (or it was declined): the take's file is not needed any more.
    ::DeleteFileW(path);
}

void CProfileImgEditDlg::OnReset() {
    // A run that finished later would put its picture over the fresh one made below.
    WaitForEffectWorker();
    if (!m_pWorkBitmap)
        return;
    m_pDisplayBitmap.reset(FitToCanvas(m_pWorkBitmap.get()));
    Reset();
}

bool CProfileImgEditDlg::SaveCrop() {
    // The file has to show the last slider values, so running and waiting computations are
    // finished first.
    WaitForEffectWorker();
    if (!m_pDisplayBitmap)
        return false;
    wchar_t name[MAX_PATH] = {};
    const CString folder = theApp.m_strTempFolder;
    if (!folder.IsEmpty())
        ::CreateDirectoryW(folder, nullptr);
    // The call also creates the file, which reserves the name; Save then writes over it.
    if (folder.IsEmpty() || GetTempFileNameW(folder, L"profile", 0, name) == 0)
        return false;

    // The square as it lies on the canvas, unscaled; where it reaches past a small picture it stays black.
    Bitmap crop(m_rcCrop.Width, m_rcCrop.Height, m_pDisplayBitmap->GetPixelFormat());
    if (crop.GetLastStatus() == Ok) {
        Graphics g(&crop);
        g.Clear(Color(0xFF000000));
        // The source position is the crop's place relative to the canvas corner, and source and
        // target have the same size, so nothing is scaled.
        g.DrawImage(m_pDisplayBitmap.get(), Rect(0, 0, m_rcCrop.Width, m_rcCrop.Height), m_rcCrop.X - m_rcCanvas.X,
                    m_rcCrop.Y - m_rcCanvas.Y, m_rcCrop.Width, m_rcCrop.Height, UnitPixel);
    }
    CLSID jpeg;
    // The parameter block stores only the address of this value, so it must live until Save has
    // returned.
    ULONG quality = 100;
    EncoderParameters params;
    params.Count = 1;
    params.Parameter[0].Guid = EncoderQuality;
    params.Parameter[0].Type = EncoderParameterValueTypeLong;
    params.Parameter[0].NumberOfValues = 1;
    params.Parameter[0].Value = &quality;
    // The order counts: the encoder lookup fills in the identifier that Save uses, and a bitmap
    // that could not be made is not saved at all.
    if (crop.GetLastStatus() != Ok || !GetEncoderClsid(L"image/jpeg", &jpeg) || crop.Save(name, &jpeg, &params) != Ok) {
        // No half-written or empty file is left behind to be taken for a photo.
        ::DeleteFileW(name);
        return false;
    }
    // Set only after a complete save, so the path does not name a failed attempt.
    m_strResultPath = name;
    return true;
}

void CProfileImgEditDlg::OnSave() {
    if (!m_pDisplayBitmap)
        return;
    if (!SaveCrop()) {
        ShowFailure(this, L"lang.profileimgedit.savefail", L"사진을 저장하지 못했습니다.");
        return;
    }
    // Destroying the modeless window also deletes this object, so nothing may follow that uses a
    // member.
    if (m_bModeless)
        DestroyWindow();
    else
        EndDialog(IDOK);
}

void CProfileImgEditDlg::OnEffectMenu() {
    WaitForEffectWorker();
    if (!m_pDisplayBitmap)
        return;
    switch (UINT(m_btnEffect.m_nMenuResult)) {
        case kMenuBlur:
            // The value is written to the parameter member, not just to the effect, so the blur
            // slider and later runs start from it.
            m_blur = {20.0f, 0};
            if (m_pImageEffect)
                m_pImageEffect->SetBlur(&m_blur);
            RefreshDisplayBitmap();
            break;
        case kMenuSharp:
            m_sharpen = {100.0f, 50.0f};
            if (m_pImageEffect)
                m_pImageEffect->SetSharpen(&m_sharpen);
            RefreshDisplayBitmap();
            break;
        case kMenuEdgeDetect:
            // This one and the three below change the display bitmap alone and leave no setting
            // behind, so the next slider change, which starts from the work bitmap, drops them.
            ApplyEdgeDetect(m_pDisplayBitmap.get());
            break;
        case kMenuNegative:
            ApplyNegative(m_pDisplayBitmap.get());
            break;
        case kMenuGrayscale:
            ApplyGrayscale(m_pDisplayBitmap.get());
            break;
        case kMenuEmboss:
            ApplyEmboss(m_pDisplayBitmap.get());
            break;
        default:
            // An unknown command leaves the picture as it was, so there is nothing to repaint.
            return;
    }
    InvalidateCanvas();
}

// ---- Sliders ----

namespace {

FieldRef SliderField(int tab, int slider, tagBrightContParam& bc, tagBlurParam& blur, tagSharpenParam& sharpen,
                     tagHueSatParam& hs, tagTintParam& tint, tagLevelsParam& levels, tagColorBalanceParam& cb) {
    // Tab and slider make one number: tab 4 with slider 2 is 42, the lightness. Sliders count from
    // 1. The parameter blocks come in by reference, so the returned pointer leads into the
    // dialog's own members and writing through it changes them.
    switch (tab * 10 + slider) {
        case 11:
            return {nullptr, &bc.brightness};
        case 12:
            return {nullptr, &bc.contrast};
        case 21:
            return {nullptr, &blur.expandEdge};
        case 22:
            return {&blur.radius, nullptr};
        case 31:
            return {&sharpen.amount, nullptr};
        case 32:
            return {&sharpen.radius, nullptr};
        case 41:
            return {nullptr, &hs.hue};
        case 42:
            return {nullptr, &hs.lightness};
        case 43:
            return {nullptr, &hs.saturation};
        case 51:
            return {nullptr, &tint.amount};
        case 52:
            return {nullptr, &tint.hue};
        case 61:
            return {nullptr, &levels.dark};
        case 62:
            return {nullptr, &levels.middle};
        case 63:
            return {nullptr, &levels.light};
        case 71:
            return {nullptr, &cb.red};
        case 72:
            return {nullptr, &cb.green};
        case 73:
            return {nullptr, &cb.blue};
        default:
            return {};
    }
}

}  // namespace

void CProfileImgEditDlg::LayoutSliders() {
    // The tabs share the same three slider windows, so all are hidden before those the tab needs
    // are placed.
    for (CVorbelSliderCtrl& slider : m_sliders) {
        if (slider.GetSafeHwnd())
            slider.ShowWindow(SW_HIDE);
    }
    const int count =
        (m_nCurrentTab >= 0 && m_nCurrentTab < int(std::size(kTabs))) ? kTabs[m_nCurrentTab].sliderCount : 0;
    // Three sliders start at 5 and end at 5 + 2 * 40 + 25 = 110, inside the panel's 115 pixels;
    // fewer start at 15.
    const int top = m_rcPanel.Y + (count == 3 ? 5 : 15);
    for (int i = 0; i < count; ++i) {
        CVorbelSliderCtrl& slider = m_sliders[std::size_t(i)];
        if (!slider.GetSafeHwnd())
            continue;
        slider.MoveWindow(m_rcPanel.X + 20, top + 40 * i, m_rcPanel.Width - 40, 25);
        slider.ShowWindow(SW_SHOW);
    }
}

void CProfileImgEditDlg::ConfigureSliders() {
    if (m_nCurrentTab <= 0 || m_nCurrentTab >= int(std::size(kTabs)))
        return;
    const TabSetup& tab = kTabs[m_nCurrentTab];
    int widest = 0;
    // A first pass finds the widest label and the second gives that width to each slider of the
    // tab, so that their tracks begin at the same place.
    for (int i = 0; i < tab.sliderCount; ++i)
        widest = std::max(widest, m_sliders[std::size_t(i)].SetLabel(tab.sliders[i].label, GlobalFont(L"dotum.11")));
    for (int i = 0; i < tab.sliderCount; ++i) {
        CVorbelSliderCtrl& slider = m_sliders[std::size_t(i)];
        slider.SetLabelWidth(widest);
        const SliderSetup& setup = tab.sliders[i];
        if (setup.isFloat)
            slider.SetRangeFloat(float(setup.minimum), float(setup.maximum));
        else
            slider.SetRange(setup.minimum, setup.maximum);
    }
    // The positions are set after the ranges, because the sliders still have the range of the tab
    // shown before.
    ShowParameterValues();
}

// Copies the stored values to the sliders of the current tab. Reset uses it as well, to move the
// visible sliders back to neutral.
void CProfileImgEditDlg::ShowParameterValues() {
    if (m_nCurrentTab <= 0 || m_nCurrentTab >= int(std::size(kTabs)))
        return;
    const TabSetup& tab = kTabs[m_nCurrentTab];
    for (int i = 0; i < tab.sliderCount; ++i) {
        const FieldRef field = SliderField(m_nCurrentTab, i + 1, m_brightCont, m_blur, m_sharpen, m_hueSat, m_tint,
                                           m_levels, m_colorBalance);
        CVorbelSliderCtrl& slider = m_sliders[std::size_t(i)];
        if (field.f)
            slider.SetPosFloat(*field.f);
        else if (field.i)
            slider.SetPos(*field.i);
    }
}

void CProfileImgEditDlg::StoreSliderValue(int sliderId) {
    const FieldRef field = SliderField(m_nCurrentTab, sliderId, m_brightCont, m_blur, m_sharpen, m_hueSat, m_tint,
                                       m_levels, m_colorBalance);
    // The number must be 1 to 3, which OnSliderChanged has checked before it calls this.
    const CVorbelSliderCtrl& slider = m_sliders[std::size_t(sliderId - 1)];
    if (field.f)
        *field.f = slider.GetPosFloat();
    else if (field.i)
        *field.i = slider.GetPos();
}

void CProfileImgEditDlg::CallTabSetter(int tab) {
    if (!m_pImageEffect)
        return;
    // Hands over the whole parameter block of the tab, not just one slider's value. It may be
    // called only while no worker uses the effect object.
    switch (tab) {
        case 1:
            m_pImageEffect->SetBrightcont(&m_brightCont);
            break;
        case 2:
            m_pImageEffect->SetBlur(&m_blur);
            break;
        case 3:
            m_pImageEffect->SetSharpen(&m_sharpen);
            break;
        case 4:
            m_pImageEffect->SetHuesauration(&m_hueSat);
            break;
        case 5:
            m_pImageEffect->SetTint(&m_tint);
            break;
        case 6:
            m_pImageEffect->SetLevels(&m_levels);
            break;
        case 7:
            m_pImageEffect->SetColorbalance(&m_colorBalance);
            break;
        default:
            break;
    }
}

LRESULT CProfileImgEditDlg::OnSliderChanged(WPARAM wParam, LPARAM) {
    const int sliderId = int(wParam);
    // The number is also checked against the tab: slider 3 is valid for tab 4 but ignored on tab
    // 1, which has two.
    if (sliderId < 1 || sliderId > 3 || m_nCurrentTab <= 0 || m_nCurrentTab >= int(std::size(kTabs)) ||
        sliderId > kTabs[m_nCurrentTab].sliderCount)
        return 0;
    // The value is the dialog's own and is kept at once; the effect's settings and the picture are the worker's
    // while it computes, so the change is handed to the effect when the worker is done (only the last value counts).
    StoreSliderValue(sliderId);
    if (m_bEffectBusy.load()) {
        // One bit per tab, so changes made on several tabs during a single run are all handed over
        // afterwards.
        m_pendingTabs |= 1u << m_nCurrentTab;
        return 0;
    }
    CallTabSetter(m_nCurrentTab);
    StartEffectWorker();
    return 0;
}

void CProfileImgEditDlg::SelectTab(int index) {
    m_nCurrentTab = index;
    LayoutSliders();
    ConfigureSliders();
    // The strip is repainted as well, since the old and the new current tab change their look.
    InvalidateRect(ToCRect(m_rcTabStrip), FALSE);
    InvalidatePanel();
}

// ---- Mouse ----

int CProfileImgEditDlg::HitTestCrop(CPoint point) const {
    const int left = m_rcCrop.X, top = m_rcCrop.Y;
    const int right = m_rcCrop.X + m_rcCrop.Width, bottom = m_rcCrop.Y + m_rcCrop.Height;
    // The area is 4 x 4 pixels, the same as the handle OnPaint draws: for a corner at x 200 it
    // takes 198 to 201.
    auto nearCorner = [&](int cx, int cy) {
        return point.x >= cx - 2 && point.x < cx + 2 && point.y >= cy - 2 && point.y < cy + 2;
    };
    // The corners are tested before the inside, because a quarter of each handle lies within the
    // square and would otherwise start a move.
    if (nearCorner(left, top))
        return kHitTopLeft;
    if (nearCorner(right, bottom))
        return kHitBottomRight;
    if (nearCorner(right, top))
        return kHitTopRight;
    if (nearCorner(left, bottom))
        return kHitBottomLeft;
    if (point.x >= left && point.x < right && point.y >= top && point.y < bottom)
        return kHitInside;
    return kHitNone;
}

void CProfileImgEditDlg::OnLButtonDown(UINT flags, CPoint point) {
    CBaseDlg::OnLButtonDown(flags, point);
    // Without a picture there is nothing to crop or adjust, so tabs and effects do not respond
    // either.
    if (!m_pWorkBitmap)
        return;
    const int hit = HitTestCrop(point);
    if (hit != kHitNone) {
        m_nDragZone = hit;
        m_ptLastDrag = point;
        // Kept so that OnLButtonUp can tell whether the square really changed.
        m_rcDragStart = m_rcCrop;
        // With the mouse captured, moves and the release still arrive when the pointer leaves the
        // window.
        SetCapture();
        return;
    }
    const CRect strip = ToCRect(m_rcTabStrip);
    if (strip.PtInRect(point)) {
        // The strip test has settled the height already, so a fixed y of 5, inside the tabs' 25
        // pixels, is enough.
        const PointF at(float(point.x - m_rcTabStrip.X), 5.0f);
        for (std::size_t i = 0; i < m_tabRects.size(); ++i) {
            if (m_tabRects[i].Contains(at)) {
                if (int(i) != m_nCurrentTab)
                    SelectTab(int(i));
                break;
            }
        }
        return;
    }
    if (ToCRect(m_rcPanel).PtInRect(point) && m_nCurrentTab == 0) {
        // The panel's X is subtracted here but is part of the column, which accounts for the 10
        // pixel inset of the thumbnails. With the panel at 10 and no scrolling, a click at 110
        // gives 100, the first pixel of column 1, where its thumbnail begins. Adding 15 to y
        // leaves out the lowest 15 rows of the panel.
        const int x = point.x - m_rcPanel.X + m_nPanelScroll, y = point.y + 15;
        for (int k = 0; k < kEffectCount; ++k) {
            const Rect column(m_rcPanel.X + kThumbColumn * k, m_rcPanel.Y, kThumbColumn, m_rcPanel.Height);
            if (!column.Contains(x, y))
                continue;
            if (k == m_nLastEffect)
                return;
            // The effect applies to the adjusted picture afresh, so ready-made effects never pile up.
            WaitForEffectWorker();
            m_nLastEffect = k;
            // The picture is rebuilt on the UI thread from the work bitmap, then the effect is
            // applied, so the result is there at once without a worker run.
            RefreshDisplayBitmap();
            if (m_pDisplayBitmap)
                ApplyReadyEffect(k, m_pDisplayBitmap.get(), false);
            InvalidateCanvas();
            return;
        }
    }
}

void CProfileImgEditDlg::OnMouseMove(UINT flags, CPoint point) {
    CBaseDlg::OnMouseMove(flags, point);
    if (m_nDragZone == kHitNone)
        return;
    // cx, cy, cr and cb are the edges of the square; cl, ct, R and B are those of the canvas.
    const int cx = m_rcCrop.X, cy = m_rcCrop.Y;
    const int cr = cx + m_rcCrop.Width, cb = cy + m_rcCrop.Height;
    const int cl = m_rcCanvas.X, ct = m_rcCanvas.Y;
    const int R = m_rcCanvas.X + m_rcCanvas.Width, B = m_rcCanvas.Y + m_rcCanvas.Height;
    const int x = point.x, y = point.y;
    // The corner opposite the dragged one stays; the side is at least the minimum and never leaves the canvas.
    auto side = [](int wanted, int room) { return std::min(std::max(kMinCropSide, wanted), room); };
    switch (m_nDragZone) {
        case kHitTopLeft: {
            // The larger of the two distances from the fixed corner becomes the side, which keeps
            // the shape square. The room is the smaller distance from that corner to the canvas
            // edges. The new origin is counted back from the fixed corner.
            const int s = side(std::max(cr - x, cb - y), std::min(cr - cl, cb - ct));
            m_rcCrop = Rect(cr - s, cb - s, s, s);
            break;
        }
        case kHitBottomRight: {
            const int s = side(std::max(x - cx, y - cy), std::min(R - cx, B - cy));
            m_rcCrop = Rect(cx, cy, s, s);
            break;
        }
        case kHitTopRight: {
            const int s = side(std::max(x - cx, cb - y), std::min(R - cx, cb - ct));
            m_rcCrop = Rect(cx, cb - s, s, s);
            break;
        }
        case kHitBottomLeft: {
            const int s = side(std::max(cr - x, y - cy), std::min(cr - cl, B - cy));
            m_rcCrop = Rect(cr - s, cy, s, s);
            break;
        }
        case kHitInside: {
            const int dx = x - m_ptLastDrag.x, dy = y - m_ptLastDrag.y;
            // Each axis follows the pointer only while it is within the canvas on that axis, and
            // the clamp keeps the whole square inside.
            if (cl < x && x < R)
                m_rcCrop.X = std::clamp(cx + dx, cl, cl + m_rcCanvas.Width - m_rcCrop.Width);
            if (ct < y && y < B)
                m_rcCrop.Y = std::clamp(cy + dy, ct, ct + m_rcCanvas.Height - m_rcCrop.Height);
            // Updated even when the square did not move, so that after an overshoot the square
            // follows again as soon as the pointer is back in the canvas.
            m_ptLastDrag = point;
            break;
        }
        default:
            break;
    }
    InvalidateCanvas();
}

void CProfileImgEditDlg::OnLButtonUp(UINT flags, CPoint point) {
    CBaseDlg::OnLButtonUp(flags, point);
    if (m_nDragZone != kHitNone) {
        m_nDragZone = kHitNone;
        // Capture is given up only if this window still holds it; another window may have taken it
        // during the drag.
        if (GetCapture() == this)
            ReleaseCapture();
        // The thumbnails show the square's part of the picture; making all eleven takes long enough to make a drag
        // stutter, so they follow the square once, where it was let go.
        if (!m_rcCrop.Equals(m_rcDragStart))
            RebuildEffectThumbs();
    }
}

BOOL CProfileImgEditDlg::OnSetCursor(CWnd* pWnd, UINT hitTest, UINT message) {
    if (hitTest == HTCLIENT && m_pWorkBitmap) {
        // The message brings no position, so the pointer is asked for and converted to client
        // coordinates. HitTestCrop then gives the same answer as for a click, and the cursor shows
        // what a click would do.
        CPoint point;
        ::GetCursorPos(&point);
        ScreenToClient(&point);
        LPCWSTR shape = nullptr;
        switch (HitTestCrop(point)) {
            case kHitTopLeft:
            case kHitBottomRight:
                shape = IDC_SIZENWSE;
                break;
            case kHitTopRight:
            case kHitBottomLeft:
                shape = IDC_SIZENESW;
                break;
            case kHitInside:
                shape = IDC_HAND;
                break;
            default:
                break;
        }
        if (shape) {
            ::SetCursor(::LoadCursorW(nullptr, shape));
            // TRUE ends the handling here; the base class could set another cursor over this one.
            return TRUE;
        }
    }
    return CBaseDlg::OnSetCursor(pWnd, hitTest, message);
}

BOOL CProfileImgEditDlg::OnMouseWheel(UINT flags, short delta, CPoint point) {
    // Wheel messages carry screen coordinates, unlike the other mouse messages here.
    CPoint client = point;
    ScreenToClient(&client);
    if (m_pWorkBitmap && m_nCurrentTab == 0 && ToCRect(m_rcPanel).PtInRect(client)) {
        // One notch toward the user moves the strip left by one step; part of a notch does nothing.
        const int steps = delta / -120;
        // The strip can move only by the part that does not fit the panel, and not at all if it
        // fits. Two notches toward the user have a delta of -240, which makes 2 steps and 170
        // pixels before the clamp.
        const int limit = std::max(0, int(m_fStripWidth - float(m_rcPanel.Width)));
        m_nPanelScroll = std::clamp(m_nPanelScroll + steps * kWheelStep, 0, limit);
        InvalidatePanel();
        return TRUE;
    }
    return CBaseDlg::OnMouseWheel(flags, delta, point);
}

// ---- Painting ----

void CProfileImgEditDlg::InvalidateCanvas() {
    if (!GetSafeHwnd())
        return;
    CRect canvas = ToCRect(m_rcCanvas);
    // The handles reach 2 pixels past the canvas when the square touches its edge; the margin
    // makes sure those are repainted too.
    canvas.InflateRect(5, 5);
    InvalidateRect(canvas, FALSE);
    InvalidateRect(ToCRect(m_rcPreview), FALSE);
}

void CProfileImgEditDlg::InvalidatePanel() {
    if (GetSafeHwnd())
        InvalidateRect(ToCRect(m_rcPanel), FALSE);
}

BOOL CProfileImgEditDlg::OnEraseBkgnd(CDC*) {
    // OnPaint covers the whole client area from a memory picture, so erasing first would only
    // cause flicker.
    return TRUE;
}

void CProfileImgEditDlg::OnPaint() {
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    if (client.IsRectEmpty())
        return;
    VORBEL::CMemDC mem(&dc, &client);
    Graphics g(mem.GetSafeHdc());
    DrawBackground(&g);

    Pen line(Color(kLineColor), 1);
    g.DrawRectangle(&line, m_rcCanvas);
    g.DrawRectangle(&line, m_rcPreview);

    // The picture is the worker's while it runs: nothing of it is drawn then.
    if (m_pWorkBitmap && m_pDisplayBitmap && !m_bEffectBusy.load()) {
        // The source rectangle has the size of the canvas, not of the picture, so a picture that
        // fills only one side keeps its proportions and sits at the top left.
        g.DrawImage(m_pDisplayBitmap.get(), m_rcCanvas, 0, 0, kCanvasWidth, kCanvasHeight, UnitPixel);

        // With alternate filling, an area inside both rectangles is left out, so the veil falls
        // only on what lies outside the crop square.
        GraphicsPath veil(FillModeAlternate);
        veil.AddRectangle(m_rcCanvas);
        veil.AddRectangle(m_rcCrop);
        SolidBrush veilBrush{Color(kVeilColor)};
        g.FillPath(&veilBrush, &veil);

        Pen cropPen(Color(kCropColor), 1);
        g.DrawRectangle(&cropPen, m_rcCrop);
        SolidBrush handle{Color(kCropColor)};
        const int right = m_rcCrop.X + m_rcCrop.Width, bottom = m_rcCrop.Y + m_rcCrop.Height;
        for (const Point& corner :
             {Point(m_rcCrop.X, m_rcCrop.Y), Point(right, m_rcCrop.Y), Point(m_rcCrop.X, bottom), Point(right, bottom)})
            g.FillRectangle(&handle, corner.X - 2, corner.Y - 2, 4, 4);

        g.SetSmoothingMode(SmoothingModeAntiAlias);
        g.SetInterpolationMode(InterpolationModeHighQuality);
        // The preview is the same part of the picture that SaveCrop writes, scaled to the
        // preview's size.
        g.DrawImage(m_pDisplayBitmap.get(), m_rcPreview, m_rcCrop.X - m_rcCanvas.X, m_rcCrop.Y - m_rcCanvas.Y,
                    m_rcCrop.Width, m_rcCrop.Height, UnitPixel);
        // Both modes are put back so that the drawing below is not smoothed.
        g.SetSmoothingMode(SmoothingModeDefault);
        g.SetInterpolationMode(InterpolationModeDefault);
    }

    PaintTabStrip(g);
    PaintEffectPanel(g);

    // The panel's left side, bottom and right side.
    const int left = m_rcPanel.X, right = m_rcPanel.X + m_rcPanel.Width;
    const int top = m_rcPanel.Y, bottom = m_rcPanel.Y + m_rcPanel.Height;
    // The line is left open at the top, where the tab strip draws its own lower edge.
    const Point edge[] = {Point(left, top), Point(left, bottom), Point(right, bottom), Point(right, top)};
    g.DrawLines(&line, edge, 4);
}

void CProfileImgEditDlg::PaintTabStrip(Graphics& target) {
    if (m_rcTabStrip.Width <= 0)
        return;
    Bitmap strip(m_rcTabStrip.Width, m_rcTabStrip.Height, PixelFormat32bppARGB);
    {
        // The inner block ends this Graphics before the bitmap is drawn to the target, so all
        // drawing has reached the bitmap by then.
        Graphics g(&strip);
        CSkinMngr* skin = CSkinMngr::GetInstance();
        const bool skinColour = skin->m_bUseSkinColor;
        const Color skinColor(skin->m_skinColor);
        const Color textColor = skinColour ? TextColorOver(skin->m_skinColor) : Color(0xFF000000);
        Pen outline(Color(kLineColor), 1);
        if (skinColour) {
            SolidBrush fill(skinColor);
            // The veil lightens the skin colour for the strip behind the tabs; the tabs paint the
            // pure colour again and put their own lighter layer on it.
            SolidBrush veil{Color(kVeilColor)};
            g.FillRectangle(&fill, 0, 0, m_rcTabStrip.Width, m_rcTabStrip.Height);
            g.FillRectangle(&veil, 0, 0, m_rcTabStrip.Width, m_rcTabStrip.Height);
        } else {
            g.Clear(Color(0xFFFFFFFF));
        }
        StringFormat centred;
        centred.SetAlignment(StringAlignmentCenter);
        centred.SetLineAlignment(StringAlignmentCenter);
        SolidBrush text(textColor);
        for (std::size_t i = 0; i < m_tabRects.size(); ++i) {
            const RectF& r = m_tabRects[i];
            const bool current = int(i) == m_nCurrentTab;
            if (skinColour) {
                SolidBrush fill(skinColor);
                g.FillRectangle(&fill, r);
                if (current) {
                    LinearGradientBrush gradient(r, Color(0x1EFFFFFF), Color(kVeilColor), LinearGradientModeVertical);
                    g.FillRectangle(&gradient, r);
                } else {
                    SolidBrush light{Color(0x64FFFFFF)};
                    g.FillRectangle(&light, r);
                }
            } else {
                SolidBrush fill{Color(current ? 0xFFFFFFFF : kPlainTabColor)};
                // The current tab's fill stays one pixel inside its rectangle.
                g.FillRectangle(&fill, current ? RectF(r.X + 1, r.Y + 1, r.Width - 2, r.Height - 2) : r);
            }
            g.DrawRectangle(&outline, r.X, r.Y, r.Width, r.Height);
            const RectF textBox(r.X, r.Y + (current ? 3.0f : 2.0f), r.Width, r.Height);
            g.DrawString(m_tabNames[i].c_str(), INT(m_tabNames[i].size()),
                         GlobalFont(current ? L"dotum.bold.11" : L"dotum.11"), textBox, &centred, &text);
        }
        // Row 24 is the last of the strip's 25, so this line forms the upper border of the panel.
        g.DrawLine(&outline, 0, 24, m_rcTabStrip.Width, 24);
    }
    target.DrawImage(&strip, m_rcTabStrip.X, m_rcTabStrip.Y);
}

void CProfileImgEditDlg::PaintEffectPanel(Graphics& target) {
    // At least as wide as the panel, so the background is filled even when there are no thumbnails
    // or they take less room.
    const int width = std::max(int(m_fStripWidth), m_rcPanel.Width);
    if (width <= 0 || m_rcPanel.Height <= 0)
        return;
    Bitmap panel(width, m_rcPanel.Height, PixelFormat32bppARGB);
    {
        Graphics g(&panel);
        CSkinMngr* skin = CSkinMngr::GetInstance();
        if (skin->m_bUseSkinColor) {
            SolidBrush fill{Color(skin->m_skinColor)};
            SolidBrush veil{Color(kVeilColor)};
            g.FillRectangle(&fill, 0, 0, width, m_rcPanel.Height);
            g.FillRectangle(&veil, 0, 0, width, m_rcPanel.Height);
        } else {
            g.Clear(Color(0xFFFFFFFF));
        }
        // The other tabs get the background alone; their sliders are child windows of the dialog.
        if (m_nCurrentTab == 0) {
            StringFormat centred;
            centred.SetAlignment(StringAlignmentCenter);
            centred.SetLineAlignment(StringAlignmentCenter);
            SolidBrush text(skin->m_bUseSkinColor ? TextColorOver(skin->m_skinColor) : Color(0xFF000000));
            for (std::size_t k = 0; k < m_effectThumbs.size(); ++k) {
                // For k = 2 the column begins at 180, the thumbnail covers 190 to 269 and the name
                // is centred in the 90 pixels from 185.
                const int x = int(kThumbColumn * k);
                if (m_effectThumbs[k].image)
                    g.DrawImage(m_effectThumbs[k].image.get(), 10 + x, 15, kThumbSize, kThumbSize);
                const std::wstring& name = m_effectThumbs[k].name;
                g.DrawString(name.c_str(), INT(name.size()), GlobalFont(L"dotum.12"),
                             RectF(float(x + 5), 95.0f, float(kThumbColumn), 12.0f), &centred, &text);
            }
        }
    }
    // Scrolling only shifts the part that is copied. The limit in OnMouseWheel keeps that part
    // within the bitmap.
    target.DrawImage(&panel, m_rcPanel, m_nPanelScroll, 0, m_rcPanel.Width, m_rcPanel.Height, UnitPixel);
}
