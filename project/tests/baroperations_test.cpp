// Bar operations over a whole project: inserted, deleted and replaced bars move the music of every
// track and write the signatures; reinterpreted bars keep every note at its time in seconds; one
// undo gives back exactly the project that was there (archives compared).

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "project/gaction.h"
#include "project/gactionprocessor.h"
#include "project/mbaroperations.h"
#include "project/mcontext.h"
#include "project/mmacrocommand.h"
#include "project/mreplacecommand.h"
#include "project/msignaturetrackeditmethods.h"
#include "project/msignaturetrackevent.h"
#include "project/mtempoevent.h"
#include "project/mtempotrackevent.h"
#include "project/mtimesignatureevent.h"
#include "project/tests/coretestkit.h"
#include "project/tests/listsfixture.h"

namespace baroperations_test {
namespace {

struct Signature {
    int64_t ticks;
    int16_t numerator;
    int16_t denominator;
    bool operator==(const Signature&) const = default;
};
using Signatures = std::vector<Signature>;

std::ostream& operator<<(std::ostream& out, const Signature& signature)
{
    return out << "{" << signature.ticks << ", " << signature.numerator << "/" << signature.denominator
               << "}";
}

// A project at 120 BPM in 4/4 (960 ticks a second) with one track kept in musical time.
struct BarsProject {
    RootPtr root = makeListsRoot();
    MTrackEvent* track = addListsTrack(root->getNode(), root.get());

    explicit BarsProject(const std::vector<double>& ticks)
    {
        track->getNode()->setDomain(root->makeMusicalDomain());
        for (double position : ticks)
            addListsNote(track->getNode(), position, 240.0);
    }
    ~BarsProject() { MReplaceCommand::finishPending(); }

    MSignatureTrackEvent& signature() const
    {
        return *dynamic_cast<MSignatureTrackEvent*>(root->getSignatureTrack());
    }
    MTempoTrackEvent& tempo() const { return *dynamic_cast<MTempoTrackEvent*>(root->getTempoTrack()); }
    GActionProcessor& history() const { return root->getActionProcessor(); }

    std::vector<double> ticks() const { return startsOf(*track->getNode()); }

    std::vector<double> seconds() const
    {
        std::vector<double> out;
        const TTimeDomain domain = track->getNode()->getDomain();
        for (double position : ticks())
            out.push_back(domain.toSeconds(position));
        return out;
    }

    Signatures signatures() const
    {
        Signatures out;
        MDataNode* node = signature().getNode();
        for (int32_t i = 0; i < node->getCount(); ++i)
            if (auto* event = dynamic_cast<MTimeSignatureEvent*>(node->getAt(i)))
                out.push_back({event->getPosition(), event->getNumerator(), event->getDenominator()});
        return out;
    }

    // The contents as stored: the track's events with their domain, the tempi and the signatures
    // (a track's own length follows its content and is no part of an edit).
    std::vector<uint8_t> archive() const
    {
        std::vector<uint8_t> bytes = archiveBytes(track->getNode());
        for (CmObject* global :
             {static_cast<CmObject*>(tempo().getNode()), static_cast<CmObject*>(signature().getNode())}) {
            const std::vector<uint8_t> more = archiveBytes(global);
            bytes.insert(bytes.end(), more.begin(), more.end());
        }
        return bytes;
    }
};

// Where two archives part, for the failure message.
std::string firstDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b)
{
    size_t i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i])
        ++i;
    if (i == a.size() && i == b.size())
        return "equal";
    std::string text = "sizes " + std::to_string(a.size()) + " and " + std::to_string(b.size()) +
                       ", first difference at " + std::to_string(i) + " after \"";
    for (size_t k = i > 48 ? i - 48 : 0; k < i; ++k)
        text += (a[k] >= 32 && a[k] < 127) ? static_cast<char>(a[k]) : '.';
    return text + "\"";
}

void expectNear(const std::vector<double>& actual, const std::vector<double>& expected, double tolerance,
                const char* what)
{
    ASSERT_EQ(actual.size(), expected.size()) << what;
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(actual[i], expected[i], tolerance) << what << " #" << i;
}

} // namespace

TEST(BarOperations, InsertDeleteAndReplaceMoveEveryTrackByWholeBars)
{
    const std::vector<double> notes{0, 3840, 7680, 8000, 11520};
    struct Case {
        const char* what;
        BarsOperation::Mode mode;
        int32_t firstBar; // as shown
        int32_t count;
        int32_t numerator;
        std::vector<double> expected;
        Signatures signatures;
    };
    const Case cases[] = {
        {"two bars of 3/4 inserted at bar 5",
         BarsOperation::kInsert,
         5,
         2,
         3,
         {0, 3840, 10560, 10880, 14400},
         {{0, 4, 4}, {7680, 3, 4}, {10560, 4, 4}}},
        {"two bars deleted at bar 5", BarsOperation::kDelete, 5, 2, 4, {0, 3840, 7680}, {{0, 4, 4}}},
        {"four bars of 4/4 replaced by 3/4",
         BarsOperation::kReplace,
         1,
         4,
         3,
         {0, 3840, 5760, 6080, 9600},
         {{0, 3, 4}, {5760, 4, 4}}},
    };
    for (const Case& row : cases) {
        BarsProject project(notes);
        const std::vector<uint8_t> before = project.archive();
        ASSERT_TRUE(MBarOperations::processBars(project.root.get(), row.firstBar, row.count, row.mode,
                                                row.numerator, 4))
            << row.what;
        expectNear(project.ticks(), row.expected, 1e-6, row.what);
        EXPECT_EQ(project.signatures(), row.signatures) << row.what;
        EXPECT_NE(project.archive(), before) << row.what << ": the archive shows the edit";
        ASSERT_EQ(project.history().countUndo(), 1) << row.what << ": one undo step";
        EXPECT_STREQ(project.history().topUndo()->getDescription().getText(),
                     MBarOperations::descriptionOf(row.mode));
        project.history().undo();
        EXPECT_EQ(firstDifference(project.archive(), before), "equal") << row.what << ": undone";
        project.history().redo();
        expectNear(project.ticks(), row.expected, 1e-6, row.what);
    }
}

TEST(BarOperations, ReinterpretedBarsKeepEveryNoteInSecondsInOneUndoStep)
{
    // Bars 3 to 6 (indices 2 to 5) of 4/4 become 3/4; a 2/4 from bar 9 on keeps its bar.
    const std::vector<double> notes{960, 3840, 5000, 9600, 11000, 11520, 13000, 16000};
    BarsProject project(notes);
    project.signature().setSignatureAt(15360, 2, 4);
    const std::vector<double> seconds = project.seconds();
    const std::vector<uint8_t> before = project.archive();
    const int32_t steps = project.history().countUndo();

    ASSERT_TRUE(MBarOperations::processBars(project.root.get(), 3, 4, BarsOperation::kReinterpret, 3, 4));
    EXPECT_TRUE(project.track->getNode()->getDomain() == project.root->makeMusicalDomain())
        << "musical again";
    EXPECT_FALSE(project.track->getAttributes() &&
                 project.track->getAttributes()->hasKey(MBarOperations::kSwitchedKey));
    expectNear(project.seconds(), seconds, 1e-6, "seconds kept");
    EXPECT_EQ(project.signatures(), (Signatures{{0, 4, 4}, {3840, 3, 4}, {9600, 4, 4}, {13440, 2, 4}}));
    EXPECT_NE(project.archive(), before);
    struct Probe {
        double ticks;
        float bpm;
    };
    for (const Probe& probe : {Probe{1000, 120.0f}, Probe{3840, 90.0f}, Probe{9000, 90.0f},
                               Probe{9600, 120.0f}, Probe{14000, 120.0f}})
        EXPECT_NEAR(project.tempo().getTempoAtTicks(probe.ticks), probe.bpm, 1e-3) << probe.ticks;
    EXPECT_NEAR(project.tempo().ticksToSeconds(9600) - project.tempo().ticksToSeconds(3840), 8.0, 1e-6)
        << "each of the four bars still lasts 2 s";

    ASSERT_EQ(project.history().countUndo(), steps + 1) << "one undo step";
    EXPECT_STREQ(project.history().topUndo()->getDescription().getText(), "Reinterpret Bars");
    project.history().undo();
    EXPECT_EQ(firstDifference(project.archive(), before), "equal")
        << "ticks, signatures, tempi and the track's domain as they were";
    EXPECT_EQ(project.ticks(), notes);
    project.history().redo();
    expectNear(project.seconds(), seconds, 1e-6, "redone");
    EXPECT_TRUE(project.track->getNode()->getDomain() == project.root->makeMusicalDomain())
        << "redone: musical";
    EXPECT_EQ(project.signatures(), (Signatures{{0, 4, 4}, {3840, 3, 4}, {9600, 4, 4}, {13440, 2, 4}}));
}

TEST(BarOperations, ReinterpretScalesTempoChangesInsideTheBars)
{
    // 100 BPM from bar 3 on: after the bars, the music runs at 100 again.
    BarsProject project({960, 4800, 8000, 12000});
    ASSERT_TRUE(project.tempo().setTempoAt(3840, 100.0f, MTempoEvent::kJump));
    const std::vector<double> seconds = project.seconds();
    ASSERT_TRUE(MBarOperations::processBars(project.root.get(), 2, 2, BarsOperation::kReinterpret, 6, 8));
    expectNear(project.seconds(), seconds, 1e-6, "seconds kept");
    EXPECT_NEAR(project.tempo().getTempoAtTicks(2000), 90.0f, 1e-3);
    EXPECT_NEAR(project.tempo().getTempoAtTicks(3500), 75.0f, 1e-3);
    EXPECT_NEAR(project.tempo().getTempoAtTicks(7000), 100.0f, 1e-3) << "the tempo of the old end resumes";
}

TEST(BarOperations, BadValuesChangeNothing)
{
    struct Case {
        const char* what;
        int32_t firstBar;
        int32_t count;
        int32_t numerator;
        int32_t denominator;
        int32_t barOffset;
    };
    const Case cases[] = {
        {"no bars", 1, 0, 4, 4, 0},
        {"more than 500 bars", 1, 501, 4, 4, 0},
        {"before the project start", 0, 1, 4, 4, 0},
        {"before the start with an offset", 3, 1, 4, 4, 3},
        {"no numerator", 1, 1, 0, 4, 0},
        {"no denominator", 1, 1, 3, 0, 0},
    };
    for (BarsOperation::Mode mode :
         {BarsOperation::kInsert, BarsOperation::kReplace, BarsOperation::kReinterpret})
        for (const Case& row : cases) {
            BarsProject project({0, 3840});
            const std::vector<uint8_t> before = project.archive();
            EXPECT_FALSE(MBarOperations::processBars(project.root.get(), row.firstBar, row.count, mode,
                                                     row.numerator, row.denominator, row.barOffset))
                << row.what << " in mode " << mode;
            EXPECT_EQ(project.history().countUndo(), 0) << row.what;
            EXPECT_EQ(firstDifference(project.archive(), before), "equal") << row.what;
        }
    EXPECT_FALSE(MBarOperations::processBars(nullptr, 1, 1, BarsOperation::kInsert, 4, 4));
    BarsProject offset({0, 3840, 7680});
    ASSERT_TRUE(MBarOperations::processBars(offset.root.get(), 0, 1, BarsOperation::kDelete, 4, 4, -2))
        << "with a bar offset of -2 bar 0 is the second bar";
    EXPECT_EQ(offset.ticks(), (std::vector<double>{0, 1920, 5760}));
}

namespace {

int32_t s_asked = 0;
int32_t s_run = 0;
bool s_canAct = false;

bool fakeDialog(CmObject* unit, bool check)
{
    (void)unit;
    (check ? s_asked : s_run) += 1;
    return s_canAct;
}

} // namespace

TEST(BarOperations, InsertBarsReachesTheInstalledDialog)
{
    MSignatureTrackEditMethods& methods = MSignatureTrackEditMethods::instance();
    GAction insertBars("Edit", "Insert Bars");
    GAction other("Edit", "Process Tempo");
    MBarOperations::installDialogHook(nullptr);
    EXPECT_EQ(methods.interpretAction(nullptr, &insertBars, 1), MBarOperations::kHandledAnswer)
        << "no window";
    EXPECT_EQ(methods.interpretAction(nullptr, &insertBars, 0), MBarOperations::kHandledAnswer);
    MBarOperations::installDialogHook(fakeDialog);
    s_canAct = true;
    EXPECT_EQ(methods.interpretAction(nullptr, &insertBars, 1), MBarOperations::kCanActAnswer);
    s_canAct = false;
    EXPECT_EQ(methods.interpretAction(nullptr, &insertBars, 1), MBarOperations::kHandledAnswer);
    EXPECT_EQ(methods.interpretAction(nullptr, &insertBars, 0), MBarOperations::kHandledAnswer);
    EXPECT_EQ(methods.interpretAction(nullptr, &other, 0), 0);
    EXPECT_EQ(methods.interpretAction(nullptr, nullptr, 0), 0);
    EXPECT_EQ(s_asked, 2);
    EXPECT_EQ(s_run, 1);
    MBarOperations::installDialogHook(nullptr);
}

} // namespace baroperations_test
