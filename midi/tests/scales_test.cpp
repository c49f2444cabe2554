#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

#include "foundation/archive/fattributes.h"
#include "foundation/archive/fobjectarchive.h"
#include "foundation/stream/fmemorystream.h"
#include "midi/events/mscaleevent.h"
#include "midi/scales/mscaleprocessor.h"

namespace scales_test {

namespace {

bool inScaleByWord(int32_t scale, int32_t note, int32_t root)
{
    const uint32_t word = MScaleProcessor::scaleMaskOfIndex(scale);
    return (word >> (((note - root) % 12 + 12) % 12) & 1u) != 0;
}

} // namespace

TEST(Scales, SnapLikeTheModelForEveryScaleRootAndNote)
{
    const std::string command = std::string("/usr/bin/python3 ") + WS_TEST_DATA + "/scalesmodel.py";
    const std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), &::pclose);
    ASSERT_NE(pipe, nullptr);
    MScaleProcessor scales;
    int32_t scale = 0, root = 0, note = 0, snapped = 0, lines = 0;
    while (std::fscanf(pipe.get(), "%d %d %d %d", &scale, &root, &note, &snapped) == 4) {
        ++lines;
        const int32_t answer = scales.snapToScale(scale, note, root);
        ASSERT_EQ(answer, snapped) << "scale " << scale << " root " << root << " note " << note;
        ASSERT_GE(answer, 0);
        ASSERT_LE(answer, 127);
        ASSERT_TRUE(inScaleByWord(scale, answer, root)) << scale << " " << root << " " << note;
        ASSERT_EQ(scales.isInScale(scale, note, root), inScaleByWord(scale, note, root));
    }
    EXPECT_EQ(lines, 28 * 12 * 128) << "the model checked its tables and answered every case";
}

TEST(Scales, AnswerTheNamedCases)
{
    MScaleProcessor scales;
    EXPECT_EQ(scales.snapToScale(0, 61, 0), 62);
    EXPECT_EQ(scales.snapToScale(0, 70, 0), 69);
    EXPECT_EQ(scales.snapToScale(0, 60, 2), 59);
    // The top note of an octave whose next degree lies above 127 steps an octave back.
    EXPECT_EQ(scales.snapToScale(10, 127, 8), 116);
    for (int32_t note = 0; note < 128; ++note) {
        EXPECT_EQ(scales.snapToScale(MScaleProcessor::kNoScale, note, 5), note);
        EXPECT_TRUE(scales.isInScale(MScaleProcessor::kNoScale, note, 5));
    }
    EXPECT_EQ(scales.snapToScale(99, 61, 0), 61) << "an unknown scale leaves the note";
    EXPECT_EQ(scales.noScaleIndex(), 27);
    EXPECT_EQ(scales.scaleIndexOfName("Aeolian (nat. minor)"), 25);
    EXPECT_EQ(scales.scaleIndexOfName("No Scale"), 27);
    EXPECT_EQ(scales.scaleIndexOfName("Klingon"), 255);
    EXPECT_EQ(scales.scaleIndexOfName(nullptr), 255);
    EXPECT_STREQ(scales.scaleNameOfIndex(4), "Pentatonic");
    EXPECT_STREQ(scales.scaleNameOfIndex(40), "No Scale");
    EXPECT_STREQ(scales.scaleNameOfIndex(-1), "No Scale");
    EXPECT_EQ(scales.mappedNote(0, 200, 0), 200);
}

TEST(Scales, NoteMapsStayInRangeAndMonotoneWithinOctaves)
{
    MScaleProcessor scales;
    scales.buildNoteMap(0, 0, 0, MScaleProcessor::kNoScale, 0);
    for (int32_t note = 0; note < 128; ++note)
        EXPECT_EQ(scales.mappedNote(0, note, 0), scales.snapToScale(0, note, 0));
    for (int32_t source = 0; source < MScaleProcessor::kScaleCount; ++source) {
        for (int32_t target = 0; target < MScaleProcessor::kNoScale; ++target) {
            for (const auto& [sourceRoot, targetRoot, shift] : {std::tuple{0, 0, 0}, {2, 7, 0}, {11, 3, -5}, {4, 4, 13}}) {
                scales.buildNoteMap(source, sourceRoot, targetRoot, target, shift);
                for (int32_t note = 0; note < 128; ++note) {
                    const int32_t mapped = scales.mappedNote(0, note, 0);
                    ASSERT_GE(mapped, 0);
                    ASSERT_LE(mapped, 127);
                    if (note % 12 != 0) {
                        ASSERT_LE(scales.mappedNote(0, note - 1, 0), mapped)
                            << source << " -> " << target << " at " << note;
                    }
                }
            }
        }
    }
}

TEST(Scales, MapMajorIntoMinorByPitchClass)
{
    MScaleProcessor scales;
    // C major into C natural minor: C, D, F and G are shared; E flat, A flat and B flat take the
    // nearest free major degrees (E, A, B); the rest take the nearest major degree at or below.
    scales.buildNoteMap(0, 0, 0, 25, 0);
    const int32_t expected[12] = {0, 0, 2, 4, 4, 5, 5, 7, 9, 9, 11, 11};
    int32_t octave[12];
    for (int32_t k = 0; k < 12; ++k)
        octave[k] = scales.mappedNote(0, 60 + k, 0) - 60;
    for (int32_t k = 0; k < 12; ++k)
        EXPECT_EQ(octave[k], expected[k]) << k;
}

TEST(ScaleEvent, IsNamedAfterItsScaleAndRoundTrips)
{
    MScaleEvent major;
    major.setScaleMask(static_cast<int32_t>(MScaleProcessor::scaleMaskOfIndex(0)));
    major.setScaleRoot(7);
    major.setStart(1920);
    EXPECT_STREQ(major.getName(), "Major");
    EXPECT_EQ(major.getStatus(), 22);
    MScaleEvent none;
    none.setScaleMask(static_cast<int32_t>(0xFFFFFFFFu));
    EXPECT_EQ(none.getName(), nullptr);

    FAttributes attributes;
    ASSERT_TRUE(major.storeAttributes(attributes));
    EXPECT_TRUE(attributes.contains("ScaleRoot"));
    EXPECT_TRUE(attributes.contains("ScaleMask"));
    MScaleEvent restored;
    ASSERT_TRUE(restored.restoreAttributes(attributes));
    EXPECT_EQ(restored.getScaleRoot(), 7);
    EXPECT_EQ(static_cast<uint32_t>(restored.getScaleMask()), 0xB5AB5AB5u);

    FMemoryStream stream;
    {
        FObjectArchive writer(&stream, true);
        ASSERT_TRUE(writer.writeObject(&major));
    }
    stream.rewind();
    FObjectArchive reader(&stream, false);
    auto read = castTo<MScaleEvent>(reader.readObject(MScaleEvent::kClassName));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->getScaleRoot(), 7);
    EXPECT_EQ(read->getScaleMask(), major.getScaleMask());
    EXPECT_EQ(read->getStart(), 1920.0);
    auto copy = Orvantide::IPtr<MScaleEvent>::adopt(castTo<MScaleEvent>(major.clone()));
    EXPECT_EQ(copy->getScaleRoot(), 7);
}

} // namespace scales_test
