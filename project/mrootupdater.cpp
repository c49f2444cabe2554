#include "project/mrootupdater.h"

#include <algorithm>

#include "foundation/message/fdependencies.h"
#include "foundation/object/cmclassinfo.h"
#include "project/mdatanode.h"
#include "project/mmacrocommand.h"

CM_REGISTER_CLASS(MRootUpdater, 0)

MRootUpdater::MRootUpdater(const MRootUpdater& other) : CmObject(other), m_holdsNodes(true)
{
    FScopedLock lock(&other.m_lock);
    for (MDataNode* node : other.m_nodes) {
        node->addReference();
        m_nodes.push_back(node);
    }
    for (MMacroCommand* macro : other.m_records) {
        macro->addReference();
        m_records.push_back(macro);
    }
}

MRootUpdater::~MRootUpdater()
{
    cancelDelivery();
    FScopedLock lock(&m_lock);
    for (MDataNode* node : m_nodes) {
        if (m_holdsNodes)
            node->releaseReference();
        else
            node->clearStateBits(MDataNode::kStateQueued);
    }
    m_nodes.clear();
    for (MMacroCommand* macro : m_records)
        macro->releaseReference();
    m_records.clear();
}

bool MRootUpdater::queueNode(MDataNode* node)
{
    if (!node)
        return false;
    FScopedLock lock(&m_lock);
    if (m_holdsNodes) {
        if (isQueuedHere(node))
            return false;
        node->addReference();
    } else {
        if (node->getState() & MDataNode::kStateQueued)
            return false;
        node->setStateBits(MDataNode::kStateQueued);
    }
    m_nodes.push_back(node);
    return true;
}

bool MRootUpdater::isQueuedHere(const MDataNode* node) const
{
    return std::find(m_nodes.begin(), m_nodes.end(), node) != m_nodes.end();
}

void MRootUpdater::unqueueNode(MDataNode* node)
{
    if (!node)
        return;
    FScopedLock lock(&m_lock);
    const auto found = std::find(m_nodes.begin(), m_nodes.end(), node);
    if (found == m_nodes.end())
        return;
    m_nodes.erase(found);
    if (m_holdsNodes)
        node->releaseReference();
    else
        node->clearStateBits(MDataNode::kStateQueued);
}

int32_t MRootUpdater::countQueued() const
{
    FScopedLock lock(&m_lock);
    return static_cast<int32_t>(m_nodes.size());
}

bool MRootUpdater::isQueued(const MDataNode* node) const
{
    FScopedLock lock(&m_lock);
    return isQueuedHere(node);
}

std::vector<Orvantide::IPtr<MDataNode>> MRootUpdater::takeQueued()
{
    std::vector<Orvantide::IPtr<MDataNode>> taken;
    FScopedLock lock(&m_lock);
    taken.reserve(m_nodes.size());
    for (MDataNode* node : m_nodes) {
        if (m_holdsNodes) {
            taken.push_back(Orvantide::IPtr<MDataNode>::adopt(node));
            continue;
        }
        node->clearStateBits(MDataNode::kStateQueued);
        taken.push_back(Orvantide::IPtr<MDataNode>::share(node));
    }
    m_nodes.clear();
    return taken;
}

std::vector<Orvantide::IPtr<MDataNode>> MRootUpdater::copyQueued() const
{
    std::vector<Orvantide::IPtr<MDataNode>> copy;
    FScopedLock lock(&m_lock);
    copy.reserve(m_nodes.size());
    for (MDataNode* node : m_nodes)
        copy.push_back(Orvantide::IPtr<MDataNode>::share(node));
    return copy;
}

void MRootUpdater::addRecordCommand(MMacroCommand* macro)
{
    if (!macro)
        return;
    FScopedLock lock(&m_lock);
    m_records.push_back(macro);
}

int32_t MRootUpdater::countRecordCommands() const
{
    FScopedLock lock(&m_lock);
    return static_cast<int32_t>(m_records.size());
}

std::vector<Orvantide::IPtr<MMacroCommand>> MRootUpdater::takeRecordCommands()
{
    std::vector<Orvantide::IPtr<MMacroCommand>> taken;
    FScopedLock lock(&m_lock);
    taken.reserve(m_records.size());
    for (MMacroCommand* macro : m_records)
        taken.push_back(Orvantide::IPtr<MMacroCommand>::adopt(macro));
    m_records.clear();
    return taken;
}

void MRootUpdater::scheduleDelivery(int32_t arg)
{
    deferChanged(arg);
}

void MRootUpdater::cancelDelivery()
{
    if (FDependencies* dependencies = FDependencies::instance())
        dependencies->dropDeferredChanges(this);
}
