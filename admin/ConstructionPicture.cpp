#include "ConstructionPicture.h"

#include "FileCheck.h"

CString envcat::PictureToShow(CQVBSDataAdmin& admin, CQVBSType& type, CQVBSCode& code,
                              const CString& chosen)
{
    if (!chosen.empty())
        return Nerova::FileExists(chosen) ? chosen : CString();
    for (const CString& path : {admin.GetBSDemoBMPPath(type, code), admin.GetBSTDemoBMPPath(type)})
        if (Nerova::FileExists(path))
            return path;
    return CString();
}
