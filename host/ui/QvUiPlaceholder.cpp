#include "QvUiPlaceholder.h"

#include <wx/sizer.h>
#include <wx/window.h>

void QvUiReplacePlaceholder(wxWindow* placeholder, wxWindow* created)
{
    created->SetId(placeholder->GetId());
    created->SetName(placeholder->GetName());
    created->SetSize(placeholder->GetRect());
    created->MoveAfterInTabOrder(placeholder);
    if (wxSizer* sizer = placeholder->GetContainingSizer())
    {
        sizer->Replace(placeholder, created);
        created->SetMinSize(placeholder->GetMinSize());
    }
    placeholder->Destroy();
}

wxWindow* QvUiFindPlaceholder(wxWindow* dialog, const char* name)
{
    return wxWindow::FindWindowByName(wxString::FromUTF8(name) + "_container", dialog);
}
