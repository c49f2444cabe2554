#include "midi/ports/pmidioutput.h"

#include <algorithm>

#include "foundation/object/cmclassinfo.h"
#include "midi/events/pmidievent.h"
#include "midi/ports/pmidiinput.h"

CM_REGISTER_CLASS(PMidiOutput, 1)

PMidiOutput::PMidiOutput(PDeviceNode* owner, const char* name) : POutput(owner, name) {}

PMidiOutput::PMidiOutput(const PMidiOutput& other) : POutput(other) {}

PMidiOutput::~PMidiOutput() = default;

const char* PMidiOutput::getMediaType() const
{
    return "midi";
}

void PMidiOutput::sendEvent(PEvent* event)
{
    auto* midi = castTo<PMidiEvent>(event);
    if (!midi) {
        POutput::sendEvent(event);
        return;
    }
    if (!(midi->getTime() > -1.0)) {
        (void)sendDirect(midi);
        return;
    }
    std::lock_guard lock(m_queueLock);
    const double time = midi->getTime();
    // Events mostly arrive in time order: search from the back.
    auto at = m_queue.end();
    while (at != m_queue.begin() && (*(at - 1))->getTime() > time)
        --at;
    m_queue.insert(at, Orvantide::IPtr<PMidiEvent>::share(midi));
}

bool PMidiOutput::sendDirect(PEvent* event)
{
    if (!castTo<PMidiEvent>(event))
        return false;
    PPortConnectionView partners(*this);
    for (int32_t i = 0; i < partners.count(); ++i)
        (void)partners.at(i)->sendDirect(event);
    return partners.count() > 0;
}

int32_t PMidiOutput::dispatchDue(double time)
{
    // Taken in batches into a fixed array, so that dispatching allocates nothing.
    constexpr size_t kBatch = 32;
    Orvantide::IPtr<PMidiEvent> due[kBatch];
    int32_t total = 0;
    for (;;) {
        size_t n = 0;
        {
            std::lock_guard lock(m_queueLock);
            while (n < kBatch && n < m_queue.size() && !(m_queue[n]->getTime() > time)) {
                due[n] = std::move(m_queue[n]);
                ++n;
            }
            m_queue.erase(m_queue.begin(), m_queue.begin() + static_cast<std::ptrdiff_t>(n));
        }
        // Sent outside the lock: a receiver may send through this port again.
        for (size_t i = 0; i < n; ++i) {
            (void)sendDirect(due[i].get());
            due[i] = nullptr;
        }
        total += static_cast<int32_t>(n);
        if (n < kBatch)
            return total;
    }
}

int32_t PMidiOutput::dropEventsFrom(const CmObject* sender)
{
    int32_t dropped = 0;
    {
        std::lock_guard lock(m_queueLock);
        const auto end = std::remove_if(m_queue.begin(), m_queue.end(),
                                        [sender](const auto& event) { return event->getSender() == sender; });
        dropped = static_cast<int32_t>(m_queue.end() - end);
        m_queue.erase(end, m_queue.end());
    }
    PPortConnectionView partners(*this);
    for (int32_t i = 0; i < partners.count(); ++i) {
        if (auto* input = castTo<PMidiInput>(partners.at(i)))
            (void)input->dropEventsFrom(sender);
    }
    return dropped;
}

int32_t PMidiOutput::getQueuedCount() const
{
    std::lock_guard lock(m_queueLock);
    return static_cast<int32_t>(m_queue.size());
}

bool PMidiOutput::nextDueTime(double& time) const
{
    std::lock_guard lock(m_queueLock);
    if (m_queue.empty())
        return false;
    time = m_queue.front()->getTime();
    return true;
}

void PMidiOutput::send(PMidiEvent& event)
{
    (void)sendDirect(&event);
}
