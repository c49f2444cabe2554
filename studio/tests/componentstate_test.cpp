#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/archive/fattributes.h"
#include "foundation/object/cminterfaces.h"
#include "foundation/object/cmobject.h"
#include "foundation/object/fuid.h"
#include "foundation/value/ivalue2.h"
#include "foundation/value/ufloatvalue.h"
#include "studio/pluginhost/fcomponentstate.h"
#include "studio/pluginhost/icomponentstate.h"

namespace componentstate_test {

namespace {

const FUID kClassId(0x11223344, 0x55667788, 0x99AABBCC, 0xDDEEFF00);

// A parameter that offers only the plain integer interface.
class PlainParameter : public CmObject, public Orvantide::IValue {
public:
    explicit PlainParameter(int32_t value) : m_value(value) {}
    Orvantide::tresult queryInterface(const Orvantide::TUID iid, void** obj) override
    {
        if (Orvantide::offerInterface(iid, obj, this, {{Orvantide::IValue::iid, static_cast<Orvantide::IValue*>(this)}}))
            return Orvantide::kResultOk;
        return CmObject::queryInterface(iid, obj);
    }
    uint32_t addRef() override { return CmObject::addRef(); }
    uint32_t release() override { return CmObject::release(); }
    void getString(char* buffer) override { std::strcpy(buffer, std::to_string(m_value).c_str()); }
    void setString(const char*) override {}
    int32_t getValue() override { return m_value; }
    void setValue(int32_t value) override { m_value = value; }
    int32_t getMin() override { return -1000; }
    int32_t getMax() override { return 1000; }

private:
    int32_t m_value;
};

// A plug-in with a state block, a parameter list, or both.
class Plugin : public CmObject, public Orvantide::IPlugStateChunk, public Orvantide::IPlugParameterList {
public:
    Plugin(bool block, bool parameters) : m_block(block), m_parameters(parameters)
    {
        m_level->setValueFloat(0.25f, false);
    }
    Orvantide::tresult queryInterface(const Orvantide::TUID iid, void** obj) override
    {
        if (m_block && Orvantide::offerInterface(iid, obj, this,
                                                 {{Orvantide::IPlugStateChunk::iid, static_cast<Orvantide::IPlugStateChunk*>(this)}}))
            return Orvantide::kResultOk;
        if (m_parameters &&
            Orvantide::offerInterface(iid, obj, this,
                                      {{Orvantide::IPlugParameterList::iid, static_cast<Orvantide::IPlugParameterList*>(this)}}))
            return Orvantide::kResultOk;
        return CmObject::queryInterface(iid, obj);
    }
    uint32_t addRef() override { return CmObject::addRef(); }
    uint32_t release() override { return CmObject::release(); }

    Orvantide::tresult getClassId(Orvantide::TUID classId) override
    {
        std::memcpy(classId, kClassId.data(), 16);
        return Orvantide::kResultOk;
    }
    Orvantide::tresult getState(void* buffer, int32_t* size) override
    {
        if (!buffer) {
            *size = claimedSize >= 0 ? claimedSize : static_cast<int32_t>(state.size());
            return Orvantide::kResultOk;
        }
        const int32_t n = std::min<int32_t>(*size, static_cast<int32_t>(state.size()));
        std::memcpy(buffer, state.data(), static_cast<size_t>(n));
        *size = n;
        return Orvantide::kResultOk;
    }
    Orvantide::tresult setState(const void* buffer, int32_t size) override
    {
        const auto* bytes = static_cast<const uint8_t*>(buffer);
        state.assign(bytes, bytes + size);
        return Orvantide::kResultOk;
    }

    int32_t getParameterCount() override { return 2; }
    void getParameterName(int32_t index, char* name) override { std::strcpy(name, index == 0 ? "Level" : "Steps"); }
    Orvantide::FUnknown* getParameter(int32_t index) override
    {
        return index == 0 ? static_cast<Orvantide::FUnknown*>(m_level->getInterface())
                          : static_cast<Orvantide::IValue*>(&m_steps);
    }

    float level() { return m_level->getValueFloat(); }
    int32_t steps() { return m_steps.getValue(); }
    void setSteps(int32_t value) { m_steps.setValue(value); }
    std::vector<uint8_t> state{1, 2, 3};
    int32_t claimedSize = -1; // what the plug-in claims its block needs; -1: the true size

private:
    bool m_block;
    bool m_parameters;
    Orvantide::IPtr<UFloatValue> m_level = Orvantide::IPtr<UFloatValue>::adopt(new UFloatValue(0.f, 10.f));
    PlainParameter m_steps{5};
};

Orvantide::FUnknown* unknownOf(Plugin& plugin)
{
    return static_cast<CmObject*>(&plugin);
}

std::string classIdName()
{
    char name[33] = {};
    kClassId.toString(name);
    return name;
}

} // namespace

TEST(ComponentState, BlockFormWinsWhenBothAreOfferedAndRoundTrips)
{
    Plugin source(true, true);
    source.state = {9, 8, 7, 6};
    FAttributes attributes;
    ASSERT_TRUE(storeComponentState(&attributes, unknownOf(source)));
    EXPECT_EQ(attributes.getBinarySize(classIdName().c_str()), 4);
    double ignored = 0;
    EXPECT_FALSE(attributes.getDouble("Level", ignored));

    Plugin target(true, true);
    ASSERT_TRUE(restoreComponentState(&attributes, unknownOf(target)));
    EXPECT_EQ(target.state, (std::vector<uint8_t>{9, 8, 7, 6}));
}

TEST(ComponentState, BlockComponentWithoutItsBlockStaysUnchanged)
{
    Plugin target(true, true);
    FAttributes attributes;
    (void)attributes.setDouble("Level", 3.0);
    EXPECT_FALSE(restoreComponentState(&attributes, unknownOf(target)));
    EXPECT_EQ(target.state, (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_FLOAT_EQ(target.level(), 0.25f);

    // An empty block is refused when storing, and nothing is written.
    Plugin empty(true, false);
    empty.state.clear();
    FAttributes none;
    EXPECT_FALSE(storeComponentState(&none, unknownOf(empty)));
    EXPECT_EQ(none.getBinarySize(classIdName().c_str()), 0);

    // A block claimed far beyond any plug-in state is refused before anything is allocated.
    Plugin greedy(true, false);
    greedy.claimedSize = INT32_MAX;
    EXPECT_FALSE(storeComponentState(&none, unknownOf(greedy)));
    EXPECT_EQ(none.getBinarySize(classIdName().c_str()), 0);
}

TEST(ComponentState, ParametersStoredByNameAndRestoredThroughTheirInterfaces)
{
    Plugin source(false, true);
    source.setSteps(-7);
    FAttributes attributes;
    ASSERT_TRUE(storeComponentState(&attributes, unknownOf(source)));
    double level = 0;
    ASSERT_TRUE(attributes.getDouble("Level", level));
    EXPECT_DOUBLE_EQ(level, 0.25);

    struct Case {
        double stored;
        int32_t expected;
    };
    for (const Case& c : {Case{5, 5}, Case{2.7, 2}, Case{-2.7, -2}, Case{-7, -7}}) {
        FAttributes archive;
        (void)archive.setDouble("Steps", c.stored);
        Plugin target(false, true);
        ASSERT_TRUE(restoreComponentState(&archive, unknownOf(target)));
        EXPECT_EQ(target.steps(), c.expected) << c.stored;
        // Missing from the archive: kept.
        EXPECT_FLOAT_EQ(target.level(), 0.25f);
    }
    Plugin target(false, true);
    ASSERT_TRUE(restoreComponentState(&attributes, unknownOf(target)));
    EXPECT_EQ(target.steps(), -7);
}

TEST(ComponentState, ComponentsWithoutEitherInterfaceOrArchiveAreRefused)
{
    Plugin neither(false, false);
    FAttributes attributes;
    EXPECT_FALSE(storeComponentState(&attributes, unknownOf(neither)));
    EXPECT_FALSE(restoreComponentState(&attributes, unknownOf(neither)));
    Plugin some(false, true);
    EXPECT_FALSE(storeComponentState(nullptr, unknownOf(some)));
    EXPECT_FALSE(restoreComponentState(&attributes, nullptr));
}

} // namespace componentstate_test
