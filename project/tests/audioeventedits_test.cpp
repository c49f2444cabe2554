#include <cmath>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/value/ufloatvalue.h"
#include "foundation/value/ustringvalue.h"
#include "project/audio/audiomemorystream.h"
#include "project/audio/maudiopart.h"
#include "project/audiofiles/maudioevent.h"
#include "project/audiofiles/maudioeventcommands.h"
#include "project/audiofiles/maudioeventcontroller.h"
#include "project/audiofiles/msnappointcommand.h"
#include "project/audiofiles/paudioclip.h"
#include "project/maccessor.h"
#include "project/mcommand.h"
#include "project/mcontext.h"
#include "project/mlistnode.h"
#include "project/mmacrocommand.h"
#include "project/mrelativetimevalue.h"
#include "project/audiofiles/maudiotrackevent.h"
#include "project/gactionprocessor.h"
#include "project/mroot.h"
#include "studio/ports/pconndesc.h"
#include "project/pdbvalue.h"
#include "transport/time/ttimevalue.h"

namespace audioeventedits_test {

namespace {

using Orvantide::IPtr;

// Clips counting 1000 frames a second (so frames read as milliseconds) on a track node.
class AudioEventEdits : public ::testing::Test {
protected:
    void SetUp() override
    {
        clip = clipOf(std::vector<int16_t>(10000, 1000));
        context = IPtr<MContext>::adopt(new MContext(nullptr, track.get()));
    }

    static IPtr<PAudioClip> clipOf(const std::vector<int16_t>& samples)
    {
        auto memory = IPtr<AudioMemoryStream>::adopt(new AudioMemoryStream(1000.0, 16, 1, 1));
        EXPECT_EQ(memory->write(int32_t(samples.size()), samples.data()), int32_t(samples.size()));
        (void)memory->seek(0);
        auto made = IPtr<PAudioClip>::adopt(new PAudioClip(memory.get()));
        made->setName("Take 1");
        return made;
    }

    // Start in seconds; length and offset in frames.
    MAudioEvent* add(double start, double length, double offset, PAudioClip* on = nullptr)
    {
        auto event = IPtr<MAudioEvent>::adopt(new MAudioEvent(on ? on : clip.get()));
        event->setStart(start);
        event->setLength(length);
        event->setOffset(offset);
        MAudioEvent* raw = event.get();
        EXPECT_TRUE(track->insert(event.take()));
        return raw;
    }

    IPtr<MListNode> track = IPtr<MListNode>::adopt(new MListNode("Track"));
    IPtr<PAudioClip> clip;
    IPtr<MContext> context;
};

} // namespace

TEST_F(AudioEventEdits, GlueOfEventsThatDoNotContinueMakesAPartOfBoth)
{
    MAudioEvent* a = add(1.0, 1000.0, 0.0);
    MAudioEvent* b = add(3.0, 2000.0, 5000.0);
    b->setVerticalPosition(2);
    a->setDescription("Verse");

    EXPECT_FALSE(a->glue(*context, b)) << "no owner to make the part in";

    MAudioPartEvent owner("Guitar", TTimeDomain());
    MContext inTrack(*context, &owner);
    IPtr<MEvent> glued = b->glue(inTrack, a);
    auto* part = castTo<MAudioPartEvent>(glued.get());
    ASSERT_NE(part, nullptr);
    EXPECT_STREQ(part->getName(), "Verse") << "the first event's description";
    EXPECT_DOUBLE_EQ(inTrack.getEventStartSeconds(part), 1.0);
    EXPECT_DOUBLE_EQ(inTrack.getEventEndSeconds(part), 5.0);
    EXPECT_EQ(part->getVerticalPosition(), a->getVerticalPosition()) << "the argument's lane";
    ASSERT_NE(part->getNode(), nullptr);
    EXPECT_EQ(part->getNode()->getCount(), 2);
    MContext inPart(inTrack, part);
    std::vector<double> starts;
    IPtr<MAccessor> accessor = part->getNode()->newAccessor(MLockMode::kRead);
    while (MEvent* copy = accessor->next()) {
        EXPECT_NE(copy, a);
        EXPECT_NE(copy, b);
        starts.push_back(inPart.getEventStartSeconds(copy));
    }
    ASSERT_EQ(starts.size(), 2u);
    EXPECT_NEAR(starts[0], 1.0, 1e-9) << "the copies keep their absolute starts";
    EXPECT_NEAR(starts[1], 3.0, 1e-9);
    EXPECT_EQ(track->getCount(), 2) << "the sources are left to the caller";

    a->setDescription("");
    IPtr<MEvent> named = a->glue(inTrack, b);
    ASSERT_TRUE(named);
    EXPECT_STREQ(named->getName(), "Guitar") << "without descriptions, the owner's name";
}

TEST_F(AudioEventEdits, SnapMovesToTheNearestZeroCrossing)
{
    // Negative over frames 1000..1099 and 1200..1299, a zero at 2500, positive elsewhere.
    std::vector<int16_t> samples(3000, 1000);
    for (int i = 1000; i < 1100; ++i)
        samples[size_t(i)] = -1000;
    for (int i = 1200; i < 1300; ++i)
        samples[size_t(i)] = -1000;
    samples[2500] = 0;
    auto waves = clipOf(samples);
    MAudioEvent* event = add(2.0, 2000.0, 500.0, waves.get());
    struct Row {
        int64_t asked, found; // clip frames
    };
    const Row rows[] = {
        {1190, 1099}, // back into the negatives is nearer than up out of the next ones
        {1050, 1100}, // up out of the negatives, forward
        {1250, 1300},
        {2400, 2500}, // a zero sample
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.asked);
        EXPECT_EQ(waves->findZeroCrossing(row.asked), row.found);
        // The event plays clip frame f at 2 s + (f - 500) ms.
        double position = 2.0 + double(row.asked - 500) / 1000.0;
        EXPECT_TRUE(event->getSnapPoint(*context, position));
        EXPECT_NEAR(position, 2.0 + double(row.found - 500) / 1000.0, 1e-9);
    }
    // Quiet audio gives no crossing: the position stays.
    auto quiet = clipOf(std::vector<int16_t>(3000, 10));
    EXPECT_EQ(quiet->findZeroCrossing(1500), 1500);
    EXPECT_EQ(waves->findZeroCrossing(-3), -3) << "outside the clip";
    EXPECT_EQ(waves->findZeroCrossing(5000), 5000);
}

TEST_F(AudioEventEdits, ADomainChangeReExpressesFadesAndSnapPoint)
{
    MAudioEvent* event = add(1.0, 2000.0, 100.0);
    ASSERT_TRUE(event->setFadeInLength(300.0));
    ASSERT_TRUE(event->setFadeOutLength(400.0));
    event->setSnapPoint(250.0);
    const TTimeDomain doubled(TTimeDomain::kSamples, 2000.0);
    auto macro = IPtr<MMacroCommand>::adopt(new MMacroCommand);
    std::vector<MDataNode*> visited;
    ASSERT_TRUE(event->changeContentDomain(*context, *macro, doubled, visited));
    std::vector<double> fadeIns, fadeOuts, snaps;
    for (int32_t i = 0; i < macro->count(); ++i) {
        MCommand* command = macro->at(i);
        if (auto* in = castTo<MFadeInLengthCommand>(command))
            fadeIns.push_back(in->getLength());
        if (auto* out = castTo<MFadeOutLengthCommand>(command))
            fadeOuts.push_back(out->getLength());
        if (auto* snap = castTo<MSnapPointCommand>(command))
            snaps.push_back(snap->getPosition());
    }
    EXPECT_EQ(fadeIns, std::vector<double>{600.0});
    EXPECT_EQ(fadeOuts, std::vector<double>{800.0});
    EXPECT_EQ(snaps, std::vector<double>{500.0});

    // The clip's own domain: nothing to re-express.
    auto same = IPtr<MMacroCommand>::adopt(new MMacroCommand);
    visited.clear();
    ASSERT_TRUE(event->changeContentDomain(*context, *same, clip->getDomain(), visited));
    EXPECT_EQ(same->count(), 0);
}

TEST_F(AudioEventEdits, SnapPointEntryMovesTheEventAndRefusesTheProjectStart)
{
    MAudioEvent* event = add(2.0, 1000.0, 0.0);
    event->setSnapPoint(300.0);
    MAudioEventController controller(event, context.get());
    auto* snap = dynamic_cast<TTimeValue*>(controller.findValue("snapPoint"));
    ASSERT_NE(snap, nullptr);
    EXPECT_NEAR(snap->getTime().getSeconds(), 2.3, 1e-9);
    EXPECT_STREQ(controller.getValueDescription(MAudioEventController::kSnapPoint), "Move Events");

    (void)snap->setTime(TTime(gSecondsDomain, 5.3));
    bool error = true;
    IPtr<MCommand> move = controller.makeEditCommand(MAudioEventController::kSnapPoint, event, context.get(), error,
                                                     nullptr, nullptr);
    ASSERT_TRUE(move);
    EXPECT_FALSE(error);
    move->execute();
    EXPECT_NEAR(event->getStart(), 5.0, 1e-9) << "the snap point lands on the entered time";

    (void)snap->setTime(TTime(gSecondsDomain, 0.1));
    error = false;
    EXPECT_FALSE(controller.makeEditCommand(MAudioEventController::kSnapPoint, event, context.get(), error, nullptr,
                                            nullptr));
    EXPECT_TRUE(error) << "before the project start";
}

TEST_F(AudioEventEdits, FileNameIsRenamedAtOnceThroughThePool)
{
    static std::vector<std::string> renamed;
    renamed.clear();
    MAudioEventController::setClipRenamer([](PAudioClip* clip, const char* name) {
        renamed.emplace_back(name);
        clip->setName(name);
        return true;
    });
    MAudioEvent* event = add(0.0, 1000.0, 0.0);
    MAudioEventController controller(event, context.get());
    auto* name = dynamic_cast<UStringValue*>(controller.findValue("fileName"));
    ASSERT_NE(name, nullptr);
    EXPECT_STREQ(name->getText().getText(), "Take 1");
    EXPECT_TRUE(controller.appliesDirectly(MAudioEventController::kFileName));
    name->setText("Take 2");
    bool error = true;
    EXPECT_FALSE(controller.makeEditCommand(MAudioEventController::kFileName, event, context.get(), error, nullptr,
                                            nullptr))
        << "no command: the pool renames";
    EXPECT_EQ(renamed, std::vector<std::string>{"Take 2"});
    EXPECT_STREQ(event->getName(), "Take 2");
    MAudioEventController::setClipRenamer(nullptr);

    event->addFlags(MEvent::kOtherLocked);
    name->setText("Take 3");
    (void)controller.makeEditCommand(MAudioEventController::kFileName, event, context.get(), error, nullptr, nullptr);
    EXPECT_STREQ(event->getName(), "Take 2");
}

TEST_F(AudioEventEdits, OffsetStaysInsideTheClipAndRelativeEditsThatLeaveItAreRefused)
{
    MAudioEvent* master = add(0.0, 4000.0, 1000.0);
    MAudioEvent* other = add(5.0, 4000.0, 5500.0); // 500 frames of room left in a 10000-frame clip
    MAudioEventController controller;
    controller.setSelection({{master, context.get()}, {other, context.get()}});
    auto* offset = dynamic_cast<UFloatValue*>(controller.findValue("offset"));
    ASSERT_NE(offset, nullptr);

    // Alone: limited to the clip.
    offset->setFloat(9000.0f);
    bool error = true;
    IPtr<MCommand> alone = controller.makeEditCommand(MEventInfoController::kOffset, master, context.get(), error,
                                                      nullptr, nullptr);
    ASSERT_TRUE(alone);
    alone->execute();
    EXPECT_DOUBLE_EQ(master->getOffset(), 6000.0);

    // Across the selection: +1000 moves the other event past its clip's end, which is refused.
    offset->setFloat(7000.0f);
    error = false;
    EXPECT_FALSE(controller.makeEditCommand(MEventInfoController::kOffset, other, context.get(), error, master,
                                            context.get()));
    EXPECT_TRUE(error);
    offset->setFloat(6400.0f);
    IPtr<MCommand> moved = controller.makeEditCommand(MEventInfoController::kOffset, other, context.get(), error,
                                                      master, context.get());
    ASSERT_TRUE(moved);
    EXPECT_FALSE(error);
    moved->execute();
    EXPECT_DOUBLE_EQ(other->getOffset(), 5900.0);
}

TEST_F(AudioEventEdits, RootKeyEditGoesToTheClipAndUndoes)
{
    MAudioEvent* event = add(0.0, 1000.0, 0.0);
    clip->setRootKey(3);
    MAudioEventController controller(event, context.get());
    UValue* key = controller.findValue("rootkey");
    ASSERT_NE(key, nullptr);
    key->setValue(7);
    bool error = true;
    IPtr<MCommand> command = controller.makeEditCommand(MEventInfoController::kRootKey, event, context.get(), error,
                                                        nullptr, nullptr);
    ASSERT_TRUE(command);
    command->execute();
    EXPECT_EQ(clip->getRootKey(), 7);
    command->undo();
    EXPECT_EQ(clip->getRootKey(), 3);
}

TEST_F(AudioEventEdits, SteppingAndShowingPositions)
{
    // Steps are edits, which a project performs: the event lies on a track of one.
    IPtr<MRoot> root = MRoot::createForProject(nullptr);
    auto* audioTrack = new MAudioTrackEvent(root.get(), PConnDesc("Disk", 0), "Audio");
    ASSERT_TRUE(root->getNode()->insert(audioTrack));
    MContext rootContext(root.get());
    auto inTrack = IPtr<MContext>::adopt(new MContext(rootContext, audioTrack));
    auto* event = new MAudioEvent(clip.get());
    event->setStart(1.0);
    event->setLength(4000.0);
    ASSERT_TRUE(audioTrack->getNode()->insert(event));
    ASSERT_TRUE(event->setFadeInLength(500.0));
    ASSERT_TRUE(event->setFadeOutLength(1000.0));
    event->setSnapPoint(200.0);
    MAudioEventController controller;
    controller.setSelection({{event, inTrack.get()}});
    (void)controller.findValue("volume");
    (void)controller.findValue("tune");

    controller.stepValue("volume", 30);
    EXPECT_NEAR(PDbValue::gainToDb(event->getVolume()), 3.0, 1e-3) << "0.1 dB a step";
    controller.stepValue("tune", -5);
    EXPECT_NEAR(event->getPitchFactor(), std::exp2(-5.0 / 1200.0), 1e-9) << "a cent a step";
    EXPECT_EQ(root->getActionProcessor().countUndo(), 2);

    static std::vector<double> shown;
    shown.clear();
    EXPECT_FALSE(controller.showValuePosition(MAudioEventController::kFadeIn)) << "no transport display";
    MAudioEventController::setPositionDisplay([](double seconds) {
        shown.push_back(seconds);
        return true;
    });
    EXPECT_TRUE(controller.showValuePosition(MAudioEventController::kSnapPoint));
    EXPECT_TRUE(controller.showValuePosition(MAudioEventController::kFadeIn));
    EXPECT_TRUE(controller.showValuePosition(MAudioEventController::kFadeOut));
    EXPECT_FALSE(controller.showValuePosition(MAudioEventController::kVolume));
    MAudioEventController::setPositionDisplay(nullptr);
    ASSERT_EQ(shown.size(), 3u);
    const double start = inTrack->getEventStartSeconds(event);
    const double end = inTrack->getEventEndSeconds(event);
    EXPECT_NEAR(end - start, 4.0, 1e-9);
    EXPECT_NEAR(shown[0], start + 0.2, 1e-9) << "the snap point";
    EXPECT_NEAR(shown[1], start + 0.5, 1e-9) << "where the fade-in ends";
    EXPECT_NEAR(shown[2], end - 1.0, 1e-9) << "where the fade-out begins";

}

} // namespace audioeventedits_test
