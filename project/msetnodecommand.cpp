#include "project/msetnodecommand.h"

#include "foundation/object/cmclassinfo.h"
#include "project/maccessor.h"
#include "project/mdatanode.h"
#include "project/mevent.h"

CM_REGISTER_CLASS(MSetNodeCommand, 0)

MSetNodeCommand::MSetNodeCommand(MEvent* object, MDataNode* container, MDataNode* node)
    : MElementCommand(object, container), m_node(node)
{
    if (m_node)
        m_node->addReference();
}

MSetNodeCommand::MSetNodeCommand(const MSetNodeCommand& other) : MElementCommand(other), m_node(other.m_node)
{
    if (m_node)
        m_node->addReference();
}

MSetNodeCommand::~MSetNodeCommand()
{
    if (m_node)
        m_node->releaseReference();
}

void MSetNodeCommand::collectTargets(CmContainer* containers, CmContainer* objects) const
{
    addTarget(containers, m_container);
    addTarget(containers, m_node);
    addTarget(objects, m_object);
}

void MSetNodeCommand::execute()
{
    if (!m_object || (getState() == kNeverExecuted && m_object->getNode() == m_node)) {
        setFlag(kUndoable, false);
        return;
    }
    Orvantide::IPtr<MAccessor> accessor;
    if (m_container) {
        accessor = m_container->newAccessor(MLockMode::kWrite);
        if (!accessor) {
            setFlag(kUndoable, false);
            return;
        }
        m_container->includeEvent(m_object, true);
    }
    MDataNode* old = m_object->getNode();
    if (old)
        old->addReference();
    if (m_container)
        m_object->removeUsage(m_container);
    if (!m_object->attach(m_node) || m_object->getNode() != m_node) {
        (void)m_object->attach(old);
        if (m_container)
            m_object->addUsage(m_container);
        if (old)
            old->releaseReference();
        setFlag(kUndoable, false);
        return;
    }
    // Content of another project joins the object's.
    if (getState() == kNeverExecuted && old && m_node && m_node->getRoot() != old->getRoot())
        m_object->setRoot(old->getRoot());
    if (m_container) {
        m_object->addUsage(m_container);
        m_container->includeEvent(m_object, true);
    }
    if (m_node)
        m_node->releaseReference();
    m_node = old;
}
