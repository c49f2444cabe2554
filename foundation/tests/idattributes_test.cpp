#include "foundation/archive/fattributevalue.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "foundation/archive/fintidattribute.h"
#include "foundation/archive/fintidattributelist.h"
#include "foundation/archive/fobjectarchive.h"
#include "foundation/archive/fstringidattribute.h"
#include "foundation/archive/fstringidattributelist.h"
#include "foundation/archive/iplugstate.h"
#include "foundation/object/attributevariant.h"
#include "foundation/object/cmdelegatingunknown.h"
#include "foundation/object/fuid.h"
#include "foundation/object/cmstring.h"
#include "foundation/stream/fmemorystream.h"
#include "foundation/tests/countedplugstate.h"

namespace idattributes_test {

using Orvantide::IPtr;

namespace {

using Bytes = std::vector<uint8_t>;

IPtr<CmString> makeString(const char* text)
{
    return IPtr<CmString>::adopt(new CmString(text));
}

std::string hexOf(const Bytes& bytes)
{
    std::string hex;
    char digits[3];
    for (uint8_t b : bytes) {
        std::snprintf(digits, sizeof digits, "%02x", b);
        hex += digits;
    }
    return hex;
}

// Python's struct packs the expected bytes.
std::string pythonPack(const std::string& format, const std::string& values)
{
    const std::string command = "python3 -c \"import struct,sys; sys.stdout.write(struct.pack('" + format + "', "
                                + values + ").hex())\"";
    std::string output;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[256];
        while (size_t n = fread(buffer, 1, sizeof buffer, pipe))
            output.append(buffer, n);
        EXPECT_EQ(pclose(pipe), 0);
    }
    return output;
}

template <class List>
Bytes writeList(const List& list)
{
    FMemoryStream stream;
    FObjectArchive archive(&stream, true);
    EXPECT_TRUE(list.write(archive));
    EXPECT_EQ(archive.getError(), 0);
    return Bytes(stream.getData(), stream.getData() + stream.getSize());
}

template <class List>
bool readList(Bytes bytes, List& list, int32_t* error = nullptr)
{
    FMemoryStream stream;
    stream.constructOnMemory(bytes.data(), static_cast<int32_t>(bytes.size()));
    FObjectArchive archive(&stream, false);
    const bool ok = list.read(archive);
    if (error)
        *error = archive.getError();
    return ok;
}

const FUID kKnobClass(0x0A0B0C0D, 0x01020304, 0x05060708, 0x090A0B0C);

// A component object outside the object model whose state is one number.
class Knob : public CountedPlugState<Knob> {
public:
    explicit Knob(int64_t position = 0) : m_position(position) {}
    Orvantide::tresult getClassId(Orvantide::TUID classId) override
    {
        kKnobClass.toRaw(classId);
        return Orvantide::kResultOk;
    }
    Orvantide::tresult store(Orvantide::IAttributes* attributes) override
    {
        AttributeVariant value;
        value.setInt(m_position);
        return attributes->set("position", value);
    }
    Orvantide::tresult restore(Orvantide::IAttributes* attributes) override
    {
        AttributeVariant value;
        if (attributes->get("position", value) != Orvantide::kResultOk)
            return Orvantide::kResultFalse;
        m_position = value.getInt();
        return Orvantide::kResultOk;
    }

    int64_t m_position;
};

Orvantide::FUnknown* makeKnob(const FUID& classId)
{
    return classId == kKnobClass ? static_cast<Orvantide::IPlugState*>(new Knob) : nullptr;
}

} // namespace

TEST(AttributeValue, ReleasesWhatItHeldWhenGivenAnotherKind)
{
    FAttributeValue value(1);
    value.setInt64(7);
    value.setText("copied");
    EXPECT_STREQ(value.getText(), "copied");
    value.setDouble(2.5);   // the text's CmString goes; the leak checker sees it otherwise
    EXPECT_EQ(value.getText(), nullptr);
    EXPECT_EQ(value.getKind(), FAttributeValue::kDouble);
    EXPECT_TRUE(value.getFlags() & FAttributeValue::kAttrNotStored) << "exclusion survives changes";

    auto object = makeString("held");
    value.setObject(object.get(), FAttributeValue::kCounted);
    value.setObject(object.get(), FAttributeValue::kCounted);
    EXPECT_EQ(object->getRefCount(), 2) << "the same object twice adds one reference";
    value.setInt64(1);
    EXPECT_EQ(object->getRefCount(), 1);

    CmObject* owned = new CmString("owned");
    value.setObject(owned, FAttributeValue::kOwned);
    EXPECT_EQ(value.takeObject(), owned);
    value.clear();   // took the pointer: nothing left to release
    owned->releaseReference();
}

TEST(AttributeValue, ConvertsTextToNumbers)
{
    struct Case {
        const char* text;
        int64_t integer;
        double real;
    };
    const Case cases[] = {{"-12", -12, -12.0}, {"2.5", 2, 2.5}, {"abc", 0, 0.0}, {"", 0, 0.0}};
    for (const Case& c : cases) {
        FAttributeValue value;
        value.setBorrowedText(c.text);
        EXPECT_EQ(value.getInt64(), c.integer) << c.text;
        EXPECT_EQ(value.getDouble(), c.real) << c.text;
    }
    FAttributeValue real;
    real.setDouble(3.9);
    EXPECT_EQ(real.getInt64(), 0) << "doubles are not converted";
    FAttributeValue object;
    auto text = makeString("42");
    object.setObject(text.get(), FAttributeValue::kCounted);
    EXPECT_EQ(object.getInt64(), 42);
    FAttributeValue empty;
    EXPECT_EQ(empty.getInt64(), 0);
    EXPECT_EQ(empty.getText(), nullptr);
}

TEST(AttributeValue, CopiesOwnedObjectsAndSharesOthers)
{
    auto shared = makeString("shared");
    FAttributeValue plain;
    plain.setObject(shared.get(), 0);
    FAttributeValue plainCopy(plain);
    EXPECT_EQ(plainCopy.getObject(), shared.get());

    FAttributeValue owned;
    owned.setObject(new CmString("mine"), FAttributeValue::kOwned);
    FAttributeValue ownedCopy(owned);
    ASSERT_NE(ownedCopy.getObject(), nullptr);
    EXPECT_NE(ownedCopy.getObject(), owned.getObject());
    EXPECT_STREQ(ownedCopy.getText(), "mine");

    FAttributeValue text;
    text.setText("words");
    FAttributeValue textCopy(text);
    text.setText("changed");
    EXPECT_STREQ(textCopy.getText(), "words");
}

TEST(IDAttributeList, KeepsKeysApartByCaseAndOrderOfFirstSetting)
{
    FStringIDAttributeList list;
    EXPECT_TRUE(list.setInt64("Name", 1));
    EXPECT_TRUE(list.setInt64("name", 2));
    EXPECT_TRUE(list.setInt64("Name", 3));
    ASSERT_EQ(list.count(), 2);
    EXPECT_STREQ(list.at(0)->getKey().getText(), "Name");
    int64_t value = 0;
    EXPECT_TRUE(list.getInt64("Name", value));
    EXPECT_EQ(value, 3);
    EXPECT_FALSE(list.getInt64("NAME", value));
    EXPECT_TRUE(list.remove("name"));
    EXPECT_FALSE(list.remove("name"));

    auto object = makeString("o");
    EXPECT_TRUE(list.setObject("object", object.get(), 2));
    EXPECT_EQ(list.getObject("object", "CmString"), object.get());
    EXPECT_EQ(list.getObject("object", "FAttributeValue"), nullptr);
    EXPECT_TRUE(list.setObject("object", nullptr, 0));
    EXPECT_FALSE(list.hasKey("object")) << "a null object removes the key";
    EXPECT_EQ(object->getRefCount(), 1);
}

TEST(IDAttributeList, CopiesAllButCopyExcludedValues)
{
    FIntIDAttributeList list;
    list.setInt64(1, 10);
    list.setText(2, "kept");
    list.setInt64(3, 30, 2);
    FIntIDAttributeList copy(list);
    EXPECT_EQ(copy.count(), 2);
    EXPECT_FALSE(copy.hasKey(3));
    EXPECT_STREQ(copy.getText(2), "kept");
}

TEST(IDAttributeList, WritesTheFormPythonPacks)
{
    FIntIDAttributeList list;
    list.setInt64(0x41424344, -2);
    list.setDouble(7, 0.25);
    list.setPointer(8, &list);               // never stored
    list.setInt64(9, 1, 1);                  // archive-excluded
    const std::string expected = pythonPack("<iIHqIHd", "2, 0x41424344, 1, -2, 7, 4, 0.25");
    EXPECT_EQ(hexOf(writeList(list)), expected);
}

TEST(IDAttributeList, ReadsBackWhatItWroteWithoutExcludedValues)
{
    FStringIDAttributeList list;
    list.setInt64("int", -5);
    list.setDouble("double", 1.5);
    list.setText("hidden", "x", 1);
    auto* inner = new FStringIDAttribute("inside");
    inner->setInt64(3);
    list.setObject("object", inner, 1);
    list.setPointer("pointer", &list);
    const Bytes bytes = writeList(list);

    FStringIDAttributeList read;
    ASSERT_TRUE(readList(bytes, read));
    EXPECT_EQ(read.count(), 3);
    int64_t integer = 0;
    double real = 0;
    EXPECT_TRUE(read.getInt64("int", integer));
    EXPECT_EQ(integer, -5);
    EXPECT_TRUE(read.getDouble("double", real));
    EXPECT_EQ(real, 1.5);
    auto* object = static_cast<FStringIDAttribute*>(read.getObject("object", "FStringIDAttribute"));
    ASSERT_NE(object, nullptr);
    EXPECT_TRUE(object->hasKey("inside"));
    EXPECT_EQ(object->getInt64(), 3);
    EXPECT_FALSE(read.hasKey("hidden"));
    EXPECT_FALSE(read.hasKey("pointer"));
}

TEST(IDAttributeList, RefusesValuesWithoutAStoredForm)
{
    FStringIDAttributeList borrowed;
    borrowed.setBorrowedText("b", "borrowed");
    FMemoryStream stream;
    FObjectArchive archive(&stream, true);
    EXPECT_FALSE(borrowed.write(archive));

    FAttributeValue empty;
    EXPECT_FALSE(empty.writeObject(archive));
}

TEST(IDAttributeList, RefusesHostileCountsAndTruncatedInput)
{
    FIntIDAttributeList list;
    int32_t error = 0;
    const Bytes hugeCount = {0xFF, 0xFF, 0xFF, 0x7F, 1, 0, 0, 0};
    EXPECT_FALSE(readList(hugeCount, list, &error));
    EXPECT_EQ(error, FObjectArchiveBase::kRecordError);
    EXPECT_EQ(list.count(), 0);

    FIntIDAttributeList source;
    source.setInt64(1, 1);
    source.setText(2, "two");
    source.setDouble(3, 3.0);
    const Bytes good = writeList(source);
    for (size_t cut = 0; cut < good.size(); ++cut) {
        FIntIDAttributeList target;
        const bool ok = readList(Bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(cut)), target);
        EXPECT_TRUE(!ok || target.count() < 3) << "cut at " << cut;
    }
    FIntIDAttributeList whole;
    EXPECT_TRUE(readList(good, whole));
    EXPECT_EQ(whole.count(), 3);
}

// Owned texts travel as CmString objects in the string's binary form.
TEST(IDAttributeList, ReadsBackOwnedTextsAsCmStrings)
{
    FStringIDAttributeList list;
    list.setText("text", "copied");
    list.setObject("object", new CmString("inside"), 1);
    FStringIDAttributeList read;
    ASSERT_TRUE(readList(writeList(list), read));
    EXPECT_STREQ(read.getText("text"), "copied");
    EXPECT_STREQ(read.getText("object"), "inside");
}

// An interface value travels as the foreign object's class and state, and comes back as a new
// object of that class made by the component registry; without one it is read over.
TEST(IDAttributeList, InterfaceValuesRoundTripThroughTheComponentRegistry)
{
    Bytes bytes;
    {
        auto* knob = new Knob(42);
        FStringIDAttributeList list;
        list.setInterface("knob", static_cast<Orvantide::IPlugState*>(knob), 2);
        knob->release();
        list.setInt64("after", 7);
        bytes = writeList(list);
    }
    ASSERT_EQ(Knob::s_alive, 0);
    for (const bool registered : {true, false}) {
        const auto previous = CmDelegatingUnknown::setPluginCreator(registered ? &makeKnob : nullptr);
        {
            FStringIDAttributeList read;
            EXPECT_TRUE(readList(bytes, read)) << registered;
            int64_t after = 0;
            EXPECT_TRUE(read.getInt64("after", after)) << registered;
            EXPECT_EQ(after, 7);
            const FStringIDAttribute* value = read.find("knob");
            ASSERT_EQ(value != nullptr, registered);
            if (value) {
                ASSERT_EQ(value->getKind(), FAttributeValue::kInterface);
                void* found = nullptr;
                ASSERT_EQ(value->getInterface()->queryInterface(Orvantide::IPlugState::iid, &found), Orvantide::kResultOk);
                auto* knob = static_cast<Knob*>(static_cast<Orvantide::IPlugState*>(found));
                EXPECT_EQ(knob->m_position, 42);
                knob->release();
            }
        }
        (void)CmDelegatingUnknown::setPluginCreator(previous);
        EXPECT_EQ(Knob::s_alive, 0);
    }
}

}  // namespace idattributes_test
