// Play sections of an audio track with 10,000 overlapping events on 8 lanes, against a brute-force
// scan that finds the topmost event of every elementary interval among the same events.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "project/audio/audiomemorystream.h"
#include "project/audiofiles/maudioevent.h"
#include "project/audiofiles/maudiotrackevent.h"
#include "project/audiofiles/paudioclip.h"
#include "project/mcontext.h"
#include "project/mroot.h"
#include "studio/ports/pconndesc.h"

namespace playsections_bench {

namespace {

constexpr int32_t kEvents = 10000;
constexpr int32_t kLanes = 8;

struct Prepared {
    Orvantide::IPtr<MRoot> root;
    Orvantide::IPtr<PAudioClip> clip;
    MAudioTrackEvent* track = nullptr;
    Orvantide::IPtr<MContext> context;
    std::vector<double> starts, ends;
    std::vector<int32_t> lanes;
};

Prepared& prepared()
{
    static Prepared p = [] {
        Prepared q;
        q.root = MRoot::createForProject(nullptr);
        auto stream = Orvantide::IPtr<AudioMemoryStream>::adopt(new AudioMemoryStream(44100.0f, 32, 2, 1));
        (void)stream->setFrameCount(44100);
        q.clip = Orvantide::IPtr<PAudioClip>::adopt(new PAudioClip(stream.get()));
        q.track = new MAudioTrackEvent(q.root.get(), PConnDesc("Disk", 0), "Bench");
        (void)q.root->getNode()->insert(q.track);
        std::mt19937 random(5);
        std::uniform_real_distribution<double> length(0.5, 3.0);
        std::uniform_int_distribution<int> lane(0, kLanes - 1);
        for (int32_t i = 0; i < kEvents; ++i) {
            const double start = i * 0.8;
            const double seconds = length(random);
            const int32_t l = lane(random);
            auto event = Orvantide::IPtr<MAudioEvent>::adopt(new MAudioEvent(q.clip.get()));
            event->setStart(start);
            event->setLength(seconds * 44100.0);
            event->setVerticalPosition(l);
            (void)q.track->getNode()->insert(event.take());
            q.starts.push_back(start);
            q.ends.push_back(start + seconds);
            q.lanes.push_back(l);
        }
        q.context = Orvantide::IPtr<MContext>::adopt(new MContext(MContext(q.root.get()), q.track));
        return q;
    }();
    return p;
}

void BM_PlaySections_ours(benchmark::State& state)
{
    Prepared& p = prepared();
    size_t sections = 0;
    for (auto _ : state) {
        std::vector<Orvantide::IPtr<PlaySection>> out;
        p.track->computePlaySections(*p.context, out, true);
        sections = out.size();
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["sections"] = double(sections);
}
BENCHMARK(BM_PlaySections_ours)->Unit(benchmark::kMillisecond);

// Every elementary interval between two event edges, and for each the topmost event covering it
// (upper lane, then the later in list order), found by scanning all events.
void BM_PlaySections_bruteForceAnchor(benchmark::State& state)
{
    Prepared& p = prepared();
    std::vector<double> edges;
    edges.insert(edges.end(), p.starts.begin(), p.starts.end());
    edges.insert(edges.end(), p.ends.begin(), p.ends.end());
    std::sort(edges.begin(), edges.end());
    edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
    size_t sections = 0;
    for (auto _ : state) {
        std::vector<int32_t> top(edges.size(), -1);
        for (size_t k = 0; k + 1 < edges.size(); ++k) {
            const double middle = 0.5 * (edges[k] + edges[k + 1]);
            int32_t best = -1;
            for (int32_t i = 0; i < kEvents; ++i)
                if (p.starts[size_t(i)] <= middle && middle < p.ends[size_t(i)] &&
                    (best < 0 || p.lanes[size_t(i)] > p.lanes[size_t(best)]))
                    best = i;
            top[k] = best;
        }
        sections = size_t(std::count_if(top.begin(), top.end(), [](int32_t i) { return i >= 0; }));
        benchmark::DoNotOptimize(top.data());
    }
    state.counters["sections"] = double(sections);
}
BENCHMARK(BM_PlaySections_bruteForceAnchor)->Unit(benchmark::kMillisecond);

} // namespace

} // namespace playsections_bench
