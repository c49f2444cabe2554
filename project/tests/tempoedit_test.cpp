// The three in-place commands of the tempo and signature tracks: executing swaps the value with the
// event's, so undo is a second execution; tempos below 1 BPM clamp; a signature change moves the
// later signatures by whole bars and the tempo map follows a tempo change.

#include <gtest/gtest.h>

#include <vector>

#include "project/maccessor.h"
#include "project/msettempocommand.h"
#include "project/msignaturecommand.h"
#include "project/msignaturetrackevent.h"
#include "project/msignaturetracknode.h"
#include "project/mtempoevent.h"
#include "project/mtempotrackevent.h"
#include "project/mtempotracknode.h"
#include "project/mtempotypecommand.h"
#include "project/mtimesignatureevent.h"

namespace tempoedit_test {
namespace {

using Orvantide::IPtr;

MTempoEvent* firstTempo(const MTempoTrackEvent& track)
{
    const auto accessor = track.getTempoNode()->newAccessor(MLockMode::kRead);
    return castTo<MTempoEvent>(accessor->getAt(0));
}

std::vector<int64_t> signaturePositions(MSignatureTrackEvent& track)
{
    std::vector<int64_t> positions;
    const auto accessor = track.getSignatureNode()->newAccessor(MLockMode::kRead);
    for (int32_t i = 0; i < accessor->count(); ++i)
        positions.push_back(castTo<MTimeSignatureEvent>(accessor->getAt(i))->getPosition());
    return positions;
}

} // namespace

TEST(TempoCommands, ExecutingTwiceRestoresAndTheMapFollows)
{
    struct Case {
        float requested;
        float applied;
    };
    for (const Case& row : {Case{90.0f, 90.0f}, Case{0.25f, 1.0f}}) {
        auto track = IPtr<MTempoTrackEvent>::adopt(new MTempoTrackEvent(120.0f));
        MTempoEvent* event = firstTempo(*track);
        auto command = IPtr<MSetTempoCommand>::adopt(new MSetTempoCommand(event, track->getTempoNode(), row.requested));
        command->execute();
        EXPECT_FLOAT_EQ(event->getTempo(), row.applied);
        EXPECT_NEAR(track->ticksToSeconds(480.0 * row.applied), 60.0, 1e-4) << "the map is recalculated";
        command->execute();
        EXPECT_FLOAT_EQ(event->getTempo(), 120.0f);
        EXPECT_NEAR(track->ticksToSeconds(960.0), 1.0, 1e-9);
    }
    auto track = IPtr<MTempoTrackEvent>::adopt(new MTempoTrackEvent(120.0f));
    MTempoEvent* event = firstTempo(*track);
    const int32_t type = event->getType();
    auto command = IPtr<MTempoTypeCommand>::adopt(new MTempoTypeCommand(event, track->getTempoNode(), 1 - type));
    command->execute();
    EXPECT_EQ(event->getType(), 1 - type);
    command->execute();
    EXPECT_EQ(event->getType(), type);
    auto later = IPtr<MSetTempoCommand>::adopt(new MSetTempoCommand(event, track->getTempoNode(), 100.0f));
    EXPECT_TRUE(later->uniteWith(IPtr<MSetTempoCommand>::adopt(new MSetTempoCommand(event, track->getTempoNode(), 99.0f)).get()));
}

TEST(SignatureCommand, AChangeMovesLaterSignaturesByWholeBarsAndBack)
{
    auto track = IPtr<MSignatureTrackEvent>::adopt(new MSignatureTrackEvent(4, 4));
    track->setSignatureAt(7680, 4, 4);
    ASSERT_EQ(signaturePositions(*track), (std::vector<int64_t>{0, 7680}));
    MTimeSignatureEvent* first = nullptr;
    {
        const auto accessor = track->getSignatureNode()->newAccessor(MLockMode::kRead);
        first = castTo<MTimeSignatureEvent>(accessor->getAt(0));
    }
    SignatureSubdivision subdivision;
    subdivision.subNumerator1 = 2;
    auto command = IPtr<MTimeSignatureCommand>::adopt(
        new MTimeSignatureCommand(first, track->getSignatureNode(), 3, 4, &subdivision));
    command->execute();
    EXPECT_EQ(signaturePositions(*track), (std::vector<int64_t>{0, 5760})) << "four bars of 1440";
    EXPECT_EQ(first->getNumerator(), 3);
    EXPECT_EQ(first->getSubdivision().subNumerator1, 2);
    command->execute();
    EXPECT_EQ(signaturePositions(*track), (std::vector<int64_t>{0, 7680}));
    EXPECT_EQ(first->getNumerator(), 4);
    EXPECT_EQ(first->getSubdivision().subNumerator1, 0);

    // Without a node to lock nothing happens and nothing is recorded.
    auto orphan = IPtr<MTimeSignatureCommand>::adopt(new MTimeSignatureCommand(first, nullptr, 3, 4));
    orphan->execute();
    EXPECT_FALSE(orphan->hasFlag(MCommand::kUndoable));
    EXPECT_EQ(first->getNumerator(), 4);
}

} // namespace tempoedit_test
