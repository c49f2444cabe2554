#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>

#include "foundation/archive/fattributes.h"
#include "foundation/archive/fobjectarchive.h"
#include "foundation/archive/iplugstate.h"
#include "foundation/object/attributevariant.h"
#include "foundation/object/cmdelegatingunknown.h"
#include "foundation/object/cminterfaces.h"
#include "foundation/object/cmstring.h"
#include "foundation/object/cmuid.h"
#include "foundation/object/fstring.h"
#include "foundation/object/fuid.h"
#include "foundation/stream/fmemorystream.h"
#include "foundation/tests/countedplugstate.h"

namespace identifiers_test {

using Orvantide::IPtr;

namespace {

const FUID kPlugClass(0x11223344, 0x55667788, 0x99AABBCC, 0xDDEEFF00);

// A component object outside the object model that stores one number through IPlugState.
class FakePlugin : public CountedPlugState<FakePlugin> {
public:
    explicit FakePlugin(int64_t state = 0, bool refuseStore = false) : m_state(state), m_refuseStore(refuseStore) {}

    Orvantide::tresult getClassId(Orvantide::TUID classId) override
    {
        kPlugClass.toRaw(classId);
        return Orvantide::kResultOk;
    }
    Orvantide::tresult store(Orvantide::IAttributes* attributes) override
    {
        if (m_refuseStore)
            return Orvantide::kResultFalse;
        AttributeVariant value;
        value.setInt(m_state);
        return attributes->set("state", value);
    }
    Orvantide::tresult restore(Orvantide::IAttributes* attributes) override
    {
        AttributeVariant value;
        if (attributes->get("state", value) != Orvantide::kResultOk)
            return Orvantide::kResultFalse;
        m_state = value.getInt();
        return Orvantide::kResultOk;
    }

    int64_t m_state;
    bool m_refuseStore;
};

// Offers nothing but FUnknown.
class PlainComponent : public Orvantide::FUnknown {
public:
    Orvantide::tresult queryInterface(const Orvantide::TUID, void** obj) override
    {
        *obj = nullptr;
        return Orvantide::kNoInterface;
    }
    uint32_t addRef() override { return static_cast<uint32_t>(++m_refs); }
    uint32_t release() override { return static_cast<uint32_t>(--m_refs); } // lives on the stack
    int32_t m_refs = 1;
};

Orvantide::FUnknown* createFake(const FUID& classId)
{
    return classId == kPlugClass ? static_cast<Orvantide::IPlugState*>(new FakePlugin) : nullptr;
}

std::map<CmObject*, int32_t> s_moduleUses;

void countModuleUse(CmObject* module, int32_t delta)
{
    s_moduleUses[module] += delta;
}

// Installs the component hooks a higher library would register, for one test.
class Identifiers : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_creator = CmDelegatingUnknown::setPluginCreator(&createFake);
        m_counter = CmDelegatingUnknown::setModuleUseCounter(&countModuleUse);
        s_moduleUses.clear();
    }
    void TearDown() override
    {
        CmDelegatingUnknown::setPluginCreator(m_creator);
        CmDelegatingUnknown::setModuleUseCounter(m_counter);
        EXPECT_EQ(FakePlugin::s_alive, 0);
    }

    CmDelegatingUnknown::PluginCreator m_creator = nullptr;
    CmDelegatingUnknown::ModuleUseCounter m_counter = nullptr;
};

IPtr<CmDelegatingUnknown> wrap(int64_t state, bool refuseStore = false)
{
    return IPtr<CmDelegatingUnknown>::adopt(new CmDelegatingUnknown(
        static_cast<Orvantide::IPlugState*>(new FakePlugin(state, refuseStore)), nullptr));
}

int64_t stateOf(const CmDelegatingUnknown& wrapper)
{
    void* found = nullptr;
    auto& self = const_cast<CmDelegatingUnknown&>(wrapper);
    if (self.queryInterface(Orvantide::IPlugState::iid, &found) != Orvantide::kResultOk)
        return -1;
    auto* plugin = static_cast<FakePlugin*>(static_cast<Orvantide::IPlugState*>(found));
    const int64_t state = plugin->m_state;
    plugin->release();
    return state;
}

std::string writtenBytes(CmObject* object)
{
    const auto stream = IPtr<FMemoryStream>::adopt(new FMemoryStream);
    {
        FObjectArchive writer(stream.get(), true);
        EXPECT_TRUE(writer.writeObject(object));
    }
    return std::string(reinterpret_cast<const char*>(stream->getData()),
                       static_cast<size_t>(stream->getSize()));
}

IPtr<CmObject> readBack(const std::string& bytes, const char* className)
{
    const auto stream = IPtr<FMemoryStream>::adopt(new FMemoryStream);
    EXPECT_EQ(stream->write(bytes.data(), static_cast<int64_t>(bytes.size())),
              static_cast<int64_t>(bytes.size()));
    stream->rewind();
    FObjectArchive reader(stream.get(), false);
    return reader.readObject(className);
}

} // namespace

TEST(Uid, WritesBytesInMemoryOrderAndStoresWords)
{
    const auto uid = IPtr<CmUID>::adopt(new CmUID(0xBA1A4637, 0x3C9F46D0, 0xA65DBA0E, 0xB85DA829));
    EXPECT_EQ(std::memcmp(uid->data(), Orvantide::IPlugState::iid, 16), 0);
    char hex[CmUID::kHexTextSize];
    uid->toHexText(hex);
    EXPECT_STREQ(hex, "37461ABA9F3CD046A65DBA0EB85DA829");

    const std::string bytes = writtenBytes(uid.get());
    EXPECT_NE(bytes.find("37461ABA9F3CD046A65DBA0EB85DA829"), std::string::npos);
    const auto read = readBack(bytes, "CmUID");
    ASSERT_NE(read.get(), nullptr);
    EXPECT_TRUE(read->isEqual(uid.get()));

    const auto attributes = IPtr<FAttributes>::adopt(new FAttributes);
    ASSERT_TRUE(uid->storeAttributes(*attributes));
    EXPECT_STREQ(attributes->getText("GUID"), "BA1A46373C9F46D0A65DBA0EB85DA829");
    CmUID restored;
    ASSERT_TRUE(restored.restoreAttributes(*attributes));
    EXPECT_TRUE(restored.isEqual(uid.get()));

    Orvantide::String text;
    uid->toString(text);
    EXPECT_STREQ(text.getText(), "BA1A46373C9F46D0A65DBA0EB85DA829");
}

TEST(Uid, ParsesHexTextLeniently)
{
    struct Case {
        const char* text;
        const char* expected; // toHexText afterwards, starting from all bytes 0xEE
    };
    const Case cases[] = {
        {"00112233445566778899aabbccddeeff", "00112233445566778899AABBCCDDEEFF"},
        {"00112233445566778899AABBCCDDEEF", "00112233445566778899AABBCCDDEEF0"},    // 31: lone high half
        {"0011223344556677889900112233445566", "00112233445566778899001122334455"}, // longer: 32 taken
        {"zz1G", "0010EEEEEEEEEEEEEEEEEEEEEEEEEEEE"}, // non-digits count as 0; the rest stays
        {"", "EEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEE"},
        {nullptr, "EEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEE"},
    };
    for (const auto& c : cases) {
        uint8_t filled[16];
        std::memset(filled, 0xEE, sizeof(filled));
        CmUID uid(filled);
        EXPECT_TRUE(uid.fromHexText(c.text));
        char hex[CmUID::kHexTextSize];
        uid.toHexText(hex);
        EXPECT_STREQ(hex, c.expected) << (c.text ? c.text : "null");
    }
}

TEST(Uid, ComparesAndRefusesBadText)
{
    const auto a = IPtr<CmUID>::adopt(new CmUID(1, 2, 3, 4));
    const auto b = IPtr<CmUID>::adopt(new CmUID(1, 2, 3, 4));
    const auto c = IPtr<CmUID>::adopt(new CmUID(1, 2, 3, 5));
    const auto s = IPtr<CmString>::adopt(new CmString("00000001000000020000000300000004"));
    EXPECT_TRUE(a->isEqual(b.get()));
    EXPECT_FALSE(a->isEqual(c.get()));
    EXPECT_FALSE(a->isEqual(s.get()));
    EXPECT_FALSE(a->isEqual(nullptr));
    const auto clone = IPtr<CmObject>::adopt(a->clone());
    EXPECT_TRUE(clone->isEqual(a.get()));

    const auto attributes = IPtr<FAttributes>::adopt(new FAttributes);
    CmUID uid(7, 7, 7, 7);
    EXPECT_FALSE(uid.restoreAttributes(*attributes)); // absent
    attributes->setText("GUID", "1234");
    EXPECT_FALSE(uid.restoreAttributes(*attributes));
    EXPECT_EQ(uid.getFUID(), FUID(7, 7, 7, 7));

    // A string that cannot be read still answers true and leaves the identifier alone.
    const auto stream = IPtr<FMemoryStream>::adopt(new FMemoryStream);
    FObjectArchive reader(stream.get(), false);
    EXPECT_TRUE(uid.readObject(reader));
    EXPECT_EQ(uid.getFUID(), FUID(7, 7, 7, 7));
}

TEST_F(Identifiers, WrapperAnswersForItsDelegate)
{
    const auto wrapper = wrap(5);
    void* found = nullptr;
    ASSERT_EQ(wrapper->queryInterface(Orvantide::IPlugState::iid, &found), Orvantide::kResultOk);
    auto* state = static_cast<Orvantide::IPlugState*>(found);
    EXPECT_EQ(static_cast<Orvantide::FUnknown*>(state), wrapper->getDelegate());
    state->release();
    // Even the object model's own identifier goes to the delegate.
    EXPECT_EQ(wrapper->queryInterface(CmObject::cmObjectIid, &found), Orvantide::kNoInterface);
    EXPECT_EQ(found, nullptr);

    const auto empty = IPtr<CmDelegatingUnknown>::adopt(new CmDelegatingUnknown);
    found = wrapper.get();
    EXPECT_EQ(empty->queryInterface(Orvantide::FUnknown::iid, &found), Orvantide::kNoInterface);
    EXPECT_EQ(found, nullptr);
    EXPECT_EQ(empty->queryInterface(Orvantide::FUnknown::iid, nullptr), Orvantide::kInvalidArgument);
}

TEST_F(Identifiers, WrapperKeepsItsModuleInUse)
{
    CmObject moduleA;
    CmObject moduleB;
    PlainComponent first;
    PlainComponent second;
    {
        first.addRef();
        second.addRef();
        const auto a = IPtr<CmDelegatingUnknown>::adopt(new CmDelegatingUnknown(&first, &moduleA));
        const auto b = IPtr<CmDelegatingUnknown>::adopt(new CmDelegatingUnknown(&second, &moduleB));
        EXPECT_EQ(s_moduleUses[&moduleA], 1);
        EXPECT_FALSE(a->isEqual(b.get()));
        EXPECT_TRUE(a->isEqual(a.get()));

        // A clone shares the delegate but not the module.
        const auto clone = IPtr<CmObject>::adopt(a->clone());
        EXPECT_EQ(castTo<CmDelegatingUnknown>(clone.get())->getDelegate(), &first);
        EXPECT_EQ(castTo<CmDelegatingUnknown>(clone.get())->getModule(), nullptr);
        EXPECT_EQ(first.m_refs, 3);
        EXPECT_EQ(s_moduleUses[&moduleA], 1);

        const auto none1 = IPtr<CmDelegatingUnknown>::adopt(new CmDelegatingUnknown);
        const auto none2 = IPtr<CmDelegatingUnknown>::adopt(new CmDelegatingUnknown);
        EXPECT_TRUE(none1->isEqual(none2.get()));
        const auto text = IPtr<CmString>::adopt(new CmString);
        EXPECT_FALSE(none1->isEqual(text.get()));
    }
    EXPECT_EQ(s_moduleUses[&moduleA], 0);
    EXPECT_EQ(s_moduleUses[&moduleB], 0);
    EXPECT_EQ(first.m_refs, 1);
    EXPECT_EQ(second.m_refs, 1);
}

TEST_F(Identifiers, WrapperStoresAndRestoresAttributes)
{
    const auto wrapper = wrap(42);
    const auto attributes = IPtr<FAttributes>::adopt(new FAttributes);
    ASSERT_TRUE(wrapper->storeAttributes(*attributes));
    EXPECT_STREQ(attributes->getText("GUID"), "112233445566778899AABBCCDDEEFF00");
    ASSERT_NE(attributes->getAttributes("ObjData"), nullptr);

    const auto restored = IPtr<CmDelegatingUnknown>::adopt(new CmDelegatingUnknown);
    ASSERT_TRUE(restored->restoreAttributes(*attributes));
    EXPECT_EQ(stateOf(*restored), 42);

    // Without its state the new delegate is made but the restore fails.
    attributes->remove("ObjData");
    EXPECT_FALSE(restored->restoreAttributes(*attributes));
    EXPECT_NE(restored->getDelegate(), nullptr);

    // A class the registry cannot make leaves no delegate.
    attributes->setText("GUID", "00000000000000000000000000000001");
    EXPECT_FALSE(restored->restoreAttributes(*attributes));
    EXPECT_EQ(restored->getDelegate(), nullptr);
    attributes->setText("GUID", "not an identifier");
    EXPECT_FALSE(restored->restoreAttributes(*attributes));
}

TEST_F(Identifiers, WrapperStoresNothingWhenItCannot)
{
    PlainComponent plain;
    plain.addRef();
    const auto plainWrapper = IPtr<CmDelegatingUnknown>::adopt(new CmDelegatingUnknown(&plain, nullptr));
    const auto refusing = wrap(1, true);
    const auto empty = IPtr<CmDelegatingUnknown>::adopt(new CmDelegatingUnknown);
    for (CmDelegatingUnknown* wrapper : {plainWrapper.get(), refusing.get(), empty.get()}) {
        const auto attributes = IPtr<FAttributes>::adopt(new FAttributes);
        EXPECT_FALSE(wrapper->storeAttributes(*attributes));
        EXPECT_EQ(attributes->countValues(), 0);
        const auto stream = IPtr<FMemoryStream>::adopt(new FMemoryStream);
        FObjectArchive writer(stream.get(), true);
        EXPECT_FALSE(wrapper->writeObject(writer));
    }
}

TEST_F(Identifiers, WrapperSurvivesABinaryArchive)
{
    const auto wrapper = wrap(-17);
    const std::string bytes = writtenBytes(wrapper.get());
    // Identifier in memory order, as CmUID writes it.
    EXPECT_NE(bytes.find("443322116655887799AABBCCDDEEFF00"), std::string::npos);
    const auto read = readBack(bytes, "CmDelegatingUnknown");
    ASSERT_NE(read.get(), nullptr);
    EXPECT_EQ(stateOf(*castTo<CmDelegatingUnknown>(read.get())), -17);

    // Without a registry nothing can be made, and reading answers false.
    CmDelegatingUnknown::setPluginCreator(nullptr);
    const auto stream = IPtr<FMemoryStream>::adopt(new FMemoryStream);
    {
        FObjectArchive writer(stream.get(), true);
        ASSERT_TRUE(wrapper->writeObject(writer));
    }
    stream->rewind();
    FObjectArchive reader(stream.get(), false);
    CmDelegatingUnknown target;
    EXPECT_FALSE(target.readObject(reader));
    EXPECT_EQ(target.getDelegate(), nullptr);
}

}  // namespace identifiers_test
