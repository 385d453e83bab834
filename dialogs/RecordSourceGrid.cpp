#include "RecordSourceGrid.h"

#include "QvUiText.h"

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
}

bool ShowSourceItems(CQvUiPropertyGrid* grid, RecordSourceItems& items, const char* kind, int id)
{
    if (!items.document)
        return true;
    CQVRecordSource source;
    const bool read = id <= 0 || CQVRecordSource::Read(kind, id, source);
    items.Document = read ? source.Document : CString();
    items.Edition = read ? source.Edition : CString();
    items.Note = read ? source.Note : CString();
    grid->UpdateBoundItems();
    return read;
}

CQVRecordSource SourceOfItems(const RecordSourceItems& items, const char* kind, int id)
{
    CQVRecordSource source;
    source.RecordKind = kind;
    source.RecordId = id;
    source.Document = CString(items.Document).Trim();
    source.Edition = CString(items.Edition).Trim();
    source.Note = CString(items.Note).Trim();
    return source;
}

bool SaveSourceItems(const RecordSourceItems& items, const char* kind, int id)
{
    return !items.document || CQVRecordSource::Store(SourceOfItems(items, kind, id));
}
} // namespace envcat
