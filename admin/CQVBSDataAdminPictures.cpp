// The administrator's demo-picture paths: one file per construction in a folder named
// after its type, one per type.

#include "CQVBSDataAdmin.h"

#include "CQVEnviroment.h"

namespace envcat
{
// A user-given name as one safe path component (see GetBSDemoBMPPath).
CString SafePathComponent(const CString& name);
} // namespace envcat

CString envcat::SafePathComponent(const CString& name)
{
    // One-to-one: "%" escapes itself and the path separators, and a name that is "."
    // or ".." as a whole is escaped too, so two names never share a file and a path
    // never leaves the picture folder. Other names, "_" included, stay as they are.
    if (name == ".")
        return "%2E";
    if (name == "..")
        return "%2E%2E";
    CString safe;
    for (const char c : name)
    {
        if (c == '%')
            safe += "%25";
        else if (c == '/')
            safe += "%2F";
        else if (c == '\\')
            safe += "%5C";
        else
            safe += c;
    }
    return safe;
}

CString CQVBSDataAdmin::GetBSDemoBMPPath(CQVBSType& type, CQVBSCode& code)
{
    return CQVEnviroment::GetEnviroment()->GetWallBmpDir() + envcat::SafePathComponent(type.Name) +
           "/" + envcat::SafePathComponent(code.Name) + ".jpg";
}

CString CQVBSDataAdmin::GetBSTDemoBMPPath(CQVBSType& type)
{
    return CQVEnviroment::GetEnviroment()->GetWallBmpDir() + envcat::SafePathComponent(type.Name) +
           ".jpg";
}
