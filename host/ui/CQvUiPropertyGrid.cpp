#include "CQvUiPropertyGrid.h"

#include "CDialog.h"
#include "QVMessage.h"
#include "QvUiPlaceholder.h"
#include "QvUiText.h"

#include <wx/textctrl.h>

#include <cstdio>

const CQVPropertyTheme& Nerova::GetPropertyTheme()
{
    static const CQVPropertyTheme theme{wxColour(0xD4, 0xE0, 0xF0),
                                        wxColour(0x1A, 0x33, 0x66),
                                        wxColour(0xC0, 0xC8, 0xD8),
                                        wxColour(0xD4, 0xE0, 0xF0),
                                        *wxWHITE,
                                        wxColour(0x20, 0x20, 0x20),
                                        wxColour(0x33, 0x66, 0xCC),
                                        *wxWHITE};
    return theme;
}

CQvUiNumberProperty::CQvUiNumberProperty(const wxString& label, const wxString& name, double value,
                                         const CString& format)
    : wxFloatProperty(label, name, value), m_format(format)
{
}

wxString CQvUiNumberProperty::ValueToString(wxVariant& value, int argFlags) const
{
    // wx's precision is a digit count, not a printf format: format the value here.
    if (m_format.empty() || value.IsNull())
        return wxFloatProperty::ValueToString(value, argFlags);
    char buf[128];
    std::snprintf(buf, sizeof buf, m_format.c_str(), value.GetDouble());
    return Nerova::ToWx(buf);
}

bool CQvUiNumberProperty::StringToValue(wxVariant& variant, const wxString& text,
                                        int argFlags) const
{
    double value = 0;
    if (!QvUiParseDouble(Nerova::FromWx(text), value))
    {
        // A user's text is kept as it is, so the validation refuses it aloud and the
        // editor keeps it for correcting; a program's text is not taken.
        if (!(argFlags & wxPG_EDITABLE_VALUE))
            return false;
        variant = text;
        return true;
    }
    if (!variant.IsNull() && variant.GetType() == "double" && variant.GetDouble() == value)
        return false; // unchanged
    variant = value;
    return true;
}

bool CQvUiNumberProperty::ValidateValue(wxVariant& value, wxPGValidationInfo& info) const
{
    // A text that is no number (see StringToValue) is refused; the grid says so.
    if (value.GetType() != "double")
        return false;
    return wxFloatProperty::ValidateValue(value, info);
}

wxValidator* CQvUiNumberProperty::DoGetValidator() const
{
    // wx's character filter would drop every character but the first of a text that
    // is no number, and its own English box would come before the host's message.
    return nullptr;
}

CQvUiPropertyGrid::CQvUiPropertyGrid() = default;

bool CQvUiPropertyGrid::CreateInPlaceOf(wxWindow* placeholder, long style)
{
    wxCHECK_MSG(placeholder, false, "no placeholder for the property grid");
    if (!Create(placeholder->GetParent(), wxID_ANY, placeholder->GetPosition(),
                placeholder->GetSize(), style))
        return false;
    QvUiReplacePlaceholder(placeholder, this);
    // A click on a row gives the grid the keyboard focus, as on any other control, so
    // the keys then act on that row.
    SetExtraStyle(GetExtraStyle() | wxPG_EX_ALWAYS_ALLOW_FOCUS);
    Bind(wxEVT_PG_CHANGED, &CQvUiPropertyGrid::OnChanged, this);
    Bind(wxEVT_CHAR, &CQvUiPropertyGrid::OnGridChar, this);
    Bind(wxEVT_MOTION, &CQvUiPropertyGrid::OnMouseOver, this);
    Bind(wxEVT_LEAVE_WINDOW, &CQvUiPropertyGrid::OnMouseOver, this);
    // A refused text stays in its editor, and the selection on its item, until it is
    // corrected or the edit is cancelled (Esc); the message is the host's own.
    SetValidationFailureBehavior(wxPG_VFB_STAY_IN_PROPERTY);
    return true;
}

void CQvUiPropertyGrid::OnMouseOver(wxMouseEvent& event)
{
    event.Skip();
    const wxPGProperty* item = event.GetEventType() == wxEVT_LEAVE_WINDOW
                                   ? nullptr
                                   : HitTest(event.GetPosition()).GetProperty();
    const wxString tip = item ? item->GetHelpString() : wxString();
    if (tip.empty())
        UnsetToolTip();
    else if (GetToolTipText() != tip)
        SetToolTip(tip);
}

void CQvUiPropertyGrid::OnGridChar(wxKeyEvent& event)
{
    // The arrow keys move the selection while the keyboard focus stays on the grid; a
    // character typed then starts editing the selected item with that character, as in
    // a spreadsheet, instead of being thrown away.
    const wxChar typed = event.GetUnicodeKey();
    wxPGProperty* item = GetSelection();
    if (typed == WXK_NONE || typed < ' ' || typed == WXK_DELETE ||
        (event.GetModifiers() & ~wxMOD_SHIFT) != 0 || !item || item->IsCategory() ||
        item->HasFlag(wxPG_PROP_READONLY) || IsEditorFocused())
    {
        event.Skip();
        return;
    }
    SelectProperty(item, true); // opens the in-place editor with the keyboard focus
    auto* entry = dynamic_cast<wxTextEntry*>(GetEditorControl());
    if (!entry || !entry->IsEditable())
    {
        event.Skip(); // a list to choose from: nothing to type into
        return;
    }
    entry->ChangeValue(wxString(typed));
    entry->SetInsertionPointEnd();
    EditorsValueWasModified();
}

wxPGProperty* CQvUiPropertyGrid::Append(wxPGProperty* category, wxPGProperty* item)
{
    return category ? AppendIn(category, item) : wxPropertyGrid::Append(item);
}

wxPGProperty* CQvUiPropertyGrid::AddCategory(const CString& caption, bool bExpanded)
{
    wxPGProperty* category = wxPropertyGrid::Append(
        new wxPropertyCategory(Nerova::ToWx(caption), wxString::Format("c%d", m_nNextName++)));
    if (bExpanded)
        Expand(category);
    else
        Collapse(category);
    return category;
}

wxPGProperty* CQvUiPropertyGrid::AddTextItem(wxPGProperty* category, const CString& caption,
                                             CString* bound, const CString& initial)
{
    const CString& value = bound ? *bound : initial;
    wxPGProperty* item =
        Append(category,
               new wxStringProperty(Nerova::ToWx(caption), wxString::Format("p%d", m_nNextName++),
                                    Nerova::ToWx(value)));
    if (bound)
        m_bindings.emplace_back(item, bound);
    return item;
}

wxPGProperty* CQvUiPropertyGrid::AddChoiceItem(wxPGProperty* category, const CString& caption,
                                               CString* bound, const std::vector<CString>& choices,
                                               bool bEditText, const CString& initial)
{
    const CString& value = bound ? *bound : initial;
    wxArrayString labels;
    for (const CString& c : choices)
        labels.Add(Nerova::ToWx(c));
    wxPGProperty* item =
        Append(category,
               new wxEditEnumProperty(Nerova::ToWx(caption), wxString::Format("p%d", m_nNextName++),
                                      labels, wxArrayInt(), Nerova::ToWx(value)));
    if (!bEditText)
        item->SetEditor(wxPGEditor_Choice);
    if (bound)
        m_bindings.emplace_back(item, bound);
    return item;
}

wxPGProperty* CQvUiPropertyGrid::AddNumberItem(wxPGProperty* category, const CString& caption,
                                               double value, const CString& format, bool bReadOnly)
{
    wxPGProperty* item = Append(
        category, new CQvUiNumberProperty(Nerova::ToWx(caption),
                                          wxString::Format("p%d", m_nNextName++), value, format));
    if (bReadOnly)
        item->ChangeFlag(wxPG_PROP_READONLY, true);
    return item;
}

void CQvUiPropertyGrid::SetChoices(wxPGProperty* item, const std::vector<CString>& choices)
{
    if (!item)
        return;
    const wxVariant keep = item->GetValue();
    wxPGChoices newChoices;
    for (const CString& c : choices)
        newChoices.Add(Nerova::ToWx(c));
    item->SetChoices(newChoices);
    item->SetValue(keep); // an edit-enum keeps its text whether or not it is a choice
    RefreshProperty(item);
}

std::vector<CString> CQvUiPropertyGrid::GetChoiceTexts(wxPGProperty* item) const
{
    std::vector<CString> texts;
    if (!item)
        return texts;
    const wxPGChoices& choices = item->GetChoices();
    for (unsigned i = 0; i < choices.GetCount(); ++i)
        texts.push_back(Nerova::FromWx(choices.GetLabel(i)));
    return texts;
}

wxPGProperty* CQvUiPropertyGrid::FindItem(const CString& caption) const
{
    const wxString label = Nerova::ToWx(caption);
    for (wxPropertyGridConstIterator it = GetIterator(wxPG_ITERATE_ALL); !it.AtEnd(); ++it)
    {
        if ((*it)->GetLabel() == label)
            return const_cast<wxPGProperty*>(*it);
    }
    return nullptr;
}

CString CQvUiPropertyGrid::GetItemString(wxPGProperty* item) const
{
    if (!item)
        return CString();
    // A choice item may hold the index of a listed text rather than the text itself.
    const wxVariant value = item->GetValue();
    if (value.GetType() == "string")
        return Nerova::FromWx(value.GetString());
    return Nerova::FromWx(item->GetValueAsString(wxPG_FULL_VALUE));
}

void CQvUiPropertyGrid::SetItemString(wxPGProperty* item, const CString& text)
{
    if (item)
        item->SetValue(wxVariant(Nerova::ToWx(text)));
    RefreshProperty(item);
}

double CQvUiPropertyGrid::GetItemNumber(wxPGProperty* item) const
{
    if (!item)
        return 0;
    const wxVariant v = item->GetValue();
    return v.IsNull() ? 0 : v.GetDouble();
}

void CQvUiPropertyGrid::SetItemNumber(wxPGProperty* item, double value)
{
    if (!item)
        return;
    item->SetValue(wxVariant(value));
    RefreshProperty(item);
}

void CQvUiPropertyGrid::SetItemTip(wxPGProperty* item, const CString& tip)
{
    if (item)
        item->SetHelpString(Nerova::ToWx(tip));
}

CString CQvUiPropertyGrid::GetItemTip(wxPGProperty* item) const
{
    return item ? Nerova::FromWx(item->GetHelpString()) : CString();
}

CString CQvUiPropertyGrid::GetDisplayedText(wxPGProperty* item) const
{
    return item ? Nerova::FromWx(item->GetValueAsString()) : CString();
}

void CQvUiPropertyGrid::UpdateBoundItems()
{
    for (auto& [item, bound] : m_bindings)
        SetItemString(item, *bound);
}

void CQvUiPropertyGrid::FocusItem(wxPGProperty* item)
{
    if (!item)
        return;
    SelectProperty(item, true);
    SetFocus();
}

void CQvUiPropertyGrid::ApplyTheme(const CQVPropertyTheme& theme)
{
    SetCaptionBackgroundColour(theme.captionBack);
    SetCaptionTextColour(theme.captionText);
    SetLineColour(theme.line);
    SetMarginColour(theme.margin);
    SetCellBackgroundColour(theme.cellBack);
    SetCellTextColour(theme.cellText);
    SetSelectionBackgroundColour(theme.selectionBack);
    SetSelectionTextColour(theme.selectionText);
}

bool CQvUiPropertyGrid::CommitPendingEdit()
{
    m_bRefused = false;
    const bool bTaken = CommitChangesFromEditor();
    return bTaken && !m_bRefused;
}

bool CQvUiPropertyGrid::DoOnValidationFailure(wxPGProperty* property, wxVariant& invalidValue)
{
    RefuseEdit(property, invalidValue.GetType() == "string" ? invalidValue.GetString() : "");
    return false; // the selection stays on the item to correct
}

void CQvUiPropertyGrid::RefuseEdit(wxPGProperty* item, const wxString& text)
{
    m_bRefused = true;
    // One click may commit twice (the editor losing the focus, then the button's own
    // commit): a text the user was told about is refused quietly until it is changed.
    if (item == m_refusedItem && text == m_refusedText)
    {
        wxBell();
        return;
    }
    m_refusedItem = item;
    m_refusedText = text;
    // The item named, so the user knows which value to correct.
    const CString field = item ? Nerova::FromWx(item->GetLabel()) : CString();
    Nerova::ShowMessage(field.empty() ? CString(kNotANumberText) : field + "：" + kNotANumberText,
                        Nerova::MessageIcon::Plain);
}

void CQvUiPropertyGrid::OnChanged(wxPropertyGridEvent& event)
{
    m_refusedItem = nullptr;
    // Write the bound string first; the dialog's handler runs after this one.
    for (auto& [item, bound] : m_bindings)
    {
        if (item == event.GetProperty())
            *bound = GetItemString(item);
    }
    event.Skip();
}
