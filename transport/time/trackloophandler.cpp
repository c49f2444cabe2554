#include "transport/time/trackloophandler.h"

#include <atomic>

namespace {

// Set once before any player runs; read from the players' threads.
std::atomic<const TrackLoopHandler::TrackHooks*> s_hooks{nullptr};

} // namespace

void TrackLoopHandler::setTrackHooks(const TrackHooks& hooks)
{
    s_hooks.store(&hooks, std::memory_order_release);
}

bool TrackLoopHandler::isValid() const
{
    const TrackHooks* hooks = s_hooks.load(std::memory_order_acquire);
    return m_track && hooks && hooks->isValid && hooks->isValid(m_track);
}

void TrackLoopHandler::getLoopStart(TTime& start) const
{
    const TrackHooks* hooks = s_hooks.load(std::memory_order_acquire);
    if (m_track && hooks && hooks->getLoopStart)
        hooks->getLoopStart(m_track, start);
}

void TrackLoopHandler::getLoopEnd(TTime& end) const
{
    const TrackHooks* hooks = s_hooks.load(std::memory_order_acquire);
    if (m_track && hooks && hooks->getLoopEnd)
        hooks->getLoopEnd(m_track, end);
}
