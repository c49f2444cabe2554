#include "project/audio/maudioflattransformer.h"

#include <algorithm>
#include <cmath>

#include "project/audio/acrossfadestream.h"
#include "project/audio/audiocluster.h"
#include "project/audio/audiocurvestream.h"
#include "project/audio/mautofadesetting.h"
#include "project/audio/paudiosegment.h"
#include "studio/devices/audiostream.h"

using Orvantide::IPtr;

namespace {

// Joints closer than this are one joint.
constexpr double kAudioJointTolerance = 0.0001;
// A crossfade leaving less of the next segment drops it.
constexpr double kAudioShortestRest = 0.00001;

} // namespace

IPtr<PEvent> MAudioFlatTransformer::QueueSource::next()
{
    return m_queue ? IPtr<PEvent>::adopt(m_queue->popEvent()) : IPtr<PEvent>();
}

MAudioFlatTransformer::MAudioFlatTransformer(IEventQueue* source, double sampleRate)
    : m_queueSource(source), m_sampleRate(sampleRate > 0.0 ? sampleRate : 44100.0)
{
    setSource(&m_queueSource);
}

MAudioFlatTransformer::~MAudioFlatTransformer()
{
    m_pending = {};
}

void MAudioFlatTransformer::reset()
{
    PFlatTransformer::reset();
    m_pending = {};
}

IPtr<PEvent> MAudioFlatTransformer::createEvent(const PEvent& source)
{
    if (const auto* segment = dynamic_cast<const PAudioSegment*>(&source))
        return IPtr<PEvent>::adopt(new PAudioSegment(*segment));
    return IPtr<PEvent>::adopt(new PAudioSegment(source.getStream()));
}

const MAudioFlatTransformer::CurveSnapshot& MAudioFlatTransformer::snapshotOf(const MAutoFadeSetting& setting)
{
    if (m_snapshot.setting == &setting)
        return m_snapshot;
    const auto copy = [](const MInterpolator* curve) {
        return curve ? castTo<MInterpolator>(IPtr<CmObject>::adopt(curve->clone())) : IPtr<MInterpolator>();
    };
    m_snapshot.setting = &setting;
    m_snapshot.fadeIn = copy(setting.getFadeInCurve());
    m_snapshot.fadeOut = copy(setting.getFadeOutCurve());
    m_snapshot.crossIn = copy(setting.getCrossfadeInCurve());
    m_snapshot.crossOut = copy(setting.getCrossfadeOutCurve());
    return m_snapshot;
}

int64_t MAudioFlatTransformer::frames(double value) const
{
    return static_cast<int64_t>(value * m_sampleRate + 0.5);
}

IPtr<PEvent> MAudioFlatTransformer::next()
{
    IPtr<PEvent> out = m_pending ? std::move(m_pending) : PFlatTransformer::next();
    m_pending = {};
    // Every segment the base class hands out was made by createEvent, so it is a PAudioSegment; no
    // type test per segment (it shows in a rebuild).
    auto* e = static_cast<PAudioSegment*>(out.get());
    if (!e || !(e->getLength() > 0.0) || !e->getAutoFadeSetting())
        return out;
    const double length = e->getAutoFadeSetting()->getFadeLength();
    IPtr<AudioCluster> cluster;

    m_pending = PFlatTransformer::next();
    auto* n = static_cast<PAudioSegment*>(m_pending.get());
    if (n && n->getStream() && e->getStream() && std::fabs(n->getTime() - e->getEnd()) <= kAudioJointTolerance) {
        const bool sameSource = e->getIdentityStream() == n->getIdentityStream();
        if (sameSource && frames(e->getOffset() + e->getLength()) == frames(n->getOffset())) {
            // One piece of audio cut in two: nothing to hide at the joint.
            e->setFlags(static_cast<uint16_t>(e->getFlags() & ~(PAudioSegment::kAutoFadeOut | PAudioSegment::kAutoCrossfade)));
            n->setFlags(static_cast<uint16_t>(n->getFlags() & ~PAudioSegment::kAutoFadeIn));
        }
        if (e->getFlags() & PAudioSegment::kAutoCrossfade) {
            const double crossLength = std::min({length, e->getLength() / 2.0, n->getLength() / 2.0});
            if (crossLength > 0.0 && crossfade(*e, *n, crossLength, cluster) && n->getLength() < kAudioShortestRest)
                m_pending = {};
        }
    }
    automaticFades(*e, length, cluster);
    if (cluster)
        e->setStream(cluster.get());
    return out;
}

bool MAudioFlatTransformer::crossfade(PAudioSegment& e, PAudioSegment& n, double length, IPtr<AudioCluster>& cluster)
{
    AudioStream* first = e.getStream();
    AudioStream* second = n.getStream();
    const CurveSnapshot& curves = snapshotOf(*e.getAutoFadeSetting());
    const int64_t eEnd = frames(e.getOffset() + e.getLength());
    const int64_t nOffset = frames(n.getOffset());
    int64_t half = std::min(frames(length) / 2, frames(e.getLength()) / 2);
    int64_t w = std::max<int64_t>(eEnd - half, 0);
    int64_t nStart = nOffset - (eEnd - w);
    if (nStart < 0) {
        w -= nStart;
        nStart = 0;
    }
    int64_t count = 2 * half;
    // E's stream must reach the end of the crossfade, and the crossfade must not pass N's middle.
    count = std::min(count, first->getFrameCount() - w);
    count = std::min(count, nOffset + frames(n.getLength()) / 2 - nStart);
    // A source ending before E's end would pull the joint back: no crossfade then.
    if (count <= 0 || count < eEnd - w || count > INT32_MAX - 1)
        return false;
    const float gain = e.getGain() > 0.0f ? n.getGain() / e.getGain() : 0.0f;
    auto stream = IPtr<ACrossfadeStream>::adopt(new ACrossfadeStream(
        first, w, SharedCurve{curves.crossOut.get()}, static_cast<int32_t>(count), second, nStart,
        SharedCurve{curves.crossIn.get()}, static_cast<int32_t>(count), 0, gain));
    IPtr<AudioCluster> target = cluster ? cluster : IPtr<AudioCluster>::adopt(new AudioCluster(first));
    if (!target->replaceRange(w, count + 1, stream.get()))
        return false;
    cluster = target;
    const double x = seconds(w + count - eEnd);
    n.setFlags(static_cast<uint16_t>(n.getFlags() & ~PAudioSegment::kAutoFadeIn));
    n.trimStart(x);
    e.setLength(e.getLength() + x);
    e.setFlags(static_cast<uint16_t>(e.getFlags() & ~PAudioSegment::kAutoFadeOut));
    return true;
}

void MAudioFlatTransformer::automaticFades(PAudioSegment& e, double length, IPtr<AudioCluster>& cluster)
{
    const bool fadeIn = (e.getFlags() & PAudioSegment::kAutoFadeIn) != 0;
    const bool fadeOut = (e.getFlags() & PAudioSegment::kAutoFadeOut) != 0;
    if (!fadeIn && !fadeOut)
        return;
    double inLength = fadeIn ? length : 0.0;
    double outLength = fadeOut ? length : 0.0;
    const double available = e.getLength();
    if (available < inLength + outLength) {
        const double most = fadeIn && fadeOut ? available / 2.0 : available;
        inLength = std::min(inLength, most);
        outLength = std::min(outLength, most);
    }
    AudioStream* source = e.getStream();
    const CurveSnapshot& curves = snapshotOf(*e.getAutoFadeSetting());
    const auto insert = [&](int64_t start, MInterpolator* curve, int64_t count) {
        if (!curve || count <= 0 || start < 0)
            return;
        auto stream = IPtr<AudioCurveStream>::adopt(new AudioCurveStream(source, start, SharedCurve{curve}, count));
        if (!cluster)
            cluster = IPtr<AudioCluster>::adopt(new AudioCluster(source));
        (void)cluster->replaceRange(start, count, stream.get());
    };
    if (fadeIn && inLength > 0.0)
        insert(frames(e.getOffset()), curves.fadeIn.get(), frames(inLength));
    if (fadeOut && outLength > 0.0) {
        const int64_t count = frames(outLength);
        insert(frames(e.getOffset() + e.getLength()) - count, curves.fadeOut.get(), count + 2);
    }
}
