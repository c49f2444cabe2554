#include "studio/engine/zykprocessunit.h"

#include "foundation/object/cmclassinfo.h"
#include "studio/engine/zykoperator.h"
#include "studio/engine/zykopoutputpatcher.h"
#include "studio/engine/zykprocessroot.h"

CM_REGISTER_CLASS(ZykProcessUnit, 1)

ZykProcessUnit::ZykProcessUnit(const char* name) : ZykProcessNode(name) {}

ZykProcessUnit::~ZykProcessUnit() = default;

ZykProcessRoot* ZykProcessUnit::getProcessRoot()
{
    ZykProcessNode* top = getTopNode();
    return top->isA(ZykProcessRoot::kClassName) ? static_cast<ZykProcessRoot*>(top) : nullptr;
}

bool ZykProcessUnit::process()
{
    if (m_bufferSetCount > 1) {
        // Blocks rotate through the sets, so that a consumer may still read the one before.
        const ZykProcessRoot* root = getProcessRoot();
        const int64_t position = isPrefetchActive() ? getRenderPosition()
                                                    : (root ? root->getSampleCounter() : 0);
        const int64_t block = m_blockSize > 0 ? position / m_blockSize : 0;
        selectBufferSet(static_cast<int32_t>(block % m_bufferSetCount));
    }
    for (ZykProcessNode* child : m_children)
        child->process();
    if (isPrefetchActive())
        setRenderPosition(getRenderPosition() + m_blockSize);
    return true;
}

void ZykProcessUnit::resume()
{
    ZykProcessNode::resume();
    prepareOperators();
}

void ZykProcessUnit::prepareOperators()
{
    setBufferSetCount(m_unitBufferSets);
    m_pool.reset(m_blockSize);
    for (int32_t set = 0; set < m_bufferSetCount; ++set) {
        selectBufferSet(set);
        for (ZykProcessNode* child : m_children)
            if (ZykOperator* op = asOperator(child))
                op->prepare(&m_pool);
    }
    selectBufferSet(0);
}

namespace {

bool settleBelow(ZykProcessNode* node)
{
    bool settled = true;
    for (int32_t i = 0; i < node->getChildCount(); ++i) {
        ZykProcessNode* child = node->getChild(i);
        if (child->isA(ZykOpOutputPatcher::kClassName))
            settled = static_cast<ZykOpOutputPatcher*>(child)->checkSettled() && settled;
        settled = settleBelow(child) && settled;
    }
    return settled;
}

} // namespace

bool ZykProcessUnit::isSettled()
{
    return settleBelow(this);
}
