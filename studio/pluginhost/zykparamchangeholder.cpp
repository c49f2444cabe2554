#include "studio/pluginhost/zykparamchangeholder.h"

#include <algorithm>

#include "studio/automation/iautomationcurve.h"
#include "studio/pluginhost/zykparamvalue.h"

void ZykParamChangeHolder::allocate(int32_t parameterCount, int32_t readOnlyCount, int32_t automatableCount)
{
    const int32_t n = std::max(parameterCount, 0);
    const int32_t sized = n > 0 ? n + 1 : 0;
    int32_t outputs = 0;
    if (n > 0)
        outputs = std::max({std::min(n + 1, 12), readOnlyCount, n - automatableCount});
    m_inputChanges.allocateQueues(sized);
    m_outputChanges.allocateQueues(outputs);
    m_valueRing.setCapacity(sized);
    m_returnRing.allocate(sized);
    m_takenIn.assign(static_cast<size_t>(n), 0);
    m_take = 0;
    m_inputEvents.clear();
    m_outputEvents.clear();
    m_blockAdded = false;
}

bool ZykParamChangeHolder::queueValue(ZykParamValue* value)
{
    if (!value || m_valueRing.getCapacity() == 0)
        return false;
    if (!value->markQueued())
        return false;
    if (m_valueRing.push(value))
        return true;
    value->clearQueued();
    return false;
}

void ZykParamChangeHolder::beginBlock()
{
    m_inputEvents.clear();
    m_inputChanges.clear();
    m_blockAdded = false;
}

bool ZykParamChangeHolder::addMappedChange(uint32_t parameterId, int32_t sampleOffset, double normalized)
{
    int32_t index = 0;
    ZykParamValueQueue* queue = m_inputChanges.findOrAddParameterData(parameterId, &index);
    if (!queue)
        return false;
    m_blockAdded = true;
    int32_t point = 0;
    return queue->addPoint(sampleOffset, normalized, &point) == 0;
}

void ZykParamChangeHolder::returnLastPoints(double dueTime)
{
    for (int32_t i = 0; i < m_inputChanges.getParameterCount(); ++i) {
        ZykParamValueQueue* queue = m_inputChanges.getParameterData(i);
        const int32_t count = queue->getPointCount();
        if (count == 0)
            continue;
        int32_t offset = 0;
        double value = 0.0;
        queue->getPoint(count - 1, &offset, &value);
        m_returnRing.push(static_cast<int32_t>(queue->getParameterId()), static_cast<float>(value), dueTime);
    }
}

void ZykParamChangeHolder::takeValueChanges()
{
    if (!m_blockAdded)
        m_inputChanges.clear();
    if (++m_take == 0) {
        std::fill(m_takenIn.begin(), m_takenIn.end(), 0u);
        m_take = 1;
    }
    const int32_t indexCount = static_cast<int32_t>(m_takenIn.size());
    // With every queue taken, the values stay in the ring, marked, for the next block: popped here
    // they would lose their move for good.
    ZykParamValue* value = nullptr;
    while (m_inputChanges.getParameterCount() < m_inputChanges.getQueueCapacity() && m_valueRing.pop(value)) {
        // The mark goes first, so a move made while the state is read queues the value again.
        value->clearQueued();
        const uint32_t id = value->getParameterId();
        const int32_t slot = value->getIndex();
        const bool indexed = slot >= 0 && slot < indexCount;
        // Only mapped changes were added by id; without them a value's own index tells.
        if (m_blockAdded || !indexed ? m_inputChanges.hasQueueFor(id)
                                     : m_takenIn[static_cast<size_t>(slot)] == m_take)
            continue;
        int32_t index = 0;
        ZykParamValueQueue* queue = m_inputChanges.addParameterData(id, &index);
        if (!queue)
            continue;
        if (indexed)
            m_takenIn[static_cast<size_t>(slot)] = m_take;
        int32_t point = 0;
        queue->addPoint(0, value->getSharedNormalized(), &point);
    }
}

void ZykParamChangeHolder::takeAutomation(IAutomationCurveList& curves, double blockStart, double blockEnd)
{
    AutomationPoint points[kMaxAutomationPoints];
    for (int32_t c = 0; c < curves.getCurveCount(); ++c) {
        IAutomationCurve* curve = curves.getCurve(c);
        if (!curve || m_inputChanges.hasQueueFor(curve->getParameterId()))
            continue;
        int32_t count = 0;
        if (!curve->readPoints(blockStart, blockEnd, points, kMaxAutomationPoints, count))
            continue;
        int32_t index = 0;
        ZykParamValueQueue* queue = m_inputChanges.addParameterData(curve->getParameterId(), &index);
        if (!queue)
            continue;
        count = std::clamp(count, 0, static_cast<int32_t>(kMaxAutomationPoints));
        for (int32_t p = 0; p < count; ++p) {
            if (points[p].kind == 2)
                continue;
            int32_t point = 0;
            queue->addPoint(static_cast<int32_t>(points[p].position - blockStart), points[p].value, &point);
        }
    }
}

void ZykParamChangeHolder::fillProcessData(ZykProcessData& data)
{
    data.inputParameterChanges = &m_inputChanges;
    data.outputParameterChanges = &m_outputChanges;
    data.inputEvents = &m_inputEvents;
    data.outputEvents = &m_outputEvents;
}

void ZykParamChangeHolder::endBlock(double dueTime, double sampleRate)
{
    m_outputEvents.clear();
    for (int32_t i = 0; i < m_outputChanges.getParameterCount(); ++i) {
        ZykParamValueQueue* queue = m_outputChanges.getParameterData(i);
        int32_t offset = 0;
        double value = 0.0;
        if (queue->getPointCount() == 0 || queue->getPoint(0, &offset, &value) != 0)
            continue;
        const double due = sampleRate > 0.0 ? dueTime + offset * 1e9 / sampleRate : dueTime;
        m_returnRing.push(static_cast<int32_t>(queue->getParameterId()), static_cast<float>(value), due);
    }
    m_outputChanges.clear();
}

int32_t ZykParamChangeHolder::idle(double now, IZykReturnedChangeTarget& target)
{
    if (m_returnRing.getPending() == 0)
        return 0;
    int32_t handed = 0;
    int32_t id = 0;
    float value = 0.0f;
    while (m_returnRing.popDue(now, id, value)) {
        target.applyReturnedChange(id + ZykParamValue::kTagBase, value);
        ++handed;
    }
    return handed;
}
