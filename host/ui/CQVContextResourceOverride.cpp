#include "CQVContextResourceOverride.h"

CQVResourceModule::CQVResourceModule(std::vector<Loader> loaders) : m_loaders(std::move(loaders)) {}

wxXmlResource* CQVResourceModule::GetResource()
{
    if (!m_resource)
    {
        // Kept for the whole process: wx deletes the current set when it shuts down, so
        // a set owned here could be deleted twice.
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
