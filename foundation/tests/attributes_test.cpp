#include <cstring>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "foundation/archive/fattrbuffer.h"
#include "foundation/archive/fattributes.h"
#include "foundation/archive/ffloatlist.h"
#include "foundation/archive/fintidattributelist.h"
#include "foundation/archive/fintlist.h"
#include "foundation/archive/fobjectlist.h"
#include "foundation/archive/fstringidattribute.h"
#include "foundation/archive/fstringidattributelist.h"
#include "foundation/archive/fstringlist.h"
#include "foundation/archive/fsublist.h"
#include "foundation/archive/fxmlinstance.h"
#include "foundation/archive/fxmlreference.h"
#include "foundation/object/attributevariant.h"
#include "foundation/object/cmclassdictionary.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/object/cmstring.h"
#include "foundation/object/fstring.h"

namespace attributes_test {

namespace {

// Releases one reference when the scope ends.
struct Ref {
    explicit Ref(CmObject* o) : object(o) {}
    ~Ref() { if (object) object->releaseReference(); }
    CmObject* object;
};

// A small persistent object with one value.
class Knob : public CmObject {
    CM_DECLARE_CLASS(Knob, CmObject)
public:
    Knob() = default;
    explicit Knob(int64_t v) : value(v) {}
    Knob(const Knob&) = default;
    bool storeAttributes(FAttributes& a) override { return a.setInt64("v", value); }
    bool restoreAttributes(FAttributes& a) override { return a.getInt64("v", value); }
    int64_t value = 0;
};

} // namespace

CM_REGISTER_CLASS(Knob, 0)

TEST(AttributeConversions, IntegersFromTextsAndDoubles)
{
    FAttributes a;
    a.setText("digits", "42abc");
    a.setText("letters", "abc");
    a.setDouble("up", 2.9);
    a.setDouble("down", -2.9);
    a.setDouble("huge", 1e300);
    struct Case { const char* name; int32_t expected; };
    const Case cases[] = {{"digits", 42}, {"letters", 0}, {"up", 2}, {"down", -2}};
    for (const auto& c : cases) {
        int32_t v = -1;
        ASSERT_TRUE(a.getInt32(c.name, v)) << c.name;
        EXPECT_EQ(v, c.expected) << c.name;
    }
    int64_t big = 0;
    ASSERT_TRUE(a.getInt64("huge", big)); // out of range saturates instead of undefined behaviour
    EXPECT_EQ(big, INT64_MAX);
}

TEST(AttributeConversions, DoublesAndTexts)
{
    FAttributes a;
    a.setText("letters", "abc");
    a.setText("number", " 2.5x");
    a.setInt64("int", 7);
    double d = -1.0;
    EXPECT_FALSE(a.getDouble("letters", d));
    EXPECT_EQ(d, -1.0); // untouched on false
    ASSERT_TRUE(a.getDouble("number", d));
    EXPECT_EQ(d, 2.5);
    ASSERT_TRUE(a.getDouble("int", d));
    EXPECT_EQ(d, 7.0);
    EXPECT_EQ(a.getText("int"), nullptr);
    EXPECT_FALSE(a.getDouble("absent", d));
    int16_t narrow = 0;
    a.setInt64("wide", 70000);
    ASSERT_TRUE(a.getInt16("wide", narrow));
    EXPECT_EQ(narrow, static_cast<int16_t>(70000 & 0xFFFF));
}

TEST(AttributeValues, NamesAreCaseSensitiveAndReplacedInPlace)
{
    FAttributes a;
    a.setInt64("Name", 1);
    a.setInt64("name", 2);
    a.setInt64("Name", 3);
    EXPECT_EQ(a.countValues(), 2);
    EXPECT_EQ(a.getInt64Value("Name"), 3);
    EXPECT_EQ(a.getInt64Value("name"), 2);
    EXPECT_STREQ(a.valueAt(0)->getKey().getText(), "Name");
}

TEST(AttributeValues, LookupStaysCorrectWithManyValuesAndRemovals)
{
    FAttributes a;
    for (int i = 0; i < 200; ++i)
        a.setInt64(("k" + std::to_string(i)).c_str(), i);
    EXPECT_TRUE(a.remove("k50"));
    EXPECT_FALSE(a.remove("k50"));
    a.setInt64("k50", 5000);
    EXPECT_EQ(a.getInt64Value("k199"), 199);
    EXPECT_EQ(a.getInt64Value("k50"), 5000);
    EXPECT_EQ(a.countValues(), 200);
    EXPECT_STREQ(a.valueAt(199)->getKey().getText(), "k50");
}

TEST(AttributeValues, ObjectsAndOwnership)
{
    FAttributes a;
    auto* knob = new Knob(3);
    a.setObject("k", Orvantide::IPtr<CmObject>::adopt(knob));
    a.setObject("k", nullptr); // stores nothing, keeps the value
    Orvantide::IPtr<CmObject> got = a.getObject("k", "Knob");
    ASSERT_EQ(got.get(), knob);
    EXPECT_EQ(knob->getRefCount(), 2);
    EXPECT_EQ(a.getObject("k", "CmString"), nullptr);
    a.setPlainObject("k", knob); // the same object again, now plain: the owned reference goes
    Knob plain(1);
    a.setOrRemoveObject("k", nullptr);
    EXPECT_FALSE(a.contains("k"));
    a.setPlainObject("p", &plain);
    EXPECT_EQ(plain.getRefCount(), 1);
}

TEST(AttributeValues, StoreAndRestoreNestedObjects)
{
    FAttributes a;
    Knob in(11);
    ASSERT_TRUE(a.storeObject("knob", &in));
    Knob out;
    ASSERT_TRUE(a.restoreObject("knob", &out));
    EXPECT_EQ(out.value, 11);
    CmObject refuses;
    EXPECT_FALSE(a.storeObject("plain", &refuses));
    EXPECT_FALSE(a.contains("plain"));
}

TEST(AttributeValues, BinaryCopiesAndPointers)
{
    FAttributes a;
    char bytes[] = "abcdef";
    a.setBinary("copy", bytes, 6);
    a.setBorrowedBinary("view", bytes, 6);
    bytes[0] = 'X';
    char out[6] = {};
    ASSERT_TRUE(a.getBinary("copy", out, 6));
    EXPECT_EQ(std::memcmp(out, "abcdef", 6), 0);
    EXPECT_EQ(a.getBinaryPointer("view"), bytes);
    EXPECT_EQ(a.getBinarySize("view"), 6);
    EXPECT_FALSE(a.getBinary("copy", out, 7));
    EXPECT_EQ(a.getBinarySize("absent"), 0);
}

TEST(AttributeValues, SharedAfterStoreAttributes)
{
    auto* first = new FAttributes;
    FAttributes second;
    first->setInt64("a", 1);
    ASSERT_TRUE(first->storeAttributes(second));
    second.setInt64("b", 2);
    EXPECT_EQ(first->getInt64Value("b"), 2);
    first->releaseReference(); // the list lives on in the second
    EXPECT_EQ(second.getInt64Value("a"), 1);
}

TEST(AttributeValues, CloneClonesOwnedObjects)
{
    FAttributes a;
    auto* knob = new Knob(4);
    a.setObject("k", Orvantide::IPtr<CmObject>::adopt(knob));
    auto* copy = static_cast<FAttributes*>(a.clone());
    Ref hold(copy);
    Orvantide::IPtr<CmObject> cloned = copy->getObject("k");
    ASSERT_NE(cloned, nullptr);
    EXPECT_NE(cloned.get(), knob);
    EXPECT_EQ(static_cast<Knob*>(cloned.get())->value, 4);
}

TEST(AttributeLists, ReadToTheEndRewinds)
{
    FAttributes a;
    for (int64_t v : {10, 20, 30})
        a.addListInt("l", v);
    int64_t v = 0;
    for (int64_t expected : {10, 20, 30}) {
        ASSERT_TRUE(a.getNextListInt("l", v));
        EXPECT_EQ(v, expected);
    }
    EXPECT_FALSE(a.getNextListInt("l", v));
    ASSERT_TRUE(a.getNextListInt("l", v));
    EXPECT_EQ(v, 10);
    EXPECT_EQ(a.getListCount("l"), 3);
    EXPECT_TRUE(a.rewindList("l"));
    EXPECT_FALSE(a.rewindList("absent"));
}

TEST(AttributeLists, StringListsRefuseTheOtherCopyFlag)
{
    FAttributes a;
    EXPECT_FALSE(a.addListString("s", nullptr));
    EXPECT_TRUE(a.addListString("s", "one"));
    EXPECT_FALSE(a.addBorrowedListString("s", "two"));
    Orvantide::String text;
    ASSERT_TRUE(a.getNextListString("s", text));
    EXPECT_TRUE(text == "one");
}

TEST(AttributeLists, ObjectListsCheckClassesAndAdvance)
{
    FAttributes a;
    a.addListObject("o", Orvantide::IPtr<CmObject>::adopt(new Knob(1)));
    a.addListObject("o", Orvantide::IPtr<CmObject>::adopt(new CmString("x")));
    a.addListObject("o", Orvantide::IPtr<CmObject>::adopt(new Knob(3)));
    Knob plain;
    EXPECT_FALSE(a.addPlainListObject("o", &plain));
    Orvantide::IPtr<CmObject> first = a.getNextListObject("o", "Knob");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(a.getNextListObject("o", "Knob"), nullptr); // the CmString, cursor still advances
    Orvantide::IPtr<CmObject> third = a.getNextListObject("o", "Knob");
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(static_cast<Knob*>(third.get())->value, 3);
}

TEST(AttributeLists, SubListsOfStoredObjects)
{
    FAttributes a;
    for (int64_t v : {5, 6}) {
        Knob k(v);
        ASSERT_TRUE(a.addObjectToSubList("knobs", &k));
    }
    Knob out;
    ASSERT_TRUE(a.restoreNextFromSubList("knobs", &out));
    EXPECT_EQ(out.value, 5);
    ASSERT_TRUE(a.restoreNextFromSubList("knobs", &out));
    EXPECT_EQ(out.value, 6);
    EXPECT_FALSE(a.restoreNextFromSubList("knobs", &out));
    FSubList empty;
    EXPECT_EQ(empty.next(), nullptr);
    EXPECT_EQ(empty.getCursor(), 0);
}

TEST(AttributeLists, ListClassesKeepTheirElements)
{
    FIntList ints;
    ints.append(70000);
    int16_t low = 0;
    ASSERT_TRUE(ints.next(low));
    EXPECT_EQ(low, static_cast<int16_t>(70000 & 0xFFFF));

    auto text = std::make_unique<std::string>("borrowed");
    FStringList strings(false);
    strings.append(text->c_str());
    strings.makeTextsOwned();
    text.reset();
    EXPECT_STREQ(strings.at(0), "borrowed");

    auto* owning = new FObjectList(true);
    auto* knob = new Knob(9);
    owning->append(knob);
    auto* copy = static_cast<FObjectList*>(owning->clone());
    EXPECT_NE(copy->at(0), knob);
    copy->releaseReference();
    EXPECT_EQ(static_cast<Knob*>(owning->at(0))->value, 9);
    owning->releaseReference();
}

TEST(AttributeLists, RewindListsReachesNestedTrees)
{
    FAttributes a;
    auto* nested = new FAttributes;
    nested->addListInt("deep", 1);
    nested->addListInt("deep", 2);
    a.setObject("n", Orvantide::IPtr<CmObject>::adopt(nested));
    int64_t v = 0;
    ASSERT_TRUE(nested->getNextListInt("deep", v));
    a.rewindLists();
    ASSERT_TRUE(nested->getNextListInt("deep", v));
    EXPECT_EQ(v, 1);
}

TEST(AttributeTree, PathSearchFindsDepthFirst)
{
    FAttributes root;
    auto* one = new FAttributes;
    auto* two = new FAttributes;
    auto* target = new FAttributes;
    target->setInt64("leaf", 7);
    two->setObject("target", Orvantide::IPtr<CmObject>::adopt(target));
    one->setInt64("leaf", 1);
    root.setObject("one", Orvantide::IPtr<CmObject>::adopt(one));
    root.setObject("two", Orvantide::IPtr<CmObject>::adopt(two));
    EXPECT_EQ(root.findAttributes("target"), target);
    EXPECT_EQ(root.findAttributes("two|target"), target);
    EXPECT_EQ(root.findAttributes("nothing"), nullptr);
    AttributeVariant v;
    ASSERT_TRUE(root.findValue("leaf", v));
    EXPECT_EQ(v.getInt(), 1);
    ASSERT_TRUE(root.findValue("two|leaf", v));
    EXPECT_EQ(v.getInt(), 7);
}

TEST(AttributeTree, ObjectHeldTwiceBecomesOneInstanceAndOneReference)
{
    FAttributes a;
    auto* knob = new Knob(8);
    a.setPlainObject("first", knob);
    a.setPlainObject("second", knob);
    auto* buffer = "xyz";
    a.setBorrowedBinary("bytes", buffer, 3);
    a.setBorrowedText("text", buffer);
    ASSERT_TRUE(a.storeObjectsAsInstances());
    CmObject* first = a.findValueNamed("first")->getObject();
    CmObject* second = a.findValueNamed("second")->getObject();
    ASSERT_TRUE(first->isClass("FXmlInstance"));
    ASSERT_TRUE(second->isClass("FXmlReference"));
    EXPECT_EQ(static_cast<FXmlReference*>(second)->getInstance(), first);
    EXPECT_TRUE(a.findValueNamed("bytes")->getObject()->isClass("FMemoryStream"));
    EXPECT_EQ(a.findValueNamed("text")->getFlags() & FAttributeValue::kBorrowed, 0);
    knob->releaseReference(); // the tree no longer needs it
    EXPECT_STREQ(a.getText("text"), "xyz");
}

TEST(AttributeTree, IdAttributesRoundTrip)
{
    FStringIDAttributeList named;
    named.setInt64("a", 1);
    named.setText("t", "text");
    named.setInt64("hidden", 2, 1); // archive-excluded
    FIntIDAttributeList coded;
    const uint32_t code = 'A' | ('B' << 8) | ('C' << 16) | ('D' << 24);
    coded.setDouble(code, 2.5);
    FAttributes a;
    ASSERT_TRUE(a.storeIdAttributes(named));
    ASSERT_TRUE(a.storeIdAttributes(coded, "codes"));
    FAttributes* nested = a.getAttributes("Additional Attributes");
    ASSERT_NE(nested, nullptr);
    EXPECT_FALSE(nested->contains("hidden"));
    EXPECT_DOUBLE_EQ(a.getAttributes("codes")->getDoubleValue("ABCD"), 2.5);

    FStringIDAttributeList back;
    back.setInt64("a", 99);
    ASSERT_TRUE(a.restoreIdAttributes(back, nullptr, true));
    int64_t v = 0;
    ASSERT_TRUE(back.getInt64("a", v));
    EXPECT_EQ(v, 99); // kept
    EXPECT_STREQ(back.getText("t"), "text");
    FIntIDAttributeList codes;
    ASSERT_TRUE(a.restoreIdAttributes(codes, "codes"));
    double d = 0;
    ASSERT_TRUE(codes.getDouble(code, d));
    EXPECT_EQ(d, 2.5);
    EXPECT_FALSE(a.restoreIdAttributes(codes, "absent"));
}

TEST(AttributeInterface, QueuesAndReferences)
{
    auto* a = new FAttributes;
    Orvantide::IAttributes* face = nullptr;
    ASSERT_EQ(a->queryInterface(Orvantide::IAttributes::iid, reinterpret_cast<void**>(&face)), Orvantide::kResultOk);
    auto* element = new FAttributes;
    AttributeVariant v;
    v.setOwnedObject(static_cast<CmObject*>(element));
    element->releaseReference(); // now only the variant holds it
    ASSERT_EQ(face->queue("sub", v), Orvantide::kResultOk);
    v.clear();
    AttributeVariant out;
    ASSERT_EQ(face->unqueue("sub", out), Orvantide::kResultOk);
    EXPECT_TRUE(out.isOwned());
    EXPECT_EQ(element->getRefCount(), 2); // the sub-list's and the variant's
    out.clear();
    EXPECT_EQ(element->getRefCount(), 1);

    auto* knob = new Knob(1);
    a->setObject("k", Orvantide::IPtr<CmObject>::adopt(knob));
    ASSERT_EQ(face->get("k", out), Orvantide::kResultOk);
    EXPECT_FALSE(out.isOwned());
    EXPECT_EQ(knob->getRefCount(), 1);
    EXPECT_EQ(face->get("absent", out), Orvantide::kResultFalse);
    face->release();
    a->releaseReference();
}

TEST(AttributeRegistry, StoredUnderItsAlias)
{
    Orvantide::IPtr<CmObject> made = CmClassDictionary::instance()->createObject("Attributes");
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(made->isClass("FAttributes"));
    EXPECT_STREQ(made->getClassInfo()->getStoredName(), "Attributes");
}

}  // namespace attributes_test
