#include "foundation/value/uvaluelinker.h"

#include "foundation/object/cmclassinfo.h"
#include "foundation/value/uvalue.h"

CM_CLASS_WITHOUT_RECORD(UValueLinker)

UValueLinker::UValueLinker()
{
    (void)m_linked.setOwnership(CmContainer::kPlain);
}

UValueLinker::~UValueLinker()
{
    if (m_master)
        m_master->removeDependent(this);
    m_master = nullptr;
    const int32_t n = m_linked.count();
    for (int32_t i = 0; i < n; ++i)
        m_linked.at(i)->removeDependent(this);
    m_linked.removeAll();
}

void UValueLinker::setMaster(UValue* master)
{
    // A master that is also linked keeps the registration its link needs.
    if (m_master && !m_linked.contains(m_master))
        m_master->removeDependent(this);
    m_master = master;
    if (m_master) {
        if (!m_linked.contains(m_master))
            m_master->addDependent(this);
        synchronise();
    }
}

void UValueLinker::addLinkedValue(UValue* value)
{
    if (!value || m_linked.contains(value))
        return;
    if (!m_linked.append(value))
        return;
    // Listening to the linked value too, so that one going away is forgotten, never called.
    if (value != m_master)
        value->addDependent(this);
    synchronise();
}

UValue* UValueLinker::getLinkedValueAt(int32_t index) const
{
    if (index < 0 || index >= m_linked.count())
        return nullptr;
    return static_cast<UValue*>(m_linked.at(index));
}

void UValueLinker::update(CmObject* sender, int32_t message)
{
    if (!sender || !sender->isA("UValue"))
        return;
    if (message == UValue::kMessageDestroyed) {
        const bool linked = m_linked.contains(sender);
        if (linked)
            (void)m_linked.remove(sender);
        if (sender == m_master)
            m_master = nullptr;
        sender->removeDependent(this);
        return;
    }
    if (sender == m_master)
        synchronise();
}

void UValueLinker::synchronise()
{
    if (!m_master || m_synchronising)
        return;
    m_synchronising = true;
    const float position = m_master->getInterface()->getNormalized();
    // Indexing: a linked value's target may end the life of values while it hears of the change.
    for (int32_t i = 0; i < m_linked.count(); ++i) {
        auto* value = static_cast<UValue*>(m_linked.at(i));
        if (value != m_master)
            value->getInterface()->setNormalized(position, true);
    }
    m_synchronising = false;
}
