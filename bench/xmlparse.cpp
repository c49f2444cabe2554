// The program's own XML parser against Expat on the same bytes in the same run, with pugixml (a
// non-validating in-place parser) as the upper anchor; and the XML writer's output rate.
#include <benchmark/benchmark.h>

#include <expat.h>
#include <pugixml.hpp>

#include <cstdio>
#include <cstdlib>
#include <vector>
#include <string>

#include "foundation/object/cmarray.h"
#include "foundation/object/cmcontainer.h"
#include "foundation/stream/fmemorystream.h"
#include "foundation/xml/fxmlattribute.h"
#include "foundation/xml/fxmlparser.h"
#include "foundation/xml/fxmlwriter.h"

namespace xmlparse {

namespace {

// A settings file as the attribute archive writes it: objects holding typed values and lists,
// three-space indentation, CR LF line ends.
const std::string& settingsDocument()
{
    static const std::string document = [] {
        std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<Settings>\r\n";
        char line[256];
        for (int32_t i = 0; out.size() < 20u * 1024 * 1024; ++i) {
            std::snprintf(line, sizeof line, "   <obj class=\"UPreset\" ID=\"%d\">\r\n", i);
            out += line;
            std::snprintf(line, sizeof line, "      <int name=\"Index\" value=\"%d\"/>\r\n", i * 7);
            out += line;
            std::snprintf(line, sizeof line, "      <float name=\"Gain\" value=\"%.17g\"/>\r\n", i * 0.001);
            out += line;
            out += "      <string name=\"Name\" value=\"Preset &amp; &quot;Bank&quot; A\"/>\r\n";
            out += "      <list name=\"Slots\" type=\"obj\">\r\n";
            for (int32_t j = 0; j < 3; ++j) {
                std::snprintf(line, sizeof line,
                              "         <obj class=\"USlot\" ID=\"%d\">\r\n"
                              "            <int name=\"Active\" value=\"%d\"/>\r\n"
                              "         </obj>\r\n",
                              i * 4 + j, j & 1);
                out += line;
            }
            out += "      </list>\r\n   </obj>\r\n";
        }
        out += "</Settings>\r\n";
        return out;
    }();
    return document;
}

// pugixml's memory, handed out from one block that is warmed once and reused by every pass: freed
// pages would otherwise go back to the system and come back as fresh ones.
struct PugiArena {
    std::vector<char> block;
    size_t used = 0;
    static PugiArena& instance()
    {
        static PugiArena arena;
        return arena;
    }
    static void* allocate(size_t size)
    {
        PugiArena& a = instance();
        const size_t start = (a.used + 15) & ~size_t(15);
        if (start + size > a.block.size())
            return nullptr;
        a.used = start + size;
        return a.block.data() + start;
    }
    static void deallocate(void*) {}
};

// Installs the arena for one benchmark and warms it.
class PugiArenaScope {
public:
    PugiArenaScope()
    {
        PugiArena& a = PugiArena::instance();
        if (a.block.empty())
            a.block.assign(size_t(512) << 20, 1);
        a.used = 0;
        pugi::set_memory_management_functions(&PugiArena::allocate, &PugiArena::deallocate);
    }
    ~PugiArenaScope() { pugi::set_memory_management_functions(std::malloc, std::free); }
    void reset() { PugiArena::instance().used = 0; }
};

class CountingParser : public FXmlParser {
public:
    using FXmlParser::FXmlParser;
    int64_t elements = 0;
    int64_t attributeBytes = 0;

protected:
    bool startElement(const char*, CmContainer& attributes, bool, void*) override
    {
        ++elements;
        for (int32_t i = 0; i < attributes.count(); ++i)
            attributeBytes += static_cast<FXmlAttribute*>(attributes.at(i))->getValueLength();
        return true;
    }
};

void BM_XmlParse_ours(benchmark::State& state)
{
    const std::string& document = settingsDocument();
    int64_t elements = 0;
    for (auto _ : state) {
        auto stream = Orvantide::IPtr<FMemoryStream>::adopt(new FMemoryStream);
        stream->constructOnMemory(const_cast<char*>(document.data()), static_cast<int32_t>(document.size()));
        CountingParser parser(stream.get());
        if (!parser.parse(nullptr))
            state.SkipWithError(parser.getErrorText());
        elements = parser.elements;
        benchmark::DoNotOptimize(parser.attributeBytes);
    }
    state.counters["elements"] = static_cast<double>(elements);
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(document.size()));
}

struct ExpatCounts {
    int64_t elements = 0;
    int64_t attributeBytes = 0;
};

void BM_XmlParse_expat(benchmark::State& state)
{
    const std::string& document = settingsDocument();
    int64_t elements = 0;
    // One parser reset per pass keeps its buffers warm, as ours and pugixml keep theirs.
    XML_Parser parser = XML_ParserCreate(nullptr);
    for (auto _ : state) {
        (void)XML_ParserReset(parser, nullptr);
        ExpatCounts counts;
        XML_SetUserData(parser, &counts);
        XML_SetElementHandler(
            parser,
            [](void* data, const char*, const char** attributes) {
                auto* c = static_cast<ExpatCounts*>(data);
                ++c->elements;
                for (int32_t i = 1; attributes[i - 1]; i += 2)
                    c->attributeBytes += static_cast<int64_t>(std::char_traits<char>::length(attributes[i]));
            },
            [](void*, const char*) {});
        // Blocks of 32 KB, as a stream reader feeds it.
        const size_t block = 32768;
        for (size_t offset = 0; offset < document.size(); offset += block) {
            const size_t n = std::min(block, document.size() - offset);
            if (XML_Parse(parser, document.data() + offset, static_cast<int>(n), 0) == XML_STATUS_ERROR)
                state.SkipWithError("expat error");
        }
        (void)XML_Parse(parser, nullptr, 0, 1);
        elements = counts.elements;
        benchmark::DoNotOptimize(counts.attributeBytes);
    }
    XML_ParserFree(parser);
    state.counters["elements"] = static_cast<double>(elements);
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(document.size()));
}

void BM_XmlParse_pugixml(benchmark::State& state)
{
    const std::string& document = settingsDocument();
    // Parsed in place in a buffer and a document that live across passes: a fresh 20 MB copy per
    // pass would measure page faults, not the parser. Restoring the bytes is not timed.
    std::string buffer = document;
    PugiArenaScope arena;
    for (auto _ : state) {
        state.PauseTiming();
        buffer.assign(document);
        arena.reset();
        state.ResumeTiming();
        pugi::xml_document doc;
        const auto result = doc.load_buffer_inplace(buffer.data(), buffer.size());
        if (!result)
            state.SkipWithError(result.description());
        benchmark::DoNotOptimize(doc.first_child());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(document.size()));
}

// Writing the same kind of document: bytes of XML produced per second.
void BM_XmlWrite_ours(benchmark::State& state)
{
    CmArray objAttributes(0, 10), intAttributes(0, 10), stringAttributes(0, 10), listAttributes(0, 10);
    for (CmArray* list : {&objAttributes, &intAttributes, &stringAttributes, &listAttributes})
        (void)list->setOwnership(CmContainer::kOwned);
    auto* classAttribute = new FXmlAttribute("class", "UPreset");
    auto* idAttribute = new FXmlAttribute("ID", "0");
    (void)objAttributes.add(classAttribute);
    (void)objAttributes.add(idAttribute);
    auto* valueAttribute = new FXmlAttribute("value", "0");
    (void)intAttributes.add(new FXmlAttribute("name", "Index"));
    (void)intAttributes.add(valueAttribute);
    (void)stringAttributes.add(new FXmlAttribute("name", "Name"));
    (void)stringAttributes.add(new FXmlAttribute("value", "Preset & \"Bank\" A \xE9"));
    (void)listAttributes.add(new FXmlAttribute("name", "Slots"));
    (void)listAttributes.add(new FXmlAttribute("type", "obj"));

    int64_t bytes = 0;
    char number[32];
    // Every pass writes over the same stream, whose block stays warm.
    auto stream = Orvantide::IPtr<FMemoryStream>::adopt(new FMemoryStream);
    for (auto _ : state) {
        stream->rewind();
        FXmlWriter writer(stream.get(), FXmlWriter::kXmlWriterEscape);
        bool ok = writer.startElement("Settings", nullptr, false);
        for (int32_t i = 0; i < 20000 && ok; ++i) {
            std::snprintf(number, sizeof number, "%d", i);
            idAttribute->setValue(number);
            valueAttribute->setValue(number);
            ok = writer.startElement("obj", &objAttributes, false) && writer.startElement("int", &intAttributes, true) &&
                 writer.startElement("string", &stringAttributes, true) &&
                 writer.startElement("list", &listAttributes, false);
            for (int32_t j = 0; j < 3 && ok; ++j)
                ok = writer.startElement("int", &intAttributes, true);
            ok = ok && writer.endElement("list") == 0 && writer.endElement("obj") == 0;
        }
        ok = ok && writer.endElement("Settings") == 0;
        if (!ok)
            state.SkipWithError("write failed");
        bytes = stream->tell();
    }
    state.SetBytesProcessed(state.iterations() * bytes);
}

// Collects the output in a text that keeps its capacity from pass to pass.
class TextWriter : public pugi::xml_writer {
public:
    void write(const void* data, size_t size) override { text.append(static_cast<const char*>(data), size); }
    std::string text;
};

void BM_XmlWrite_pugixml(benchmark::State& state)
{
    int64_t bytes = 0;
    PugiArenaScope arena;
    TextWriter out;
    for (auto _ : state) {
        arena.reset();
        pugi::xml_document doc;
        out.text.clear();
        auto root = doc.append_child("Settings");
        for (int32_t i = 0; i < 20000; ++i) {
            auto obj = root.append_child("obj");
            obj.append_attribute("class") = "UPreset";
            obj.append_attribute("ID") = i;
            auto n = obj.append_child("int");
            n.append_attribute("name") = "Index";
            n.append_attribute("value") = i;
            auto s = obj.append_child("string");
            s.append_attribute("name") = "Name";
            s.append_attribute("value") = "Preset & \"Bank\" A";
            auto list = obj.append_child("list");
            list.append_attribute("name") = "Slots";
            list.append_attribute("type") = "obj";
            for (int32_t j = 0; j < 3; ++j) {
                auto m = list.append_child("int");
                m.append_attribute("name") = "Index";
                m.append_attribute("value") = i;
            }
        }
        doc.save(out, "\t", pugi::format_default, pugi::encoding_utf8);
        bytes = static_cast<int64_t>(out.text.size());
    }
    state.SetBytesProcessed(state.iterations() * bytes);
}

} // namespace

BENCHMARK(BM_XmlParse_ours)->Name("BM_XmlParse/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_XmlParse_expat)->Name("BM_XmlParse/expat")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_XmlParse_pugixml)->Name("BM_XmlParse/pugixml")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_XmlWrite_ours)->Name("BM_XmlWrite/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_XmlWrite_pugixml)->Name("BM_XmlWrite/pugixml")->Unit(benchmark::kMillisecond);

}  // namespace xmlparse
