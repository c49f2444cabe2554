#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/message/fdependencies.h"
#include "foundation/message/fmessage.h"
#include "foundation/object/cmclassdictionary.h"
#include "foundation/object/fhostclasses.h"
#include "foundation/object/fuid.h"
#include "foundation/value/ifloatvalue.h"
#include "foundation/value/ualiasvalue.h"
#include "foundation/value/ucontrollerchain.h"
#include "foundation/value/udelegatingcontroller.h"
#include "foundation/value/ufloatvalue.h"
#include "foundation/value/uintvalue.h"
#include "foundation/value/uvalueproxy.h"
#include "foundation/value/uvalueselector.h"

namespace controllers_test {

namespace {

void deliver()
{
    FDependencies::instance()->deliverDeferredChanges();
}

// What reached it as a target (update with message 1) or as a dependent.
class Counter : public CmObject {
public:
    void update(CmObject* sender, int32_t message) override
    {
        lastSender = sender;
        messages.push_back(message);
    }
    int32_t count(int32_t message) const
    {
        int32_t n = 0;
        for (int32_t m : messages)
            n += m == message ? 1 : 0;
        return n;
    }
    std::vector<int32_t> messages;
    CmObject* lastSender = nullptr;
};

class Dependent {
public:
    explicit Dependent(CmObject* object) : m_object(object) { m_object->addDependent(&counter); }
    ~Dependent() { m_object->removeDependent(&counter); }
    Counter counter;

private:
    CmObject* m_object;
};

// A controller that knows some values, conditions and objects by name, answers messages with a fixed
// code and counts its references.
class NamedController : public IController {
public:
    void retain() override { ++references; }
    void releaseController() override { --references; }
    CmObject* getOwner() override { return owner; }
    int32_t handleMessage(FMessage& message) override
    {
        ++messagesSeen;
        (void)message;
        return messageAnswer;
    }
    UValue* findValue(const char* name) override
    {
        const auto it = values.find(name);
        return it == values.end() ? nullptr : it->second;
    }
    bool checkCondition(const char* name) override { return conditions.count(name) > 0; }
    CmObject* findObject(const char* name) override { return std::strcmp(name, "self") == 0 ? owner : nullptr; }
    UView* adjustView(UView* view, UIDescriptionNode* description) override
    {
        (void)description;
        return replacement ? replacement : view;
    }
    void viewCreated(UView* view, UIDescriptionNode* description) override
    {
        (void)view;
        (void)description;
        ++viewsCreated;
    }

    std::map<std::string, UValue*> values;
    std::map<std::string, bool> conditions;
    CmObject* owner = nullptr;
    UView* replacement = nullptr;
    int32_t messageAnswer = 0;
    int32_t messagesSeen = 0;
    int32_t viewsCreated = 0;
    int32_t references = 1;
};

// Only the interface's required answer.
class BareController : public IController {
public:
    UValue* findValue(const char*) override { return nullptr; }
};

// Stand-ins for views and descriptions: the controllers only compare and pass the pointers.
int s_viewA;
int s_viewB;
UView* const kViewA = reinterpret_cast<UView*>(&s_viewA);
UView* const kViewB = reinterpret_cast<UView*>(&s_viewB);

} // namespace

// --- controllers

TEST(Controller, DefaultAnswers)
{
    BareController controller;
    FMessage message("Any");
    controller.retain();
    controller.releaseController();
    EXPECT_EQ(controller.getOwner(), nullptr);
    EXPECT_EQ(controller.handleMessage(message), 0);
    EXPECT_FALSE(controller.checkCondition("x"));
    EXPECT_EQ(controller.findObject("x"), nullptr);
    EXPECT_EQ(controller.createView(nullptr, kViewA), nullptr);
    EXPECT_EQ(controller.adjustView(kViewA, nullptr), kViewA);
    EXPECT_EQ(controller.getSecondInterface(), nullptr);
}

TEST(DelegatingController, PassesEverythingToItsDelegate)
{
    UIntValue volume(0, 10);
    Counter owner;
    NamedController delegate;
    delegate.values["volume"] = &volume;
    delegate.conditions["canUndo"] = true;
    delegate.owner = &owner;
    delegate.messageAnswer = 2;
    delegate.replacement = kViewB;

    UDelegatingController controller;
    FMessage message("Ping");
    EXPECT_EQ(controller.findValue("volume"), nullptr);
    EXPECT_EQ(controller.adjustView(kViewA, nullptr), kViewA);
    EXPECT_EQ(controller.handleMessage(message), 0);

    controller.setDelegate(&delegate);
    EXPECT_EQ(controller.findValue("volume"), &volume);
    EXPECT_EQ(controller.findValue("balance"), nullptr);
    EXPECT_TRUE(controller.checkCondition("canUndo"));
    EXPECT_EQ(controller.getOwner(), &owner);
    EXPECT_EQ(controller.findObject("self"), &owner);
    EXPECT_EQ(controller.handleMessage(message), 2);
    EXPECT_EQ(controller.adjustView(kViewA, nullptr), kViewB);
    controller.viewCreated(kViewA, nullptr);
    EXPECT_EQ(delegate.viewsCreated, 1);
    controller.retain();
    EXPECT_EQ(delegate.references, 2);
    controller.releaseController();
    EXPECT_EQ(controller.getSecondInterface(), nullptr);
}

TEST(ControllerChain, AsksItsMembersInTurn)
{
    UIntValue first(0, 1);
    UIntValue second(0, 1);
    Counter owner;
    NamedController a;
    NamedController b;
    NamedController c;
    a.values["shared"] = &first;
    a.owner = &owner;
    b.values["shared"] = &second;
    b.values["only b"] = &second;
    c.conditions["last knows"] = true;
    b.messageAnswer = 1;
    c.messageAnswer = 2;
    c.replacement = kViewB;

    auto* chain = new UControllerChain(&a, false);
    chain->addController(&b);
    chain->addController(&c);
    chain->addController(nullptr);
    EXPECT_EQ(chain->countControllers(), 3);

    EXPECT_EQ(chain->findValue("shared"), &first);
    EXPECT_EQ(chain->findValue("only b"), &second);
    EXPECT_EQ(chain->findValue("nobody"), nullptr);
    EXPECT_TRUE(chain->checkCondition("last knows"));
    EXPECT_FALSE(chain->checkCondition("nobody"));
    EXPECT_EQ(chain->getOwner(), &owner);
    EXPECT_EQ(chain->adjustView(kViewA, nullptr), kViewB);

    FMessage message("Ping");
    EXPECT_EQ(chain->handleMessage(message), 1); // b handles and stops
    EXPECT_EQ(a.messagesSeen, 1);
    EXPECT_EQ(c.messagesSeen, 0);
    chain->removeController(&b);
    EXPECT_EQ(chain->handleMessage(message), 2);
    EXPECT_EQ(c.messagesSeen, 1);

    chain->viewCreated(kViewA, nullptr);
    EXPECT_EQ(a.viewsCreated, 1);
    EXPECT_EQ(c.viewsCreated, 1);
    chain->releaseController();

    auto* empty = new UControllerChain;
    EXPECT_EQ(empty->getOwner(), nullptr);
    EXPECT_EQ(empty->adjustView(kViewA, nullptr), kViewA);
    empty->releaseController();
}

TEST(ControllerChain, OwningChainRetainsAndReleasesItsMembers)
{
    NamedController a;
    NamedController b;
    auto* chain = new UControllerChain(&a, true);
    chain->addController(&b);
    EXPECT_EQ(a.references, 2);
    EXPECT_EQ(b.references, 2);
    chain->removeController(&b);
    EXPECT_EQ(b.references, 1);
    chain->removeController(&b); // not a member any more
    EXPECT_EQ(b.references, 1);

    // A chain inside a chain lives by its count.
    auto* outer = new UControllerChain(chain, true);
    EXPECT_EQ(chain->getRefCount(), 2);
    chain->releaseController();
    EXPECT_EQ(a.references, 2);
    outer->releaseController(); // releases the inner chain, which releases a
    EXPECT_EQ(a.references, 1);
}

// --- proxies

TEST(ValueProxy, AdoptsTargetAndTagAndSendsThroughTheProxiedValue)
{
    Counter target;
    UIntValue value(0, 10);
    value.setTarget(&target, 7, false);
    value.setValue(4);

    UValueProxy empty;
    EXPECT_EQ(empty.getTag(), -1);

    UValueProxy proxy(&value);
    EXPECT_EQ(proxy.getTarget(), &target);
    EXPECT_EQ(proxy.getTag(), 7);
    EXPECT_EQ(proxy.getProxiedValue(), &value);
    EXPECT_EQ(value.getRefCount(), 2);
    proxy.sendChange();
    ASSERT_EQ(target.count(1), 1);
    EXPECT_EQ(target.lastSender, &value);

    // State, range, text and stepping are the proxied value's.
    EXPECT_EQ(proxy.getValue(), 4);
    EXPECT_EQ(proxy.getMax(), 10);
    proxy.increment();
    EXPECT_EQ(value.getValue(), 5);
    proxy.getInterface()->setString("3+");
    EXPECT_EQ(value.getValue(), 8);
    FString text;
    proxy.toString(text);
    EXPECT_STREQ(text.getText(), "8");
    EXPECT_EQ(proxy.getInterface()->getValueType(), 1);
    EXPECT_EQ(proxy.getMode(), 2);

    // The tag goes to both.
    proxy.setTag(9);
    EXPECT_EQ(value.getTag(), 9);
    EXPECT_EQ(proxy.getTag(), 9);
}

TEST(ValueProxy, DependentsFollowTheProxiedValue)
{
    UIntValue value(0, 10);
    UValueProxy proxy(&value);
    Dependent dependent(&proxy);
    value.setValue(6);
    deliver();
    EXPECT_EQ(dependent.counter.count(1), 1);
    EXPECT_EQ(dependent.counter.lastSender, &proxy);

    // A target set meanwhile on the proxied value is adopted when its change passes by.
    Counter target;
    value.setTarget(&target, 3, false);
    value.setValue(2);
    deliver();
    EXPECT_EQ(proxy.getTarget(), &target);
    EXPECT_EQ(proxy.getTag(), 3);
}

TEST(ValueProxy, RepointingAnnouncesOnlyChanges)
{
    Counter first;
    Counter second;
    UIntValue value(0, 10);
    value.setTarget(&first, 1, false);
    UValueProxy proxy(&value);
    Dependent dependent(&proxy);

    proxy.setProxiedValue(&value); // nothing differs
    EXPECT_EQ(dependent.counter.count(1), 0);

    value.setTarget(&second, 2, false);
    proxy.setProxiedValue(&value);
    EXPECT_EQ(dependent.counter.count(1), 1); // at once on the user-interface thread
    EXPECT_EQ(proxy.getTarget(), &second);
    EXPECT_EQ(proxy.getTag(), 2);

    UIntValue other(0, 3);
    proxy.setProxiedValue(&other);
    EXPECT_EQ(dependent.counter.count(1), 2);
    EXPECT_EQ(proxy.getTarget(), nullptr);
    EXPECT_EQ(proxy.getTag(), 0);
    EXPECT_EQ(value.getRefCount(), 1);
    EXPECT_EQ(FDependencies::instance()->countDependents(&value), 0);

    // Off the user-interface thread the notice is deferred.
    setUserInterfaceThreadQuery([] { return false; });
    proxy.setProxiedValue(&value);
    EXPECT_EQ(dependent.counter.count(1), 2);
    deliver();
    EXPECT_EQ(dependent.counter.count(1), 3);
    setUserInterfaceThreadQuery(nullptr);

    proxy.setProxiedValue(nullptr);
    EXPECT_EQ(value.getRefCount(), 1);
}

TEST(ValueProxy, ProxyTargetGoesToBoth)
{
    Counter target;
    UIntValue value(0, 10);
    UValueProxy proxy(&value);
    Dependent dependent(&proxy);
    proxy.setProxyTarget(&target, 11);
    EXPECT_EQ(value.getTarget(), &target);
    EXPECT_EQ(value.getTag(), 11);
    EXPECT_EQ(proxy.getTarget(), &target);
    EXPECT_EQ(dependent.counter.count(1), 1);
    proxy.getInterface()->setValue(3);
    EXPECT_EQ(target.count(1), 1);

    // A proxied value without a target: the proxy's own target hears of interface changes.
    UIntValue loose(0, 10);
    UValueProxy looseProxy(&loose);
    Counter own;
    looseProxy.setTarget(&own, 0, false);
    looseProxy.getInterface()->setValue(4);
    EXPECT_EQ(loose.getValue(), 4);
    EXPECT_EQ(own.count(1), 1);
}

TEST(ValueProxy, DestroyedValueLeavesItEmpty)
{
    UValueProxy proxy;
    Dependent dependent(&proxy);
    {
        Counter target;
        UIntValue value(5, 9);
        value.setTarget(&target, 4, false);
        proxy.setProxiedValue(&value);
        EXPECT_EQ(proxy.getMin(), 5);
    } // the value goes while proxied
    EXPECT_EQ(proxy.getProxiedValue(), nullptr);
    EXPECT_EQ(proxy.getTarget(), nullptr);
    EXPECT_EQ(proxy.getMin(), 0);
    EXPECT_EQ(proxy.getMax(), 1);
    EXPECT_EQ(proxy.getValue(), 0);
    EXPECT_EQ(proxy.clamp(5), 0);
    EXPECT_TRUE(proxy.getFlagBit15());
    EXPECT_FALSE(proxy.getInterface()->isEnabled());
    EXPECT_FALSE(proxy.getInterface()->resetToDefault());
    EXPECT_EQ(proxy.getInterface()->getNormalized(), 0.0f);
    proxy.setValue(3); // setters do nothing
    proxy.increment();
    proxy.getInterface()->setValue(1);
    FString text("x");
    proxy.toString(text);
    EXPECT_STREQ(text.getText(), "");
    EXPECT_GE(dependent.counter.count(1), 2);
}

TEST(ValueProxy, OffersTheInterfacesOfItsValue)
{
    UFloatValue value(0.0f, 2.0f);
    UValueProxy proxy(&value);
    void* found = nullptr;
    ASSERT_EQ(proxy.queryInterface(Orvantide::IFloatValue::iid, &found), Orvantide::kResultOk);
    static_cast<Orvantide::IFloatValue*>(found)->setDecimals(1);
    EXPECT_EQ(value.getDecimals(), 1);
    static_cast<Orvantide::IFloatValue*>(found)->release();

    ASSERT_EQ(proxy.queryInterface(Orvantide::IValueProxy::iid, &found), Orvantide::kResultOk);
    auto* proxyInterface = static_cast<Orvantide::IValueProxy*>(found);
    EXPECT_EQ(proxyInterface->getProxiedInterface(), value.getInterface());

    // Float operations reach the proxied value through the interface.
    proxy.getInterface()->setValueFloat(1.5f, false);
    EXPECT_FLOAT_EQ(value.getFloat(), 1.5f);
    EXPECT_FLOAT_EQ(proxy.getInterface()->getNormalized(), 0.75f);
    proxy.getInterface()->setNormalized(0.25f, true);
    EXPECT_FLOAT_EQ(value.getFloat(), 0.5f);

    // Chains reach the root; a non-value proxies nothing.
    UValueProxy outer(&proxy);
    EXPECT_EQ(outer.getRootValue(), &value);
    EXPECT_EQ(outer.getProxyInterface()->getRootInterface(), value.getInterface());
    UIntValue other(0, 1);
    proxyInterface->setProxiedUnknown(other.getInterface());
    EXPECT_EQ(proxy.getProxiedValue(), &other);
    Counter notAValue;
    proxyInterface->setProxiedUnknown(&notAValue);
    EXPECT_EQ(proxy.getProxiedValue(), nullptr);
    EXPECT_EQ(proxyInterface->getProxiedInterface(), nullptr);
    proxyInterface->release();

    EXPECT_NE(proxy.queryInterface(Orvantide::IFloatValue::iid, &found), Orvantide::kResultOk);
}

TEST(ValueProxy, RefusesLoops)
{
    UIntValue value(0, 10);
    UValueProxy first(&value);
    UValueProxy second(&first);
    UAliasValue alias(&second);
    first.setProxiedValue(&first);
    first.setProxiedValue(&second);
    first.setProxiedValue(&alias);
    EXPECT_EQ(first.getProxiedValue(), &value);
    alias.setProxiedValue(&alias);
    EXPECT_EQ(alias.getProxiedValue(), &second);
    EXPECT_EQ(alias.getRootValue(), &value);
    value.setValue(3);
    deliver();
    EXPECT_EQ(alias.getValue(), 3);
}

TEST(ValueProxy, CopiesProxyTheSameValue)
{
    UIntValue value(0, 10);
    auto* proxy = new UValueProxy(&value);
    CmObject* copy = proxy->clone();
    ASSERT_TRUE(copy->isA("UValueProxy"));
    EXPECT_EQ(static_cast<UValueProxy*>(copy)->getProxiedValue(), &value);
    EXPECT_EQ(value.getRefCount(), 3);
    copy->releaseReference();
    proxy->releaseReference();
    EXPECT_EQ(value.getRefCount(), 1);
    EXPECT_EQ(FDependencies::instance()->countDependents(&value), 0);
}

TEST(AliasValue, KeepsItsOwnTagAndTarget)
{
    Counter valueTarget;
    Counter aliasTarget;
    UIntValue value(0, 10);
    value.setTarget(&valueTarget, 7, false);
    UAliasValue alias(&value);
    alias.setTarget(&aliasTarget, 2, false);
    EXPECT_EQ(alias.getProxiedValue(), &value);

    value.setTag(8);
    value.setValue(5);
    deliver();
    EXPECT_EQ(alias.getTag(), 2);
    EXPECT_EQ(alias.getTarget(), &aliasTarget);
    EXPECT_EQ(alias.getValue(), 5);

    alias.setTag(3);
    EXPECT_EQ(value.getTag(), 8);
    alias.setProxyTarget(&aliasTarget, 4);
    EXPECT_EQ(value.getTarget(), &aliasTarget);
    EXPECT_EQ(value.getTag(), 4);
    EXPECT_EQ(alias.getTag(), 3);

    // Dependents of the alias hear the aliased value's changes.
    Dependent dependent(&alias);
    value.setValue(1);
    deliver();
    EXPECT_EQ(dependent.counter.count(1), 1);

    CmObject* copy = alias.clone();
    EXPECT_EQ(static_cast<UAliasValue*>(copy)->getTag(), 3);
    EXPECT_EQ(static_cast<UAliasValue*>(copy)->getProxiedValue(), &value);
    copy->releaseReference();
    alias.setProxiedValue(nullptr);
    EXPECT_EQ(value.getRefCount(), 1);

    UAliasValue survivor;
    {
        UIntValue shortLived(0, 1);
        survivor.setProxiedValue(&shortLived);
    }
    EXPECT_EQ(survivor.getProxiedValue(), nullptr);
    EXPECT_EQ(CmClassDictionary::instance()->createObject("UAliasValue").take()->releaseReference(), 0);
}

TEST(ValueSelector, FollowsTheSelectedCandidate)
{
    UIntValue a(0, 10);
    UFloatValue b(0.0f, 1.0f);
    UIntValue c(100, 200);
    auto* selector = new UValueSelector;
    EXPECT_TRUE(selector->isA("UValueSelector"));
    selector->addCandidate(&a);
    selector->addCandidate(&b);
    selector->addCandidate(&c);
    selector->addCandidate(nullptr);
    EXPECT_EQ(selector->countCandidates(), 3);
    EXPECT_EQ(selector->getSelector()->getMin(), 0);
    EXPECT_EQ(selector->getSelector()->getMax(), 2);
    deliver();
    EXPECT_EQ(selector->getProxiedValue(), &a);

    selector->getSelector()->setValue(2);
    deliver();
    EXPECT_EQ(selector->getProxiedValue(), &c);
    EXPECT_EQ(selector->getMin(), 100);
    selector->getSelector()->setValue(5);
    EXPECT_EQ(selector->getSelector()->getValue(), 2);
    selector->getSelector()->setValue(1);
    deliver();
    EXPECT_EQ(selector->getInterface()->getValueType(), 2);

    CmObject* copy = selector->clone();
    auto* twin = static_cast<UValueSelector*>(copy);
    EXPECT_EQ(twin->getSelector(), selector->getSelector());
    EXPECT_EQ(twin->getProxiedValue(), &b);
    EXPECT_EQ(twin->countCandidates(), 3);
    EXPECT_EQ(c.getRefCount(), 3);
    copy->releaseReference();
    selector->releaseReference();
    EXPECT_EQ(a.getRefCount(), 1);
    EXPECT_EQ(b.getRefCount(), 1);
    EXPECT_EQ(c.getRefCount(), 1);
}

TEST(ValueProxy, RegisteredAndHostClass)
{
    Orvantide::IPtr<CmObject> made = CmClassDictionary::instance()->createObject("UValueProxy");
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(castTo<UValue>(made.get())->getTag(), -1);
    EXPECT_EQ(CmClassDictionary::instance()->createObject("UValueSelector"), nullptr);

    runStartupFunctions();
    Orvantide::FUnknown* unknown = createHostClassObject(FUID(0x4A39457E, 0x7C154E89, 0x8A43A5D6, 0xCFD77664).data());
    ASSERT_NE(unknown, nullptr);
    auto* value = static_cast<Orvantide::IValue2*>(unknown);
    EXPECT_EQ(value->getValueType(), 0);
    void* found = nullptr;
    ASSERT_EQ(value->queryInterface(Orvantide::IValueProxy::iid, &found), Orvantide::kResultOk);
    static_cast<Orvantide::IValueProxy*>(found)->release();
    EXPECT_EQ(value->release(), 0u);

    EXPECT_EQ(std::string(reinterpret_cast<const char*>(Orvantide::IValueProxy::iid), 16),
              std::string(reinterpret_cast<const char*>(FUID(0x1D74987E, 0xF8264BC9, 0x80E50A02, 0x85D0B774).data()), 16));
}

}  // namespace controllers_test
