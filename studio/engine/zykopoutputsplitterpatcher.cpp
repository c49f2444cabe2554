#include "studio/engine/zykopoutputsplitterpatcher.h"

#include "foundation/object/cmclassinfo.h"

CM_REGISTER_CLASS(ZykOpOutputSplitterPatcher, 1)

ZykOpOutputSplitterPatcher::~ZykOpOutputSplitterPatcher()
{
    if (m_splitterNode)
        removeChild(m_splitterNode);
}

void ZykOpOutputSplitterPatcher::setSplitterNode(ZykOperator* node)
{
    if (m_splitterNode) {
        m_splitterNode->disconnectInputPin(0);
        m_splitterNode->disconnectOutputPin(0);
        removeChild(m_splitterNode);
    }
    m_splitterNode = node;
    if (node)
        addChild(node);
    rebuild();
    markChanged(1);
}

void ZykOpOutputSplitterPatcher::resetPatch()
{
    setSplitterNode(nullptr);
    ZykOpOutputPatcher::resetPatch();
}

int32_t ZykOpOutputSplitterPatcher::getLatency()
{
    return ZykOpOutputPatcher::getLatency() + (m_splitterNode ? m_splitterNode->getLatency() : 0);
}

void ZykOpOutputSplitterPatcher::setTimeOffset(double samples)
{
    ZykOperator::setTimeOffset(samples);
    if (m_splitterNode) {
        const int32_t nodeLatency = m_patchedNode ? m_patchedNode->getLatency() : 0;
        m_splitterNode->setTimeOffset(samples - nodeLatency);
    }
}

void ZykOpOutputSplitterPatcher::wireFrontNode()
{
    if (m_splitterNode) {
        m_splitterNode->disconnectInputPin(0);
        m_splitterNode->disconnectOutputPin(0);
        m_splitterNode->configureArrangements(*getInputArrangement(0), *getInputArrangement(0));
        insertInFront(m_splitterNode);
    }
    // The channel's delay compensation lives here too; it runs after the splitter node, so it is
    // wired behind it.
    wireOutputDelay();
}

void ZykOpOutputSplitterPatcher::prepareFrontNode(ABufferPool* pool)
{
    if (m_splitterNode)
        m_splitterNode->prepare(pool);
}

void ZykOpOutputSplitterPatcher::processFrontNode()
{
    if (m_splitterNode)
        m_splitterNode->process();
}
