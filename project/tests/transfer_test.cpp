// Transfer matrices and their rows (merging, shifting, splitting by time domain), and copying a
// time range of a whole project and pasting it back: one to one, by class and name, and with only
// selected targets.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "foundation/object/cmclassinfo.h"
#include "project/gactionprocessor.h"
#include "project/meditcontext.h"
#include "project/meditmethods.h"
#include "project/mmacrocommand.h"
#include "project/mprojectrange.h"
#include "project/mreplacecommand.h"
#include "project/mtransfermatrix.h"
#include "project/mtransfertrack.h"
#include "project/mvirtualgroupcommands.h"
#include "project/mvirtualgroupevent.h"
#include "project/tests/listsfixture.h"

// Edit methods that take notes: the base kind takes nothing.
class TransferNoteMethods : public MEditMethods {
public:
    bool acceptsEvent(MEvent* event, MContext& context) override
    {
        (void)context;
        return dynamic_cast<ListsNote*>(event) != nullptr;
    }
};

TransferNoteMethods& transferNoteMethods()
{
    static TransferNoteMethods methods;
    return methods;
}

// Two kinds of note track, for pairing by class.
class TransferNoteTrack : public MTrackEvent {
    CM_DECLARE_CLASS(TransferNoteTrack, MTrackEvent)
public:
    TransferNoteTrack() = default;
    explicit TransferNoteTrack(MDataNode* node) : MTrackEvent(node) {}
    TransferNoteTrack(const TransferNoteTrack& other) = default;
    MEditMethods* editMethods() const override { return &transferNoteMethods(); }
};

class TransferOtherTrack : public MTrackEvent {
    CM_DECLARE_CLASS(TransferOtherTrack, MTrackEvent)
public:
    TransferOtherTrack() = default;
    explicit TransferOtherTrack(MDataNode* node) : MTrackEvent(node) {}
    TransferOtherTrack(const TransferOtherTrack& other) = default;
    MEditMethods* editMethods() const override { return &transferNoteMethods(); }
};

CM_REGISTER_CLASS(TransferNoteTrack, 0)
CM_REGISTER_CLASS(TransferOtherTrack, 0)

namespace transfer_test {
namespace {

using Orvantide::IPtr;
using Starts = std::vector<double>;

IPtr<MTransferTrack> rowWith(const Starts& starts, const TTimeDomain& domain = TTimeDomain())
{
    auto row = IPtr<MTransferTrack>::adopt(new MTransferTrack);
    row->setDomain(domain);
    for (double start : starts) {
        auto note = IPtr<ListsNote>::adopt(new ListsNote(start, 0.25));
        row->addEvent(note.get());
    }
    return row;
}

Starts startsOf(const MTransferTrack& row)
{
    Starts out;
    for (const auto& event : row.getEvents())
        out.push_back(event->getStart());
    return out;
}

// A named track of seconds holding notes given by their starts.
MTrackEvent* addTrack(MRoot* root, const char* name, const Starts& starts, bool other = false)
{
    auto* content = new MListNode("Track");
    MTrackEvent* track = other ? static_cast<MTrackEvent*>(new TransferOtherTrack(content))
                               : static_cast<MTrackEvent*>(new TransferNoteTrack(content));
    content->releaseReference();
    content->setRoot(root);
    track->setName(name);
    (void)root->getNode()->insert(track);
    for (double start : starts)
        addListsNote(track->getNode(), start, 0.5);
    return track;
}

Starts notesOf(MTrackEvent* track)
{
    Starts out;
    MDataNode* node = track->getNode();
    for (int32_t i = 0; i < node->getCount(); ++i)
        out.push_back(node->getAt(i)->getStart());
    return out;
}

MTrackEvent* trackNamed(MRoot* root, const char* name)
{
    MDataNode* tracks = root->getNode();
    for (int32_t i = 0; i < tracks->getCount(); ++i)
        if (auto* track = dynamic_cast<MTrackEvent*>(tracks->getAt(i));
            track && track->getName() && std::string(track->getName()) == name)
            return track;
    return nullptr;
}

bool paste(MRoot* root, MTransferMatrix* matrix, double position, int32_t flags)
{
    auto macro = IPtr<MMacroCommand>::adopt(new MMacroCommand);
    if (!MProjectRange::pasteProjectRange(root, macro.get(), matrix, position, flags, 0))
        return false;
    const bool performed = macro->performUnlessEmpty("Paste", root);
    MReplaceCommand::finishPending();
    return performed;
}

} // namespace

TEST(TransferRows, MergeMovesEventsUnlessTheSpansInterleave)
{
    RootPtr root = makeListsRoot();
    struct Case {
        const char* what;
        Starts mine;
        Starts theirs;
        bool musicalTheirs;
        bool merged;
        Starts expected;
    };
    const Case cases[] = {
        {"into an empty row", {}, {3, 4}, false, true, {3, 4}},
        {"an empty row", {1, 2}, {}, false, true, {1, 2}},
        {"later rows go after", {1, 2}, {3, 4}, false, true, {1, 2, 3, 4}},
        {"earlier rows go before", {3, 4}, {1, 2}, false, true, {1, 2, 3, 4}},
        {"interleaved spans are refused", {1, 3}, {2, 4}, false, false, {1, 3}},
        {"another domain is refused", {1}, {2}, true, false, {1}},
    };
    for (const Case& row : cases) {
        IPtr<MTransferTrack> mine = rowWith(row.mine);
        IPtr<MTransferTrack> theirs =
            rowWith(row.theirs, row.musicalTheirs ? root->makeMusicalDomain() : TTimeDomain());
        EXPECT_EQ(mine->merge(theirs.get()), row.merged) << row.what;
        EXPECT_EQ(startsOf(*mine), row.expected) << row.what;
        EXPECT_EQ(theirs->getEvents().empty(), row.merged) << row.what << ": moved, not copied";
    }

    // Automation rows merge pair by pair; folders merge their sub-rows and only with folders.
    IPtr<MTransferTrack> withAutomation = rowWith({1});
    IPtr<MTransferTrack> otherAutomation = rowWith({5});
    auto first = IPtr<MTransferAutoTrack>::adopt(new MTransferAutoTrack(rowWith({0.5}).get(), 7, "Volume"));
    auto second = IPtr<MTransferAutoTrack>::adopt(new MTransferAutoTrack(rowWith({5.5}).get(), 7, "Volume"));
    withAutomation->addAutomation(first.get());
    otherAutomation->addAutomation(second.get());
    ASSERT_TRUE(withAutomation->merge(otherAutomation.get()));
    EXPECT_EQ(startsOf(*first->getRow()), (Starts{0.5, 5.5}));

    auto folder = IPtr<MTransferFolder>::adopt(new MTransferFolder);
    auto otherFolder = IPtr<MTransferFolder>::adopt(new MTransferFolder);
    IPtr<MTransferTrack> sub = rowWith({1});
    folder->addSubTrack(sub.get());
    otherFolder->addSubTrack(rowWith({2}).get());
    EXPECT_FALSE(folder->merge(rowWith({3}).get())) << "a folder merges only with a folder";
    ASSERT_TRUE(folder->merge(otherFolder.get()));
    EXPECT_EQ(startsOf(*sub), (Starts{1, 2}));
}

TEST(TransferRows, ShiftMovesLinearRowsBySecondsAndMusicalRowsByTicks)
{
    RootPtr root = makeListsRoot();
    IPtr<MTransferTrack> linear = rowWith({1, 2});
    IPtr<MTransferTrack> musical = rowWith({480}, root->makeMusicalDomain());
    auto automation = IPtr<MTransferAutoTrack>::adopt(new MTransferAutoTrack(rowWith({0}).get(), 1, "Pan"));
    linear->addAutomation(automation.get());
    auto folder = IPtr<MTransferFolder>::adopt(new MTransferFolder);
    folder->addSubTrack(musical.get());
    ASSERT_TRUE(linear->shift(2.0, 960.0));
    ASSERT_TRUE(folder->shift(2.0, 960.0));
    EXPECT_EQ(startsOf(*linear), (Starts{3, 4}));
    EXPECT_EQ(startsOf(*automation->getRow()), (Starts{2})) << "automation follows";
    EXPECT_EQ(startsOf(*musical), (Starts{1440})) << "through the folder";
}

TEST(TransferMatrix, SplitByDomainKindSortsRowsAndFolders)
{
    RootPtr root = makeListsRoot();
    const TTimeDomain musical = root->makeMusicalDomain();
    MTransferMatrix matrix;
    matrix.setRange(1.0, 3.0, nullptr);
    (void)matrix.addVirtualGroup("Group");
    IPtr<MTransferTrack> linearRow = rowWith({1});
    IPtr<MTransferTrack> musicalRow = rowWith({480}, musical);
    auto mixed = IPtr<MTransferFolder>::adopt(new MTransferFolder);
    mixed->setName("Mixed");
    IPtr<MTransferTrack> mixedMusical = rowWith({960}, musical);
    IPtr<MTransferTrack> mixedLinear = rowWith({2});
    mixed->addSubTrack(mixedMusical.get());
    mixed->addSubTrack(mixedLinear.get());
    auto musicalOnly = IPtr<MTransferFolder>::adopt(new MTransferFolder);
    musicalOnly->addSubTrack(rowWith({0}, musical).get());
    for (MTransferTrack* row : {linearRow.get(), static_cast<MTransferTrack*>(mixed.get()), musicalRow.get(),
                                static_cast<MTransferTrack*>(musicalOnly.get())})
        matrix.addTrack(row);

    MTransferMatrix linearHalf;
    MTransferMatrix musicalHalf;
    ASSERT_TRUE(matrix.splitByDomainKind(&linearHalf, &musicalHalf));
    EXPECT_EQ(matrix.countTracks(), 0);
    ASSERT_EQ(linearHalf.countTracks(), 2) << "the linear row and the mixed folder's linear half";
    EXPECT_EQ(linearHalf.getTrack(0), linearRow.get());
    auto* linearFolder = dynamic_cast<MTransferFolder*>(linearHalf.getTrack(1));
    ASSERT_NE(linearFolder, nullptr);
    EXPECT_EQ(linearFolder->getName(), "Mixed");
    ASSERT_EQ(linearFolder->getSubTracks().size(), 1u);
    EXPECT_EQ(linearFolder->getSubTracks()[0].get(), mixedLinear.get());
    EXPECT_FALSE(linearFolder->getDomain().isMusical());
    ASSERT_EQ(musicalHalf.countTracks(), 3) << "the mixed folder's musical half, the row, the musical folder";
    EXPECT_TRUE(musicalHalf.getTrack(0)->isFolder());
    EXPECT_EQ(musicalHalf.getTrack(1), musicalRow.get());
    for (MTransferMatrix* half : {&linearHalf, &musicalHalf}) {
        EXPECT_EQ(half->countVirtualGroups(), 1);
        EXPECT_DOUBLE_EQ(half->getRange().seconds.getStart(), 1.0);
        EXPECT_DOUBLE_EQ(half->getRange().seconds.getEnd(), 3.0);
    }

    MTransferMatrix onlyMusical;
    onlyMusical.setRange(0.0, 2.0, nullptr);
    (void)onlyMusical.addVirtualGroup("G");
    onlyMusical.addTrack(rowWith({0}, musical).get());
    MTransferMatrix noLinear;
    MTransferMatrix allMusical;
    ASSERT_TRUE(onlyMusical.splitByDomainKind(&noLinear, &allMusical));
    EXPECT_EQ(noLinear.countTracks(), 0);
    EXPECT_EQ(noLinear.countVirtualGroups(), 1) << "the range and the groups all the same";
    EXPECT_DOUBLE_EQ(noLinear.getRange().seconds.getEnd(), 2.0);
    EXPECT_FALSE(onlyMusical.splitByDomainKind(&onlyMusical, &allMusical));
}

TEST(TransferMatrix, LookupsCopiesAndCarriedObjects)
{
    MTransferMatrix matrix;
    EXPECT_EQ(matrix.firstSourceIndex(), -1);
    EXPECT_EQ(matrix.findTrackByClass(nullptr), nullptr);
    IPtr<MTransferTrack> plain = rowWith({1});
    plain->setSourceIndex(4);
    auto folder = IPtr<MTransferFolder>::adopt(new MTransferFolder);
    IPtr<MTransferTrack> inside = rowWith({2});
    folder->addSubTrack(inside.get());
    matrix.addTrack(plain.get());
    matrix.addTrack(folder.get());
    EXPECT_EQ(matrix.firstSourceIndex(), 4);
    EXPECT_EQ(matrix.findTrackByClass(nullptr), plain.get());
    EXPECT_EQ(matrix.findTrackByClass("MAudioTrack"), nullptr);
    std::vector<MTransferTrack*> rows;
    ASSERT_TRUE(matrix.collectTracks(rows));
    EXPECT_EQ(rows, (std::vector<MTransferTrack*>{plain.get(), inside.get()}))
        << "folders are descended into";

    auto media = IPtr<MRange>::adopt(new MRange(0, 1));
    matrix.addCarried(1, media.get());
    matrix.addCarried(3, media.get());
    matrix.insertCarriedAfter(2, media.get(), 1);
    matrix.insertCarriedAfter(9, media.get(), 42);
    std::vector<int64_t> keys;
    for (const auto& entry : matrix.getCarried())
        keys.push_back(entry.key);
    EXPECT_EQ(keys, (std::vector<int64_t>{1, 2, 3, 9}));
    EXPECT_TRUE(matrix.removeCarried(3));
    EXPECT_FALSE(matrix.removeCarried(3));

    MTransferMatrix other;
    EXPECT_TRUE(matrix.moveTrackTo(plain.get(), &other));
    EXPECT_FALSE(matrix.moveTrackTo(plain.get(), &other)) << "no longer here";
    EXPECT_EQ(other.getTrack(0), plain.get());

    auto copy = IPtr<CmObject>::adopt(other.clone());
    auto* copied = dynamic_cast<MTransferMatrix*>(copy.get());
    ASSERT_NE(copied, nullptr);
    ASSERT_EQ(copied->countTracks(), 1);
    EXPECT_NE(copied->getTrack(0), plain.get());
    EXPECT_EQ(copied->getTrack(0)->getSourceIndex(), 4);
    EXPECT_TRUE(copied->getTrack(0)->getEvents().empty()) << "a row copy keeps the identity, not the events";
    EXPECT_EQ(copied->getTrack(0)->getSource(), nullptr);
}

namespace {

// A note that snaps somewhere inside itself, as audio events do at their snap point.
class TransferSnapNote : public ListsNote {
public:
    TransferSnapNote(double start, double snap) : ListsNote(start, 1.0), m_snap(snap) {}
    double getSnapOffset() const override { return m_snap; }

private:
    double m_snap;
};

void addSnapNote(MTransferTrack& row, double start, double snap)
{
    auto note = IPtr<TransferSnapNote>::adopt(new TransferSnapNote(start, snap));
    row.addEvent(note.get());
}

} // namespace

TEST(TransferMatrix, AlignmentPutsTheFirstSnapPointOnThePastePosition)
{
    RootPtr root = makeListsRoot();
    MContext context(root.get());
    struct Case {
        const char* what;
        bool musical;
        double snap;
        double secondsStart; // expected
        double ticksStart;   // expected; negative: follows the seconds
    };
    // Pair at 10 s (9600 ticks at the root's 120 BPM), 4 s long; the deciding event starts 0.5 s or 480
    // ticks in.
    const Case cases[] = {
        {"linear: moved by the snap offset in seconds", false, 0.25, 9.75, -1},
        {"musical: moved by the snap offset in ticks", true, 96, -1, 9504},
        {"no snap point: unchanged", false, 0.0, 10.0, -1},
    };
    for (const Case& row : cases) {
        MTransferMatrix matrix;
        IPtr<MTransferTrack> plain = rowWith({1});
        IPtr<MTransferTrack> snapping =
            row.musical ? rowWith({}, root->makeMusicalDomain()) : rowWith({});
        addSnapNote(*snapping, row.musical ? 480 : 0.5, row.snap);
        matrix.addTrack(plain.get());
        matrix.addTrack(snapping.get());
        MRangePair pair;
        pair.setRangePair(10.0, 14.0, &context);
        matrix.alignToSnapPoint(pair, &context);
        const double seconds = row.secondsStart >= 0 ? row.secondsStart : context.ticksToSeconds(row.ticksStart);
        const double ticks = row.ticksStart >= 0 ? row.ticksStart : context.secondsToTicks(row.secondsStart);
        EXPECT_NEAR(pair.seconds.getStart(), seconds, 1e-9) << row.what;
        EXPECT_NEAR(pair.seconds.getEnd() - pair.seconds.getStart(), 4.0, 1e-9) << row.what << ": length kept";
        EXPECT_NEAR(pair.ticks.getStart(), ticks, 1e-6) << row.what;
    }
    MTransferMatrix empty;
    MRangePair pair;
    pair.setRangePair(1.0, 2.0, nullptr);
    empty.alignToSnapPoint(pair, &context);
    EXPECT_EQ(pair.seconds.getStart(), 1.0) << "no rows: unchanged";
}

TEST(ProjectRange, CopiesEveryTrackAndPastesOneToOne)
{
    RootPtr root = makeListsRoot();
    MTrackEvent* bass = addTrack(root.get(), "Bass", {1, 3, 6});
    MTrackEvent* drums = addTrack(root.get(), "Drums", {2});
    IPtr<MTransferMatrix> matrix = MProjectRange::copyProjectRange(root.get(), 0.0, 4.0, 0, 0);
    ASSERT_TRUE(matrix);
    EXPECT_TRUE(matrix->getFlags() & MTransferMatrix::kWholeProject);
    std::vector<CmObject*> globals;
    root->collectGlobalTracks(globals);
    ASSERT_EQ(matrix->countTracks(), static_cast<int32_t>(globals.size()) + 2) << "one row per track";
    for (int32_t i = 0; i < matrix->countTracks(); ++i)
        EXPECT_EQ(matrix->getTrack(i)->getSourceIndex(), i);

    ASSERT_TRUE(paste(root.get(), matrix.get(), 10.0, 0));
    EXPECT_EQ(notesOf(bass), (Starts{1, 3, 6, 11, 13}));
    EXPECT_EQ(notesOf(drums), (Starts{2, 12}));
    EXPECT_EQ(root->getNode()->getCount(), 2) << "no track made";
    root->getActionProcessor().undo();
    EXPECT_EQ(notesOf(bass), (Starts{1, 3, 6}));

    RootPtr empty = makeListsRoot();
    IPtr<MTransferMatrix> globalsOnly = MProjectRange::copyProjectRange(empty.get(), 0.0, 1.0, 0, 0);
    ASSERT_TRUE(globalsOnly) << "the global tracks give rows of their own, empty or not";
    EXPECT_EQ(globalsOnly->countTracks(), static_cast<int32_t>(globals.size()));
    EXPECT_FALSE(MProjectRange::copyProjectRange(root.get(), 0.0, std::nan(""), 0, 0));
    EXPECT_FALSE(MProjectRange::pasteProjectRange(root.get(), nullptr, matrix.get(), 0.0, 0, 0));
}

TEST(ProjectRange, CopiedVirtualGroupsComeBackAsNewGroupsOfThePastedEvents)
{
    RootPtr root = makeListsRoot();
    MTrackEvent* bass = addTrack(root.get(), "Bass", {1, 3});
    MTrackEvent* drums = addTrack(root.get(), "Drums", {2});
    MEvent* bassNote = bass->getNode()->getAt(0);
    MEvent* drumNote = drums->getNode()->getAt(0);
    auto create = IPtr<MVGroupCreateCommand>::adopt(new MVGroupCreateCommand(root.get(), "Riff"));
    create->addObject(bassNote);
    create->addObject(drumNote);
    create->execute();
    MVirtualGroupEvent* riff = root->findVirtualGroup(bassNote);
    ASSERT_NE(riff, nullptr);

    IPtr<MTransferMatrix> matrix = MProjectRange::copyProjectRange(root.get(), 0.0, 4.0, 0, 0);
    ASSERT_TRUE(matrix);
    ASSERT_EQ(matrix->countVirtualGroups(), 1);
    MVirtualGroupEvent* copied = matrix->findVirtualGroupNamed("Riff");
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(copied->getNode()->getCount(), 2) << "both copied members";

    ASSERT_TRUE(paste(root.get(), matrix.get(), 10.0, 0));
    ASSERT_EQ(notesOf(bass), (Starts{1, 3, 11, 13}));
    ASSERT_EQ(notesOf(drums), (Starts{2, 12}));
    const auto pastedGroup = [&] {
        MVirtualGroupEvent* group = root->findVirtualGroup(bass->getNode()->getAt(2));
        EXPECT_EQ(root->findVirtualGroup(bass->getNode()->getAt(3)), nullptr) << "a plain note stays plain";
        return group && group == root->findVirtualGroup(drums->getNode()->getAt(1)) ? group : nullptr;
    };
    MVirtualGroupEvent* pasted = pastedGroup();
    ASSERT_NE(pasted, nullptr) << "the pasted members form one group";
    EXPECT_NE(pasted, riff);
    EXPECT_STREQ(pasted->getName(), "Riff");
    EXPECT_EQ(root->findVirtualGroup(bassNote), riff) << "the original group keeps its members";

    root->getActionProcessor().undo();
    EXPECT_EQ(notesOf(bass), (Starts{1, 3}));
    EXPECT_EQ(root->findVirtualGroup(bassNote), riff);
    root->getActionProcessor().redo();
    MReplaceCommand::finishPending();
    ASSERT_EQ(notesOf(bass), (Starts{1, 3, 11, 13}));
    EXPECT_NE(pastedGroup(), nullptr) << "redo lists the group again";

    // Without the matrix as copy state, rows carry no groups.
    MContext rootContext(root.get());
    MContext context(rootContext, bass);
    IPtr<MTransferTrack> row = context.getEditMethods()->copyRange(context, 0.0, 2.0, 0, 0);
    ASSERT_TRUE(row);
    ASSERT_EQ(row->getEvents().size(), 1u);
    EXPECT_FALSE(row->getEvents().front()->hasFlag(MEvent::kVirtualGroupMember));
    root->getActionProcessor().undo();
    create->undo();
}

TEST(ProjectRange, PastesByClassAndNameAndMakesMissingTracks)
{
    RootPtr source = makeListsRoot();
    (void)addTrack(source.get(), "Bass", {1});
    (void)addTrack(source.get(), "Drums", {2});
    (void)addTrack(source.get(), "Keys", {3}, true);
    IPtr<MTransferMatrix> matrix = MProjectRange::copyProjectRange(source.get(), 0.0, 4.0, 0, 0);
    ASSERT_TRUE(matrix);

    struct Case {
        const char* what;
        int32_t flags;
        bool selectDrums;
        Starts drums;
        Starts bass;
        int32_t tracksAfter;
    };
    const Case cases[] = {
        {"by name, the other class made", 0, false, {12}, {11}, 4},
        {"selected only: no track made, only the selected one pasted",
         MProjectRange::kSelectedOnly,
         true,
         {12},
         {},
         3},
        {"selected only, nothing selected", MProjectRange::kSelectedOnly, false, {}, {}, 3},
    };
    for (const Case& row : cases) {
        RootPtr target = makeListsRoot();
        MTrackEvent* drums = addTrack(target.get(), "Drums", {});
        MTrackEvent* bass = addTrack(target.get(), "Bass", {});
        (void)addTrack(target.get(), "Spare", {});
        drums->changeFlags(MEvent::kSelected, row.selectDrums);
        (void)paste(target.get(), matrix.get(), 10.0, row.flags);
        EXPECT_EQ(notesOf(drums), row.drums) << row.what;
        EXPECT_EQ(notesOf(bass), row.bass) << row.what;
        EXPECT_EQ(target->getNode()->getCount(), row.tracksAfter) << row.what;
        if (row.tracksAfter == 4) {
            MTrackEvent* keys = trackNamed(target.get(), "Keys");
            ASSERT_NE(keys, nullptr) << row.what;
            EXPECT_TRUE(keys->isClass(TransferOtherTrack::kClassName));
            EXPECT_EQ(notesOf(keys), (Starts{13}));
        }
    }

    // Two rows of one class and name go to two different tracks.
    RootPtr twice = makeListsRoot();
    (void)addTrack(twice.get(), "Bass", {1});
    (void)addTrack(twice.get(), "Bass", {2});
    IPtr<MTransferMatrix> pair = MProjectRange::copyProjectRange(twice.get(), 0.0, 4.0, 0, 0);
    RootPtr into = makeListsRoot();
    MTrackEvent* one = addTrack(into.get(), "Bass", {});
    MTrackEvent* two = addTrack(into.get(), "Bass", {});
    (void)addTrack(into.get(), "Other", {}, true);
    ASSERT_TRUE(paste(into.get(), pair.get(), 0.0, 0));
    EXPECT_EQ(notesOf(one), (Starts{1}));
    EXPECT_EQ(notesOf(two), (Starts{2}));
}

TEST(ProjectRange, ContextPathsAddressObjectsFromTheRoot)
{
    RootPtr root = makeListsRoot();
    MTrackEvent* track = addListsTrack(root->getNode(), root.get());
    MPartEvent* part = addListsPart(track->getNode(), 2.0, 4.0);
    IPtr<MEditContext> path = MProjectRange::makeContextPath(root.get(), part);
    ASSERT_TRUE(path);
    EXPECT_EQ(path->getEvent(), part);
    EXPECT_EQ(path->getRoot(), root.get());
    ASSERT_NE(path->getParent(), nullptr);
    EXPECT_EQ(path->getParent()->getEvent(), track);
    EXPECT_EQ(MProjectRange::makeContextPath(root.get(), part).get(), path.get())
        << "a live context is handed out again";

    std::vector<CmObject*> globals;
    root->collectGlobalTracks(globals);
    auto* tempo = dynamic_cast<MEvent*>(globals.front());
    IPtr<MEditContext> global = MProjectRange::makeContextPath(root.get(), tempo);
    ASSERT_TRUE(global);
    EXPECT_EQ(global->getEvent(), tempo);

    ListsNote* note = addListsNote(part->getNode(), 0.5);
    EXPECT_FALSE(MProjectRange::makeContextPath(root.get(), note)) << "no content";
    auto loose = IPtr<MPartEvent>::adopt(new MPartEvent(nullptr));
    EXPECT_FALSE(MProjectRange::makeContextPath(root.get(), loose.get()));
    EXPECT_FALSE(MProjectRange::makeContextPath(root.get(), nullptr));
}

} // namespace transfer_test
