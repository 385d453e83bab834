#include "CQVContextResourceOverride.h"

#include <wx/app.h>
#include <wx/filesys.h>
#include <wx/fs_mem.h>

#include <algorithm>
#include <set>

namespace
{
// Never destroyed: a library unloaded at process exit leaves the chain after the
// host layer's static objects are gone.
std::vector<HINSTANCE>& Chain()
{
    static auto* chain = new std::vector<HINSTANCE>;
    return *chain;
}
// The memory files of embedded templates ("memory:XRC_resource/...").
std::set<wxString> MemoryTemplateFiles()
{
    // Through the registered handler: a handler object of our own would empty the
    // memory file system when destroyed.
    std::set<wxString> names;
    wxFileSystem fs;
    for (wxString f = fs.FindFirst("memory:XRC_resource/*", wxFILE); !f.empty(); f = fs.FindNext())
        names.insert(f);
    return names;
}

// wxrc's loaders add a memory file-system handler when none is there. Made here, in
// the host layer, so that it never belongs to a library that is unloaded later.
void EnsureMemoryFileSystem()
{
    if (!wxFileSystem::HasHandlerForPath("memory:XRC_resource/probe"))
        wxFileSystem::AddHandler(new wxMemoryFSHandler);
}
} // namespace

std::vector<HINSTANCE> Nerova::GetResourceModuleChain()
{
    return Chain();
}

CQVResourceModule::CQVResourceModule(std::vector<Loader> loaders) : m_loaders(std::move(loaders)) {}

CQVResourceModule::~CQVResourceModule()
{
    Unregister();
    FreeResource();
}

void CQVResourceModule::FreeResource()
{
    // wx deletes the set that is current when it shuts down, so that one is never ours
    // to delete. After wx has shut down (a module destroyed at process exit) the set
    // is left alone as well: it goes with the process.
    if (m_resource && wxTheApp && wxXmlResource::Get() != m_resource)
    {
        delete m_resource;
        m_resource = nullptr;
        // The templates' memory files: a module loaded again adds them again.
        for (const wxString& file : m_memoryFiles)
            wxMemoryFSHandler::RemoveFile(file.Mid(wxStrlen("memory:")));
        m_memoryFiles.clear();
    }
}

bool CQVResourceModule::Register()
{
    if (m_bRegistered)
        return true;
    if (!wxTheApp)
        return false;
    GetResource();
    Chain().push_back(this);
    m_bRegistered = true;
    return true;
}

void CQVResourceModule::Unregister()
{
    if (!m_bRegistered)
        return;
    std::vector<HINSTANCE>& chain = Chain();
    chain.erase(std::remove(chain.begin(), chain.end(), this), chain.end());
    m_bRegistered = false;
    FreeResource();
}

wxXmlResource* CQVResourceModule::GetResource()
{
    if (!m_resource)
    {
        EnsureMemoryFileSystem();
        const std::set<wxString> before = MemoryTemplateFiles();
        m_resource = new wxXmlResource(wxXRC_NO_SUBCLASSING);
        m_resource->InitAllHandlers();
        wxXmlResource* previous = wxXmlResource::Set(m_resource);
        for (Loader load : m_loaders)
            load();
        wxXmlResource::Set(previous);
        for (const wxString& file : MemoryTemplateFiles())
        {
            if (!before.count(file))
                m_memoryFiles.push_back(file);
        }
    }
    return m_resource;
}

CQVContextResourceOverride::CQVContextResourceOverride(HINSTANCE module)
{
    if (!module)
        return;
    wxXmlResource* resource = module->GetResource();
    m_previous = wxXmlResource::Set(resource);
    m_bActive = true;
}

CQVContextResourceOverride::~CQVContextResourceOverride()
{
    if (m_bActive)
        wxXmlResource::Set(m_previous);
}
