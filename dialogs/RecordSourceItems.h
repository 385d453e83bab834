#pragma once
// The source of a record as both editors show it: a "来源" category of their property
// grid with three text items — the document (a standard with its table, a data sheet),
// its edition and a note — bound to the texts here. The category is there only when
// the catalog keeps sources; RecordSourceGrid.h builds, fills and saves it.

#include "CString.h"

class wxPGProperty;

namespace envcat
{
struct RecordSourceItems
{
    wxPGProperty* document = nullptr; // null: the catalog keeps no sources
    wxPGProperty* edition = nullptr;
    wxPGProperty* note = nullptr;
    // Bound to the items: an edit changes them at once.
    CString Document;
    CString Edition;
    CString Note;
    // The record's source was read: what the items hold may be saved. After a failed
    // read they are read-only and the stored source is left alone.
    bool read = false;

    bool IsSaved() const { return document && read; }
};
} // namespace envcat
