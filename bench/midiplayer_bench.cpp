#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

#include "midi/events/mmidinote.h"
#include "midi/events/pmidievent.h"
#include "midi/files/mmiditrack.h"
#include "midi/parts/mmidipart.h"
#include "midi/parts/mmiditrackevent.h"
#include "midi/player/mmidicollector.h"
#include "midi/player/mmidiplayer.h"
#include "project/mdatanode.h"
#include "project/meditcontext.h"
#include "project/mprojectlist.h"
#include "project/mroot.h"
#include "transport/time/tgtransport.h"

namespace midiplayerbench {

// Two costs of MIDI playback, each beside its anchor:
// - collecting a track of 300,000 notes (600,000 list entries with their note-offs), against
//   inserting the same (time, event) pairs into a std::multimap. Target: at most 150 ms, within 3x.
// - one render of 0.3 s over 200 tracks of 1,000 notes each into silent outputs, against
//   std::lower_bound plus a scan of the same window in one flat sorted vector of all events.
//   Target: at most 1 ms.
namespace {

using Orvantide::IPtr;

// An active project of tracks, each with one part of evenly spaced notes.
struct MidiProject {
    MidiProject(int32_t tracks, int32_t notes, double spacing)
    {
        MProject::setInstance(&list);
        root = MRoot::createForProject(nullptr);
        player = std::make_unique<MMidiPlayer>();
        MMidiPlayer::setInstance(player.get());
        for (int32_t t = 0; t < tracks; ++t) {
            auto track = IPtr<MMidiTrack>::adopt(new MMidiTrack);
            auto* event = new MMidiTrackEvent(track.get(), "Track");
            (void)root->getNode()->insert(event);
            auto* part = new MMidiPartEvent("Part", TTimeDomain());
            part->setLength(notes * spacing + 1.0);
            (void)event->getNode()->insert(part);
            for (int32_t n = 0; n < notes; ++n) {
                auto* note = new MMidiNote(36 + n % 60, 100);
                note->setStart(n * spacing + t * 1e-4);
                note->setLength(spacing / 2);
                (void)part->getNode()->insert(note);
                starts.push_back(note->getStart());
            }
            trackEvents.push_back(event);
            this->tracks.push_back(track);
        }
        std::sort(starts.begin(), starts.end());
        (void)list.addProject(root.get());
        (void)list.setActiveProject(root.get());
        for (auto& track : this->tracks)
            (void)track->connect();
    }
    ~MidiProject()
    {
        for (auto& track : tracks)
            (void)track->disconnect();
        MMidiPlayer::setInstance(nullptr);
        player.reset();
        list.removeProject(root.get());
        MProject::setInstance(nullptr);
    }
    MProject list;
    IPtr<MRoot> root;
    std::unique_ptr<MMidiPlayer> player;
    std::vector<IPtr<MMidiTrack>> tracks;
    std::vector<MMidiTrackEvent*> trackEvents;
    std::vector<double> starts;
};

void BM_MidiCollectTrack(benchmark::State& state)
{
    MidiProject project(1, 300000, 0.01);
    IPtr<MPlayContext> root = MPlayContext::copyOf(*project.list.getRootContext());
    for (auto _ : state) {
        MMidiCollector collector;
        (void)collector.collectTrack(*root, project.trackEvents.front(), 0.0, 0.0);
        benchmark::DoNotOptimize(collector.getEvents().data());
    }
}
BENCHMARK(BM_MidiCollectTrack)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_MidiCollectAnchorMultimap(benchmark::State& state)
{
    std::vector<IPtr<PMidiEvent>> events;
    for (int32_t n = 0; n < 300000; ++n)
        events.push_back(IPtr<PMidiEvent>::adopt(new PMidiEvent(PMidiEvent::kNoteOn, 0, 60, 100)));
    for (auto _ : state) {
        std::multimap<double, IPtr<PMidiEvent>> map;
        for (int32_t n = 0; n < 300000; ++n) {
            map.emplace(n * 0.01, events[static_cast<size_t>(n)]);
            map.emplace(n * 0.01 + 0.005, events[static_cast<size_t>(n)]);
        }
        benchmark::DoNotOptimize(map.size());
    }
}
BENCHMARK(BM_MidiCollectAnchorMultimap)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_MidiRender200Tracks(benchmark::State& state)
{
    MidiProject project(200, 1000, 0.1);
    double at = 0.0;
    for (auto _ : state) {
        MPlayPosition position;
        project.player->render(at, at + 0.3, position, 0);
        for (auto& track : project.tracks)
            (void)track->getOutputPort()->dispatchDue(1e9);
        at = at >= 95.0 ? 0.0 : at + 0.3;
    }
}
BENCHMARK(BM_MidiRender200Tracks)->Unit(benchmark::kMicrosecond);

void BM_MidiRenderAnchorFlatVector(benchmark::State& state)
{
    std::vector<double> starts;
    for (int32_t t = 0; t < 200; ++t)
        for (int32_t n = 0; n < 1000; ++n)
            starts.push_back(n * 0.1 + t * 1e-4);
    std::sort(starts.begin(), starts.end());
    double at = 0.0;
    for (auto _ : state) {
        size_t count = 0;
        for (auto it = std::lower_bound(starts.begin(), starts.end(), at); it != starts.end() && *it < at + 0.3; ++it)
            ++count;
        benchmark::DoNotOptimize(count);
        at = at >= 95.0 ? 0.0 : at + 0.3;
    }
}
BENCHMARK(BM_MidiRenderAnchorFlatVector)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace midiplayerbench
