#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "project/audio/audiocluster.h"
#include "project/audio/audiomemorystream.h"
#include "project/audio/imediadatabase.h"
#include "project/audio/mhitpointevent.h"
#include "project/audio/pgriddefinition.h"
#include "project/audiofiles/audiofile.h"
#include "project/audiofiles/pattributes.h"
#include "project/audiofiles/paudioclip.h"
#include "project/audiofiles/tests/audiofiletestutil.h"
#include "project/mmarkerevent.h"

namespace clipmarkers_test {

namespace {

using Orvantide::IPtr;

// Eight seconds at 1 kHz, without a file.
IPtr<PAudioClip> memoryClip()
{
    auto memory = IPtr<AudioMemoryStream>::adopt(new AudioMemoryStream(1000.0, 16, 1, 1));
    EXPECT_TRUE(memory->setFrameCount(8000));
    return IPtr<PAudioClip>::adopt(new PAudioClip(memory.get()));
}

std::vector<MMarkerEvent*> markersOf(PAudioClip& clip)
{
    std::vector<MMarkerEvent*> markers;
    for (int32_t i = 0; i < clip.getCount(); ++i)
        if (auto* marker = castTo<MMarkerEvent>(clip.getAt(i)))
            markers.push_back(marker);
    return markers;
}

int32_t countHitpoints(PAudioClip& clip)
{
    int32_t count = 0;
    for (int32_t i = 0; i < clip.getCount(); ++i)
        count += castTo<MHitPointEvent>(clip.getAt(i)) != nullptr;
    return count;
}

class CommitRecorder : public IMediaDatabaseServices {
public:
    void commitAttributes(AudioStream* file) override { committed.push_back(file); }
    bool isPercussive(AudioStream* file) override
    {
        (void)file;
        return false;
    }
    std::vector<AudioStream*> committed;
};

// Clips over a 400-frame WAVE file whose attributes a test sets before the clip reads them.
class ClipFileMarkers : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_before = AudioCluster::setFileMaker(&AudioFile::makeFile);
        m_path = m_folder.file("markers.wav");
        ASSERT_TRUE(aftest::writeWave(m_path, 16, 1, 1000.0, aftest::encode(aftest::signal(400, 1), 16)));
    }
    void TearDown() override { AudioCluster::setFileMaker(m_before); }

    IPtr<AudioFile> openFile()
    {
        auto file = aftest::openFile(m_path);
        EXPECT_EQ(file->getFrameCount(), 400); // the header is read before attributes are set
        return file;
    }

    aftest::ScratchFolder m_folder;
    std::string m_path;
    AudioCluster::FileMaker m_before = nullptr;
};

struct HitpointEntry {
    double start, end, weight;
};

void setHitpointList(AudioFile& file, const std::vector<HitpointEntry>& entries)
{
    auto list = IPtr<OvMedia::PAttributeList>::adopt(new OvMedia::PAttributeList);
    for (const HitpointEntry& e : entries) {
        auto marker = IPtr<OvMedia::PAttributes>::adopt(new OvMedia::PAttributes);
        marker->setFloat("AudioMarkerStart", e.start, 0);
        marker->setFloat("AudioMarkerEnd", e.end, 0);
        marker->setFloat("AudioMarkerWeight", e.weight, 0);
        list->append(std::move(marker));
    }
    ASSERT_TRUE(file.setObjectAttribute("AudioHitpointList", list.get(), 0));
}

} // namespace

TEST(ClipLoops, WithoutFileLoopsTheAttributeListHoldsTheRange)
{
    auto clip = memoryClip();
    int64_t start = -1, end = -1;
    ASSERT_TRUE(clip->getLoopRange(start, end));
    EXPECT_EQ(start, 0);
    EXPECT_EQ(end, 8000) << "absent keys: the whole clip";
    EXPECT_EQ(clip->getLoopLength(), 8000);

    ASSERT_TRUE(clip->setLoopRange(1000, 3000));
    ASSERT_TRUE(clip->getLoopRange(start, end));
    EXPECT_EQ(start, 1000);
    EXPECT_EQ(end, 3000);
    EXPECT_EQ(clip->getLoopLength(), 2000);
    EXPECT_TRUE(clip->attributeList().hasKey("LoopLeft"));
    EXPECT_TRUE(clip->attributeList().hasKey("LoopRight"));

    // Nonsense never reaches the stored range.
    EXPECT_FALSE(clip->setLoopRange(3000, 1000));
    EXPECT_FALSE(clip->setLoopRange(-5, 1000));
    ASSERT_TRUE(clip->getLoopRange(start, end));
    EXPECT_EQ(start, 1000);
    EXPECT_EQ(end, 3000);
}

TEST(ClipLoops, TheLengthIsClampedToTheClip)
{
    struct Case {
        int64_t left, right, length;
    };
    const Case cases[] = {
        {1000, 3000, 2000}, {1000, 20000, 7000}, // an end beyond the clip uses the clip's length
        {-500, 2000, 2000},                      // a negative start counts from 0
        {9000, 9500, 8000},                      // nothing left from the start: the whole clip
        {2000, 2000, 6000},                      // empty: the length from the start
    };
    for (const Case& c : cases) {
        auto clip = memoryClip();
        clip->attributeList().setInt64("LoopLeft", c.left);
        clip->attributeList().setInt64("LoopRight", c.right);
        EXPECT_EQ(clip->getLoopLength(), c.length) << c.left << ".." << c.right;
    }
}

TEST_F(ClipFileMarkers, AFileThatHoldsLoopsKeepsTheRange)
{
    auto file = openFile();
    file->setMaxLoops(1);
    PAudioClip clip(file.get());
    int64_t start = -1, end = -1;
    ASSERT_TRUE(clip.getLoopRange(start, end));
    EXPECT_EQ(start, 0);
    EXPECT_EQ(end, 400) << "no loop yet";

    ASSERT_TRUE(clip.setLoopRange(100, 300));
    EXPECT_EQ(file->getLoopCount(), 1);
    ASSERT_TRUE(clip.getLoopRange(start, end));
    EXPECT_EQ(start, 100);
    EXPECT_EQ(end, 300);
    EXPECT_FALSE(clip.attributeList().hasKey("LoopLeft")) << "the file holds it";

    ASSERT_TRUE(clip.setLoopRange(0, 0));
    ASSERT_TRUE(clip.getLoopRange(start, end));
    EXPECT_EQ(end, 400) << "a loop from 0 to 0 counts as none";
}

TEST(ClipSyncPoint, ATypeThreeMarkerIsMovedOrMade)
{
    auto clip = memoryClip();
    EXPECT_EQ(clip->getSyncPoint(), 0.0);
    // A loop marker is not the sync point.
    auto loop = IPtr<MMarkerEvent>::adopt(new MMarkerEvent(50.0, 0));
    loop->setMarkerType(1);
    ASSERT_TRUE(clip->insert(loop.take()));
    EXPECT_EQ(clip->getSyncPoint(), 0.0);

    clip->setSyncPoint(500);
    EXPECT_EQ(clip->getSyncPoint(), 500.0);
    ASSERT_EQ(markersOf(*clip).size(), 2u);
    clip->setSyncPoint(700);
    EXPECT_EQ(clip->getSyncPoint(), 700.0);
    ASSERT_EQ(markersOf(*clip).size(), 2u) << "moved, not added";

    MMarkerEvent* sync = nullptr;
    for (MMarkerEvent* marker : markersOf(*clip))
        if (marker->getMarkerType() == PAudioClip::kSyncPointMarker)
            sync = marker;
    ASSERT_NE(sync, nullptr);
    sync->addFlags(MEvent::kNotEditable);
    clip->setSyncPoint(900);
    EXPECT_EQ(clip->getSyncPoint(), 700.0) << "its edit check refuses";
    EXPECT_EQ(clip->countOpenAccessors(), 0);
}

TEST_F(ClipFileMarkers, TheSyncPointTravelsToAndFromTheFile)
{
    EXPECT_FALSE(memoryClip()->writeSyncPointToFile(false)) << "no file";

    auto file = openFile();
    ASSERT_TRUE(file->setIntAttribute("AudioSyncpoint", 250, 0));
    PAudioClip clip(file.get());
    EXPECT_EQ(clip.getSyncPoint(), 250.0);

    CommitRecorder database;
    IMediaDatabaseServices* before = IMediaDatabaseServices::install(&database);
    clip.setSyncPoint(123);
    ASSERT_TRUE(clip.writeSyncPointToFile(true));
    int64_t written = 0;
    EXPECT_TRUE(file->findIntAttribute("AudioSyncpoint", written));
    EXPECT_EQ(written, 123);
    ASSERT_EQ(database.committed.size(), 1u);
    EXPECT_EQ(database.committed[0], file.get());

    clip.setSyncPoint(0);
    ASSERT_TRUE(clip.writeSyncPointToFile(false));
    EXPECT_FALSE(file->hasAttribute("AudioSyncpoint")) << "0 removes it";
    EXPECT_EQ(database.committed.size(), 1u) << "not committed unless asked";
    IMediaDatabaseServices::install(before);
}

TEST_F(ClipFileMarkers, TheFilesHitpointsBecomeChildrenOnce)
{
    auto file = openFile();
    setHitpointList(*file, {{10, 5, 0.2}, {120, 8, 0.8}, {300, -1, 0.5}});
    PAudioClip clip(file.get());
    ASSERT_EQ(countHitpoints(clip), 3);
    auto* first = castTo<MHitPointEvent>(clip.getAt(0));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->getStart(), 10.0);
    EXPECT_EQ(first->getLength(), 5.0);
    EXPECT_FLOAT_EQ(first->getIntensity(true), 0.2f);

    struct Case {
        double threshold;
        bool valid;
    };
    for (const Case& c : {Case{-1.0, true}, Case{0.5, true}, Case{0.9, false}}) {
        clip.setHitpointThreshold(c.threshold);
        EXPECT_TRUE(clip.hasHitpoints(false)) << c.threshold;
        EXPECT_EQ(clip.hasHitpoints(true), c.valid) << c.threshold;
    }

    // Reading again replaces the children instead of adding to them.
    clip.setSyncPoint(40);
    clip.readFileAttributes();
    EXPECT_EQ(countHitpoints(clip), 3);
    EXPECT_EQ(clip.getSyncPoint(), 0.0) << "the file has no sync point";
    EXPECT_EQ(clip.countOpenAccessors(), 0);

    auto plain = openFile();
    PAudioClip without(plain.get());
    EXPECT_FALSE(without.hasHitpoints(false));
}

TEST_F(ClipFileMarkers, RequestedTempoSyncBringsAGridDefinition)
{
    struct Case {
        int64_t tempoSync; // -1: absent
        bool requested;
    };
    for (const Case& c : {Case{-1, false}, Case{0, false}, Case{1, true}}) {
        auto file = openFile();
        if (c.tempoSync >= 0) {
            ASSERT_TRUE(file->setIntAttribute("TempoSync", c.tempoSync, 0));
        }
        PAudioClip clip(file.get());
        EXPECT_EQ(clip.isMusicalModeRequested(), c.requested) << c.tempoSync;
        EXPECT_EQ(clip.getGridDefinition(false) != nullptr, c.requested) << c.tempoSync;
    }
}

} // namespace clipmarkers_test
