// The host's wrapper of a plug-in's edit controller: texts through the code page, values, failures.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "studio/pluginhost/sdk/zykbase.h"
#include "studio/pluginhost/zykeditcontroller.h"
#include "studio/pluginhost/zykhostcontext.h"

namespace plugincontroller_test {

using namespace Orvantide;

class PluginControllerEntry : public FUnknown {
public:
    tresult queryInterface(const TUID, void** obj) override
    {
        *obj = nullptr;
        return kNoInterface;
    }
    uint32_t addRef() override { return ++refs; }
    uint32_t release() override { return --refs; }
    uint32_t refs = 1;
};

// Parameter 0 "Gain" (continuous), 1 "Bypass" (switch); answers the knob mode; texts of parameter 7
// throw; every other text answer carries the euro sign.
class PluginSpyController : public Zyk::EditController, public Zyk::IKnobModeReceiver {
public:
    explicit PluginSpyController(bool& terminated) : m_terminated(terminated) {}

    tresult queryInterface(const TUID iid, void** obj) override
    {
        if (sameIid(iid, Zyk::IKnobModeReceiver::iid)) {
            addRef();
            *obj = static_cast<Zyk::IKnobModeReceiver*>(this);
            return kResultOk;
        }
        return EditController::queryInterface(iid, obj);
    }
    uint32_t addRef() override { return EditController::addRef(); }
    uint32_t release() override { return EditController::release(); }

    tresult initialize(FUnknown* context) override
    {
        addParameter(u"Gain", u"dB", 0, 0.5, 1);
        addParameter(u"Bypass", u"", 1, 0.0, 0x10001);
        return EditController::initialize(context);
    }
    tresult terminate() override
    {
        m_terminated = true;
        return EditController::terminate();
    }
    tresult getParamStringByValue(uint32_t id, double normalized, char16_t* text) override
    {
        if (id == 7)
            throw std::runtime_error("broken");
        return EditController::getParamStringByValue(id, normalized, text);
    }
    tresult getParamValueByString(uint32_t id, char16_t* text, double* normalized) override
    {
        lastText = text;
        *normalized = 1.5; // out of range on purpose
        (void)id;
        return kResultOk;
    }
    tresult setKnobMode(int32_t mode) override
    {
        knobMode = mode;
        return kResultOk;
    }

    std::u16string lastText;
    int32_t knobMode = 99;

private:
    bool& m_terminated;
};

class PluginControllerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        spy = new PluginSpyController(terminated);
        controller = ZykEditController::wrap(static_cast<Zyk::IEditController*>(spy), &entry);
        spy->release();
        ASSERT_TRUE(controller);
    }

    bool terminated = false;
    PluginControllerEntry entry;
    PluginSpyController* spy = nullptr;
    IPtr<ZykEditController> controller;
};

TEST_F(PluginControllerTest, ValuesAndDescriptionsReachThePlugIn)
{
    EXPECT_EQ(controller->getParameterCount(), 2);
    Zyk::ZykParameterInfo info;
    ASSERT_TRUE(controller->getParameterInfo(1, info));
    EXPECT_EQ(info.id, 1u);
    EXPECT_EQ(info.flags, 0x10001u);
    EXPECT_FALSE(controller->getParameterInfo(5, info));

    controller->setNormalized(0, 0.25f);
    EXPECT_FLOAT_EQ(controller->getNormalized(0), 0.25f);
    EXPECT_FLOAT_EQ(controller->getNormalized(42), 0.0f);

    std::string text;
    EXPECT_TRUE(controller->valueToText(1, 0.75f, text));
    EXPECT_EQ(text, "On");
    EXPECT_FALSE(controller->valueToText(7, 0.5f, text)); // the plug-in throws: a failed call
    EXPECT_FALSE(controller->valueToText(42, 0.5f, text));
}

TEST_F(PluginControllerTest, TextsCrossThroughTheCodePageAndValuesAreClamped)
{
    float value = -1.0f;
    EXPECT_FALSE(controller->textToValue(0, "", value));
    EXPECT_EQ(value, -1.0f);
    ASSERT_TRUE(controller->textToValue(0, "5 \x80", value)); // the euro sign of the code page
    EXPECT_EQ(spy->lastText, u"5 \u20AC");
    EXPECT_FLOAT_EQ(value, 1.0f);
    const std::string longText(300, 'a');
    ASSERT_TRUE(controller->textToValue(0, longText, value));
    EXPECT_EQ(spy->lastText.size(), 127u);
}

TEST_F(PluginControllerTest, TheKnobModeComesFromTheShell)
{
    EXPECT_TRUE(controller->hasKnobModeReceiver());
    ZykHostContext::setKnobModeHook([]() -> int16_t { return 2; });
    controller->applyKnobMode();
    EXPECT_EQ(spy->knobMode, 2);
    ZykHostContext::setKnobModeHook(nullptr);
}

TEST_F(PluginControllerTest, ReleasingTerminatesTheController)
{
    controller = nullptr;
    EXPECT_TRUE(terminated);
    EXPECT_EQ(entry.refs, 1u);
}

TEST(PluginControllerCreation, IncompleteObjectsAreRefused)
{
    PluginControllerEntry entry;
    PluginControllerEntry object; // answers no interface
    EXPECT_FALSE(ZykEditController::wrap(&object, &entry));
    EXPECT_FALSE(ZykEditController::wrap(nullptr, &entry));
    EXPECT_EQ(object.refs, 1u);
    EXPECT_EQ(entry.refs, 1u);
}

} // namespace plugincontroller_test
