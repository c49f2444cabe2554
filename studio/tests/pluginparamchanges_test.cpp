// The host's parameter values, change lists, event list, return ring and the road of a change.
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "foundation/object/fstring.h"
#include "studio/automation/iautomationcurve.h"
#include "studio/pluginhost/schangering.h"
#include "studio/pluginhost/zykparamchangeholder.h"
#include "studio/pluginhost/zykparamvalue.h"
#include "studio/pluginhost/zykprocessdata.h"

namespace pluginparamchanges_test {

TEST(PluginParamQueue, ANinthPointOverwritesTheEighth)
{
    ZykParamValueQueue queue;
    queue.reset(7);
    int32_t index = -1;
    for (int32_t i = 0; i < 9; ++i) {
        ASSERT_EQ(queue.addPoint(i * 10, 0.1 * i, &index), 0);
        EXPECT_EQ(index, std::min(i, 7));
    }
    EXPECT_EQ(queue.getPointCount(), 8);
    int32_t offset = 0;
    double value = 0.0;
    ASSERT_EQ(queue.getPoint(7, &offset, &value), 0);
    EXPECT_EQ(offset, 80);
    EXPECT_FLOAT_EQ(static_cast<float>(value), 0.8f);
    ASSERT_EQ(queue.getPoint(6, &offset, &value), 0);
    EXPECT_EQ(offset, 60);
}

TEST(PluginParamQueue, PointIndexesOutsideTheStoreAnswerOne)
{
    ZykParamValueQueue queue;
    int32_t offset = 0;
    double value = 0.0;
    const struct {
        int32_t index;
        int32_t result;
    } cases[] = {{-1, 1}, {0, 0}, {7, 0}, {8, 1}, {1000, 1}};
    for (const auto& c : cases)
        EXPECT_EQ(queue.getPoint(c.index, &offset, &value), c.result) << c.index;
}

TEST(PluginParamChanges, QueuesComeOnlyFromTheAllocatedStore)
{
    ZykParameterChanges changes;
    int32_t index = -1;
    EXPECT_EQ(changes.addParameterData(3, &index), nullptr);

    changes.allocateQueues(2);
    ZykParamValueQueue* a = changes.addParameterData(3, &index);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(index, 0);
    ASSERT_NE(changes.addParameterData(3, &index), nullptr); // no look-up: a second queue for 3
    EXPECT_EQ(index, 1);
    EXPECT_EQ(changes.addParameterData(4, &index), nullptr);
    EXPECT_EQ(changes.getParameterData(2), nullptr);
    EXPECT_EQ(changes.getParameterData(-1), nullptr);

    EXPECT_EQ(changes.findOrAddParameterData(3, &index), a);
    EXPECT_EQ(index, 0);
    int32_t point = 0;
    a->addPoint(0, 0.5, &point);
    changes.clear();
    EXPECT_EQ(changes.getParameterCount(), 0);
    EXPECT_FALSE(changes.hasQueueFor(3));
    ASSERT_EQ(changes.addParameterData(9, &index), a);
    EXPECT_EQ(a->getPointCount(), 0);
    EXPECT_EQ(a->getParameterId(), 9u);

    changes.allocateQueues(500);
    EXPECT_EQ(changes.getQueueCapacity(), 128);
    changes.allocateQueues(-4);
    EXPECT_EQ(changes.getQueueCapacity(), 0);
}

TEST(PluginParamChanges, ListsAnswerTheirInterfacesAndNoOthers)
{
    ZykParameterChanges changes;
    ZykEventList events;
    ZykParamValueQueue queue;
    const struct {
        Orvantide::FUnknown* object;
        const uint8_t* iid;
        const void* expected;
    } cases[] = {
        {&changes, Orvantide::Zyk::IParameterChanges::iid, static_cast<Orvantide::Zyk::IParameterChanges*>(&changes)},
        {&changes, Orvantide::Zyk::kFUnknownIid, static_cast<Orvantide::Zyk::IParameterChanges*>(&changes)},
        {&changes, Orvantide::Zyk::IEventList::iid, nullptr},
        {&events, Orvantide::Zyk::IEventList::iid, static_cast<Orvantide::Zyk::IEventList*>(&events)},
        {&queue, Orvantide::Zyk::IParamValueQueue::iid, static_cast<Orvantide::Zyk::IParamValueQueue*>(&queue)},
        {&queue, Orvantide::Zyk::IParameterChanges::iid, nullptr},
    };
    for (const auto& c : cases) {
        void* obj = reinterpret_cast<void*>(1);
        const Orvantide::tresult result = c.object->queryInterface(c.iid, &obj);
        EXPECT_EQ(result, c.expected ? Orvantide::kResultOk : Orvantide::kNoInterface);
        EXPECT_EQ(obj, c.expected);
        if (obj)
            c.object->release();
    }
    // The holder owns them: a plug-in's extra release frees nothing.
    EXPECT_EQ(changes.release(), 1u);
    EXPECT_EQ(events.getEventCount(), 0);
}

TEST(PluginEventList, HoldsAtMost2047Events)
{
    ZykEventList list;
    ZykEvent event;
    event.type = 1;
    event.body[19] = 0x5A;
    for (int32_t i = 0; i < 2047; ++i) {
        event.sampleOffset = i;
        ASSERT_EQ(list.addEvent(&event), 0) << i;
    }
    EXPECT_EQ(list.addEvent(&event), static_cast<int32_t>(0x8007000E));
    EXPECT_EQ(list.getEventCount(), 2047);

    ZykEvent out;
    ASSERT_EQ(list.getEvent(2046, &out), 0);
    EXPECT_EQ(out.sampleOffset, 2046);
    EXPECT_EQ(out.body[19], 0x5A);
    EXPECT_EQ(list.getEvent(-1, &out), 1);
    EXPECT_EQ(list.getEvent(2047, &out), 1);
    list.clear();
    EXPECT_EQ(list.getEvent(0, &out), 1);
}

TEST(PluginChangeRing, PopsInOrderAndOnlyWhatIsDue)
{
    SChangeRing ring;
    int32_t id = 0;
    float value = 0.0f;
    EXPECT_FALSE(ring.push(1, 0.5f, 10.0)); // no slots: an unloaded plug-in
    EXPECT_FALSE(ring.popDue(1e18, id, value));

    ring.allocate(3);
    EXPECT_TRUE(ring.push(1, 0.1f, 200.0));
    EXPECT_TRUE(ring.push(2, 0.2f, 100.0)); // due earlier, but waits behind the first
    EXPECT_TRUE(ring.push(3, 0.3f, 300.0));
    EXPECT_FALSE(ring.push(4, 0.4f, 50.0)); // occupied: dropped
    EXPECT_EQ(ring.getPending(), 3);

    EXPECT_FALSE(ring.popDue(150.0, id, value));
    ASSERT_TRUE(ring.popDue(250.0, id, value));
    EXPECT_EQ(id, 1);
    ASSERT_TRUE(ring.popDue(250.0, id, value));
    EXPECT_EQ(id, 2);
    EXPECT_FLOAT_EQ(value, 0.2f);
    EXPECT_FALSE(ring.popDue(250.0, id, value));
    EXPECT_EQ(ring.getPending(), 1);

    ring.allocate(500); // positions start again at the first slot
    EXPECT_EQ(ring.getCapacity(), 128);
    EXPECT_EQ(ring.getPending(), 0);
    EXPECT_TRUE(ring.push(9, 0.9f, 0.0));
    ASSERT_TRUE(ring.popDue(0.0, id, value));
    EXPECT_EQ(id, 9);
}

TEST(PluginParamValue, RangeModeAndKindFollowTheStepCount)
{
    const struct {
        int32_t steps;
        double defaultNormalized;
        float max;
        float defaultValue;
        int32_t mode; // -1: left as the base sets it
        int32_t kind;
    } cases[] = {
        {0, 0.5, 32767.0f, 16383.5f, -1, 2},  {0, 1.5, 32767.0f, 16384.0f, -1, 2},
        {1, 1.0, 1.0f, 1.0f, 1, 0},           {5, 0.4, 5.0f, 2.0f, 3, 1},
        {5, 1.5, 5.0f, 0.0f, 3, 1},           {32767, 0.0, 32767.0f, 0.0f, 3, 2},
    };
    const int32_t baseMode = ZykParamValue().getMode();
    for (const auto& c : cases) {
        ZykParamValue value(nullptr, 12, "Cutoff", "Hz", c.steps, c.defaultNormalized, ZykParamValue::kAutomatable,
                            0, -1);
        float def = -1.0f;
        ASSERT_TRUE(value.getFloatDefault(&def));
        EXPECT_FLOAT_EQ(value.getMaxFloat(), c.max) << c.steps;
        EXPECT_FLOAT_EQ(def, c.defaultValue) << c.steps;
        EXPECT_EQ(value.getMode(), c.mode < 0 ? baseMode : c.mode) << c.steps;
        EXPECT_EQ(value.getValueType(), c.kind) << c.steps;
        EXPECT_EQ(value.getParameterTag(), 4213);
        EXPECT_EQ(value.getTag(), 4213);
        EXPECT_TRUE(value.getFlagBit13());
        EXPECT_TRUE(value.isEnabled());
    }
    ZykParamValue readOnly(nullptr, 0, std::string(300, 'x'), "", 0, 0.0, ZykParamValue::kReadOnly, 0, 0);
    EXPECT_FALSE(readOnly.isEnabled());
    EXPECT_FALSE(readOnly.getFlagBit13());
    EXPECT_EQ(readOnly.getTitle().size(), 128u);
    EXPECT_TRUE(readOnly.isA("ZykParamValue"));
    EXPECT_TRUE(readOnly.isA("UFloatDefValue"));
}

TEST(PluginParamValue, WithoutOwnerTextsArePercent)
{
    ZykParamValue value;
    const struct {
        float x;
        const char* text;
    } cases[] = {{0.5f, "50"}, {0.004f, "0"}, {0.005f, "1"}, {1.0f, "100"}};
    for (const auto& c : cases) {
        Orvantide::String text;
        value.stringForNormalized(c.x, text);
        EXPECT_STREQ(text.getText(), c.text) << c.x;
    }
}

// A device that converts through a controller: "<tag>:<percent>" one way, "1".."9" tenths the other;
// texts refused where the test says so.
class PluginTextOwner : public IZykParamValueOwner {
public:
    bool extension = false;
    bool refuse = false;
    bool hasParameterTextExtension() const override { return extension; }
    bool normalizedToText(int32_t tag, double normalized, std::string& text) override
    {
        text = std::to_string(tag) + ":" + std::to_string(static_cast<int>(normalized * 100.0 + 0.5));
        return !refuse;
    }
    bool textToNormalized(int32_t, const std::string& text, double& normalized) override
    {
        normalized = (text[0] - '0') / 10.0;
        return !refuse;
    }
    bool currentText(int32_t, std::string& text) override
    {
        text = "ext";
        return !refuse;
    }
    bool extensionTextToNormalized(int32_t, const std::string&, double& normalized) override
    {
        normalized = 2.0; // clamped by the value
        return !refuse;
    }
};

TEST(PluginParamValue, TextsGoThroughTheOwner)
{
    PluginTextOwner owner;
    ZykParamValue value(&owner, 3, "Mix", "%", 0, 0.0, 0, 0, 0);
    value.setNormalized(0.5f);
    Orvantide::String text;
    value.toString(text);
    EXPECT_STREQ(text.getText(), "4204:50");
    value.setString("3");
    EXPECT_NEAR(value.getSharedNormalized(), 0.3f, 1e-4);
    value.setString("");
    EXPECT_NEAR(value.getSharedNormalized(), 0.3f, 1e-4);

    owner.extension = true;
    value.toString(text);
    EXPECT_STREQ(text.getText(), "ext");
    value.setString("anything");
    EXPECT_FLOAT_EQ(value.getSharedNormalized(), 1.0f);

    owner.refuse = true;
    text = "kept";
    value.toString(text);
    EXPECT_STREQ(text.getText(), "kept");
    owner.extension = false;
    value.setString("1");
    EXPECT_FLOAT_EQ(value.getSharedNormalized(), 1.0f);
}

TEST(PluginParamValue, TheSharedStateFollowsMovesAndTheMarkIsSetOnce)
{
    ZykParamValue value(nullptr, 1, "Gain", "", 0, 0.0, 0, 0, 0);
    value.setNormalized(0.25f);
    EXPECT_FLOAT_EQ(value.getSharedNormalized(), 0.25f);
    EXPECT_TRUE(value.markQueued());
    EXPECT_FALSE(value.markQueued());
    value.clearQueued();
    EXPECT_FALSE(value.isQueued());
}

// Curves of a test device: points are given per parameter.
class PluginTestCurve : public IAutomationCurve {
public:
    PluginTestCurve(uint32_t id, std::vector<AutomationPoint> points) : m_id(id), m_points(std::move(points)) {}
    uint32_t getParameterId() const override { return m_id; }
    bool readPoints(double start, double end, AutomationPoint* points, int32_t capacity, int32_t& count) override
    {
        count = 0;
        for (const AutomationPoint& p : m_points)
            if (p.position >= start && p.position < end && count < capacity)
                points[count++] = p;
        return true;
    }

private:
    uint32_t m_id;
    std::vector<AutomationPoint> m_points;
};

class PluginTestCurves : public IAutomationCurveList {
public:
    std::vector<PluginTestCurve> curves;
    int32_t getCurveCount() const override { return static_cast<int32_t>(curves.size()); }
    IAutomationCurve* getCurve(int32_t index) override { return &curves[static_cast<size_t>(index)]; }
};

// The device's side of returned changes: remembers the last value per tag.
class PluginTestOwner : public IZykReturnedChangeTarget {
public:
    std::vector<std::pair<int32_t, float>> applied;
    void applyReturnedChange(int32_t tag, float normalized) override { applied.emplace_back(tag, normalized); }
};

class PluginChangeRoad : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (uint32_t id = 0; id < 4; ++id) {
            values.push_back(std::make_unique<ZykParamValue>(nullptr, id, "P", "", 0, 0.0,
                                                             ZykParamValue::kAutomatable, static_cast<int32_t>(id), 0));
        }
        holder.allocate(4, 0, 4);
    }

    // The first point of the input queue for id, or -1 when there is none.
    double firstPoint(uint32_t id, int32_t* count = nullptr)
    {
        int32_t index = 0;
        ZykParamValueQueue* queue = holder.inputChanges().findParameterData(id, &index);
        if (!queue)
            return -1.0;
        if (count)
            *count = queue->getPointCount();
        int32_t offset = 0;
        double value = -1.0;
        queue->getPoint(0, &offset, &value);
        return value;
    }

    std::vector<std::unique_ptr<ZykParamValue>> values;
    ZykParamChangeHolder holder;
};

TEST_F(PluginChangeRoad, MappedChangesBeatUiMovesWhichBeatAutomation)
{
    PluginTestCurves curves;
    curves.curves.emplace_back(0, std::vector<AutomationPoint>{{1010.0, 0.9, 0}});
    curves.curves.emplace_back(1, std::vector<AutomationPoint>{{1010.0, 0.8, 0}});
    curves.curves.emplace_back(2, std::vector<AutomationPoint>{{1020.0, 0.7, 0}, {1030.0, 0.6, 2}});

    values[0]->setNormalized(0.25f);
    values[1]->setNormalized(0.5f);
    EXPECT_TRUE(holder.queueValue(values[0].get()));
    EXPECT_TRUE(holder.queueValue(values[1].get()));
    values[1]->setNormalized(0.75f);
    EXPECT_FALSE(holder.queueValue(values[1].get())); // waits in the ring already

    holder.beginBlock();
    ASSERT_TRUE(holder.addMappedChange(0, 5, 0.125));
    holder.takeValueChanges();
    holder.takeAutomation(curves, 1000.0, 1064.0);

    EXPECT_DOUBLE_EQ(firstPoint(0), 0.125);  // MIDI
    EXPECT_DOUBLE_EQ(firstPoint(1), 0.75);   // the latest UI move
    int32_t count = 0;
    EXPECT_NEAR(firstPoint(2, &count), 0.7, 1e-6); // automation; the kind-2 point is skipped
    EXPECT_EQ(count, 1);
    EXPECT_FALSE(values[0]->isQueued());
    EXPECT_FALSE(values[1]->isQueued());
    int32_t index = 0;
    ZykParamValueQueue* automated = holder.inputChanges().findParameterData(2, &index);
    int32_t offset = 0;
    double value = 0.0;
    automated->getPoint(0, &offset, &value);
    EXPECT_EQ(offset, 20);

    // Next block without MIDI: the list holds only the new UI move.
    EXPECT_TRUE(holder.queueValue(values[3].get()));
    holder.beginBlock();
    holder.takeValueChanges();
    EXPECT_EQ(holder.inputChanges().getParameterCount(), 1);
    EXPECT_DOUBLE_EQ(firstPoint(3), 0.0);
}

TEST_F(PluginChangeRoad, AValueTakenTwiceInOneBlockGetsOneQueue)
{
    values[2]->setNormalized(0.5f);
    ASSERT_TRUE(holder.valueRing().push(values[2].get()));
    ASSERT_TRUE(holder.valueRing().push(values[2].get())); // moved again after its mark was cleared
    holder.beginBlock();
    holder.takeValueChanges();
    EXPECT_EQ(holder.inputChanges().getParameterCount(), 1);
    // The next block takes it afresh.
    EXPECT_TRUE(holder.queueValue(values[2].get()));
    holder.beginBlock();
    holder.takeValueChanges();
    EXPECT_EQ(holder.inputChanges().getParameterCount(), 1);
    EXPECT_DOUBLE_EQ(firstPoint(2), 0.5);
}

TEST_F(PluginChangeRoad, WithEveryQueueTakenMovesWaitForTheNextBlock)
{
    // 4 parameters: 5 queues, all taken by mapped changes of other parameters.
    holder.beginBlock();
    for (uint32_t id = 10; id < 15; ++id)
        ASSERT_TRUE(holder.addMappedChange(id, 0, 0.1));
    EXPECT_FALSE(holder.addMappedChange(15, 0, 0.1));
    values[1]->setNormalized(0.75f);
    ASSERT_TRUE(holder.queueValue(values[1].get()));
    holder.takeValueChanges();
    EXPECT_TRUE(values[1]->isQueued());
    EXPECT_EQ(firstPoint(1), -1.0);

    holder.beginBlock();
    holder.takeValueChanges();
    EXPECT_FALSE(values[1]->isQueued());
    EXPECT_DOUBLE_EQ(firstPoint(1), 0.75);
}

TEST_F(PluginChangeRoad, ReturnedChangesArePoppedByDueTime)
{
    PluginTestOwner owner;
    double clock = 1000.0; // manual clock, nanoseconds

    holder.beginBlock();
    ASSERT_TRUE(holder.addMappedChange(1, 0, 0.2));
    ASSERT_TRUE(holder.addMappedChange(1, 8, 0.3));
    holder.returnLastPoints(1000.0);

    int32_t index = 0;
    int32_t point = 0;
    ASSERT_NE(holder.outputChanges().addParameterData(2, &index), nullptr);
    holder.outputChanges().getParameterData(0)->addPoint(48, 0.6, &point);
    holder.outputChanges().getParameterData(0)->addPoint(60, 0.9, &point);
    holder.endBlock(1000.0, 48000.0); // first point due 48 samples (1 ms) after the block
    EXPECT_EQ(holder.outputChanges().getParameterCount(), 0);

    EXPECT_EQ(holder.idle(clock, owner), 1);
    ASSERT_EQ(owner.applied.size(), 1u);
    EXPECT_EQ(owner.applied[0].first, 4202);
    EXPECT_FLOAT_EQ(owner.applied[0].second, 0.3f);

    clock = 1000999.0;
    EXPECT_EQ(holder.idle(clock, owner), 0);
    clock = 1001000.0;
    EXPECT_EQ(holder.idle(clock, owner), 1);
    ASSERT_EQ(owner.applied.size(), 2u);
    EXPECT_EQ(owner.applied[1].first, 4203);
    EXPECT_FLOAT_EQ(owner.applied[1].second, 0.6f);
    EXPECT_EQ(holder.returnRing().getPending(), 0);
}

TEST(PluginChangeHolder, APlugInWithoutParametersGetsNothing)
{
    ZykParamChangeHolder holder;
    holder.allocate(0, 0, 0);
    ZykParamValue value;
    EXPECT_FALSE(holder.queueValue(&value));
    EXPECT_FALSE(value.isQueued());
    int32_t index = 0;
    EXPECT_EQ(holder.outputChanges().addParameterData(0, &index), nullptr);
    EXPECT_EQ(holder.returnRing().getCapacity(), 0);
    EXPECT_EQ(holder.valueRing().getCapacity(), 0);
}

TEST(PluginChangeHolder, CapacitiesFollowTheParameterCounts)
{
    const struct {
        int32_t n, readOnly, automatable;
        int32_t inputs, outputs, ring;
    } cases[] = {
        {4, 0, 4, 5, 5, 5},          {40, 0, 40, 41, 12, 41},    {40, 30, 40, 41, 30, 41},
        {40, 0, 10, 41, 30, 41},     {300, 0, 300, 128, 12, 128},
    };
    for (const auto& c : cases) {
        ZykParamChangeHolder holder;
        holder.allocate(c.n, c.readOnly, c.automatable);
        EXPECT_EQ(holder.inputChanges().getQueueCapacity(), c.inputs) << c.n;
        EXPECT_EQ(holder.outputChanges().getQueueCapacity(), c.outputs) << c.n;
        EXPECT_EQ(holder.returnRing().getCapacity(), c.ring) << c.n;
        EXPECT_EQ(holder.valueRing().getCapacity(), c.n + 1) << c.n;
    }
}

} // namespace pluginparamchanges_test
