#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/archive/fattributes.h"
#include "foundation/archive/fobjectarchive.h"
#include "foundation/message/fdependencies.h"
#include "foundation/message/fmessage.h"
#include "foundation/object/cmclassdictionary.h"
#include "foundation/object/cminterfaces.h"
#include "foundation/object/fhostclasses.h"
#include "foundation/object/fuid.h"
#include "foundation/stream/fmemorystream.h"
#include "foundation/value/iparametervalues.h"
#include "foundation/value/ivalueeditlistener.h"
#include "foundation/value/ivaluetouchobserver.h"
#include "foundation/value/uplugtarget.h"
#include "foundation/value/uvalue.h"

namespace values_test {

namespace {

FDependencies& manager()
{
    return *FDependencies::instance();
}

// What reached one object, in order: "update:<message>", "notify:<name>", "touched", "onChanged".
class Witness : public CmObject {
public:
    void update(CmObject* sender, int32_t message) override
    {
        lastSender = sender;
        events.push_back("update:" + std::to_string(message));
    }
    int32_t notify(FMessage& message) override
    {
        events.push_back(message.hasName("BeginEdit") ? "notify:BeginEdit"
                         : message.hasName("EndEdit") ? "notify:EndEdit"
                                                      : "notify:other");
        messageValue = message.getObjectArg("Value");
        return 1;
    }
    std::vector<std::string> events;
    CmObject* lastSender = nullptr;
    CmObject* messageValue = nullptr;
};

class Observer : public IValueTouchObserver {
public:
    void valueTouched(UValue* value) override { touched.push_back(value); }
    std::vector<UValue*> touched;
};

// Installs an observer for one test, and always takes it away again.
class ObserverScope {
public:
    ObserverScope() { setValueTouchObserver(&observer); }
    ~ObserverScope() { setValueTouchObserver(nullptr); }
    Observer observer;
};

// A value with a range and a default, as the numeric kinds have.
class RangeValue : public UValue {
public:
    RangeValue(int32_t minimum, int32_t maximum) : m_min(minimum), m_max(maximum), m_value(minimum)
    {
        setMode(kModeNumeric);
    }
    void setValue(int32_t value) override
    {
        value = clamp(value);
        if (value != m_value) {
            m_value = value;
            changed(kMessageChanged);
        }
    }
    int32_t getValue() const override { return m_value; }
    int32_t getMin() const override { return m_min; }
    int32_t getMax() const override { return m_max; }
    bool getDefault(int32_t* value) const override
    {
        *value = m_default;
        return true;
    }
    bool setDefault(int32_t value) override
    {
        m_default = value;
        return true;
    }

private:
    int32_t m_min;
    int32_t m_max;
    int32_t m_value;
    int32_t m_default = 0;
};

// A component's listener: the change operation, and optionally the edit brackets.
class Listener : public IValueChangeListener, public IValueEditListener {
public:
    explicit Listener(bool offersEdits) : m_offersEdits(offersEdits) {}
    Orvantide::tresult queryInterface(const Orvantide::TUID iid, void** obj) override
    {
        if (!m_offersEdits)
            return Orvantide::answerInterface(iid, obj, Orvantide::kUncounted, {});
        const Orvantide::tresult result =
            Orvantide::answerInterface(iid, obj, Orvantide::kUncounted,
                                       {{IValueEditListener::iid, static_cast<IValueEditListener*>(this)}});
        if (result == Orvantide::kResultOk)
            ++references;
        return result;
    }
    uint32_t addRef() override { return static_cast<uint32_t>(++references); }
    uint32_t release() override { return static_cast<uint32_t>(--references); }
    void reserved() override {}
    void valueChanged(Orvantide::IValue2* value, int32_t tag) override
    {
        events.push_back("changed:" + std::to_string(tag) + ":" + std::to_string(value->getValue()));
    }
    void beginEdit(Orvantide::IValue2* value) override
    {
        events.push_back("begin");
        seen = value;
    }
    void endEdit(Orvantide::IValue2*) override { events.push_back("end"); }

    std::vector<std::string> events;
    Orvantide::IValue2* seen = nullptr;
    int32_t references = 0;

private:
    bool m_offersEdits;
};

std::string textOf(UValue& value)
{
    Orvantide::String text;
    value.toString(text);
    return text.getText();
}

} // namespace

// --- the dependents' channel

TEST(Value, PlainValueIsOnOrOffAndAnnouncesOnlyChanges)
{
    UValue value;
    Witness view;
    value.addDependent(&view);
    EXPECT_EQ(value.getFlags(), 0x201u);

    value.setValue(5);
    EXPECT_EQ(value.getValue(), 1);
    EXPECT_EQ(textOf(value), "On");
    EXPECT_TRUE(view.events.empty()); // deferred by default
    manager().deliverDeferredChanges(&value);
    EXPECT_EQ(view.events, std::vector<std::string>{"update:1"});

    view.events.clear();
    value.setValue(7);
    manager().deliverDeferredChanges(&value);
    EXPECT_TRUE(view.events.empty());
    value.removeDependent(&view);
}

TEST(Value, DependentsHearAtOnceWhenImmediateAndNothingWhenSilent)
{
    UValue value;
    Witness view;
    Witness target;
    value.addDependent(&view);
    value.setTarget(&target, 3, false);

    value.setFlagBit12(true);
    value.setValue(1);
    EXPECT_EQ(view.events, std::vector<std::string>{"update:1"});

    view.events.clear();
    value.setNotify(false);
    value.setValueAndSend(0);
    manager().deliverDeferredChanges(&value);
    EXPECT_TRUE(view.events.empty());
    EXPECT_EQ(target.events, std::vector<std::string>{"update:1"}); // the target still hears
    value.removeDependent(&view);
}

TEST(Value, EnablingAnnouncesAChange)
{
    UValue value;
    Witness view;
    value.addDependent(&view);
    value.setFlagBit12(true);
    value.setEnabled(true); // already enabled
    EXPECT_TRUE(view.events.empty());
    value.setEnabled(false);
    EXPECT_FALSE(value.isEnabled());
    EXPECT_EQ(view.events, std::vector<std::string>{"update:1"});
    value.removeDependent(&view);
}

TEST(Value, DestructionTellsDependentsAndDropsQueuedNotices)
{
    Witness view;
    {
        UValue value;
        value.addDependent(&view);
        value.setValue(1); // queued
        EXPECT_EQ(manager().countDependents(&value), 1);
    }
    EXPECT_EQ(view.events, std::vector<std::string>{"update:2"});
    manager().deliverDeferredChanges(nullptr);
    EXPECT_EQ(view.events.size(), 1u);
}

TEST(Value, TemporaryTextsReachNobody)
{
    RangeValue value(0, 10);
    Witness view;
    Witness target;
    value.addDependent(&view);
    value.setTarget(&target, 0, false);
    value.setFlagBit12(true);

    Orvantide::String text;
    UValue onOff;
    onOff.stringForValue(1, text);
    EXPECT_STREQ(text.getText(), "On");
    EXPECT_EQ(onOff.getValue(), 0);
    value.stringForValue(4, text);
    value.stringForNormalized(0.5f, text);
    EXPECT_EQ(value.getValue(), 0);
    EXPECT_TRUE(view.events.empty());
    EXPECT_TRUE(target.events.empty());
    EXPECT_EQ(value.getFlags() & UValue::kSilent, 0u);
    value.removeDependent(&view);
}

// --- the target's channel and the observer

TEST(Value, SendingReachesObserverThenTarget)
{
    ObserverScope scope;
    UValue value;
    Witness target;
    value.setTarget(&target, 12, false);

    value.getInterface()->setValue(1);
    EXPECT_EQ(target.events, std::vector<std::string>{"update:1"});
    EXPECT_EQ(target.lastSender, &value);
    EXPECT_EQ(scope.observer.touched, std::vector<UValue*>{&value});
    EXPECT_EQ(value.getInterface()->getTag(), 12);

    value.getInterface()->setValueNotify(0, false);
    EXPECT_EQ(value.getValue(), 0);
    EXPECT_EQ(target.events.size(), 1u);

    value.setStringNotify("On", false); // dependents and observer only
    EXPECT_EQ(value.getValue(), 1);
    EXPECT_EQ(target.events.size(), 1u);
    EXPECT_EQ(scope.observer.touched.size(), 2u);
    EXPECT_EQ(value.getTarget(), &target);
}

TEST(Value, OnlyTheExactOnTextTurnsItOn)
{
    struct Case {
        const char* text;
        int32_t state;
    };
    const Case cases[] = {{"On", 1}, {"on", 0}, {"ON", 0}, {"Off", 0}, {"On ", 0}, {"", 0}};
    for (const Case& c : cases) {
        UValue value;
        value.setValue(c.state == 0 ? 1 : 0);
        value.getInterface()->setString(c.text);
        EXPECT_EQ(value.getValue(), c.state) << c.text;
    }
}

TEST(Value, EditGesturesReachTargetObserverAndPlugTarget)
{
    struct Case {
        const char* name;
        uint32_t bits;
        int32_t mode;
        std::vector<std::string> target; // what an ordinary target hears over begin + end
    };
    const Case cases[] = {
        {"nothing", 0, 1, {}},
        {"bracketing, two-state", UValue::kEditBracketing, 1, {"update:1"}},
        {"bracketing, numeric", UValue::kEditBracketing, 2, {"update:1", "update:1"}},
        {"bracketing, numeric parameter", UValue::kEditBracketing, 4, {"update:1", "update:1"}},
        {"always close", UValue::kAlwaysClose, 1, {"update:1"}},
        {"messages", UValue::kEditMessages, 2, {"notify:BeginEdit", "notify:EndEdit"}},
        {"messages and bracketing", UValue::kEditMessages | UValue::kEditBracketing, 1,
         {"notify:BeginEdit", "update:1", "notify:EndEdit"}},
    };
    for (const Case& c : cases) {
        ObserverScope scope;
        UValue value;
        Witness target;
        value.setTarget(&target, 0, false);
        value.setMode(c.mode);
        value.setFlagBit13((c.bits & UValue::kEditBracketing) != 0);
        if (c.bits & UValue::kAlwaysClose || c.bits & UValue::kEditMessages) {
            // No setter of its own: the kinds and setTargetUnknown set these.
            struct Open : UValue {
                using UValue::changeFlags;
            };
            static_cast<Open&>(value).changeFlags(c.bits & (UValue::kAlwaysClose | UValue::kEditMessages), true);
        }
        value.getInterface()->setEditing(true);
        EXPECT_TRUE(value.isEditing()) << c.name;
        value.getInterface()->setEditing(false);
        EXPECT_FALSE(value.isEditing()) << c.name;
        EXPECT_EQ(target.events, c.target) << c.name;
        EXPECT_EQ(scope.observer.touched.size(), 2u + (target.events.size() - (c.bits & UValue::kEditMessages ? 2 : 0)))
            << c.name;
        if (c.bits & UValue::kEditMessages) {
            EXPECT_EQ(target.messageValue, &value) << c.name;
        }
    }
}

TEST(Value, ComponentListenerHearsChangesAndEditBrackets)
{
    for (const bool offersEdits : {true, false}) {
        Listener listener(offersEdits);
        UValue value;
        value.setFlagBit13(true);
        value.getInterface()->setTargetUnknown(static_cast<IValueChangeListener*>(&listener), 42);
        ASSERT_NE(value.getTarget(), nullptr);
        EXPECT_TRUE(value.getTarget()->isA("UPlugTarget"));
        EXPECT_EQ((value.getFlags() & UValue::kEditMessages) != 0, offersEdits);
        EXPECT_EQ(listener.references, 0); // the query's reference was given back

        value.getInterface()->setEditing(true);
        value.getInterface()->setValue(1);
        value.getInterface()->setEditing(false);
        if (offersEdits) {
            // The plug target hears the gesture itself: no extra change for the bracket.
            EXPECT_EQ(listener.events, (std::vector<std::string>{"begin", "changed:42:1", "end"}));
            EXPECT_EQ(listener.seen, value.getInterface());
        } else {
            // The bracket's own change (still off), then the new state; a two-state value gets no closing one.
            EXPECT_EQ(listener.events, (std::vector<std::string>{"changed:42:0", "changed:42:1"}));
        }
        EXPECT_EQ(listener.references, 0);
        value.getInterface()->setTargetUnknown(nullptr, 0);
        EXPECT_EQ(value.getTarget(), nullptr);
    }
}

TEST(Value, PlugTargetIgnoresOtherSendersAndMessages)
{
    Listener listener(true);
    UPlugTarget plug(static_cast<IValueChangeListener*>(&listener));
    Witness notAValue;
    plug.update(&notAValue, 1);
    auto* other = new FMessage("Other");
    EXPECT_EQ(plug.notify(*other), 0);
    other->releaseReference();
    auto* begin = new FMessage("BeginEdit");
    begin->setObjectArg("Value", &notAValue);
    EXPECT_EQ(plug.notify(*begin), 1);
    begin->releaseReference();
    EXPECT_TRUE(listener.events.empty());
}

// --- ownership of the target

TEST(Value, OwnedTargetIsReleasedExactlyOnce)
{
    auto* first = new Witness;
    auto* second = new Witness;
    first->addReference(); // ours, to watch the count
    second->addReference();
    {
        auto* value = new UValue;
        value->setTarget(first, 1, true);
        value->setTarget(second, 2, true); // replacing releases the old one
        EXPECT_EQ(first->getRefCount(), 1);
        CmObject* copy = value->clone();
        EXPECT_EQ(second->getRefCount(), 3);
        copy->releaseReference();
        value->releaseReference();
        EXPECT_EQ(second->getRefCount(), 1);
    }
    UValue plain;
    plain.setTarget(second, 0, false);
    plain.setTarget(nullptr, 0, true); // owns only a real target
    EXPECT_EQ(plain.getFlags() & UValue::kOwnsTarget, 0u);
    EXPECT_EQ(second->getRefCount(), 1);
    first->releaseReference();
    second->releaseReference();
}

// --- limits, steps and conversions

TEST(Value, DecrementAndIncrementStopAtTheLimits)
{
    RangeValue value(-2, 2);
    Witness target;
    value.setTarget(&target, 0, false);
    for (int i = 0; i < 6; ++i)
        value.increment();
    EXPECT_EQ(value.getValue(), 2);
    EXPECT_EQ(target.events.size(), 4u); // a step at the limit sends nothing
    for (int i = 0; i < 6; ++i)
        value.decrement();
    EXPECT_EQ(value.getValue(), -2);
    EXPECT_EQ(target.events.size(), 8u);
    EXPECT_EQ(value.clamp(-9), -2);
    EXPECT_EQ(value.clamp(9), 2);
    EXPECT_EQ(value.clamp(1), 1);

    UValue onOff;
    onOff.decrement();
    EXPECT_EQ(onOff.getValue(), 0);
    onOff.increment();
    onOff.increment();
    EXPECT_EQ(onOff.getValue(), 1);
}

TEST(Value, StepsAreUnitsOrNormalizedHundredths)
{
    struct Case {
        const char* name;
        int32_t minimum, maximum, start;
        uint32_t bits;
        bool up;
        int32_t expected;
    };
    const Case cases[] = {
        {"narrow range: one unit", 0, 149, 10, 0, true, 11},
        {"wide range: a hundredth", 0, 1000, 500, 0, true, 510},
        {"wide range down", 0, 1000, 500, 0, false, 490},
        {"fine: a two-thousandth", 0, 10000, 5000, UValue::kFineSteps, true, 5005},
        {"whole steps", 0, 1000, 500, UValue::kWholeSteps, true, 501},
        {"kept within the range", 0, 1000, 995, 0, true, 1000},
        {"kept within the range down", 0, 1000, 3, 0, false, 0},
    };
    for (const Case& c : cases) {
        RangeValue value(c.minimum, c.maximum);
        value.setValue(c.start);
        value.setFlagBit15((c.bits & UValue::kWholeSteps) != 0);
        value.setFlagBit18((c.bits & UValue::kFineSteps) != 0);
        value.step(c.up);
        EXPECT_EQ(value.getValue(), c.expected) << c.name;
    }
}

TEST(Value, NormalizedAndFloatFormsTruncateTowardZero)
{
    RangeValue value(-100, 100);
    EXPECT_FLOAT_EQ(value.getNormalized(), 0.0f);
    value.getInterface()->setNormalized(0.7551f, false);
    EXPECT_EQ(value.getValue(), 51); // -100 + trunc(200 * 0.7551)
    EXPECT_FLOAT_EQ(value.getNormalized(), 151.0f / 200.0f);

    struct Case {
        float in;
        int32_t out;
    };
    const Case cases[] = {{1.9f, 1}, {-1.9f, -1}, {99.99f, 99}, {1e30f, 100}, {-1e30f, -100}, {NAN, 0}};
    for (const Case& c : cases) {
        value.getInterface()->setValueFloat(c.in, false);
        EXPECT_EQ(value.getValue(), c.out) << c.in;
    }
    UValue onOff;
    onOff.getInterface()->setNormalized(1.0f, false);
    EXPECT_EQ(onOff.getValue(), 1);
    EXPECT_FLOAT_EQ(onOff.getInterface()->getNormalized(), 1.0f);
    EXPECT_FLOAT_EQ(onOff.getInterface()->getMaxFloat(), 1.0f);
}

TEST(Value, DefaultsAndReset)
{
    UValue plain;
    EXPECT_FALSE(plain.getInterface()->resetToDefault());
    float number = -1.0f;
    EXPECT_FALSE(plain.getInterface()->getDefaultFloat(&number));
    EXPECT_FALSE(plain.getDefaultNormalized(&number));

    RangeValue value(0, 10);
    Witness target;
    value.setTarget(&target, 0, false);
    EXPECT_TRUE(value.getInterface()->setDefaultFloat(3.5f)); // rounds
    EXPECT_TRUE(value.getInterface()->getDefaultFloat(&number));
    EXPECT_FLOAT_EQ(number, 4.0f);
    EXPECT_TRUE(value.getDefaultNormalized(&number));
    EXPECT_FLOAT_EQ(number, 0.4f);

    value.setValue(4);
    EXPECT_TRUE(value.getInterface()->resetToDefault()); // already there: nobody hears
    EXPECT_TRUE(target.events.empty());

    value.setValue(9);
    value.setFlagBit13(true);
    EXPECT_TRUE(value.getInterface()->resetToDefault());
    EXPECT_EQ(value.getValue(), 4);
    // begin (a bracketing change), the change, end (closing change: numeric mode)
    EXPECT_EQ(target.events.size(), 3u);
}

// --- texts, options and the interface

TEST(Value, TextsIntoBuffers)
{
    UValue value;
    int32_t size = 0;
    value.getInterface()->getStringSized(nullptr, &size);
    EXPECT_EQ(size, 4); // "Off"
    char buffer[8];
    std::memset(buffer, 'x', sizeof buffer);
    size = 3;
    value.getInterface()->getStringSized(buffer, &size);
    EXPECT_STREQ(buffer, "Of");
    EXPECT_EQ(buffer[3], 'x');
    value.getInterface()->getStringSized(buffer, nullptr);
    EXPECT_STREQ(buffer, "Off");
    char big[128];
    value.getInterface()->setValue(1);
    value.getInterface()->getString(big);
    EXPECT_STREQ(big, "On");

    // A value whose text is empty reports one byte for the terminator; long texts are cut at 127.
    class TextValue : public UValue {
    public:
        explicit TextValue(std::string text) : m_text(std::move(text)) {}
        void toString(Orvantide::String& text) const override { text.assign(m_text.c_str()); }
        std::string m_text;
    };
    TextValue empty("");
    empty.getInterface()->getStringSized(nullptr, &size);
    EXPECT_EQ(size, 1);
    TextValue longText(std::string(300, 'a'));
    longText.getInterface()->getString(big);
    EXPECT_EQ(std::strlen(big), 127u);
}

TEST(Value, OptionsOneAndTwoOnly)
{
    UValue value;
    const uint32_t before = value.getFlags();
    for (const int32_t option : {0, 3, 4, 8, 16}) {
        value.getInterface()->setOption(option, true);
        EXPECT_FALSE(value.getInterface()->getOption(option)) << option;
    }
    EXPECT_EQ(value.getFlags(), before);
    value.getInterface()->setOption(1, true);
    value.getInterface()->setOption(2, true);
    EXPECT_TRUE(value.getFlagBit13());
    EXPECT_EQ(value.getFlags(), before | UValue::kEditBracketing | UValue::kOption2);
    value.setMode(0x13);
    EXPECT_EQ(value.getMode(), 3);
}

TEST(Value, InterfacePartSharesTheCountAndAnswersItsIdentifiers)
{
    auto* value = new UValue;
    const FUID ids[] = {FUID(0x0466B780, 0xA08611D5, 0xBECC00A0, 0xC9A636BC),
                        FUID(0x7996D80C, 0x0C444221, 0xBD9EA6D8, 0x79F33A3E),
                        FUID(0x5220E2C6, 0x4521450E, 0xAF2381AF, 0x28BD2208)};
    EXPECT_EQ(std::memcmp(ids[0].data(), Orvantide::IValue::iid, 16), 0);
    EXPECT_EQ(std::memcmp(ids[1].data(), Orvantide::IValue2::iid, 16), 0);
    EXPECT_EQ(std::memcmp(ids[2].data(), Orvantide::IParameter::iid, 16), 0);
    EXPECT_EQ(std::memcmp(FUID(0xFD4E5827, 0xC8984306, 0xB49DF0B7, 0x8A80AF22).data(), IValueEditListener::iid, 16), 0);
    for (const FUID& id : ids) {
        void* found = nullptr;
        ASSERT_EQ(value->queryInterface(id.data(), &found), Orvantide::kResultOk);
        EXPECT_EQ(found, static_cast<void*>(value->getInterface()));
        EXPECT_EQ(value->getRefCount(), 2);
        value->getInterface()->release();
    }
    void* back = nullptr;
    ASSERT_EQ(value->getInterface()->queryInterface(CmObject::cmObjectIid, &back), Orvantide::kResultOk);
    EXPECT_EQ(back, static_cast<void*>(static_cast<CmObject*>(value)));

    Orvantide::IValue2* shown = valueInterfaceOf(value);
    EXPECT_EQ(shown, value->getInterface());
    EXPECT_EQ(value->getRefCount(), 2);
    shown->release();
    Witness notAValue;
    EXPECT_EQ(valueInterfaceOf(&notAValue), nullptr);
    value->getInterface()->release(); // the last reference
}

TEST(Value, MadeByClassNameAndAsHostClass)
{
    Orvantide::IPtr<CmObject> made = CmClassDictionary::instance()->createObject("UValue");
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(made->isA("UValue"));
    EXPECT_EQ(castTo<UValue>(made.get())->getFlags(), 0x201u);

    runStartupFunctions();
    Orvantide::FUnknown* unknown = createHostClassObject(FUID(0x6F1A9248, 0x4D0548A6, 0x88FCF26A, 0xAF46D307).data());
    ASSERT_NE(unknown, nullptr);
    auto* value = static_cast<Orvantide::IValue2*>(unknown);
    EXPECT_EQ(value->getValue(), 0);
    EXPECT_TRUE(value->isEnabled());
    EXPECT_EQ(value->getValueType(), 0);
    value->release();
}

// --- persistence

TEST(Value, StoresStateAndRange)
{
    RangeValue value(-5, 50);
    value.setValue(7);
    auto* attributes = new FAttributes;
    EXPECT_TRUE(value.storeAttributes(*attributes));
    EXPECT_EQ(attributes->getInt64Value("Value"), 7);
    EXPECT_EQ(attributes->getInt64Value("Min"), -5);
    EXPECT_EQ(attributes->getInt64Value("Max"), 50);

    UValue onOff;
    EXPECT_TRUE(onOff.restoreAttributes(*attributes));
    EXPECT_EQ(onOff.getValue(), 1);
    attributes->releaseReference();

    auto* stream = new FMemoryStream;
    {
        FObjectArchive writer(stream, true);
        EXPECT_TRUE(onOff.writeObject(writer));
    }
    ASSERT_EQ(stream->getSize(), 4);
    const uint8_t expected[4] = {1, 0, 0, 0};
    EXPECT_EQ(std::memcmp(stream->getData(), expected, 4), 0);
    stream->rewind();
    UValue readBack;
    {
        FObjectArchive reader(stream, false);
        EXPECT_TRUE(readBack.readObject(reader));
        EXPECT_EQ(readBack.getValue(), 1);
        EXPECT_FALSE(readBack.readObject(reader)); // nothing left
    }
    stream->releaseReference();
}

// --- device parameter tables

TEST(Value, ParameterEntryFlagsAndBinding)
{
    Witness node;
    Witness other;
    UValue plain;
    applyParameterEntry(plain, FParameterEntryFlags{7, 0, 0}, &node);
    EXPECT_FALSE(plain.getFlagBit13());
    EXPECT_FALSE(plain.getInterface()->getOption(2));
    EXPECT_EQ(plain.getTarget(), &node);
    EXPECT_EQ(plain.getTag(), 7);

    UValue flagged;
    flagged.setTarget(&other, 1, false);
    applyParameterEntry(flagged, FParameterEntryFlags{9, 1, 2}, &node);
    EXPECT_TRUE(flagged.getFlagBit13());
    EXPECT_TRUE(flagged.getInterface()->getOption(2));
    EXPECT_EQ(flagged.getTarget(), &other); // already bound
    EXPECT_EQ(flagged.getTag(), 1);
}

}  // namespace values_test
