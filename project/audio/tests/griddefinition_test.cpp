#include <cmath>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/archive/fattributes.h"
#include "foundation/archive/fobjectarchive.h"
#include "foundation/stream/fmemorystream.h"
#include "project/audio/pgriddefinition.h"
#include "project/audio/prhythminfo.h"

namespace griddefinition_test {

namespace {

using Orvantide::IPtr;

std::vector<uint8_t> archived(CmObject& object)
{
    FMemoryStream bytes;
    FObjectArchive archive(&bytes, true);
    EXPECT_TRUE(archive.writeObject(&object));
    return {bytes.getData(), bytes.getData() + bytes.getSize()};
}

IPtr<CmObject> restored(const std::vector<uint8_t>& bytes, const char* className, int32_t* error = nullptr)
{
    FMemoryStream stream;
    EXPECT_EQ(stream.write(bytes.data(), int32_t(bytes.size())), int32_t(bytes.size()));
    stream.seek(0, FEndianStream::kSeekSet);
    FObjectArchive archive(&stream, false);
    auto object = archive.readObject(className);
    if (error)
        *error = archive.getError();
    return object;
}

IPtr<PGridDefinition> sampleGrid()
{
    auto grid = IPtr<PGridDefinition>::adopt(new PGridDefinition);
    EXPECT_TRUE(grid->setTempo(93.5));
    EXPECT_TRUE(grid->setSignature(7, 8));
    EXPECT_TRUE(grid->setBeats(21));
    EXPECT_TRUE(grid->setFirstBeatOffset(0.125));
    return grid;
}

} // namespace

TEST(GridDefinition, SettersNoteWhatChanged)
{
    PGridDefinition grid;
    struct Case {
        const char* what;
        bool (*set)(PGridDefinition&);
        uint32_t bit;
    };
    const Case cases[] = {
        {"tempo", [](PGridDefinition& g) { return g.setTempo(140.0); }, PGridDefinition::kChangeTempo},
        {"signature", [](PGridDefinition& g) { return g.setSignature(3, 4); },
         PGridDefinition::kChangeSignature},
        {"beats", [](PGridDefinition& g) { return g.setBeats(12); }, PGridDefinition::kChangeBeats},
        {"offset", [](PGridDefinition& g) { return g.setFirstBeatOffset(0.2); },
         PGridDefinition::kChangeOffset},
    };
    for (const Case& c : cases) {
        grid.clearChanges();
        ASSERT_TRUE(c.set(grid)) << c.what;
        EXPECT_EQ(grid.getChanges(), c.bit) << c.what;
        grid.clearChanges();
        ASSERT_TRUE(c.set(grid)) << c.what;
        EXPECT_EQ(grid.getChanges(), 0u) << c.what << ": the same value again changes nothing";
    }
}

TEST(GridDefinition, RefusesValuesWithoutMeaning)
{
    PGridDefinition grid;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    for (double tempo : {0.0, -1.0, nan, inf})
        EXPECT_FALSE(grid.setTempo(tempo)) << tempo;
    EXPECT_FALSE(grid.setSignature(0, 4));
    EXPECT_FALSE(grid.setSignature(4, -4));
    EXPECT_FALSE(grid.setBeats(-1));
    EXPECT_FALSE(grid.setFirstBeatOffset(nan));
    EXPECT_EQ(grid.getTempo(), 120.0);
    EXPECT_EQ(grid.getChanges(), 0u);
    PRhythmInfo rhythm;
    EXPECT_FALSE(rhythm.setTempo(nan));
    EXPECT_FALSE(rhythm.setSignature(4, 0));
    EXPECT_FALSE(rhythm.setBarsAndBeats(-2, 0));
}

TEST(GridDefinition, BeatsGridPointsAndTicksAtTheTempo)
{
    PGridDefinition grid; // 120, 4/4
    EXPECT_EQ(grid.beatsFromLength(8.0), 16);
    EXPECT_EQ(grid.beatsFromLength(8.2), 16) << "rounded";
    int32_t bars = 0, beats = 0;
    grid.barsAndBeatsFromLength(9.0, bars, beats);
    EXPECT_EQ(bars, 4);
    EXPECT_EQ(beats, 2);
    ASSERT_TRUE(grid.setSignature(6, 8)); // beats of eighth notes: twice as many
    EXPECT_EQ(grid.beatsFromLength(8.0), 32);
    ASSERT_TRUE(grid.setSignature(4, 4));
    EXPECT_DOUBLE_EQ(grid.secondsToTicks(1.0), 960.0);
    EXPECT_DOUBLE_EQ(grid.ticksToSeconds(480.0), 0.5);
    ASSERT_TRUE(grid.setBeats(16));
    EXPECT_EQ(grid.countGridPoints(480.0), 17) << "both ends";
    EXPECT_EQ(grid.countGridPoints(1920.0), 5);
    EXPECT_EQ(grid.countGridPoints(0.0), 0);
    EXPECT_DOUBLE_EQ(grid.getGridPointTime(3, 480.0), 1.5);
    EXPECT_FALSE(grid.analyse(8.0, false)) << "finding a grid is the sample editor's";
    ASSERT_TRUE(grid.analyse(6.0, true));
    EXPECT_EQ(grid.getBeats(), 12);
}

TEST(GridDefinition, RhythmInfoMakesItsTempoOverTheLength)
{
    PRhythmInfo rhythm;
    ASSERT_TRUE(rhythm.setBarsAndBeats(2, 0)); // 8 quarter notes
    EXPECT_DOUBLE_EQ(rhythm.tempoOver(44100.0, 44100 * 4), 120.0);
    rhythm.update(48000.0, 48000 * 3);
    EXPECT_DOUBLE_EQ(rhythm.getTempo(), 160.0);
    EXPECT_EQ(rhythm.getLength(), 48000 * 3);
    rhythm.update(0.0, 100); // nothing to go by: unchanged
    EXPECT_DOUBLE_EQ(rhythm.getTempo(), 160.0);
    PGridDefinition grid(rhythm);
    EXPECT_EQ(grid.getBeats(), 8);
    EXPECT_EQ(grid.getTempo(), 160.0);
    EXPECT_EQ(grid.getChanges(), 0u);
}

TEST(GridDefinition, BothStoredFormsRoundTrip)
{
    auto grid = sampleGrid();
    const auto bytes = archived(*grid);
    auto binary = castTo<PGridDefinition>(restored(bytes, PGridDefinition::kClassName));
    ASSERT_TRUE(binary);
    EXPECT_EQ(archived(*binary), bytes) << "stored again, the same record";
    auto attributes = IPtr<FAttributes>::adopt(new FAttributes);
    ASSERT_TRUE(grid->storeAttributes(*attributes));
    PGridDefinition fromAttributes;
    ASSERT_TRUE(fromAttributes.restoreAttributes(*attributes));
    for (PGridDefinition* back : {binary.get(), &fromAttributes}) {
        EXPECT_EQ(back->getTempo(), 93.5);
        EXPECT_EQ(back->getNumerator(), 7);
        EXPECT_EQ(back->getDenominator(), 8);
        EXPECT_EQ(back->getBeats(), 21);
        EXPECT_EQ(back->getFirstBeatOffset(), 0.125);
    }

    PRhythmInfo rhythm;
    ASSERT_TRUE(rhythm.setSignature(5, 4));
    ASSERT_TRUE(rhythm.setBarsAndBeats(3, 2));
    rhythm.update(1000.0, 5000);
    const auto rhythmBytes = archived(rhythm);
    auto rhythmBack = castTo<PRhythmInfo>(restored(rhythmBytes, PRhythmInfo::kClassName));
    ASSERT_TRUE(rhythmBack);
    EXPECT_EQ(archived(*rhythmBack), rhythmBytes);
    EXPECT_EQ(rhythmBack->getNumerator(), 5);
    EXPECT_EQ(rhythmBack->getBars(), 3);
    EXPECT_EQ(rhythmBack->getBeats(), 2);
    EXPECT_EQ(rhythmBack->getTempo(), rhythm.getTempo());
    EXPECT_EQ(rhythmBack->getLength(), 5000);
}

TEST(GridDefinition, BrokenRecordsAreReadErrors)
{
    const auto good = archived(*sampleGrid());
    for (size_t cut = 0; cut < good.size(); ++cut) {
        int32_t error = 0;
        auto object = restored({good.begin(), good.begin() + static_cast<std::ptrdiff_t>(cut)},
                               PGridDefinition::kClassName, &error);
        EXPECT_TRUE(error != 0 || !object) << "cut at " << cut;
    }
    // A tempo of 0 in the attribute form leaves the definition as it was.
    auto attributes = IPtr<FAttributes>::adopt(new FAttributes);
    attributes->setDouble("Tempo", 0.0);
    auto grid = sampleGrid();
    EXPECT_FALSE(grid->restoreAttributes(*attributes));
    EXPECT_EQ(grid->getTempo(), 93.5);
    attributes->setDouble("Tempo", 100.0);
    attributes->setInt64("Denominator", 0);
    EXPECT_FALSE(grid->restoreAttributes(*attributes));
    EXPECT_EQ(grid->getDenominator(), 8);
}

} // namespace griddefinition_test
