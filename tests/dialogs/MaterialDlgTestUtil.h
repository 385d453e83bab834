#pragma once
// Shared steps of the material dialog tests: a catalog database of the settings with
// the dialogs' resources current, rows written through the records, button clicks.

#include "CQVTimbering.h"
#include "CQVTimberingType.h"
#include "CatalogTestDb.h"
#include "DialogResources.h"

#include <gtest/gtest.h>
#include <wx/button.h>

namespace envcat_test
{
class MaterialDlgTest : public CatalogDbTest
{
protected:
    CQVContextResourceOverride m_resources{Nerova::GetDialogsResourceModule()};

    static int AddType(const CString& name)
    {
        CQVTimberingType type;
        type.Name = name;
        EXPECT_EQ(type.AddIfNotExist(nullptr, 1), Nerova::DBStatusAdded) << name;
        return type.ID;
    }

    static int AddMaterial(int typeId, const CString& name, double gmd, double drXs, double bRr)
    {
        CQVTimbering timb;
        timb.SetStuffName(name);
        timb.TTId = typeId;
        timb.SetGMD(gmd);
        timb.SetDrXs(drXs);
        timb.SetBRr(bRr);
        EXPECT_EQ(timb.AddIfNotExist(nullptr, 1), Nerova::DBStatusAdded) << name;
        return timb.ID;
    }

    static CQVTimbering ReadMaterial(const CString& name)
    {
        CQVTimbering timb;
        const int id = CQVTimbering::HasTimbering(name.c_str());
        if (id > 0)
            timb.ReadData(id, nullptr);
        return timb;
    }

    static CQVTimberingType ReadType(int id)
    {
        CQVTimberingType type;
        type.ReadData(id, nullptr);
        return type;
    }
};

// A click on a button, as the user makes it.
inline void Click(wxButton* button)
{
    ASSERT_NE(button, nullptr);
    wxCommandEvent event(wxEVT_BUTTON, button->GetId());
    event.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(event);
}
} // namespace envcat_test
