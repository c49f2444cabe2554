#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/archive/fattributes.h"
#include "foundation/archive/ffloatlist.h"
#include "foundation/archive/fintlist.h"
#include "foundation/archive/fobjectarchive.h"
#include "foundation/archive/fobjectlist.h"
#include "foundation/archive/fpersistentclasses.h"
#include "foundation/archive/fstringidattribute.h"
#include "foundation/archive/fstringlist.h"
#include "foundation/archive/fsublist.h"
#include "foundation/archive/fxmlinstance.h"
#include "foundation/archive/fxmlinstancetable.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/stream/fmemorystream.h"

namespace attributesbinary_test {

namespace {

using Bytes = std::vector<uint8_t>;

// A persistent object that counts how often it was made.
class Gadget : public CmObject {
    CM_DECLARE_CLASS(Gadget, CmObject)
public:
    Gadget() { ++s_made; }
    Gadget(const Gadget& other) : CmObject(other), value(other.value) { ++s_made; }
    bool storeAttributes(FAttributes& a) override { return a.setInt64("value", value); }
    bool restoreAttributes(FAttributes& a) override { return a.getInt64("value", value); }
    int64_t value = 0;
    static inline int32_t s_made = 0;
};

// Registered and creatable, but not persistent: a file must never make one.
class Singleton : public CmObject {
    CM_DECLARE_CLASS(Singleton, CmObject)
public:
    Singleton() { ++s_made; }
    bool restoreAttributes(FAttributes&) override { return true; }
    static inline int32_t s_made = 0;
};

} // namespace

CM_REGISTER_CLASS(Gadget, 0)
CM_REGISTER_PERSISTENT(Gadget)
CM_REGISTER_CLASS(Singleton, 0)

namespace {

Bytes writeTree(const FAttributes& tree)
{
    FMemoryStream stream;
    FAttrWrittenSet written;
    EXPECT_TRUE(tree.writeBinary(stream, written));
    return Bytes(stream.getData(), stream.getData() + stream.getSize());
}

bool readTree(const Bytes& bytes, FAttributes& into, int32_t* unresolved = nullptr)
{
    FMemoryStream stream;
    if (!bytes.empty() && stream.write(bytes.data(), static_cast<int64_t>(bytes.size())) != static_cast<int64_t>(bytes.size()))
        return false;
    stream.rewind();
    FXmlInstanceTable instances;
    const bool ok = into.readBinary(stream, instances);
    const int32_t left = instances.resolveReferences();
    if (unresolved)
        *unresolved = left;
    return ok;
}

// A canonical text of a tree, so two trees compare by content.
std::string describe(const FAttributes& tree);

std::string describeObject(CmObject* object)
{
    if (!object)
        return "null";
    if (auto* nested = castTo<FAttributes>(object))
        return "{" + describe(*nested) + "}";
    if (object->isClass("FIntList")) {
        auto* l = static_cast<FIntList*>(object);
        std::string s = "ints[";
        for (int32_t i = 0; i < l->getCount(); ++i)
            s += std::to_string(l->at(i)) + ",";
        return s + "]";
    }
    if (object->isClass("FFloatList")) {
        auto* l = static_cast<FFloatList*>(object);
        std::string s = "floats[";
        for (int32_t i = 0; i < l->getCount(); ++i)
            s += std::to_string(l->at(i)) + ",";
        return s + "]";
    }
    if (object->isClass("FStringList")) {
        auto* l = static_cast<FStringList*>(object);
        std::string s = "strings[";
        for (int32_t i = 0; i < l->getCount(); ++i)
            s += std::string("'") + l->at(i) + "',";
        return s + "]";
    }
    if (object->isClass("FSubList")) {
        auto* l = static_cast<FSubList*>(object);
        std::string s = "sub[";
        for (int32_t i = 0; i < l->getCount(); ++i)
            s += describeObject(l->at(i)) + ",";
        return s + "]";
    }
    if (object->isClass("FObjectList")) {
        auto* l = static_cast<FObjectList*>(object);
        std::string s = "objects[";
        for (int32_t i = 0; i < l->getCount(); ++i)
            s += describeObject(unwrapXmlObject(l->at(i))) + ",";
        return s + "]";
    }
    if (object->isA("Gadget"))
        return "gadget(" + std::to_string(static_cast<Gadget*>(object)->value) + ")";
    return std::string("other:") + object->getClassName();
}

std::string describe(const FAttributes& tree)
{
    std::string s;
    for (int32_t i = 0; i < tree.countValues(); ++i) {
        const FStringIDAttribute* v = tree.valueAt(i);
        const char* key = v->getKey().getText();
        s += std::string(key ? key : "") + "=";
        switch (v->getKind()) {
        case FAttributeValue::kInteger: s += "i" + std::to_string(v->getInt64()); break;
        case FAttributeValue::kDouble: {
            double d = v->getDouble();
            uint64_t bits = 0;
            std::memcpy(&bits, &d, 8);
            s += "d" + std::to_string(bits);
            break;
        }
        case FAttributeValue::kText: s += std::string("t'") + v->getText() + "'"; break;
        case FAttributeValue::kObject: {
            const char* name = v->getKey().getText();
            const CmObject* o = v->getObject();
            if (o->isClass("FMemoryStream") || o->isClass("CmBuffer") || o->isClass("FAttrBuffer")) {
                const auto* data = static_cast<const char*>(tree.getBinaryPointer(name));
                s += "bin" + (data ? std::string(data, static_cast<size_t>(tree.getBinarySize(name))) : "");
            }
            else
                s += describeObject(unwrapXmlObject(v->getObject()));
            break;
        }
        default: s += "?"; break;
        }
        s += ";";
    }
    return s;
}

class TreeMaker {
public:
    explicit TreeMaker(uint32_t seed) : m_random(seed) {}

    FAttributes* make(int depth)
    {
        auto* tree = new FAttributes;
        const int count = pick(0, 8);
        for (int i = 0; i < count; ++i) {
            const std::string name = "v" + std::to_string(i) + text(pick(0, 3));
            switch (pick(0, depth < 3 ? 11 : 7)) {
            case 0: tree->setInt64(name.c_str(), static_cast<int64_t>(m_random()) << pick(0, 31)); break;
            case 1: tree->setDouble(name.c_str(), static_cast<double>(m_random()) / 7.0 - 1e6); break;
            case 2: tree->setText(name.c_str(), text(pick(0, 40)).c_str()); break;
            case 3: tree->setText(name.c_str(), ""); break;
            case 4:
                for (int k = pick(0, 5); k > 0; --k)
                    tree->addListInt(name.c_str(), static_cast<int64_t>(m_random()) - 2000000000);
                if (!tree->contains(name.c_str()))
                    tree->setObject(name.c_str(), Orvantide::IPtr<CmObject>::adopt(new FIntList));
                break;
            case 5:
                tree->setObject(name.c_str(), Orvantide::IPtr<CmObject>::adopt(new FFloatList));
                for (int k = pick(0, 5); k > 0; --k)
                    tree->addListFloat(name.c_str(), m_random() / 3.0);
                break;
            case 6: {
                auto* strings = new FStringList(true);
                for (int k = pick(0, 4); k > 0; --k)
                    strings->append(text(pick(0, 6)).c_str());
                tree->setObject(name.c_str(), Orvantide::IPtr<CmObject>::adopt(strings));
                break;
            }
            case 7: {
                const std::string bytes = text(pick(0, 50));
                tree->setBinary(name.c_str(), bytes.data(), static_cast<int32_t>(bytes.size()));
                break;
            }
            case 8: tree->setObject(name.c_str(), Orvantide::IPtr<CmObject>::adopt(make(depth + 1))); break;
            case 9:
                tree->setObject(name.c_str(), Orvantide::IPtr<CmObject>::adopt(new FSubList));
                for (int k = pick(0, 3); k > 0; --k)
                    tree->addToSubList(name.c_str(), Orvantide::IPtr<CmObject>::adopt(make(depth + 1)));
                break;
            case 10: {
                auto* gadget = new Gadget;
                gadget->value = pick(0, 1000);
                tree->setObject(name.c_str(), Orvantide::IPtr<CmObject>::adopt(gadget));
                break;
            }
            default: {
                auto* objects = new FObjectList(true);
                for (int k = pick(0, 3); k > 0; --k) {
                    auto* gadget = new Gadget;
                    gadget->value = pick(0, 1000);
                    objects->append(gadget);
                }
                tree->setObject(name.c_str(), Orvantide::IPtr<CmObject>::adopt(objects));
                break;
            }
            }
        }
        return tree;
    }

private:
    int pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(m_random); }
    std::string text(int length)
    {
        std::string s;
        for (int i = 0; i < length; ++i)
            s.push_back(static_cast<char>(pick(1, 255)));
        return s;
    }
    std::mt19937 m_random;
};

} // namespace

TEST(AttributesBinary, RandomTreesRoundTrip)
{
    for (uint32_t seed = 1; seed <= 60; ++seed) {
        TreeMaker maker(seed);
        FAttributes* tree = maker.make(0);
        const Bytes bytes = writeTree(*tree);
        FAttributes back;
        int32_t unresolved = -1;
        ASSERT_TRUE(readTree(bytes, back, &unresolved)) << "seed " << seed;
        EXPECT_EQ(unresolved, 0);
        EXPECT_EQ(describe(back), describe(*tree)) << "seed " << seed;
        EXPECT_EQ(writeTree(back), bytes) << "seed " << seed; // written again, byte for byte
        tree->releaseReference();
    }
}

TEST(AttributesBinary, RoundTripsThroughAnObjectArchive)
{
    TreeMaker maker(99);
    FAttributes* tree = maker.make(0);
    auto* shared = new Gadget;
    shared->value = 77;
    tree->setObject("a", Orvantide::IPtr<CmObject>::adopt(shared));
    tree->setPlainObject("b", shared);
    FMemoryStream stream;
    {
        FObjectArchive out(&stream, true);
        ASSERT_TRUE(out.writeObject(tree));
    }
    stream.rewind();
    FObjectArchive in(&stream, false);
    Orvantide::IPtr<CmObject> read = in.readObject("FAttributes");
    ASSERT_NE(read, nullptr);
    auto* back = static_cast<FAttributes*>(read.get());
    EXPECT_EQ(describe(*back), describe(*tree));
    Orvantide::IPtr<CmObject> a = back->getObject("a", "Gadget");
    Orvantide::IPtr<CmObject> b = back->getObject("b", "Gadget");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a.get(), b.get()); // one object held twice reads back as one object
    tree->releaseReference();
}

TEST(AttributesBinary, SmallForms)
{
    FAttributes empty;
    EXPECT_EQ(writeTree(empty), (Bytes{0, 0, 0, 0}));

    FAttributes a;
    a.setObject("l", Orvantide::IPtr<CmObject>::adopt(new FIntList));
    a.setText("t", "");
    const Bytes bytes = writeTree(a);
    const Bytes expected = {2, 0, 0, 0,  2, 0, 0, 0, 'l', 0,  2, 0,  2, 0,  0, 0, 0, 0,
                            2, 0, 0, 0, 't', 0,  8, 0,  0, 0, 0, 0};
    EXPECT_EQ(bytes, expected);
    FAttributes back; // empty lists and texts read back as empty, not absent
    ASSERT_TRUE(readTree(bytes, back));
    EXPECT_EQ(back.getListCount("l"), 0);
    EXPECT_TRUE(back.contains("l"));
    EXPECT_STREQ(back.getText("t"), "");
}

TEST(AttributesBinary, LongTextsAndNamesReadBack)
{
    // What the writer accepts the reader reads: no fixed limit beyond the input's own size.
    FAttributes a;
    const std::string longText(10001, 'x');
    const std::string longName(60000, 'n');
    a.setText("t", longText.c_str());
    a.setInt64(longName.c_str(), 5);
    a.addListString("s", longText.c_str());
    FAttributes back;
    ASSERT_TRUE(readTree(writeTree(a), back));
    EXPECT_EQ(std::string(back.getText("t")), longText);
    EXPECT_EQ(back.getInt64Value(longName.c_str()), 5);
    EXPECT_EQ(back.getListCount("s"), 1);
}

TEST(AttributesBinary, TruncationAtEveryOffsetFails)
{
    TreeMaker maker(7);
    FAttributes* tree = maker.make(0);
    tree->setText("tail", "end");
    auto* g = new Gadget;
    tree->setObject("g", Orvantide::IPtr<CmObject>::adopt(g));
    tree->setPlainObject("g2", g);
    const Bytes bytes = writeTree(*tree);
    tree->releaseReference();
    ASSERT_GT(bytes.size(), 40u);
    for (size_t cut = 0; cut < bytes.size(); ++cut) {
        FAttributes back;
        EXPECT_FALSE(readTree(Bytes(bytes.begin(), bytes.begin() + static_cast<long>(cut)), back)) << "cut at " << cut;
    }
}

namespace {

// A hand-made tree of one value: name "a", then the given kind and payload.
Bytes oneValue(uint16_t kind, const Bytes& payload)
{
    Bytes b = {1, 0, 0, 0, 2, 0, 0, 0, 'a', 0, static_cast<uint8_t>(kind), static_cast<uint8_t>(kind >> 8)};
    b.insert(b.end(), payload.begin(), payload.end());
    return b;
}

} // namespace

TEST(AttributesBinary, HostileSizesAreRefused)
{
    struct Case { const char* what; Bytes bytes; };
    const Case cases[] = {
        {"tree count beyond input", {0xFF, 0xFF, 0xFF, 0x7F}},
        {"negative tree count", {0xFF, 0xFF, 0xFF, 0xFF}},
        {"negative name length", {1, 0, 0, 0, 0xFE, 0xFF, 0xFF, 0xFF, 1, 0}},
        {"name longer than input", {1, 0, 0, 0, 0x00, 0x00, 0x00, 0x70, 1, 0}},
        {"negative text length", oneValue(8, {0xFF, 0xFF, 0xFF, 0xFF})},
        {"text longer than input", oneValue(8, {0x00, 0x00, 0x00, 0x40, 'x'})},
        {"int list count beyond input", oneValue(2, {2, 0, 0xFF, 0xFF, 0xFF, 0x7F, 1, 2, 3, 4, 5, 6, 7, 8})},
        {"negative int list count", oneValue(2, {2, 0, 0xFF, 0xFF, 0xFF, 0xFF})},
        {"float list count beyond input", oneValue(2, {3, 0, 0x00, 0x00, 0x00, 0x10})},
        {"string list count beyond input", oneValue(2, {4, 0, 0x00, 0x00, 0x00, 0x10})},
        {"sub-list count beyond input", oneValue(2, {5, 0, 0x00, 0x00, 0x00, 0x10})},
        {"object list count beyond input", oneValue(2, {201, 0, 0x00, 0x00, 0x00, 0x10})},
        {"binary size beyond input", oneValue(2, {7, 0, 0x00, 0x00, 0x00, 0x7F})},
        {"negative binary size", oneValue(2, {7, 0, 0xFB, 0xFF, 0xFF, 0xFF})},
        {"nested tree that fails", oneValue(2, {6, 0, 1, 0, 0, 0})},
        {"older record without archive", oneValue(2, {8, 0})},
    };
    for (const auto& c : cases) {
        FAttributes back;
        EXPECT_FALSE(readTree(c.bytes, back)) << c.what;
    }
}

TEST(AttributesBinary, DeepNestingIsRefusedWithoutExhaustingTheStack)
{
    Bytes bytes;
    for (int i = 0; i < 100000; ++i) {
        const Bytes level = oneValue(2, {6, 0});
        bytes.insert(bytes.end(), level.begin(), level.end());
    }
    bytes.insert(bytes.end(), {0, 0, 0, 0});
    FAttributes back;
    EXPECT_FALSE(readTree(bytes, back));
}

TEST(AttributesBinary, UnresolvedReferencesFailTheArchiveRead)
{
    const Bytes bytes = oneValue(2, {21, 0, 1, 2, 3, 4, 5, 6, 7, 8});
    FAttributes back;
    int32_t unresolved = 0;
    ASSERT_TRUE(readTree(bytes, back, &unresolved));
    EXPECT_EQ(unresolved, 1);

    FMemoryStream stream;
    ASSERT_EQ(stream.write(bytes.data(), static_cast<int64_t>(bytes.size())), static_cast<int64_t>(bytes.size()));
    stream.rewind();
    FObjectArchive archive(&stream, false);
    FAttributes target;
    EXPECT_FALSE(target.readObject(archive));
}

TEST(AttributesBinary, OnlyPersistentClassesAreMadeFromAFile)
{
    ASSERT_FALSE(FPersistentClasses::contains("Singleton"));
    auto instanceRecord = [](const char* className) {
        const uint8_t length = static_cast<uint8_t>(std::strlen(className) + 1);
        Bytes payload = {20, 0, length, 0, 0, 0};
        payload.insert(payload.end(), className, className + length);
        payload.insert(payload.end(), {9, 0, 0, 0, 0, 0, 0, 0});
        payload.insert(payload.end(), {1, 0, 0, 0, 6, 0, 0, 0, 'v', 'a', 'l', 'u', 'e', 0, 1, 0, 42, 0, 0, 0, 0, 0, 0, 0});
        return oneValue(2, payload);
    };
    const int32_t before = Singleton::s_made;
    FAttributes back;
    ASSERT_TRUE(readTree(instanceRecord("Singleton"), back));
    EXPECT_EQ(back.getObject("a"), nullptr);
    const Bytes named = oneValue(2, {108, 0, 10, 0, 0, 0, 'S', 'i', 'n', 'g', 'l', 'e', 't', 'o', 'n', 0, 0, 0, 0, 0});
    FAttributes back2;
    ASSERT_TRUE(readTree(named, back2));
    EXPECT_FALSE(back2.contains("a"));
    EXPECT_EQ(Singleton::s_made, before);

    FAttributes made;
    ASSERT_TRUE(readTree(instanceRecord("Gadget"), made));
    Orvantide::IPtr<CmObject> gadget = made.getObject("a", "Gadget");
    ASSERT_NE(gadget, nullptr);
    EXPECT_EQ(static_cast<Gadget*>(gadget.get())->value, 42);
}

TEST(AttributesBinary, SelfReferenceDoesNotRecurse)
{
    // An instance whose stored attributes refer to its own ID.
    Bytes payload = {20, 0, 7, 0, 0, 0, 'G', 'a', 'd', 'g', 'e', 't', 0, 5, 0, 0, 0, 0, 0, 0, 0};
    payload.insert(payload.end(), {2, 0, 0, 0});
    payload.insert(payload.end(), {6, 0, 0, 0, 'v', 'a', 'l', 'u', 'e', 0, 1, 0, 3, 0, 0, 0, 0, 0, 0, 0});
    payload.insert(payload.end(), {5, 0, 0, 0, 's', 'e', 'l', 'f', 0, 2, 0, 21, 0, 5, 0, 0, 0, 0, 0, 0, 0});
    FAttributes back;
    int32_t unresolved = -1;
    ASSERT_TRUE(readTree(oneValue(2, payload), back, &unresolved));
    EXPECT_EQ(unresolved, 0);
    Orvantide::IPtr<CmObject> gadget = back.getObject("a", "Gadget");
    ASSERT_NE(gadget, nullptr);
    EXPECT_EQ(static_cast<Gadget*>(gadget.get())->value, 3);
}

}  // namespace attributesbinary_test
