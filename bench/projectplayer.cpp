#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/warmheap.h"
#include "files/path/fnpath.h"
#include "foundation/archive/fobjectarchive.h"
#include "foundation/archive/fobjectarchivebase.h"
#include "foundation/archive/fpersistentclasses.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/stream/fmemorystream.h"
#include "project/meditcontext.h"
#include "project/mlistnode.h"
#include "project/mpartevent.h"
#include "project/mprojectlist.h"
#include "project/mprojectplayer.h"
#include "project/mrootpool.h"
#include "project/mtrack.h"
#include "project/mtrackevent.h"
#include "project/parrangement.h"
#include "transport/time/tgtransport.h"

namespace projectplayer {

// Two costs of the project model, each beside its anchor:
// - one player wake-up (a render of one wake interval, 0.25 s) over 16 tracks of 100,000 events each
//   with a silent output, against std::lower_bound plus a scan of the same window in one flat sorted
//   vector of all starts. Target: at most 100 us.
// - the binary load of a project of 100,000 events, against allocating and filling 100,000 plain
//   objects of the same fields from the same kind of bytes. Target: under 500 ms.
namespace {

// A stored event of start and length, as notes are.
class ProjectPlayerNote : public MEvent {
    CM_DECLARE_CLASS(ProjectPlayerNote, MEvent)
public:
    ProjectPlayerNote() = default;
    ProjectPlayerNote(double start, double length) : m_start(start), m_length(length) {}
    ProjectPlayerNote(const ProjectPlayerNote& other) = default;
    void setStart(double position) override { m_start = position; }
    double getStart() const override { return m_start; }
    void setLength(double length) override { m_length = length; }
    double getLength() const override { return m_length; }
    MDataNode* getParentNode() const override { return m_parent; }
    void setParentNode(MDataNode* node) override { m_parent = node; }
    bool writeObject(FObjectArchiveBase& archive) override
    {
        return archive.getStream()->writeDouble(m_start) && archive.getStream()->writeDouble(m_length);
    }
    bool readObject(FObjectArchiveBase& archive) override
    {
        return archive.getStream()->readDouble(m_start) && archive.getStream()->readDouble(m_length);
    }

private:
    double m_start = 0.0;
    double m_length = 0.0;
    MDataNode* m_parent = nullptr;
};

// The media pool lives above the model; the root needs one of the class "PPool" to be stored, and
// archives name classes by their own names.
class PPool : public MRootPool {
    CM_DECLARE_CLASS(PPool, MRootPool)
public:
    PPool() = default;
    PPool(const PPool&) = default;
    void attachRoot(MRoot*) override {}
    bool isModified() const override { return false; }
    void clearModified() override {}
    bool writeObject(FObjectArchiveBase&) override { return true; }
    bool readObject(FObjectArchiveBase&) override { return true; }
};

} // namespace

CM_REGISTER_CLASS(ProjectPlayerNote, 0)
CM_REGISTER_PERSISTENT(ProjectPlayerNote)
CM_REGISTER_CLASS(PPool, 0)
CM_REGISTER_PERSISTENT(PPool)

namespace {

constexpr int32_t kTracks = 16;
constexpr int32_t kEvents = 100000;
constexpr double kSpacing = 0.01; // 1,000 s per track
constexpr double kWindow = 0.25;

// Plays every track; copies are made and dropped.
class SilentPlayer : public MPlayer {
public:
    explicit SilentPlayer(TGTransport* transport) : MPlayer(transport) {}
    bool canPlayTrack(MEvent* track) const override { return track->isTrack(); }
    Orvantide::IPtr<MPlayable> makePlayable(MPlayContext& context, MEvent* event) override
    {
        return Orvantide::IPtr<MPlayable>::adopt(
            new MPlayable(context.getEventStartSeconds(event), context.getEventLengthSeconds(event), 0.0));
    }
    void deliver(PlayWindow&, MPlayContext&, MPlayable& copy) override { benchmark::DoNotOptimize(copy.getStart()); }
};

void addTrack(MRoot& root, int32_t events, double phase)
{
    auto content = Orvantide::IPtr<MListNode>::adopt(new MPartNode("Track"));
    auto link = Orvantide::IPtr<MTrack>::adopt(new MTrack);
    (void)root.getNode()->insert(new MTrackEvent(content.get(), link.get()));
    auto notes = Orvantide::IPtr<MListNode>::adopt(new MPartNode("Part"));
    auto* part = new MPartEvent(notes.get());
    part->setStart(0.0);
    part->setLength(events * kSpacing + 1.0);
    (void)content->insert(part);
    for (int32_t i = 0; i < events; ++i)
        (void)notes->insert(new ProjectPlayerNote(i * kSpacing + phase, kSpacing / 2));
    (void)notes->index();
}

struct PlayFixture {
    PlayFixture()
    {
        MProject::setInstance(&list);
        root = MRoot::createForProject(nullptr);
        for (int32_t t = 0; t < kTracks; ++t) {
            addTrack(*root, kEvents, t * 0.0005);
            for (int32_t i = 0; i < kEvents; ++i)
                flat.push_back(i * kSpacing + t * 0.0005);
        }
        std::sort(flat.begin(), flat.end());
        (void)list.addProject(root.get());
        (void)list.setActiveProject(root.get());
        player = std::make_unique<SilentPlayer>(transport.get());
    }
    ~PlayFixture()
    {
        player.reset();
        (void)list.removeProject(root.get());
        MProject::setInstance(nullptr);
    }

    Orvantide::IPtr<TGTransport> transport = Orvantide::IPtr<TGTransport>::adopt(new TGTransport);
    MProject list;
    Orvantide::IPtr<MRoot> root;
    std::unique_ptr<SilentPlayer> player;
    std::vector<double> flat;
};

PlayFixture& play()
{
    static PlayFixture shared;
    return shared;
}

void BM_ProjectPlayer_wakeUp(benchmark::State& state)
{
    PlayFixture& f = play();
    double from = 100.0;
    for (auto _ : state) {
        MPlayPosition position;
        f.player->render(from, from + kWindow, position, 0);
        from = from + kWindow < 900.0 ? from + kWindow : 100.0;
    }
}
BENCHMARK(BM_ProjectPlayer_wakeUp)->Unit(benchmark::kMicrosecond);

void BM_ProjectPlayer_wakeUpLowerBound(benchmark::State& state)
{
    PlayFixture& f = play();
    double from = 100.0;
    for (auto _ : state) {
        double sum = 0.0;
        for (auto it = std::lower_bound(f.flat.begin(), f.flat.end(), from); it != f.flat.end() && *it < from + kWindow;
             ++it)
            sum += *it;
        benchmark::DoNotOptimize(sum);
        from = from + kWindow < 900.0 ? from + kWindow : 100.0;
    }
}
BENCHMARK(BM_ProjectPlayer_wakeUpLowerBound)->Unit(benchmark::kMicrosecond);

struct LoadFixture {
    LoadFixture()
    {
        auto document = Orvantide::IPtr<PArrangement>::adopt(new PArrangement(nullptr));
        auto path = Orvantide::IPtr<FNPath>::adopt(new FNPath("/projects/bench/", FNPath::kFolder));
        document->getRoot()->setWorkingDirectory(path.get());
        addTrack(*document->getRoot(), kEvents, 0.0);
        FMemoryStream stream;
        {
            FObjectArchive archive(&stream, true);
            (void)archive.writeObject(document.get());
        }
        bytes.assign(stream.getData(), stream.getData() + stream.getSize());
        FMemoryStream plainStream;
        for (int32_t i = 0; i < kEvents; ++i) {
            (void)plainStream.writeDouble(i * kSpacing);
            (void)plainStream.writeDouble(kSpacing / 2);
        }
        plainBytes.assign(plainStream.getData(), plainStream.getData() + plainStream.getSize());
    }
    std::vector<uint8_t> bytes;
    std::vector<uint8_t> plainBytes;
};

LoadFixture& load()
{
    static LoadFixture shared;
    return shared;
}

void BM_ProjectPlayer_binaryLoad(benchmark::State& state)
{
    LoadFixture& f = load();
    for (auto _ : state) {
        FMemoryStream stream;
        (void)stream.write(f.bytes.data(), static_cast<int64_t>(f.bytes.size()));
        stream.rewind();
        FObjectArchive archive(&stream, false);
        auto object = archive.readObject(PArrangement::kClassName);
        if (!object)
            state.SkipWithError("the project did not load");
        benchmark::DoNotOptimize(object.get());
    }
}
BENCHMARK(BM_ProjectPlayer_binaryLoad)->Unit(benchmark::kMillisecond);

struct PlainNote {
    double start;
    double length;
    uint16_t flags;
};

void BM_ProjectPlayer_binaryLoadPlainObjects(benchmark::State& state)
{
    LoadFixture& f = load();
    for (auto _ : state) {
        FMemoryStream stream;
        (void)stream.write(f.plainBytes.data(), static_cast<int64_t>(f.plainBytes.size()));
        stream.rewind();
        std::vector<std::unique_ptr<PlainNote>> notes;
        notes.reserve(kEvents);
        for (int32_t i = 0; i < kEvents; ++i) {
            auto note = std::make_unique<PlainNote>();
            (void)stream.readDouble(note->start);
            (void)stream.readDouble(note->length);
            note->flags = 0;
            notes.push_back(std::move(note));
        }
        benchmark::DoNotOptimize(notes.data());
    }
}
BENCHMARK(BM_ProjectPlayer_binaryLoadPlainObjects)->Unit(benchmark::kMillisecond);

} // namespace

} // namespace projectplayer
