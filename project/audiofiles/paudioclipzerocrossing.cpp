// The zero-crossing search of an audio clip, for snapping edits to silence between waves.
#include <cstdlib>
#include <vector>

#include "project/audio/audioaccessor.h"
#include "project/audio/audiocluster.h"
#include "project/audiofiles/paudioclip.h"

namespace {

constexpr int32_t kZeroCrossingBlock = 4096;

// Counts samples that stay near one quiet value: enough of them in a row mean there is no wave to
// cut between, and the search gives up.
class QuietWatch {
public:
    explicit QuietWatch(int32_t channels) : m_channels(channels > 0 ? channels : 1) {}
    // True when the audio has been quiet long enough.
    bool add(int32_t sample)
    {
        if (std::abs(sample - m_reference) <= 4) {
            if (sample >= -99 && sample <= 99)
                ++m_count;
        } else {
            m_reference = sample;
            m_count = 0;
        }
        return m_count / m_channels >= 50;
    }

private:
    int32_t m_channels;
    int32_t m_reference = 200;
    int32_t m_count = 0;
};

} // namespace

int64_t PAudioClip::findZeroCrossing(int64_t position)
{
    AudioCluster* cluster = getCluster();
    const int64_t length = getLength();
    if (!cluster || position < 0 || position >= length)
        return position;
    auto reader = Orvantide::IPtr<AudioAccessor>::adopt(new AudioAccessor(cluster, 5, true));
    if (!reader->isOpen())
        return position;
    reader->setByteOrder(0);
    (void)reader->setSampleSize(16);
    (void)reader->setSampleFormat(1);
    const int32_t channels = reader->getChannelCount() > 0 ? reader->getChannelCount() : 1;
    std::vector<int16_t> block(static_cast<size_t>(kZeroCrossingBlock) * static_cast<size_t>(channels));
    const auto readAt = [&](int64_t from, int32_t frames) {
        if (reader->setPosition(from) != from)
            return 0;
        const int32_t got = reader->read(frames, block.data());
        return got > 0 ? got : 0;
    };

    // Forward: a zero, or a non-negative sample after a negative one.
    int64_t forward = -1;
    {
        QuietWatch quiet(channels);
        bool negative = false;
        bool quietFound = false;
        for (int64_t from = position; from < length && forward < 0 && !quietFound; from += kZeroCrossingBlock) {
            const int32_t got = readAt(from, kZeroCrossingBlock);
            if (got == 0)
                break;
            for (int32_t f = 0; f < got && forward < 0 && !quietFound; ++f) {
                for (int32_t c = 0; c < channels; ++c) {
                    const int32_t s = block[static_cast<size_t>(f) * size_t(channels) + size_t(c)];
                    if (s == 0 || (s >= 0 && negative)) {
                        forward = from + f;
                        break;
                    }
                    negative = negative || s < 0;
                    if (quiet.add(s)) {
                        quietFound = true;
                        break;
                    }
                }
            }
        }
        if (quietFound)
            return position;
    }

    // Backward: a zero, or a negative sample after a non-negative one; frame 0 ends the search.
    int64_t backward = -1;
    if (position > 0) {
        QuietWatch quiet(channels);
        bool nonNegative = false;
        bool quietFound = false;
        for (int64_t end = position; end > 0 && backward < 0 && !quietFound; end -= kZeroCrossingBlock) {
            const int64_t from = end > kZeroCrossingBlock ? end - kZeroCrossingBlock : 0;
            const int32_t got = readAt(from, static_cast<int32_t>(end - from));
            if (got == 0)
                break;
            for (int32_t f = got - 1; f >= 0 && backward < 0 && !quietFound; --f) {
                for (int32_t c = channels - 1; c >= 0; --c) {
                    const int32_t s = block[static_cast<size_t>(f) * size_t(channels) + size_t(c)];
                    if (s == 0 || (s < 0 && nonNegative)) {
                        backward = from + f;
                        break;
                    }
                    nonNegative = nonNegative || s >= 0;
                    if (quiet.add(s)) {
                        quietFound = true;
                        break;
                    }
                }
            }
            if (from == 0 && backward < 0 && !quietFound)
                backward = 0;
        }
        if (quietFound)
            return position;
    }
    if (forward > length)
        forward = -1;
    if (forward < 0 && backward < 0)
        return position;
    if (forward < 0)
        return backward;
    if (backward < 0)
        return forward;
    return forward - position <= position - backward ? forward : backward;
}
