#include <cfloat>
#include <cctype>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/archive/fattributes.h"
#include "foundation/archive/fattributesxmlarchive.h"
#include "foundation/archive/fattrbuffer.h"
#include "foundation/archive/ffloatlist.h"
#include "foundation/archive/fintlist.h"
#include "foundation/archive/fobjectlist.h"
#include "foundation/archive/fpersistentclasses.h"
#include "foundation/archive/fstringidattribute.h"
#include "foundation/archive/fstringlist.h"
#include "foundation/archive/fsublist.h"
#include "foundation/archive/fxmlinstance.h"
#include "foundation/archive/fxmlreference.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/stream/fmemorystream.h"
#include "foundation/tests/objectref.h"
#include "foundation/text/cmbuffer.h"

namespace attributesxml_test {

namespace {

// A persistent object with a value and an optional child, so that chains nest objects.
class Widget : public CmObject {
    CM_DECLARE_CLASS(Widget, CmObject)
public:
    Widget() { ++s_made; }
    explicit Widget(int64_t v, Widget* c = nullptr) : value(v), child(c)
    {
        ++s_made;
        if (child)
            child->addReference();
    }
    Widget(const Widget&) = delete;
    ~Widget() override
    {
        if (child)
            child->releaseReference();
    }
    bool storeAttributes(FAttributes& a) override
    {
        if (refuse)
            return false;
        a.setInt64("value", value);
        if (child)
            a.setPlainObject("child", child);
        return true;
    }
    bool restoreAttributes(FAttributes& a) override
    {
        (void)a.getInt64("value", value);
        child = a.getObject("child").take();
        return true;
    }
    int64_t value = 0;
    CmObject* child = nullptr; // one reference
    bool refuse = false;
    static inline int32_t s_made = 0;
};

// Registered and creatable, but not persistent: a document must never make one.
class Singleton : public CmObject {
    CM_DECLARE_CLASS(Singleton, CmObject)
public:
    Singleton() { ++s_made; }
    bool restoreAttributes(FAttributes&) override { return true; }
    static inline int32_t s_made = 0;
};

} // namespace

CM_REGISTER_CLASS(Widget, 0)
CM_REGISTER_PERSISTENT(Widget)
CM_REGISTER_CLASS(Singleton, 0)

namespace {

std::string write(const FAttributes& tree, const char* root = "Settings")
{
    Ref<FMemoryStream> stream(new FMemoryStream);
    FAttributesXmlArchive archive(stream.object, true);
    EXPECT_TRUE(archive.writeAttributes(root, tree));
    return std::string(reinterpret_cast<const char*>(stream->getData()),
                       static_cast<size_t>(stream->getSize()));
}

struct ReadResult {
    bool ok = false;
    std::string error;
};

ReadResult read(const std::string& text, FAttributes& target, const char* root = "Settings")
{
    Ref<FMemoryStream> stream(new FMemoryStream);
    EXPECT_EQ(stream->write(text.data(), static_cast<int64_t>(text.size())),
              static_cast<int64_t>(text.size()));
    stream->rewind();
    FAttributesXmlArchive archive(stream.object, false);
    ReadResult result;
    result.ok = archive.readAttributes(root, target);
    result.error = archive.getErrorText();
    return result;
}

std::string hex(const void* data, int64_t size)
{
    std::string out;
    char digits[3];
    for (int64_t i = 0; i < size; ++i) {
        std::snprintf(digits, sizeof digits, "%02x", static_cast<const uint8_t*>(data)[i]);
        out += digits;
    }
    return out;
}

std::string doubleText(double value)
{
    if (std::isnan(value))
        return "nan";
    uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return std::to_string(bits);
}

// A canonical description of a tree: every value with its exact content, objects through their
// stored attributes, and an object met before as "#n", so that sharing is compared as well.
// Placeholders are unwrapped, which makes their objects.
class Dumper {
public:
    std::string tree(const FAttributes& attributes)
    {
        std::string out = "{";
        for (int32_t i = 0; i < attributes.countValues(); ++i) {
            const FStringIDAttribute* entry = attributes.valueAt(i);
            out +=
                hex(entry->getKey().getText(), static_cast<int64_t>(std::strlen(entry->getKey().getText())));
            out += ':';
            switch (entry->getKind()) {
            case FAttributeValue::kInteger:
                out += "i" + std::to_string(entry->getInt64());
                break;
            case FAttributeValue::kDouble:
                out += "d" + doubleText(entry->getDouble());
                break;
            case FAttributeValue::kText:
                out += "s" + hex(entry->getText(), static_cast<int64_t>(std::strlen(entry->getText())));
                break;
            case FAttributeValue::kObject:
                out += value(entry->getObject());
                break;
            default:
                out += "?";
            }
            out += ',';
        }
        return out + "}";
    }

private:
    std::string value(CmObject* raw)
    {
        if (!raw)
            return "null";
        if (raw->isClass(FAttributes::kClassName))
            return "m" + tree(*static_cast<FAttributes*>(raw));
        if (raw->isClass(FIntList::kClassName)) {
            auto* list = static_cast<FIntList*>(raw);
            std::string out = "li[";
            for (int32_t i = 0; i < list->getCount(); ++i)
                out += std::to_string(list->at(i)) + ",";
            return out + "]";
        }
        if (raw->isClass(FFloatList::kClassName)) {
            auto* list = static_cast<FFloatList*>(raw);
            std::string out = "lf[";
            for (int32_t i = 0; i < list->getCount(); ++i)
                out += doubleText(list->at(i)) + ",";
            return out + "]";
        }
        if (raw->isClass(FStringList::kClassName)) {
            auto* list = static_cast<FStringList*>(raw);
            std::string out = "ls[";
            for (int32_t i = 0; i < list->getCount(); ++i)
                out += hex(list->at(i), static_cast<int64_t>(std::strlen(list->at(i)))) + ",";
            return out + "]";
        }
        if (raw->isClass(FSubList::kClassName)) {
            auto* list = static_cast<FSubList*>(raw);
            std::string out = "lsub[";
            for (int32_t i = 0; i < list->getCount(); ++i)
                out += tree(*castTo<FAttributes>(list->at(i))) + ",";
            return out + "]";
        }
        if (raw->isClass(FObjectList::kClassName)) {
            auto* list = static_cast<FObjectList*>(raw);
            std::string out = "lo[";
            for (int32_t i = 0; i < list->getCount(); ++i)
                out += object(list->at(i)) + ",";
            return out + "]";
        }
        if (raw->isClass(FMemoryStream::kClassName)) {
            auto* stream = static_cast<FMemoryStream*>(raw);
            return "b" + hex(stream->getData(), stream->getSize());
        }
        if (raw->isClass(CmBuffer::kClassName)) {
            auto* buffer = static_cast<CmBuffer*>(raw);
            return "b" + hex(buffer->getBuffer().getData(), buffer->getBuffer().getCapacity());
        }
        if (raw->isClass(FAttrBuffer::kClassName)) {
            auto* buffer = static_cast<FAttrBuffer*>(raw);
            return "b" + hex(buffer->getData(), buffer->getSize());
        }
        return object(raw);
    }

    std::string object(CmObject* raw)
    {
        CmObject* made = unwrapXmlObject(raw);
        if (!made)
            return "null-object";
        const auto seen = m_seen.find(made);
        if (seen != m_seen.end())
            return "#" + std::to_string(seen->second);
        const int32_t ordinal = static_cast<int32_t>(m_seen.size());
        m_seen.emplace(made, ordinal);
        Ref<FAttributes> stored(new FAttributes);
        if (!made->storeAttributes(*stored))
            return "refused";
        return std::string("o") + made->getClassName() + tree(*stored);
    }

    std::unordered_map<const CmObject*, int32_t> m_seen;
};

std::string dump(const FAttributes& attributes)
{
    return Dumper().tree(attributes);
}

// Random trees over every kind of value. The widgets it makes live as long as the generator, so
// trees may hold them as plain pointers, several times over.
class TreeMaker {
public:
    explicit TreeMaker(uint32_t seed) : m_random(seed) {}
    ~TreeMaker()
    {
        for (Widget* widget : m_widgets)
            widget->releaseReference();
    }

    void fill(FAttributes& tree, int32_t depth)
    {
        const int32_t count = pick(1, depth == 0 ? 14 : 6);
        for (int32_t i = 0; i < count; ++i) {
            const std::string name = nameFor(i);
            switch (pick(0, depth < 4 ? 12 : 8)) {
            case 0:
                tree.setInt64(name.c_str(), anInt());
                break;
            case 1:
                tree.setDouble(name.c_str(), aDouble());
                break;
            case 2:
                tree.setText(name.c_str(), aText().c_str());
                break;
            case 3: {
                std::vector<uint8_t> bytes(static_cast<size_t>(pick(0, 1) ? 33 : pick(0, 70)));
                for (auto& byte : bytes)
                    byte = static_cast<uint8_t>(pick(0, 255));
                tree.setBinary(name.c_str(), bytes.data(), static_cast<int32_t>(bytes.size()));
                break;
            }
            case 4:
                for (int32_t n = pick(1, 5); n > 0; --n)
                    tree.addListInt(name.c_str(), anInt());
                break;
            case 5:
                for (int32_t n = pick(1, 5); n > 0; --n)
                    tree.addListFloat(name.c_str(), aDouble());
                break;
            case 6:
                for (int32_t n = pick(1, 5); n > 0; --n)
                    tree.addListString(name.c_str(), aText().c_str());
                break;
            case 7:
                tree.setPlainObject(name.c_str(), aWidget());
                break;
            case 8:
                for (int32_t n = pick(1, 4); n > 0; --n)
                    tree.addPlainListObject(name.c_str(), aWidget());
                break;
            case 9:
            case 10: {
                auto* nested = new FAttributes;
                fill(*nested, depth + 1);
                tree.setObject(name.c_str(), Orvantide::IPtr<CmObject>::adopt(nested));
                break;
            }
            case 11:
                for (int32_t n = pick(1, 3); n > 0; --n) {
                    auto element = Orvantide::IPtr<FAttributes>::adopt(new FAttributes);
                    fill(*element, depth + 1);
                    tree.addToSubList(name.c_str(), std::move(element));
                }
                break;
            default: {
                // A chain deep enough that part of it is written after the tree.
                Widget* chain = nullptr;
                for (int32_t n = pick(1, 12); n > 0; --n)
                    chain = keep(new Widget(anInt(), chain));
                tree.setPlainObject(name.c_str(), chain);
                break;
            }
            }
        }
        if (depth == 0) {
            std::string every;
            for (int c = 1; c <= 255; ++c)
                every += static_cast<char>(c);
            tree.setText(every.c_str(), every.c_str());
        }
    }

private:
    int32_t pick(int32_t low, int32_t high)
    {
        return std::uniform_int_distribution<int32_t>(low, high)(m_random);
    }

    std::string nameFor(int32_t index)
    {
        static const char* const kSpecial[] = {"Name", "a\"b&c<d>e", "caf\xE9 \xC1\xC2\xC0\xAD\x85", "x y\tz",
                                               "$^`"};
        return std::string(kSpecial[pick(0, 4)]) + std::to_string(index);
    }

    int64_t anInt()
    {
        static const int64_t kEdges[] = {
            0, -1, 1, std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max(), 4294967296LL};
        if (pick(0, 2) == 0)
            return kEdges[pick(0, 5)];
        return static_cast<int64_t>(std::uniform_int_distribution<uint64_t>()(m_random));
    }

    double aDouble()
    {
        static const double kEdges[] = {0.0,
                                        -0.0,
                                        DBL_MAX,
                                        -DBL_MAX,
                                        DBL_MIN,
                                        std::numeric_limits<double>::denorm_min(),
                                        std::numeric_limits<double>::infinity(),
                                        -std::numeric_limits<double>::infinity(),
                                        0.1,
                                        1.0 / 3.0,
                                        std::numeric_limits<double>::quiet_NaN()};
        if (pick(0, 1) == 0)
            return kEdges[pick(0, 10)];
        // Any finite bit pattern.
        for (;;) {
            const uint64_t bits = std::uniform_int_distribution<uint64_t>()(m_random);
            double value = 0.0;
            std::memcpy(&value, &bits, sizeof value);
            if (std::isfinite(value))
                return value;
        }
    }

    std::string aText()
    {
        std::string text(static_cast<size_t>(pick(0, 40)), ' ');
        for (auto& c : text)
            c = static_cast<char>(pick(1, 255));
        return text;
    }

    Widget* keep(Widget* widget)
    {
        m_widgets.push_back(widget);
        return widget;
    }

    // Half the time one made before, so objects are shared within and across trees.
    Widget* aWidget()
    {
        if (!m_widgets.empty() && pick(0, 1) == 0)
            return m_widgets[static_cast<size_t>(pick(0, static_cast<int32_t>(m_widgets.size()) - 1))];
        return keep(new Widget(anInt()));
    }

    std::mt19937 m_random;
    std::vector<Widget*> m_widgets; // one reference each
};

// Whether the document holds a block of 33 bytes: a line of 64 digits, one of 2, the end tag.
bool hasBlockOf33(const std::string& text)
{
    // The end of a line of tabs and the given number of digits starting at start, or 0.
    const auto hexLine = [&](size_t start, size_t digits) -> size_t {
        size_t i = start;
        while (i < text.size() && text[i] == '\t')
            ++i;
        if (i == start || i + digits + 2 > text.size() || text.compare(i + digits, 2, "\r\n") != 0)
            return 0;
        for (size_t k = i; k < i + digits; ++k) {
            if (!std::isxdigit(static_cast<unsigned char>(text[k])))
                return 0;
        }
        return i + digits + 2;
    };
    for (size_t at = text.find("\n\t"); at != std::string::npos; at = text.find("\n\t", at + 1)) {
        const size_t second = hexLine(at + 1, 64);
        const size_t end = second ? hexLine(second, 2) : 0;
        if (end && text.find_first_not_of(' ', end) == text.find("</bin>", end))
            return true;
    }
    return false;
}

// ---------------------------------------------------------------- round trips

TEST(AttributesXmlRoundTrip, RandomTreesComeBackUnchanged)
{
    // What the trees held between them, so that a quiet generator cannot pass for coverage.
    bool shared = false, pending = false, block33 = false, objectList = false, subList = false;
    for (uint32_t seed = 1; seed <= 40; ++seed) {
        TreeMaker maker(seed);
        Ref<FAttributes> tree(new FAttributes);
        maker.fill(*tree, 0);
        const std::string text = write(*tree);

        Ref<FAttributes> back(new FAttributes);
        const ReadResult result = read(text, *back);
        ASSERT_TRUE(result.ok) << "seed " << seed << ": " << result.error;
        // Written again before any object is made, the read tree gives the same document: IDs and
        // stored attributes survive.
        EXPECT_EQ(write(*back), text) << "seed " << seed;
        const std::string expected = dump(*tree);
        EXPECT_EQ(dump(*back), expected) << "seed " << seed;
        shared |= expected.find(":#") != std::string::npos || expected.find("[#") != std::string::npos ||
                  expected.find(",#") != std::string::npos;
        pending |= text.find("\r\n\r\n   <obj class=") != std::string::npos;
        block33 |= hasBlockOf33(text);
        objectList |= text.find("type=\"obj\"") != std::string::npos;
        subList |= text.find("type=\"list\"") != std::string::npos;
    }
    EXPECT_TRUE(shared && pending && block33 && objectList && subList);
}

TEST(AttributesXmlRoundTrip, SharedObjectIsWrittenOnceAndReadAsOne)
{
    Ref<Widget> shared(new Widget(7));
    Ref<FAttributes> tree(new FAttributes);
    tree->setPlainObject("first", shared.object);
    tree->setPlainObject("second", shared.object);
    const std::string text = write(*tree);
    const std::string id = std::to_string(FXmlObject::idOf(shared.object));
    EXPECT_EQ(text, "<Settings>\r\n"
                    "   <obj class=\"Widget\" name=\"first\" ID=\"" +
                        id +
                        "\">\r\n"
                        "      <int name=\"value\" value=\"7\"/>\r\n"
                        "   </obj>\r\n"
                        "   <obj name=\"second\" ID=\"" +
                        id +
                        "\"/>\r\n"
                        "</Settings>\r\n");

    Ref<FAttributes> back(new FAttributes);
    ASSERT_TRUE(read(text, *back).ok);
    Ref<CmObject> first(back->getObject("first", "Widget"));
    Ref<CmObject> second(back->getObject("second", "Widget"));
    ASSERT_NE(first.object, nullptr);
    EXPECT_EQ(first.object, second.object);
    EXPECT_EQ(static_cast<Widget*>(first.object)->value, 7);
}

TEST(AttributesXmlRoundTrip, DeepObjectsAreWrittenAfterTheTreeAndNestAgainWhenRead)
{
    Widget* chain = nullptr;
    for (int64_t n = 12; n >= 1; --n) {
        Widget* next = new Widget(n, chain);
        if (chain)
            chain->releaseReference();
        chain = next;
    }
    Ref<Widget> top(chain);
    Ref<FAttributes> tree(new FAttributes);
    tree->setPlainObject("top", top.object);
    const std::string text = write(*tree);

    // No line is indented deeper than the eighth level; the rest follows the tree.
    EXPECT_EQ(text.find(std::string(9 * 3, ' ') + "<"), std::string::npos);
    const size_t tail = text.find("\r\n\r\n   <obj class=\"Widget\" ID=\"");
    ASSERT_NE(tail, std::string::npos);
    EXPECT_LT(text.find("<obj name=\"child\" ID=\""), tail);

    Ref<FAttributes> back(new FAttributes);
    ASSERT_TRUE(read(text, *back).ok);
    Ref<CmObject> made(back->getObject("top", "Widget"));
    int64_t expected = 1;
    for (auto* widget = static_cast<Widget*>(made.object); widget;
         widget = static_cast<Widget*>(widget->child))
        EXPECT_EQ(widget->value, expected++);
    EXPECT_EQ(expected, 13);
}

TEST(AttributesXmlRoundTrip, MadeInstanceKeepsItsIdWhenWrittenAgain)
{
    // One value asks for its object before the tree is written again; the other stays a reference.
    Ref<Widget> shared(new Widget(3));
    Ref<FAttributes> tree(new FAttributes);
    tree->setPlainObject("a", shared.object);
    tree->setPlainObject("b", shared.object);
    Ref<FAttributes> first(new FAttributes);
    ASSERT_TRUE(read(write(*tree), *first).ok);
    Ref<CmObject> made(first->getObject("a"));
    ASSERT_NE(made.object, nullptr);
    // The made object is also held directly: it must be written under the instance's ID too.
    first->setPlainObject("c", made.object);

    Ref<FAttributes> second(new FAttributes);
    ASSERT_TRUE(read(write(*first), *second).ok);
    Ref<CmObject> a(second->getObject("a", "Widget"));
    Ref<CmObject> b(second->getObject("b", "Widget"));
    Ref<CmObject> c(second->getObject("c", "Widget"));
    ASSERT_NE(a.object, nullptr);
    EXPECT_EQ(a.object, b.object);
    EXPECT_EQ(a.object, c.object);
}

TEST(AttributesXmlRoundTrip, RootsComeBackByName)
{
    Ref<Widget> main(new Widget(11, nullptr));
    Ref<Widget> prefs(new Widget(22));
    Ref<FMemoryStream> stream(new FMemoryStream);
    {
        FAttributesXmlArchive archive(stream.object, true);
        EXPECT_TRUE(archive.addRootObject("main", main.object));
        EXPECT_TRUE(archive.addRootAttributes("prefs", prefs.object));
        ASSERT_TRUE(archive.writeRoots("Project"));
    }
    const std::string text(reinterpret_cast<const char*>(stream->getData()),
                           static_cast<size_t>(stream->getSize()));
    const std::string id = std::to_string(FXmlObject::idOf(main.object));
    EXPECT_EQ(text, "<Project>\r\n"
                    "   <rootObjects>\r\n"
                    "      <root name=\"main\" ID=\"" +
                        id +
                        "\"/>\r\n"
                        "      <root name=\"prefs\">\r\n"
                        "         <int name=\"value\" value=\"22\"/>\r\n"
                        "      </root>\r\n"
                        "   </rootObjects>\r\n"
                        "\r\n"
                        "   <obj class=\"Widget\" ID=\"" +
                        id +
                        "\">\r\n"
                        "      <int name=\"value\" value=\"11\"/>\r\n"
                        "   </obj>\r\n"
                        "\r\n"
                        "</Project>\r\n");

    stream->rewind();
    FAttributesXmlArchive reader(stream.object, false);
    ASSERT_TRUE(reader.readRoots("Project"));
    Ref<CmObject> made(reader.getRootObject("main", "Widget"));
    ASSERT_NE(made.object, nullptr);
    EXPECT_EQ(static_cast<Widget*>(made.object)->value, 11);
    EXPECT_EQ(reader.getRootObject("main", "FAttributes"), nullptr);
    EXPECT_EQ(reader.getRootObject("absent"), nullptr);
    Ref<Widget> restored(new Widget);
    EXPECT_TRUE(reader.restoreRoot("prefs", restored.object));
    EXPECT_EQ(restored->value, 22);
    EXPECT_FALSE(reader.restoreRoot("main", restored.object));

    // A document of roots is no attribute tree.
    stream->rewind();
    Ref<FAttributes> tree(new FAttributes);
    FAttributesXmlArchive attributesReader(stream.object, false);
    EXPECT_FALSE(attributesReader.readAttributes("Project", *tree));
}

// ---------------------------------------------------------------- the written form

TEST(AttributesXmlForm, EmptyTreeIsTheRootElementAlone)
{
    Ref<FAttributes> tree(new FAttributes);
    EXPECT_EQ(write(*tree), "<Settings>\r\n</Settings>\r\n");
}

TEST(AttributesXmlForm, ValuesAreWrittenOnePerLine)
{
    Ref<FAttributes> tree(new FAttributes);
    tree->setInt64("i", -5);
    tree->setDouble("f", 0.5);
    tree->setText("s", "a\"b&<c>\xE9\x85");
    tree->setBorrowedText("none", nullptr);
    tree->setObject("m", Orvantide::IPtr<CmObject>::adopt(new FAttributes));
    tree->setObject("empty", Orvantide::IPtr<CmObject>::adopt(new FIntList));
    tree->addListInt("li", 1);
    tree->addListInt("li", -2);
    tree->addListString("ls", "x&y");
    uint8_t bytes[33];
    for (int i = 0; i < 33; ++i)
        bytes[i] = static_cast<uint8_t>(i * 7 + 0xA0);
    tree->setBinary("b", bytes, 33);
    tree->setBinary("nothing", bytes, 0);
    auto element = Orvantide::IPtr<FAttributes>::adopt(new FAttributes);
    element->setInt64("n", 1);
    tree->addToSubList("sub", std::move(element));

    EXPECT_EQ(write(*tree), "<Settings>\r\n"
                            "   <int name=\"i\" value=\"-5\"/>\r\n"
                            "   <float name=\"f\" value=\"0.5\"/>\r\n"
                            "   <string name=\"s\" value=\"a&quot;b&amp;&lt;c&gt;&eacute;&#x85;\"/>\r\n"
                            "   <string name=\"none\" value=\"\"/>\r\n"
                            "   <member name=\"m\">\r\n"
                            "   </member>\r\n"
                            "   <list name=\"li\" type=\"int\">\r\n"
                            "      <item value=\"1\"/>\r\n"
                            "      <item value=\"-2\"/>\r\n"
                            "   </list>\r\n"
                            "   <list name=\"ls\" type=\"string\">\r\n"
                            "      <item value=\"x&amp;y\"/>\r\n"
                            "   </list>\r\n"
                            "   <bin name=\"b\">\r\n"
                            "\t\tA0A7AEB5BCC3CAD1D8DFE6EDF4FB020910171E252C333A41484F565D646B7279\r\n"
                            "\t\t80\r\n"
                            "   </bin>\r\n"
                            "   <bin name=\"nothing\">\r\n"
                            "   </bin>\r\n"
                            "   <list name=\"sub\" type=\"list\">\r\n"
                            "      <item>\r\n"
                            "         <int name=\"n\" value=\"1\"/>\r\n"
                            "      </item>\r\n"
                            "   </list>\r\n"
                            "</Settings>\r\n");
}

TEST(AttributesXmlForm, DoublesAreWrittenAsPrintfWithFiftyDigits)
{
    const double cases[] = {0.1,  -2.5e-300,     DBL_MAX, DBL_MIN,  std::numeric_limits<double>::denorm_min(),
                            1e22, 123456789.125, -0.0,    1.0 / 3.0};
    for (double value : cases) {
        Ref<FAttributes> tree(new FAttributes);
        tree->setDouble("d", value);
        char expected[128];
        std::snprintf(expected, sizeof expected, "%.50g", value);
        EXPECT_NE(write(*tree).find(std::string("value=\"") + expected + "\""), std::string::npos)
            << expected;
    }
}

// ---------------------------------------------------------------- reading

TEST(AttributesXmlRead, LowerCaseHexReadsLikeUpperCase)
{
    for (const char* digits : {"00ff7Fa0\r\n\t\tB", "00FF7FA0\r\n\t\tb"}) {
        Ref<FAttributes> tree(new FAttributes);
        ASSERT_TRUE(read(std::string("<Settings>\r\n   <bin name=\"b\">\r\n\t\t") + digits +
                             "\r\n   </bin>\r\n</Settings>\r\n",
                         *tree)
                        .ok);
        ASSERT_EQ(tree->getBinarySize("b"), 4); // the unpaired digit is dropped
        const auto* data = static_cast<const uint8_t*>(tree->getBinaryPointer("b"));
        EXPECT_EQ(hex(data, 4), "00ff7fa0");
    }
}

TEST(AttributesXmlRead, OtherRootNameIsMalformed)
{
    Ref<FAttributes> tree(new FAttributes);
    const ReadResult result = read("<Other>\r\n   <int name=\"a\" value=\"1\"/>\r\n</Other>\r\n", *tree);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.error, "Xml data malformed!");
}

TEST(AttributesXmlRead, UnknownElementInsideMemberStopsTheRead)
{
    Ref<FAttributes> tree(new FAttributes);
    const ReadResult result = read("<Settings>\r\n"
                                   "   <int name=\"before\" value=\"1\"/>\r\n"
                                   "   <member name=\"m\">\r\n"
                                   "      <int name=\"inside\" value=\"2\"/>\r\n"
                                   "      <strange/>\r\n"
                                   "      <int name=\"after\" value=\"3\"/>\r\n"
                                   "   </member>\r\n"
                                   "   <int name=\"later\" value=\"4\"/>\r\n"
                                   "</Settings>\r\n",
                                   *tree);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.error, "Unexpected tag or invalid attributes!");
    // What was read before the error stays.
    EXPECT_EQ(tree->getInt64Value("before"), 1);
    ASSERT_NE(tree->getAttributes("m"), nullptr);
    EXPECT_EQ(tree->getAttributes("m")->getInt64Value("inside"), 2);
    EXPECT_FALSE(tree->getAttributes("m")->contains("after"));
    EXPECT_FALSE(tree->contains("later"));
}

TEST(AttributesXmlRead, RefusesMalformedElements)
{
    struct Case {
        const char* body;
        const char* why;
    };
    const Case cases[] = {
        {"<member/>", "member without name"},
        {"<bin/>", "bin without name"},
        {"<list name=\"l\"/>", "list without type"},
        {"<list name=\"l\" type=\"int\">\r\n<item value=\"1\">\r\n</item>\r\n</list>",
         "value item with content"},
        {"<list name=\"l\" type=\"list\">\r\n<item/>\r\n</list>", "empty sub-list item"},
        {"<list name=\"l\" type=\"obj\">\r\n<item value=\"0\"/>\r\n</list>", "reference to ID 0"},
        {"<obj/>", "obj without attributes"},
        {"<obj class=\"Widget\" name=\"w\">\r\n</obj>", "obj without ID"},
        {"<obj ID=\"5\"/>", "reference without name"},
        {"<root name=\"r\" ID=\"5\"/>", "root while reading attributes"},
        {"<list name=\"l\" type=\"int\">\r\n<int name=\"x\" value=\"1\"/>\r\n</list>", "int inside a list"},
    };
    for (const Case& c : cases) {
        Ref<FAttributes> tree(new FAttributes);
        const ReadResult result = read(std::string("<Settings>\r\n") + c.body + "\r\n</Settings>\r\n", *tree);
        EXPECT_FALSE(result.ok) << c.why;
        EXPECT_EQ(result.error, "Unexpected tag or invalid attributes!") << c.why;
    }
}

TEST(AttributesXmlRead, EmptyContainerElementTakesTheFollowingElements)
{
    Ref<FAttributes> tree(new FAttributes);
    ASSERT_TRUE(read("<Settings>\r\n"
                     "   <member name=\"m\"/>\r\n"
                     "   <int name=\"a\" value=\"1\"/>\r\n"
                     "</Settings>\r\n",
                     *tree)
                    .ok);
    ASSERT_NE(tree->getAttributes("m"), nullptr);
    EXPECT_EQ(tree->getAttributes("m")->getInt64Value("a"), 1);
    EXPECT_FALSE(tree->contains("a"));
}

TEST(AttributesXmlRead, UnknownListTypeReadsItsElementsIntoTheParent)
{
    Ref<FAttributes> tree(new FAttributes);
    ASSERT_TRUE(read("<Settings>\r\n"
                     "   <list name=\"l\" type=\"other\">\r\n"
                     "      <int name=\"a\" value=\"1\"/>\r\n"
                     "   </list>\r\n"
                     "</Settings>\r\n",
                     *tree)
                    .ok);
    EXPECT_FALSE(tree->contains("l"));
    EXPECT_EQ(tree->getInt64Value("a"), 1);
}

TEST(AttributesXmlRead, OnlyPersistentClassesAreMade)
{
    const int32_t singletons = Singleton::s_made;
    Ref<FAttributes> tree(new FAttributes);
    ASSERT_TRUE(
        read("<Settings>\r\n"
             "   <obj class=\"Singleton\" name=\"s\" ID=\"1\">\r\n   </obj>\r\n"
             "   <obj class=\"FDependencies\" name=\"d\" ID=\"2\">\r\n   </obj>\r\n"
             "   <obj class=\"NoSuchClass\" name=\"n\" ID=\"3\">\r\n   </obj>\r\n"
             "   <obj class=\"Widget\" name=\"w\" ID=\"4\">\r\n      <int name=\"value\" value=\"9\"/>\r\n"
             "   </obj>\r\n"
             "   <obj name=\"dangling\" ID=\"77\"/>\r\n"
             "</Settings>\r\n",
             *tree)
            .ok);
    for (const char* name : {"s", "d", "n", "dangling"})
        EXPECT_EQ(tree->getObject(name), nullptr) << name;
    EXPECT_EQ(Singleton::s_made, singletons);
    Ref<CmObject> widget(tree->getObject("w", "Widget"));
    ASSERT_NE(widget.object, nullptr);
    EXPECT_EQ(static_cast<Widget*>(widget.object)->value, 9);
}

TEST(AttributesXmlRead, NumbersReadLeniently)
{
    Ref<FAttributes> tree(new FAttributes);
    ASSERT_TRUE(read("<Settings>\r\n"
                     "   <int name=\"digits\" value=\"42abc\"/>\r\n"
                     "   <int name=\"none\"/>\r\n"
                     "   <float name=\"bad\" value=\"x1\"/>\r\n"
                     "   <float name=\"plus\" value=\"+1.5e3\"/>\r\n"
                     "   <float name=\"huge\" value=\"1e999\"/>\r\n"
                     "</Settings>\r\n",
                     *tree)
                    .ok);
    EXPECT_EQ(tree->getInt64Value("digits"), 42);
    EXPECT_EQ(tree->getInt64Value("none"), 0);
    EXPECT_EQ(tree->getDoubleValue("bad"), 0.0);
    EXPECT_EQ(tree->getDoubleValue("plus"), 1500.0);
    EXPECT_EQ(tree->getDoubleValue("huge"), std::numeric_limits<double>::infinity());
}

// ---------------------------------------------------------------- bad input and failures

TEST(AttributesXmlRead, TruncatedDocumentsFailCleanly)
{
    TreeMaker maker(7);
    Ref<FAttributes> tree(new FAttributes);
    maker.fill(*tree, 0);
    const std::string text = write(*tree);
    for (size_t cut = 0; cut < text.size(); cut += (cut < 400 ? 1 : 13)) {
        Ref<FAttributes> back(new FAttributes);
        const ReadResult result = read(text.substr(0, cut), *back);
        // Only the final line break may go missing without harm.
        if (cut < text.size() - 2) {
            EXPECT_FALSE(result.ok) << "cut at " << cut;
        }
        (void)dump(*back);
    }
}

TEST(AttributesXmlRead, NestingBeyondTheLimitIsRefusedWithoutExhaustingTheStack)
{
    const int32_t levels = FAttributesXmlArchive::kMaxDepth + 10;
    std::string text = "<Settings>\r\n";
    for (int32_t i = 0; i < levels; ++i)
        text += "<member name=\"m\">\r\n";
    for (int32_t i = 0; i < levels; ++i)
        text += "</member>\r\n";
    text += "</Settings>\r\n";
    Ref<FAttributes> tree(new FAttributes);
    EXPECT_FALSE(read(text, *tree).ok);

    // Empty container elements recurse as well, without deepening the document.
    std::string flat = "<Settings>\r\n";
    for (int32_t i = 0; i < levels; ++i)
        flat += "<member name=\"m\"/>\r\n";
    flat += "</Settings>\r\n";
    Ref<FAttributes> other(new FAttributes);
    EXPECT_FALSE(read(flat, *other).ok);

    // A tree as deep as the limit allows is written and read back.
    Ref<FAttributes> deep(new FAttributes);
    FAttributes* level = deep.object;
    for (int32_t i = 1; i < FAttributesXmlArchive::kMaxDepth; ++i) {
        auto* nested = new FAttributes;
        level->setObject("m", Orvantide::IPtr<CmObject>::adopt(nested));
        level = nested;
    }
    level->setInt64("bottom", 1);
    Ref<FAttributes> back(new FAttributes);
    ASSERT_TRUE(read(write(*deep), *back).ok);
    EXPECT_EQ(dump(*back), dump(*deep));
    // One level more cannot be read back, so it is not written.
    auto* tooDeep = new FAttributes;
    tooDeep->setInt64("x", 1);
    level->setObject("m", Orvantide::IPtr<CmObject>::adopt(tooDeep));
    Ref<FMemoryStream> stream(new FMemoryStream);
    FAttributesXmlArchive archive(stream.object, true);
    EXPECT_FALSE(archive.writeAttributes("Settings", *deep));
}

// Accepts a fixed number of bytes, then refuses every write.
class ShortStream : public FMemoryStream {
public:
    explicit ShortStream(int64_t room) : m_room(room) {}
    int64_t write(const void* buffer, int64_t count) override
    {
        if (count > m_room)
            return 0;
        m_room -= count;
        return FMemoryStream::write(buffer, count);
    }
    using FMemoryStream::write;

private:
    int64_t m_room;
};

TEST(AttributesXmlWrite, EveryStreamFailureFailsTheWrite)
{
    TreeMaker maker(3);
    Ref<FAttributes> tree(new FAttributes);
    maker.fill(*tree, 0);
    std::string big(100000, 'x');
    tree->setBinary("big", big.data(), static_cast<int32_t>(big.size()));
    const auto size = static_cast<int64_t>(write(*tree).size());
    for (int64_t room : {int64_t{0}, int64_t{10}, size / 2, size - 1}) {
        Ref<ShortStream> stream(new ShortStream(room));
        FAttributesXmlArchive archive(stream.object, true);
        EXPECT_FALSE(archive.writeAttributes("Settings", *tree)) << room;
    }
    Ref<ShortStream> enough(new ShortStream(size));
    FAttributesXmlArchive archive(enough.object, true);
    EXPECT_TRUE(archive.writeAttributes("Settings", *tree));
}

TEST(AttributesXmlWrite, FailsRatherThanWriteWhatCannotBeReadBack)
{
    // The parser takes attribute values below 2048 bytes; a longer text would lose the document.
    Ref<FAttributes> fits(new FAttributes);
    fits->setText("t", std::string(2047, 'a').c_str());
    Ref<FAttributes> back(new FAttributes);
    ASSERT_TRUE(read(write(*fits), *back).ok);
    EXPECT_EQ(std::strlen(back->getText("t")), 2047u);

    Ref<FAttributes> tooLong(new FAttributes);
    tooLong->setText("t", std::string(1000, '&').c_str()); // 5000 bytes escaped
    Ref<FMemoryStream> stream(new FMemoryStream);
    FAttributesXmlArchive archive(stream.object, true);
    EXPECT_FALSE(archive.writeAttributes("Settings", *tooLong));
}

TEST(AttributesXmlWrite, RefusingObjectFailsTheWrite)
{
    Ref<Widget> widget(new Widget(1));
    widget->refuse = true;
    Ref<FAttributes> tree(new FAttributes);
    tree->setPlainObject("w", widget.object);
    Ref<FMemoryStream> stream(new FMemoryStream);
    FAttributesXmlArchive archive(stream.object, true);
    EXPECT_FALSE(archive.writeAttributes("Settings", *tree));
}

} // namespace

TEST(AttributesXmlRead, DuplicateInstanceIdIsRefusedWithNothingDangling)
{
    // The second instance has no name, so nothing but the instance table could have held it.
    const char* bodies[] = {
        "<obj class=\"Widget\" name=\"a\" ID=\"5\">\r\n<int name=\"value\" value=\"1\"/>\r\n</obj>\r\n"
        "<obj class=\"Widget\" ID=\"5\">\r\n<int name=\"value\" value=\"2\"/>\r\n</obj>",
        "<obj class=\"Widget\" name=\"a\" ID=\"5\">\r\n<int name=\"value\" value=\"1\"/>\r\n"
        "<obj class=\"Widget\" name=\"b\" ID=\"5\">\r\n<int name=\"value\" value=\"2\"/>\r\n</obj>\r\n</obj>",
    };
    for (const char* body : bodies) {
        Ref<FAttributes> tree(new FAttributes);
        const ReadResult result = read(std::string("<Settings>\r\n") + body + "\r\n</Settings>\r\n", *tree);
        EXPECT_FALSE(result.ok) << body;
        EXPECT_EQ(result.error, "Unexpected tag or invalid attributes!") << body;
        Ref<CmObject> first(tree->getObject("a", "Widget"));
        ASSERT_NE(first.object, nullptr) << body;
        EXPECT_EQ(static_cast<Widget*>(first.object)->value, 1) << body;
    }
}

// The stored attributes of the instance read under name, with a reference of the test's own.
Orvantide::IPtr<FAttributes> storedAttributesOf(FAttributes& tree, const char* name)
{
    FStringIDAttribute* value = tree.findValueNamed(name);
    auto* instance = value ? castTo<FXmlInstance>(value->getObject()) : nullptr;
    return Orvantide::IPtr<FAttributes>::share(instance ? instance->getAttributes() : nullptr);
}

TEST(AttributesXmlRead, InstancesReferringToThemselvesAreFreedWithTheTree)
{
    struct Case {
        const char* body;
        const char* why;
    };
    const Case cases[] = {
        {"<obj class=\"Widget\" name=\"w\" ID=\"7\">\r\n<obj name=\"child\" ID=\"7\"/>\r\n</obj>", "itself"},
        {"<obj class=\"NoSuchClass\" name=\"w\" ID=\"7\">\r\n<member name=\"m\">\r\n"
         "<list name=\"l\" type=\"obj\">\r\n<item value=\"7\"/>\r\n</list>\r\n</member>\r\n</obj>",
         "itself from a nested list, class not makeable"},
        {"<obj class=\"Widget\" name=\"w\" ID=\"7\">\r\n<obj class=\"Widget\" name=\"child\" ID=\"8\">\r\n"
         "<obj name=\"child\" ID=\"7\"/>\r\n</obj>\r\n</obj>",
         "through a nested instance"},
        {"<obj class=\"Widget\" name=\"w\" ID=\"7\">\r\n<obj name=\"child\" ID=\"8\"/>\r\n</obj>\r\n"
         "<member name=\"m\">\r\n<obj class=\"Widget\" name=\"x\" ID=\"8\">\r\n<obj name=\"child\" ID=\"7\"/>\r\n"
         "</obj>\r\n</member>",
         "through another instance of the tree"},
    };
    for (const Case& c : cases) {
        Orvantide::IPtr<FAttributes> stored;
        {
            Ref<FAttributes> tree(new FAttributes);
            ASSERT_TRUE(read(std::string("<Settings>\r\n") + c.body + "\r\n</Settings>\r\n", *tree).ok) << c.why;
            stored = storedAttributesOf(*tree, "w");
            ASSERT_TRUE(stored) << c.why;
        }
        // Nothing but the test holds the stored attributes once the tree is gone: the circle is cut.
        EXPECT_EQ(stored->getRefCount(), 1) << c.why;
    }
}

TEST(AttributesXmlRead, CircularReferencesStillResolveWhileTheTreeLives)
{
    Ref<FAttributes> tree(new FAttributes);
    ASSERT_TRUE(read("<Settings>\r\n"
                     "<member name=\"m\">\r\n<obj class=\"Widget\" name=\"x\" ID=\"8\">\r\n"
                     "<int name=\"value\" value=\"2\"/>\r\n<obj name=\"child\" ID=\"7\"/>\r\n</obj>\r\n</member>\r\n"
                     "<obj name=\"w\" ID=\"8\"/>\r\n"
                     "<obj class=\"Widget\" name=\"y\" ID=\"7\">\r\n<int name=\"value\" value=\"1\"/>\r\n"
                     "<obj name=\"child\" ID=\"8\"/>\r\n</obj>\r\n"
                     "</Settings>\r\n",
                     *tree)
                    .ok);
    Ref<CmObject> y(tree->getObject("y", "Widget"));
    ASSERT_NE(y.object, nullptr);
    auto* x = static_cast<Widget*>(static_cast<Widget*>(y.object)->child);
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(x->value, 2);
    EXPECT_EQ(x->child, y.object);
    // The widgets now hold each other, as their class chose; break that for the leak check.
    x->child = nullptr;
    y->releaseReference();
}

}  // namespace attributesxml_test
