#pragma once
// The report grid of the control package, on wxGrid with a table of its own.
//
// Columns have a caption, a width in pixels and an in-place editing flag. A row holds
// one text per column and may hold more: the texts past the last column are hidden
// values, read and written like cells (GetItemText with their position). Each row can
// carry a reference (a pointer the owner gives; the grid never owns it). Rows are shown
// in the order added unless the user sorts by a header (EnableSort, SetFirColSortable).
//
// Notifications are command events sent from the control, so they reach the dialog;
// GetInt() is the row (-1 for none), GetExtraLong() the column (-1 for none):
//   wxEVT_QVREPORT_CLICK          a left click (on a cell, or row -1 on the empty area)
//   wxEVT_QVREPORT_DBLCLICK       a double click (likewise)
//   wxEVT_QVREPORT_SELCHANGED     the user moved the focused row (SetFocusedRow is quiet)
//   wxEVT_QVREPORT_VALUECHANGED   an in-place edit was committed
//   wxEVT_QVREPORT_DELETEKEY      the Delete key outside in-place editing
// Building rows (AddRow, InsertRow, RemoveRow, RemoveAllRows) sends none of them.
//
// The user can drag a column border to resize the column. A cell whose text is wider
// than its column shows the whole text as a tooltip under the pointer. The widths the
// user set are kept in the settings file (section "ColumnWidths") under the grid's
// width key; the columns added later take them instead of the widths given, so a
// dialog opens with the widths of its last use. A grid made in the place of a
// placeholder of a dialog template gets "<template>.<placeholder>" as its key.

#include "CString.h"
#include "QvUiContextMenu.h"

#include <wx/colour.h>
#include <wx/grid.h>

#include <vector>

wxDECLARE_EVENT(wxEVT_QVREPORT_CLICK, wxCommandEvent);
wxDECLARE_EVENT(wxEVT_QVREPORT_DBLCLICK, wxCommandEvent);
wxDECLARE_EVENT(wxEVT_QVREPORT_SELCHANGED, wxCommandEvent);
wxDECLARE_EVENT(wxEVT_QVREPORT_VALUECHANGED, wxCommandEvent);
wxDECLARE_EVENT(wxEVT_QVREPORT_DELETEKEY, wxCommandEvent);

class CQvUiReportTable;

class CQvUiReportControl : public wxGrid
{
public:
    CQvUiReportControl();
    ~CQvUiReportControl() override;

    // Creates the grid as a child of `parent`.
    bool Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                bool bBorder = true);
    // Creates the grid in the place of a placeholder control: same parent, rectangle, id,
    // name and place in a sizer; the placeholder is destroyed.
    bool CreateInPlaceOf(wxWindow* placeholder, bool bBorder = true);

    // A caption wider than the column is shown on more lines (two for "传热系数(夏)
    // (W/㎡·K)" at 80 px), the header as high as the caption with the most lines.
    int AddColumn(const CString& caption, int widthPx, bool bEditable = false);
    // The header text of a column as drawn, lines separated by '\n'.
    wxString GetColumnLabel(int col) const;
    int GetColumnCount() const;
    void SetColumnEditable(int col, bool bEditable);
    // Allows in-place editing at all (per column flags still apply). Off by default.
    void AllowEdit(bool bAllow);

    // Appends / inserts a row; `cells` may be longer than the column count (hidden values).
    int AddRow(const std::vector<CString>& cells, void* pRecord = nullptr);
    int InsertRow(int pos, const std::vector<CString>& cells, void* pRecord = nullptr);
    bool RemoveRow(int row);
    void RemoveAllRows();
    int GetRowCount() const;
    // Redraws after rows were added or changed.
    void Populate();

    // Text at a position of a row: a cell (position < column count) or a hidden value.
    CString GetItemText(int row, int pos) const;
    void SetItemText(int row, int pos, const CString& text);
    std::vector<CString> GetRowTexts(int row) const;
    void* GetRowRecord(int row) const;
    void SetRowRecord(int row, void* pRecord);
    void SetItemTextColor(int row, int col, const wxColour& colour);
    wxColour GetItemTextColor(int row, int col) const;

    // The focused row: -1 when none. SetFocusedRow(-1) leaves no row focused. The
    // cursor box is drawn only around a cell of the focused row.
    int GetFocusedRow() const { return m_nFocusedRow; }
    bool HasFocusedRow() const { return m_nFocusedRow >= 0; }
    void SetFocusedRow(int row);

    // Header sorting: on by default; the first column can be excluded on its own.
    void EnableSort(bool bEnable) { m_bSortEnabled = bEnable; }
    bool IsSortEnabled() const { return m_bSortEnabled; }
    void SetFirColSortable(bool bSortable) { m_bFirColSortable = bSortable; }
    // Sorts by a column as a header click does: false when sorting that column is off.
    // Texts that are both numbers compare as numbers, others byte for byte.
    bool SortByColumn(int col, bool bAscending);
    // A header click: sorts by the column, reversing the order on a repeated click.
    bool ClickHeader(int col);

    // Commits an open in-place editor to its cell as Enter does (wxEVT_QVREPORT_VALUECHANGED
    // sent) and closes it. Returns false when the typed text was refused (a
    // wxEVT_GRID_CELL_CHANGING handler vetoed it; the cell keeps its old text); true when
    // it was taken or no editor was open. Handlers that read cells call it first.
    bool CommitPendingEdit();

    // Whether the text of a cell is wider than the column shows.
    bool IsCellTextClipped(int row, int col) const;
    // The key the user's widths are kept under; empty: they are not kept.
    void SetWidthKey(const CString& key);
    const CString& GetWidthKey() const { return m_strWidthKey; }

    // Host context menu on right click; commands reach the dialog as wxEVT_MENU.
    void AttachMenItemAry(CQvMenuItemAry* items) { m_menu.Attach(items); }
    CQvUiContextMenu& GetContextMenu() { return m_menu; }

private:
    void BindHandlers();
    void ShowCursorBox(bool bShow);
    void Notify(const wxEventType& type, int row, int col);
    void OnCellClick(wxGridEvent& event);
    void OnCellDClick(wxGridEvent& event);
    void OnSelectCell(wxGridEvent& event);
    void OnCellChanged(wxGridEvent& event);
    void OnLabelClick(wxGridEvent& event);
    void OnCellRightClick(wxGridEvent& event);
    void OnKeyDown(wxKeyEvent& event);
    void OnGridWindowMouse(wxMouseEvent& event);
    // The tooltip of a clipped cell under the pointer.
    void OnGridWindowMotion(wxMouseEvent& event);
    void ShowCellTip(const wxGridCellCoords& cell);
    // A column border dragged: the widths are stored under the width key.
    void OnColSize(wxGridSizeEvent& event);

    CQvUiReportTable* m_table = nullptr;
    CQvUiContextMenu m_menu;
    int m_nFocusedRow = -1;
    int m_nSortCol = -1;
    bool m_bSortAscending = true;
    bool m_bSortEnabled = true;
    bool m_bFirColSortable = true;
    bool m_bAllowEdit = false;
    int m_nQuiet = 0;
    int m_nHeaderLines = 1;
    wxGridCellCoords m_tipCell = wxGridNoCellCoords;
    CString m_strWidthKey;
    std::vector<int> m_storedWidths;
};
