#pragma once
// A project's 计算书 in one call, for hosts (the demo host's menu loads it by its symbol
// name, ProjectBookSymbols.h): the project file read, its elements evaluated against the
// catalog, the location and the limits in one read snapshot, the PDF written through the
// atomic writer. Nothing throws out of it.

#include "EnvcatApi.h"

#include <string>

namespace Tavrel
{
class CADODatabase;
}

namespace envcat::drawing
{
struct ProjectBookResult
{
    std::string error;        // one line when nothing was written: "FILE:LINE: field …" or why
    bool judgedWhole = false; // every element could be judged
    std::string overall;      // the verdict of the whole, as the cover says it
    int elements = 0;
};

// Writes the 计算书 of projectFile to pdfPath. False with result.error, and nothing
// written, for a bad project file (a construction or location the catalog does not
// hold included), a failed read or a PDF that cannot be made; true when written, with
// judgedWhole false when an element could not be judged (its page says why).
ENVCAT_API bool WriteProjectBook(Tavrel::CADODatabase* db, const std::string& projectFile,
                                 const std::string& pdfPath, ProjectBookResult& result);
} // namespace envcat::drawing
