// Audio tracks: play sections, the play list the channel reads, the stored forms and copies.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <thread>
#include <atomic>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/archive/fattributes.h"
#include "foundation/archive/fobjectarchive.h"
#include "foundation/component/fcomponentregistry.h"
#include "foundation/object/cmclassdictionary.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/stream/fmemorystream.h"
#include "project/audio/audioaccessor.h"
#include "project/audio/audiomemorystream.h"
#include "project/audio/maudioplaybackiterator.h"
#include "project/audio/mautofadesetting.h"
#include "project/audio/mfade.h"
#include "project/audio/paudiosegment.h"
#include "project/audiofiles/maudiocollector.h"
#include "project/audiofiles/maudioevent.h"
#include "project/audiofiles/maudiotrack.h"
#include "project/audiofiles/maudiotrackevent.h"
#include "project/audiofiles/maudiotrackflattener.h"
#include "project/audiofiles/paudioclip.h"
#include "project/mcontext.h"
#include "project/mlistnode.h"
#include "project/mmixerinterfaces.h"
#include "project/mroot.h"
#include "project/mtrackclasses.h"
#include "studio/devices/pdevicenode.h"
#include "studio/devices/pevent.h"
#include "studio/ports/aspeakerarrangement.h"

namespace audiotracks_test {

using Orvantide::IPtr;

constexpr double kRate = MRoot::kDefaultSampleRate;

// A clip whose frame i holds value(i), at the project's rate.
IPtr<PAudioClip> tracksClip(int64_t frames, const std::function<float(int32_t)>& value)
{
    auto memory = IPtr<AudioMemoryStream>::adopt(new AudioMemoryStream(float(kRate), 32, 2, 1));
    std::vector<float> samples(static_cast<size_t>(frames));
    for (int32_t i = 0; i < int32_t(frames); ++i)
        samples[size_t(i)] = value(i);
    EXPECT_EQ(memory->write(int32_t(frames), samples.data()), int32_t(frames));
    (void)memory->seek(0);
    return IPtr<PAudioClip>::adopt(new PAudioClip(memory.get()));
}

// A root holding one audio track in seconds.
class TrackFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_root = MRoot::createForProject(nullptr);
        PConnDesc connection("Disk", 0);
        connection.setKind(PConnDesc::kNameAndNumber);
        m_track = new MAudioTrackEvent(m_root.get(), connection, "Audio 1");
        ASSERT_TRUE(m_root->getNode()->insert(m_track));
        m_context = IPtr<MContext>::adopt(new MContext(MContext(m_root.get()), m_track));
    }
    void TearDown() override
    {
        MAudioTrackEvent::setPlayMutedAsDeleted(true);
        m_context = {};
        m_root = {};
    }
    // Start and length in seconds; the event's own length counts in clip frames.
    MAudioEvent* addEvent(PAudioClip* clip, double start, double length, int32_t lane = 0, double offset = 0.0)
    {
        auto event = IPtr<MAudioEvent>::adopt(new MAudioEvent(clip));
        event->setStart(start);
        event->setLength(length * kRate);
        event->setOffset(offset * kRate);
        event->setVerticalPosition(lane);
        MAudioEvent* raw = event.get();
        EXPECT_TRUE(m_track->getNode()->insert(event.take()));
        return raw;
    }
    MAudioTrack* link() const { return m_track->getAudioTrack(); }

    // The play list as the engine reads it, mixed into frames [0, frames).
    std::vector<float> mixPlayList(int64_t frames)
    {
        std::vector<float> mix(size_t(frames), 0.0f);
        PEvent* event = link()->getNextPlayEvent(-1.0e9, nullptr);
        while (event) {
            auto held = IPtr<PEvent>::adopt(event);
            auto* segment = castTo<PAudioSegment>(event);
            EXPECT_NE(segment, nullptr);
            if (segment && segment->getStream())
                mixInto(*segment, mix);
            event = link()->getNextPlayEvent(0.0, event);
        }
        return mix;
    }
    static void mixInto(const PAudioSegment& segment, std::vector<float>& mix)
    {
        const auto start = int64_t(std::llround(segment.getTime() * kRate));
        const auto length = int64_t(std::llround(segment.getLength() * kRate));
        auto accessor = IPtr<AudioAccessor>::adopt(new AudioAccessor(segment.getStream(), AudioStream::kRead, false));
        ASSERT_TRUE(accessor->isOpen());
        ASSERT_TRUE(accessor->setSampleFormat(2));
        ASSERT_TRUE(accessor->setSampleSize(32));
        (void)accessor->setPosition(int64_t(std::llround(segment.getOffset() * kRate)));
        std::vector<float> frames(size_t(length), 0.0f);
        ASSERT_EQ(accessor->read(int32_t(length), frames.data()), int32_t(length));
        for (int64_t i = 0; i < length; ++i)
            if (start + i >= 0 && start + i < int64_t(mix.size()))
                mix[size_t(start + i)] += frames[size_t(i)] * segment.getGain();
    }
    static void expectMix(const std::vector<float>& mix, const std::function<double(int32_t)>& expected)
    {
        int32_t wrong = 0;
        for (int32_t i = 0; i < int32_t(mix.size()) && wrong < 5; ++i) {
            const double want = expected(i);
            if (std::fabs(mix[size_t(i)] - want) > 2e-3 * (1.0 + std::fabs(want))) {
                ADD_FAILURE() << "frame " << i << ": " << mix[size_t(i)] << " instead of " << want;
                ++wrong;
            }
        }
    }
    struct Section {
        double start;
        double end;
        const MEvent* event;
    };
    std::vector<Section> sections(bool force = true)
    {
        std::vector<IPtr<PlaySection>> out;
        m_track->computePlaySections(*m_context, out, force);
        std::vector<Section> answer;
        for (const auto& section : out)
            answer.push_back({section->start, section->end, section->event});
        std::sort(answer.begin(), answer.end(), [](const Section& a, const Section& b) { return a.start < b.start; });
        return answer;
    }

    IPtr<MRoot> m_root;
    MAudioTrackEvent* m_track = nullptr;
    IPtr<MContext> m_context;
};

// ---- play sections

TEST_F(TrackFixture, PlaySectionsFollowTheLanes)
{
    auto clip = tracksClip(44100, [](int32_t) { return 0.0f; });
    struct Placed {
        double start, length;
        int32_t lane;
        bool muted;
    };
    struct Want {
        double start, end;
        int32_t index; // into the placed events
    };
    struct Row {
        const char* name;
        std::vector<Placed> events;
        bool mutedAsDeleted;
        std::vector<Want> want;
    };
    const std::vector<Row> rows = {
        {"upper lane wins the overlap", {{0, 4, 0, false}, {2, 4, 1, false}}, true, {{0, 2, 0}, {2, 6, 1}}},
        {"an enclosed upper event splits the lower", {{0, 10, 0, false}, {3, 2, 1, false}}, true,
         {{0, 3, 0}, {3, 5, 1}, {5, 10, 0}}},
        {"a muted upper event hides when kept", {{0, 10, 0, false}, {3, 2, 1, true}}, false, {{0, 3, 0}, {5, 10, 0}}},
        {"a muted upper event hides nothing when deleted", {{0, 10, 0, false}, {3, 2, 1, true}}, true, {{0, 10, 0}}},
        {"lanes above 63 count as 63, list order decides", {{0, 4, 200, false}, {1, 4, 63, false}}, true,
         {{0, 4, 0}, {4, 5, 1}}},
        {"a negative lane takes no part", {{0, 4, -1, false}, {1, 2, 0, false}}, true, {{1, 3, 1}}},
        {"a start within 0.001 counts as the same", {{0, 4, 1, false}, {4.0005, 2, 0, false}}, true, {{0, 4, 0}, {4, 6.0005, 1}}},
        {"events of no length sound nowhere", {{0, 4, 0, false}, {2, 0, 1, false}}, true, {{0, 4, 0}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SetUp();
        MAudioTrackEvent::setPlayMutedAsDeleted(row.mutedAsDeleted);
        std::vector<MEvent*> placed;
        for (const Placed& p : row.events) {
            MAudioEvent* event = addEvent(clip.get(), p.start, p.length, p.lane);
            if (p.muted)
                event->setMuted(true);
            placed.push_back(event);
        }
        const std::vector<Section> got = sections();
        ASSERT_EQ(got.size(), row.want.size());
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_NEAR(got[i].start, row.want[i].start, 1e-9) << i;
            EXPECT_NEAR(got[i].end, row.want[i].end, 1e-9) << i;
            EXPECT_EQ(got[i].event, placed[size_t(row.want[i].index)]) << i;
        }
        TearDown();
    }
}

TEST_F(TrackFixture, PlaySectionsWaitForLanesUnlessForced)
{
    auto clip = tracksClip(44100, [](int32_t) { return 0.0f; });
    addEvent(clip.get(), 0.0, 1.0);
    EXPECT_TRUE(sections(false).empty());
    m_track->setLaneMode(1);
    EXPECT_EQ(sections(false).size(), 1u);
    PlaySection later(2.0, 3.0, nullptr), earlier(1.0, 2.0, nullptr), same(2.0, 5.0, nullptr);
    EXPECT_EQ(later.compare(&earlier), 1);
    EXPECT_EQ(earlier.compare(&later), -1);
    EXPECT_EQ(later.compare(&same), 1) << "never equal: a new section goes after those of its start";
}

// ---- the play list

TEST_F(TrackFixture, PlayListPlaysTheTopmostEventOfTheTrack)
{
    auto low = tracksClip(44100, [](int32_t) { return 0.25f; });
    auto high = tracksClip(44100, [](int32_t) { return 1.0f; });
    addEvent(low.get(), 0.0, 0.1, 0);
    addEvent(high.get(), 0.05, 0.02, 1);
    link()->rebuildPlayList();
    EXPECT_GE(link()->countPlayEvents(), 3);
    expectMix(mixPlayList(6000), [](int32_t i) {
        if (i < 4410)
            return (i >= 2205 && i < 3087) ? 1.0 : 0.25;
        return 0.0;
    });
}

TEST_F(TrackFixture, TrackAutoFadesShapeThePlayListAndShareAShortEvent)
{
    auto clip = tracksClip(44100, [](int32_t) { return 1.0f; });
    addEvent(clip.get(), 0.0, 0.01);
    auto fades = IPtr<MAutoFadeSetting>::adopt(new MAutoFadeSetting);
    fades->setAutoFadeFlags(0x3);
    fades->setFadeLength(0.1);
    fades->setFadeInCurve(MFade::makeFadeInRamp(1.0));
    fades->setFadeOutCurve(MFade::makeFadeOutRamp(1.0));
    m_track->setAutoFadeSetting(fades);
    EXPECT_EQ(m_track->getEffectiveAutoFadeSetting(), fades.get());
    link()->rebuildPlayList();
    // 441 frames: both fades take half of the event.
    const std::vector<float> mix = mixPlayList(441);
    EXPECT_LT(mix[0], 0.05f);
    EXPECT_NEAR(mix[220], 1.0f, 0.05f);
    EXPECT_LT(mix[440], 0.05f);
    EXPECT_LT(mix[110], 0.6f);
    EXPECT_GT(mix[110], 0.4f);
}

TEST_F(TrackFixture, MutedEventsLeaveTheLowerOnesAudibleOnlyWhenTreatedAsDeleted)
{
    auto low = tracksClip(44100, [](int32_t) { return 0.5f; });
    auto high = tracksClip(44100, [](int32_t) { return 1.0f; });
    addEvent(low.get(), 0.0, 0.05, 0);
    addEvent(high.get(), 0.0, 0.05, 1)->setMuted(true);
    for (const bool deleted : {true, false}) {
        SCOPED_TRACE(deleted);
        MAudioTrackEvent::setPlayMutedAsDeleted(deleted);
        link()->rebuildPlayList();
        expectMix(mixPlayList(2205), [deleted](int32_t) { return deleted ? 0.5 : 0.0; });
    }
}

TEST_F(TrackFixture, ACrossfadePartnerThatLeftTheTrackIsIgnored)
{
    auto first = tracksClip(44100, [](int32_t) { return 1.0f; });
    auto second = tracksClip(44100, [](int32_t) { return 0.5f; });
    MAudioEvent* earlier = addEvent(first.get(), 0.0, 0.05);
    MAudioEvent* later = addEvent(second.get(), 0.04, 0.05);
    earlier->linkCrossfade(later);
    link()->rebuildPlayList();
    const std::vector<float> linked = mixPlayList(4410);
    EXPECT_GT(std::fabs(linked[2150] - 1.0f), 0.1f) << "the linked joint mixes in the partner";
    ASSERT_TRUE(m_track->getNode()->remove(later));
    IPtr<MEvent> removed = IPtr<MEvent>::adopt(later); // the node hands its reference back
    link()->rebuildPlayList();
    expectMix(mixPlayList(4410), [](int32_t i) { return i < 2205 ? 1.0 : 0.0; });
}

TEST_F(TrackFixture, NextPlayEventFollowsTheListAndASuspendedLinkPlaysNothing)
{
    auto clip = tracksClip(44100, [](int32_t) { return 1.0f; });
    addEvent(clip.get(), 0.0, 0.1);
    addEvent(clip.get(), 0.5, 0.1, 0, 0.2);
    link()->rebuildPlayList();
    ASSERT_EQ(link()->countPlayEvents(), 2);
    auto first = IPtr<PEvent>::adopt(link()->getNextPlayEvent(0.0, nullptr));
    ASSERT_TRUE(first);
    EXPECT_NEAR(first->getTime(), 0.0, 1e-9);
    auto second = IPtr<PEvent>::adopt(link()->getNextPlayEvent(0.0, first.get()));
    ASSERT_TRUE(second);
    EXPECT_NEAR(second->getTime(), 0.5, 1e-9);
    EXPECT_EQ(link()->getNextPlayEvent(0.0, second.get()), nullptr);
    auto byTime = IPtr<PEvent>::adopt(link()->getNextPlayEvent(0.3, nullptr));
    EXPECT_EQ(byTime.get(), second.get()) << "the first that has not ended";
    EXPECT_EQ(link()->getNextPlayEvent(0.7, nullptr), nullptr);
    // A rebuild empties the list while the engine still holds what it was given.
    ASSERT_TRUE(link()->setMuted(true));
    link()->rebuildPlayList();
    EXPECT_EQ(link()->countPlayEvents(), 0);
    EXPECT_NEAR(second->getEnd(), 0.6, 1e-9);
}

TEST_F(TrackFixture, EngineReadsThePlayListWhileItIsRebuilt)
{
    auto clip = tracksClip(44100, [](int32_t) { return 1.0f; });
    for (int32_t i = 0; i < 20; ++i)
        addEvent(clip.get(), 0.1 * i, 0.08);
    link()->rebuildPlayList();
    std::atomic<bool> stop{false};
    std::atomic<int32_t> lists{0};
    std::atomic<int32_t> broken{0};
    // The engine side walks the list from the start again and again, asking from where it has
    // played to: across a swap it goes on in the new list, never back in time.
    std::thread engine([&] {
        while (!stop.load()) {
            double playedTo = 0.0;
            PEvent* event = link()->getNextPlayEvent(playedTo, nullptr);
            while (event) {
                if (event->getEnd() < playedTo)
                    broken.fetch_add(1);
                playedTo = event->getEnd() + 1e-6;
                PEvent* next = link()->getNextPlayEvent(playedTo, event);
                event->release();
                event = next;
            }
            lists.fetch_add(1);
        }
    });
    for (int32_t i = 0; i < 30; ++i)
        link()->rebuildPlayList();
    while (lists.load() < 3)
        std::this_thread::yield();
    stop.store(true);
    engine.join();
    EXPECT_EQ(broken.load(), 0);
    EXPECT_EQ(link()->countPlayEvents(), 20);
}

TEST_F(TrackFixture, TrackIteratorAndCollectorReadTheFlattenedTrack)
{
    auto empty = m_track->createPlaybackIterator();
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->isDone());
    auto clip = tracksClip(44100, [](int32_t i) { return float(i) / 44100.0f; });
    MAudioEvent* event = addEvent(clip.get(), 1.0, 0.1, 0, 0.5);
    auto iterator = m_track->createPlaybackIterator();
    ASSERT_TRUE(iterator);
    EXPECT_FALSE(iterator->isDone());
    EXPECT_NE(iterator->findSegment(1.05), nullptr);
    EXPECT_EQ(iterator->findSegment(2.0), nullptr);
    MAudioCollector collector;
    ASSERT_TRUE(collector.collectObject(*m_context, event, 0.0, 0.05));
    ASSERT_EQ(collector.collected().count(), 1);
    PEvent* segment = collector.collected().firstEvent();
    EXPECT_NEAR(segment->getTime(), 0.0, 1e-9) << "moved to the event's start";
    EXPECT_NEAR(segment->getEnd(), 0.05, 1e-9) << "cut at the limit";
    EXPECT_NEAR(segment->getOffset(), 0.5, 1e-6);
}

// A channel double that records what the track asks of it.
class RecordingChannel : public PDeviceNode, public IAudioTrackChannel {
public:
    RecordingChannel() : PDeviceNode("Audio 1", "Audio 1", nullptr) {}
    Orvantide::tresult queryInterface(const Orvantide::TUID iid, void** obj) override
    {
        if (Orvantide::sameIid(iid, IAudioTrackChannel::iid)) {
            *obj = static_cast<IAudioTrackChannel*>(this);
            addRef();
            return Orvantide::kResultOk;
        }
        return PDeviceNode::queryInterface(iid, obj);
    }
    uint32_t addRef() override { return PDeviceNode::addRef(); }
    uint32_t release() override { return PDeviceNode::release(); }
    void setPlaylist(IAudioPlaylist* list) override { playlist = list; }
    void invalidatePlayRange(bool all, double from, double to) override
    {
        invalidated.push_back(all ? "all" : std::to_string(from) + "-" + std::to_string(to));
    }
    PSoloHandler* getChannelSoloHandler() override { return nullptr; }

    IAudioPlaylist* playlist = nullptr;
    std::vector<std::string> invalidated;
};

TEST_F(TrackFixture, ConnectedChannelGetsThePlayListAndIsToldWhatToRenderAgain)
{
    auto channel = IPtr<RecordingChannel>::adopt(new RecordingChannel);
    ASSERT_TRUE(link()->setChannel(channel.get()));
    ASSERT_TRUE(link()->connect());
    EXPECT_EQ(channel->playlist, static_cast<IAudioPlaylist*>(link()));
    link()->playListChanged();
    link()->playRangeChanged(1.5, 2.5);
    EXPECT_EQ(channel->invalidated, (std::vector<std::string>{"all", std::to_string(1.5) + "-" + std::to_string(2.5)}));
    EXPECT_FALSE(m_track->audioTrackFace()->setChannelCount(6)) << "refused while a channel is attached";
    ASSERT_TRUE(link()->disconnect());
    EXPECT_EQ(channel->playlist, nullptr);
    (void)link()->clearChannel();
    EXPECT_TRUE(m_track->audioTrackFace()->setChannelCount(6));
    ASSERT_NE(link()->getConnection().getArrangement(), nullptr);
    EXPECT_EQ(link()->getConnection().getArrangement()->getSpeakerCount(), 6);
    EXPECT_EQ(link()->getAudioChannelCount(), 2);
}

// ---- stored forms and copies

std::vector<uint8_t> tracksArchiveBytes(CmObject* object)
{
    FMemoryStream stream;
    {
        FObjectArchive archive(&stream, true);
        if (!archive.writeObject(object))
            return {};
    }
    return std::vector<uint8_t>(stream.getData(), stream.getData() + stream.getSize());
}

IPtr<CmObject> tracksReadArchived(const std::vector<uint8_t>& bytes, const char* className)
{
    FMemoryStream stream;
    if (!bytes.empty() && stream.write(bytes.data(), int64_t(bytes.size())) != int64_t(bytes.size()))
        return {};
    stream.rewind();
    FObjectArchive archive(&stream, false);
    auto object = archive.readObject(className);
    if (archive.getError() != FObjectArchiveBase::kNoError)
        return {};
    return object;
}

void setTracksSoloState(PSoloHandler& handler, uint32_t state)
{
    handler.setMuteBit((state & PSoloHandler::kMuteSavedSecond) != 0);
    handler.saveMuteSecond();
    handler.setMuteBit(false);
    handler.setSoloBit((state & PSoloHandler::kSoloed) != 0);
    handler.setMuteSavedBit((state & PSoloHandler::kMuteSaved) != 0);
    handler.setSoloDefeatBit((state & PSoloHandler::kSoloDefeat) != 0);
}

TEST(AudioTrackArchives, SoloBitsMapBitByBitInBothForms)
{
    struct Row {
        uint16_t stored;
        uint32_t state;
    };
    const Row rows[] = {{0x02, PSoloHandler::kMuteSaved},
                        {0x04, PSoloHandler::kSoloed},
                        {0x08, PSoloHandler::kMuteSavedSecond},
                        {0x10, PSoloHandler::kSoloDefeat},
                        {0x1E, PSoloHandler::kMuteSaved | PSoloHandler::kSoloed | PSoloHandler::kMuteSavedSecond |
                                    PSoloHandler::kSoloDefeat}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.stored);
        EXPECT_EQ(MAudioTrack::storedSoloWord(row.state), row.stored);
        EXPECT_EQ(MAudioTrack::soloStateFromStored(row.stored), row.state);
        MAudioTrack track;
        setTracksSoloState(track, row.state);
        track.setMuteBit(true); // the applied mute is not stored
        IPtr<CmObject> held = tracksReadArchived(tracksArchiveBytes(&track), MAudioTrack::kClassName);
        auto* back = castTo<MAudioTrack>(held.get());
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->getSoloState(), row.state);
        FAttributes attributes;
        ASSERT_TRUE(track.storeAttributes(attributes));
        EXPECT_EQ(attributes.getInt64Value("Flags"), row.stored);
        MAudioTrack restored;
        restored.setSoloBit(true);
        ASSERT_TRUE(restored.restoreAttributes(attributes));
        EXPECT_EQ(restored.getSoloState(), row.state);
    }
    FAttributes withoutFlags;
    MAudioTrack plain;
    ASSERT_TRUE(plain.storeAttributes(withoutFlags));
    (void)withoutFlags.remove("Flags");
    MAudioTrack restored;
    setTracksSoloState(restored, PSoloHandler::kSoloed | PSoloHandler::kSoloDefeat);
    ASSERT_TRUE(restored.restoreAttributes(withoutFlags));
    EXPECT_EQ(restored.getSoloState(), 0u);
}

TEST(AudioTrackArchives, OldRecordsWithoutTheMarkTakeTheirArrangementFromBitOne)
{
    MAudioTrack track;
    setTracksSoloState(track, PSoloHandler::kSoloed | PSoloHandler::kSoloDefeat); // stored 0x14 | 0x20
    const std::vector<uint8_t> bytes = tracksArchiveBytes(&track);
    // The word is the record's last field: find it from the end, in either byte order.
    size_t at = bytes.size();
    for (size_t i = bytes.size() - 1; i-- > 0;)
        if ((bytes[i] == 0x00 && bytes[i + 1] == 0x34) || (bytes[i] == 0x34 && bytes[i + 1] == 0x00)) {
            at = i;
            break;
        }
    ASSERT_LT(at, bytes.size());
    const size_t low = bytes[at] == 0x34 ? at : at + 1;
    struct Row {
        uint8_t stored;
        int32_t arrangement;
    };
    for (const Row& row : {Row{0x14, ASpeakerArrangement::kMono}, Row{0x15, ASpeakerArrangement::kStereo}}) {
        std::vector<uint8_t> old = bytes;
        old[low] = row.stored;
        IPtr<CmObject> oldHeld = tracksReadArchived(old, MAudioTrack::kClassName);
        auto* back = castTo<MAudioTrack>(oldHeld.get());
        ASSERT_NE(back, nullptr);
        ASSERT_NE(back->getConnection().getArrangement(), nullptr);
        EXPECT_EQ(back->getConnection().getArrangement()->getArrangementType(), row.arrangement);
        EXPECT_EQ(back->getSoloState(), PSoloHandler::kSoloed | PSoloHandler::kSoloDefeat);
    }
    IPtr<CmObject> held = tracksReadArchived(bytes, MAudioTrack::kClassName);
    auto* current = castTo<MAudioTrack>(held.get());
    ASSERT_NE(current, nullptr);
    EXPECT_EQ(current->getConnection().getArrangement(), nullptr) << "a marked record keeps its connection";
    // Cut records are refused.
    for (size_t cut : {bytes.size() - 1, bytes.size() / 2})
        EXPECT_FALSE(tracksReadArchived(std::vector<uint8_t>(bytes.begin(), bytes.begin() + std::ptrdiff_t(cut)),
                                        MAudioTrack::kClassName));
}

TEST(AudioTrackArchives, TrackKeepsItsAutoFadesInBothForms)
{
    MAudioTrackEvent track(nullptr, PConnDesc("Disk", 0), "Guitar");
    auto fades = IPtr<MAutoFadeSetting>::adopt(new MAutoFadeSetting);
    fades->setAutoFadeFlags(0x5);
    fades->setFadeLength(0.25);
    track.setAutoFadeSetting(fades);
    const std::vector<uint8_t> bytes = tracksArchiveBytes(&track);
    auto held = tracksReadArchived(bytes, MAudioTrackEvent::kClassName);
    auto* back = castTo<MAudioTrackEvent>(held.get());
    ASSERT_NE(back, nullptr);
    ASSERT_NE(back->getAutoFadeSetting(), nullptr);
    EXPECT_TRUE(back->getAutoFadeSetting()->isEqual(fades.get()));
    ASSERT_NE(back->getAudioTrack(), nullptr);
    EXPECT_STREQ(back->getName(), "Guitar");

    FAttributes attributes;
    ASSERT_TRUE(track.storeAttributes(attributes));
    MAudioTrackEvent restored;
    ASSERT_TRUE(restored.restoreAttributes(attributes));
    ASSERT_NE(restored.getAutoFadeSetting(), nullptr);
    EXPECT_EQ(restored.getAutoFadeSetting()->getAutoFadeFlags(), 0x5);

}

// Writes an old project's audio track folder: a track event whose list holds the real track.
class ZAudioTrackFolder : public MTrackEvent {
    CM_DECLARE_CLASS(ZAudioTrackFolder, MTrackEvent)
public:
    ZAudioTrackFolder() = default;
};
CM_REGISTER_CLASS(ZAudioTrackFolder, 0)

TEST(AudioTrackArchives, OldFolderReadsAsTheAudioTrackInside)
{
    ZAudioTrackFolder folder;
    auto folderList = IPtr<MListNode>::adopt(new MListNode("Vocals"));
    folder.attach(folderList.get());
    folder.setTrack(IPtr<MTrack>::adopt(new MTrack).get());
    PConnDesc inner("Disk", 7);
    inner.setKind(PConnDesc::kNameAndNumber);
    auto track = IPtr<MAudioTrackEvent>::adopt(new MAudioTrackEvent(nullptr, inner, "inner list"));
    auto marker = IPtr<MAudioTrackEvent>::adopt(new MAudioTrackEvent(nullptr, inner, "second"));
    ASSERT_TRUE(track->getNode()->insert(marker.take()));
    ASSERT_TRUE(folderList->insert(track.take()));
    std::vector<uint8_t> bytes = tracksArchiveBytes(&folder);
    const std::string from = ZAudioTrackFolder::kClassName, to = "MAudioTrackFolder";
    ASSERT_EQ(from.size(), to.size());
    auto found = std::search(bytes.begin(), bytes.end(), from.begin(), from.end());
    ASSERT_NE(found, bytes.end());
    std::copy(to.begin(), to.end(), found);

    auto held = tracksReadArchived(bytes, nullptr);
    auto* back = castTo<MAudioTrackEvent>(held.get());
    ASSERT_NE(back, nullptr);
    int64_t mark = 0;
    EXPECT_FALSE(back->getAttributes() && back->getAttributes()->getInt64(MAudioTrackEvent::kFolderImportKey, mark))
        << "the import mark is evaluated and removed";
    ASSERT_NE(back->getAudioTrack(), nullptr);
    EXPECT_EQ(back->getAudioTrack()->getConnection().getNumber(), 7);
    EXPECT_STREQ(back->getName(), "Vocals") << "the inner list under the folder's name";
    ASSERT_NE(back->getNode(), nullptr);
    EXPECT_EQ(back->getNode()->getCount(), 1);
}

TEST(AudioTrackCopies, CloneKindsFollowTheirRules)
{
    PConnDesc connection("Disk", 3);
    connection.setKind(PConnDesc::kNameAndNumber);
    MAudioTrackEvent track(nullptr, connection, "Bass");
    auto state = IPtr<FAttributes>::adopt(new FAttributes);
    state->setInt64("Volume", 42);
    track.getChannelLink()->setSavedChannelState(state);
    (void)track.attributes().setInt64(MEvent::kColorKey, 5);
    const MEvent& asEvent = track;
    EXPECT_FALSE(asEvent.clone(MAudioTrackEvent::kCloneNone));
    for (const int32_t kind : {MAudioTrackEvent::kCloneEmptyTrack, 0}) {
        SCOPED_TRACE(kind);
        IPtr<MEvent> copy = asEvent.clone(kind);
        auto* audio = castTo<MAudioTrackEvent>(copy.get());
        ASSERT_NE(audio, nullptr);
        ASSERT_NE(audio->getAudioTrack(), nullptr);
        EXPECT_NE(audio->getAudioTrack(), track.getAudioTrack());
        EXPECT_EQ(audio->getAudioTrack()->getConnection().getNumber(), 3);
        ASSERT_NE(audio->getChannelLink()->getSavedChannelState(), nullptr);
        EXPECT_EQ(audio->getChannelLink()->getSavedChannelState()->getInt64Value("Volume"), 42);
        int64_t colour = 0;
        ASSERT_NE(audio->getAttributes(), nullptr);
        EXPECT_TRUE(audio->getAttributes()->getInt64(MEvent::kColorKey, colour));
        EXPECT_EQ(colour, 5);
        if (kind == MAudioTrackEvent::kCloneEmptyTrack) {
            EXPECT_STREQ(audio->getName(), "Audio");
            EXPECT_EQ(audio->getNode()->getCount(), 0);
        }
    }
}

TEST(AudioTrackKinds, TypeQuerySoloHandlerAndTheTrackClassName)
{
    MAudioTrackEvent track(nullptr, PConnDesc("Disk", 0), "Keys");
    EXPECT_TRUE(track.projectObject()->isType("AUDIO"));
    EXPECT_EQ(track.getSoloHandler(), static_cast<PSoloHandler*>(track.getAudioTrack()));
    MAudioTrackEvent other;
    other.setTrack(IPtr<MTrack>::adopt(new MTrack).get());
    EXPECT_EQ(other.getSoloHandler(), nullptr);
    EXPECT_EQ(MAudioTrackEvent::createAudioTrack(nullptr), nullptr) << "no audio device in the studio";
    void* face = nullptr;
    ASSERT_EQ(track.queryInterface(Orvantide::IAudioTrack::iid, &face), Orvantide::kResultOk);
    EXPECT_EQ(face, track.audioTrackFace());
    track.release();
    EXPECT_EQ(track.audioTrackFace()->getRecordedEvent(false), nullptr);
}

TEST(AudioStartup, ClassRecordsAndTheTrackKind)
{
    const CmClassDictionary& classes = CmClassDictionary::registry();
    for (const char* abstract : {"AudioStream", "MFade", "PAudioCommand"}) {
        SCOPED_TRACE(abstract);
        EXPECT_NE(classes.findClass(abstract), nullptr);
        EXPECT_FALSE(classes.createObject(abstract)) << "no creator";
    }
    struct Row {
        const char* name;
        const char* parent;
        uint16_t version;
    };
    for (const Row& row : {Row{"MAudioTrackEvent", "MTrackEvent", 1}, Row{"MAudioTrack", "MTrack", 0},
                           Row{"MAudioTrackFolder", nullptr, 0}}) {
        SCOPED_TRACE(row.name);
        const CmClassInfo* record = classes.findClass(row.name);
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->getClassVersion(), row.version);
        if (row.parent) {
            ASSERT_NE(record->getParent(), nullptr);
            EXPECT_STREQ(record->getParent()->getName(), row.parent);
        } else {
            EXPECT_EQ(record->getParent(), nullptr);
        }
    }
    IPtr<CmObject> folder = classes.createObject("MAudioTrackFolder");
    auto* track = castTo<MAudioTrackEvent>(folder.get());
    ASSERT_NE(track, nullptr);
    int64_t mark = 0;
    ASSERT_NE(track->getAttributes(), nullptr);
    EXPECT_TRUE(track->getAttributes()->getInt64(MAudioTrackEvent::kFolderImportKey, mark));
    EXPECT_EQ(mark, 1);

    EXPECT_TRUE(MAudioTrackEvent::registerAudioTrackKind());
    EXPECT_TRUE(MAudioTrackEvent::registerAudioTrackKind()) << "a second run keeps the first entry";
    ASSERT_NE(FComponentRegistry::global().findEntry(MTrackClasses::kCategory, "Audio"), nullptr);
    IPtr<MRoot> root = MRoot::createForProject(nullptr);
    EXPECT_FALSE(MTrackClasses::createTrack(FComponentRegistry::global(), "Audio", root.get()))
        << "without an audio device in the studio no track is made";
}

} // namespace audiotracks_test
