#pragma once
// The boundary of a construction type, from the browser's context menu: the same as
// its category, the outdoor air, a heated room (no moisture checks) or an unheated
// space or the ground at a temperature the user types. OK stores it (a type's own row
// through the catalog's history, or none for "the same as its category"); a temperature
// that is not a number in −60…60 °C is refused with kTemperatureRefusedText and the
// dialog stays. The caller sets the type, its names and the boundaries read.

#include "CDialog.h"
#include "CQVBSType.h"
#include "CQVBoundary.h"

#include <optional>

class wxRadioButton;
class wxTextCtrl;

class CQvUiBSBoundaryDlg : public CDialog
{
public:
    explicit CQvUiBSBoundaryDlg(wxWindow* parent = nullptr);

    static constexpr const char* kTemperatureRefusedText =
        "请输入 -60 到 60 °C 之间的不采暖空间或地面温度！";

    int m_typeId = 0;
    CString m_typeName, m_categoryName;
    ElementBoundary m_categoryBoundary;           // what the category has
    std::optional<ElementBoundary> m_ownBoundary; // the type's own; after OK, what was stored

    bool OnInitDialog() override;
    void OnOK() override;

    // The choices in their order: the same as the category, outdoor air, heated room,
    // unheated space or ground.
    static constexpr int kChoices = 4;
    wxRadioButton* GetChoice(int row) const;
    int GetSelection() const; // the row chosen, 0 when none
    wxTextCtrl* GetTemperature() const;

private:
    void EnableTemperature();
};

namespace envcat
{
// The browser's "外侧边界…": the dialog for this type (its category named), after the
// boundaries were read; a message when no type is current (type.ID 0), on a read-only
// catalog or when the boundaries cannot be read. A free function, so the browser's
// exported class keeps its symbols.
void ChooseTypeBoundary(wxWindow* parent, const CQVBSType& type, const CString& categoryName);
} // namespace envcat
