#include "project/mchangecollector.h"

#include <algorithm>

#include "foundation/message/fdependencies.h"
#include "foundation/object/cmclassinfo.h"
#include "project/mdatanode.h"

CM_REGISTER_ABSTRACT_CLASS(MChangeCollector, 0)

MChangeCollector::MChangeCollector()
{
    // A notice is queued only for an object with a dependent: the collector is its own, so that
    // its deferred notice waits for the user-interface thread's delivery.
    if (FDependencies* dependencies = FDependencies::instance())
        dependencies->addDependent(this, this);
}

MChangeCollector::~MChangeCollector()
{
    if (FDependencies* dependencies = FDependencies::instance())
        dependencies->removeDependent(this, nullptr);
    FScopedLock lock(&m_lock);
    for (const Entry& entry : m_queue)
        entry.node->clearStateBits(MDataNode::kStateQueued);
    m_queue.clear();
}

void MChangeCollector::collect(MDataNode* node, int32_t code)
{
    if (!node)
        return;
    {
        FScopedLock lock(&m_lock);
        node->setStateBits(MDataNode::kStateQueued);
        const bool queued = std::any_of(m_queue.begin(), m_queue.end(), [&](const Entry& e) { return e.node == node; });
        if (!queued)
            m_queue.push_back({node, code});
    }
    deferChanged(code);
}

void MChangeCollector::forget(MDataNode* node)
{
    FScopedLock lock(&m_lock);
    node->clearStateBits(MDataNode::kStateQueued);
    m_queue.erase(std::remove_if(m_queue.begin(), m_queue.end(), [&](const Entry& e) { return e.node == node; }),
                  m_queue.end());
}

int32_t MChangeCollector::countQueued() const
{
    FScopedLock lock(&m_lock);
    return static_cast<int32_t>(m_queue.size());
}

void MChangeCollector::deliver()
{
    // One node at a time and never under the lock: a dependent may change and queue again.
    for (;;) {
        Entry entry{};
        {
            FScopedLock lock(&m_lock);
            if (m_queue.empty())
                return;
            entry = m_queue.front();
            m_queue.erase(m_queue.begin());
            entry.node->clearStateBits(MDataNode::kStateQueued);
            entry.node->addReference();
        }
        entry.node->changed(entry.code);
        entry.node->releaseReference();
    }
}
