// The audio flattener (with automatic fades and crossfades at every joint) over 10,000 segments on
// 8 lanes, against the plain flattener over the same prepared segments in the same run; and an audio
// track's whole play list rebuilt from 10,000 events on 8 lanes (segments made, flattened, swapped in).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include "bench/allocationcount.h"
#include "project/audio/audiobufferpool.h"
#include "project/audio/audiomemorystream.h"
#include "project/audio/maudioflattransformer.h"
#include "project/audio/mautofadesetting.h"
#include "project/audio/mfade.h"
#include "project/audio/paudiosegment.h"
#include "project/audiofiles/maudioevent.h"
#include "project/audiofiles/maudiotrack.h"
#include "project/audiofiles/maudiotrackevent.h"
#include "project/audiofiles/paudioclip.h"
#include "project/mroot.h"
#include "studio/devices/peventqueue.h"

namespace audioflatten_bench {

namespace {

constexpr int32_t kEvents = 10000;
constexpr int32_t kLanes = 8;

class BenchQueue : public IEventQueue {
public:
    PEvent* popEvent() override { return static_cast<PEvent*>(queue.removeFirst()); }
    PEventQueue queue;
};

class PlainSource : public PFlatTransformer::Source {
public:
    explicit PlainSource(BenchQueue& queue) : m_queue(queue) {}
    Orvantide::IPtr<PEvent> next() override { return Orvantide::IPtr<PEvent>::adopt(m_queue.popEvent()); }

private:
    BenchQueue& m_queue;
};

class PlainFlattener : public PFlatTransformer {
public:
    using PFlatTransformer::PFlatTransformer;
    Orvantide::IPtr<PEvent> createEvent(const PEvent& source) override
    {
        return Orvantide::IPtr<PEvent>::adopt(new PAudioSegment(static_cast<const PAudioSegment&>(source)));
    }
};

struct Prepared {
    Orvantide::IPtr<AudioMemoryStream> clip;
    Orvantide::IPtr<MAutoFadeSetting> fades;
    std::vector<double> starts, lengths;
    std::vector<int64_t> keys;
};

Prepared& prepared()
{
    static Prepared p = [] {
        AudioBufferPool::createGlobal();
        Prepared q;
        q.clip = Orvantide::IPtr<AudioMemoryStream>::adopt(new AudioMemoryStream(44100.0f, 32, 2, 1));
        (void)q.clip->setFrameCount(int64_t(44100) * 60);
        q.fades = Orvantide::IPtr<MAutoFadeSetting>::adopt(new MAutoFadeSetting);
        q.fades->setAutoFadeFlags(0x7);
        q.fades->setFadeInCurve(MFade::makeFadeInRamp(1.0));
        q.fades->setFadeOutCurve(MFade::makeFadeOutRamp(1.0));
        q.fades->setCrossfadeInCurve(MFade::makeFadeInRamp(1.0));
        q.fades->setCrossfadeOutCurve(MFade::makeFadeOutRamp(1.0));
        std::mt19937 random(11);
        std::uniform_real_distribution<double> length(0.5, 3.0);
        std::uniform_int_distribution<int> lane(0, kLanes - 1);
        for (int32_t i = 0; i < kEvents; ++i) {
            q.starts.push_back(i * 0.8);
            q.lengths.push_back(length(random));
            q.keys.push_back(int64_t(lane(random)) << 48);
        }
        return q;
    }();
    return p;
}

void fill(BenchQueue& queue, bool withFades)
{
    Prepared& p = prepared();
    for (size_t i = 0; i < p.starts.size(); ++i) {
        auto segment = Orvantide::IPtr<PAudioSegment>::adopt(new PAudioSegment(p.clip.get()));
        segment->setTime(p.starts[i]);
        segment->setLength(p.lengths[i]);
        segment->setOffset(double(i % 20));
        segment->setPriority(p.keys[i]);
        if (withFades)
            segment->setAutoFadeSetting(p.fades.get());
        (void)queue.queue.insertByTime(segment.get());
    }
}

void BM_AudioFlatten_ours(benchmark::State& state)
{
    int64_t out = 0;
    for (auto _ : state) {
        state.PauseTiming();
        BenchQueue queue;
        fill(queue, true);
        state.ResumeTiming();
        MAudioFlatTransformer flattener(&queue, 44100.0);
        while (Orvantide::IPtr<PEvent> event = flattener.next())
            ++out;
    }
    state.counters["segments"] = double(out) / double(state.iterations());
}
BENCHMARK(BM_AudioFlatten_ours)->Unit(benchmark::kMillisecond);

void BM_AudioFlatten_plainAnchor(benchmark::State& state)
{
    int64_t out = 0;
    for (auto _ : state) {
        state.PauseTiming();
        BenchQueue queue;
        fill(queue, false);
        state.ResumeTiming();
        PlainSource source(queue);
        PlainFlattener flattener(&source);
        while (Orvantide::IPtr<PEvent> event = flattener.next())
            ++out;
    }
    state.counters["segments"] = double(out) / double(state.iterations());
}
BENCHMARK(BM_AudioFlatten_plainAnchor)->Unit(benchmark::kMillisecond);

// A root with one audio track holding the prepared events, each on its lane, all on one clip.
struct PreparedTrack {
    Orvantide::IPtr<MRoot> root;
    Orvantide::IPtr<PAudioClip> clip;
    MAudioTrackEvent* track = nullptr;
};

PreparedTrack& preparedTrack()
{
    static PreparedTrack t = [] {
        Prepared& p = prepared();
        PreparedTrack q;
        q.root = MRoot::createForProject(nullptr);
        q.clip = Orvantide::IPtr<PAudioClip>::adopt(new PAudioClip(p.clip.get()));
        q.track = new MAudioTrackEvent(q.root.get(), PConnDesc("Disk", 0), "Bench");
        (void)q.root->getNode()->insert(q.track);
        auto fades = Orvantide::IPtr<MAutoFadeSetting>::adopt(new MAutoFadeSetting(*p.fades));
        q.track->setAutoFadeSetting(fades);
        for (size_t i = 0; i < p.starts.size(); ++i) {
            auto event = Orvantide::IPtr<MAudioEvent>::adopt(new MAudioEvent(q.clip.get()));
            event->setStart(p.starts[i]);
            event->setLength(p.lengths[i] * 44100.0);
            event->setOffset(double(i % 20) * 44100.0);
            event->setVerticalPosition(int32_t(p.keys[i] >> 48));
            (void)q.track->getNode()->insert(event.take());
        }
        return q;
    }();
    return t;
}

void BM_RebuildPlayList_ours(benchmark::State& state)
{
    PreparedTrack& t = preparedTrack();
    MAudioTrack* link = t.track->getAudioTrack();
    const int64_t allocationsBefore = benchAllocationCount();
    for (auto _ : state)
        link->rebuildPlayList();
    state.counters["segments"] = double(link->countPlayEvents());
    state.counters["allocations"] =
        double(benchAllocationCount() - allocationsBefore) / double(state.iterations());
}
BENCHMARK(BM_RebuildPlayList_ours)->Unit(benchmark::kMillisecond);

} // namespace

} // namespace audioflatten_bench
