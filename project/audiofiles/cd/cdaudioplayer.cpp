#include "project/audiofiles/cd/cdaudioplayer.h"

#include <algorithm>

#include "project/audio/zykaudiostreamplayer.h"

namespace {

AudioStreamPlayer* makeCdEnginePlayer(int32_t channels)
{
    return new ZYKAudioStreamPlayer(channels);
}

CDAudioPlayer::PlayerMaker s_cdPlayerMaker = &makeCdEnginePlayer;

} // namespace

void CDAudioPlayer::setPlayerMaker(PlayerMaker maker)
{
    s_cdPlayerMaker = maker ? maker : &makeCdEnginePlayer;
}

CDAudioPlayer::CDAudioPlayer(int32_t start, int32_t length) : m_start(start), m_length(std::max(length, 0))
{
    m_player = Orvantide::IPtr<AudioStreamPlayer>::adopt(s_cdPlayerMaker(2));
    if (m_player)
        m_access = m_player->openAccess(15);
}

CDAudioPlayer::~CDAudioPlayer()
{
    if (!m_player)
        return;
    m_player->stop();
    if (m_access) {
        (void)m_access->close();
        m_access->releaseAccess();
    }
}

bool CDAudioPlayer::write(size_t count, const uint8_t* bytes)
{
    if (!m_access || !bytes)
        return false;
    const size_t frames = count / kBytesPerFrame;
    // The player takes float frames; CD audio is little-endian 16-bit.
    m_floats.resize(frames * 2);
    for (size_t i = 0; i < frames * 2; ++i) {
        const auto v = static_cast<int16_t>(uint16_t(bytes[2 * i]) | uint16_t(bytes[2 * i + 1]) << 8);
        m_floats[i] = static_cast<float>(v) / 32768.0f;
    }
    size_t done = 0;
    int32_t idleTries = 0;
    while (done < frames) {
        const auto n = static_cast<int32_t>(std::min<size_t>(frames - done, INT32_MAX / 2));
        const int32_t written = m_access->write(n, m_floats.data() + done * 2);
        if (written > 0) {
            done += static_cast<size_t>(written);
            idleTries = 0;
        } else if (written < 0 || ++idleTries > 3) {
            return false;
        }
    }
    return true;
}

int64_t CDAudioPlayer::position()
{
    if (!m_player)
        return m_start;
    int64_t sectors = m_player->getPosition() * kSectorsPerSecond / kSampleRate;
    if (sectors > m_length) {
        m_player->stop();
        sectors = m_length;
    }
    return sectors + m_start;
}

void CDAudioPlayer::stopOutput()
{
    if (m_player)
        m_player->stop();
}

void CDAudioPlayer::waitUntilPlayed()
{
    if (m_player)
        m_player->waitUntilPlayed(true);
}
