#include "ui/edit/gselection.h"

#include "foundation/message/fdependencies.h"
#include "foundation/object/cmclassinfo.h"
#include "ui/edit/gviewer.h"

CM_REGISTER_ABSTRACT_CLASS(GSelection, 0)
CM_REGISTER_CLASS(GSelectionList, 0)

GSelection::GSelection(GViewer* viewer) : m_viewer(viewer) {}

GSelection::GSelection(const GSelection& other) : CmContainer(other), m_viewer(other.m_viewer), m_flags(other.m_flags)
{
}

GSelection::~GSelection()
{
    // A notice still queued, or a dependent still listed, would otherwise outlive the selection
    // and reach whatever object takes its address next.
    if (FDependencies* dependencies = FDependencies::instance())
        (void)dependencies->removeDependent(this, nullptr);
}

void GSelection::onChanged()
{
    if (m_viewer)
        m_viewer->update(this, kMsgChanged);
}

bool GSelection::removeAt(int32_t index)
{
    (void)index;
    return false;
}

void GSelection::setNotifying(bool on)
{
    if (isNotifying() == on)
        return;
    if (on) {
        m_flags |= kNotifying;
        changed(kMsgChanged);
    } else {
        m_flags &= ~kNotifying;
    }
}

void GSelection::announceChange()
{
    if (isNotifying())
        deferChanged(kMsgChanged);
}

GSelectionList::GSelectionList(GViewer* viewer) : GSelection(viewer) {}

GSelectionList::GSelectionList(const GSelectionList& other) : GSelection(other), m_items(other.m_items)
{
    m_size = m_items.count();
}

bool GSelectionList::add(CmObject* object)
{
    if (!object || m_items.contains(object) || !m_items.append(object))
        return false;
    m_size = m_items.count();
    announceChange();
    return true;
}

bool GSelectionList::remove(CmObject* object)
{
    if (!m_items.remove(object))
        return false;
    m_size = m_items.count();
    announceChange();
    return true;
}

bool GSelectionList::removeAtIterator(CmIterator& iterator)
{
    if (!m_items.removeAtIterator(iterator))
        return false;
    m_size = m_items.count();
    announceChange();
    return true;
}

void GSelectionList::removeAll()
{
    m_items.removeAll();
    m_size = 0;
    announceChange();
}

bool GSelectionList::containsEqual(const CmObject* object) const { return object && m_items.contains(object); }
