// The transpose track and player: the octave fold, event lengths, the set-transposition command
// and its uniting, the bound option in both stored forms and from the defaults, hostile stored
// events, the transpositions answered to players, the project root key, and which changes make
// the transposed tracks prepare again.

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "foundation/archive/fattributes.h"
#include "foundation/archive/fattributesxmlarchive.h"
#include "foundation/archive/fobjectarchive.h"
#include "foundation/message/fmessage.h"
#include "foundation/object/fhostclasses.h"
#include "foundation/settings/fdefaultpool.h"
#include "foundation/settings/fdefaults.h"
#include "foundation/stream/fmemorystream.h"
#include "platform/clock.h"
#include "project/gactionprocessor.h"
#include "project/mcommandpreparer.h"
#include "project/mcontext.h"
#include "project/mroot.h"
#include "project/mtransposeplayer.h"
#include "project/mtransposetrack.h"
#include "project/tests/coretestkit.h"
#include "transport/time/ttimedomain.h"

namespace transpose_test {
namespace {

using Orvantide::IPtr;
using TransposeTrackPtr = IPtr<MTransposeTrackEvent>;

constexpr int64_t kMs = 1'000'000;

// A track of a kind that transposes, counting how often it is told to prepare again.
class CountingTrack : public MTrackEvent {
public:
    explicit CountingTrack(const char* kind) : m_kind(kind) {}
    bool answersType(const char* name) const override { return name && std::strcmp(name, m_kind) == 0; }
    void updateTrack() override { ++updates; }
    int32_t updates = 0;

private:
    const char* m_kind;
};

void setUseBounding(int64_t value)
{
    FDefaults* settings =
        FDefaultPool::global().getDefaults(MTransposeTrackEvent::kSettingsName, 0, true);
    ASSERT_NE(settings, nullptr);
    (void)settings->setInt64(MTransposeTrackEvent::kUseBoundingKey, value);
}

MTransposeEvent* addTransposition(MTransposeTrackEvent& track, double start, int16_t semitones)
{
    auto* event = new MTransposeEvent(start, semitones);
    EXPECT_TRUE(track.getNode()->insert(event));
    return event;
}

// A project root with a transpose track (made current for the player), a MIDI track, an audio
// track inside a folder-like track, and a track of a kind that does not transpose.
struct TransposeProject {
    TransposeProject()
    {
        setUseBounding(0);
        root = IPtr<MRoot>::adopt(new MRoot("Project"));
        root->getActionProcessor().setClock(&clock);
        track = TransposeTrackPtr::adopt(new MTransposeTrackEvent);
        track->setRoot(root.get());
        midi = new CountingTrack("midi");
        audio = new CountingTrack("audio");
        other = new CountingTrack("marker");
        auto folderNode = IPtr<MListNode>::adopt(new MListNode("Folder"));
        folder = new CountingTrack("folder");
        folder->attach(folderNode.get());
        EXPECT_TRUE(folderNode->insert(audio));
        for (MEvent* each : {static_cast<MEvent*>(midi), static_cast<MEvent*>(folder), static_cast<MEvent*>(other)})
            EXPECT_TRUE(root->getNode()->insert(each));
        root->getNode()->setRoot(root.get());
        MTransposePlayer::instance().setCurrentTrack(track.get());
    }
    ~TransposeProject()
    {
        MTransposePlayer::instance().setCurrentTrack(nullptr);
        track->setRoot(nullptr);
    }
    std::vector<int32_t> updates() const { return {midi->updates, audio->updates, other->updates, folder->updates}; }

    platform::ManualClock clock{1000 * kMs};
    IPtr<MRoot> root;
    TransposeTrackPtr track;
    CountingTrack* midi = nullptr;
    CountingTrack* audio = nullptr;
    CountingTrack* other = nullptr;
    CountingTrack* folder = nullptr;
};

std::vector<std::pair<int16_t, double>> pointsOf(const CmTArray<TransposePoint>& points)
{
    std::vector<std::pair<int16_t, double>> out;
    for (int32_t i = 0; i < points.count(); ++i)
        out.emplace_back(points.at(i).transposition, points.at(i).time);
    return out;
}

using Points = std::vector<std::pair<int16_t, double>>;

// ---- the fold

TEST(TransposeFold, TableOfValues)
{
    const std::vector<std::pair<int16_t, int16_t>> table = {
        {7, 7},   {-6, -6}, {8, -4},   {18, 6},  {-7, 5},   {-17, -5}, {-18, -6}, {24, 0},
        {-24, 0}, {12, 0},  {19, 7},   {20, -4}, {-12, 0},  {-19, 5},  {0, 0},
    };
    for (const auto& [in, out] : table)
        EXPECT_EQ(foldTransposition(in), out) << in;
}

TEST(TransposeFold, EverySixteenBitValueLandsInTheWindowByWholeOctaves)
{
    for (int32_t t = std::numeric_limits<int16_t>::min(); t <= std::numeric_limits<int16_t>::max(); ++t) {
        const int32_t folded = foldTransposition(static_cast<int16_t>(t));
        ASSERT_GE(folded, -6) << t;
        ASSERT_LE(folded, 7) << t;
        ASSERT_EQ((t - folded) % 12, 0) << t;
    }
}

// ---- events and the command

TEST(TransposeEvents, LengthReachesTheNextEventAndTheLastIsOpen)
{
    auto track = TransposeTrackPtr::adopt(new MTransposeTrackEvent);
    MTransposeEvent* first = addTransposition(*track, 0.0, 2);
    MTransposeEvent* twin = addTransposition(*track, 0.0, 3);
    MTransposeEvent* last = addTransposition(*track, 1920.0, -5);
    EXPECT_DOUBLE_EQ(first->getLength(), 0.0);
    EXPECT_DOUBLE_EQ(twin->getLength(), 1920.0);
    EXPECT_DOUBLE_EQ(last->getLength(), 16777215.0);
    MTransposeEvent fresh;
    EXPECT_TRUE(fresh.hasFlag(0x80));
    EXPECT_EQ(fresh.getTransposition(), 0);
    EXPECT_TRUE(fresh.projectObject()->isType("TRANSPOSE"));
    EXPECT_FALSE(fresh.projectObject()->isType("transposed"));
    EXPECT_FALSE(fresh.projectObject()->isType("transpos"));
    EXPECT_TRUE(track->projectObject()->isType("transpose"));
    EXPECT_TRUE(track->projectObject()->isType("track"));
    fresh.setTransposition(0x10003);
    EXPECT_EQ(fresh.getTransposition(), 3);
}

TEST(TransposeEvents, EditMethodsAcceptAndMakeOnlyTransposeEvents)
{
    auto track = TransposeTrackPtr::adopt(new MTransposeTrackEvent);
    MEditMethods* methods = track->editMethods();
    ASSERT_EQ(methods, &MTransposeTrackEditMethods::instance());
    MContext context(static_cast<MRoot*>(nullptr));
    MTransposeEvent transpose;
    CoreEvent plain(0.0, 1.0);
    EXPECT_TRUE(methods->acceptsEvent(&transpose, context));
    EXPECT_FALSE(methods->acceptsEvent(&plain, context));
    IPtr<MEvent> made = methods->createPart(context, 7);
    ASSERT_TRUE(made);
    EXPECT_TRUE(made->isA(MTransposeEvent::kClassName));
    EXPECT_TRUE(track->getNode()->newAccessor(MLockMode::kRead)->isA(MTransposeTrackAccessor::kClassName));
}

TEST(TransposeCommand, SuccessiveChangesOfOneEventFormOneUndoStep)
{
    TransposeProject project;
    MTransposeEvent* event = addTransposition(*project.track, 0.0, 1);
    MTransposeEvent* other = addTransposition(*project.track, 10.0, 0);
    MDataNode* node = project.track->getNode();
    GActionProcessor& history = project.root->getActionProcessor();
    const int32_t before = history.countUndo();
    ASSERT_TRUE(IPtr<MCommand>::adopt(new MSetTransposeCommand(event, node, 4))->perform("Set", project.root.get()));
    ASSERT_TRUE(IPtr<MCommand>::adopt(new MSetTransposeCommand(event, node, 9))->perform("Set", project.root.get()));
    EXPECT_EQ(event->getTransposition(), 9);
    EXPECT_EQ(history.countUndo(), before + 1);
    history.undo();
    EXPECT_EQ(event->getTransposition(), 1);
    history.redo();
    EXPECT_EQ(event->getTransposition(), 9);
    // Another event is a step of its own.
    MSetTransposeCommand first(event, node, 2);
    MSetTransposeCommand elsewhere(other, node, 2);
    MSetTransposeCommand same(event, node, 5);
    EXPECT_FALSE(first.uniteWith(&elsewhere));
    EXPECT_TRUE(first.uniteWith(&same));
}

// ---- stored forms

TEST(TransposeArchives, BoundOptionTravelsInBothFormsAndLeavesNoMark)
{
    for (const bool bound : {true, false}) {
        setUseBounding(bound ? 0 : 1); // the stored option wins over the defaults
        auto track = TransposeTrackPtr::adopt(new MTransposeTrackEvent);
        track->setBound(bound, true);
        track->setHeight(MTrackEvent::kDefaultHeight); // a height of 0 reads back as the default
        addTransposition(*track, 480.0, -7);
        const std::vector<uint8_t> bytes = archiveBytes(track.get());
        EXPECT_TRUE(!track->getAttributes() || !track->getAttributes()->hasKey(MTransposeTrackEvent::kBoundKey));
        const IPtr<CmObject> held = readArchived(bytes, MTransposeTrackEvent::kClassName);
        auto* back = castTo<MTransposeTrackEvent>(held.get());
        ASSERT_TRUE(back) << bound;
        EXPECT_EQ(back->isBound(), bound);
        EXPECT_EQ(archiveBytes(back), bytes) << "written again the same";
        EXPECT_TRUE(!back->getAttributes() || !back->getAttributes()->hasKey(MTransposeTrackEvent::kBoundKey));
        ASSERT_EQ(back->getNode()->getCount(), 1);
        auto* event = castTo<MTransposeEvent>(back->getNode()->getAt(0));
        ASSERT_NE(event, nullptr);
        EXPECT_EQ(event->getTransposition(), -7);
        EXPECT_DOUBLE_EQ(event->getStart(), 480.0);

        auto tree = IPtr<FAttributes>::adopt(new FAttributes);
        ASSERT_TRUE(tree->setPlainObject("Transpose Track", track.get()));
        FMemoryStream text;
        {
            FAttributesXmlArchive writer(&text, true);
            ASSERT_TRUE(writer.writeAttributes("Project", *tree));
        }
        text.rewind();
        auto read = IPtr<FAttributes>::adopt(new FAttributes);
        FAttributesXmlArchive reader(&text, false);
        ASSERT_TRUE(reader.readAttributes("Project", *read)) << reader.getErrorText();
        auto fromText = castTo<MTransposeTrackEvent>(read->getObject("Transpose Track", MTrackEvent::kClassName));
        ASSERT_TRUE(fromText) << bound;
        EXPECT_EQ(fromText->isBound(), bound);
        ASSERT_EQ(fromText->getNode()->getCount(), 1);
        EXPECT_EQ(castTo<MTransposeEvent>(fromText->getNode()->getAt(0))->getTransposition(), -7);
    }
    setUseBounding(0);
}

TEST(TransposeArchives, NewTracksTakeAndLeaveTheDefaultBoundOption)
{
    setUseBounding(1);
    {
        MTransposeTrackEvent track;
        EXPECT_TRUE(track.isBound());
        track.setBound(false, true);
    }
    MTransposeTrackEvent next;
    EXPECT_FALSE(next.isBound());
}

TEST(TransposeArchives, HostileEventRecordsAreRefusedAndChangeNothing)
{
    MTransposeEvent event(12.0, 5);
    const std::vector<uint8_t> good = archiveBytes(&event);
    // Every cut of the record is refused.
    for (size_t cut = 0; cut < good.size(); ++cut)
        EXPECT_FALSE(readArchived(std::vector<uint8_t>(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(cut)),
                                  MTransposeEvent::kClassName))
            << cut;
    // A start that is not a number.
    MTransposeEvent poisoned(std::numeric_limits<double>::quiet_NaN(), 5);
    EXPECT_FALSE(readArchived(archiveBytes(&poisoned), MTransposeEvent::kClassName));

    // Attribute form: a start that is not finite is refused and the event keeps its values; a
    // transposition beyond 16 bits keeps its low 16 bits; missing keys keep the fields.
    auto attributes = IPtr<FAttributes>::adopt(new FAttributes);
    attributes->setDouble("Start", std::numeric_limits<double>::infinity());
    attributes->setInt64("Transpose", 3);
    EXPECT_FALSE(event.restoreAttributes(*attributes));
    EXPECT_DOUBLE_EQ(event.getStart(), 12.0);
    EXPECT_EQ(event.getTransposition(), 5);
    auto wide = IPtr<FAttributes>::adopt(new FAttributes);
    wide->setInt64("Transpose", 0x7FFFFFFF0002LL);
    ASSERT_TRUE(event.restoreAttributes(*wide));
    EXPECT_EQ(event.getTransposition(), 2);
    EXPECT_DOUBLE_EQ(event.getStart(), 12.0);
}

// ---- the player

TEST(TransposePlayer, AnswersWithoutATrack)
{
    MTransposePlayer& player = MTransposePlayer::instance();
    player.setCurrentTrack(nullptr);
    CmTArray<TransposePoint> points;
    EXPECT_FALSE(player.getTranspositions(TTimeDomain(), 10.0, 20.0, 0, -1, points));
    EXPECT_EQ(points.count(), 0);
    EXPECT_TRUE(player.getTranspositions(TTimeDomain(), 10.0, 20.0, 3, -1, points));
    EXPECT_EQ(pointsOf(points), (Points{{3, 10.0}}));
    EXPECT_FALSE(player.hasTransposition(false));
}

TEST(TransposePlayer, TranspositionsOverARange)
{
    struct Case {
        const char* name;
        bool bound;
        bool muted;
        int16_t projectKey;
        int16_t partKey;
        int16_t own;
        std::vector<std::pair<double, int16_t>> events;
        double from;
        double to;
        Points expected;
    };
    const std::vector<Case> cases = {
        {"two events", false, false, -1, -1, 0, {{0.0, 2}, {1920.0, -5}}, 960.0, 3840.0, {{2, 960.0}, {-5, 1920.0}}},
        {"event at from", false, false, -1, -1, 0, {{0.0, 2}, {960.0, 4}}, 960.0, 3840.0, {{4, 960.0}}},
        {"event a hair past from", false, false, -1, -1, 0, {{960.0005, 4}}, 960.0, 3840.0, {{4, 960.0}}},
        {"event at to", false, false, -1, -1, 0, {{0.0, 1}, {3840.0, 4}}, 960.0, 3840.0, {{1, 960.0}}},
        {"after the range", false, false, -1, -1, 0, {{5000.0, 4}}, 960.0, 3840.0, {{0, 960.0}}},
        {"bound fold, own unfolded", true, false, 4, 0, 10, {{0.0, 5}}, 0.0, 100.0, {{7, 0.0}}},
        {"unbound sum", false, false, 4, 0, 10, {{0.0, 5}}, 0.0, 100.0, {{19, 0.0}}},
        {"muted track", false, true, 4, 0, 1, {{0.0, 5}, {50.0, 2}}, 0.0, 100.0, {{5, 0.0}}},
        {"empty track", false, false, -1, -1, 0, {}, 0.0, 100.0, {{0, 0.0}}},
    };
    for (const Case& c : cases) {
        TransposeProject project;
        project.track->setBound(c.bound, true);
        project.track->setMuted(c.muted);
        for (const auto& [start, semitones] : c.events)
            addTransposition(*project.track, start, semitones);
        MTransposePlayer& player = MTransposePlayer::instance();
        ASSERT_TRUE(player.setRootKey(c.projectKey));
        CmTArray<TransposePoint> points;
        points.add({99, -1.0}); // appended to, never cleared
        EXPECT_TRUE(player.getTranspositions(TTimeDomain(), c.from, c.to, c.own, c.partKey, points)) << c.name;
        Points expected = c.expected;
        expected.insert(expected.begin(), {99, -1.0});
        EXPECT_EQ(pointsOf(points), expected) << c.name;
    }
}

TEST(TransposePlayer, ProjectRootKey)
{
    MTransposePlayer& player = MTransposePlayer::instance();
    player.setCurrentTrack(nullptr);
    EXPECT_FALSE(player.setRootKey(3)) << "no project";
    EXPECT_EQ(player.getRootKey(), -1);
    TransposeProject project;
    EXPECT_FALSE(player.hasTransposition(true));
    ASSERT_TRUE(player.setRootKey(0));
    EXPECT_EQ(player.getRootKey(), 0);
    EXPECT_TRUE(player.hasTransposition(true));
    EXPECT_FALSE(player.hasTransposition(false));
    EXPECT_EQ(player.getRootKeyTransposition(7), 5);
    EXPECT_EQ(player.getRootKeyTransposition(-1), 0);
    int64_t stored = 0;
    ASSERT_TRUE(project.root->getAttributes()->getInt64(mFourCC('R', 'K', 'e', 'y'), stored));
    EXPECT_EQ(stored, 0);
    ASSERT_TRUE(player.setRootKey(-1));
    EXPECT_EQ(player.getRootKey(), -1);
    EXPECT_FALSE(project.root->getAttributes()->hasKey(mFourCC('R', 'K', 'e', 'y')));
    EXPECT_EQ(player.getRootKeyTransposition(7), 0);
    addTransposition(*project.track, 0.0, 0);
    EXPECT_TRUE(player.hasTransposition(false));
}

TEST(TransposePlayer, PublishedAsHostClassAndFollowsActivation)
{
    runStartupFunctions();
    Orvantide::FUnknown* published = createHostClassObject(ITransposeContext::iid);
    EXPECT_EQ(published, static_cast<Orvantide::FUnknown*>(
                             static_cast<ITransposeContext*>(&MTransposePlayer::instance())));
    MTransposeTrackEvent track;
    FMessage before("Before Activate");
    EXPECT_EQ(track.notify(before), 1);
    EXPECT_EQ(MTransposePlayer::instance().getCurrentTrack(), &track);
    MTransposePlayer::instance().setCurrentTrack(nullptr);
    {
        MTransposeTrackEvent gone;
        MTransposePlayer::instance().setCurrentTrack(&gone);
    }
    EXPECT_EQ(MTransposePlayer::instance().getCurrentTrack(), nullptr);
}

// ---- invalidation

TEST(TransposeInvalidation, ReachesTransposedTracksOnlyAndWaitsForTheDragToEnd)
{
    TransposeProject project;
    MTransposePlayer& player = MTransposePlayer::instance();
    ASSERT_TRUE(player.setRootKey(2));
    EXPECT_EQ(project.updates(), (std::vector<int32_t>{1, 1, 0, 0}));

    project.track->setBound(true, true);
    EXPECT_EQ(project.updates(), (std::vector<int32_t>{1, 1, 0, 0})) << "quiet";
    project.track->setBound(false, false);
    EXPECT_EQ(project.updates(), (std::vector<int32_t>{2, 2, 0, 0}));
    project.track->setBound(false, false);
    EXPECT_EQ(project.updates(), (std::vector<int32_t>{2, 2, 0, 0})) << "unchanged";

    // What the node's delivery shows its track: the change bits, then the notice.
    MDataNode* node = project.track->getNode();
    struct Delivery {
        uint32_t bits;
        bool dragging;
        bool invalidates;
    };
    const std::vector<Delivery> deliveries = {
        {MDataNode::kChangeMembership, false, true},
        {MDataNode::kChangeTrackInclude, false, true},
        {MDataNode::kChangeMembership | MDataNode::kChangeTrackInclude, true, false},
        {MDataNode::kChangeEvents | MDataNode::kChangeName, false, false},
    };
    for (const Delivery& d : deliveries) {
        const int32_t before = project.midi->updates;
        const int32_t state = project.root->getState();
        project.root->setState(d.dragging ? (state | MTransposeTrackEvent::kInteractiveEdit)
                                          : (state & ~MTransposeTrackEvent::kInteractiveEdit));
        node->addFlags(d.bits);
        node->changed(1);
        node->clearFlags(d.bits);
        EXPECT_EQ(project.midi->updates - before, d.invalidates ? 1 : 0) << d.bits << " " << d.dragging;
        EXPECT_EQ(project.audio->updates, project.midi->updates);
    }
    EXPECT_EQ(project.other->updates + project.folder->updates, 0);
    // Notices of anything else are not the track's events.
    const int32_t before = project.midi->updates;
    auto stranger = makeArrayNode();
    stranger->addFlags(MDataNode::kChangeMembership);
    project.track->update(stranger.get(), 1);
    EXPECT_EQ(project.midi->updates, before);
}


// ---- root key of unassigned events

// An event with a root key of its own (-1 unassigned) and a transpose lock.
class KeyedEvent : public CoreEvent {
public:
    KeyedEvent(double start, int16_t key, bool locked) : CoreEvent(start, 1.0), key(key), locked(locked) {}
    int16_t getRootKey() const override { return key; }
    bool isTransposeLocked() const override { return locked; }
    int16_t key;
    bool locked;
};

class SetKeyCommand : public MCommand {
public:
    SetKeyCommand(KeyedEvent* event, int16_t key) : m_event(event), m_key(key) {}
    void collectTargets(CmContainer* containers, CmContainer* objects) const override
    {
        (void)containers;
        addTarget(objects, m_event);
    }
    void execute() override { std::swap(m_event->key, m_key); }
    void undo() override { std::swap(m_event->key, m_key); }

private:
    KeyedEvent* m_event;
    int16_t m_key;
};

// Edit methods that queue a key command for every event they are asked about.
class KeyingMethods : public MEditMethods {
public:
    bool setRootKey(MCommandPreparer& preparer, MEvent* event, int32_t key) override
    {
        asked.push_back(event);
        preparer.addCommand(new SetKeyCommand(static_cast<KeyedEvent*>(event), static_cast<int16_t>(key)));
        return true;
    }
    std::vector<MEvent*> asked;
};

class KeyingTrack : public MTrackEvent {
public:
    explicit KeyingTrack(KeyingMethods& methods) : m_methods(methods)
    {
        attach(IPtr<MListNode>::adopt(new MListNode("Keys")).get());
    }
    MEditMethods* editMethods() const override { return &m_methods; }

private:
    KeyingMethods& m_methods;
};

TEST(TransposeRootKey, UnassignedEventsTakeTheKeyInOneStep)
{
    TransposeProject project;
    KeyingMethods methods;
    auto* track = new KeyingTrack(methods);
    ASSERT_TRUE(project.root->getNode()->insert(track));
    auto* unassigned = new KeyedEvent(0.0, -1, false);
    auto* keyed = new KeyedEvent(1.0, 3, false);
    auto* locked = new KeyedEvent(2.0, -1, true);
    for (KeyedEvent* event : {unassigned, keyed, locked})
        ASSERT_TRUE(track->getNode()->insert(event));
    GActionProcessor& history = project.root->getActionProcessor();
    const int32_t before = history.countUndo();
    assignRootKeyToUnassigned(project.root.get(), 9);
    EXPECT_EQ(methods.asked, (std::vector<MEvent*>{unassigned}));
    EXPECT_EQ(unassigned->key, 9);
    EXPECT_EQ(keyed->key, 3);
    EXPECT_EQ(locked->key, -1);
    ASSERT_EQ(history.countUndo(), before + 1);
    history.undo();
    EXPECT_EQ(unassigned->key, -1);
    // Nothing left to assign: no step is recorded.
    unassigned->key = 4;
    project.clock.advance(5000 * kMs);
    assignRootKeyToUnassigned(project.root.get(), 9);
    EXPECT_EQ(history.countUndo(), before);
}

} // namespace
} // namespace transpose_test
