#include "project/audio/acrossfadestream.h"

#include <algorithm>
#include <cstring>

#include "foundation/object/cmclassinfo.h"
#include "project/audio/audiopool.h"
#include "project/audio/audioaccessor.h"
#include "project/audio/audiobufferpool.h"

CM_REGISTER_ABSTRACT_CLASS(ACrossfadeStream, 1)

void* ACrossfadeStream::operator new(std::size_t size)
{
    return audiopool::allocate<ACrossfadeStream, 256>(size);
}

void ACrossfadeStream::operator delete(void* element, std::size_t size)
{
    audiopool::release<ACrossfadeStream, 256>(element, size);
}

namespace {

Orvantide::IPtr<MInterpolator> crossfadeCurveCopy(const MInterpolator* curve)
{
    return curve ? castTo<MInterpolator>(Orvantide::IPtr<CmObject>::adopt(curve->clone())) : nullptr;
}

void fitCrossfadeCurve(MInterpolator* curve, int32_t length)
{
    if (!curve)
        return;
    const bool x = curve->setXRange(0.0, static_cast<double>(length));
    const bool y = curve->setYRange(0.0, 1.0);
    if (x || y)
        curve->prepare();
}

struct CrossfadeSegment {
    float slope = 0.0f;
    float intercept = 0.0f;
    void draw(double x0, float y0, double x1, float y1)
    {
        slope = x1 != x0 ? (y1 - y0) / static_cast<float>(x1 - x0) : 0.0f;
        intercept = y0 - static_cast<float>(x0) * slope;
    }
    float at(double x) const { return intercept + static_cast<float>(x) * slope; }
};

} // namespace

ACrossfadeStream::ACrossfadeStream(AudioStream* first, int64_t firstStart, const MInterpolator* firstCurve,
                                   int32_t firstLength, AudioStream* second, int64_t secondStart,
                                   const MInterpolator* secondCurve, int32_t secondLength, int32_t offset,
                                   float secondGain)
    : m_first(first), m_firstStart(firstStart), m_firstCurve(crossfadeCurveCopy(firstCurve)), m_firstLength(firstLength),
      m_second(second), m_secondStart(secondStart), m_secondCurve(crossfadeCurveCopy(secondCurve)),
      m_secondLength(secondLength), m_offset(offset), m_secondGain(secondGain)
{
    if (m_first)
        m_first->addRef();
    if (m_second)
        m_second->addRef();
}

ACrossfadeStream::ACrossfadeStream(AudioStream* first, int64_t firstStart, SharedCurve firstCurve,
                                   int32_t firstLength, AudioStream* second, int64_t secondStart,
                                   SharedCurve secondCurve, int32_t secondLength, int32_t offset, float secondGain)
    : m_first(first), m_firstStart(firstStart), m_firstCurve(Orvantide::IPtr<MInterpolator>::share(firstCurve.curve)),
      m_firstLength(firstLength), m_second(second), m_secondStart(secondStart),
      m_secondCurve(Orvantide::IPtr<MInterpolator>::share(secondCurve.curve)), m_secondLength(secondLength),
      m_offset(offset), m_secondGain(secondGain)
{
    m_sharedCurves = true;
    if (m_first)
        m_first->addRef();
    if (m_second)
        m_second->addRef();
}

void ACrossfadeStream::ownCurves()
{
    if (!m_sharedCurves)
        return;
    m_firstCurve = crossfadeCurveCopy(m_firstCurve.get());
    m_secondCurve = crossfadeCurveCopy(m_secondCurve.get());
    m_sharedCurves = false;
}

ACrossfadeStream::~ACrossfadeStream()
{
    closeAccessors();
    if (AudioBufferPool* pool = AudioBufferPool::global(); pool && m_scratch.data())
        pool->release(m_scratch);
    if (m_first)
        m_first->release();
    if (m_second)
        m_second->release();
}

int32_t ACrossfadeStream::getChannelCount()
{
    const int32_t a = m_first ? m_first->getChannelCount() : 0;
    const int32_t b = m_second ? m_second->getChannelCount() : 0;
    return std::max(a, b);
}

double ACrossfadeStream::getSampleRate()
{
    return m_first ? m_first->getSampleRate() : AudioProcessingStreamBase::getSampleRate();
}

int64_t ACrossfadeStream::getFrameCount()
{
    return std::max<int64_t>(static_cast<int64_t>(m_firstLength) + leadFirst(),
                             static_cast<int64_t>(m_secondLength) + leadSecond()) + 1;
}

bool ACrossfadeStream::getSpeakerArrangement(ASpeakerArrangement& arrangement)
{
    AudioStream* wider = m_first;
    if (!wider || (m_second && m_second->getChannelCount() > m_first->getChannelCount()))
        wider = m_second;
    return wider ? wider->getSpeakerArrangement(arrangement) : AudioStream::getSpeakerArrangement(arrangement);
}

AudioAccessStream* ACrossfadeStream::openAccess(int32_t mode)
{
    if (mode & kWrite)
        return nullptr;
    if (m_firstAccessor) {
        ++m_openCount;
        return this;
    }
    const auto channels = static_cast<int16_t>(getChannelCount());
    const auto make = [&](AudioStream* source) {
        auto* accessor = new AudioAccessor(source, mode, true);
        accessor->setByteOrder(0);
        (void)accessor->setFrameFormat(0);
        (void)accessor->setSampleFormat(2);
        (void)accessor->setSampleSize(32);
        (void)accessor->setChannelCount(channels);
        return accessor;
    };
    m_firstAccessor = make(m_first);
    m_secondAccessor = make(m_second);
    m_openCount = 1;
    ownCurves();
    fitCrossfadeCurve(m_firstCurve.get(), m_firstLength);
    fitCrossfadeCurve(m_secondCurve.get(), m_secondLength);
    return this;
}

void ACrossfadeStream::closeAccessors()
{
    delete m_firstAccessor;
    delete m_secondAccessor;
    m_firstAccessor = nullptr;
    m_secondAccessor = nullptr;
    m_openCount = 0;
}

bool ACrossfadeStream::close()
{
    if (!m_firstAccessor)
        return false;
    if (--m_openCount <= 0)
        closeAccessors();
    return true;
}

int64_t ACrossfadeStream::seek(int64_t frame)
{
    if (!m_firstAccessor || !m_secondAccessor)
        return -1;
    m_position = frame;
    return m_position;
}

int64_t ACrossfadeStream::getFirstSourceStart() const
{
    return m_firstStart - leadFirst();
}

int64_t ACrossfadeStream::getSecondSourceEnd() const
{
    return m_secondStart + std::max<int64_t>(static_cast<int64_t>(m_firstLength) - m_offset, m_secondLength);
}

float ACrossfadeStream::firstGain(double x) const
{
    if (x >= m_firstLength)
        return 0.0f;
    if (x >= 0.0 && m_firstCurve)
        return static_cast<float>(m_firstCurve->getValue(x));
    return 1.0f;
}

float ACrossfadeStream::secondGain(double x) const
{
    if (x < 0.0)
        return 0.0f;
    if (x < m_secondLength && m_secondCurve)
        return m_secondGain * static_cast<float>(m_secondCurve->getValue(x));
    return m_secondGain;
}

int32_t ACrossfadeStream::read(int32_t frames, void* buffer)
{
    if (!m_firstAccessor || !m_secondAccessor)
        return -1;
    if (frames <= 0)
        return 0;
    const int32_t channels = getChannelCount();
    const uint64_t bytes = static_cast<uint64_t>(frames) * static_cast<uint64_t>(channels) * sizeof(float);
    AudioBufferPool* pool = AudioBufferPool::global();
    const bool scratchReady = m_scratch.capacity() >= bytes || (pool ? pool->acquire(m_scratch, bytes) : m_scratch.reserve(bytes));
    if (!scratchReady)
        return kError;
    float* first = m_scratch.floats();
    auto* out = static_cast<float*>(buffer);
    (void)m_firstAccessor->setPosition(m_firstStart - leadFirst() + m_position);
    (void)m_secondAccessor->setPosition(m_secondStart - leadSecond() + m_position);
    const int32_t gotFirst = m_firstAccessor->read(frames, first);
    if (gotFirst < 0)
        return gotFirst;
    const int32_t gotSecond = m_secondAccessor->read(frames, out);
    if (gotSecond < 0)
        return gotSecond;
    // What a source holds no more of at its end is silence, not a failed block.
    const size_t frameFloats = static_cast<size_t>(channels);
    std::fill(first + static_cast<size_t>(gotFirst) * frameFloats, first + static_cast<size_t>(frames) * frameFloats, 0.0f);
    std::fill(out + static_cast<size_t>(gotSecond) * frameFloats, out + static_cast<size_t>(frames) * frameFloats, 0.0f);

    const double xa = static_cast<double>(static_cast<int32_t>(m_position - leadFirst()));
    const double xb = static_cast<double>(static_cast<int32_t>(m_position - leadSecond()));
    CrossfadeSegment a, b;
    float endA = firstGain(xa + 100.0), endB = secondGain(xb + 100.0);
    a.draw(xa, firstGain(xa), xa + 100.0, endA);
    b.draw(xb, secondGain(xb), xb + 100.0, endB);
    const bool nearEnd = m_position + frames + 100 > getFrameCount();
    int32_t k = 0;
    for (int32_t i = 0; i < frames; ++i) {
        const double x1 = xa + i, x2 = xb + i;
        float ga = 0.0f, gb = 0.0f;
        if (nearEnd && frames - 1 - i < 100) {
            ga = firstGain(x1);
            gb = secondGain(x2);
        } else {
            // Re-anchored on the frame the last segments end at, where their end values are exact.
            if (k == 100) {
                const float nextA = firstGain(x1 + 100.0), nextB = secondGain(x2 + 100.0);
                a.draw(x1, endA, x1 + 100.0, nextA);
                b.draw(x2, endB, x2 + 100.0, nextB);
                endA = nextA;
                endB = nextB;
                k = 0;
            }
            ++k;
            ga = a.at(x1);
            gb = b.at(x2);
        }
        float* o = out + static_cast<size_t>(i) * frameFloats;
        const float* f = first + static_cast<size_t>(i) * frameFloats;
        for (int32_t c = 0; c < channels; ++c)
            o[c] = o[c] * gb + f[c] * ga;
    }
    if (pool)
        pool->release(m_scratch);
    m_position += frames;
    return frames;
}
