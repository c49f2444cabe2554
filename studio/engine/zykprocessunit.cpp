#include "studio/engine/zykprocessunit.h"

#include <algorithm>

#include "foundation/object/cmclassinfo.h"
#include "foundation/thread/fthread.h"
#include "platform/clock.h"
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
    // New rates, sizes or buffers may change what a plug-in reports.
    (void)checkLatency();
}

bool ZykProcessUnit::checkLatency()
{
    const int32_t latency = getLatency();
    if (latency == m_cachedLatency)
        return false;
    m_cachedLatency = latency;
    if (ZykProcessRoot* root = getProcessRoot())
        root->requestRebuild();
    return true;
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

namespace {

const platform::Clock* s_zykEditClock = nullptr;
void (*s_zykEditSleep)(int32_t) = nullptr;

bool zykUnitListed(const std::vector<ZykProcessUnit*>& list, const ZykProcessUnit* unit)
{
    return std::find(list.begin(), list.end(), unit) != list.end();
}

bool zykDependsOn(const ZykProcessUnit* from, const ZykProcessUnit* unit, std::vector<const ZykProcessUnit*>& seen)
{
    if (from == unit)
        return true;
    if (std::find(seen.begin(), seen.end(), from) != seen.end())
        return false;
    seen.push_back(from);
    for (int32_t i = 0; i < from->getSourceCount(); ++i)
        if (const ZykProcessUnit* source = from->getSource(i); source && zykDependsOn(source, unit, seen))
            return true;
    return false;
}

} // namespace

void ZykProcessUnit::setEditClock(const platform::Clock* clock, void (*sleep)(int32_t))
{
    s_zykEditClock = clock;
    s_zykEditSleep = sleep;
}

bool ZykProcessUnit::collectSourcesInto(std::vector<ZykProcessUnit*>& list)
{
    if (zykUnitListed(list, this) || !getProcessRoot())
        return false;
    // Listed before the sources are walked, so that a loop through this unit ends here; taken out
    // again for the caller to place it after them.
    list.push_back(this);
    for (int32_t i = 0; i < getSourceCount(); ++i)
        if (ZykProcessUnit* source = getSource(i))
            source->collectInto(list);
    list.erase(std::find(list.begin(), list.end(), this));
    return true;
}

void ZykProcessUnit::collectInto(std::vector<ZykProcessUnit*>& list)
{
    if (collectSourcesInto(list) && isEnabled())
        list.push_back(this);
}

void ZykProcessUnit::collectUpstream(std::vector<ZykProcessUnit*>& collection)
{
    if (zykUnitListed(collection, this))
        return;
    collection.push_back(this);
    for (int32_t i = 0; i < getSourceCount(); ++i)
        if (ZykProcessUnit* source = getSource(i))
            source->collectUpstream(collection);
}

bool ZykProcessUnit::dependsOn(const ZykProcessUnit* unit) const
{
    if (!unit)
        return false;
    std::vector<const ZykProcessUnit*> seen;
    return zykDependsOn(this, unit, seen);
}

bool ZykProcessUnit::childrenReady()
{
    for (int32_t i = 0; i < getChildCount(); ++i)
        if (ZykOperator* op = asOperator(getChild(i)); op && !op->childrenReady())
            return false;
    return true;
}

bool ZykProcessUnit::setActive(bool active, bool propagate)
{
    if (active == m_active)
        return true;
    if (active) {
        if (!childrenReady())
            return false;
        for (int32_t i = 0; i < getSourceCount(); ++i)
            if (const ZykProcessUnit* source = getSource(i); source && !source->isActive())
                return false;
        m_active = true;
        if (propagate)
            for (int32_t i = 0; i < getDestinationCount(); ++i)
                if (ZykProcessUnit* destination = getDestination(i))
                    (void)destination->setActive(true, true);
        return true;
    }
    // Cleared before the walk, so that a loop back to this unit finds it inactive and ends.
    m_active = false;
    if (propagate)
        for (int32_t i = 0; i < getDestinationCount(); ++i)
            if (ZykProcessUnit* destination = getDestination(i))
                (void)destination->setActive(false, true);
    return true;
}

void ZykProcessUnit::start()
{
    // Every start reaches the operators (they may restart their state); a disabled unit stays
    // stopped.
    ZykProcessNode::start();
    if (isEnabled())
        m_stopped = false;
}

void ZykProcessUnit::stop()
{
    ZykProcessNode::stop();
    m_stopped = true;
}

bool ZykProcessUnit::beginEdit()
{
    m_editRequested.store(true);
    const platform::Clock& clock = s_zykEditClock ? *s_zykEditClock : platform::systemClock();
    const int64_t started = clock.nanoseconds();
    if (ZykProcessRoot* root = getProcessRoot()) {
        while (isRunning()) {
            if (!root->isInBlock() && isIdle())
                break;
            if (clock.nanoseconds() - started > int64_t(kEditWaitMs) * 1000000) {
                m_editRequested.store(false, std::memory_order_release);
                return false;
            }
            if (s_zykEditSleep)
                s_zykEditSleep(kEditPollMs);
            else
                Orvantide::threadSleep(kEditPollMs);
        }
    }
    if (!m_stopped)
        stop();
    return true;
}

void ZykProcessUnit::endEdit()
{
    ZykProcessRoot* root = getProcessRoot();
    if (m_stopped && root && !root->isSuspended())
        start();
    m_editRequested.store(false, std::memory_order_release);
}
