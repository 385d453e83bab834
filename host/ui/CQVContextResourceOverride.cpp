#include "CQVContextResourceOverride.h"

#include <wx/app.h>

#include <algorithm>

namespace
{
// Never destroyed: a library unloaded at process exit leaves the chain after the
// host layer's static objects are gone.
std::vector<HINSTANCE>& Chain()
{
    static auto* chain = new std::vector<HINSTANCE>;
    return *chain;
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
        m_resource = new wxXmlResource(wxXRC_NO_SUBCLASSING);
        m_resource->InitAllHandlers();
        wxXmlResource* previous = wxXmlResource::Set(m_resource);
        for (Loader load : m_loaders)
            load();
        wxXmlResource::Set(previous);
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
