#include "midi/effects/mmidiexporthandler.h"

#include <algorithm>
#include <utility>

#include "midi/events/pmidievent.h"

namespace {
std::atomic<MMidiExportHandler*> s_currentExportHandler{nullptr};
} // namespace

MMidiExportHandler::~MMidiExportHandler()
{
    // A handler that goes while installed leaves no dangling pointer behind.
    MMidiExportHandler* self = this;
    (void)s_currentExportHandler.compare_exchange_strong(self, nullptr);
}

MMidiExportHandler* MMidiExportHandler::current()
{
    return s_currentExportHandler.load();
}

MMidiExportHandler* MMidiExportHandler::install(MMidiExportHandler* handler)
{
    return s_currentExportHandler.exchange(handler);
}

void MMidiExportHandler::rerouteEvent(PMidiEvent& event)
{
    Orvantide::IPtr<PMidiEvent> copy = event.cloneEvent();
    if (copy->getTime() < 0.0)
        copy->setTime(m_position.load());
    std::lock_guard guard(m_lock);
    const double time = copy->getTime();
    auto at = std::upper_bound(m_events.begin(), m_events.end(), time,
                               [](double t, const Orvantide::IPtr<PMidiEvent>& e) { return t < e->getTime(); });
    m_events.insert(at, std::move(copy));
}

std::vector<Orvantide::IPtr<PMidiEvent>> MMidiExportHandler::takeEvents()
{
    std::lock_guard guard(m_lock);
    return std::exchange(m_events, {});
}

int32_t MMidiExportHandler::countEvents() const
{
    std::lock_guard guard(m_lock);
    return static_cast<int32_t>(m_events.size());
}
