#include "project/audiofiles/maudiotrackflattener.h"

#include "foundation/object/cmclassinfo.h"
#include "project/audio/audiocluster.h"
#include "project/audio/maudioflattransformer.h"
#include "project/audio/maudioplaybackiterator.h"
#include "project/audio/paudiosegment.h"
#include "project/audiofiles/maudioevent.h"
#include "project/audiofiles/paudioclip.h"
#include "project/mroot.h"

using Orvantide::IPtr;

CM_REGISTER_CLASS(MAudioTrackFlattener, 0)

bool MAudioTrackFlattener::queueEventFrames(const AudioEventFrames& frames, const AudioEventFrames* previous,
                                            const AudioEventFrames* next, AudioStream* stream, int64_t key,
                                            float gain, double rate)
{
    if (!(rate > 0.0))
        return false;
    AudioEventFrames f = frames;
    const auto place = [&](int64_t start, int64_t end, int64_t offset, uint16_t flags) {
        auto segment = IPtr<PAudioSegment>::adopt(new PAudioSegment(stream));
        segment->setTime(static_cast<double>(start) / rate);
        segment->setEnd(static_cast<double>(end) / rate);
        segment->setOffset(static_cast<double>(offset) / rate);
        segment->setFlags(flags);
        segment->setSourceObject(f.event);
        segment->setPriority(key);
        segment->setGain(gain);
        queueSegment(segment.get());
    };
    if (previous && stream) {
        AudioEventFrames p = *previous;
        const CrossfadeRegion region = crossfadeRegion(p, f);
        if (region.length() > kLongestIgnoredCrossfade) {
            f.offset += region.r1 - f.start;
            f.start = region.r1;
        }
    }
    if (next && stream) {
        AudioEventFrames n = *next;
        const CrossfadeRegion region = crossfadeRegion(f, n);
        if (region.length() > kLongestIgnoredCrossfade) {
            // The piece reads the clip where it sounds at r0, not from the clip's first frame.
            place(region.r0, region.r1, region.r0 - f.clipOrigin, PAudioSegment::kCrossfadePiece);
            f.end = region.r0;
        }
    }
    place(f.start, f.end, f.offset, 0);
    return true;
}

bool MAudioTrackFlattener::neighbourPlayable(MAudioEvent* event) const
{
    return event && isEventPlayable(event);
}

void MAudioTrackFlattener::renderEvent(MEvent* event, MPlayContext& context, PlayWindow& window)
{
    (void)window;
    auto* audio = castTo<MAudioEvent>(event);
    if (!audio)
        return;
    MRoot* root = context.getRoot();
    const double rate = root && root->getSampleRate() > 0.0 ? root->getSampleRate() : 44100.0;
    const bool playable = isEventPlayable(audio);
    const AudioEventFrames f = framesIn(context, audio, rate);
    AudioEventFrames p, n;
    MAudioEvent* previous = crossfadePartner(audio, audio->getCrossfadePrevious());
    MAudioEvent* next = crossfadePartner(audio, audio->getCrossfadeNext());
    const bool hasPrevious = playable && neighbourPlayable(previous);
    const bool hasNext = playable && neighbourPlayable(next);
    if (hasPrevious)
        p = framesIn(context, previous, rate);
    if (hasNext)
        n = framesIn(context, next, rate);
    MEvent* owner = context.getEvent();
    const MEvent* part = owner && owner->isPart() ? owner : nullptr;
    (void)queueEventFrames(f, hasPrevious ? &p : nullptr, hasNext ? &n : nullptr, playable ? audio->getClip()->getCluster() : nullptr,
                           layerKey(*audio, part), audio->getVolume(), rate);
}

void MAudioTrackFlattener::flattenQueued(PEventQueue& list, double rate)
{
    MAudioFlatTransformer flattener(this, rate);
    while (IPtr<PEvent> segment = flattener.next())
        (void)list.insertByTime(segment.get());
    clearQueue();
}

IPtr<MAudioPlaybackIterator> MAudioTrackFlattener::makeIterator(double rate)
{
    auto iterator = IPtr<MAudioPlaybackIterator>::adopt(new MAudioPlaybackIterator);
    flattenQueued(iterator->segments(), rate);
    iterator->reset();
    return iterator;
}

bool MAudioTrackFlattener::flattenTrack(MTrack* track, PEventQueue& list)
{
    clearQueue();
    double rate = 0.0;
    if (!renderTrack(track, kWholeTimelineFrom, kWholeTimelineTo, rate))
        return false;
    flattenQueued(list, rate);
    return true;
}

IPtr<MAudioPlaybackIterator> MAudioTrackFlattener::makeTrackIterator(MTrack* track)
{
    auto iterator = IPtr<MAudioPlaybackIterator>::adopt(new MAudioPlaybackIterator);
    MAudioTrackFlattener flattener;
    if (!flattener.flattenTrack(track, iterator->segments()))
        return {};
    iterator->reset();
    return iterator;
}
