#include "CQvUiReportControl.h"

#include "CDialog.h"
#include "CQVDBGlobalSetting.h"
#include "NumberText.h"
#include "QvUiPlaceholder.h"
#include "QvUiText.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <numeric>
#include <sstream>

wxDEFINE_EVENT(wxEVT_QVREPORT_CLICK, wxCommandEvent);
wxDEFINE_EVENT(wxEVT_QVREPORT_DBLCLICK, wxCommandEvent);
wxDEFINE_EVENT(wxEVT_QVREPORT_SELCHANGED, wxCommandEvent);
wxDEFINE_EVENT(wxEVT_QVREPORT_VALUECHANGED, wxCommandEvent);
wxDEFINE_EVENT(wxEVT_QVREPORT_DELETEKEY, wxCommandEvent);

class CQvUiReportTable : public wxGridTableBase
{
public:
    struct Column
    {
        int width;
        bool editable;
        wxString label; // the caption broken into lines that fit the width
    };
    struct Row
    {
        std::vector<CString> texts;
        void* record;
        std::map<int, wxColour> colours;
    };

    int GetNumberRows() override { return static_cast<int>(m_rows.size()); }
    int GetNumberCols() override { return static_cast<int>(m_cols.size()); }

    wxString GetValue(int row, int col) override { return Nerova::ToWx(Text(row, col)); }

    void SetValue(int row, int col, const wxString& value) override
    {
        SetText(row, col, Nerova::FromWx(value));
    }

    wxString GetColLabelValue(int col) override
    {
        return col >= 0 && col < GetNumberCols() ? m_cols[col].label : wxString();
    }

    bool CanHaveAttributes() override { return true; }

    wxGridCellAttr* GetAttr(int row, int col, wxGridCellAttr::wxAttrKind) override
    {
        if (col < 0 || col >= GetNumberCols())
            return nullptr;
        auto* attr = new wxGridCellAttr;
        if (!m_cols[col].editable)
            attr->SetReadOnly();
        if (row >= 0 && row < GetNumberRows())
        {
            const auto it = m_rows[row].colours.find(col);
            if (it != m_rows[row].colours.end())
                attr->SetTextColour(it->second);
        }
        return attr;
    }

    CString Text(int row, int pos) const
    {
        if (row < 0 || row >= static_cast<int>(m_rows.size()) || pos < 0)
            return CString();
        const auto& texts = m_rows[row].texts;
        return pos < static_cast<int>(texts.size()) ? texts[pos] : CString();
    }

    void SetText(int row, int pos, const CString& text)
    {
        if (row < 0 || row >= static_cast<int>(m_rows.size()) || pos < 0)
            return;
        auto& texts = m_rows[row].texts;
        if (pos >= static_cast<int>(texts.size()))
            texts.resize(pos + 1);
        texts[pos] = text;
    }

    std::vector<Column> m_cols;
    std::vector<Row> m_rows;
};

CQvUiReportControl::CQvUiReportControl() : m_menu(this) {}

CQvUiReportControl::~CQvUiReportControl() = default;

bool CQvUiReportControl::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos,
                                const wxSize& size, bool bBorder)
{
    const long style = wxWANTS_CHARS | (bBorder ? wxBORDER_SIMPLE : wxBORDER_NONE);
    if (!wxGrid::Create(parent, id, pos, size, style))
        return false;
    m_table = new CQvUiReportTable;
    SetTable(m_table, true, wxGridSelectRows);
    SetRowLabelSize(0);
    SetLabelFont(GetFont()); // captions in the normal weight, as the host draws them
    DisableDragRowSize();
    SetDefaultCellOverflow(false);
    EnableEditing(false);
    ShowCursorBox(false);
    BindHandlers();
    return true;
}

bool CQvUiReportControl::CreateInPlaceOf(wxWindow* placeholder, bool bBorder)
{
    wxCHECK_MSG(placeholder, false, "no placeholder for the report control");
    if (!Create(placeholder->GetParent(), wxID_ANY, placeholder->GetPosition(),
                placeholder->GetSize(), bBorder))
        return false;
    QvUiReplacePlaceholder(placeholder, this);
    if (const auto* dialog = dynamic_cast<const CDialog*>(wxGetTopLevelParent(this)))
    {
        // An "unknown" XRC placeholder is the container panel "<name>_container".
        wxString name = GetName();
        name.EndsWith("_container", &name);
        SetWidthKey(dialog->GetTemplateName() + "." + Nerova::FromWx(name));
    }
    return true;
}

void CQvUiReportControl::BindHandlers()
{
    Bind(wxEVT_GRID_CELL_LEFT_CLICK, &CQvUiReportControl::OnCellClick, this);
    Bind(wxEVT_GRID_CELL_LEFT_DCLICK, &CQvUiReportControl::OnCellDClick, this);
    Bind(wxEVT_GRID_SELECT_CELL, &CQvUiReportControl::OnSelectCell, this);
    Bind(wxEVT_GRID_CELL_CHANGED, &CQvUiReportControl::OnCellChanged, this);
    Bind(wxEVT_GRID_LABEL_LEFT_CLICK, &CQvUiReportControl::OnLabelClick, this);
    Bind(wxEVT_GRID_CELL_RIGHT_CLICK, &CQvUiReportControl::OnCellRightClick, this);
    Bind(wxEVT_KEY_DOWN, &CQvUiReportControl::OnKeyDown, this);
    GetGridWindow()->Bind(wxEVT_LEFT_DOWN, &CQvUiReportControl::OnGridWindowMouse, this);
    GetGridWindow()->Bind(wxEVT_LEFT_DCLICK, &CQvUiReportControl::OnGridWindowMouse, this);
    GetGridWindow()->Bind(wxEVT_RIGHT_DOWN, &CQvUiReportControl::OnGridWindowMouse, this);
    GetGridWindow()->Bind(wxEVT_MOTION, &CQvUiReportControl::OnGridWindowMotion, this);
    GetGridWindow()->Bind(wxEVT_LEAVE_WINDOW, &CQvUiReportControl::OnGridWindowMotion, this);
    Bind(wxEVT_GRID_COL_SIZE, &CQvUiReportControl::OnColSize, this);
}

namespace
{
// Space the header leaves beside (2 px each side) and above and below a caption.
constexpr int kHeaderMargin = 4;
constexpr int kHeaderPadding = 6;

// Breaks a caption into lines no wider than `width`: Chinese text may break between
// any two characters, an opening bracket (a unit) preferably starts a line. A single
// character wider than the column stays on its own line.
wxString WrapCaption(const wxString& caption, int width, const wxWindow* measure,
                     const wxFont& font, int* lineCount)
{
    std::vector<wxString> lines;
    wxString rest = caption;
    auto fits = [&](const wxString& text)
    {
        int w = 0, h = 0;
        measure->GetTextExtent(text, &w, &h, nullptr, nullptr, &font);
        return w <= width;
    };
    while (!rest.empty() && !fits(rest))
    {
        size_t n = 1; // the longest head that fits
        while (n < rest.length() && fits(rest.Left(n + 1)))
            ++n;
        // Prefer to break before a bracket, if that keeps at least half of the line.
        for (size_t b = n; b > n / 2 && b > 0; --b)
        {
            if (rest[b] == '(' || rest[b] == wxUniChar(0xFF08))
            {
                n = b;
                break;
            }
        }
        lines.push_back(rest.Left(n));
        rest = rest.Mid(n);
    }
    if (!rest.empty() || lines.empty())
        lines.push_back(rest);
    *lineCount = static_cast<int>(lines.size());
    wxString label;
    for (size_t i = 0; i < lines.size(); ++i)
        label += (i ? "\n" : "") + lines[i];
    return label;
}
} // namespace

int CQvUiReportControl::AddColumn(const CString& caption, int widthPx, bool bEditable)
{
    int lines = 1;
    const wxFont font = GetLabelFont();
    const wxString label =
        WrapCaption(Nerova::ToWx(caption), widthPx - kHeaderMargin, this, font, &lines);
    m_table->m_cols.push_back({widthPx, bEditable, label});
    wxGridTableMessage msg(m_table, wxGRIDTABLE_NOTIFY_COLS_APPENDED, 1);
    ProcessTableMessage(msg);
    const int col = GetColumnCount() - 1;
    // The width the user last gave this column, if one is kept.
    if (col < static_cast<int>(m_storedWidths.size()) && m_storedWidths[col] > 0)
        widthPx = m_storedWidths[col];
    SetColSize(col, widthPx);
    // The header grows to the caption with the most lines; widths stay as given.
    m_nHeaderLines = std::max(m_nHeaderLines, lines);
    int w = 0, lineHeight = 0;
    GetTextExtent("Ag", &w, &lineHeight, nullptr, nullptr, &font);
    SetColLabelSize(std::max(GetColLabelSize(), m_nHeaderLines * lineHeight + kHeaderPadding));
    return col;
}

wxString CQvUiReportControl::GetColumnLabel(int col) const
{
    return col >= 0 && col < GetColumnCount() ? m_table->m_cols[col].label : wxString();
}

int CQvUiReportControl::GetColumnCount() const
{
    return static_cast<int>(m_table->m_cols.size());
}

void CQvUiReportControl::SetColumnEditable(int col, bool bEditable)
{
    if (col >= 0 && col < GetColumnCount())
        m_table->m_cols[col].editable = bEditable;
}

void CQvUiReportControl::AllowEdit(bool bAllow)
{
    m_bAllowEdit = bAllow;
    EnableEditing(bAllow);
}

int CQvUiReportControl::AddRow(const std::vector<CString>& cells, void* pRecord)
{
    return InsertRow(GetRowCount(), cells, pRecord);
}

int CQvUiReportControl::InsertRow(int pos, const std::vector<CString>& cells, void* pRecord)
{
    pos = std::clamp(pos, 0, GetRowCount());
    ++m_nQuiet;
    m_table->m_rows.insert(m_table->m_rows.begin() + pos, {cells, pRecord, {}});
    wxGridTableMessage msg(m_table, wxGRIDTABLE_NOTIFY_ROWS_INSERTED, pos, 1);
    ProcessTableMessage(msg);
    --m_nQuiet;
    if (m_nFocusedRow >= pos)
        ++m_nFocusedRow;
    return pos;
}

bool CQvUiReportControl::RemoveRow(int row)
{
    if (row < 0 || row >= GetRowCount())
        return false;
    ++m_nQuiet;
    if (IsCellEditControlShown())
        DisableCellEditControl();
    m_table->m_rows.erase(m_table->m_rows.begin() + row);
    wxGridTableMessage msg(m_table, wxGRIDTABLE_NOTIFY_ROWS_DELETED, row, 1);
    ProcessTableMessage(msg);
    --m_nQuiet;
    if (m_nFocusedRow == row)
        SetFocusedRow(-1);
    else if (m_nFocusedRow > row)
        --m_nFocusedRow;
    return true;
}

void CQvUiReportControl::RemoveAllRows()
{
    ++m_nQuiet;
    if (IsCellEditControlShown())
        DisableCellEditControl();
    const int count = GetRowCount();
    m_table->m_rows.clear();
    if (count > 0)
    {
        wxGridTableMessage msg(m_table, wxGRIDTABLE_NOTIFY_ROWS_DELETED, 0, count);
        ProcessTableMessage(msg);
    }
    ClearSelection();
    --m_nQuiet;
    m_nFocusedRow = -1;
    ShowCursorBox(false);
}

int CQvUiReportControl::GetRowCount() const
{
    return static_cast<int>(m_table->m_rows.size());
}

void CQvUiReportControl::Populate()
{
    ForceRefresh();
}

CString CQvUiReportControl::GetItemText(int row, int pos) const
{
    return m_table->Text(row, pos);
}

void CQvUiReportControl::SetItemText(int row, int pos, const CString& text)
{
    m_table->SetText(row, pos, text);
    if (pos < GetColumnCount())
        RefreshBlock(row, pos, row, pos);
}

std::vector<CString> CQvUiReportControl::GetRowTexts(int row) const
{
    if (row < 0 || row >= GetRowCount())
        return {};
    return m_table->m_rows[row].texts;
}

void* CQvUiReportControl::GetRowRecord(int row) const
{
    return row >= 0 && row < GetRowCount() ? m_table->m_rows[row].record : nullptr;
}

void CQvUiReportControl::SetRowRecord(int row, void* pRecord)
{
    if (row >= 0 && row < GetRowCount())
        m_table->m_rows[row].record = pRecord;
}

void CQvUiReportControl::SetItemTextColor(int row, int col, const wxColour& colour)
{
    if (row < 0 || row >= GetRowCount() || col < 0 || col >= GetColumnCount())
        return;
    m_table->m_rows[row].colours[col] = colour;
    RefreshBlock(row, col, row, col);
}

wxColour CQvUiReportControl::GetItemTextColor(int row, int col) const
{
    if (row < 0 || row >= GetRowCount())
        return wxNullColour;
    const auto& colours = m_table->m_rows[row].colours;
    const auto it = colours.find(col);
    return it == colours.end() ? wxNullColour : it->second;
}

void CQvUiReportControl::ShowCursorBox(bool bShow)
{
    // wx puts its cursor on row 0 of a new grid; without a focused row there is no box.
    SetCellHighlightPenWidth(bShow ? 1 : 0);
    SetCellHighlightROPenWidth(bShow ? 1 : 0);
}

void CQvUiReportControl::SetFocusedRow(int row)
{
    if (row >= GetRowCount())
        row = -1;
    m_nFocusedRow = row;
    ShowCursorBox(row >= 0);
    ++m_nQuiet;
    if (row < 0)
    {
        ClearSelection();
    }
    else
    {
        const int col = std::max(0, GetGridCursorCol());
        SetGridCursor(row, col < GetColumnCount() ? col : 0);
        SelectRow(row);
        MakeCellVisible(row, 0);
    }
    --m_nQuiet;
}

bool CQvUiReportControl::CommitPendingEdit()
{
    if (!IsCellEditControlEnabled())
        return true;
    const int row = GetGridCursorRow();
    const int col = GetGridCursorCol();
    wxString typed;
    if (wxGridCellEditor* editor = GetCellEditor(row, col))
    {
        typed = editor->GetValue();
        editor->DecRef();
    }
    DisableCellEditControl(); // saves the editor's value, then hides it
    return GetCellValue(row, col) == typed;
}

bool CQvUiReportControl::SortByColumn(int col, bool bAscending)
{
    if (!m_bSortEnabled || col < 0 || col >= GetColumnCount() || (col == 0 && !m_bFirColSortable))
        return false;
    if (IsCellEditControlShown())
        DisableCellEditControl();
    auto& rows = m_table->m_rows;
    std::vector<size_t> order(rows.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b)
                     {
                         const CString& ta = m_table->Text(static_cast<int>(a), col);
                         const CString& tb = m_table->Text(static_cast<int>(b), col);
                         double da = 0, db = 0;
                         const bool numeric = QvUiParseDouble(ta, da) && QvUiParseDouble(tb, db);
                         const bool less = numeric ? da < db : ta < tb;
                         const bool greater = numeric ? db < da : tb < ta;
                         return bAscending ? less : greater;
                     });
    std::vector<CQvUiReportTable::Row> sorted;
    sorted.reserve(rows.size());
    int focused = -1;
    for (size_t i = 0; i < order.size(); ++i)
    {
        if (static_cast<int>(order[i]) == m_nFocusedRow)
            focused = static_cast<int>(i);
        sorted.push_back(std::move(rows[order[i]]));
    }
    rows = std::move(sorted);
    m_nSortCol = col;
    m_bSortAscending = bAscending;
    SetSortingColumn(col, bAscending);
    SetFocusedRow(focused);
    ForceRefresh();
    return true;
}

bool CQvUiReportControl::ClickHeader(int col)
{
    const bool ascending = col == m_nSortCol ? !m_bSortAscending : true;
    return SortByColumn(col, ascending);
}

void CQvUiReportControl::Notify(const wxEventType& type, int row, int col)
{
    wxCommandEvent event(type, GetId());
    event.SetEventObject(this);
    event.SetInt(row);
    event.SetExtraLong(col);
    GetEventHandler()->ProcessEvent(event);
}

void CQvUiReportControl::OnSelectCell(wxGridEvent& event)
{
    event.Skip();
    if (m_nQuiet > 0 || event.GetRow() == m_nFocusedRow)
        return;
    m_nFocusedRow = event.GetRow();
    ShowCursorBox(m_nFocusedRow >= 0);
    // The row the cursor moved to is the highlighted row, by keyboard as by mouse.
    if (m_nFocusedRow >= 0 && !(IsInSelection(m_nFocusedRow, 0) && GetSelectedRows().size() == 1))
        SelectRow(m_nFocusedRow);
    Notify(wxEVT_QVREPORT_SELCHANGED, m_nFocusedRow, event.GetCol());
}

void CQvUiReportControl::OnCellClick(wxGridEvent& event)
{
    // Focus the row first, so the click's handler sees it as the focused row.
    if (event.GetRow() != GetGridCursorRow() || event.GetCol() != GetGridCursorCol())
        SetGridCursor(event.GetRow(), event.GetCol());
    Notify(wxEVT_QVREPORT_CLICK, event.GetRow(), event.GetCol());
    event.Skip();
}

void CQvUiReportControl::OnCellDClick(wxGridEvent& event)
{
    Notify(wxEVT_QVREPORT_DBLCLICK, event.GetRow(), event.GetCol());
    event.Skip();
}

void CQvUiReportControl::OnCellChanged(wxGridEvent& event)
{
    Notify(wxEVT_QVREPORT_VALUECHANGED, event.GetRow(), event.GetCol());
    event.Skip();
}

void CQvUiReportControl::OnLabelClick(wxGridEvent& event)
{
    if (event.GetRow() < 0 && event.GetCol() >= 0)
    {
        ClickHeader(event.GetCol());
        return; // no column selection in a report grid
    }
    event.Skip();
}

void CQvUiReportControl::OnCellRightClick(wxGridEvent& event)
{
    // The row under the pointer becomes the focused, selected row before the menu acts
    // on it, also when the toolkit's (invisible) cursor already sits on it.
    const int row = event.GetRow();
    if (row >= 0 && row != m_nFocusedRow)
    {
        SetFocusedRow(row);
        Notify(wxEVT_QVREPORT_SELCHANGED, row, event.GetCol());
    }
    else if (row >= 0 && !IsInSelection(row, 0))
        SelectRow(row);
    m_menu.Popup();
}

void CQvUiReportControl::OnKeyDown(wxKeyEvent& event)
{
    const int key = event.GetKeyCode();
    if (key == WXK_DELETE && !IsCellEditControlShown())
    {
        Notify(wxEVT_QVREPORT_DELETEKEY, m_nFocusedRow, -1);
        return;
    }
    // With no row focused, the toolkit's cursor still sits invisibly on the first row
    // and Down would skip it: the first Down, Up or Home lands on the first row.
    if (m_nFocusedRow < 0 && GetRowCount() > 0 && event.GetModifiers() == wxMOD_NONE &&
        (key == WXK_DOWN || key == WXK_UP || key == WXK_HOME) && !IsCellEditControlShown())
    {
        const int col = std::max(0, GetGridCursorCol());
        SetFocusedRow(0);
        Notify(wxEVT_QVREPORT_SELCHANGED, 0, col < GetColumnCount() ? col : 0);
        return;
    }
    // The context-menu key and Shift+F10 open the menu at the focused row, for the
    // row the keyboard made current.
    const bool menuKey = key == WXK_MENU || (key == WXK_F10 && event.GetModifiers() == wxMOD_SHIFT);
    if (menuKey && !IsCellEditControlShown())
    {
        wxPoint pos = wxDefaultPosition;
        if (m_nFocusedRow >= 0)
        {
            const wxRect cell = CellToRect(m_nFocusedRow, 0);
            pos = GetGridWindow()->GetPosition() +
                  CalcScrolledPosition(cell.GetBottomLeft() + wxPoint(cell.width / 2, 0));
        }
        m_menu.Popup(pos);
        return;
    }
    event.Skip();
}

void CQvUiReportControl::OnGridWindowMouse(wxMouseEvent& event)
{
    event.Skip();
    const wxGridCellCoords cell = XYToCell(CalcUnscrolledPosition(event.GetPosition()));
    if (cell != wxGridNoCellCoords)
        return; // the cell events report it
    if (event.GetEventType() == wxEVT_LEFT_DOWN)
        Notify(wxEVT_QVREPORT_CLICK, -1, -1);
    else if (event.GetEventType() == wxEVT_LEFT_DCLICK)
        Notify(wxEVT_QVREPORT_DBLCLICK, -1, -1);
    else
        m_menu.Popup();
}

namespace
{
const char* const kWidthSection = "ColumnWidths";
// Stored widths outside this range are not taken (a hand-edited or damaged setting).
constexpr int kMinStoredWidth = 8;
constexpr int kMaxStoredWidth = 4000;

// Space the cell renderer leaves between the text and the cell's edges.
constexpr int kCellTextMargin = 2;
} // namespace

bool CQvUiReportControl::IsCellTextClipped(int row, int col) const
{
    if (row < 0 || row >= GetRowCount() || col < 0 || col >= GetColumnCount())
        return false;
    const CString text = GetItemText(row, col);
    if (text.empty())
        return false;
    int w = 0, h = 0;
    const wxFont font = GetCellFont(row, col);
    GetTextExtent(Nerova::ToWx(text), &w, &h, nullptr, nullptr, &font);
    return w > GetColSize(col) - kCellTextMargin;
}

void CQvUiReportControl::ShowCellTip(const wxGridCellCoords& cell)
{
    if (cell == m_tipCell)
        return;
    m_tipCell = cell;
    wxWindow* window = GetGridWindow();
    if (cell != wxGridNoCellCoords && !IsCellEditControlShown() &&
        IsCellTextClipped(cell.GetRow(), cell.GetCol()))
        window->SetToolTip(Nerova::ToWx(GetItemText(cell.GetRow(), cell.GetCol())));
    else
        window->UnsetToolTip();
}

void CQvUiReportControl::OnGridWindowMotion(wxMouseEvent& event)
{
    event.Skip();
    if (event.GetEventType() == wxEVT_LEAVE_WINDOW)
        ShowCellTip(wxGridNoCellCoords);
    else
        ShowCellTip(XYToCell(CalcUnscrolledPosition(event.GetPosition())));
}

void CQvUiReportControl::SetWidthKey(const CString& key)
{
    m_strWidthKey = key;
    m_storedWidths.clear();
    if (key.empty())
        return;
    const CString stored =
        CQVDBGlobalSetting::GetGlobalSetting()->GetSysIni(kWidthSection, key.c_str(), "");
    std::istringstream in(stored);
    std::string item;
    while (std::getline(in, item, ','))
    {
        // Window state the grid wrote itself: a width it cannot use gives the column
        // its own width, nothing a result depends on.
        int w = 0;
        const bool usable =
            Nerova::ParsePlainInteger(item, w) && w >= kMinStoredWidth && w <= kMaxStoredWidth;
        m_storedWidths.push_back(usable ? w : 0); // 0: the given width
    }
}

void CQvUiReportControl::OnColSize(wxGridSizeEvent& event)
{
    event.Skip();
    m_tipCell = wxGridNoCellCoords; // what is clipped has changed
    if (m_strWidthKey.empty())
        return;
    CString widths;
    m_storedWidths.clear();
    for (int col = 0; col < GetColumnCount(); ++col)
    {
        m_storedWidths.push_back(GetColSize(col));
        widths += (col ? "," : "") + std::to_string(GetColSize(col));
    }
    CQVDBGlobalSetting::GetGlobalSetting()->WriteSysIni(kWidthSection, m_strWidthKey.c_str(),
                                                        widths.c_str());
}
