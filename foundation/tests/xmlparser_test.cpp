#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>
#include <unistd.h>

#include "foundation/object/cmcontainer.h"
#include "foundation/object/fhostclasses.h"
#include "foundation/object/fstring.h"
#include "foundation/object/fuid.h"
#include "foundation/object/itextsink.h"
#include "foundation/stream/fmemorystream.h"
#include "foundation/xml/fxmlattribute.h"
#include "foundation/xml/fxmlparser.h"
#include "foundation/xml/fxmlparser2.h"
#include "foundation/xml/fxmlwriter.h"
#include "foundation/xml/ixmlreader.h"
#include "foundation/xml/xmlentities.h"

namespace xmlparser_test {

namespace {

std::string escapeForEvent(const std::string& text)
{
    std::string out;
    for (const char c : text) {
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default: out += c;
        }
    }
    return out;
}

Orvantide::IPtr<FMemoryStream> streamOf(const std::string& bytes)
{
    auto stream = Orvantide::IPtr<FMemoryStream>::adopt(new FMemoryStream);
    EXPECT_EQ(stream->write(bytes.data(), static_cast<int64_t>(bytes.size())), static_cast<int64_t>(bytes.size()));
    stream->rewind();
    return stream;
}

// Records every event as one line of text.
class Recorder : public FXmlParser {
public:
    explicit Recorder(FStream* stream, int32_t options = 0, bool buffered = true)
        : FXmlParser(stream, buffered)
    {
        setOptions(options);
    }

    std::vector<std::string> events;
    std::string refuse;       // startElement answers false for this name
    std::string nestedParse;  // startElement parses this element's content in a context of its own
    bool decodeText = false;  // join text pieces and decode references, as the expat comparison wants

    bool startElement(const char* name, CmContainer& attributes, bool isEmpty, void* context) override
    {
        std::string line = std::string("S ") + name;
        for (int32_t i = 0; i < attributes.count(); ++i) {
            auto* attribute = static_cast<FXmlAttribute*>(attributes.at(i));
            line += std::string(" ") + attribute->getName() + "=" + escapeForEvent(attribute->getValue());
        }
        if (isEmpty && !decodeText)
            line += " /";
        if (context)
            line += " (inner)";
        events.push_back(line);
        if (nestedParse == name) {
            int inner = 1;
            const bool ok = parse(&inner);
            events.push_back(ok ? "nested done" : "nested failed");
            return ok;
        }
        if (isEmpty && decodeText)
            events.push_back(std::string("E ") + name); // expat reports both ends of an empty element
        return refuse != name;
    }
    bool endElement(const char* name, void*) override
    {
        flushText();
        events.push_back(std::string("E ") + name);
        return true;
    }
    void characters(const char* text, int32_t length, void*) override
    {
        if (!decodeText) {
            events.push_back("T " + escapeForEvent(std::string(text, static_cast<size_t>(length))));
            return;
        }
        if (length == 0)
            flushText();
        else
            m_text.append(text, static_cast<size_t>(length));
    }
    void comment(const char* text, void*, bool isLast) override
    {
        events.push_back(std::string("C ") + escapeForEvent(text) + (isLast ? " (last)" : ""));
    }

private:
    void flushText()
    {
        if (m_text.empty())
            return;
        std::vector<char> decoded(m_text.begin(), m_text.end());
        decoded.push_back(0);
        (void)decodeXmlEntities(decoded.data());
        events.push_back("T " + escapeForEvent(decoded.data()));
        m_text.clear();
    }

    std::string m_text;
};

struct ParseResult {
    bool ok;
    int32_t state;
    std::vector<std::string> events;
};

ParseResult parseText(const std::string& xml, int32_t options = 0, bool buffered = true)
{
    auto stream = streamOf(xml);
    Recorder parser(stream.get(), options, buffered);
    const bool ok = parser.parse(nullptr);
    return {ok, parser.getErrorState(), parser.events};
}

using Events = std::vector<std::string>;

} // namespace

TEST(XmlParser, DeliversElementTextUpToItsOwnEndTag)
{
    struct Case {
        const char* xml;
        int32_t options;
        Events events;
    };
    const Case cases[] = {
        {"<a>x<b/>y</a>", 0, {"S a", "T x<b/>y", "T ", "E a"}},
        {"<a>  hi </a>", 0, {"S a", "T hi ", "T ", "E a"}},
        {"<a>  hi </a>", FXmlParser::kXmlOptionKeepSpaces, {"S a", "T   hi ", "T ", "E a"}},
        {"<a>1 < 2</a>", 0, {"S a", "T 1 < 2", "T ", "E a"}},
        {"<r>\r\n  <c k=\"v\" n='w'/>\r\n  <d>t</d>\r\n</r>", 0,
         {"S r", "S c k=v n=w /", "S d", "T t", "T ", "E d", "E r"}},
        {"<name></namex>", 0, {"S name", "E name"}},
        {"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<a/>", 0, {"S a /"}},
        {"<?xml version=\"1.0\"\r\n   encoding=\"UTF-8\"\r\n?>\r\n<a/>", 0, {"S a /"}},
        {"<!DOCTYPE a [<!ENTITY x \"]>\">]>\n<a/>", 0, {"S a /"}},
        {"<r>\n<![CDATA[ <x> ]]></r>", 0, {"S r", "E r"}},
        {"<r><!-- a-b <!-- c --> d --></r>", 0, {"S r", "E r"}},
        {"<r><!-- a-b <!-- c --> d --></r>", FXmlParser::kXmlOptionComments,
         {"S r", "C  a-b  c  d  (last)", "E r"}},
        {"<r><!-- a-b <!-- c --> d --></r>", FXmlParser::kXmlOptionComments | FXmlParser::kXmlOptionFlatComments,
         {"S r", "C  a-b  (last)", "C  c  (last)", "T d -->", "T ", "E r"}},
        {"<a v=\"x\\\"y\"/>", FXmlParser::kXmlOptionBackslashEscape, {"S a v=x\\\\\"y /"}},
    };
    for (const auto& c : cases) {
        for (const bool buffered : {true, false}) {
            const auto result = parseText(c.xml, c.options, buffered);
            EXPECT_TRUE(result.ok) << c.xml << " state " << result.state;
            EXPECT_EQ(result.events, c.events) << c.xml << (buffered ? " buffered" : " unbuffered");
        }
    }
}

TEST(XmlParser, DecodesAttributeReferences)
{
    struct Case {
        const char* value;
        std::string decoded;
    };
    const Case cases[] = {
        {"&#x41;&#65;", "AA"},
        {"&nosuch;", "&nosuch;"},
        {"&#0;", "&#0;"},
        {"&#x;&#;&#xZ1;", "&#x;&#;&#xZ1;"},
        {"&amp;lt;", "&lt;"},
        {"a & b &amp; c", "a & b & c"},
        {"&iquest;&Agrave;&Aacute;&#xc0;", "\xBF\xC1\xC2\xC0"},
        {"&half;&frac12;&nl;&cr;", "\xBD\xBD\n\r"},
    };
    for (const auto& c : cases) {
        const auto result = parseText(std::string("<a v=\"") + c.value + "\"/>");
        ASSERT_TRUE(result.ok) << c.value;
        ASSERT_EQ(result.events.size(), 1u);
        EXPECT_EQ(result.events[0], "S a v=" + escapeForEvent(c.decoded) + " /") << c.value;
    }
    // What the writer makes of the decoded bytes is the text that was read.
    std::string escaped;
    escapeXmlText(escaped, "\xBF\xC1\xC2\xC0");
    EXPECT_EQ(escaped, "&iquest;&Agrave;&Aacute;&#xc0;");
}

TEST(XmlParser, LimitsAttributeNamesAndValues)
{
    struct Case {
        int32_t nameLength;
        int32_t valueLength;
        bool ok;
    };
    const Case cases[] = {{47, 1, true}, {48, 1, false}, {1, 2047, true}, {1, 2048, false}, {5000, 1, false},
                          {1, 100000, false}};
    for (const auto& c : cases) {
        const std::string xml = "<a " + std::string(static_cast<size_t>(c.nameLength), 'n') + "=\"" +
                                std::string(static_cast<size_t>(c.valueLength), 'v') + "\"/>";
        const auto result = parseText(xml);
        EXPECT_EQ(result.ok, c.ok) << c.nameLength << " / " << c.valueLength;
        if (!c.ok) {
            EXPECT_EQ(result.state, FXmlParser::kXmlMalformed);
            EXPECT_TRUE(result.events.empty());
        }
    }
}

TEST(XmlParser, ReportsMalformedDocuments)
{
    struct Case {
        const char* xml;
        int32_t state;
    };
    const Case cases[] = {
        {"<name></name >", FXmlParser::kXmlMalformed},
        {"<a></b>", FXmlParser::kXmlMalformed},
        {"</a>", FXmlParser::kXmlMalformed},
        {"<a b></a>", FXmlParser::kXmlMalformed},
        {"<a =\"1\"/>", FXmlParser::kXmlMalformed},
        {"<a b=1/>", FXmlParser::kXmlMalformed},
        {"<!x><a/>", FXmlParser::kXmlMalformed},
        {"<a/><!-- never closed", FXmlParser::kXmlUnexpectedEnd},
        {"<a/><!DOCTYPE a [ <!ENTITY x \"y\"> ", FXmlParser::kXmlUnexpectedEnd},
        {"<a/><![CDATA[ x ", FXmlParser::kXmlUnexpectedEnd},
        {"<a><b>", FXmlParser::kXmlUnexpectedEnd},
        {"", FXmlParser::kXmlUnexpectedEnd},
        {"<?xml version=\"1.0\"?>\r\n", FXmlParser::kXmlUnexpectedEnd},
    };
    for (const auto& c : cases) {
        const auto result = parseText(c.xml);
        EXPECT_FALSE(result.ok) << c.xml;
        EXPECT_EQ(result.state, c.state) << c.xml;
    }

    auto stream = streamOf("<a>\r\n<b/>\r\n<!-- open");
    Recorder parser(stream.get());
    EXPECT_FALSE(parser.parse(nullptr));
    EXPECT_STREQ(parser.getErrorText(), "Unexpected end of file!");
    Orvantide::String line;
    parser.getLineText(line);
    EXPECT_STREQ(line.getText(), "Line 3");
}

TEST(XmlParser, RefusesEveryTruncationOfADocument)
{
    const std::string good = "<?xml version=\"1.0\"?>\r\n<!-- settings -->\r\n"
                             "<root a=\"1\" b='&amp;x'>\r\n   <int name=\"n\" value=\"5\"/>\r\n"
                             "   <string name=\"s\">text &lt; here</string>\r\n"
                             "   <list name=\"l\">\r\n      <obj class=\"C\"/>\r\n   </list>\r\n</root>";
    ASSERT_TRUE(parseText(good).ok);
    for (size_t cut = 0; cut < good.size(); ++cut) {
        for (const bool buffered : {true, false}) {
            auto stream = streamOf(good.substr(0, cut));
            Recorder parser(stream.get(), 0, buffered);
            EXPECT_FALSE(parser.parse(nullptr)) << "cut at " << cut;
            EXPECT_NE(parser.getErrorState(), FXmlParser::kXmlNoError) << "cut at " << cut;
        }
    }
}

TEST(XmlParser, StopsAtTheRootEndAndKnowsItsStreamPosition)
{
    const std::string document = "<a><b/></a>";
    auto stream = streamOf(document + "\r\nrest");
    Recorder parser(stream.get(), FXmlParser::kXmlOptionStopAtRootEnd);
    ASSERT_TRUE(parser.parse(nullptr));
    EXPECT_EQ(parser.getStreamPosition(), static_cast<int64_t>(document.size()));
    EXPECT_EQ((Events{"S a", "S b /", "E a"}), parser.events);
}

TEST(XmlParser, NestedParseReturnsAfterTheElementsEndTag)
{
    auto stream = streamOf("<r><outer x=\"1\">\n<in/>\n</outer><after/></r>");
    Recorder parser(stream.get());
    parser.nestedParse = "outer";
    ASSERT_TRUE(parser.parse(nullptr));
    EXPECT_EQ((Events{"S r", "S outer x=1", "S in / (inner)", "E outer", "nested done", "S after /", "E r"}),
              parser.events);
    EXPECT_EQ(parser.getOpenElementCount(), 0);
}

TEST(XmlParser, StopsWhenAnEventRefuses)
{
    auto stream = streamOf("<r><bad/><never/></r>");
    Recorder parser(stream.get());
    parser.refuse = "bad";
    EXPECT_FALSE(parser.parse(nullptr));
    EXPECT_EQ(parser.getErrorState(), FXmlParser::kXmlRefused);
    EXPECT_STREQ(parser.getErrorText(), "Unexpected tag or invalid attributes!");
    EXPECT_EQ((Events{"S r", "S bad /"}), parser.events);
    EXPECT_STREQ(parser.getCurrentElementName(), "r");
}

TEST(XmlParser, DeliversLongCommentsAndTextsInChunks)
{
    const std::string body(10000, 'c');
    auto result = parseText("<r><!--" + body + "--></r>", FXmlParser::kXmlOptionComments);
    ASSERT_TRUE(result.ok);
    ASSERT_EQ(result.events.size(), 5u);
    EXPECT_EQ(result.events[1], "C " + body.substr(0, 4094));
    EXPECT_EQ(result.events[3], "C " + body.substr(0, 10000 - 2 * 4094) + " (last)");

    result = parseText("<r>" + std::string(9000, 't') + "</r>");
    ASSERT_TRUE(result.ok);
    std::string joined;
    for (const auto& e : result.events)
        if (e.rfind("T ", 0) == 0)
            joined += e.substr(2);
    EXPECT_EQ(joined, std::string(9000, 't'));
    EXPECT_EQ(result.events.back(), "E r");
}

// --- agreement with Expat (Python's xml.parsers.expat) on plain ASCII documents

namespace {

const char* const kExpatEvents = R"PY(
import sys, xml.parsers.expat
def esc(s):
    return s.replace('\\', '\\\\').replace('\n', '\\n').replace('\r', '\\r').replace('\t', '\\t')
events, text = [], []
def flush():
    t = ''.join(text).lstrip(' \t\r\n')
    text.clear()
    if t:
        events.append('T ' + esc(t))
def start(name, attrs):
    flush()
    line = 'S ' + name
    for i in range(0, len(attrs), 2):
        line += ' ' + attrs[i] + '=' + esc(attrs[i + 1])
    events.append(line)
def end(name):
    flush()
    events.append('E ' + name)
for path in sys.argv[1:]:
    events.clear()
    p = xml.parsers.expat.ParserCreate()
    p.ordered_attributes = True
    p.StartElementHandler, p.EndElementHandler = start, end
    p.CharacterDataHandler = text.append
    p.Parse(open(path, 'rb').read(), True)
    sys.stdout.write('\n'.join(events) + '\n\f\n')
)PY";

// One list of events per document, in one run of python3.
std::vector<std::vector<std::string>> expatEvents(const std::vector<std::string>& documents)
{
    const std::string base = testing::TempDir() + "xmlparser_expat_" + std::to_string(::getpid());
    std::ofstream(base + ".py") << kExpatEvents;
    std::string command = "python3 " + base + ".py";
    for (size_t i = 0; i < documents.size(); ++i) {
        const std::string path = base + std::to_string(i) + ".xml";
        std::ofstream(path, std::ios::binary) << documents[i];
        command += " " + path;
    }
    std::vector<std::vector<std::string>> lists(1);
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return lists;
    std::string all;
    char block[4096];
    size_t n = 0;
    while ((n = fread(block, 1, sizeof block, pipe)) > 0)
        all.append(block, n);
    EXPECT_EQ(pclose(pipe), 0) << command;
    size_t start = 0;
    while (start < all.size()) {
        size_t end = all.find('\n', start);
        if (end == std::string::npos)
            end = all.size();
        const std::string line = all.substr(start, end - start);
        if (line == "\f")
            lists.emplace_back();
        else if (!line.empty())
            lists.back().push_back(line);
        start = end + 1;
    }
    return lists;
}

} // namespace

TEST(XmlParser, AgreesWithExpatOnPlainDocuments)
{
    // Settings-like documents: elements hold either text or child elements, as the program writes them.
    const std::vector<std::string> documents = {
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<root>\r\n   <int name=\"a\" value=\"1\"/>\r\n"
        "   <string name=\"b\" value=\"x &amp; y &lt;z&gt; &quot;q&quot; &#65;\"/>\r\n"
        "   <obj class=\"Thing\" ID=\"3\">\r\n      <float name=\"f\" value=\"0.5\"/>\r\n   </obj>\r\n</root>\r\n",
        "<!-- head -->\n<list type='obj' name='items'>\n\t<item k='1'>first item</item>\n"
        "\t<item k='2'>second &amp; last </item>\n\t<empty></empty>\n</list>",
        "<!DOCTYPE r>\n<r a=\"1\" b=\"2\" c=\"3\"><x:y z:w=\"v\">deep</x:y><!-- c --><z/></r>",
    };
    const auto expected = expatEvents(documents);
    ASSERT_GE(expected.size(), documents.size());
    for (size_t i = 0; i < documents.size(); ++i) {
        auto stream = streamOf(documents[i]);
        Recorder parser(stream.get());
        parser.decodeText = true;
        ASSERT_TRUE(parser.parse(nullptr)) << documents[i];
        EXPECT_EQ(parser.events, expected[i]) << documents[i];
    }
}

TEST(XmlEntities, LatinRowsCarryTheStandardNamesWithTheKnownExceptions)
{
    const std::string base = testing::TempDir() + "xmlentities_names_" + std::to_string(::getpid());
    std::ofstream(base + ".py") << "import html.entities as h\n"
                                   "for c in range(0xA0, 0x100): print(h.codepoint2name[c])\n";
    FILE* pipe = popen(("python3 " + base + ".py").c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::vector<std::string> standard;
    char line[64];
    while (fgets(line, sizeof line, pipe))
        standard.emplace_back(line, strcspn(line, "\n"));
    ASSERT_EQ(pclose(pipe), 0);
    ASSERT_EQ(standard.size(), 96u);

    int32_t row = 34;
    for (int32_t c = 0xA0; c <= 0xFF; ++c) {
        if (c == 0xAD || c == 0xC0)
            continue; // no row: written as numeric references
        const std::string expected = (c == 0xC1 || c == 0xC2) ? standard[static_cast<size_t>(c - 1 - 0xA0)]
                                                              : standard[static_cast<size_t>(c - 0xA0)];
        ASSERT_LT(row, kXmlEntityCount);
        EXPECT_EQ(xmlEntityTable[row].character, c) << "row " << row;
        EXPECT_EQ(xmlEntityTable[row].name, expected) << std::hex << c;
        EXPECT_TRUE(xmlEntityTable[row].escapeOnWrite);
        ++row;
        if (c == 0xBD) {
            EXPECT_EQ(xmlEntityTable[row].character, 0xBD);
            EXPECT_STREQ(xmlEntityTable[row].name, "half");
            ++row;
        }
    }
    EXPECT_EQ(row, kXmlEntityCount);
    for (int32_t i = 0; i < kXmlEntityCount; ++i)
        EXPECT_EQ(decodeXmlEntity(xmlEntityTable[i].name), xmlEntityTable[i].character) << xmlEntityTable[i].name;
}

TEST(XmlEntities, NormalizesText)
{
    struct Case {
        int32_t flags;
        std::string in;
        std::string out;
    };
    const Case cases[] = {
        {0, "  a\r\n\t b\n\rc\r", "a\nb\nc\n"},
        {kXmlNormalizeLineEndsToSpace, "a\r\n  b", "a b"},
        {kXmlNormalizeEntities, "x&amp;y &nosuch; &amp &verylongname12;", "x&y &nosuch; &amp &verylongname12;"},
        {0, "x&amp;y", "x&amp;y"},
    };
    for (const auto& c : cases) {
        std::vector<char> out(c.in.size() + 1);
        const int32_t n = normalizeXmlText(c.flags, c.in.data(), static_cast<int32_t>(c.in.size()), out.data());
        EXPECT_EQ(std::string(out.data(), static_cast<size_t>(n)), c.out) << escapeForEvent(c.in);
    }
}

// --- the reader offered to components

namespace {

class HandlerRecorder : public Orvantide::INewXmlHandler {
public:
    Orvantide::tresult queryInterface(const Orvantide::TUID, void** obj) override
    {
        *obj = nullptr;
        return Orvantide::kNoInterface;
    }
    uint32_t addRef() override { return ++refs; }
    uint32_t release() override { return --refs; }

    Orvantide::tresult startElement(Orvantide::IXmlReader*, const char* name, const char** attributes) override
    {
        std::string line = std::string("S ") + name;
        for (int32_t i = 0; attributes[i]; i += 2)
            line += std::string(" ") + attributes[i] + "=" + attributes[i + 1];
        events.push_back(line);
        return Orvantide::kResultOk;
    }
    Orvantide::tresult endElement(Orvantide::IXmlReader*, const char* name) override
    {
        events.push_back(std::string("E ") + name);
        return Orvantide::kResultOk;
    }
    Orvantide::tresult characterData(Orvantide::IXmlReader*, const char* text, int32_t length) override
    {
        events.push_back("T " + std::string(text, static_cast<size_t>(length)));
        return Orvantide::kResultOk;
    }
    Orvantide::tresult comment(Orvantide::IXmlReader*, const char* text) override
    {
        events.push_back(std::string("C ") + text);
        return Orvantide::kResultOk;
    }

    uint32_t refs = 1;
    std::vector<std::string> events;
};

class TextReceiver : public Orvantide::ITextSink {
public:
    Orvantide::tresult queryInterface(const Orvantide::TUID, void** obj) override
    {
        *obj = nullptr;
        return Orvantide::kNoInterface;
    }
    uint32_t addRef() override { return 2; }
    uint32_t release() override { return 1; }
    Orvantide::tresult setText(const char* t) override
    {
        text = t ? t : "";
        return Orvantide::kResultOk;
    }
    std::string text;
};

} // namespace

TEST(XmlReader, ReportsEventsAndStopsAfterTheDocument)
{
    HandlerRecorder handler;
    {
        auto reader = Orvantide::IPtr<FXmlParser2>::adopt(new FXmlParser2(&handler));
        EXPECT_EQ(handler.refs, 2u);
        const std::string document = "<x:a p:k=\"1\">t<!--c--><b/></x:a>";
        auto stream = streamOf("  " + document + "trailing bytes");
        ASSERT_EQ(stream->seek(2, 0), 2);
        EXPECT_TRUE(reader->parse(stream->ibStream()));
        EXPECT_EQ(stream->tell(), static_cast<int64_t>(2 + document.size()));
        EXPECT_EQ((Events{"S x:a p:k=1", "T t", "C c", "S b", "E b", "E x:a"}), handler.events);

        TextReceiver receiver;
        EXPECT_TRUE(reader->reset(nullptr));
        EXPECT_FALSE(reader->getErrorText(&receiver)); // no error to tell
        auto broken = streamOf("<a><b></a>");
        EXPECT_FALSE(reader->parse(broken->ibStream()));
        EXPECT_TRUE(reader->getErrorText(&receiver));
        EXPECT_EQ(receiver.text.rfind("Xml Error: mismatched tag \r\n Line: 1", 0), 0u) << receiver.text;

        EXPECT_EQ(reader->setHandler(nullptr), Orvantide::kResultOk);
        EXPECT_EQ(handler.refs, 1u);
    }
    EXPECT_EQ(handler.refs, 1u);
}

TEST(XmlReader, IsAHostClassUnderItsIdentifiers)
{
    runStartupFunctions();
    const FUID readerId(0xF36C8ED3, 0x96534BCC, 0xB627E1B8, 0x4951078F);
    EXPECT_EQ(std::memcmp(readerId.data(), Orvantide::IXmlReader::iid, 16), 0);
    const FUID writerId(0xB17ED555, 0xCA824F33, 0xAF3AE93C, 0x6B7260B7);
    EXPECT_EQ(std::memcmp(writerId.data(), Orvantide::IXmlWriter::iid, 16), 0);
    const FUID handlerId(0x8BC2E9B8, 0x99104B12, 0xAB3540EA, 0x0F9DD7E1);
    EXPECT_EQ(std::memcmp(handlerId.data(), Orvantide::INewXmlHandler::iid, 16), 0);

    for (const auto* iid : {&Orvantide::IXmlReader::iid, &Orvantide::IXmlWriter::iid}) {
        auto object = Orvantide::IPtr<Orvantide::FUnknown>::adopt(createHostClassObject(*iid));
        ASSERT_TRUE(object);
        void* asked = nullptr;
        ASSERT_EQ(object->queryInterface(*iid, &asked), Orvantide::kResultOk);
        static_cast<Orvantide::FUnknown*>(asked)->release();
    }
}

}  // namespace xmlparser_test
