#include "studio/engine/zykprocessnode.h"

#include <algorithm>

#include "foundation/object/cmclassinfo.h"

CM_REGISTER_CLASS(ZykProcessNode, 1)

ZykProcessNode::ZykProcessNode(const char* name) : m_name(name ? name : "")
{
    m_children.reserve(10);
}

ZykProcessNode::ZykProcessNode(const ZykProcessNode& other, CopyConfiguration)
    : CmObject(other),
      m_sampleRate(other.m_sampleRate),
      m_sampleDuration(other.m_sampleDuration),
      m_inverseSliceSize(other.m_inverseSliceSize),
      m_blockSize(other.m_blockSize),
      m_sliceSize(other.m_sliceSize),
      m_name(other.m_name),
      m_enabled(other.m_enabled)
{
    m_children.reserve(10);
}

ZykProcessNode::~ZykProcessNode()
{
    if (m_parent)
        m_parent->removeChild(this);
    for (ZykProcessNode* child : m_children)
        child->m_parent = nullptr;
    const auto children = m_children;
    m_children.clear();
    for (ZykProcessNode* child : children)
        child->setRoot(child);
}

void ZykProcessNode::addChild(ZykProcessNode* node)
{
    if (!node || node == this)
        return;
    if (std::find(m_children.begin(), m_children.end(), node) != m_children.end())
        return;
    if (node->m_parent)
        node->m_parent->removeChild(node);
    node->m_parent = this;
    node->setRoot(getTopNode());
    node->setBlockSize(m_blockSize, m_sliceSize);
    node->setSampleRate(m_sampleRate);
    m_children.push_back(node);
}

void ZykProcessNode::removeChild(ZykProcessNode* node)
{
    const auto it = std::find(m_children.begin(), m_children.end(), node);
    if (it == m_children.end())
        return;
    m_children.erase(it);
    node->m_parent = nullptr;
    node->setRoot(node);
    childRemoved(node);
}

ZykProcessNode* ZykProcessNode::getTopNode()
{
    ZykProcessNode* top = this;
    while (top->m_parent)
        top = top->m_parent;
    return top;
}

ZykProcessNode* ZykProcessNode::getChild(int32_t index) const
{
    if (index < 0 || index >= getChildCount())
        return nullptr;
    return m_children[static_cast<size_t>(index)];
}

void ZykProcessNode::setRoot(ZykProcessNode* topNode)
{
    for (ZykProcessNode* child : m_children)
        child->setRoot(topNode);
}

void ZykProcessNode::setBlockSize(int32_t blockSize, int32_t sliceSize)
{
    m_blockSize = blockSize;
    m_sliceSize = sliceSize;
    m_inverseSliceSize = sliceSize > 0 ? 1.0 / sliceSize : 0.0;
    for (ZykProcessNode* child : m_children)
        child->setBlockSize(blockSize, sliceSize);
}

void ZykProcessNode::setSampleRate(double rate)
{
    m_sampleRate = rate;
    m_sampleDuration = rate > 0.0 ? 1.0 / rate : 0.0;
    for (ZykProcessNode* child : m_children)
        child->setSampleRate(rate);
}

void ZykProcessNode::suspend()
{
    for (ZykProcessNode* child : m_children)
        child->suspend();
}

void ZykProcessNode::resume()
{
    for (ZykProcessNode* child : m_children)
        child->resume();
}

void ZykProcessNode::setProcessMode(int32_t mode)
{
    for (ZykProcessNode* child : m_children)
        child->setProcessMode(mode);
}

void ZykProcessNode::flush()
{
    for (ZykProcessNode* child : m_children)
        child->flush();
}

void ZykProcessNode::setBufferSetCount(int32_t count)
{
    m_bufferSetCount = count;
    m_currentBufferSet = 0;
    for (ZykProcessNode* child : m_children)
        child->setBufferSetCount(count);
}

void ZykProcessNode::start()
{
    if (!m_enabled)
        return;
    for (ZykProcessNode* child : m_children)
        child->start();
}

void ZykProcessNode::stop()
{
    if (!m_enabled)
        return;
    for (ZykProcessNode* child : m_children)
        child->stop();
}

void ZykProcessNode::selectBufferSet(int32_t index)
{
    m_currentBufferSet = index;
    for (ZykProcessNode* child : m_children)
        child->selectBufferSet(index);
}

void ZykProcessNode::firstBlock()
{
    if (!m_enabled)
        return;
    for (ZykProcessNode* child : m_children)
        child->firstBlock();
}

void ZykProcessNode::lastBlock()
{
    if (!m_enabled)
        return;
    for (ZykProcessNode* child : m_children)
        child->lastBlock();
}
