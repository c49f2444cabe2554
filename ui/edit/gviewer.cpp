#include "ui/edit/gviewer.h"

#include "foundation/object/cmclassinfo.h"
#include "ui/edit/gselection.h"

CM_REGISTER_CLASS(GViewer, 0)

GViewer::GViewer(const URect& frame, CmObject* model)
    : UView(frame, nullptr), m_model(Orvantide::IPtr<CmObject>::share(model))
{
}

GViewer::GViewer(const GViewer& other)
    : UView(other), m_model(other.m_model), m_options(other.m_options), m_executor(other.m_executor)
{
}

// A selection made for this viewer already calls it from onChanged; listing the viewer as a
// dependent as well would deliver every change twice.
static bool gviewerSelectionTellsViewer(CmObject* selection, const GViewer* viewer)
{
    auto* own = castTo<GSelection>(selection);
    return own && own->getViewer() == viewer;
}

GViewer::~GViewer() { setSelection(nullptr); }

CmObject* GViewer::newSelection() { return new GSelectionList(this); }

CmObject* GViewer::getSelection()
{
    if (!m_selection) {
        CmObject* made = newSelection();
        setSelection(made);
        if (made)
            made->releaseReference();
    }
    return m_selection;
}

void GViewer::setSelection(CmObject* selection)
{
    if (selection == m_selection)
        return;
    if (selection) {
        selection->addReference();
        if (!gviewerSelectionTellsViewer(selection, this))
            selection->addDependent(this);
    }
    if (m_selection) {
        if (!gviewerSelectionTellsViewer(m_selection, this))
            m_selection->removeDependent(this);
        m_selection->releaseReference();
    }
    m_selection = selection;
}

bool GViewer::getSelectionFrame(URect& frame) const
{
    frame = URect();
    return false;
}

bool GViewer::dropData(UDragPack* pack, const Orvantide::Point& where)
{
    (void)pack, (void)where;
    return false;
}

void GViewer::update(CmObject* sender, int32_t message)
{
    if (sender && sender == m_selection) {
        invalidate();
        return;
    }
    UView::update(sender, message);
}
