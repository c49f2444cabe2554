#include "studio/mixer/pmixergroup.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "foundation/archive/fattributes.h"
#include "foundation/archive/fobjectarchive.h"
#include "foundation/stream/fmemorystream.h"
#include "foundation/object/cmclassinfo.h"
#include "studio/mixer/pmixerchannel.h"
#include "studio/mixer/pmixerdevice.h"
#include "studio/mixer/pmixergroupdbvalue.h"
#include "studio/mixer/pmixergrouplist.h"
#include "studio/mixer/pmixergroupvalue.h"
#include "studio/studio/istudiohost.h"

namespace mixergroups_test {

using Orvantide::IPtr;

namespace {

constexpr double kTolerance = 1e-3;

double positionForDb(double dB) { return 0.5 * std::pow(10.0, dB / 20.0); }
double dbOf(const PMixerGroupdBValue& value) { return 20.0 * std::log10(2.0 * value.getFloat()); }

class ModifierHost : public IStudioHost {
public:
    int32_t getKeyModifiers() override { return modifiers; }
    int32_t modifiers = 0;
};

// A channel with a grouped level (1025) and a grouped pan (1026); counts the changes that reach it
// through the node's own handling.
class GroupTestChannel : public PMixerChannel {
    CM_DECLARE_CLASS(GroupTestChannel, PMixerChannel)
public:
    GroupTestChannel(const char* name, double dB) : PMixerChannel(name, name, nullptr)
    {
        m_volume.setOption(2, true);
        m_pan.setOption(2, true);
        m_volume.setTarget(this, kTagVolume, false);
        m_pan.setTarget(this, kTagPan, false);
        setLevel(dB);
    }
    bool applyMute(bool on) override { return on; }
    UValue* getParameter(int32_t tag) override
    {
        if (tag == kTagVolume)
            return &m_volume;
        if (tag == kTagPan)
            return &m_pan;
        return PMixerChannel::getParameter(tag);
    }
    PParamAnswer parameterQuery(int32_t query, int32_t tagOrIndex, const char* key) override
    {
        PParamAnswer answer;
        if (query == kQueryCount)
            answer.number = 2;
        else if (query == kQueryTag)
            answer.number = tagOrIndex == 0 ? kTagVolume : tagOrIndex == 1 ? kTagPan : -1;
        else
            return PMixerChannel::parameterQuery(query, tagOrIndex, key);
        return answer;
    }
    bool applyParameterChange(const IAutomationContext*, UValue*) override
    {
        ++applied;
        return true;
    }
    void setLevel(double dB)
    {
        m_volume.setFloat(dB <= -200.0 ? 0.0f : static_cast<float>(positionForDb(dB)));
        m_volume.captureAnchor();
    }
    // A user's gesture: the value moves, then the channel hears of it.
    void move(double dB, bool editing = false)
    {
        m_volume.setEditingFlag(editing);
        m_volume.setFloat(static_cast<float>(positionForDb(dB)));
        writeAutomationAt(nullptr, &m_volume);
    }
    double level() const { return dbOf(m_volume); }

    PMixerGroupdBValue m_volume;
    PMixerGroupValue m_pan{-1.0f, 1.0f};
    int32_t applied = 0;
};

class MixerGroups : public ::testing::Test {
protected:
    void SetUp() override { m_previous = setStudioHost(&m_host); }
    void TearDown() override
    {
        PMixerGroupList::removeAllGroups();
        setStudioHost(m_previous);
    }

    GroupTestChannel* add(const char* name, double dB)
    {
        auto* channel = new GroupTestChannel(name, dB);
        EXPECT_TRUE(m_device->addChannel(channel));
        return channel;
    }
    PMixerGroup* group(std::vector<PMixerChannel*> channels)
    {
        for (int32_t i = 0; i < m_device->getChannelCount(); ++i)
            m_device->getMixerChannel(i)->setSelected(false);
        for (PMixerChannel* channel : channels)
            channel->setSelected(true);
        return PMixerGroupList::groupSelectedChannels(m_device.get());
    }

    ModifierHost m_host;
    IStudioHost* m_previous = nullptr;
    IPtr<PMixerDevice> m_device = IPtr<PMixerDevice>::adopt(new PMixerDevice("Mixer"));
};

} // namespace

CM_CLASS_WITHOUT_RECORD(GroupTestChannel)

TEST(MixerGroupdBValue, MeasuresLevelsAgainstItsAnchor)
{
    struct Case { float position; double anchor; };
    const Case cases[] = {
        {0.5f, 0.0},
        {1.0f, 6.0206},
        {0.25f, -6.0206},
        {1e-11f, -200.0}, // below silence
        {0.0f, -200.0},
    };
    for (const auto& c : cases) {
        PMixerGroupdBValue value;
        value.setFloat(c.position);
        value.captureAnchor();
        EXPECT_NEAR(value.getAnchor(), c.anchor, kTolerance) << c.position;
        EXPECT_NEAR(value.relativeLevel(), 0.0, kTolerance) << c.position;
    }
    PMixerGroupdBValue value;
    value.setFloat(0.5f);
    value.captureAnchor();
    value.applyRelative(3.0);
    EXPECT_NEAR(dbOf(value), 3.0, kTolerance);
    EXPECT_NEAR(value.relativeLevel(), 3.0, kTolerance);
    value.applyRelative(12.0); // past the top: stops there
    EXPECT_FLOAT_EQ(value.getFloat(), 1.0f);
    double allowed = 0.0;
    EXPECT_TRUE(value.checkHeadroom(6.0, allowed));
    EXPECT_FALSE(value.checkHeadroom(6.1, allowed));
    EXPECT_NEAR(allowed, 6.0206, kTolerance);
    float defaultValue = 0.0f;
    EXPECT_TRUE(value.getFloatDefault(&defaultValue));
    EXPECT_FLOAT_EQ(defaultValue, 1.0f);
}

TEST(MixerGroupValues, RoundTripThroughAttributesAndArchives)
{
    PMixerGroupdBValue level;
    level.setFloat(0.25f);
    level.captureAnchor();
    PMixerGroupValue pan(-1.0f, 1.0f);
    pan.setFloat(0.5f);
    pan.setRatio(2.5);
    // The scale follows the value: (v - min + R/10) / (R/10 - R) with R = 2.
    EXPECT_NEAR(pan.getScale(), (1.5 + 0.2) / (0.2 - 2.0), 1e-6);

    auto attributes = IPtr<FAttributes>::adopt(new FAttributes);
    ASSERT_TRUE(level.storeAttributes(*attributes));
    PMixerGroupdBValue levelBack;
    ASSERT_TRUE(levelBack.restoreAttributes(*attributes));
    EXPECT_FLOAT_EQ(levelBack.getFloat(), 0.25f);
    EXPECT_DOUBLE_EQ(levelBack.getAnchor(), level.getAnchor());

    auto panAttributes = IPtr<FAttributes>::adopt(new FAttributes);
    ASSERT_TRUE(pan.storeAttributes(*panAttributes));
    PMixerGroupValue panBack(-1.0f, 1.0f);
    ASSERT_TRUE(panBack.restoreAttributes(*panAttributes));
    EXPECT_FLOAT_EQ(panBack.getFloat(), 0.5f);
    EXPECT_DOUBLE_EQ(panBack.getRatio(), 2.5);
    EXPECT_DOUBLE_EQ(panBack.getScale(), pan.getScale());

    FMemoryStream stream;
    {
        FObjectArchive writer(&stream, true);
        ASSERT_TRUE(level.writeObject(writer));
        ASSERT_TRUE(pan.writeObject(writer));
        // The older level form: an integer level and two doubles the reader ignores.
        ASSERT_TRUE(stream.writeInt32(1) && stream.writeDouble(9.0) && stream.writeDouble(9.0));
    }
    EXPECT_EQ(stream.getSize(), 20 + 20 + 20);
    stream.rewind();
    FObjectArchive reader(&stream, false);
    PMixerGroupdBValue levelRead;
    ASSERT_TRUE(levelRead.readObject(reader));
    EXPECT_FLOAT_EQ(levelRead.getFloat(), 0.25f);
    EXPECT_DOUBLE_EQ(levelRead.getAnchor(), level.getAnchor());
    PMixerGroupValue panRead(-1.0f, 1.0f);
    ASSERT_TRUE(panRead.readObject(reader));
    EXPECT_FLOAT_EQ(panRead.getFloat(), 0.5f);
    EXPECT_DOUBLE_EQ(panRead.getRatio(), 2.5);
    PMixerGroupdBValue legacy;
    legacy.setFloat(0.0f);
    ASSERT_TRUE(legacy.readLegacy(reader));
    EXPECT_FLOAT_EQ(legacy.getFloat(), 1.0f);
    EXPECT_NEAR(legacy.getAnchor(), 6.0206, kTolerance);
    PMixerGroupdBValue beyond;
    EXPECT_FALSE(beyond.readObject(reader)) << "nothing left to read";
}

TEST_F(MixerGroups, LevelsMoveByTheSameChangeInDecibels)
{
    auto* a = add("A", 0.0);
    auto* b = add("B", -6.0);
    ASSERT_NE(group({a, b}), nullptr);
    a->move(3.0);
    EXPECT_NEAR(a->level(), 3.0, kTolerance);
    EXPECT_NEAR(b->level(), -3.0, kTolerance);
    EXPECT_EQ(b->applied, 1);
    a->move(-10.0);
    EXPECT_NEAR(b->level(), -16.0, kTolerance);
}

TEST_F(MixerGroups, MovesStopAtTheTopOfTheFullestMember)
{
    struct Case { const char* what; int32_t modifiers; double mover; double other; };
    const Case cases[] = {
        {"limited", 0, 2.0206, 6.0206},
        {"with Ctrl not limited", 4, 4.0, 6.0206},
    };
    for (const auto& c : cases) {
        auto* a = add("A", 0.0);
        auto* b = add("B", 4.0);
        ASSERT_NE(group({a, b}), nullptr);
        m_host.modifiers = c.modifiers;
        a->move(4.0);
        m_host.modifiers = 0;
        EXPECT_NEAR(a->level(), c.mover, kTolerance) << c.what;
        EXPECT_NEAR(b->level(), c.other, kTolerance) << c.what;
        PMixerGroupList::removeAllGroups();
        ASSERT_TRUE(m_device->removeChannel(a));
        ASSERT_TRUE(m_device->removeChannel(b));
    }
}

TEST_F(MixerGroups, AltMovesOneMemberAloneAndKeepsTheNewOffset)
{
    struct Case { const char* what; int32_t modifiers; double other; double afterward; };
    const Case cases[] = {
        {"Alt", 2, -6.0, -3.0},
        {"Alt with Shift", 3, -6.0, -3.0},
        {"Alt with Ctrl moves the group", 6, -8.0, -5.0},
    };
    for (const auto& c : cases) {
        auto* a = add("A", 0.0);
        auto* b = add("B", -6.0);
        ASSERT_NE(group({a, b}), nullptr);
        m_host.modifiers = c.modifiers;
        a->move(-2.0);
        m_host.modifiers = 0;
        EXPECT_NEAR(a->level(), -2.0, kTolerance) << c.what;
        EXPECT_NEAR(b->level(), c.other, kTolerance) << c.what;
        a->move(1.0);
        EXPECT_NEAR(b->level(), c.afterward, kTolerance) << c.what << ": offset kept";
        PMixerGroupList::removeAllGroups();
        ASSERT_TRUE(m_device->removeChannel(a));
        ASSERT_TRUE(m_device->removeChannel(b));
    }
}

TEST_F(MixerGroups, SilentMembersStaySilent)
{
    auto* a = add("A", 0.0);
    auto* b = add("B", -200.0);
    ASSERT_NE(group({a, b}), nullptr);
    EXPECT_DOUBLE_EQ(b->m_volume.getAnchor(), -200.0);
    a->move(5.0);
    EXPECT_LT(b->m_volume.getFloat(), 1e-9f);
    EXPECT_NEAR(a->level(), 5.0, kTolerance) << "silence leaves all the headroom";
}

TEST_F(MixerGroups, ChangesFromOtherMembersAreIgnoredWhileALeaderEdits)
{
    auto* a = add("A", 0.0);
    auto* b = add("B", 0.0);
    PMixerGroup* g = group({a, b});
    ASSERT_NE(g, nullptr);
    a->move(1.0, true);
    EXPECT_EQ(g->getLeader(), a);
    EXPECT_EQ(g->applyChange(b, &b->m_volume, nullptr, false, nullptr), -1);
    a->move(2.0, false); // the gesture ends
    EXPECT_EQ(g->getLeader(), nullptr);
    EXPECT_NEAR(b->level(), 2.0, kTolerance);
    EXPECT_EQ(g->applyChange(b, &b->m_volume, nullptr, false, nullptr), 0);
}

TEST_F(MixerGroups, OtherGroupedValuesAreCopiedAndFiltered)
{
    auto* a = add("A", 0.0);
    auto* b = add("B", 0.0);
    PMixerGroup* g = group({a, b});
    ASSERT_NE(g, nullptr);
    a->m_pan.setFloat(-0.3f);
    EXPECT_EQ(g->applyChange(a, &a->m_pan, nullptr, false, nullptr), 0);
    EXPECT_FLOAT_EQ(b->m_pan.getFloat(), -0.3f);
    a->m_pan.setFloat(0.7f);
    EXPECT_EQ(g->applyChange(a, &a->m_pan, nullptr, true, nullptr), 0);
    EXPECT_EQ(g->applyChange(a, &a->m_pan, nullptr, false, "SomeOtherChannel"), 0);
    EXPECT_FLOAT_EQ(b->m_pan.getFloat(), -0.3f) << "bypass and class filter leave it";
    EXPECT_EQ(g->applyChange(a, &a->m_pan, nullptr, false, GroupTestChannel::kClassName), 0);
    EXPECT_FLOAT_EQ(b->m_pan.getFloat(), 0.7f);
}

TEST_F(MixerGroups, NamesAreMadeUniqueAndSmallGroupsEnd)
{
    auto* a = add("A", 0.0);
    auto* b = add("B", 0.0);
    auto* c = add("C", 0.0);
    auto* d = add("D", 0.0);
    auto* e = add("E", 0.0);
    auto* f = add("F", 0.0);
    PMixerGroup* first = group({a, b});
    PMixerGroup* second = group({c, d});
    PMixerGroup* third = group({e, f});
    ASSERT_TRUE(first && second && third);
    EXPECT_STREQ(first->getName().getText(), "Group");
    EXPECT_STREQ(second->getName().getText(), "Group 1");
    EXPECT_STREQ(third->getName().getText(), "Group 2");
    EXPECT_EQ(e->getGroupNumberValue().getValue(), 3);
    EXPECT_EQ(PMixerGroupList::findGroupOfChannel(d), second);
    EXPECT_EQ(PMixerGroupList::findGroupByName("Group 1"), second);

    // Regrouping takes channels out of their groups; a group left with one member ends.
    ASSERT_NE(group({b, c}), nullptr);
    EXPECT_EQ(PMixerGroupList::count(), 2);
    EXPECT_EQ(a->getGroup(), nullptr);
    EXPECT_EQ(d->getGroup(), nullptr);

    PMixerGroupList::setChannelGroup(e, "");
    EXPECT_EQ(PMixerGroupList::count(), 1);
    EXPECT_EQ(f->getGroup(), nullptr);
    PMixerGroupList::setChannelGroup(a, "Drums");
    PMixerGroupList::setChannelGroup(d, "Drums");
    ASSERT_NE(a->getGroup(), nullptr);
    EXPECT_EQ(a->getGroup(), d->getGroup());
    EXPECT_EQ(a->getGroupNumberValue().getValue(), 1);

    b->setSelected(true);
    for (PMixerChannel* other : {static_cast<PMixerChannel*>(a), static_cast<PMixerChannel*>(c)})
        other->setSelected(false);
    m_device->getMixerChannel(0)->setSelected(false);
    PMixerGroupList::removeGroupOfSelected(m_device.get());
    EXPECT_EQ(b->getGroup(), nullptr);
    EXPECT_EQ(c->getGroup(), nullptr);
    EXPECT_EQ(PMixerGroupList::count(), 1);
}

TEST_F(MixerGroups, CopiesAndDestroyedChannelsLeaveNoStaleMembers)
{
    auto* a = add("A", 0.0);
    auto* b = add("B", 0.0);
    auto* c = add("C", 0.0);
    PMixerGroup* g = group({a, b, c});
    ASSERT_NE(g, nullptr);
    {
        IPtr<CmObject> copy = IPtr<CmObject>::adopt(g->clone());
        ASSERT_EQ(castTo<PMixerGroup>(copy.get())->countMembers(), 3);
    }
    EXPECT_EQ(a->getGroup(), g) << "the copy's end must not take members out of the real group";
    ASSERT_TRUE(m_device->removeChannel(c)); // its last reference: the channel goes away
    EXPECT_EQ(g->countMembers(), 2);
    a->move(2.0);
    EXPECT_NEAR(b->level(), 2.0, kTolerance);
}

}  // namespace mixergroups_test
