#include "project/audiofiles/maudioplayer.h"

#include <algorithm>
#include <cmath>

#include "foundation/object/cmclassinfo.h"
#include "project/audio/acrossfadestream.h"
#include "project/audio/audiocluster.h"
#include "project/audio/audiocurvestream.h"
#include "project/audio/mautofadesetting.h"
#include "project/audio/mfade.h"
#include "project/audio/paudiosegment.h"
#include "project/mroot.h"
#include "project/audio/maudiopart.h"
#include "project/audiofiles/maudioevent.h"
#include "project/audiofiles/maudiotrackevent.h"
#include "project/maccessor.h"
#include "project/mdatanode.h"
#include "project/mtrack.h"
#include "project/audiofiles/paudioclip.h"
#include "foundation/object/fhostclasses.h"
#include "project/audio/paudiowarpscale.h"
#include "project/audio/pitchratio.h"
#include "project/audio/warp/audiowarpstream.h"
#include "project/audio/warp/audiozplanestream.h"
#include "project/mtransposeplayer.h"
#include "transport/time/twarpcontext.h"
#include "transport/time/twarpscales.h"

CM_REGISTER_CLASS(MAudioPlayer, 0)

using Orvantide::IPtr;

namespace {

int64_t audioPlayerFrames(double seconds, double rate)
{
    return static_cast<int64_t>(seconds * rate + 0.5);
}

} // namespace

AudioEventFrames AudioEventFrames::fromSeconds(MAudioEvent* event, double start, double end, double offset,
                                               double fadeIn, double fadeOutStart, double rate)
{
    AudioEventFrames f;
    f.event = event;
    f.start = audioPlayerFrames(start, rate);
    f.end = audioPlayerFrames(end, rate);
    f.offset = audioPlayerFrames(offset, rate);
    f.clipOrigin = f.start - f.offset;
    f.fadeIn = fadeIn > 0.0 ? audioPlayerFrames(fadeIn, rate) : 0;
    f.fadeOut = fadeOutStart < end ? f.end - audioPlayerFrames(fadeOutStart, rate) : 0;
    return f;
}

MAudioPlayer::MAudioPlayer(TGTransport* transport) : MPlayer(transport) {}

MAudioPlayer::~MAudioPlayer()
{
    m_queue.removeAll();
    for (const auto& event : m_streamUsers)
        (void)event->attributes().remove(kPlaybackStreamKey);
}

void MAudioPlayer::setTransposeContext(ITransposeContext* context)
{
    m_transpose = context;
    m_transposeLookedUp = true;
    m_transposing = context && context->hasTransposition(true);
}

ITransposeContext* MAudioPlayer::transposeContext()
{
    if (!m_transposeLookedUp) {
        m_transposeLookedUp = true;
        Orvantide::FUnknown* object = createHostClassObject(ITransposeContext::iid);
        void* face = nullptr;
        if (object && object->queryInterface(ITransposeContext::iid, &face) == Orvantide::kResultOk && face) {
            m_transpose = static_cast<ITransposeContext*>(face);
            // The context is program-wide; what queryInterface counted is given back at once.
            m_transpose->release();
        }
        m_transposing = m_transpose && m_transpose->hasTransposition(true);
    }
    return m_transpose;
}

IPtr<AudioWarpStreamBase> MAudioPlayer::createStretchStream(PAudioClip& clip, AudioStream* source, double ratio,
                                                           int64_t from, int64_t to, TWarpContext* warp)
{
    IPtr<AudioWarpStreamBase> stream;
    if (clip.getStretchPreset() == 6) {
        stream = IPtr<AudioWarpStreamBase>::adopt(new AudioZPlaneStream(source));
    } else {
        auto warpStream = IPtr<AudioWarpStream>::adopt(new AudioWarpStream(source));
        warpStream->setGrainSize(clip.getGrainSize());
        warpStream->setPrecision(clip.getWarpPrecision());
        warpStream->setOverlap(clip.getWarpOverlap());
        warpStream->setVariance(clip.getWarpVariance());
        stream = warpStream;
    }
    stream->setPitchFactor(ratio);
    stream->setRange(from, to);
    stream->init(&clip, warp);
    return stream;
}

IPtr<AudioStream> MAudioPlayer::buildEventStream(MAudioEvent* event, MContext& context)
{
    PAudioClip* clip = event ? event->getClip() : nullptr;
    AudioStream* base = clip ? clip->getCluster() : nullptr;
    if (!base)
        return {};
    // Most events are neither warped nor stretched: no warp context is made for them.
    // Facts of the clip last asked: events of one clip follow each other, and the clip's attributes
    // are looked up by name.
    if (m_clipFacts.clip != clip)
        m_clipFacts = {clip, clip->getWarpScale() != nullptr, clip->isTransposeLocked()};
    IPtr<TWarpContext> warp;
    if (m_clipFacts.warpScale || event->getStretchFactor() != 1.0) {
        warp = IPtr<TWarpContext>::adopt(new TWarpContext);
        if (!event->applyWarp(context, *warp))
            warp = {};
    }
    const bool warped = warp != nullptr;
    TWarpContext* warping = warp.get();

    ITransposeContext* transpose = m_clipFacts.transposeLocked ? nullptr : transposeContext();
    const double factor = event->getPitchFactor();
    const int32_t cents = factorToCents(factor);
    const int16_t own = event->getTranspose();
    // Without a root key or transposition points, and without a transposition of its own, the
    // context would answer nothing that shifts: not asked for every event.
    if (transpose && own == 0 && !m_transposing)
        transpose = nullptr;
    if (!transpose && !warped && factor == 1.0)
        return IPtr<AudioStream>::share(base);
    // Times asked only for the events that need them: the conversions show in a rebuild.
    const double rate = projectRate(context);
    const auto R = [](double x) { return static_cast<int64_t>(x + 0.5); };
    const double start = context.getEventStartSeconds(event);
    const double end = context.getEventEndSeconds(event);
    const double offset = context.getEventOffsetSeconds(event);
    if (transpose) {
        CmTArray<TransposePoint> points(0, 10);
        if (transpose->getTranspositions(gSecondsDomain, start, end, own, static_cast<int16_t>(clip->getRootKey()),
                                         points)) {
            auto cluster = IPtr<AudioCluster>::adopt(new AudioCluster(base));
            const int64_t offsetFrames = R(offset * rate);
            for (int32_t i = 0; i < points.count(); ++i) {
                const TransposePoint& point = points.at(i);
                const double until = i + 1 < points.count() ? points.at(i + 1).time : end;
                const double ratio = std::exp2(point.transposition / 12.0) * std::exp2(cents / 1200.0);
                if (!warped && ratio == 1.0)
                    continue;
                const int64_t k = R(rate * (until - point.time));
                if (k <= kShortestShiftedFrames)
                    continue;
                const int64_t o = R((point.time - start) * rate + static_cast<double>(offsetFrames));
                if (o < 0)
                    continue;
                IPtr<AudioWarpStreamBase> shifted = createStretchStream(*clip, base, ratio, o, o + k, warping);
                (void)cluster->replaceRange(o, k, shifted.get());
            }
            return cluster;
        }
    }
    if (warped || factor != 1.0)
        return createStretchStream(*clip, base, factor, R(offset * rate), R((offset + (end - start)) * rate), warping);
    return IPtr<AudioStream>::share(base);
}

AudioStream* MAudioPlayer::getPlaybackStream(MAudioEvent* event, MContext& context)
{
    if (!event)
        return nullptr;
    if (const FIntIDAttributeList* attributes = event->getAttributes())
        if (auto* cached = castTo<AudioStream>(attributes->getObject(kPlaybackStreamKey)))
            return cached;
    IPtr<AudioStream> built = buildEventStream(event, context);
    PAudioClip* clip = event->getClip();
    AudioStream* own = clip ? clip->getCluster() : nullptr;
    if (!built || built.get() == own)
        return own;
    // Neither stored nor copied with the event.
    (void)event->attributes().setObject(kPlaybackStreamKey, built.get(), 2, 3);
    m_streamUsers.push_back(IPtr<MAudioEvent>::share(event));
    return built.get();
}

PEvent* MAudioPlayer::popEvent()
{
    // The queue's reference passes to the caller.
    return static_cast<PEvent*>(m_queue.removeFirst());
}

void MAudioPlayer::queueSegment(PAudioSegment* segment)
{
    if (!segment)
        return;
    if (m_cutToPart) {
        if (segment->getEnd() <= m_partStart || segment->getTime() >= m_partEnd)
            return;
        if (segment->getTime() < m_partStart)
            segment->trimStart(m_partStart - segment->getTime());
        if (segment->getEnd() > m_partEnd)
            segment->trimEnd(segment->getEnd() - m_partEnd);
    }
    if (segment->getLength() > 0.0)
        (void)m_queue.insertByTime(segment);
}

MAudioEvent* MAudioPlayer::crossfadePartner(const MAudioEvent* event, MAudioEvent* partner)
{
    // A partner that left the event's list (removed, moved to another track) no longer shares its
    // joint: the event plays as if unlinked.
    return partner && event && partner->getParentNode() == event->getParentNode() ? partner : nullptr;
}

bool MAudioPlayer::descendsInto(const MEvent* event)
{
    if (!event)
        return false;
    if (event->isA(MAudioTrackEvent::kClassName) || event->isA(MAudioPartEvent::kClassName))
        return true;
    auto* track = castTo<MTrackEvent>(const_cast<MEvent*>(event));
    return track && track->isFolderTrack();
}

bool MAudioPlayer::ownsTrack(const MEvent* event)
{
    return event && event->isA(MAudioTrackEvent::kClassName);
}

double MAudioPlayer::projectRate(const MContext& context)
{
    MRoot* root = context.getRoot();
    return root && root->getSampleRate() > 0.0 ? root->getSampleRate() : 44100.0;
}

bool MAudioPlayer::renderTrack(MTrack* track, double from, double to, double& rate)
{
    if (!track)
        return false;
    IPtr<MPlayContext> context = findTrackContext(track);
    if (!context && track->getRoot()) {
        // A project that is not the active one: searched from its own root.
        MPlayContext rootContext(track->getRoot());
        MEvent* event = nullptr;
        if (!findTrackEvent(rootContext, track, event, context))
            context = {};
    }
    if (!context)
        return false;
    rate = projectRate(*context);
    PlayWindow window;
    window.from = from;
    window.to = to;
    window.further[0] = 1;
    renderTrackContent(*context, window);
    return true;
}

void MAudioPlayer::renderTrackContent(MPlayContext& trackContext, PlayWindow& window)
{
    MDataNode* node = trackContext.getNode();
    IPtr<MAccessor> accessor = node ? node->newAccessor(MLockMode::kRead) : IPtr<MAccessor>();
    if (!accessor)
        return;
    while (MEvent* child = accessor->next()) {
        const double s = trackContext.getEventStartSeconds(child);
        const double e = trackContext.getEventEndSeconds(child);
        if (e <= window.from || s >= window.to)
            continue;
        if (child->isPart())
            renderPart(child, trackContext, window);
        else
            renderEvent(child, trackContext, window);
    }
}

void MAudioPlayer::renderPart(MEvent* part, MPlayContext& context, PlayWindow& window)
{
    if (!part || !castTo<MAudioPartEvent>(part) || !part->getNode())
        return;
    // A muted part sounds as nothing, unless muted events play.
    if (part->hasFlag(MEvent::kMuted) && (getPlayerFlags() & kPlayMuted) == 0)
        return;
    MPlayContext inner(context, part);
    IPtr<MAccessor> accessor = part->getNode()->newAccessor(MLockMode::kRead);
    if (!accessor)
        return;
    const bool wasCutting = m_cutToPart;
    const double wasStart = m_partStart, wasEnd = m_partEnd;
    m_cutToPart = true;
    m_partStart = context.getEventStartSeconds(part) + window.offset;
    m_partEnd = context.getEventEndSeconds(part) + window.offset;
    while (MEvent* event = accessor->next())
        renderEvent(event, inner, window);
    m_cutToPart = wasCutting;
    m_partStart = wasStart;
    m_partEnd = wasEnd;
}

void MAudioPlayer::setSkipTrackFades(bool skip)
{
    const int32_t flags = getPlayerFlags();
    setPlayerFlags(skip ? flags | kSkipTrackFades : flags & ~kSkipTrackFades);
}

bool MAudioPlayer::isEventPlayable(MAudioEvent* event) const
{
    if (!event)
        return false;
    if ((getPlayerFlags() & kPlayMuted) == 0 && event->hasFlag(MEvent::kMuted))
        return false;
    if (!(event->getVolume() > 0.0f))
        return false;
    PAudioClip* clip = event->getClip();
    return clip && clip->isAvailable();
}

int64_t MAudioPlayer::layerKey(const MEvent& event, const MEvent* part)
{
    // Unsigned arithmetic: lanes and priorities at the 32-bit limits wrap instead of overflowing.
    const auto term = [](int32_t value, int shift) {
        return static_cast<uint64_t>(static_cast<int64_t>(value)) << shift;
    };
    uint64_t key = 0;
    if (part)
        key = term(part->getVerticalPosition(), 48) + term(part->getPriority(), 32) +
              term(event.getVerticalPosition(), 16) + term(event.getPriority(), 0);
    else
        key = term(event.getVerticalPosition(), 48) + term(event.getPriority(), 32);
    return static_cast<int64_t>(key);
}

CrossfadeRegion MAudioPlayer::crossfadeRegion(AudioEventFrames& a, AudioEventFrames& b)
{
    if (a.event && a.event->isCrossfadeActive()) {
        const int64_t overlap = std::max<int64_t>(a.end - b.start, 0);
        b.fadeIn = overlap;
        a.fadeOut = overlap;
    }
    CrossfadeRegion region;
    region.r0 = std::min(a.end - a.fadeOut, b.start);
    region.r1 = std::max(b.start + b.fadeIn, a.end);
    return region;
}

AudioEventFrames MAudioPlayer::framesIn(MPlayContext& context, MAudioEvent* event, double rate)
{
    const double start = context.getEventStartSeconds(event);
    const double end = context.getEventEndSeconds(event);
    // Fades are kept in the event's data domain: scaled by its own seconds per unit.
    const double length = event->getLength();
    const double scale = length > 0.0 ? (end - start) / length : 0.0;
    const double fadeIn = event->getFadeIn() ? event->getFadeInLength() * scale : 0.0;
    const double fadeOutStart = event->getFadeOut() ? end - event->getFadeOutLength() * scale : end;
    return AudioEventFrames::fromSeconds(event, start, end, context.getEventOffsetSeconds(event), fadeIn,
                                         fadeOutStart, rate);
}

IPtr<PAudioSegment> MAudioPlayer::makeSegment(const AudioEventFrames& frames, const SegmentSources& sources,
                                              double rate)
{
    if (!(rate > 0.0))
        return {};
    AudioEventFrames f = frames;
    MAudioEvent* event = f.event;
    AudioStream* stream = sources.stream;
    int64_t headCut = 0;
    int64_t tailExtension = 0;
    IPtr<PAudioSegment> segment;
    bool hasPrevious = false, hasNext = false, fadedIn = false, fadedOut = false;
    if (stream) {
        if (sources.previous) {
            hasPrevious = true;
            AudioEventFrames p = *sources.previous;
            const CrossfadeRegion region = crossfadeRegion(p, f);
            if (region.length() > kLongestIgnoredCrossfade)
                headCut = region.r1 - f.start;
        }
        IPtr<ACrossfadeStream> crossfade;
        if (sources.next && sources.nextStream) {
            hasNext = true;
            AudioEventFrames n = *sources.next;
            const CrossfadeRegion region = crossfadeRegion(f, n);
            if (region.length() > kLongestIgnoredCrossfade && f.fadeOut <= INT32_MAX && n.fadeIn <= INT32_MAX) {
                MAudioEvent* partner = n.event;
                const float ownVolume = event ? event->getVolume() : 1.0f;
                const float gain = ownVolume > 0.0f && partner ? partner->getVolume() / ownVolume : 1.0f;
                const MInterpolator* outCurve = event && event->getFadeOut() ? event->getFadeOut()->getCurve() : nullptr;
                const MInterpolator* inCurve = partner && partner->getFadeIn() ? partner->getFadeIn()->getCurve() : nullptr;
                crossfade = IPtr<ACrossfadeStream>::adopt(new ACrossfadeStream(
                    stream, f.end - f.fadeOut - f.clipOrigin, outCurve, static_cast<int32_t>(f.fadeOut),
                    sources.nextStream, n.offset, inCurve, static_cast<int32_t>(n.fadeIn),
                    static_cast<int32_t>(n.start + f.fadeOut - f.end), gain));
                tailExtension = region.r1 - f.end;
            }
        }
        IPtr<AudioCurveStream> fadeIn, fadeOut;
        if (event && event->getFadeIn() && !hasPrevious && f.fadeIn > 0 && event->getFadeIn()->getCurve())
            fadeIn = IPtr<AudioCurveStream>::adopt(
                new AudioCurveStream(stream, f.offset, event->getFadeIn()->getCurve(), f.fadeIn));
        if (event && event->getFadeOut() && !hasNext && f.fadeOut > 0 && event->getFadeOut()->getCurve())
            fadeOut = IPtr<AudioCurveStream>::adopt(new AudioCurveStream(
                stream, f.end - f.clipOrigin - f.fadeOut, event->getFadeOut()->getCurve(), f.fadeOut + 5));
        fadedIn = fadeIn != nullptr;
        fadedOut = fadeOut != nullptr;
        if (crossfade || fadeIn || fadeOut) {
            auto* ownCluster = dynamic_cast<AudioCluster*>(stream);
            auto cluster = IPtr<AudioCluster>::adopt(ownCluster ? new AudioCluster(*ownCluster) : new AudioCluster(stream));
            if (fadeIn)
                (void)cluster->replaceRange(fadeIn->getStart(), fadeIn->getFrameCount(), fadeIn.get());
            if (fadeOut)
                (void)cluster->replaceRange(fadeOut->getStart(), fadeOut->getFrameCount(), fadeOut.get());
            if (crossfade)
                (void)cluster->replaceRange(crossfade->getFirstSourceStart(), crossfade->getFrameCount(),
                                            crossfade.get());
            segment = IPtr<PAudioSegment>::adopt(new PAudioSegment(cluster.get()));
            segment->setSourceStream(stream);
        }
        f.start += headCut;
        f.offset += headCut;
        f.end += tailExtension;
    }
    if ((getPlayerFlags() & kNoStartCorrection) == 0) {
        f.start += sources.playbackOffset;
        f.end += sources.playbackOffset;
    }
    if (f.end <= f.start)
        return {};
    if (!segment)
        segment = IPtr<PAudioSegment>::adopt(new PAudioSegment(stream));
    if (getPlayerFlags() & kKeepEvent)
        segment->setSourceObject(event);
    segment->setTime(static_cast<double>(f.start) / rate);
    segment->setEnd(static_cast<double>(f.end) / rate);
    segment->setOffset(static_cast<double>(f.offset) / rate);
    segment->setPriority(sources.key);
    segment->setGain(event ? event->getVolume() : 1.0f);
    if ((getPlayerFlags() & kSkipTrackFades) == 0 && stream && sources.trackFades) {
        segment->setAutoFadeSetting(sources.trackFades);
        uint16_t flags = segment->getFlags();
        if (hasPrevious || fadedIn)
            flags &= static_cast<uint16_t>(~PAudioSegment::kAutoFadeIn);
        if (hasNext || fadedOut)
            flags &= static_cast<uint16_t>(~(PAudioSegment::kAutoFadeOut | PAudioSegment::kAutoCrossfade));
        segment->setFlags(flags);
    }
    return segment;
}

IPtr<PAudioSegment> MAudioPlayer::createPlaybackEvent(MPlayContext& context, MAudioEvent* event,
                                                     MAutoFadeSetting* trackFades)
{
    if (!event)
        return {};
    if ((getPlayerFlags() & kMutedMakesNothing) && event->hasFlag(MEvent::kMuted))
        return {};
    MRoot* root = context.getRoot();
    const double rate = root && root->getSampleRate() > 0.0 ? root->getSampleRate() : 44100.0;
    const bool playable = isEventPlayable(event);
    const AudioEventFrames f = framesIn(context, event, rate);
    AudioEventFrames p, n;
    SegmentSources sources;
    sources.stream = playable ? getPlaybackStream(event, context) : nullptr;
    sources.trackFades = trackFades;
    MEvent* owner = context.getEvent();
    sources.key = layerKey(*event, owner && owner->isPart() ? owner : nullptr);
    if (playable) {
        MAudioEvent* previous = crossfadePartner(event, event->getCrossfadePrevious());
        if (previous && isEventPlayable(previous)) {
            p = framesIn(context, previous, rate);
            sources.previous = &p;
        }
        MAudioEvent* next = crossfadePartner(event, event->getCrossfadeNext());
        if (next && isEventPlayable(next)) {
            n = framesIn(context, next, rate);
            sources.next = &n;
            sources.nextStream = getPlaybackStream(next, context);
        }
    }
    return makeSegment(f, sources, rate);
}

void MAudioPlayer::renderEvent(MEvent* event, MPlayContext& context, PlayWindow& window)
{
    auto* audio = dynamic_cast<MAudioEvent*>(event);
    if (!audio)
        return;
    MAutoFadeSetting* trackFades = nullptr;
    if (auto* track = dynamic_cast<MAudioTrackEvent*>(context.getEvent())) {
        MAutoFadeSetting* setting = track->getEffectiveAutoFadeSetting();
        if (setting && setting->getAutoFadeFlags() != 0)
            trackFades = setting;
    }
    IPtr<PAudioSegment> segment = createPlaybackEvent(context, audio, trackFades);
    if (!segment)
        return;
    if (window.includeOverlapping && segment->getEnd() > window.from && segment->getTime() < window.from)
        segment->trimStart(window.from - segment->getTime());
    if (window.clipEnd && segment->getEnd() > window.cut)
        segment->trimEnd(segment->getEnd() - window.cut);
    segment->setTime(segment->getTime() + window.offset);
    queueSegment(segment.get());
}
