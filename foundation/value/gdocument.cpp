#include "foundation/value/gdocument.h"

#include "foundation/object/cmclassinfo.h"

CM_REGISTER_CLASS(GDocument, 0)

GDocument::GDocument(const GDocument& other) : GModel(other), m_modified(other.m_modified), m_path(other.m_path)
{
    if (m_path)
        m_path->addReference();
}

GDocument::~GDocument()
{
    if (m_path)
        m_path->releaseReference();
}

void GDocument::setPath(CmObject* path)
{
    if (path == m_path)
        return;
    if (path)
        path->addReference();
    if (m_path)
        m_path->releaseReference();
    m_path = path;
}
