#pragma once
// The composition of a named bounding structure in memory: the three stored comma
// lists (material ids, thicknesses in mm, correction factors; outer face first) and
// the arrays made from them by MakeArray. The arrays are never written back: whoever
// changes a composition sets the texts and calls MakeArray again.

#include "CQVArray.h"
#include "CQVMateralData.h"
#include "CQVObject.h"
#include "CString.h"
#include "EnvcatApi.h"

#include <map>
#include <vector>

class ENVCAT_API CQVBoundingStructureData : public CQVObject
{
public:
    CQVBoundingStructureData();
    CQVBoundingStructureData(const CQVBoundingStructureData&) = default;
    CQVBoundingStructureData& operator=(const CQVBoundingStructureData&) = default;
    ~CQVBoundingStructureData() override = default;

    // Ids 0, flag 0, empty texts and empty arrays.
    virtual void Init();

    // Rebuilds the three arrays from the three texts, one entry per list element.
    // The materials are read from the catalog database in one go; an id with no
    // material row gives an entry with that id, an empty name and zero properties
    // (never the previous layer's material). Zero when reading the materials failed
    // (the arrays then hold such empty entries).
    int MakeArray();
    // The same with materials already read (keyed by ID).
    void MakeArray(const std::map<int, CQVMateralData>& materials);
    // The material ids of a stored list, as MakeArray reads them.
    static std::vector<int> ListIds(const CString& tIdS);

    // The layers are the entries of TimberingAry. A list shorter than the material
    // list leaves the last layers without a value of their own: their thickness
    // counts as 0 mm and their correction factor as 1.0.
    int GetLayerCount() const { return TimberingAry.GetSize(); }
    // Thickness of layer i in mm; 0 where the thickness list has no element i.
    double GetLayerThick(int i) const;
    // Correction factor of layer i; 1.0 where the correction list has no element i.
    double GetLayerXzXs(int i) const;

    // Why the composition, as of the last MakeArray (or Init), is damaged data and
    // cannot be evaluated; empty when it is sound. Damaged are: no layers at all, lists
    // of different lengths, an element that is not a number (blanks around it are
    // allowed), and a material id that has no material row. The arrays are still made
    // from such lists, so its layers can be shown.
    const CString& GetDamage() const { return m_strDamage; }

    int BSId = 0;   // ID of the composition row this was loaded from
    int BSCId = 0;  // ID of the named bounding structure
    CString TIdS;   // material ids, "7,12"
    CString HouDuS; // thicknesses in mm, "240.00,20.00"
    CString XzXsS;  // correction factors, "1.00,1.00"
    int HaveDemoBMP = 0;
    CQVArray<CQVMateralData> TimberingAry;
    CQVArray<double> HouDuAry; // mm
    CQVArray<double> XzXsAry;

private:
    CString m_strDamage; // what MakeArray found wrong with the lists
};
