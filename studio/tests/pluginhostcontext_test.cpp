// The host object plug-ins receive: installation over the context before it, queries, name, messages.
#include <gtest/gtest.h>

#include <string>

#include "foundation/component/fhostcontext.h"
#include "foundation/startup/fapplicationidentity.h"
#include "foundation/startup/fpreinitializer.h"
#include "studio/pluginhost/sdk/zykinterfaces.h"
#include "studio/pluginhost/zykhostcontext.h"

namespace pluginhostcontext_test {

// A context installed before ours: answers one made-up interface.
class PluginEarlierContext : public Orvantide::FUnknown {
public:
    static constexpr Orvantide::TUID kOwnIid = WS_IID_BYTES(0x11111111u, 0x22222222u, 0x33333333u, 0x44444444u);
    Orvantide::tresult queryInterface(const Orvantide::TUID iid, void** obj) override
    {
        if (Orvantide::sameIid(iid, kOwnIid) || Orvantide::sameIid(iid, Orvantide::Zyk::kFUnknownIid)) {
            *obj = this;
            return Orvantide::kResultOk;
        }
        *obj = nullptr;
        return Orvantide::kNoInterface;
    }
    uint32_t addRef() override { return 1; }
    uint32_t release() override { return 1; }
};

class PluginHostContextTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ZykHostContext::uninstall();
        m_before = FHostContext::set(&m_earlier);
        ZykHostContext::install();
    }
    void TearDown() override
    {
        ZykHostContext::uninstall();
        FHostContext::set(m_before);
    }

    PluginEarlierContext m_earlier;
    Orvantide::FUnknown* m_before = nullptr;
};

TEST_F(PluginHostContextTest, InstallsItselfKeepingThePredecessor)
{
    EXPECT_EQ(FHostContext::get(), &ZykHostContext::instance());
    EXPECT_EQ(ZykHostContext::instance().getPredecessor(), &m_earlier);
    ZykHostContext::install(); // a second install keeps the first predecessor
    EXPECT_EQ(ZykHostContext::instance().getPredecessor(), &m_earlier);
    ZykHostContext::uninstall();
    EXPECT_EQ(FHostContext::get(), &m_earlier);
}

TEST_F(PluginHostContextTest, ThePredecessorIsAskedFirst)
{
    const struct {
        const uint8_t* iid;
        Orvantide::tresult result;
        const void* expected;
    } cases[] = {
        {PluginEarlierContext::kOwnIid, Orvantide::kResultOk, &m_earlier},
        {Orvantide::Zyk::kFUnknownIid, Orvantide::kResultOk, &m_earlier},
        {Orvantide::Zyk::IHostApplication::iid, Orvantide::kResultOk,
         static_cast<Orvantide::Zyk::IHostApplication*>(&ZykHostContext::instance())},
        {Orvantide::Zyk::IComponent::iid, Orvantide::kNoInterface, nullptr},
    };
    for (const auto& c : cases) {
        void* obj = reinterpret_cast<void*>(1);
        EXPECT_EQ(ZykHostContext::instance().queryInterface(c.iid, &obj), c.result);
        EXPECT_EQ(obj, c.expected);
    }
}

TEST_F(PluginHostContextTest, TheNameIsCutTo127Characters)
{
    const std::string saved = FApplicationIdentity::productName();
    FApplicationIdentity::setProductName(std::string(200, 'n'));
    char16_t name[128];
    std::fill(std::begin(name), std::end(name), u'x');
    EXPECT_EQ(ZykHostContext::instance().getName(name), Orvantide::kResultOk);
    EXPECT_EQ(name[126], u'n');
    EXPECT_EQ(name[127], u'\0');
    FApplicationIdentity::setProductName("Studio \x80"); // the euro sign of the code page survives
    ZykHostContext::instance().getName(name);
    EXPECT_EQ(name[7], u'\u20AC');
    EXPECT_EQ(name[8], u'\0');
    FApplicationIdentity::setProductName(saved);
}

TEST_F(PluginHostContextTest, OnlyMessagesAreMade)
{
    void* obj = nullptr;
    ASSERT_EQ(ZykHostContext::instance().createInstance(Orvantide::Zyk::IMessage::iid, Orvantide::Zyk::IMessage::iid,
                                                        &obj),
              Orvantide::kResultOk);
    ASSERT_NE(obj, nullptr);
    auto* message = static_cast<Orvantide::Zyk::IMessage*>(obj);
    EXPECT_EQ(message->release(), 0u);

    void* untouched = reinterpret_cast<void*>(7);
    EXPECT_EQ(ZykHostContext::instance().createInstance(Orvantide::Zyk::IComponent::iid,
                                                        Orvantide::Zyk::IMessage::iid, &untouched),
              Orvantide::kResultFalse);
    EXPECT_EQ(untouched, reinterpret_cast<void*>(7));
}

TEST(PluginHostKnobMode, TheShellsSettingIsSignExtended)
{
    EXPECT_EQ(ZykHostContext::getKnobMode(), 0);
    ZykHostContext::setKnobModeHook([]() -> int16_t { return -2; });
    EXPECT_EQ(ZykHostContext::getKnobMode(), -2);
    ZykHostContext::setKnobModeHook(nullptr);
}

} // namespace pluginhostcontext_test
