#include "midi/parts/iscoretextevents.h"

#include <atomic>

namespace scoretextevents_detail {

std::atomic<IScoreTextEvents*> s_installed{nullptr};

} // namespace scoretextevents_detail

IScoreTextEvents* IScoreTextEvents::installed()
{
    return scoretextevents_detail::s_installed.load();
}

void IScoreTextEvents::install(IScoreTextEvents* implementation)
{
    scoretextevents_detail::s_installed.store(implementation);
}
