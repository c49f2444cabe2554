// Project objects: the flag word and attributes through copies and stored forms, refused records,
// splits with and without content, and re-expressing content in another time domain.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "coretestkit.h"
#include "foundation/archive/fattributes.h"
#include "foundation/archive/fobjectarchive.h"
#include "foundation/archive/fpersistentclasses.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/stream/fstream.h"
#include "foundation/object/cmlinkedlist.h"
#include "project/gactionprocessor.h"
#include "project/marchivemodes.h"
#include "project/mcontext.h"
#include "project/mmacrocommand.h"
#include "project/mnodedomaincommand.h"
#include "project/msizecommand.h"
#include "project/mtrackevent.h"

namespace projectobjects_test {

namespace {

using Orvantide::IPtr;

IPtr<CoreEvent> makeEvent(double start = 2.0, double length = 4.0, double offset = 0.0)
{
    return IPtr<CoreEvent>::adopt(new CoreEvent(start, length, offset));
}

IPtr<FAttributes> storedForm(MEvent& event)
{
    auto attributes = IPtr<FAttributes>::adopt(new FAttributes);
    EXPECT_TRUE(event.storeAttributes(*attributes));
    return attributes;
}

int64_t storedInt(FAttributes& attributes, const char* name)
{
    int64_t value = -1;
    return attributes.getInt64(name, value) ? value : -1;
}

} // namespace

// ---- flags ------------------------------------------------------------------------------------

TEST(ProjectObjectFlags, CopiesKeepAllButSelectionRecordAndGroupMembership)
{
    struct Case {
        uint16_t flags;
        uint16_t copied;
    };
    const Case cases[] = {
        {0x0407, 0x0002},   // selected, muted, record-enabled group member: the copy is only muted
        {0xFFFF, 0xFBFA},
        {0x8000, 0x8000},   // the bit without meaning is copied
        {0x0405, 0x0000},
    };
    for (const Case& c : cases) {
        auto event = makeEvent();
        event->setFlags(c.flags);
        auto copy = static_cast<MEvent&>(*event).clone(0);
        ASSERT_TRUE(copy);
        EXPECT_EQ(copy->getFlags(), c.copied) << std::hex << c.flags;
    }
}

TEST(ProjectObjectFlags, StoredThroughTheKindsMask)
{
    struct Case {
        uint16_t flags;
        bool track;
        int64_t stored; // -1: no "Flags" entry
    };
    const Case cases[] = {
        {0xFFFF, false, 0x7BFA},
        {0xFFFF, true, 0x7BFB},
        {0x0001, false, -1},   // only a track stores its selection
        {0x8405, false, -1},   // bits never stored: no entry at all
        {0x0000, false, -1},
        {0x1002, false, 0x1002},
    };
    for (const Case& c : cases) {
        IPtr<MEvent> event = c.track ? IPtr<MEvent>::adopt(new MTrackEvent) : IPtr<MEvent>::adopt(new CoreEvent(2.0, 4.0));
        event->setFlags(c.flags);
        auto attributes = storedForm(*event);
        EXPECT_EQ(storedInt(*attributes, "Flags"), c.stored) << std::hex << c.flags << " track " << c.track;
    }
}

TEST(ProjectObjectFlags, DefaultsAreNotStored)
{
    auto event = makeEvent(2.0, 4.0, 0.0);
    auto attributes = storedForm(*event);
    EXPECT_FALSE(attributes->contains("Flags"));
    EXPECT_FALSE(attributes->contains("Offset"));
    EXPECT_FALSE(attributes->contains(FAttributes::kIdAttributesName));
    EXPECT_TRUE(attributes->contains("Start"));
    EXPECT_TRUE(attributes->contains("Length"));
}

TEST(ProjectObjectFlags, RestoringAddsBits)
{
    auto first = makeEvent();
    first->setFlags(MEvent::kPositionLocked);
    auto second = makeEvent();
    second->setFlags(MEvent::kHidden);
    auto target = makeEvent();
    target->setFlags(MEvent::kMuted);
    ASSERT_TRUE(target->restoreAttributes(*storedForm(*first)));
    ASSERT_TRUE(target->restoreAttributes(*storedForm(*second)));
    EXPECT_EQ(target->getFlags(), MEvent::kMuted | MEvent::kPositionLocked | MEvent::kHidden);
}

TEST(ProjectObjectFlags, QueriesFollowTheirBits)
{
    struct Case {
        uint16_t flags;
        bool locked, removable, resizable, mutableEvent, editable, audible;
    };
    const Case cases[] = {
        {0x0000, false, true, true, true, true, true},
        {0x0008, true, true, true, true, true, true},
        {0x0040, true, true, false, true, true, true},
        {0x4000, true, false, true, false, true, true},
        {0x0010, false, false, true, true, true, true},
        {0x0080, false, true, false, true, true, true},
        {0x0100, false, true, true, false, true, true},
        {0x0020, false, true, true, true, false, true},
        {0x0004, false, false, false, true, false, true},   // record enable: not free for edit
        {0x0002, false, true, true, true, true, false},
    };
    for (const Case& c : cases) {
        auto event = makeEvent();
        event->setFlags(c.flags);
        EXPECT_EQ(event->isLocked(), c.locked) << std::hex << c.flags;
        EXPECT_EQ(event->canRemove(), c.removable) << std::hex << c.flags;
        EXPECT_EQ(event->canResize(), c.resizable) << std::hex << c.flags;
        EXPECT_EQ(event->canMute(), c.mutableEvent) << std::hex << c.flags;
        EXPECT_EQ(event->isEditable(), c.editable) << std::hex << c.flags;
        EXPECT_EQ(event->isAudible(), c.audible) << std::hex << c.flags;
    }
}

TEST(ProjectObjectFlags, MuteStateIsSavedAndRestored)
{
    auto event = makeEvent();
    event->setMuted(true);
    event->saveMuteState();
    event->setMuted(false);
    EXPECT_TRUE(event->hasFlag(MEvent::kSavedMute));
    event->restoreMuteState();
    EXPECT_FALSE(event->isAudible());
}

// ---- attributes -------------------------------------------------------------------------------

TEST(ProjectObjectAttributes, KeysAreFourCharactersLowestFirst)
{
    struct Case {
        uint32_t key;
        uint32_t value;
    };
    const Case cases[] = {
        {MEvent::kLaneKey, 0x656E614C},
        {MEvent::kControllerKey, 0x6C727443},
        {MEvent::kColorKey, 0x726C6F43},
        {MEvent::kEditorColorKey, 0x62726146},
        {MEvent::kNotePadKey, 0x6461504E},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.key, c.value);
}

TEST(ProjectObjectAttributes, LaneAndRootKeyDefaults)
{
    auto event = makeEvent();
    EXPECT_EQ(event->getLane(), 0);
    EXPECT_EQ(event->getRootKey(), -1);
    EXPECT_EQ(event->getAttributes(), nullptr) << "the list is made on the first write";
    event->setLane(3);
    EXPECT_EQ(event->getLane(), 3);
}

TEST(ProjectObjectAttributes, CopiesAndStoredFormsLeaveOutWhatTheirBitsSay)
{
    struct Case {
        int32_t flags;
        bool copied;
        bool stored;
    };
    const Case cases[] = {
        {0, true, true},
        {MEvent::kAttributeTransient, true, false},
        {MEvent::kAttributeLocal, false, true},
        {MEvent::kAttributeTransient | MEvent::kAttributeLocal, false, false},
    };
    const uint32_t key = MEvent::fourCC('T', 'e', 's', 't');
    for (const Case& c : cases) {
        auto event = makeEvent();
        event->attributes().setInt64(key, 7, c.flags);
        auto copy = static_cast<MEvent&>(*event).clone(0);
        EXPECT_EQ(copy->getAttributes() && copy->getAttributes()->hasKey(key), c.copied) << c.flags;
        auto restored = makeEvent();
        ASSERT_TRUE(restored->restoreAttributes(*storedForm(*event)));
        EXPECT_EQ(restored->getAttributes() && restored->getAttributes()->hasKey(key), c.stored) << c.flags;
    }
}

TEST(ProjectObjectAttributes, StoredFormRoundTrips)
{
    auto event = makeEvent(1.5, 2.25, 0.5);
    event->setFlags(MEvent::kMuted | MEvent::kSizeLocked);
    event->setLane(4);
    auto attributes = storedForm(*event);
    auto back = makeEvent(0.0, 0.0);
    ASSERT_TRUE(back->restoreAttributes(*attributes));
    EXPECT_EQ(back->getStart(), 1.5);
    EXPECT_EQ(back->getLength(), 2.25);
    EXPECT_EQ(back->getOffset(), 0.5);
    EXPECT_EQ(back->getFlags(), MEvent::kMuted | MEvent::kSizeLocked);
    EXPECT_EQ(back->getLane(), 4);
}

TEST(ProjectObjectAttributes, SettingsOnlyModeRestoresAttributesAlone)
{
    auto source = makeEvent(9.0, 9.0);
    source->setFlags(MEvent::kMuted);
    source->setLane(2);
    auto attributes = storedForm(*source);
    auto target = makeEvent(1.0, 1.0);
    target->setLane(5);
    {
        MSettingsOnlyScope settingsOnly;
        ASSERT_TRUE(target->restoreAttributes(*attributes));
    }
    EXPECT_EQ(target->getStart(), 1.0);
    EXPECT_EQ(target->getFlags(), 0);
    EXPECT_EQ(target->getLane(), 5) << "existing keys are kept";
    EXPECT_FALSE(MArchiveModes::isSettingsOnly());
}

// ---- refused records --------------------------------------------------------------------------

TEST(ProjectObjectRecords, MalformedAttributesAreRefusedAndChangeNothing)
{
    using Damage = void (*)(FAttributes&);
    struct Case {
        const char* what;
        Damage damage;
    };
    const Case cases[] = {
        {"Flags as a float", [](FAttributes& a) { a.setDouble("Flags", 2.0); }},
        {"Flags as a text", [](FAttributes& a) { a.setText("Flags", "2"); }},
        {"Flags beyond 16 bits", [](FAttributes& a) { a.setInt64("Flags", 0x10002); }},
        {"Start as a text", [](FAttributes& a) { a.setText("Start", "soon"); }},
        {"Start not a number", [](FAttributes& a) { a.setDouble("Start", std::nan("")); }},
        {"Length infinite", [](FAttributes& a) { a.setDouble("Length", HUGE_VAL); }},
        {"Offset not a number", [](FAttributes& a) { a.setDouble("Offset", std::nan("")); }},
        {"Lane as a text",
         [](FAttributes& a) {
             auto* extra = new FAttributes;
             extra->setText("Lane", "left");
             a.setObject(FAttributes::kIdAttributesName, Orvantide::IPtr<CmObject>::adopt(extra));
         }},
        {"Node of another class", [](FAttributes& a) { a.setObject("Node", Orvantide::IPtr<CmObject>::adopt(new FAttributes)); }},
    };
    for (const Case& c : cases) {
        auto source = makeEvent(3.0, 1.0, 0.25);
        source->setFlags(MEvent::kHidden);
        auto attributes = storedForm(*source);
        c.damage(*attributes);
        auto target = makeEvent(7.0, 2.0, 0.5);
        target->setFlags(MEvent::kMuted);
        target->setLane(6);
        EXPECT_FALSE(target->restoreAttributes(*attributes)) << c.what;
        EXPECT_EQ(target->getStart(), 7.0) << c.what;
        EXPECT_EQ(target->getLength(), 2.0) << c.what;
        EXPECT_EQ(target->getOffset(), 0.5) << c.what;
        EXPECT_EQ(target->getFlags(), MEvent::kMuted) << c.what;
        EXPECT_EQ(target->getLane(), 6) << c.what;
        EXPECT_EQ(target->getNode(), nullptr) << c.what;
    }
}

TEST(ProjectObjectRecords, BinaryFormRoundTripsWithItsNode)
{
    NodePtr content = makeArrayNode("Notes");
    addCoreEvent(*content, 0.5, 0.25);
    auto part = IPtr<MPartEvent>::adopt(new MPartEvent(content.get()));
    part->setStart(4.0);
    part->setLength(2.0);
    part->setOffset(0.125);
    part->setFlags(MEvent::kMuted | MEvent::kSelected);
    part->setLane(9);
    auto back = readArchived(archiveBytes(part.get()), MEvent::kClassName);
    auto* read = castTo<MPartEvent>(back.get());
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->getStart(), 4.0);
    EXPECT_EQ(read->getLength(), 2.0);
    EXPECT_EQ(read->getOffset(), 0.125);
    EXPECT_EQ(read->getFlags(), MEvent::kMuted) << "selection is not stored for a part";
    EXPECT_EQ(read->getLane(), 9);
    ASSERT_NE(read->getNode(), nullptr);
    EXPECT_STREQ(read->getName(), "Notes");
    EXPECT_EQ(startsOf(*read->getNode()), std::vector<double>{0.5});
    EXPECT_EQ(read->getNode()->getAt(0)->getParentNode(), read->getNode());
}

namespace {

// Writes a text object where an event keeps its content node.
class CoreForgedLink : public CoreEvent {
    CM_DECLARE_CLASS(CoreForgedLink, CoreEvent)
public:
    CoreForgedLink() = default;
    CoreForgedLink(const CoreForgedLink& other) = default;
    bool writeObject(FObjectArchiveBase& archive) override
    {
        FStream* stream = archive.getStream();
        auto text = IPtr<FAttributes>::adopt(new FAttributes);
        return stream->writeInt16(0) && stream->writeDouble(1.0) && stream->writeDouble(1.0) &&
               stream->writeDouble(0.0) && archive.writeObject(text.get()) && stream->writeInt32(0);
    }
};

// Writes a start that is not a number.
class CoreNanStart : public CoreEvent {
    CM_DECLARE_CLASS(CoreNanStart, CoreEvent)
public:
    CoreNanStart() { setStart(std::nan("")); }
    CoreNanStart(const CoreNanStart& other) = default;
};

} // namespace

CM_REGISTER_CLASS(CoreForgedLink, 0)
CM_REGISTER_PERSISTENT(CoreForgedLink)
CM_REGISTER_CLASS(CoreNanStart, 0)
CM_REGISTER_PERSISTENT(CoreNanStart)

TEST(ProjectObjectRecords, BinaryFormRefusesForgedAndTruncatedRecords)
{
    const int32_t before = CoreEvent::alive();
    {
        auto forged = IPtr<CoreForgedLink>::adopt(new CoreForgedLink);
        EXPECT_FALSE(readArchived(archiveBytes(forged.get()), MEvent::kClassName)) << "a node of another class";
        auto nan = IPtr<CoreNanStart>::adopt(new CoreNanStart);
        EXPECT_FALSE(readArchived(archiveBytes(nan.get()), MEvent::kClassName)) << "a start that is not a number";

        NodePtr content = makeArrayNode("N");
        addCoreEvent(*content, 1.0);
        auto part = IPtr<MPartEvent>::adopt(new MPartEvent(content.get()));
        part->setLane(1);
        const std::vector<uint8_t> good = archiveBytes(part.get());
        ASSERT_TRUE(readArchived(good, MEvent::kClassName));
        for (size_t cut = 0; cut < good.size(); ++cut) {
            const std::vector<uint8_t> shorter(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(cut));
            EXPECT_FALSE(readArchived(shorter, MEvent::kClassName)) << "cut at " << cut;
        }
    }
    EXPECT_EQ(CoreEvent::alive(), before) << "nothing read from a refused record stays alive";
}

// ---- splits -----------------------------------------------------------------------------------

TEST(ProjectObjectSplit, PlainEventsSplitStrictlyInside)
{
    auto root = CoreRootPtr::adopt(new MRoot("Project"));
    NodePtr node = makeArrayNode();
    MContext context(root.get(), node.get());
    struct Case {
        double at;
        bool split;
        double leftLength, rightStart, rightLength;
    };
    const Case cases[] = {
        {2.0, false, 0, 0, 0},
        {6.0, false, 0, 0, 0},
        {1.0, false, 0, 0, 0},
        {std::nan(""), false, 0, 0, 0},
        {3.0, true, 1.0, 3.0, 3.0},
        {5.5, true, 3.5, 5.5, 0.5},
    };
    for (const Case& c : cases) {
        auto event = makeEvent(2.0, 4.0);
        event->setPriority(7);
        const int32_t alive = CoreEvent::alive();
        EventPtr left;
        EventPtr right;
        ASSERT_EQ(event->split(context, c.at, left, right), c.split) << c.at;
        if (!c.split) {
            EXPECT_FALSE(left || right);
            EXPECT_EQ(CoreEvent::alive(), alive) << "nothing made at " << c.at;
            continue;
        }
        EXPECT_EQ(left->getStart(), 2.0);
        EXPECT_DOUBLE_EQ(left->getLength(), c.leftLength);
        EXPECT_DOUBLE_EQ(right->getStart(), c.rightStart);
        EXPECT_DOUBLE_EQ(right->getLength(), c.rightLength);
        EXPECT_EQ(left->getPriority(), 7);
        EXPECT_EQ(right->getPriority(), 7);
    }
}

TEST(ProjectObjectSplit, PartsSplitTheirContent)
{
    auto root = CoreRootPtr::adopt(new MRoot("Project"));
    NodePtr parts = makeArrayNode();
    MPartEvent* part = addCorePart(*parts, 10.0, 10.0);
    MDataNode& content = *part->getNode();
    addCoreEvent(content, 0.0, 2.0);
    addCoreEvent(content, 3.0, 4.0);          // across the split: split too
    addCoreEvent(content, 5.0 - 5e-6, 1.0);   // within the tolerance: goes right whole
    addCoreEvent(content, 8.0, 1.0);
    part->setFlags(MEvent::kMuted | MEvent::kSelected);
    part->setLane(2);
    MContext context(root.get(), parts.get());
    EventPtr left;
    EventPtr right;
    ASSERT_TRUE(part->split(context, 15.0, left, right));
    EXPECT_EQ(left->getStart(), 10.0);
    EXPECT_EQ(left->getLength(), 5.0);
    EXPECT_EQ(right->getStart(), 15.0);
    EXPECT_EQ(right->getLength(), 5.0);
    EXPECT_EQ(left->getFlags(), MEvent::kMuted);
    EXPECT_EQ(right->getLane(), 2);
    ASSERT_NE(left->getNode(), nullptr);
    ASSERT_NE(right->getNode(), nullptr);
    EXPECT_NE(left->getNode(), &content);
    EXPECT_TRUE(left->getNode()->isA("MArrayNode"));
    EXPECT_STREQ(left->getName(), "Part");
    const std::vector<double> leftStarts = startsOf(*left->getNode());
    const std::vector<double> rightStarts = startsOf(*right->getNode());
    ASSERT_EQ(leftStarts.size(), 2u);
    EXPECT_EQ(leftStarts[0], 0.0);
    EXPECT_EQ(leftStarts[1], 3.0);
    EXPECT_DOUBLE_EQ(left->getNode()->getAt(1)->getLength(), 2.0);
    ASSERT_EQ(rightStarts.size(), 3u);
    EXPECT_NEAR(rightStarts[0], -5e-6, 1e-12);
    EXPECT_DOUBLE_EQ(rightStarts[1], 0.0);
    EXPECT_DOUBLE_EQ(right->getNode()->getAt(1)->getLength(), 2.0);
    EXPECT_DOUBLE_EQ(rightStarts[2], 3.0);
    EXPECT_EQ(content.getCount(), 4) << "the original keeps its content";
}

TEST(ProjectObjectSplit, AFailingChildSplitLeavesNothingAlive)
{
    auto root = CoreRootPtr::adopt(new MRoot("Project"));
    NodePtr parts = makeArrayNode();
    MPartEvent* part = addCorePart(*parts, 0.0, 10.0);
    addCoreEvent(*part->getNode(), 1.0, 1.0);
    addCoreEvent(*part->getNode(), 4.0, 4.0)->refuseSplit();
    MContext context(root.get(), parts.get());
    const int32_t alive = CoreEvent::alive();
    const int32_t nodeCount = parts->getCount();
    EventPtr left;
    EventPtr right;
    EXPECT_FALSE(part->split(context, 5.0, left, right));
    EXPECT_FALSE(left || right);
    EXPECT_EQ(CoreEvent::alive(), alive);
    EXPECT_EQ(parts->getCount(), nodeCount);
    EXPECT_EQ(part->getNode()->getCount(), 2);
}

// ---- content domain ---------------------------------------------------------------------------

TEST(ProjectObjectDomain, ContentChangesDomainThroughTheMacro)
{
    auto root = CoreRootPtr::adopt(new MRoot("Project"));
    NodePtr parts = makeArrayNode();
    MPartEvent* part = addCorePart(*parts, 1.0, 2.0);
    MDataNode& content = *part->getNode();
    addCoreEvent(content, 0.0, 0.25);
    addCoreEvent(content, 0.5, 0.25);
    addCoreEvent(content, 1.0, 0.0);
    const TTimeDomain musical = root->makeMusicalDomain();   // 120 per minute: 960 ticks a second
    MContext context(root.get(), parts.get());
    auto macro = IPtr<MMacroCommand>::adopt(new MMacroCommand);
    std::vector<MDataNode*> visited;
    ASSERT_TRUE(part->changeContentDomain(context, *macro, musical, visited));
    EXPECT_TRUE(content.getDomain() == TTimeDomain()) << "nothing changes before the macro runs";

    struct Expected {
        MEvent* event;
        uint32_t changes;
        double start, length;
    };
    const Expected expected[] = {
        {part, MSizeCommand::kLength, 1.0, 1920.0},   // a part's length counts in its content's unit
        {content.getAt(0), MSizeCommand::kStart | MSizeCommand::kLength, 0.0, 240.0},
        {content.getAt(1), MSizeCommand::kStart | MSizeCommand::kLength, 480.0, 240.0},
        {content.getAt(2), MSizeCommand::kStart, 960.0, 0.0},
    };
    ASSERT_EQ(macro->count(), 5);
    for (int32_t i = 0; i < 4; ++i) {
        auto* size = castTo<MSizeCommand>(macro->at(i));
        ASSERT_NE(size, nullptr) << i;
        EXPECT_EQ(size->getEvent(), expected[i].event) << i;
        EXPECT_EQ(size->getChanges(), expected[i].changes) << i;
        if (size->getChanges() & MSizeCommand::kStart) {
            EXPECT_DOUBLE_EQ(size->getStart(), expected[i].start) << i;
        }
        if (size->getChanges() & MSizeCommand::kLength) {
            EXPECT_DOUBLE_EQ(size->getLength(), expected[i].length) << i;
        }
    }
    auto* domain = castTo<MNodeDomainCommand>(macro->at(4));
    ASSERT_NE(domain, nullptr);
    EXPECT_EQ(domain->getNode(), &content);

    macro->execute();
    ASSERT_FALSE(macro->hasFlag(MCommand::kFailed));
    EXPECT_TRUE(content.getDomain() == musical);
    EXPECT_EQ(startsOf(content), (std::vector<double>{0.0, 480.0, 960.0}));
    macro->undo();
    EXPECT_TRUE(content.getDomain() == TTimeDomain());
    EXPECT_EQ(startsOf(content), (std::vector<double>{0.0, 0.5, 1.0}));
}

TEST(ProjectObjectDomain, SharedContentInAnotherParentAnswersFalse)
{
    auto root = CoreRootPtr::adopt(new MRoot("Project"));
    NodePtr top = makeArrayNode();
    MPartEvent* container = addCorePart(*top, 0.0, 10.0);
    MPartEvent* inside = addCorePart(*container->getNode(), 1.0, 2.0);
    NodePtr elsewhere = makeArrayNode();
    auto* copy = new MPartEvent(inside->getNode());
    ASSERT_TRUE(elsewhere->insert(copy));
    inside->getNode()->addUser(nullptr);
    inside->getNode()->addUser(nullptr);
    ASSERT_EQ(inside->getNode()->getUseCount(), 2);
    MContext context(root.get(), top.get());
    auto macro = IPtr<MMacroCommand>::adopt(new MMacroCommand);
    std::vector<MDataNode*> visited;
    EXPECT_FALSE(container->changeContentDomain(context, *macro, TTimeDomain(TTimeDomain::kSamples, 48000.0), visited));
}

TEST(ProjectObjectDomain, StrictlyOrderedStartsAreKeptApartEvenWhereStepsVanish)
{
    // At 1e12 seconds in samples a step of 1e-7 no longer changes a value; the nudge still ends.
    struct Case {
        double start;
        bool stepsVanish;
    };
    const Case cases[] = {{1.0, false}, {1.0e12, true}};
    for (const Case& c : cases) {
        auto root = CoreRootPtr::adopt(new MRoot("Project"));
        NodePtr parts = makeArrayNode();
        MPartEvent* part = addCorePart(*parts, 0.0, 0.0);
        MDataNode& content = *part->getNode();
        content.setStateBits(MDataNode::kStateStrictlyOrdered);
        addCoreEvent(content, c.start, 0.0);
        addCoreEvent(content, c.start, 0.0);
        MContext context(root.get(), parts.get());
        auto macro = IPtr<MMacroCommand>::adopt(new MMacroCommand);
        std::vector<MDataNode*> visited;
        ASSERT_TRUE(part->changeContentDomain(context, *macro, TTimeDomain(TTimeDomain::kSamples, 44100.0), visited));
        ASSERT_EQ(macro->count(), 3) << c.start;
        const double first = castTo<MSizeCommand>(macro->at(0))->getStart();
        const double second = castTo<MSizeCommand>(macro->at(1))->getStart();
        EXPECT_GT(second, first) << c.start;
        if (c.stepsVanish)
            EXPECT_EQ(second, std::nextafter(first, HUGE_VAL));
        else
            EXPECT_LE(second - first, 1.2e-7);
    }
}

// ---- edits through the root -------------------------------------------------------------------

TEST(ProjectObjectEdits, InsertIsPerformedAndUndoneThroughTheExecutor)
{
    auto root = CoreRootPtr::adopt(new MRoot("Project"));
    NodePtr parts = makeArrayNode();
    parts->setRoot(root.get());
    MPartEvent* part = addCorePart(*parts, 0.0, 4.0);
    auto note = makeEvent(1.0, 1.0);
    ASSERT_TRUE(part->performInsert(note.get(), "Insert"));
    EXPECT_EQ(note->getParentNode(), part->getNode());
    root->getActionProcessor().undo();
    EXPECT_EQ(part->getNode()->getCount(), 0);
    EXPECT_EQ(note->getParentNode(), nullptr);
    EXPECT_EQ(note->getRefCount(), 2) << "the test's and the command's";
    root->getActionProcessor().redo();
    EXPECT_EQ(part->getNode()->getCount(), 1);
    EXPECT_FALSE(makeEvent()->performInsert(note.get(), "Insert")) << "no content node";
}

TEST(ProjectObjectEdits, TargetsOfThePendingMacroAreNotFreeForEdit)
{
    auto root = CoreRootPtr::adopt(new MRoot("Project"));
    NodePtr notes = makeArrayNode();
    notes->setRoot(root.get());
    CoreEvent* target = addCoreEvent(*notes, 1.0);
    CoreEvent* other = addCoreEvent(*notes, 2.0);
    auto macro = IPtr<MMacroCommand>::adopt(new MMacroCommand);
    macro->addCommand(new MSizeCommand(target, notes.get(), 3.0, 1.0, 0.0, MSizeCommand::kStart));
    root->setPendingMacro(macro.get());
    EXPECT_FALSE(target->isFreeForEdit());
    EXPECT_TRUE(other->isFreeForEdit());
    root->setPendingMacro(nullptr);
    EXPECT_TRUE(target->isFreeForEdit());
}

TEST(ProjectObjectInterface, AnswersBothProjectObjectIdentifiers)
{
    auto event = makeEvent();
    for (const uint8_t* iid : {MEvent::kProjectObjectIid, MEvent::kProjectObjectIid2}) {
        void* face = nullptr;
        ASSERT_EQ(event->queryInterface(iid, &face), Orvantide::kResultOk);
        EXPECT_EQ(face, event->projectObject());
        static_cast<Orvantide::IProjectObject2*>(face)->release();
    }
    EXPECT_EQ(event->getRefCount(), 1);
}

// ---- time ranges ------------------------------------------------------------------------------

TEST(ProjectObjectRange, TheRangeFollowsTheContentAsItsBitsSay)
{
    struct Case {
        const char* what;
        bool content;
        uint32_t bits;
        double changedStart, changedEnd;   // in the content; start > end: no changed range
        bool answer;
        double start, end;
    };
    // A part at 10 with length 4 and offset 1 in a parent of the same domain (seconds).
    const Case cases[] = {
        {"without content", false, 0, 1, 0, true, 10.0, 14.0},
        {"all changed", true, MDataNode::kChangeAll, 1, 0, true, 0.0, 864000.0},
        {"no change", true, 0, 1, 0, true, 10.0, 14.0},
        {"inside", true, 0, 2.0, 3.0, true, 11.0, 12.0},
        {"reaching out", true, 0, 0.0, 9.0, true, 10.0, 14.0},
        {"following", true, MDataNode::kChangeFollow, 0.0, 9.0, true, 9.0, 18.0},
    };
    for (const Case& c : cases) {
        NodePtr parent = makeArrayNode();
        MPartEvent* part = addCorePart(*parent, 10.0, 4.0, 1.0);
        if (!c.content)
            part->attach(nullptr);
        else {
            part->getNode()->addFlags(c.bits);
            if (c.changedStart <= c.changedEnd)
                part->getNode()->extendRange(c.changedStart, c.changedEnd, false);
        }
        double start = -1.0;
        double end = -1.0;
        EXPECT_EQ(part->getTimeRange(start, end, true), c.answer) << c.what;
        EXPECT_EQ(start, c.start) << c.what;
        EXPECT_EQ(end, c.end) << c.what;
    }
}

TEST(ProjectObjectRange, ChangesPropagateToTheParentOnce)
{
    NodePtr parent = makeArrayNode();
    MPartEvent* part = addCorePart(*parent, 10.0, 4.0);
    part->getNode()->extendRange(1.0, 2.0, true);
    std::vector<MDataNode*> pending;
    ASSERT_TRUE(part->propagateChange(part->getNode(), pending));
    ASSERT_TRUE(part->propagateChange(part->getNode(), pending));
    EXPECT_EQ(pending, std::vector<MDataNode*>{parent.get()});
    double start = 0.0;
    double end = 0.0;
    ASSERT_TRUE(parent->getRange(start, end));
    EXPECT_EQ(start, 11.0);
    EXPECT_EQ(end, 12.0);
    EXPECT_TRUE(parent->getChangeFlags() & MDataNode::kChangeEvents);
    auto loose = makeEvent();
    EXPECT_FALSE(loose->propagateChange(part->getNode(), pending)) << "no parent node";
}

}  // namespace projectobjects_test
