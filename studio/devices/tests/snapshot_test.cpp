#include <algorithm>
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/archive/fattributes.h"
#include "foundation/archive/fobjectarchive.h"
#include "foundation/object/cmclassdictionary.h"
#include "foundation/object/cmlinkedlist.h"
#include "foundation/object/cmuid.h"
#include "foundation/stream/fmemorystream.h"
#include "studio/devices/parametertagstate.h"
#include "studio/devices/psnapshotselection.h"
#include "studio/devices/tests/devicenodefixtures.h"

namespace snapshot_test {


namespace {

// A node with nothing to snapshot.
class EmptyNode : public PDeviceNode {
public:
    explicit EmptyNode(const char* name) : PDeviceNode(name, nullptr, nullptr) {}
};

// A node whose level runs over any range.
class RangeNode : public TestNode {
public:
    RangeNode(int32_t minimum, int32_t maximum) : TestNode("Range")
    {
        m_level.setMin(minimum);
        m_level.setMax(maximum);
    }
};


std::vector<uint8_t> writeRecord(PDeviceNode& node)
{
    auto* stream = new FMemoryStream;
    {
        FObjectArchive archive(stream, true);
        EXPECT_TRUE(node.writeObject(archive));
    }
    std::vector<uint8_t> bytes(stream->getData(), stream->getData() + stream->getSize());
    stream->releaseReference();
    return bytes;
}

bool readRecord(PDeviceNode& node, const std::vector<uint8_t>& bytes)
{
    auto* stream = new FMemoryStream;
    if (!bytes.empty()) {
        EXPECT_EQ(stream->write(bytes.data(), static_cast<int64_t>(bytes.size())), static_cast<int64_t>(bytes.size()));
    }
    stream->rewind();
    bool ok = false;
    {
        FObjectArchive archive(stream, false);
        ok = node.readObject(archive);
    }
    stream->releaseReference();
    return ok;
}

// Tags and values of a snapshot, in order.
void addPair(FAttributes& attributes, int64_t tag, double value)
{
    attributes.addListInt("Parameter Tags", tag);
    attributes.addListFloat("Parameter Values", value);
}

} // namespace

// --- snapshots: values

TEST(Snapshot, EveryIntegerStateSurvives)
{
    struct Range {
        int32_t minimum;
        int32_t maximum;
    };
    const Range ranges[] = {{0, 10}, {0, 127}, {-64, 63}, {1, 16}};
    for (const auto& r : ranges) {
        NodeRef source(new RangeNode(r.minimum, r.maximum));
        NodeRef target(new RangeNode(r.minimum, r.maximum));
        for (int32_t state = r.minimum; state <= r.maximum; ++state) {
            source->m_level.setValue(state);
            target->m_level.setValue(state == r.minimum ? r.maximum : r.minimum);
            NodeRef attributes(new FAttributes);
            ASSERT_TRUE(source->writeSnapshot(*attributes, nullptr));
            ASSERT_TRUE(target->readSnapshot(*attributes));
            EXPECT_EQ(target->m_level.getValue(), state) << "range " << r.minimum << ".." << r.maximum;
        }
    }
}

TEST(Snapshot, StoredValuesAreSinglePrecisionNormalized)
{
    NodeRef node(new TestNode("Node"));
    node->m_level.setValue(7);
    node->m_note.setValue(127);
    NodeRef attributes(new FAttributes);
    ASSERT_TRUE(node->writeSnapshot(*attributes, nullptr));
    const int32_t expectedTags[] = {10, 11, PDeviceNode::kTagMute};
    const double expectedValues[] = {static_cast<double>(7.0f / 10.0f), 1.0, 0.0};
    for (int32_t i = 0; i < 3; ++i) {
        int32_t tag = 0;
        double value = 0.0;
        ASSERT_TRUE(attributes->getNextListInt32("Parameter Tags", tag));
        ASSERT_TRUE(attributes->getNextListFloat("Parameter Values", value));
        EXPECT_EQ(tag, expectedTags[i]);
        EXPECT_EQ(value, expectedValues[i]);
        EXPECT_EQ(value, static_cast<double>(static_cast<float>(value)));
    }
}

TEST(Snapshot, BadPairsStopTheReadAndKeepWhatCameBefore)
{
    struct Case {
        int64_t tag;
        double value;
        bool accepted;
    };
    const Case cases[] = {
        {10, 0.0, true},
        {10, 1.0, true},
        {10, 1.0000001, false},
        {10, -0.0000001, false},
        {10, std::nan(""), false},
        {-1, 0.5, false},
        {99, 0.5, false}, // the node has no such parameter
        {(int64_t{1} << 32) + 10, 0.5, false}, // 10 only once cut to 32 bits
    };
    for (const auto& c : cases) {
        NodeRef node(new TestNode("Node"));
        NodeRef attributes(new FAttributes);
        addPair(*attributes, 11, 1.0); // applied before the pair under test
        addPair(*attributes, c.tag, c.value);
        addPair(*attributes, PDeviceNode::kTagMute, 1.0);
        EXPECT_EQ(node->readSnapshot(*attributes), c.accepted) << c.tag << " " << c.value;
        EXPECT_EQ(node->m_note.getValue(), 127) << c.tag << " " << c.value;
        EXPECT_EQ(node->m_mute.getValue(), c.accepted ? 1 : 0) << c.tag << " " << c.value;
    }
}

TEST(Snapshot, ShorterListEndsThePairs)
{
    NodeRef node(new TestNode("Node"));
    NodeRef attributes(new FAttributes);
    addPair(*attributes, 10, 0.5);
    attributes->addListInt("Parameter Tags", 11); // no value for it
    EXPECT_TRUE(node->readSnapshot(*attributes));
    EXPECT_EQ(node->m_level.getValue(), 5);
    EXPECT_EQ(node->m_note.getValue(), 0);
}

// --- snapshots: the tree

TEST(Snapshot, EmptyNodesWriteNothingAndParentsDropThem)
{
    NodeRef lone(new EmptyNode("Lone"));
    NodeRef attributes(new FAttributes);
    EXPECT_FALSE(lone->writeSnapshot(*attributes, nullptr));

    NodeRef parent(new EmptyNode("Parent"));
    ASSERT_TRUE(parent->addChild(new EmptyNode("Quiet")));
    ASSERT_TRUE(parent->addChild(new TestNode("Loud")));
    NodeRef tree(new FAttributes);
    EXPECT_TRUE(parent->writeSnapshot(*tree, nullptr)); // children: true even with nothing of its own
    ASSERT_EQ(tree->getListCount("SubSnapshots"), 1);
    NodeRef<CmObject> entry(tree->getNextFromSubList("SubSnapshots"));
    auto* nested = castTo<FAttributes>(entry.node);
    ASSERT_NE(nested, nullptr);
    FString name;
    FString className;
    int32_t index = -1;
    ASSERT_TRUE(nested->getString("SubNodeName", name));
    ASSERT_TRUE(nested->getInt32("SubNodeIndex", index));
    ASSERT_TRUE(nested->getString("SubNodeClass", className));
    EXPECT_TRUE(name == "Loud");
    EXPECT_EQ(index, 1);
    EXPECT_TRUE(className == "Loud");

    NodeRef quietOnly(new EmptyNode("Parent"));
    ASSERT_TRUE(quietOnly->addChild(new EmptyNode("Quiet")));
    NodeRef none(new FAttributes);
    EXPECT_TRUE(quietOnly->writeSnapshot(*none, nullptr));
    EXPECT_EQ(none->getListCount("SubSnapshots"), 0);
}

TEST(Snapshot, SubSnapshotsFindTheirChild)
{
    // The writer's tree: Ch1 (class "Strip"), Ch2 (class "Strip").
    auto makeStrip = [](const char* name, int32_t level) {
        auto* strip = new TestNode(name);
        strip->setClassNameText("Strip");
        strip->m_level.setValue(level);
        return strip;
    };
    NodeRef source(new EmptyNode("Mixer"));
    ASSERT_TRUE(source->addChild(makeStrip("Ch1", 3)));
    ASSERT_TRUE(source->addChild(makeStrip("Ch2", 8)));
    NodeRef attributes(new FAttributes);
    ASSERT_TRUE(source->writeSnapshot(*attributes, nullptr));

    // Same layout: matched by index and name.
    NodeRef same(new EmptyNode("Mixer"));
    auto* s1 = makeStrip("Ch1", 0);
    ASSERT_TRUE(same->addChild(s1));
    auto* s2 = makeStrip("Ch2", 0);
    ASSERT_TRUE(same->addChild(s2));
    EXPECT_TRUE(same->readSnapshot(*attributes));
    EXPECT_EQ(s1->m_level.getValue(), 3);
    EXPECT_EQ(s2->m_level.getValue(), 8);

    // Another class now stands at index 0: Ch1 is found by its name.
    NodeRef moved(new EmptyNode("Mixer"));
    auto* intruder = new TestNode("Other");
    ASSERT_TRUE(moved->addChild(intruder));
    auto* m2 = makeStrip("Ch2", 0);
    ASSERT_TRUE(moved->addChild(m2));
    auto* m1 = makeStrip("Ch1", 0);
    ASSERT_TRUE(moved->addChild(m1));
    EXPECT_TRUE(moved->readSnapshot(*attributes));
    EXPECT_EQ(m1->m_level.getValue(), 3);
    EXPECT_EQ(m2->m_level.getValue(), 8);
    EXPECT_EQ(intruder->m_level.getValue(), 0);

    // Renamed children of the right class: matched by index.
    NodeRef renamed(new EmptyNode("Mixer"));
    auto* r1 = makeStrip("A", 0);
    ASSERT_TRUE(renamed->addChild(r1));
    EXPECT_FALSE(renamed->readSnapshot(*attributes)); // index 1 has no child
    EXPECT_EQ(r1->m_level.getValue(), 3);
}

TEST(Snapshot, EntriesWithoutTheirKeysAreSkipped)
{
    NodeRef node(new EmptyNode("Mixer"));
    auto* child = new TestNode("Ch");
    ASSERT_TRUE(node->addChild(child));
    NodeRef attributes(new FAttributes);
    auto* incomplete = new FAttributes;
    (void)incomplete->setString("SubNodeName", FString("Ch"));
    addPair(*incomplete, 10, 1.0);
    ASSERT_TRUE(attributes->addToSubList("SubSnapshots", Orvantide::IPtr<CmObject>::adopt(incomplete)));
    EXPECT_TRUE(node->readSnapshot(*attributes));
    EXPECT_EQ(child->m_level.getValue(), 0);
}

// --- snapshots: selections

namespace {

class Selection : public PSnapshotSelection {
public:
    bool writesOwnParameters(PDeviceNode& node) override { return &node != m_excluded; }
    int32_t countStates(PDeviceNode& node) override { return &node == m_target ? 2 : 0; }
    void collectStates(PDeviceNode& node, CmLinkedList& states) override
    {
        if (&node != m_target)
            return;
        NodeRef withValue(new ParameterTagState(11, 0.25f));
        NodeRef current(new ParameterTagState(10));
        states.append(withValue.node);
        states.append(current.node);
    }
    PDeviceNode* m_excluded = nullptr;
    PDeviceNode* m_target = nullptr;
};

} // namespace

TEST(Snapshot, SelectionsDecideWhatIsWritten)
{
    NodeRef root(new TestNode("Root"));
    auto* child = new TestNode("Child");
    ASSERT_TRUE(root->addChild(child));
    child->m_level.setValue(4);
    Selection selection;
    selection.m_excluded = root.node;
    selection.m_target = child;

    NodeRef attributes(new FAttributes);
    ASSERT_TRUE(root->writeSnapshot(*attributes, &selection));
    EXPECT_EQ(attributes->getListCount("Parameter Tags"), 0);
    NodeRef<CmObject> entry(attributes->getNextFromSubList("SubSnapshots"));
    auto* nested = castTo<FAttributes>(entry.node);
    ASSERT_NE(nested, nullptr);
    int32_t tag = 0;
    double value = 0.0;
    ASSERT_TRUE(nested->getNextListInt32("Parameter Tags", tag));
    ASSERT_TRUE(nested->getNextListFloat("Parameter Values", value));
    EXPECT_EQ(tag, 11);
    EXPECT_EQ(value, 0.25);
    ASSERT_TRUE(nested->getNextListInt32("Parameter Tags", tag));
    ASSERT_TRUE(nested->getNextListFloat("Parameter Values", value));
    EXPECT_EQ(tag, 10);
    EXPECT_EQ(value, static_cast<double>(0.4f));
    EXPECT_FALSE(nested->getNextListInt32("Parameter Tags", tag));
}

TEST(Snapshot, ParameterTagStateStartsEmpty)
{
    NodeRef<CmObject> made(CmClassDictionary::registry().createObject("ParameterTagState"));
    auto* state = castTo<ParameterTagState>(made.node);
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(state->getTag(), -1);
    EXPECT_EQ(state->getValue(), 0.0f);
    EXPECT_FALSE(state->hasValue());
}

// --- attributes

TEST(NodeAttributes, RoundTripKeepsNamesFlagsAndIdentifiers)
{
    FakeBank bank;
    NodeRef node(new TestNode("Synth", "My Synth"));
    node->m_bank = &bank;
    (void)node->getPresetValue();
    node->getPresetValue()->setValue(3);
    node->setFlags(PDeviceNode::kProjectDevice | PDeviceNode::kExpandable);
    NodeRef<CmUID> extra(new CmUID(0x11223344, 0x55667788, 0x99AABBCC, 0xDDEEFF00));
    node->addClassID(extra.node);
    NodeRef attributes(new FAttributes);
    ASSERT_TRUE(node->storeAttributes(*attributes));

    NodeRef copy(new TestNode);
    copy->m_bank = &bank;
    ASSERT_TRUE(copy->restoreAttributes(*attributes));
    EXPECT_TRUE(copy->getDeviceName() == "My Synth");
    EXPECT_TRUE(copy->getClassNameText() == "Synth");
    EXPECT_TRUE(copy->getName() == "Synth");
    EXPECT_EQ(copy->getFlags(), PDeviceNode::kProjectDevice | PDeviceNode::kExpandable);
    ASSERT_EQ(copy->getEntryCount(), 3);
    EXPECT_TRUE(copy->getEntry(2)->getFUID() == extra->getFUID());
    ASSERT_NE(copy->getPresetValue(), nullptr);
    EXPECT_EQ(copy->getPresetValue()->getValue(), 3);
    EXPECT_EQ(copy->getPresetValue()->getTarget(), copy.node);
}

TEST(NodeAttributes, ClassIdentifierCountDecides)
{
    struct Case {
        bool withCount;
        int64_t count;
        int32_t listed;
        bool ok;
        int32_t entries;
    };
    const Case cases[] = {
        {false, 0, 0, true, 2}, // the constructor's identifiers stay
        {true, 0, 0, true, 0},  // an explicit 0 empties the list
        {true, 1, 1, true, 1},
        {true, 3, 1, false, 1}, // fewer listed than counted
    };
    for (const auto& c : cases) {
        NodeRef attributes(new FAttributes);
        (void)attributes->setString("DeviceNode Name", FString("Node"));
        if (c.withCount)
            (void)attributes->setInt64("NumberClassIDs", c.count);
        for (int32_t i = 0; i < c.listed; ++i)
            (void)attributes->addListString("ClassIDs", "0102030405060708090A0B0C0D0E0F10");
        NodeRef node(new TestNode("Node"));
        EXPECT_EQ(node->restoreAttributes(*attributes), c.ok) << c.count;
        EXPECT_EQ(node->getEntryCount(), c.entries) << c.count;
    }
}

TEST(NodeAttributes, NameFallsBackAndItsAbsenceFails)
{
    NodeRef old(new FAttributes);
    (void)old->setString("Name", FString("Old Style"));
    NodeRef node(new TestNode);
    EXPECT_TRUE(node->restoreAttributes(*old));
    EXPECT_TRUE(node->getDeviceName() == "Old Style");
    EXPECT_TRUE(node->getName() == "Old Style"); // a nameless node takes its display name

    NodeRef none(new FAttributes);
    NodeRef other(new TestNode("Kept"));
    EXPECT_FALSE(other->restoreAttributes(*none));
    EXPECT_EQ(other->getFlags(), 0u);
}

TEST(NodeAttributes, SubStateGoesToTheNode)
{
    NodeRef attributes(new FAttributes);
    NodeRef node(new TestNode("Node"));
    EXPECT_FALSE(PDeviceNode::restoreSubState(*attributes, "Missing", *node, 0));
    NodeRef nested(new FAttributes);
    ASSERT_TRUE(attributes->setPlainObject("State", nested.node));
    EXPECT_FALSE(PDeviceNode::restoreSubState(*attributes, "State", *node, 0)); // the base reads nothing
}

// --- the archive record

TEST(NodeArchive, RoundTripWithAndWithoutPreset)
{
    FakeBank bank;
    NodeRef plain(new TestNode("A", "Plain"));
    NodeRef target(new TestNode("B"));
    ASSERT_TRUE(readRecord(*target, writeRecord(*plain)));
    EXPECT_TRUE(target->getDeviceName() == "Plain");

    NodeRef withPreset(new TestNode("C", "Preset"));
    withPreset->m_bank = &bank;
    withPreset->getPresetValue()->setValue(1);
    const auto bytes = writeRecord(*withPreset);
    NodeRef reader(new TestNode("D"));
    reader->m_bank = &bank;
    ASSERT_TRUE(readRecord(*reader, bytes));
    ASSERT_NE(reader->getPresetValue(), nullptr);
    EXPECT_EQ(reader->getPresetValue()->getValue(), 1);

    NodeRef bankless(new TestNode("E"));
    EXPECT_FALSE(readRecord(*bankless, bytes)); // an index with nowhere to go
}

TEST(NodeArchive, OlderVersions)
{
    FakeBank bank;
    // The stored name comes from a node's own record, so the byte order is the stream's.
    NodeRef named(new TestNode("X", "N"));
    std::vector<uint8_t> prefix = writeRecord(*named);
    ASSERT_GE(prefix.size(), 2u);
    prefix.erase(prefix.end() - 2, prefix.end()); // drop version and preset byte

    struct Case {
        std::vector<uint8_t> tail;
        bool ok;
        bool hasPreset;
    };
    std::vector<uint8_t> index2(4, 0);
    {
        NodeRef withIndex(new TestNode("Y", "N"));
        withIndex->m_bank = &bank;
        withIndex->getPresetValue()->setValue(2);
        auto full = writeRecord(*withIndex);
        index2.assign(full.end() - 4, full.end());
    }
    std::vector<uint8_t> v0WithPreset = {0, 1};
    v0WithPreset.insert(v0WithPreset.end(), index2.begin(), index2.end());
    std::vector<uint8_t> v2BadFlag = {2, 7};
    v2BadFlag.insert(v2BadFlag.end(), index2.begin(), index2.end());
    const Case cases[] = {
        {{0, 0}, true, false},      // version 0, then a has-preset byte 0
        {v0WithPreset, true, true}, // version 0, then 1 and an index
        {{0, 7}, false, false},     // version 0, then no has-preset byte
        {{5, 0}, true, false},      // a later version reads as version 2
        {v2BadFlag, false, false},  // a has-preset byte that is neither 0 nor 1
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> bytes = prefix;
        bytes.insert(bytes.end(), c.tail.begin(), c.tail.end());
        NodeRef node(new TestNode("Z"));
        node->m_bank = &bank;
        bank.m_current = 0;
        EXPECT_EQ(readRecord(*node, bytes), c.ok);
        EXPECT_TRUE(node->getDeviceName() == "N");
        if (c.hasPreset) {
            ASSERT_NE(node->getPresetValue(), nullptr);
            EXPECT_EQ(node->getPresetValue()->getValue(), 2);
        }
    }
}

TEST(NodeArchive, TruncatedAndOverlongRecordsAreRefused)
{
    FakeBank bank;
    NodeRef node(new TestNode("A", "A fairly long display name"));
    node->m_bank = &bank;
    node->getPresetValue()->setValue(3);
    const auto good = writeRecord(*node);
    for (size_t cut = 0; cut < good.size(); ++cut) {
        NodeRef reader(new TestNode("R"));
        reader->m_bank = &bank;
        EXPECT_FALSE(readRecord(*reader, std::vector<uint8_t>(good.begin(), good.begin() + cut))) << "cut at " << cut;
        NodeRef skipped(new TestNode("S"));
        auto* stream = new FMemoryStream;
        (void)stream->write(good.data(), static_cast<int64_t>(cut));
        stream->rewind();
        {
            FObjectArchive archive(stream, false);
            EXPECT_TRUE(PDeviceNode::skipArchive(archive));
        }
        stream->releaseReference();
    }
    // A name length far past the stream's end.
    std::vector<uint8_t> hostile = {0x7F, 0xFF, 0xFF, 0xF0, 'A', 'B', 2, 0};
    NodeRef reader(new TestNode("R", "Untouched"));
    EXPECT_FALSE(readRecord(*reader, hostile));
    EXPECT_TRUE(reader->getDeviceName() == "Untouched");
}

TEST(NodeArchive, ReadAndSkipConsumeTheWholeRecord)
{
    FakeBank bank;
    // Records of every version, each followed by a byte of whatever comes next; a version 0 record
    // without its has-preset byte is refused but leaves that byte unread.
    struct Record {
        std::vector<uint8_t> bytes;
        bool readable;
    };
    std::vector<Record> records;
    {
        NodeRef node(new TestNode("A", "Skipped"));
        node->m_bank = &bank;
        (void)node->getPresetValue();
        records.push_back({writeRecord(*node), true});
    }
    auto stream = Orvantide::IPtr<FMemoryStream>::adopt(new FMemoryStream);
    {
        FObjectArchive archive(stream.get(), true);
        const FString name("Old");
        ASSERT_TRUE(name.writeToStream(*stream));
        ASSERT_TRUE(stream->writeUInt8(0)); // version 0 without the has-preset byte
        ASSERT_TRUE(stream->writeUInt8(0x5A));
        ASSERT_TRUE(name.writeToStream(*stream));
        ASSERT_TRUE(stream->writeUInt8(1)); // version 1: an embedded object of any class
        NodeRef embedded(new TestNode("Embedded", "Embedded"));
        ASSERT_TRUE(archive.writeObject(embedded.node));
        ASSERT_TRUE(stream->writeUInt8(0x5A));
    }
    const std::vector<uint8_t> older(stream->getData(), stream->getData() + stream->getSize());
    const auto split = std::find(older.begin(), older.end(), uint8_t{0x5A}) + 1;
    records.push_back({{older.begin(), split}, false});
    records.push_back({{split, older.end()}, true});
    for (auto& [bytes, readable] : records) {
        if (bytes.back() != 0x5A)
            bytes.push_back(0x5A);
        for (const bool skip : {false, true}) {
            auto* input = new FMemoryStream;
            (void)input->write(bytes.data(), static_cast<int64_t>(bytes.size()));
            input->rewind();
            {
                FObjectArchive archive(input, false);
                NodeRef reader(new TestNode("R"));
                reader->m_bank = &bank;
                EXPECT_EQ(skip ? PDeviceNode::skipArchive(archive) : reader->readObject(archive), skip || readable);
                uint8_t next = 0;
                EXPECT_TRUE(input->readUInt8(next));
                EXPECT_EQ(next, 0x5A) << "record of " << bytes.size() << " bytes, skip " << skip;
            }
            input->releaseReference();
        }
    }
}

// --- the preset choice value

TEST(PresetValue, MadeOnDemandOnTheBankAndFollowed)
{
    NodeRef bankless(new TestNode("None"));
    EXPECT_EQ(bankless->getPresetValue(), nullptr);
    EXPECT_FALSE(bankless->checkCondition("HasPresetValue"));

    FakeBank bank;
    NodeRef node(new TestNode("Node"));
    node->m_bank = &bank;
    UValue* value = node->getPresetValue();
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->getValue(), bank.m_current);
    EXPECT_EQ(value->getTarget(), node.node);
    EXPECT_EQ(value->getTag(), 0);
    EXPECT_EQ(node->getPresetValue(), value); // made once
    EXPECT_TRUE(node->checkCondition("HasPresetValue"));
    EXPECT_EQ(node->findValue("preset"), value);

    value->getInterface()->setValue(1); // a user's choice reaches the target
    ASSERT_EQ(bank.m_applied.size(), 1u);
    EXPECT_EQ(bank.m_applied[0], 1);
}

}  // namespace snapshot_test
