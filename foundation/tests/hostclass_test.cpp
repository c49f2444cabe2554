#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/object/cmhashdictionary.h"
#include "foundation/object/cmhashtable.h"
#include "foundation/object/fhostclasses.h"

namespace hostclass_test {

namespace {

const FUID kMadeId(0x11111111, 0x22222222, 0x33333333, 0x44444444);
const FUID kNullId(0x11111111, 0x22222222, 0x33333333, 0x55555555);
const FUID kUnknownId(0x11111111, 0x22222222, 0x33333333, 0x66666666);

int32_t s_made = 0;

Orvantide::FUnknown* makeFirst()
{
    ++s_made;
    return new CmObject;
}
Orvantide::FUnknown* makeSecond() { return new CmHashTable; }
Orvantide::FUnknown* makeNothing() { return nullptr; }

// The host object that offers the host classes; it lives as long as the program.
class Host : public FHostClasses {
public:
    Orvantide::tresult queryInterface(const Orvantide::TUID, void** obj) override
    {
        *obj = nullptr;
        return Orvantide::kNoInterface;
    }
    uint32_t addRef() override { return 1; }
    uint32_t release() override { return 1; }
};

std::vector<std::string> s_calls;

void startA() { s_calls.push_back("A"); }
void startC() { s_calls.push_back("C"); }
void startB()
{
    s_calls.push_back("B");
    (void)registerStartupFunction(0, &startC); // queued while running: runs too, once
}

// As a static initialiser queues them.
const int32_t s_tokenA = registerStartupFunction(7, &startA);
const int32_t s_tokenB = registerStartupFunction(-3, &startB);

} // namespace

TEST(HostClasses, CreatesByIdentifier)
{
    ASSERT_TRUE(registerHostClass(kMadeId, &makeFirst));
    ASSERT_TRUE(registerHostClass(kMadeId, &makeSecond)); // the first registration answers
    ASSERT_TRUE(registerHostClass(kNullId, &makeNothing));
    EXPECT_FALSE(registerHostClass(kUnknownId, nullptr));

    Host host;
    Orvantide::FUnknown* object = nullptr;
    EXPECT_EQ(host.createInstance(kMadeId.data(), &object), Orvantide::kResultOk);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(s_made, 1);
    void* self = nullptr;
    ASSERT_EQ(object->queryInterface(CmObject::cmObjectIid, &self), Orvantide::kResultOk);
    EXPECT_TRUE(static_cast<CmObject*>(self)->isClass("CmObject"));
    object->release();

    struct Case { const FUID* id; const char* what; };
    for (const Case& c : {Case{&kUnknownId, "unknown"}, Case{&kNullId, "creator answers null"}}) {
        object = reinterpret_cast<Orvantide::FUnknown*>(&host); // must be overwritten
        EXPECT_EQ(host.createInstance(c.id->data(), &object), Orvantide::kResultFalse) << c.what;
        EXPECT_EQ(object, nullptr) << c.what;
        EXPECT_EQ(createHostClassObject(c.id->data()), nullptr) << c.what;
    }
    EXPECT_EQ(host.createInstance(kMadeId.data(), nullptr), Orvantide::kInvalidArgument);
    EXPECT_EQ(createHostClassObject(nullptr), nullptr);
}

TEST(HostClasses, InterfaceIdentifierHasTheFuidLayout)
{
    const FUID expected(0xEEC89683, 0x80DB4336, 0x9177273E, 0x138A763B);
    EXPECT_EQ(std::memcmp(Orvantide::IHostClasses::iid, expected.data(), 16), 0);
}

TEST(HostClasses, EntriesAreEqualByIdentifier)
{
    const FHostClassEntry a(kMadeId, &makeFirst), b(kMadeId, &makeSecond), c(kNullId, &makeFirst);
    EXPECT_TRUE(a.isEqual(&b));
    EXPECT_FALSE(a.isEqual(&c));
    const CmObject plain;
    EXPECT_FALSE(a.isEqual(&plain));
    auto copy = Orvantide::IPtr<CmObject>::adopt(a.clone());
    const auto* entry = castTo<FHostClassEntry>(copy.get());
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->getClassId(), kMadeId);
    EXPECT_EQ(entry->getCreator(), &makeFirst);
}

TEST(StartupFunctions, RunOnceInRegistrationOrder)
{
    EXPECT_EQ(s_tokenA, 7);
    EXPECT_EQ(s_tokenB, -3);
    runStartupFunctions();
    EXPECT_EQ(s_calls, (std::vector<std::string>{"A", "B", "C"}));
    runStartupFunctions();
    EXPECT_EQ(s_calls.size(), 3u);
    // A late registration is run by the next call only.
    (void)registerStartupFunction(0, &startA);
    runStartupFunctions();
    runStartupFunctions();
    EXPECT_EQ(s_calls, (std::vector<std::string>{"A", "B", "C", "A"}));
}

namespace {
Orvantide::FUnknown* wrapAsTable(CmObject* object)
{
    object->addReference();
    return object;
}
Orvantide::FUnknown* wrapAsObject(CmObject*) { return nullptr; }
} // namespace

TEST(Wrappers, WrapTheMostDerivedClassWithAnEntry)
{
    CmHashDictionary dictionary;
    EXPECT_EQ(wrapByClass(&dictionary), nullptr); // the program registers none
    registerWrapperEntry("CmObject", &wrapAsObject);
    registerWrapperEntry("CmHashTable", &wrapAsTable);
    // The dictionary has no entry; its parent's is used before the root's.
    Orvantide::FUnknown* wrapped = wrapByClass(&dictionary);
    EXPECT_EQ(wrapped, static_cast<Orvantide::FUnknown*>(&dictionary));
    if (wrapped)
        wrapped->release();
    CmObject plain;
    EXPECT_EQ(wrapByClass(&plain), nullptr);
    EXPECT_EQ(wrapByClass(nullptr), nullptr);
}

}  // namespace hostclass_test
