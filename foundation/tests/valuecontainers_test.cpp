#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/archive/fattributes.h"
#include "foundation/message/fdependencies.h"
#include "foundation/message/fmessage.h"
#include "foundation/settings/fdefaultpool.h"
#include "foundation/settings/fdefaults.h"
#include "foundation/settings/fsettingsfile.h"
#include "foundation/tests/objectref.h"
#include "foundation/value/fcontrollerlist.h"
#include "foundation/value/gcommandvalue.h"
#include "foundation/value/ufloatvalue.h"
#include "foundation/value/uintvalue.h"
#include "foundation/value/ustringlistvalue.h"
#include "foundation/value/ustringvalue.h"
#include "foundation/value/uvaluecontainer.h"
#include "foundation/value/uvaluelinker.h"
#include "foundation/value/uvalueproxy.h"
#include "platform/tests/tempfolder.h"

namespace valuecontainers_test {

namespace {

// The user's settings folder is fixed at its first use, so the whole program runs in one private
// configuration folder, set before any test starts.
const TempFolder& configFolder()
{
    static TempFolder s_folder;
    return s_folder;
}

const bool s_configSet = ::setenv("XDG_CONFIG_HOME", configFolder().path().c_str(), 1) == 0;

void deliver()
{
    FDependencies::instance()->deliverDeferredChanges();
}

// Records what reaches it as a value's target: update(sender, 1) from sendChange.
class Target : public CmObject {
public:
    void update(CmObject* sender, int32_t message) override { calls.push_back({sender, message}); }
    int32_t countFrom(const CmObject* sender) const
    {
        int32_t n = 0;
        for (const Call& call : calls)
            n += call.sender == sender ? 1 : 0;
        return n;
    }
    struct Call {
        CmObject* sender;
        int32_t message;
    };
    std::vector<Call> calls;
};

// ---- building and finding ----

TEST(ValueContainer, BuildsValuesOfEachKindInOrder)
{
    Target owner;
    UValueContainer values;
    EXPECT_TRUE(values.addBoolValue(&owner, 1, "mute")->isClass("UValue"));
    EXPECT_TRUE(values.addStringValue(&owner, 2, "title")->isClass("UStringValue"));
    EXPECT_TRUE(values.addStringListValue(&owner, 3, "mode")->isClass("UStringListValue"));
    EXPECT_TRUE(values.addProxyValue(&owner, 4, "current")->isClass("UValueProxy"));
    EXPECT_TRUE(values.addAliasValue(&owner, 5, "alias")->isClass("UAliasValue"));
    UValue* count = values.addIntValue(3, 9, &owner, 6, "count");
    UValue* steps = values.addIntDefValue(0, 10, 4, nullptr, 7, "steps");
    UValue* gain = values.addFloatValue(-1.0f, 1.0f, &owner, 8, "gain");
    UValue* pan = values.addFloatDefValue(0.0f, 2.0f, 1.5f, &owner, 9, "pan");

    ASSERT_EQ(values.countValues(), 9);
    EXPECT_TRUE(count->isClass("UIntValue"));
    EXPECT_EQ(count->getValue(), 3); // at its minimum
    EXPECT_TRUE(steps->isClass("UIntDefValue"));
    int32_t stepsDefault = 0;
    EXPECT_TRUE(steps->getDefault(&stepsDefault));
    EXPECT_EQ(stepsDefault, 4);
    EXPECT_TRUE(gain->isClass("UFloatValue"));
    EXPECT_TRUE(pan->isClass("UFloatDefValue"));

    for (int32_t i = 0; i < values.countValues(); ++i)
        EXPECT_EQ(values.getTagAt(i), i + 1) << i;
    EXPECT_EQ(count->getTarget(), &owner);
    EXPECT_EQ(steps->getTarget(), nullptr); // no controller: tag only
    EXPECT_STREQ(values.getNameAt(1), "title");
    EXPECT_EQ(values.getValueAt(5), count);
    EXPECT_EQ(values.getValueAt(9), nullptr);
    EXPECT_EQ(values.getValueAt(-1), nullptr);
    EXPECT_EQ(values.getTagAt(9), 0);
    EXPECT_EQ(values.getNameAt(9), nullptr);

    values.removeAllValues();
    EXPECT_EQ(values.countValues(), 0);
    EXPECT_EQ(values.findValue("count"), nullptr);
}

TEST(ValueContainer, FindsByExactNonEmptyName)
{
    UValueContainer values;
    UValue* unnamed = values.addBoolValue(nullptr, 1, "");
    UValue* volume = values.addIntValue(0, 10, nullptr, 2, "Volume");
    UValue* second = values.addIntValue(0, 10, nullptr, 3, "Volume");

    EXPECT_EQ(values.findValue(""), nullptr);
    EXPECT_EQ(values.findValue(nullptr), nullptr);
    EXPECT_EQ(values.findValue("Volume"), volume); // the first of equal names
    EXPECT_EQ(values.findValue("volume"), nullptr);
    EXPECT_EQ(values.findValue("Vol"), nullptr);

    EXPECT_EQ(values.getNameAt(0), nullptr);
    EXPECT_STREQ(values.getNameOf(unnamed), "");
    EXPECT_STREQ(values.getNameOf(second), "Volume");
    EXPECT_EQ(values.indexOfValue(second), 2);

    Ref<UValue> stranger(new UValue);
    EXPECT_EQ(values.getNameOf(stranger.object), nullptr);
    EXPECT_EQ(values.indexOfValue(stranger.object), -1);
    EXPECT_EQ(values.indexOfValue(nullptr), -1);
}

TEST(ValueContainer, AccessByTagReachesTheFirstValueWithTheTag)
{
    UValueContainer values;
    UValue* first = values.addIntValue(0, 10, nullptr, 5, "");
    UValue* second = values.addIntValue(0, 10, nullptr, 5, "other");

    EXPECT_EQ(values.findValueByTag(5), first);
    EXPECT_EQ(values.findValueByTag(6), nullptr);
    EXPECT_STREQ(values.getNameByTag(5), "");
    EXPECT_EQ(values.getNameByTag(6), nullptr);

    values.setIntValue(5, 7);
    EXPECT_EQ(first->getValue(), 7);
    EXPECT_EQ(second->getValue(), 0);
    EXPECT_EQ(values.getIntValue(5), 7);
    EXPECT_EQ(values.getIntValue("other"), 0);
}

TEST(ValueContainer, KindSpecificAccessorsAnswerTheirDefaults)
{
    UValueContainer values;
    UValue* count = values.addIntValue(0, 10, nullptr, 1, "count");
    values.addFloatValue(0.0f, 10.0f, nullptr, 2, "gain");
    UValue* title = values.addStringValue(nullptr, 3, "title");
    UValue* proxy = values.addProxyValue(nullptr, 4, "proxy");

    // Not a float value, or missing: -1 by tag, 0 by name.
    EXPECT_EQ(values.getFloatValue(1), -1.0f);
    EXPECT_EQ(values.getFloatValue(99), -1.0f);
    EXPECT_EQ(values.getFloatValue("count"), 0.0f);
    EXPECT_EQ(values.getFloatValue("missing"), 0.0f);

    values.setFloatValue(2, 2.5f);
    EXPECT_EQ(values.getFloatValue(2), 2.5f);
    values.setFloatValue("gain", 4.0f);
    EXPECT_EQ(values.getFloatValue("gain"), 4.0f);
    EXPECT_EQ(values.getNormalizedValue(2), 0.4f);
    EXPECT_EQ(values.getNormalizedValue(99), 0.0f);

    values.setFloatValue(1, 3.0f);    // an integer value is left alone
    values.setStringValue(1, "7");    // and so is a string setter
    EXPECT_EQ(count->getValue(), 0);
    values.setStringValue(3, "Lead");
    values.setStringValue("title", "Lead Vocals");
    EXPECT_STREQ(static_cast<UStringValue*>(title)->getText().getText(), "Lead Vocals");

    values.setNormalizedValue(1, 0.5f);
    EXPECT_EQ(count->getValue(), 5);

    EXPECT_EQ(values.getProxyByTag(4), proxy);
    EXPECT_EQ(values.getProxyByTag(1), nullptr);
    EXPECT_EQ(values.getProxyByTag(99), nullptr);

    // Unknown tags and names do nothing.
    Orvantide::String text("unchanged");
    values.getValueText(99, text);
    values.getValueText("missing", text);
    EXPECT_STREQ(text.getText(), "unchanged");
    values.setIntValue(99, 1);
    values.toggleValue("missing");
    values.setValueEnabled(99, false);
}

TEST(ValueContainer, SendingSettersReachTheTargetPlainSettersDoNot)
{
    Target owner;
    UValueContainer values;
    UValue* count = values.addIntValue(0, 10, &owner, 11, "count");
    UValue* mute = values.addBoolValue(&owner, 12, "mute");
    values.addFloatValue(0.0f, 10.0f, &owner, 13, "gain");
    UValue* title = values.addStringValue(&owner, 14, "title");

    values.setIntValue(11, 4);
    values.setIntValue("count", 5);
    values.setFloatValue(13, 1.0f);
    values.setStringValue(14, "x");
    values.setNormalizedValue(11, 0.2f);
    EXPECT_TRUE(owner.calls.empty());

    values.setValueAndSend(11, 6);
    EXPECT_EQ(count->getValue(), 6);
    EXPECT_EQ(owner.countFrom(count), 1);
    values.setValueAndSend("count", 7);
    EXPECT_EQ(owner.countFrom(count), 2);

    values.toggleValue(12);
    EXPECT_EQ(mute->getValue(), 1);
    values.toggleValue("mute");
    EXPECT_EQ(mute->getValue(), 0);
    EXPECT_EQ(owner.countFrom(mute), 2);

    values.setValueText(11, "3");
    EXPECT_EQ(count->getValue(), 3);
    values.setValueText("title", "Bass");
    EXPECT_STREQ(static_cast<UStringValue*>(title)->getText().getText(), "Bass");
    EXPECT_EQ(owner.countFrom(title), 1);

    const int32_t sent = owner.countFrom(count);
    values.setValueTextNotify(11, "8", false);
    EXPECT_EQ(count->getValue(), 8);
    EXPECT_EQ(owner.countFrom(count), sent);

    Orvantide::String text;
    values.getValueText(11, text);
    EXPECT_STREQ(text.getText(), "8");
}

TEST(ValueContainer, EnablesValuesOneByOneAndAll)
{
    UValueContainer values;
    UValue* a = values.addBoolValue(nullptr, 1, "a");
    UValue* b = values.addIntValue(0, 3, nullptr, 2, "b");
    values.setValueEnabled(1, false);
    EXPECT_FALSE(a->isEnabled());
    EXPECT_TRUE(b->isEnabled());
    values.setAllEnabled(false);
    EXPECT_FALSE(b->isEnabled());
    values.setValueEnabled("b", true);
    EXPECT_TRUE(b->isEnabled());
    values.setAllEnabled(true);
    EXPECT_TRUE(a->isEnabled());
}

TEST(ValueContainer, CommandValueTargetsTheCommandWhenThereIsOne)
{
    static Target s_command;
    setCommandFinder([](const char* category, const char* name) -> CmObject* {
        return std::string(category) == "Edit" && std::string(name) == "Undo" ? &s_command : nullptr;
    });
    UValueContainer values;
    UValue* undo = values.addCommandValue("Edit", "Undo", "undo");
    UValue* none = values.addCommandValue("Edit", "Nothing", "nothing");
    setCommandFinder(nullptr);

    EXPECT_TRUE(undo->isClass("UValue"));
    EXPECT_EQ(undo->getTarget(), &s_command);
    EXPECT_EQ(undo->getTag(), 0);
    EXPECT_EQ(none->getTarget(), nullptr);
    EXPECT_EQ(values.findValue("nothing"), none);
}

TEST(ValueContainer, ReleasesItsValuesOnDestruction)
{
    UValue* kept = new UValue;
    kept->addReference(); // the test's own, beside the one the container takes over
    {
        UValueContainer values;
        EXPECT_EQ(values.addNamedValue(kept, "kept"), kept);
        EXPECT_EQ(kept->getTarget(), nullptr);
        EXPECT_EQ(values.addNamedValue(nullptr, "null"), nullptr);
        EXPECT_EQ(values.countValues(), 1);
    }
    EXPECT_EQ(kept->releaseReference(), 0);
}

// ---- stored settings ----

class ValueSettings : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(s_configSet);
        std::remove(settingsFilePath(FDefaultPool::kFileName).c_str());
    }

    // count (int), gain (float), title (string), mode (string list), mute (on/off)
    static void build(UValueContainer& values, Target* owner)
    {
        values.addIntValue(0, 100, owner, 1, "count");
        values.addFloatValue(-10.0f, 10.0f, owner, 2, "gain");
        values.addStringValue(owner, 3, "title");
        auto* mode = static_cast<UStringListValue*>(values.addStringListValue(owner, 4, "mode"));
        mode->addItem("Off");
        mode->addItem("Read");
        mode->addItem("Write");
        values.addBoolValue(owner, 5, "mute");
    }
};

TEST_F(ValueSettings, SavedValuesComeBackThroughTheSettingsFile)
{
    {
        UValueContainer values;
        build(values, nullptr);
        values.setIntValue(1, 42);
        values.setFloatValue(2, -2.75f);
        values.setStringValue(3, "Lead Vocals");
        values.setIntValue(4, 2);
        values.setIntValue(5, 1);

        Ref<FDefaultPool> pool(new FDefaultPool);
        EXPECT_FALSE(pool->load());
        pool->finishLoading();
        FDefaults* set = pool->getDefaults("MixerPanel", 3, true);
        ASSERT_NE(set, nullptr);
        EXPECT_TRUE(values.saveAllValues(*set));
        ASSERT_TRUE(pool->save(false));
    }

    Target owner;
    UValueContainer values;
    build(values, &owner);
    Ref<FDefaultPool> pool(new FDefaultPool);
    ASSERT_TRUE(pool->load());
    FDefaults* set = pool->getDefaults("MixerPanel", 3, false);
    ASSERT_NE(set, nullptr);
    EXPECT_TRUE(values.loadAllValues(*set));

    EXPECT_EQ(values.getIntValue("count"), 42);
    EXPECT_EQ(values.getFloatValue("gain"), -2.75f);
    Orvantide::String text;
    values.getValueText("title", text);
    EXPECT_STREQ(text.getText(), "Lead Vocals");
    values.getValueText("mode", text);
    EXPECT_STREQ(text.getText(), "Write");
    EXPECT_EQ(values.getIntValue("mute"), 1);
    // Loading sends: every value told its target.
    for (int32_t i = 0; i < values.countValues(); ++i)
        EXPECT_EQ(owner.countFrom(values.getValueAt(i)), 1) << values.getNameAt(i);
}

TEST_F(ValueSettings, LoadingStopsAtTheFirstMissingKey)
{
    FDefaults set("Panel");
    set.setInt("count", 9);
    set.setString("title", "never loaded");

    UValueContainer values;
    build(values, nullptr);
    EXPECT_FALSE(values.loadAllValues(set)); // "gain" is missing
    EXPECT_EQ(values.getIntValue("count"), 9);
    Orvantide::String text;
    values.getValueText("title", text);
    EXPECT_STREQ(text.getText(), "");

    UValueContainer empty;
    EXPECT_TRUE(empty.loadAllValues(set));
}

TEST_F(ValueSettings, NamedValuesUseTheirNameOrAGivenKey)
{
    FDefaults set("Panel");
    UValueContainer values;
    build(values, nullptr);
    values.setIntValue("count", 17);

    EXPECT_TRUE(values.saveNamedValue("count", set));
    EXPECT_TRUE(values.saveNamedValue("count", set, "lastCount"));
    EXPECT_FALSE(values.saveNamedValue("missing", set));
    EXPECT_FALSE(values.saveNamedValue("count", set, ""));
    EXPECT_EQ(set.getInt("count"), 17);
    EXPECT_EQ(set.getInt("lastCount"), 17);
    EXPECT_FALSE(set.contains("missing"));

    set.setInt("lastCount", 23);
    EXPECT_TRUE(values.loadNamedValue("count", set, "lastCount"));
    EXPECT_EQ(values.getIntValue("count"), 23);
    EXPECT_FALSE(values.loadNamedValue("count", set, "absent"));
    EXPECT_EQ(values.getIntValue("count"), 23);
    EXPECT_FALSE(values.loadNamedValue("missing", set));
    EXPECT_FALSE(values.loadNamedValue("", set));
}

// ---- attribute archives ----

TEST(ValueContainerAttributes, RoundTripsEachKindInItsForm)
{
    UValueContainer source;
    source.addIntValue(-5, 5, nullptr, 1, "offset");
    source.addFloatValue(0.0f, 1.0f, nullptr, 2, "mix");
    source.addStringValue(nullptr, 3, "name");
    source.setIntValue(1, -3);
    source.setFloatValue(2, 0.125f);
    source.setStringValue(3, "Room");

    Ref<FAttributes> attributes(new FAttributes);
    EXPECT_TRUE(source.storeToAttributes(*attributes.object));
    int64_t offset = 0;
    double mix = 0.0;
    ASSERT_TRUE(attributes->getInt64("offset", offset));
    ASSERT_TRUE(attributes->getDouble("mix", mix));
    EXPECT_EQ(offset, -3);
    EXPECT_EQ(mix, 0.125);
    EXPECT_STREQ(attributes->getText("name"), "Room");

    Target owner;
    UValueContainer target;
    UValue* restoredOffset = target.addIntValue(-5, 5, &owner, 1, "offset");
    target.addFloatValue(0.0f, 1.0f, &owner, 2, "mix");
    target.addStringValue(&owner, 3, "name");
    UValue* untouched = target.addIntValue(0, 9, &owner, 4, "absent");
    target.setIntValue(4, 6);
    EXPECT_TRUE(target.restoreFromAttributes(*attributes.object));
    EXPECT_EQ(restoredOffset->getValue(), -3);
    EXPECT_EQ(target.getFloatValue(2), 0.125f);
    Orvantide::String text;
    target.getValueText("name", text);
    EXPECT_STREQ(text.getText(), "Room");
    EXPECT_EQ(untouched->getValue(), 6);
    EXPECT_EQ(owner.countFrom(untouched), 0);
    EXPECT_EQ(owner.countFrom(restoredOffset), 1);
}

// ---- linkers ----

TEST(ValueLinker, LinkedValuesTakeTheMastersPositionAndSend)
{
    Target owner;
    Ref<UFloatValue> master(new UFloatValue(0.0f, 100.0f));
    master->setFloat(25.0f);
    Ref<UIntValue> steps(new UIntValue(0, 8));
    steps->setTarget(&owner, 3, false);
    Ref<UFloatValue> width(new UFloatValue(-1.0f, 1.0f));

    Ref<UValueLinker> linker(new UValueLinker);
    linker->addLinkedValue(steps.object);
    linker->addLinkedValue(width.object);
    linker->addLinkedValue(steps.object); // already linked
    EXPECT_EQ(linker->countLinkedValues(), 2);
    EXPECT_EQ(steps->getValue(), 0); // no master yet

    linker->setMaster(master.object);
    EXPECT_EQ(steps->getValue(), 2); // 0.25 of 0..8
    EXPECT_EQ(width->getFloat(), -0.5f);
    EXPECT_EQ(owner.countFrom(steps.object), 1);

    master->setFloat(100.0f);
    deliver();
    EXPECT_EQ(steps->getValue(), 8);
    EXPECT_EQ(width->getFloat(), 1.0f);
    EXPECT_EQ(owner.countFrom(steps.object), 2);

    // A change of a linked value does not travel back to the master.
    steps->setValue(1);
    deliver();
    EXPECT_EQ(master->getFloat(), 100.0f);

    // A replaced master is no longer followed.
    Ref<UFloatValue> other(new UFloatValue(0.0f, 1.0f));
    linker->setMaster(other.object);
    EXPECT_EQ(steps->getValue(), 0);
    master->setFloat(50.0f);
    deliver();
    EXPECT_EQ(steps->getValue(), 0);
    linker->setMaster(nullptr);
    other->setFloat(1.0f);
    deliver();
    EXPECT_EQ(steps->getValue(), 0);
}

TEST(ValueLinker, ForgetsValuesThatGoAway)
{
    Ref<UValueLinker> linker(new UValueLinker);
    auto* master = new UFloatValue(0.0f, 1.0f);
    auto* gone = new UIntValue(0, 4);
    Ref<UIntValue> kept(new UIntValue(0, 4));
    linker->setMaster(master);
    linker->addLinkedValue(gone);
    linker->addLinkedValue(kept.object);

    gone->releaseReference();
    EXPECT_EQ(linker->countLinkedValues(), 1);
    master->setFloat(0.5f);
    deliver();
    EXPECT_EQ(kept->getValue(), 2);

    master->releaseReference();
    EXPECT_EQ(linker->getMaster(), nullptr);
    EXPECT_EQ(FDependencies::instance()->countDependents(kept.object), 1);
    linker.object->releaseReference();
    linker.object = nullptr;
    EXPECT_EQ(FDependencies::instance()->countDependents(kept.object), 0);
}

TEST(ValueLinker, MutualLinksSettleWithoutLooping)
{
    // Each value is the other's master; immediate values would recurse without end.
    Target owner;
    Ref<UFloatValue> left(new UFloatValue(0.0f, 10.0f));
    Ref<UFloatValue> right(new UFloatValue(0.0f, 100.0f));
    left->setFlagBit12(true);
    right->setFlagBit12(true);
    left->setTarget(&owner, 1, false);
    right->setTarget(&owner, 2, false);
    Ref<UValueLinker> forward(new UValueLinker);
    Ref<UValueLinker> backward(new UValueLinker);
    forward->addLinkedValue(right.object);
    forward->setMaster(left.object);
    backward->addLinkedValue(left.object);
    backward->setMaster(right.object);

    left->setFloat(5.0f);
    EXPECT_EQ(right->getFloat(), 50.0f);
    right->setFloat(20.0f);
    EXPECT_EQ(left->getFloat(), 2.0f);
    EXPECT_LT(owner.calls.size(), 10u);

    // Deferred notices settle too.
    left->setFlagBit12(false);
    right->setFlagBit12(false);
    left->setFloat(7.0f);
    for (int round = 0; round < 10 && FDependencies::instance()->countDeferredChanges() > 0; ++round)
        deliver();
    EXPECT_EQ(FDependencies::instance()->countDeferredChanges(), 0);
    EXPECT_EQ(right->getFloat(), 70.0f);
    EXPECT_EQ(left->getFloat(), 7.0f);
}

// ---- controller lists ----

// Counts its references and answers messages with a fixed code, optionally passing the message back
// to a list first.
class Sub : public IController {
public:
    explicit Sub(int32_t answer = 0) : m_answer(answer) {}
    void retain() override { ++refs; }
    void releaseController() override { --refs; }
    UValue* findValue(const char*) override { return nullptr; }
    CmObject* getOwner() override { return &owner; }
    int32_t handleMessage(FMessage& message) override
    {
        ++offered;
        if (echoTo)
            echoAnswers.push_back(echoTo->handleMessage(message));
        return m_answer;
    }
    int32_t refs = 0;
    int32_t offered = 0;
    FControllerList* echoTo = nullptr;
    std::vector<int32_t> echoAnswers;
    Target owner;

private:
    int32_t m_answer;
};

TEST(ControllerList, RetainsItsControllersWhileTheyAreListed)
{
    Sub a;
    Sub b;
    {
        FControllerList list;
        EXPECT_EQ(list.addController("a", &a), &a);
        list.addController("b", &b);
        EXPECT_EQ(a.refs, 1);
        list.removeController(&a);
        EXPECT_EQ(a.refs, 0);
        EXPECT_EQ(list.countControllers(), 1);
        list.removeController(&a); // no longer there
        EXPECT_EQ(a.refs, 0);
        EXPECT_EQ(list.findValue("b"), nullptr);
    }
    EXPECT_EQ(b.refs, 0);
}

TEST(ControllerList, FindsSubControllersByNameAndPath)
{
    Sub channel;
    Sub whole;
    Sub plain;
    FControllerList mixer;
    mixer.addController("channel", &channel);
    FControllerList list;
    list.addController("mixer", &mixer);
    list.addController("mixer.channel.x", &whole);
    list.addController("plain", &plain);

    EXPECT_EQ(list.findController("plain"), &plain);
    EXPECT_EQ(list.findController(""), nullptr);
    EXPECT_EQ(list.findController(nullptr), nullptr);
    EXPECT_EQ(list.findController("unknown"), nullptr);
    EXPECT_EQ(list.findObject("plain"), &plain.owner);
    EXPECT_EQ(list.findObject("unknown"), nullptr);

    // Without resolve-paths a dotted name is one whole name.
    EXPECT_EQ(list.findController("mixer.channel"), nullptr);
    EXPECT_EQ(list.findController("mixer.channel.x"), &whole);

    list.setResolvePaths(true);
    const struct {
        const char* path;
        IController* found;
    } cases[] = {
        {"mixer.channel", &channel},
        {" mixer . channel ", &channel}, // pieces are trimmed
        {"mixer..channel.", &channel},   // empty pieces are skipped
        {"mixer", &mixer},
        {"mixer.", &mixer},
        {"mixer.channel.x", &whole}, // channel has no "x": the whole name is looked up
        {"mixer.bus", nullptr},
        {"plain.channel", nullptr}, // not a list: its pieces cannot be followed
        {".", nullptr},
    };
    for (const auto& c : cases)
        EXPECT_EQ(list.findController(c.path), c.found) << c.path;
}

TEST(ControllerList, OffersMessagesInOrderUntilOneIsHandled)
{
    struct Case {
        int32_t answers[3];
        int32_t result;
        int32_t offeredToLast;
    };
    const Case cases[] = {
        {{0, 0, 0}, 0, 1},
        {{0, 2, 0}, 2, 1},
        {{2, 1, 0}, 1, 0}, // 1 stops at once
        {{2, 2, 2}, 2, 1},
    };
    for (const Case& c : cases) {
        Sub first(c.answers[0]);
        Sub second(c.answers[1]);
        Sub third(c.answers[2]);
        FControllerList list;
        list.addController("1", &first);
        list.addController("2", &second);
        list.addController("3", &third);
        FMessage message("Apply");
        EXPECT_EQ(list.handleMessage(message), c.result);
        EXPECT_EQ(third.offered, c.offeredToLast);
        // Not busy afterwards: the next message is offered again.
        EXPECT_EQ(list.handleMessage(message), c.result);
    }
}

TEST(ControllerList, AMessageComingBackWhileOfferedIsAnswered0)
{
    Sub echo(2);
    Sub after(0);
    FControllerList list;
    echo.echoTo = &list;
    list.addController("echo", &echo);
    list.addController("after", &after);
    FMessage message("Selection Changed");
    EXPECT_EQ(list.handleMessage(message), 2);
    EXPECT_EQ(echo.echoAnswers, std::vector<int32_t>{0});
    EXPECT_EQ(after.offered, 1);
}

} // namespace

}  // namespace valuecontainers_test
