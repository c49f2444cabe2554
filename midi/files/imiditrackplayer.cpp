#include "midi/files/imiditrackplayer.h"

#include <atomic>

namespace {
std::atomic<IMidiTrackPlayer*> s_currentMidiTrackPlayer{nullptr};
}

IMidiTrackPlayer* IMidiTrackPlayer::current()
{
    return s_currentMidiTrackPlayer.load();
}

IMidiTrackPlayer* IMidiTrackPlayer::setCurrent(IMidiTrackPlayer* player)
{
    return s_currentMidiTrackPlayer.exchange(player);
}

void IMidiTrackPlayer::clearCurrent(IMidiTrackPlayer* player)
{
    (void)s_currentMidiTrackPlayer.compare_exchange_strong(player, nullptr);
}
