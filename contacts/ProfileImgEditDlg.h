// CProfileImgEditDlg: the editor in which the user prepares a new profile photo. A picture from a file or the webcam
// is fitted to the canvas, given a ready-made effect or adjustments, and a square cut from it is saved as a JPEG in
// the application-data Temp folder; the dialog then ends with IDOK and GetResultPath names the file.
#pragma once

#include <array>
#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/gdiplus/Gdiplus.h"
#include "platform/gdiplus/ImageEffect.h"
#include "platform/windows/Afx.h"
#include "platform/windows/MenuButton.h"
#include "ui/BaseDlg.h"
#include "ui/VorbelSliderCtrl.h"

// One ready-made effect's miniature in the effect panel.
struct tagEffectThumb {
    std::unique_ptr<Gdiplus::Image> image;  // 80 x 80
    std::wstring name;
};

class CProfileImgEditDlg : public CBaseDlg {
    DECLARE_DYNAMIC(CProfileImgEditDlg)
public:
    enum { IDD = 327 };

    // Control ids of the template.
    static constexpr UINT kTakePhotoId = 1024;
    static constexpr UINT kSaveId = 1025;
    static constexpr UINT kEffectMenuId = 1026;
    static constexpr UINT kChooseFileId = 1027;
    static constexpr UINT kDeviceMenuId = 1028;
    static constexpr UINT kResetId = 1009;
    // The first command of the device menu; device n has kFirstDeviceCommand + n.
    static constexpr UINT kFirstDeviceCommand = 32846;
    static constexpr int kWidth = 720;
    static constexpr int kHeight = 670;
    static constexpr int kCanvasWidth = 600;
    static constexpr int kCanvasHeight = 450;
    static constexpr int kMinCropSide = 90;
    static constexpr int kEffectCount = 11;

    // Crop square hit codes.
    static constexpr int kHitNone = 0;
    static constexpr int kHitTopLeft = 13;
    static constexpr int kHitTopRight = 14;
    static constexpr int kHitBottomLeft = 16;
    static constexpr int kHitBottomRight = 17;
    static constexpr int kHitInside = 19;

    // The parent is not used: a modal run takes the framework's owner; a modeless window is created with the
    // parent given to Create.
    explicit CProfileImgEditDlg(CWnd* pParent = nullptr);
    ~CProfileImgEditDlg() override;

    // Creates the editor as a modeless window of the parent and shows it; the object then deletes itself with its
    // window. False (the object still the caller's) when the window cannot be made.
    BOOL CreateModeless(CWnd* pParent);
    // The saved JPEG; empty until a save succeeded.
    std::wstring GetResultPath() const { return m_strResultPath; }

    // Loads the picture file as the one to edit (what choosing a file does after the file dialog): false when it
    // cannot be read, leaving the editor as it was.
    bool LoadPicture(const std::wstring& path);
    // True while an adjustable effect is being computed.
    bool IsEffectBusy() const { return m_bEffectBusy.load(); }
    // Waits until a running adjustable effect has been computed and shown.
    void WaitForEffectWorker();

    // The picture bitmaps and the layout, for the window's owner and tests to read.
    Gdiplus::Bitmap* GetWorkBitmap() const { return m_pWorkBitmap.get(); }
    Gdiplus::Bitmap* GetDisplayBitmap() const { return m_pDisplayBitmap.get(); }
    const Gdiplus::Rect& GetCropRect() const { return m_rcCrop; }
    const Gdiplus::Rect& GetCanvasRect() const { return m_rcCanvas; }
    int GetPanelScroll() const { return m_nPanelScroll; }
    float GetStripWidth() const { return m_fStripWidth; }
    int GetCurrentTab() const { return m_nCurrentTab; }
    int GetLastEffect() const { return m_nLastEffect; }
    int GetTabCount() const { return static_cast<int>(m_tabNames.size()); }
    Gdiplus::RectF GetTabRect(int index) const { return m_tabRects.at(static_cast<std::size_t>(index)); }
    const std::vector<tagEffectThumb>& GetEffectThumbs() const { return m_effectThumbs; }
    // The fitting of a source picture within the canvas: one wider than 4:3 to 600 wide, any other to 450 high.
    static Gdiplus::Bitmap* FitToCanvas(Gdiplus::Image* source);
    // The same for a source decoded smaller than its file: the file's own size decides the proportions.
    static Gdiplus::Bitmap* FitToCanvas(Gdiplus::Image* source, UINT fullWidth, UINT fullHeight);
    // The crop hit code of a client point.
    int HitTestCrop(CPoint point) const;

    // Slider 1 to 4 of the adjustable effects.
    CVorbelSliderCtrl& GetSlider(int id) { return m_sliders.at(std::size_t(id - 1)); }
    const Gdiplus::Rect& GetTabStripRect() const { return m_rcTabStrip; }
    const Gdiplus::Rect& GetPanelRect() const { return m_rcPanel; }
    // The capture devices' names as the editor found them at initialisation.
    const std::vector<std::wstring>& GetDeviceNames() const { return m_deviceNames; }

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    afx_msg void OnDestroy();
    afx_msg void OnPaint();
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg void OnGetMinMaxInfo(MINMAXINFO* info);
    afx_msg void OnSize(UINT type, int cx, int cy);
    afx_msg void OnChooseFile();
    afx_msg void OnTakePhoto();
    afx_msg void OnDeviceMenu();
    afx_msg void OnSave();
    afx_msg void OnEffectMenu();
    afx_msg void OnReset();
    afx_msg void OnMouseMove(UINT flags, CPoint point);
    afx_msg void OnLButtonDown(UINT flags, CPoint point);
    afx_msg void OnLButtonUp(UINT flags, CPoint point);
    afx_msg BOOL OnSetCursor(CWnd* pWnd, UINT hitTest, UINT message);
    afx_msg BOOL OnMouseWheel(UINT flags, short delta, CPoint point);
    afx_msg LRESULT OnSliderChanged(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnEffectDone(WPARAM wParam, LPARAM lParam);
    void PostNcDestroy() override;
    // Only a save ends the editor with IDOK; Enter does nothing.
    void OnOK() override;
    // A modeless editor closes for good; a modal run ends with IDCANCEL.
    void OnCancel() override;
    DECLARE_MESSAGE_MAP()

private:
    void Reset();
    // Loads a file the user chose or photographed and tells the user when it cannot be read.
    void LoadChosenPicture(const std::wstring& path);
    // Writes the crop square as a JPEG into the Temp folder and keeps its path; false (no file left) on failure.
    bool SaveCrop();
    void RefreshDisplayBitmap();
    void StartEffectWorker();
    // Takes a finished worker's picture as the display bitmap and clears the busy marker.
    void TakeWorkerResult();
    void RebuildEffectThumbs();
    // Applies ready-made effect `index` (none for -1); touches nothing of the dialog, so the worker uses it too.
    static void ApplyReadyEffect(int index, Gdiplus::Bitmap* bitmap, bool thumbnail);
    void SelectTab(int index);
    void LayoutSliders();
    void ConfigureSliders();
    void ShowParameterValues();
    void StoreSliderValue(int sliderId);
    // Hands the tab's parameter block to the effect.
    void CallTabSetter(int tab);
    // Hands the slider changes that came while the worker ran to the effect and starts the worker again; false when
    // there were none or the worker still runs.
    bool StartPendingEffect();
    void TakePhoto(int deviceIndex);
    void InvalidateCanvas();
    void InvalidatePanel();
    void PaintTabStrip(Gdiplus::Graphics& g);
    void PaintEffectPanel(Gdiplus::Graphics& g);

    std::unique_ptr<CImageEffect> m_pImageEffect;
    std::atomic<bool> m_bEffectBusy{false};
    std::thread m_effectWorker;
    std::mutex m_workerLock;
    std::unique_ptr<Gdiplus::Bitmap> m_pWorkerResult;  // guarded by m_workerLock

    Gdiplus::Rect m_rcCanvas{110, 10, kCanvasWidth, kCanvasHeight};
    Gdiplus::Rect m_rcCrop{230, 55, 360, 360};
    Gdiplus::Rect m_rcPreview{10, 10, 90, 90};
    Gdiplus::Rect m_rcTabStrip;
    Gdiplus::Rect m_rcPanel;
    int m_nCurrentTab = 0;
    int m_nPanelScroll = 0;
    float m_fStripWidth = 0.0f;
    int m_nLastEffect = -1;
    CMenu m_menuPopup;

    std::unique_ptr<Gdiplus::Bitmap> m_pWorkBitmap;
    std::unique_ptr<Gdiplus::Bitmap> m_pDisplayBitmap;
    std::wstring m_strSourcePath;
    std::wstring m_strResultPath;

    CMFCMenuButton m_btnDevice;
    CButton m_btnTakePhoto;
    CButton m_btnChooseFile;
    CButton m_btnSave;
    CMFCMenuButton m_btnEffect;
    CButton m_btnReset;

    int m_nDragZone = kHitNone;
    CPoint m_ptLastDrag;
    Gdiplus::Rect m_rcDragStart;
    // Tabs (bit per tab) whose slider changed while the worker ran.
    unsigned m_pendingTabs = 0;

    std::vector<std::wstring> m_tabNames;
    std::vector<Gdiplus::RectF> m_tabRects;

    tagSharpenParam m_sharpen = CImageEffect::NeutralSharpen();
    tagBlurParam m_blur = CImageEffect::NeutralBlur();
    tagBrightContParam m_brightCont = CImageEffect::NeutralBrightCont();
    tagHueSatParam m_hueSat = CImageEffect::NeutralHueSat();
    tagTintParam m_tint = CImageEffect::NeutralTint();
    tagLevelsParam m_levels = CImageEffect::NeutralLevels();
    tagColorBalanceParam m_colorBalance = CImageEffect::NeutralColorBalance();

    std::vector<tagEffectThumb> m_effectThumbs;
    std::array<CVorbelSliderCtrl, 4> m_sliders;
    std::vector<std::wstring> m_deviceNames;
    bool m_bModeless = false;
};
