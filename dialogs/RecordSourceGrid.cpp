#include "RecordSourceGrid.h"

#include "QvUiText.h"

#include <algorithm>

namespace envcat
{
void AddSourceItems(CQvUiPropertyGrid* grid, RecordSourceItems& items)
{
    if (!grid || items.document || !CQVRecordSource::IsKept())
        return;
    wxPGProperty* category = grid->AddCategory("来源", true);
    items.document = grid->AddTextItem(category, "标准或资料", &items.Document);
    items.edition = grid->AddTextItem(category, "版本", &items.Edition);
    items.note = grid->AddTextItem(category, "备注", &items.Note);
    // What each item is for, in grey while it is empty.
    items.document->SetAttribute(wxPG_ATTR_HINT, Nerova::ToWx("如 GB 50176-2016 附录B 表B.1"));
    items.edition->SetAttribute(wxPG_ATTR_HINT, Nerova::ToWx("如 2024"));
    items.note->SetAttribute(wxPG_ATTR_HINT, Nerova::ToWx("出处或其他说明"));
    // The grid grows by the four rows, so nothing above them has to scroll away, and
    // the dialog grows with it; a catalog without sources keeps the template's size.
    wxSize size = grid->GetMinSize();
    size.y = std::max(size.y, grid->GetSize().y) + 4 * static_cast<int>(grid->GetRowHeight());
    grid->SetMinSize(size);
    wxWindow* dialog = wxGetTopLevelParent(grid);
    if (dialog && dialog->GetSizer())
        dialog->GetSizer()->SetSizeHints(dialog);
}

bool ShowSourceItems(CQvUiPropertyGrid* grid, RecordSourceItems& items, const char* kind, int id)
{
    if (!items.document)
        return true;
    CQVRecordSource source;
    items.read = id <= 0 || CQVRecordSource::Read(kind, id, source);
    items.Document = source.Document;
    items.Edition = source.Edition;
    items.Note = source.Note;
    for (wxPGProperty* item : {items.document, items.edition, items.note})
        grid->SetPropertyReadOnly(item, !items.read);
    grid->UpdateBoundItems();
    return items.read;
}

CQVRecordSource SourceOfItems(const RecordSourceItems& items, const char* kind, int id)
{
    return CQVRecordSource(kind, id, CString(items.Document).Trim(), CString(items.Edition).Trim(),
                           CString(items.Note).Trim());
}
} // namespace envcat
