#pragma once
// Property-grid helpers on wxPropertyGrid: categories, text items bound to a string
// (an edit writes the string at once, before the dialog sees wxEVT_PG_CHANGED), choice
// items, and number items shown with a printf format such as "%0.3f". The dialog
// handles wx's own value-changed event, wxEVT_PG_CHANGED, which propagates to it.
// Program changes (SetItemString, SetItemNumber, UpdateBoundItems) are quiet.
//
// A text typed into an item's in-place editor reaches the item (and its bound string)
// only when it is committed: Enter, moving to another item, or CommitPendingEdit. Every
// handler that reads items (OK, save, checks) calls CommitPendingEdit first, so the
// value on screen is the value used. A number item refuses a text that is not a number
// as a whole with the host message naming the item ("密度：请输入一个数。"): the item
// keeps its old value, the editor keeps the typed text until it is corrected or Esc
// cancels the edit.
//
// Keyboard: the arrow keys move the selection; a character typed on the selected item
// opens its editor with that character (it replaces the value); Enter in an editor
// commits the item and stays in the dialog.

#include "CString.h"

#include <wx/propgrid/propgrid.h>
#include <wx/propgrid/props.h>

#include <vector>

// Colours of the host's property grids.
struct CQVPropertyTheme
{
    wxColour captionBack;
    wxColour captionText;
    wxColour line;
    wxColour margin;
    wxColour cellBack;
    wxColour cellText;
    wxColour selectionBack;
    wxColour selectionText;
};

namespace Nerova
{
// The property theme of the host's dialogs.
const CQVPropertyTheme& GetPropertyTheme();
} // namespace Nerova

// A double shown with a printf format; an empty format is wx's default number form.
// The host's text for a number field holding something else.
inline constexpr const char* kNotANumberText = "请输入一个数。";

class CQvUiNumberProperty : public wxFloatProperty
{
public:
    CQvUiNumberProperty(const wxString& label, const wxString& name, double value,
                        const CString& format);
    wxString ValueToString(wxVariant& value, int argFlags = 0) const override;
    // A typed text must be a number as a whole, decimals allowed (blanks at the ends
    // too); anything else is refused aloud by the grid instead of being dropped without
    // a word.
    bool StringToValue(wxVariant& variant, const wxString& text, int argFlags = 0) const override;
    bool ValidateValue(wxVariant& value, wxPGValidationInfo& info) const override;
    wxValidator* DoGetValidator() const override;
    const CString& GetFormat() const { return m_format; }

private:
    CString m_format;
};

class CQvUiPropertyGrid : public wxPropertyGrid
{
public:
    CQvUiPropertyGrid();
    // Creates the grid in the place of a placeholder control of a template.
    bool CreateInPlaceOf(wxWindow* placeholder, long style = wxPG_DEFAULT_STYLE);

    wxPGProperty* AddCategory(const CString& caption, bool bExpanded = true);
    // `bound` may be null (the item then edits no record). It must outlive the grid.
    wxPGProperty* AddTextItem(wxPGProperty* category, const CString& caption, CString* bound,
                              const CString& initial = CString());
    // A drop-down list of texts. Without bEditText the value can only be chosen.
    wxPGProperty* AddChoiceItem(wxPGProperty* category, const CString& caption, CString* bound,
                                const std::vector<CString>& choices, bool bEditText = false,
                                const CString& initial = CString());
    wxPGProperty* AddNumberItem(wxPGProperty* category, const CString& caption, double value,
                                const CString& format = CString(), bool bReadOnly = false);

    void SetChoices(wxPGProperty* item, const std::vector<CString>& choices);
    std::vector<CString> GetChoiceTexts(wxPGProperty* item) const;
    // The item with this caption (first found), or null.
    wxPGProperty* FindItem(const CString& caption) const;

    CString GetItemString(wxPGProperty* item) const;
    void SetItemString(wxPGProperty* item, const CString& text);
    double GetItemNumber(wxPGProperty* item) const;
    void SetItemNumber(wxPGProperty* item, double value);
    // The tooltip of an item: shown while the pointer is over its row (empty: none).
    void SetItemTip(wxPGProperty* item, const CString& tip);
    CString GetItemTip(wxPGProperty* item) const;
    // Shown text of an item, as the grid draws it.
    CString GetDisplayedText(wxPGProperty* item) const;
    // Every bound item shows its string again.
    void UpdateBoundItems();
    // Selects the item and gives the grid the focus.
    void FocusItem(wxPGProperty* item);

    void ApplyTheme(const CQVPropertyTheme& theme);

    // Commits the text of an open in-place editor to its item as Enter does (bound
    // string written, wxEVT_PG_CHANGED sent). Returns false when the text was refused
    // (the message was shown, the item keeps its old value); true when it was taken or
    // no edit was pending.
    bool CommitPendingEdit();

protected:
    // wx's own validation failures go through the host message service too.
    bool DoOnValidationFailure(wxPGProperty* property, wxVariant& invalidValue) override;

private:
    void OnChanged(wxPropertyGridEvent& event);
    // A character typed while the grid itself has the focus starts editing the
    // selected item with that character.
    void OnGridChar(wxKeyEvent& event);
    // The tooltip of the item under the pointer.
    void OnMouseOver(wxMouseEvent& event);
    // Shows the item's name with "请输入一个数。" (once for the same text).
    void RefuseEdit(wxPGProperty* item, const wxString& text);
    wxPGProperty* Append(wxPGProperty* category, wxPGProperty* item);

    std::vector<std::pair<wxPGProperty*, CString*>> m_bindings;
    int m_nNextName = 0;
    bool m_bRefused = false;
    wxPGProperty* m_refusedItem = nullptr; // the text last refused aloud, and its item
    wxString m_refusedText;
};
