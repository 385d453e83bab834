#pragma once
// The picture viewer: one demo picture at its natural size in a window that takes the
// picture's size, limited to the screen, with scroll bars when the picture is larger.
// Any click or Esc closes it (Esc through the dialog base, which cancels a dialog
// without a Cancel button too); F1 opens no help. The wheel and the keys (arrows,
// Page Up / Page Down, Home / End) scroll the picture by the bars' own steps.

#include "CDialog.h"
#include "CPictureCtrl.h"
#include "CString.h"
#include "EnvcatApi.h"

#ifdef _WIN32
// windows.h names the scroll codes below as macros: read it first, then they are ours.
#include <windows.h>
#undef SB_LINEUP
#undef SB_LINEDOWN
#undef SB_PAGEUP
#undef SB_PAGEDOWN
#undef SB_THUMBPOSITION
#undef SB_THUMBTRACK
#undef SB_TOP
#undef SB_BOTTOM
#undef SB_ENDSCROLL
#endif

class wxScrollBar;
class wxScrollEvent;

class ENVCAT_API CQvUiBSViewPicDlg : public CDialog
{
public:
    // Sizes of this platform's windows used by the sizing: thin border b, caption c,
    // screen Sx × Sy, vertical scroll bar width v, horizontal scroll bar height s.
    struct tagViewMetrics
    {
        int nBorder;
        int nCaption;
        int nScreenX;
        int nScreenY;
        int nVScroll;
        int nHScroll;
    };

    // The result of the sizing for a picture of w × h pixels.
    struct tagViewLayout
    {
        wxSize windowSize;
        wxSize contentSize; // the picture control: W1 × H1
        bool bHScroll;
        int nHLimit; // largest position of the horizontal bar
        bool bVScroll;
        int nVLimit;
    };

    // What one scroll request does to the position p of a bar with limit L.
    enum ScrollCode
    {
        SB_LINEUP,
        SB_LINEDOWN,
        SB_PAGEUP,
        SB_PAGEDOWN,
        SB_THUMBPOSITION,
        SB_THUMBTRACK,
        SB_TOP,
        SB_BOTTOM,
        SB_ENDSCROLL,
    };

    explicit CQvUiBSViewPicDlg(const CString& strPicPath, wxWindow* parent = nullptr);
    ~CQvUiBSViewPicDlg() override;

    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    bool PreTranslateMessage(wxKeyEvent& event) override;

    static tagViewLayout ComputeLayout(const wxSize& picture, const tagViewMetrics& m);
    static int NextScrollPos(ScrollCode code, int pos, int limit, int thumbPos);
    tagViewMetrics GetViewMetrics();

    CPictureCtrl* GetPictureCtrl() const { return m_pPicture; }
    wxScrollBar* GetScrollBarCtrl(int orient) const;
    // The square between the two bars; shown only while both are.
    wxWindow* GetCornerCtrl() const { return m_pCorner; }
    // Limit and position of a bar; 0 when the bar is not shown.
    int GetScrollLimitOf(int orient) const;
    int GetScrollPosOf(int orient) const;
    const tagViewLayout& GetLayout() const { return m_layout; }

    CString m_strPicPath;

protected:
    void ResetDlgSize();
    void OnLButtonDown(wxMouseEvent& event);
    void OnStnClickedViewWall(wxCommandEvent& event);
    void OnHScroll(wxScrollEvent& event);
    void OnVScroll(wxScrollEvent& event);
    bool OnHelpInfo();

private:
    void OnScroll(wxScrollEvent& event, int orient);
    // Once shown: grows the client area to what the picture and its border need, as
    // far as the screen less the window manager's frame allows, and lets the bars
    // reach the far edges of what still does not fit.
    void FitToFrame();
    void PlaceScrollBars();

    CPictureCtrl* m_pPicture = nullptr;
    wxScrollBar* m_pHBar = nullptr;
    wxScrollBar* m_pVBar = nullptr;
    wxWindow* m_pCorner = nullptr;
    tagViewLayout m_layout{};
    tagViewMetrics m_metrics{};
    int m_nHPos = 0;
    int m_nVPos = 0;
    bool m_bFitting = false;
};
