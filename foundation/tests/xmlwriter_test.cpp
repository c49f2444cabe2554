#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>
#include <unistd.h>

#include "foundation/object/cmarray.h"
#include "foundation/stream/fmemorystream.h"
#include "foundation/text/fbytebuffer.h"
#include "foundation/xml/fxmlattribute.h"
#include "foundation/xml/fxmlparser.h"
#include "foundation/xml/fxmlwriter.h"
#include "foundation/xml/xmlentities.h"

namespace xmlwriter_test {

namespace {

std::string contentOf(FMemoryStream& stream)
{
    return std::string(reinterpret_cast<const char*>(stream.getData()), static_cast<size_t>(stream.getSize()));
}

struct Written {
    Orvantide::IPtr<FMemoryStream> stream = Orvantide::IPtr<FMemoryStream>::adopt(new FMemoryStream);
    Orvantide::IPtr<FXmlWriter> writer;
    explicit Written(int32_t options = FXmlWriter::kXmlWriterEscape)
        : writer(Orvantide::IPtr<FXmlWriter>::adopt(new FXmlWriter(stream.get(), options)))
    {
    }
    std::string text() { return contentOf(*stream); }
};

std::string escaped(const char* text)
{
    std::string out;
    escapeXmlText(out, text);
    return out;
}

// Attribute values of the start tags, in document order, as our own parser reads them.
class ValueCollector : public FXmlParser {
public:
    using FXmlParser::FXmlParser;
    std::vector<std::string> events;
    bool startElement(const char* name, CmContainer& attributes, bool isEmpty, void*) override
    {
        std::string line = std::string("S ") + name;
        for (int32_t i = 0; i < attributes.count(); ++i) {
            auto* a = static_cast<FXmlAttribute*>(attributes.at(i));
            line += std::string(" ") + a->getName() + "=" + a->getValue();
        }
        events.push_back(line + (isEmpty ? " /" : ""));
        return true;
    }
    bool endElement(const char* name, void*) override
    {
        events.push_back(std::string("E ") + name);
        return true;
    }
};

} // namespace

TEST(XmlWriter, EscapesWithTheEntityVocabulary)
{
    struct Case {
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        {"\"&\xE9", "&quot;&amp;&eacute;"},
        {"\x85", "&#x85;"},
        {"\xBF\xC0\xC1\xC2", "&iquest;&#xc0;&Agrave;&Aacute;"},
        {"\xAD\x80\x9F\xBD", "&#xad;&#x80;&#x9f;&frac12;"},
        {"<a>$^`\n\r", "&lt;a&gt;&dollar;&circ;&grave;&nl;&cr;"},
        {"it's \\ #%@!", "it's \\ #%@!"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(escaped(c.in), c.out) << c.in;

    FByteBuffer buffer;
    ASSERT_TRUE(buffer.append("x=", 2));
    ASSERT_TRUE(escapeXmlText(buffer, "a&b"));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(buffer.getData()), buffer.getLength()), "x=a&amp;b");
}

TEST(XmlWriter, WritesIndentedLines)
{
    Written w;
    const char* names[] = {"k", "e"};
    const char* values[] = {"\"v\"", ""};
    EXPECT_EQ(w.writer->startElement("outer", 2, names, values, false), Orvantide::kResultOk);
    EXPECT_EQ(w.writer->startElement("inner", 0, nullptr, nullptr, false), Orvantide::kResultOk);
    EXPECT_EQ(w.writer->writeText("line one\nline two", 17), Orvantide::kResultOk);
    EXPECT_TRUE(w.writer->writeComment("  note "));
    EXPECT_TRUE(w.writer->writeComment(" \t\r\n"));
    EXPECT_EQ(w.writer->writeText("x", 0), Orvantide::kResultFalse);
    EXPECT_EQ(w.writer->endElement("outer"), Orvantide::kResultFalse); // not the innermost
    EXPECT_EQ(w.writer->getOpenElementCount(), 2);
    EXPECT_EQ(w.writer->endElement("inner"), Orvantide::kResultOk);
    EXPECT_EQ(w.writer->startElement("empty", 0, nullptr, nullptr, true), Orvantide::kResultOk);
    EXPECT_EQ(w.writer->endElement("outer"), Orvantide::kResultOk);
    EXPECT_EQ(w.writer->endElement("outer"), Orvantide::kResultFalse); // nothing open
    EXPECT_EQ(w.text(), "<outer k=\"&quot;v&quot;\" e=\"\">\r\n"
                        "\t<inner>\r\n"
                        "\t\tline one\r\n"
                        "\t\tline two\r\n"
                        "\t\t<!-- note -->\r\n"
                        "\t</inner>\r\n"
                        "\t<empty/>\r\n"
                        "</outer>\r\n");
}

TEST(XmlWriter, HonoursItsOptions)
{
    CmArray attributes(0, 10);
    (void)attributes.setOwnership(CmContainer::kOwned);
    ASSERT_TRUE(attributes.add(new FXmlAttribute("a", "")));
    ASSERT_TRUE(attributes.add(new FXmlAttribute("b", "x&y")));
    struct Case {
        int32_t options;
        const char* line;
    };
    const Case cases[] = {
        {0, "<t a=\"\" b=\"x&y\"/>\r\n"},
        {FXmlWriter::kXmlWriterSkipEmpty, "<t b=\"x&y\"/>\r\n"},
        {FXmlWriter::kXmlWriterEscape | FXmlWriter::kXmlWriterSkipEmpty, "<t b=\"x&amp;y\"/>\r\n"},
    };
    for (const auto& c : cases) {
        Written w(c.options);
        EXPECT_TRUE(w.writer->startElement("t", &attributes, true));
        EXPECT_EQ(w.text(), c.line) << c.options;
    }
}

TEST(XmlWriter, ReportsWritesWithoutAStream)
{
    auto writer = Orvantide::IPtr<FXmlWriter>::adopt(new FXmlWriter(nullptr, 0));
    EXPECT_EQ(writer->startElement("a", 0, nullptr, nullptr, true), Orvantide::kResultFalse);
    auto stream = Orvantide::IPtr<FMemoryStream>::adopt(new FMemoryStream);
    EXPECT_EQ(writer->setStream(static_cast<CmObject*>(stream.get())), Orvantide::kResultOk);
    EXPECT_EQ(writer->startElement("a", 0, nullptr, nullptr, true), Orvantide::kResultOk);
    EXPECT_EQ(contentOf(*stream), "<a/>\r\n");
    auto notAStream = Orvantide::IPtr<FXmlAttribute>::adopt(new FXmlAttribute("x", "y"));
    EXPECT_EQ(writer->setStream(notAStream.get()), Orvantide::kResultOk);
    EXPECT_EQ(writer->getStream(), nullptr);
}

TEST(XmlWriter, OutputIsReadByExpatAndByOurParser)
{
    // Every byte the writer must escape, and every printable one it leaves alone. Not the tab: it has
    // no entity, and a conforming reader turns a literal tab in an attribute value into a space.
    std::string all;
    for (int c = 0x20; c < 0x100; ++c)
        all += static_cast<char>(c);
    all += "\n\r";
    const std::vector<std::string> values = {all, "plain", "a\"b&c<d>e", "\xE9t\xE9 \xBD"};

    Written w;
    std::vector<const char*> names = {"v"};
    ASSERT_EQ(w.writer->startElement("root", 0, nullptr, nullptr, false), Orvantide::kResultOk);
    for (const auto& value : values) {
        const char* v = value.c_str();
        ASSERT_EQ(w.writer->startElement("item", 1, names.data(), &v, true), Orvantide::kResultOk);
    }
    ASSERT_EQ(w.writer->endElement("root"), Orvantide::kResultOk);

    // Expat needs the non-predefined names declared; "&#38;#N;" keeps them character references, so
    // that attribute-value normalisation leaves line ends alone.
    std::string dtd = "<!DOCTYPE root [\n";
    for (const XmlEntity& row : xmlEntityTable) {
        const std::string name = row.name;
        if (name == "quot" || name == "amp" || name == "lt" || name == "gt" || name == "apos")
            continue;
        dtd += "<!ENTITY " + name + " \"&#38;#" + std::to_string(row.character) + ";\">\n";
    }
    dtd += "]>\n";
    const std::string base = testing::TempDir() + "xmlwriter_expat_" + std::to_string(::getpid());
    std::ofstream(base + ".xml", std::ios::binary) << dtd << w.text();
    std::ofstream(base + ".py") << "import sys, xml.parsers.expat\n"
                                   "p = xml.parsers.expat.ParserCreate()\n"
                                   "def start(name, attrs):\n"
                                   "    if name == 'item': print(attrs['v'].encode('latin-1').hex())\n"
                                   "p.StartElementHandler = start\n"
                                   "p.Parse(open(sys.argv[1], 'rb').read(), True)\n";
    FILE* pipe = popen(("python3 " + base + ".py " + base + ".xml 2>&1").c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::vector<std::string> seen;
    char line[4096];
    while (fgets(line, sizeof line, pipe))
        seen.emplace_back(line, strcspn(line, "\n"));
    EXPECT_EQ(pclose(pipe), 0);
    ASSERT_EQ(seen.size(), values.size()) << (seen.empty() ? "" : seen[0]);
    for (size_t i = 0; i < values.size(); ++i) {
        std::string hex;
        for (const char c : values[i]) {
            char pair[3];
            std::snprintf(pair, sizeof pair, "%02x", static_cast<unsigned char>(c));
            hex += pair;
        }
        EXPECT_EQ(seen[i], hex) << i;
    }

    w.stream->rewind();
    ValueCollector parser(w.stream.get());
    ASSERT_TRUE(parser.parse(nullptr)) << parser.getErrorText();
    std::vector<std::string> expected = {"S root"};
    for (const auto& value : values)
        expected.push_back("S item v=" + value + " /");
    expected.push_back("E root");
    EXPECT_EQ(parser.events, expected);
}

}  // namespace xmlwriter_test
