// CSkinSetDlg: the modeless dialog in which the user chooses the look of every skinned window: no skin, a pastel
// colour, a palette or picker colour, a sample picture, a picture of their own placed over the frozen screen, an
// animated GIF, or a recently applied skin. Each choice is applied at once; "적용" keeps it and records it among the
// recent skins, "취소", the close box and Esc put back the skin in use when the dialog opened.
#pragma once

#include <array>

#include "ui/BaseDlg.h"

class CCaptureWnd;
class CImageTextButton;
class CSkinHelpDlg;
class CVorbelMainView;

class CSkinSetDlg : public CBaseDlg {
    DECLARE_DYNAMIC(CSkinSetDlg)
public:
    // The kinds of choice, numbered as the recent skins number them.
    enum { KIND_NONE = 0, KIND_COLOR = 1, KIND_SAMPLE = 2, KIND_PICTURE = 3, KIND_GIF = 4 };
    static constexpr int kSampleCount = 7;
    static constexpr int kPaletteCount = 21;
    static constexpr int kSwatchCount = 7;
    static constexpr int kRecentCount = 4;
    static constexpr int kFoldedWidth = 330;
    static constexpr int kFoldedHeight = 370;
    static constexpr int kUnfoldedHeight = 688;
    static constexpr UINT kUnfoldTimer = 1003;
    static constexpr Gdiplus::ARGB kNoSkinColor = 0xFFABABAB;
    static constexpr Gdiplus::ARGB kFirstSkinColor = 0xFFB7DFF1;
    static const Gdiplus::ARGB kSwatchColors[kSwatchCount];
    static const Gdiplus::ARGB kPaletteColors[kPaletteCount];

    explicit CSkinSetDlg(CWnd* parent = nullptr);
    ~CSkinSetDlg() override;

    BOOL OnInitDialog() override;
    BOOL PreTranslateMessage(MSG* pMsg) override;

    // Opens the guidance pop-up against the dialog's right edge unless it is open.
    void ShowHelp();
    // Puts the open guidance pop-up back against the dialog's right edge and shows it.
    void PlaceHelp();
    // Lets the user pick a picture file: a GIF becomes the skin at once, any other picture is placed first.
    void ChoosePicture();
    // Hides nothing itself: opens the frozen screen in picture mode with the placement frame for the file.
    void StartPlacePicture(const CString& path);
    // Applies a colour (or, with the GIF switch, an animated picture) everywhere.
    void ApplyPreview(Gdiplus::ARGB color, int useSkin, const CString& picturePath, int gif);
    // Puts back the skin that was in use when the dialog opened.
    void RestoreInitialSkin();
    // The "j" key: grows the dialog to show the sample pictures and the palette.
    void StartUnfold();
    void LayoutRecentCells();
    void LayoutPaletteCells();
    void LayoutSampleCells();
    void LayoutSwatchCells();

    CImageTextButton* m_pApplyButton = nullptr;
    CImageTextButton* m_pCancelButton = nullptr;
    CImageTextButton* m_pUserColorButton = nullptr;
    CImageTextButton* m_pUserPictureButton = nullptr;
    CRect m_rcHelpIcon{91, 28, 108, 45};
    CRect m_rcUserColor{10, 405, 100, 458};
    CRect m_rcCheckBox{20, 30, 33, 43};
    Gdiplus::ARGB m_currentColor = 0;
    int m_bUseSkin = 0;
    Gdiplus::ARGB m_initialColor = 0;
    int m_bInitialUseSkin = 0;
    CString m_strInitialPicture;
    int m_bInitialGif = 0;
    CVorbelMainView* m_pMainView = nullptr;
    HWND m_hMainView = nullptr;  // the view's window when the dialog was made; the view may go first
    int m_nHoverPalette = -1;
    int m_nHoverSample = -1;
    int m_nHoverRecent = -1;
    int m_nHoverSwatch = -1;
    std::array<CRect, kSampleCount + 1> m_sampleRects{};
    std::array<Gdiplus::Bitmap*, kSampleCount> m_samplePreviews{};
    std::array<CRect, kPaletteCount> m_paletteRects{};
    std::array<Gdiplus::ARGB, kPaletteCount> m_paletteColors{};
    CCaptureWnd* m_pCaptureWnd = nullptr;
    HWND m_hNotifyWnd = nullptr;
    CString m_strChosenPath;
    int m_nChosenKind = KIND_NONE;
    std::array<CRect, kRecentCount> m_recentRects{};
    int m_bUnfolded = 0;
    Gdiplus::Bitmap* m_pCurrentThumbnail = nullptr;
    std::array<CRect, kSwatchCount> m_swatchRects{};
    std::array<Gdiplus::ARGB, kSwatchCount> m_swatchColors{};
    int m_nUnfoldHeight = kFoldedHeight;
    CSkinHelpDlg* m_pHelpDlg = nullptr;
    HWND m_hHelpWnd = nullptr;  // the pop-up deletes itself with its window, before its closing notice arrives
    int m_bPlaceHelpOnPaint = 1;

protected:
    void OnOK() override;
    void OnCancel() override;
    void PostNcDestroy() override;

    afx_msg void OnPaint();
    afx_msg void OnUserColor();
    afx_msg void OnUserPicture();
    afx_msg void OnLButtonDown(UINT flags, CPoint point);
    afx_msg void OnMouseMove(UINT flags, CPoint point);
    afx_msg void OnDestroy();
    afx_msg LRESULT OnCaptureDone(WPARAM wParam, LPARAM lParam);
    afx_msg void OnGetMinMaxInfo(MINMAXINFO* info);
    afx_msg void OnClose();
    afx_msg void OnTimer(UINT_PTR id);
    afx_msg void OnMoving(UINT edge, LPRECT rect);
    afx_msg LRESULT OnHelpClosed(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnSkinRefresh(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

private:
    void Paint(Gdiplus::Graphics& g, int width, int height);
    // Renders the caption title, white or black on the skin colour in use.
    void RenderTitle();
    void RefreshSkin();
    void DestroyHelp();
    // The open pop-up, or null (also once it has closed itself and its notice is still on its way).
    CSkinHelpDlg* LiveHelp();
    void DestroyCaptureWnd();
    // Shows or hides the main window (left alone while minimised) and this dialog, without moving either.
    void ShowWindows(bool show);
    void PlaceButtons();
    CImageTextButton* MakeButton(LPCWSTR caption, UINT id, int fontSize, const CRect& rect, bool visible);
    // The client height the cell layouts are made for.
    int ClientHeight() const;
};
