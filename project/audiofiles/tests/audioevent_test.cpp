#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/archive/fattributes.h"
#include "foundation/archive/fintidattributelist.h"
#include "foundation/archive/fobjectarchive.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/stream/fstream.h"
#include "foundation/stream/fmemorystream.h"
#include "project/audio/audiomemorystream.h"
#include "project/audio/mregionmarker.h"
#include "project/audiofiles/maudioevent.h"
#include "project/audiofiles/paudioclip.h"
#include "project/marchivemodes.h"
#include "project/minterpolator.h"

namespace audioevent_test {

// Writes an MCrossFade record of version 2 (stored under a name the test turns into "MCrossFade").
class VCrossFade : public CmObject {
    CM_DECLARE_CLASS(VCrossFade, CmObject)
public:
    VCrossFade() = default;
    VCrossFade(const VCrossFade&) = default;
    Orvantide::IPtr<CmObject> left, right, linked;

    bool writeObject(FObjectArchiveBase& archive) override
    {
        return archive.writeObject(left.get()) && archive.writeObject(right.get()) && archive.writeObject(linked.get());
    }
};
CM_REGISTER_CLASS(VCrossFade, 2)

// Writes the record of an audio event of class version 2, which carries an MCrossFade where newer
// records keep the link in the attribute list; stored under a name of the same length, which the
// test turns into "MAudioEvent". Not derived from MAudioEvent, whose name would then be stored too.
class VAudioEvent : public MEvent {
    CM_DECLARE_CLASS(VAudioEvent, MEvent)
public:
    VAudioEvent() = default;
    VAudioEvent(const VAudioEvent&) = default;
    Orvantide::IPtr<VCrossFade> crossfade;
    double start = 0.0;

    void setStart(double position) override { start = position; }
    double getStart() const override { return start; }
    void setLength(double value) override { length = value; }
    double getLength() const override { return length; }
    double length = 0.0;

    bool writeObject(FObjectArchiveBase& archive) override
    {
        FStream* stream = archive.getStream();
        return MEvent::writeObject(archive) && stream->writeInt32(2) && archive.writeObject(nullptr) &&
               archive.writeObject(nullptr) && archive.writeObject(crossfade.get()) && stream->writeDouble(0.0) &&
               stream->writeStringWithLength(nullptr) && stream->writeInt32(0) && stream->writeFloat(0.5f) &&
               stream->writeInt32(0);
    }
};
CM_REGISTER_CLASS(VAudioEvent, 2)

namespace {

using Orvantide::IPtr;

IPtr<PAudioClip> clipAt(float rate, int64_t frames = 1000)
{
    auto memory = IPtr<AudioMemoryStream>::adopt(new AudioMemoryStream(rate, 16, 1, 1));
    EXPECT_TRUE(memory->setFrameCount(frames));
    return IPtr<PAudioClip>::adopt(new PAudioClip(memory.get()));
}

IPtr<MAudioEvent> eventOn(PAudioClip* clip, double start, double length)
{
    auto event = IPtr<MAudioEvent>::adopt(new MAudioEvent(clip));
    event->setStart(start);
    event->setLength(length);
    return event;
}

std::vector<uint8_t> archived(CmObject& object)
{
    FMemoryStream bytes;
    FObjectArchive archive(&bytes, true);
    EXPECT_TRUE(archive.writeObject(&object));
    return {bytes.getData(), bytes.getData() + bytes.getSize()};
}

IPtr<MAudioEvent> restored(const std::vector<uint8_t>& bytes, int32_t* error = nullptr)
{
    FMemoryStream stream;
    EXPECT_EQ(stream.write(bytes.data(), int32_t(bytes.size())), int32_t(bytes.size()));
    stream.seek(0, FEndianStream::kSeekSet);
    FObjectArchive archive(&stream, false);
    auto event = castTo<MAudioEvent>(archive.readObject(MAudioEvent::kClassName));
    if (error)
        *error = archive.getError();
    return event;
}

} // namespace

TEST(AudioEvents, NewEventsStoreOnlyWhatDiffersFromTheDefaults)
{
    MAudioEvent fresh;
    EXPECT_EQ(fresh.getVolume(), 1.0f);
    EXPECT_EQ(fresh.getPriority(), -1);
    EXPECT_EQ(fresh.getClip(), nullptr);
    EXPECT_EQ(fresh.getDescription(), nullptr);
    auto attributes = IPtr<FAttributes>::adopt(new FAttributes);
    ASSERT_TRUE(fresh.storeAttributes(*attributes));
    for (const char* key : {"Start", "Length", "Priority"})
        EXPECT_TRUE(attributes->contains(key)) << key;
    for (const char* key : {"Offset", "SnapPoint", "Vertical", "Volume", "Description", "AudioClip", "Flags",
                            "AudioEventFlags", FAttributes::kIdAttributesName})
        EXPECT_FALSE(attributes->contains(key)) << key;
}

TEST(AudioEvents, BothStoredFormsRoundTrip)
{
    auto clip = clipAt(44100.0f);
    auto event = eventOn(clip.get(), 480.0, 600.0);
    event->setOffset(100.0);
    event->setSnapPoint(150.0);
    event->setPriority(3);
    event->setVerticalPosition(2);
    ASSERT_TRUE(event->setVolume(0.5f));
    event->setDescription("Chorus take");
    event->setCrossfadeActive(false);
    ASSERT_TRUE(event->setPitchFactor(2.0));
    ASSERT_TRUE(event->setFadeInLength(50.0));
    ASSERT_TRUE(event->setFadeOutLength(120.0));
    event->setVolumeCurve(MFade::makeFadeInRamp(600.0));

    const auto check = [&](MAudioEvent& back) {
        EXPECT_EQ(back.getStart(), 480.0);
        EXPECT_EQ(back.getLength(), 600.0);
        EXPECT_EQ(back.getOffset(), 100.0);
        EXPECT_EQ(back.getSnapPoint(), 150.0);
        EXPECT_EQ(back.getPriority(), 3);
        EXPECT_EQ(back.getVerticalPosition(), 2);
        EXPECT_EQ(back.getVolume(), 0.5f);
        EXPECT_STREQ(back.getDescription(), "Chorus take");
        EXPECT_FALSE(back.isCrossfadeActive());
        EXPECT_EQ(back.getPitchFactor(), 2.0);
        EXPECT_EQ(back.getTranspose(), 12);
        EXPECT_EQ(back.getFadeInLength(), 50.0);
        EXPECT_EQ(back.getFadeOutLength(), 120.0);
        EXPECT_EQ(back.getFadeOutStart(), 100.0 + 600.0 - 120.0);
        ASSERT_NE(back.getVolumeCurve(), nullptr);
        EXPECT_NEAR(back.getVolumeCurve()->getValue(300.0), 0.5, 1e-12);
        ASSERT_NE(back.getClip(), nullptr);
        EXPECT_EQ(back.getClip()->getLength(), 1000);
    };
    auto binary = restored(archived(*event));
    ASSERT_TRUE(binary);
    check(*binary);
    EXPECT_NE(binary->getVolumeCurve(), event->getVolumeCurve());
    EXPECT_FALSE(binary->getAttributes() && binary->getAttributes()->hasKey(MAudioEvent::kFlagsKey));

    auto attributes = IPtr<FAttributes>::adopt(new FAttributes);
    ASSERT_TRUE(event->storeAttributes(*attributes));
    MAudioEvent fromAttributes;
    ASSERT_TRUE(fromAttributes.restoreAttributes(*attributes));
    check(fromAttributes);
    EXPECT_EQ(fromAttributes.getClip(), clip.get());
}

TEST(AudioEvents, AnotherRateScalesByTheSinglePrecisionFactor)
{
    auto slow = clipAt(44100.0f);
    auto fast = clipAt(48000.0f);
    auto same = clipAt(44100.0f);
    auto event = eventOn(slow.get(), 10.0, 44100.0);
    event->setOffset(441.0);
    event->setSnapPoint(882.0);
    ASSERT_TRUE(event->setFadeInLength(100.0));
    ASSERT_TRUE(event->setFadeOutLength(200.0));
    ASSERT_TRUE(event->attach(same.get()));
    EXPECT_EQ(event->getLength(), 44100.0);
    ASSERT_TRUE(event->attach(fast.get()));
    const double factor = static_cast<double>(static_cast<float>(48000.0 / 44100.0));
    EXPECT_EQ(event->getLength(), 44100.0 * factor);
    EXPECT_EQ(event->getOffset(), 441.0 * factor);
    EXPECT_EQ(event->getSnapPoint(), 882.0 * factor);
    EXPECT_DOUBLE_EQ(event->getFadeInLength(), 100.0 * factor);
    EXPECT_DOUBLE_EQ(event->getFadeOutLength(), 200.0 * factor);
    EXPECT_EQ(event->getStart(), 10.0);
    EXPECT_EQ(fast->getOwner(0), event.get());
    EXPECT_EQ(slow->countOwners(), 0);

    auto marker = IPtr<MRegionMarker>::adopt(new MRegionMarker("not a clip"));
    MListNode other;
    EXPECT_FALSE(event->attach(&other));
    EXPECT_EQ(event->getClip(), fast.get());
}

TEST(AudioEvents, FadesMustFitTheEvent)
{
    MAudioEvent event;
    event.setLength(1000.0);
    for (double bad : {-1.0, 1000.5, std::numeric_limits<double>::quiet_NaN()}) {
        EXPECT_FALSE(event.setFadeInLength(bad)) << bad;
        EXPECT_FALSE(event.setFadeOutLength(bad)) << bad;
    }
    EXPECT_EQ(event.getFadeIn(), nullptr);
    ASSERT_TRUE(event.setFadeOutLength(1000.0));
    auto copy = IPtr<CmObject>::adopt(event.clone());
    auto* copied = castTo<MAudioEvent>(copy.get());
    ASSERT_NE(copied->getFadeOut(), nullptr);
    EXPECT_NE(copied->getFadeOut(), event.getFadeOut());
    EXPECT_EQ(copied->getFadeOutLength(), 1000.0);
}

TEST(AudioEvents, SnapOffsetsStayInsideTheEvent)
{
    struct Case {
        double snap, offset, clamped, inClip;
    };
    for (const Case& c : {Case{50.0, 100.0, 0.0, 100.0}, Case{250.0, 100.0, 150.0, 250.0},
                          Case{900.0, 100.0, 500.0, 600.0}}) {
        MAudioEvent event;
        event.setOffset(c.offset);
        event.setLength(500.0);
        event.setSnapPoint(c.snap);
        EXPECT_EQ(event.getSnapOffset(), c.clamped) << c.snap;
        EXPECT_EQ(event.getSnapPointInClip(false), c.inClip) << c.snap;
    }
}

// A factor of 0, below 0 or not finite used to keep the semitone loops running for ever.
TEST(AudioEvents, UnusableFactorsCountAsOne)
{
    MAudioEvent event;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    for (double bad : {0.0, -1.0, nan, inf, -inf}) {
        EXPECT_FALSE(event.setPitchFactor(bad)) << bad;
        EXPECT_FALSE(event.setStretchFactor(bad)) << bad;
    }
    EXPECT_EQ(event.getPitchFactor(), 1.0);
    struct Case {
        double factor;
        int16_t semitones;
    };
    for (const Case& c : {Case{2.0, 12}, Case{1.03, 1}, Case{0.97, -1}, Case{1.0, 0}}) {
        ASSERT_TRUE(event.setPitchFactor(c.factor));
        EXPECT_EQ(event.getTranspose(), c.semitones) << c.factor;
    }
    EXPECT_FALSE(event.getAttributes()->hasKey(MAudioEvent::kPitchKey)); // 1 removes the entry

    // The same factors arriving through both stored forms.
    auto clip = clipAt(44100.0f);
    for (double bad : {0.0, -2.0, inf}) {
        auto stored = eventOn(clip.get(), 0.0, 10.0);
        stored->attributes().setDouble(MAudioEvent::kPitchKey, bad);
        stored->attributes().setDouble(MAudioEvent::kStretchKey, bad);
        EXPECT_EQ(stored->getTranspose(), 0);
        int32_t error = 0;
        auto back = restored(archived(*stored), &error);
        ASSERT_TRUE(back) << error;
        EXPECT_EQ(back->getPitchFactor(), 1.0);
        EXPECT_EQ(back->getStretchFactor(), 1.0);
        EXPECT_EQ(back->getTranspose(), 0);
        auto attributes = IPtr<FAttributes>::adopt(new FAttributes);
        ASSERT_TRUE(stored->storeAttributes(*attributes));
        MAudioEvent fromAttributes;
        ASSERT_TRUE(fromAttributes.restoreAttributes(*attributes));
        EXPECT_EQ(fromAttributes.getStretchFactor(), 1.0);
        EXPECT_FALSE(fromAttributes.getAttributes()->hasKey(MAudioEvent::kPitchKey));
    }
}

// The later event's previous link was a plain pointer nobody cleared; players followed it into
// freed memory. Run under AddressSanitizer.
TEST(AudioEventCrossfades, EitherSideGoingClearsTheOtherSide)
{
    auto clip = clipAt(44100.0f);
    auto later = eventOn(clip.get(), 900.0, 500.0);
    {
        auto earlier = eventOn(clip.get(), 0.0, 1000.0);
        earlier->linkCrossfade(later.get());
        EXPECT_EQ(later->getCrossfadePrevious(), earlier.get());
        EXPECT_EQ(earlier->getCrossfadeOverlap(), 100.0);
        auto copy = IPtr<CmObject>::adopt(earlier->clone());
        EXPECT_EQ(castTo<MAudioEvent>(copy.get())->getCrossfadeNext(), nullptr);
        EXPECT_EQ(later->getCrossfadePrevious(), earlier.get());
    }
    EXPECT_EQ(later->getCrossfadePrevious(), nullptr);

    // The later side goes first, after its link was dropped behind the crossfade's back.
    auto earlier = eventOn(clip.get(), 0.0, 1000.0);
    {
        auto second = eventOn(clip.get(), 800.0, 500.0);
        earlier->linkCrossfade(second.get());
        earlier->attributes().remove(MAudioEvent::kNextKey);
    }
    earlier = nullptr; // must not reach the gone event

    // Unlinking clears both sides; relinking the later event to another earlier one moves it.
    auto a = eventOn(clip.get(), 0.0, 1000.0);
    auto b = eventOn(clip.get(), 0.0, 1000.0);
    a->linkCrossfade(later.get());
    b->linkCrossfade(later.get());
    EXPECT_EQ(a->getCrossfadeNext(), nullptr);
    EXPECT_EQ(later->getCrossfadePrevious(), b.get());
    b->linkCrossfade(nullptr);
    EXPECT_EQ(later->getCrossfadePrevious(), nullptr);
}

TEST(AudioEventCrossfades, ReadingRebuildsThePreviousLink)
{
    auto clip = clipAt(44100.0f);
    auto earlier = eventOn(clip.get(), 0.0, 1000.0);
    auto later = eventOn(clip.get(), 900.0, 500.0);
    earlier->linkCrossfade(later.get());
    int32_t error = 0;
    auto back = restored(archived(*earlier), &error);
    ASSERT_TRUE(back) << error;
    MAudioEvent* next = back->getCrossfadeNext();
    ASSERT_NE(next, nullptr);
    EXPECT_NE(next, later.get());
    EXPECT_EQ(next->getCrossfadePrevious(), back.get());
    EXPECT_EQ(next->getStart(), 900.0);

    auto attributes = IPtr<FAttributes>::adopt(new FAttributes);
    ASSERT_TRUE(earlier->storeAttributes(*attributes));
    MAudioEvent fromAttributes;
    ASSERT_TRUE(fromAttributes.restoreAttributes(*attributes));
    ASSERT_EQ(fromAttributes.getCrossfadeNext(), later.get());
    EXPECT_EQ(later->getCrossfadePrevious(), &fromAttributes);
    fromAttributes.linkCrossfade(nullptr);
    EXPECT_EQ(later->getCrossfadePrevious(), nullptr);
}

// The short form stored the clip's address and attached whatever number it read.
TEST(AudioEventCrossfades, OldRecordsTurnTheirCrossfadeIntoFadesAndALink)
{
    auto bent = [](double middle) {
        auto curve = IPtr<MInterpolator>::adopt(new MLinearInterpolator);
        (void)curve->addPoint(MPoint(0.0, 0.0));
        (void)curve->addPoint(MPoint(0.5, middle));
        (void)curve->addPoint(MPoint(1.0, 1.0));
        curve->computeBounds();
        curve->prepare();
        return curve;
    };
    auto later = IPtr<VAudioEvent>::adopt(new VAudioEvent);
    later->start = 900.0;
    auto earlier = IPtr<VAudioEvent>::adopt(new VAudioEvent);
    earlier->crossfade = IPtr<VCrossFade>::adopt(new VCrossFade);
    earlier->crossfade->left = bent(0.3);
    earlier->crossfade->right = bent(0.8);
    earlier->crossfade->linked = later;

    auto bytes = archived(*earlier);
    for (const auto& [from, to] : {std::pair<const char*, const char*>{"VAudioEvent", "MAudioEvent"},
                                   std::pair<const char*, const char*>{"VCrossFade", "MCrossFade"}}) {
        const size_t n = std::strlen(from);
        int32_t renamed = 0;
        for (auto at = bytes.begin(); (at = std::search(at, bytes.end(), from, from + n)) != bytes.end(); ++renamed)
            std::memcpy(&*at, to, n);
        ASSERT_GT(renamed, 0) << from;
    }

    int32_t error = -1;
    auto back = restored(bytes, &error);
    ASSERT_TRUE(back) << "error " << error;
    MAudioEvent* next = back->getCrossfadeNext();
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->getCrossfadePrevious(), back.get());
    EXPECT_EQ(next->getStart(), 900.0);
    ASSERT_NE(back->getFadeOut(), nullptr);
    ASSERT_NE(back->getFadeOut()->getCurve(), nullptr);
    EXPECT_DOUBLE_EQ(back->getFadeOut()->getCurve()->getValue(0.5), 0.3) << "the left curve ends the earlier event";
    EXPECT_EQ(back->attributes().hasKey(MAudioEvent::kNextKey), true) << "stored as a new record would";
    ASSERT_NE(next->getFadeIn(), nullptr);
    ASSERT_NE(next->getFadeIn()->getCurve(), nullptr);
    EXPECT_DOUBLE_EQ(next->getFadeIn()->getCurve()->getValue(0.5), 0.8) << "the right curve starts the later one";
    EXPECT_EQ(back->getVolume(), 0.5f);
}

TEST(AudioEventCopies, TheShortFormAcceptsOnlyClipsOfTheSameCopy)
{
    auto clip = clipAt(44100.0f);
    auto event = eventOn(clip.get(), 5.0, 50.0);
    std::vector<uint8_t> bytes;
    {
        MInProcessCopyScope copy;
        bytes = archived(*event);
        int32_t error = 0;
        auto back = restored(bytes, &error);
        ASSERT_TRUE(back) << error;
        EXPECT_EQ(back->getClip(), clip.get());
        EXPECT_EQ(back->getStart(), 5.0);
    }
    // The handles of that copy are gone: a later copy must not resolve them.
    {
        MInProcessCopyScope another;
        int32_t error = 0;
        EXPECT_FALSE(restored(bytes, &error));
        EXPECT_EQ(error, FObjectArchiveBase::kRecordError);
    }
    // Outside a copy the short form is not read at all.
    EXPECT_FALSE(restored(bytes));
}

TEST(AudioEventErrors, AnotherClassUnderTheClipKeyIsRefused)
{
    auto attributes = IPtr<FAttributes>::adopt(new FAttributes);
    attributes->setDouble("Start", 7.0);
    attributes->setObject("AudioClip", IPtr<CmObject>::adopt(new MRegionMarker("x")));
    MAudioEvent event;
    EXPECT_FALSE(event.restoreAttributes(*attributes));
    EXPECT_EQ(event.getStart(), 0.0);
    EXPECT_EQ(event.getClip(), nullptr);
}

} // namespace audioevent_test
