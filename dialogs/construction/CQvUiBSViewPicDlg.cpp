#include "CQvUiBSViewPicDlg.h"

#include "CPictureEx.h"
#include "QvUiText.h"

#include <wx/scrolbar.h>
#include <wx/settings.h>

#include <algorithm>

namespace
{
const char* const kTitle = "围护结构示例图片";

const wxEventTypeTag<wxScrollEvent>* const kScrollTypes[] = {
    &wxEVT_SCROLL_LINEUP,   &wxEVT_SCROLL_LINEDOWN,   &wxEVT_SCROLL_PAGEUP,
    &wxEVT_SCROLL_PAGEDOWN, &wxEVT_SCROLL_THUMBTRACK, &wxEVT_SCROLL_THUMBRELEASE,
    &wxEVT_SCROLL_TOP,      &wxEVT_SCROLL_BOTTOM,     &wxEVT_SCROLL_CHANGED,
};

CQvUiBSViewPicDlg::ScrollCode CodeOf(const wxEventType type)
{
    if (type == wxEVT_SCROLL_LINEUP)
        return CQvUiBSViewPicDlg::SB_LINEUP;
    if (type == wxEVT_SCROLL_LINEDOWN)
        return CQvUiBSViewPicDlg::SB_LINEDOWN;
    if (type == wxEVT_SCROLL_PAGEUP)
        return CQvUiBSViewPicDlg::SB_PAGEUP;
    if (type == wxEVT_SCROLL_PAGEDOWN)
        return CQvUiBSViewPicDlg::SB_PAGEDOWN;
    if (type == wxEVT_SCROLL_THUMBTRACK)
        return CQvUiBSViewPicDlg::SB_THUMBTRACK;
    if (type == wxEVT_SCROLL_THUMBRELEASE)
        return CQvUiBSViewPicDlg::SB_THUMBPOSITION;
    if (type == wxEVT_SCROLL_TOP)
        return CQvUiBSViewPicDlg::SB_TOP;
    if (type == wxEVT_SCROLL_BOTTOM)
        return CQvUiBSViewPicDlg::SB_BOTTOM;
    return CQvUiBSViewPicDlg::SB_ENDSCROLL;
}

// One step of a bar, given to the bar as its own arrows and keys give it, so the
// picture moves exactly as the bar moves it. The vertical bar's steps go to the
// horizontal one when only that is shown; false when the bar is not shown.
bool StepBar(CQvUiBSViewPicDlg& dlg, const wxEventType& type, int orient)
{
    if (orient == wxVERTICAL && dlg.GetScrollLimitOf(wxVERTICAL) <= 0)
        orient = wxHORIZONTAL;
    if (dlg.GetScrollLimitOf(orient) <= 0)
        return false;
    wxScrollBar* bar = dlg.GetScrollBarCtrl(orient);
    wxScrollEvent step(type, bar->GetId(), bar->GetThumbPosition(), orient);
    step.SetEventObject(bar);
    bar->GetEventHandler()->ProcessEvent(step);
    return true;
}

// The keys of the scroll bars: arrows a line, Page Up / Page Down a page, Home and End
// to either end.
bool StepByKey(CQvUiBSViewPicDlg& dlg, const wxKeyEvent& event)
{
    if (event.GetModifiers() != wxMOD_NONE)
        return false;
    switch (event.GetKeyCode())
    {
    case WXK_UP:
    case WXK_NUMPAD_UP:
        return StepBar(dlg, wxEVT_SCROLL_LINEUP, wxVERTICAL);
    case WXK_DOWN:
    case WXK_NUMPAD_DOWN:
        return StepBar(dlg, wxEVT_SCROLL_LINEDOWN, wxVERTICAL);
    case WXK_LEFT:
    case WXK_NUMPAD_LEFT:
        return StepBar(dlg, wxEVT_SCROLL_LINEUP, wxHORIZONTAL);
    case WXK_RIGHT:
    case WXK_NUMPAD_RIGHT:
        return StepBar(dlg, wxEVT_SCROLL_LINEDOWN, wxHORIZONTAL);
    case WXK_PAGEUP:
    case WXK_NUMPAD_PAGEUP:
        return StepBar(dlg, wxEVT_SCROLL_PAGEUP, wxVERTICAL);
    case WXK_PAGEDOWN:
    case WXK_NUMPAD_PAGEDOWN:
        return StepBar(dlg, wxEVT_SCROLL_PAGEDOWN, wxVERTICAL);
    case WXK_HOME:
    case WXK_NUMPAD_HOME:
        return StepBar(dlg, wxEVT_SCROLL_TOP, wxVERTICAL);
    case WXK_END:
    case WXK_NUMPAD_END:
        return StepBar(dlg, wxEVT_SCROLL_BOTTOM, wxVERTICAL);
    default:
        return false;
    }
}

// The wheel: up and down a line of the vertical bar (a positive turn is up); a tilt
// sideways (positive is right), or the wheel with Shift (up is left), of the
// horizontal one.
void StepByWheel(CQvUiBSViewPicDlg& dlg, const wxMouseEvent& event)
{
    if (event.GetWheelRotation() == 0)
        return;
    const bool positive = event.GetWheelRotation() > 0;
    if (event.GetWheelAxis() == wxMOUSE_WHEEL_HORIZONTAL)
        StepBar(dlg, positive ? wxEVT_SCROLL_LINEDOWN : wxEVT_SCROLL_LINEUP, wxHORIZONTAL);
    else if (event.ShiftDown())
        StepBar(dlg, positive ? wxEVT_SCROLL_LINEUP : wxEVT_SCROLL_LINEDOWN, wxHORIZONTAL);
    else
        StepBar(dlg, positive ? wxEVT_SCROLL_LINEUP : wxEVT_SCROLL_LINEDOWN, wxVERTICAL);
}
} // namespace

CQvUiBSViewPicDlg::CQvUiBSViewPicDlg(const CString& strPicPath, wxWindow* parent)
    : CDialog("IDD_BSVIEWPIC", parent), m_strPicPath(strPicPath)
{
}

CQvUiBSViewPicDlg::~CQvUiBSViewPicDlg() = default;

void CQvUiBSViewPicDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
}

bool CQvUiBSViewPicDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    if (!m_pPicture)
    {
        m_pPicture = new CPictureCtrl;
        m_pPicture->CreateInPlaceOf(GetDlgItem("IDC_VIEW_WALL"));
        m_pPicture->Bind(wxEVT_QVPICTURE_CLICKED, &CQvUiBSViewPicDlg::OnStnClickedViewWall, this);
        m_pHBar =
            new wxScrollBar(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxSB_HORIZONTAL);
        m_pVBar = new wxScrollBar(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxSB_VERTICAL);
        // The square between the ends of the two bars, painted in the face colour; the
        // picture would otherwise show through it.
        m_pCorner = new wxWindow(this, wxID_ANY);
        m_pCorner->SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));
        m_pCorner->Bind(wxEVT_LEFT_DOWN, &CQvUiBSViewPicDlg::OnLButtonDown, this);
        for (const auto* type : kScrollTypes)
        {
            m_pHBar->Bind(*type, &CQvUiBSViewPicDlg::OnHScroll, this);
            m_pVBar->Bind(*type, &CQvUiBSViewPicDlg::OnVScroll, this);
        }
        Bind(wxEVT_LEFT_DOWN, &CQvUiBSViewPicDlg::OnLButtonDown, this);
        // The wheel over the picture (or the window) moves it as the bars' arrows do;
        // over a bar, the bar scrolls itself.
        const auto wheel = [this](wxMouseEvent& event) { StepByWheel(*this, event); };
        m_pPicture->Bind(wxEVT_MOUSEWHEEL, wheel);
        m_pCorner->Bind(wxEVT_MOUSEWHEEL, wheel);
        Bind(wxEVT_MOUSEWHEEL, wheel);
        Bind(wxEVT_HELP, [this](wxHelpEvent&) { OnHelpInfo(); });
        // GTK gives a window its template size again when it is first shown.
        Bind(wxEVT_SHOW,
             [this](wxShowEvent& event)
             {
                 if (event.IsShown() && m_layout.contentSize.x > 0 && m_layout.contentSize.y > 0)
                 {
                     SetSize(m_layout.windowSize);
                     CallAfter(&CQvUiBSViewPicDlg::FitToFrame);
                 }
                 event.Skip();
             });
        // A window manager frames the window after it is shown and may take its
        // caption out of the size asked for: every size the window gets is checked.
        Bind(wxEVT_SIZE,
             [this](wxSizeEvent& event)
             {
                 if (IsShown())
                     FitToFrame();
                 event.Skip();
             });
    }
    SetWindowText(kTitle);
    ResetDlgSize();
    m_pPicture->FreePicture();
    m_pPicture->Refresh();
    m_pPicture->Load(m_strPicPath);
    return true;
}

CQvUiBSViewPicDlg::tagViewMetrics CQvUiBSViewPicDlg::GetViewMetrics()
{
    tagViewMetrics m{};
    // GTK reports window-manager sizes only when there is a window manager; without one
    // a window has no caption and a border of one pixel is taken.
    m.nBorder = wxSystemSettings::GetMetric(wxSYS_BORDER_Y, this);
    if (m.nBorder <= 0)
        m.nBorder = 1;
    m.nCaption = wxSystemSettings::GetMetric(wxSYS_CAPTION_Y, this);
    if (m.nCaption < 0)
        m.nCaption = 0;
    m.nScreenX = wxSystemSettings::GetMetric(wxSYS_SCREEN_X, this);
    m.nScreenY = wxSystemSettings::GetMetric(wxSYS_SCREEN_Y, this);
    m.nVScroll = wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, this);
    if (m.nVScroll <= 0)
        m.nVScroll = m_pVBar->GetBestSize().x;
    m.nHScroll = wxSystemSettings::GetMetric(wxSYS_HSCROLL_Y, this);
    if (m.nHScroll <= 0)
        m.nHScroll = m_pHBar->GetBestSize().y;
    return m;
}

CQvUiBSViewPicDlg::tagViewLayout CQvUiBSViewPicDlg::ComputeLayout(const wxSize& picture,
                                                                  const tagViewMetrics& m)
{
    const int b = m.nBorder;
    tagViewLayout l{};
    l.contentSize = wxSize(picture.x + 5 * b, picture.y + 5 * b);
    l.windowSize = wxSize(l.contentSize.x + 2 * b, l.contentSize.y + 2 * b + m.nCaption);
    if (l.windowSize.x > m.nScreenX)
    {
        l.bHScroll = true;
        l.windowSize.x = m.nScreenX;
        l.nHLimit = l.contentSize.x - (m.nScreenX - 2 * b - m.nVScroll);
    }
    if (l.windowSize.y > m.nScreenY)
    {
        l.bVScroll = true;
        l.windowSize.y = m.nScreenY;
        l.nVLimit = l.contentSize.y - (m.nScreenY - 2 * b - m.nHScroll - m.nCaption);
    }
    return l;
}

void CQvUiBSViewPicDlg::ResetDlgSize()
{
    CPictureEx measure;
    measure.Load(m_strPicPath);
    m_metrics = GetViewMetrics();
    m_layout = ComputeLayout(measure.GetImageSize(), m_metrics);
    m_nHPos = 0;
    m_nVPos = 0;
    if (m_layout.contentSize.x > 0 && m_layout.contentSize.y > 0)
    {
        // The template's size is no lower bound here: an empty picture gives a tiny window.
        SetMinSize(wxSize(1, 1));
        SetSize(m_layout.windowSize);
        m_pPicture->SetSize(m_layout.contentSize);
    }
    m_pPicture->Move(0, 0);
    PlaceScrollBars();
    measure.Release();
}

void CQvUiBSViewPicDlg::FitToFrame()
{
    const wxSize content = m_layout.contentSize;
    if (m_bFitting || content.x <= 0 || content.y <= 0)
        return;
    const int v = m_metrics.nVScroll;
    const int s = m_metrics.nHScroll;
    // The system metrics give no caption (and a guessed border), so the window was
    // sized short by whatever the frame really takes. The frame is known once the
    // window manager has put it round the window: the screen less the frame is the
    // largest client area there can be.
    const wxSize frame = GetSize() - GetClientSize();
    const wxSize room(m_metrics.nScreenX - frame.x, m_metrics.nScreenY - frame.y);
    bool hBar = m_layout.bHScroll, vBar = m_layout.bVScroll;
    for (int pass = 0; pass < 2; ++pass) // a bar takes room from the other direction
    {
        vBar = vBar || content.y + (hBar ? s : 0) > room.y;
        hBar = hBar || content.x + (vBar ? v : 0) > room.x;
    }
    // The bars lie inside the client area: the picture and its border need their room
    // beside them.
    const wxSize need(content.x + (vBar ? v : 0), content.y + (hBar ? s : 0));
    const wxSize now = GetClientSize();
    const wxSize want(std::min(std::max(now.x, need.x), room.x),
                      std::min(std::max(now.y, need.y), room.y));
    // A bar scrolls at least so far that the far edge of the content comes into view
    // beside the other bar.
    const tagViewLayout before = m_layout;
    if (hBar)
        m_layout.nHLimit = std::max(m_layout.nHLimit, content.x - (want.x - (vBar ? v : 0)));
    if (vBar)
        m_layout.nVLimit = std::max(m_layout.nVLimit, content.y - (want.y - (hBar ? s : 0)));
    const bool barsChanged = hBar != before.bHScroll || vBar != before.bVScroll ||
                             m_layout.nHLimit != before.nHLimit ||
                             m_layout.nVLimit != before.nVLimit;
    m_layout.bHScroll = hBar;
    m_layout.bVScroll = vBar;
    if (want != now)
    {
        m_bFitting = true;
        SetClientSize(want);
        m_bFitting = false;
    }
    if (want != now || barsChanged)
        PlaceScrollBars();
}

void CQvUiBSViewPicDlg::PlaceScrollBars()
{
    const wxSize client = GetClientSize();
    const int v = m_layout.bVScroll ? m_metrics.nVScroll : 0;
    const int s = m_layout.bHScroll ? m_metrics.nHScroll : 0;
    // The visible extent is the thumb; range = limit + thumb, so the top position is the limit.
    if (m_layout.bHScroll)
    {
        const int thumb = std::max(1, client.x - v);
        m_pHBar->SetSize(0, client.y - s, client.x - v, s);
        m_pHBar->SetScrollbar(m_nHPos, thumb, m_layout.nHLimit + thumb, thumb);
        m_pHBar->Raise();
    }
    if (m_layout.bVScroll)
    {
        const int thumb = std::max(1, client.y - s);
        m_pVBar->SetSize(client.x - v, 0, v, client.y - s);
        m_pVBar->SetScrollbar(m_nVPos, thumb, m_layout.nVLimit + thumb, thumb);
        m_pVBar->Raise();
    }
    m_pHBar->Show(m_layout.bHScroll);
    m_pVBar->Show(m_layout.bVScroll);
    const bool corner = m_layout.bHScroll && m_layout.bVScroll;
    if (corner)
    {
        m_pCorner->SetSize(client.x - v, client.y - s, v, s);
        m_pCorner->Raise();
    }
    m_pCorner->Show(corner);
}

int CQvUiBSViewPicDlg::NextScrollPos(ScrollCode code, int pos, int limit, int thumbPos)
{
    switch (code)
    {
    case SB_LINEUP:
        return pos - limit / 6 > 0 ? pos - limit / 6 : 0;
    case SB_LINEDOWN:
        return std::min(pos + limit / 6, limit - 1);
    case SB_PAGEUP:
        return pos - limit / 3 > 0 ? pos - limit / 3 : 0;
    case SB_PAGEDOWN:
        return std::min(pos + limit / 3, limit - 1);
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK:
        return thumbPos;
    case SB_TOP:
        return 0;
    case SB_BOTTOM:
        return limit - 1;
    case SB_ENDSCROLL:
        break;
    }
    return pos;
}

wxScrollBar* CQvUiBSViewPicDlg::GetScrollBarCtrl(int orient) const
{
    return orient == wxHORIZONTAL ? m_pHBar : m_pVBar;
}

int CQvUiBSViewPicDlg::GetScrollLimitOf(int orient) const
{
    if (orient == wxHORIZONTAL)
        return m_layout.bHScroll ? m_layout.nHLimit : 0;
    return m_layout.bVScroll ? m_layout.nVLimit : 0;
}

int CQvUiBSViewPicDlg::GetScrollPosOf(int orient) const
{
    return orient == wxHORIZONTAL ? m_nHPos : m_nVPos;
}

void CQvUiBSViewPicDlg::OnScroll(wxScrollEvent& event, int orient)
{
    int& pos = orient == wxHORIZONTAL ? m_nHPos : m_nVPos;
    // The position is kept here: GTK has already moved its bar by its own step.
    pos = NextScrollPos(CodeOf(event.GetEventType()), pos, GetScrollLimitOf(orient),
                        event.GetPosition());
    m_pPicture->Move(-m_nHPos, -m_nVPos);
    GetScrollBarCtrl(orient)->SetThumbPosition(pos);
    GetScrollBarCtrl(orient)->Refresh();
    event.Skip();
}

void CQvUiBSViewPicDlg::OnHScroll(wxScrollEvent& event)
{
    OnScroll(event, wxHORIZONTAL);
}

void CQvUiBSViewPicDlg::OnVScroll(wxScrollEvent& event)
{
    OnScroll(event, wxVERTICAL);
}

void CQvUiBSViewPicDlg::OnLButtonDown(wxMouseEvent& event)
{
    Close();
    event.Skip();
}

void CQvUiBSViewPicDlg::OnStnClickedViewWall(wxCommandEvent&)
{
    Close();
}

bool CQvUiBSViewPicDlg::OnHelpInfo()
{
    return true;
}

bool CQvUiBSViewPicDlg::PreTranslateMessage(wxKeyEvent& event)
{
    if (event.GetKeyCode() == WXK_F1)
        return OnHelpInfo();
    if (StepByKey(*this, event))
        return true;
    return CDialog::PreTranslateMessage(event);
}
