#include "foundation/xml/fxmlwriter.h"

#include <array>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "foundation/object/cmarray.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/object/cminterfaces.h"
#include "foundation/object/fhostclasses.h"
#include "foundation/stream/fstream.h"
#include "foundation/text/fbytebuffer.h"
#include "foundation/xml/fxmlattribute.h"
#include "foundation/xml/xmlentities.h"

CM_REGISTER_CLASS(FXmlWriter, 1)

namespace Orvantide {
// B17ED555 CA824F33 AF3AE93C 6B7260B7 in identifier byte order.
const TUID IXmlWriter::iid = {0x55, 0xD5, 0x7E, 0xB1, 0x82, 0xCA, 0x33, 0x4F,
                              0xAF, 0x3A, 0xE9, 0x3C, 0x6B, 0x72, 0x60, 0xB7};
} // namespace Orvantide

namespace {

Orvantide::FUnknown* createXmlWriter()
{
    return static_cast<Orvantide::IXmlWriter*>(new FXmlWriter(nullptr, FXmlWriter::kXmlWriterEscape));
}

void registerXmlWriter()
{
    (void)registerHostClass(FUID(0xB17ED555, 0xCA824F33, 0xAF3AE93C, 0x6B7260B7), &createXmlWriter);
}

[[maybe_unused]] const int32_t s_xmlWriterRegistration = registerStartupFunction(0, &registerXmlWriter);

// The row written for each byte: the first row of the table with the escape flag, -1 for none.
const std::array<int16_t, 256>& escapeRows()
{
    static const std::array<int16_t, 256> rows = [] {
        std::array<int16_t, 256> r{};
        r.fill(-1);
        for (int32_t i = kXmlEntityCount - 1; i >= 0; --i) {
            if (xmlEntityTable[i].escapeOnWrite)
                r[xmlEntityTable[i].character] = static_cast<int16_t>(i);
        }
        return r;
    }();
    return rows;
}

} // namespace

void escapeXmlText(std::string& out, const char* text, int32_t length)
{
    if (text == nullptr)
        return;
    const size_t n = length < 0 ? std::strlen(text) : static_cast<size_t>(length);
    const auto& rows = escapeRows();
    size_t runStart = 0;
    for (size_t i = 0; i < n; ++i) {
        const uint8_t c = static_cast<uint8_t>(text[i]);
        const int16_t row = rows[c];
        if (row < 0 && c < 0x80)
            continue;
        out.append(text + runStart, i - runStart);
        runStart = i + 1;
        if (row >= 0) {
            out += '&';
            out += xmlEntityTable[row].name;
            out += ';';
        } else {
            char reference[8];
            const int written = std::snprintf(reference, sizeof reference, "&#x%x;", c);
            out.append(reference, static_cast<size_t>(written));
        }
    }
    out.append(text + runStart, n - runStart);
}

bool escapeXmlText(FByteBuffer& buffer, const char* text)
{
    if (text == nullptr || *text == 0)
        return true;
    std::string escaped;
    escapeXmlText(escaped, text);
    return buffer.append(escaped.data(), static_cast<uint32_t>(escaped.size()));
}

FXmlWriter::FXmlWriter(FStream* stream, int32_t options)
    : m_options(options)
{
    holdStream(stream);
}

FXmlWriter::FXmlWriter(const FXmlWriter& other)
    : CmObject(other), Orvantide::IXmlWriter(other), m_elements(other.m_elements), m_options(other.m_options)
{
    holdStream(other.m_stream);
}

FXmlWriter::~FXmlWriter()
{
    holdStream(nullptr);
}

void FXmlWriter::holdStream(FStream* stream)
{
    if (stream)
        stream->addReference();
    if (m_stream)
        m_stream->releaseReference();
    m_stream = stream;
}

Orvantide::tresult FXmlWriter::queryInterface(const Orvantide::TUID iid, void** obj)
{
    auto* writer = static_cast<Orvantide::IXmlWriter*>(this);
    if (Orvantide::offerInterface(iid, obj, this,
                                  {{Orvantide::IXmlWriter::iid, writer}, {Orvantide::FUnknown::iid, writer}}))
        return Orvantide::kResultOk;
    return CmObject::queryInterface(iid, obj);
}

bool FXmlWriter::writeLine(const char* text, int32_t depth)
{
    if (text == nullptr || *text == 0)
        return true;
    if (m_stream == nullptr)
        return false;
    // One write per line: the same bytes as tab by tab, text, CR, LF.
    m_out.assign(static_cast<size_t>(depth > 0 ? depth : 0), '\t');
    m_out += text;
    m_out += "\r\n";
    const int64_t size = static_cast<int64_t>(m_out.size());
    return m_stream->write(m_out.data(), size) == size;
}

bool FXmlWriter::startElement(const char* name, const CmContainer* attributes, bool isEmpty)
{
    if (name == nullptr || *name == 0)
        return false;
    m_line.assign(1, '<');
    m_line += name;
    if (attributes) {
        const auto iterator = attributes->newIterator();
        while (iterator && !iterator->isDone()) {
            const FXmlAttribute* attribute = castTo<FXmlAttribute>(iterator->next());
            if (attribute == nullptr)
                continue;
            if ((m_options & kXmlWriterSkipEmpty) && attribute->getValueLength() == 0)
                continue;
            m_line += ' ';
            m_line.append(attribute->getName(), static_cast<size_t>(attribute->getNameLength()));
            m_line += "=\"";
            if (m_options & kXmlWriterEscape)
                escapeXmlText(m_line, attribute->getValue(), attribute->getValueLength());
            else
                m_line.append(attribute->getValue(), static_cast<size_t>(attribute->getValueLength()));
            m_line += '"';
        }
    }
    const int32_t depth = getOpenElementCount();
    if (isEmpty) {
        m_line += "/>";
    } else {
        m_line += '>';
        m_elements.emplace_back(name);
    }
    return writeLine(m_line.c_str(), depth);
}

bool FXmlWriter::writeComment(const char* text)
{
    if (text == nullptr)
        return true;
    const char* begin = text;
    const char* end = text + std::strlen(text);
    while (begin < end && std::isspace(static_cast<unsigned char>(*begin)))
        ++begin;
    while (end > begin && std::isspace(static_cast<unsigned char>(end[-1])))
        --end;
    if (begin == end)
        return true;
    m_line.assign("<!-- ");
    m_line.append(begin, static_cast<size_t>(end - begin));
    m_line += " -->";
    return writeLine(m_line.c_str(), getOpenElementCount());
}

Orvantide::tresult FXmlWriter::setStream(Orvantide::FUnknown* stream)
{
    FStream* target = nullptr;
    if (stream) {
        void* object = nullptr;
        if (stream->queryInterface(CmObject::cmObjectIid, &object) == Orvantide::kResultOk)
            target = castTo<FStream>(static_cast<CmObject*>(object));
    }
    holdStream(target);
    return Orvantide::kResultOk;
}

Orvantide::tresult FXmlWriter::startElement(const char* name, int32_t count, const char* const* names,
                                            const char* const* values, bool isEmpty)
{
    if (count > 0 && (names == nullptr || values == nullptr))
        return Orvantide::kResultFalse;
    CmArray list(count > 0 ? count : 0, 10);
    (void)list.setOwnership(CmContainer::kOwned);
    for (int32_t i = 0; i < count; ++i) {
        auto* attribute = new FXmlAttribute(names[i], values[i]);
        if (!list.add(attribute)) {
            attribute->releaseReference();
            return Orvantide::kResultFalse;
        }
    }
    return startElement(name, &list, isEmpty) ? Orvantide::kResultOk : Orvantide::kResultFalse;
}

Orvantide::tresult FXmlWriter::endElement(const char* name)
{
    if (name == nullptr || m_elements.empty() || m_elements.back() != name)
        return Orvantide::kResultFalse;
    // The name may be the stack's own text: build the line before popping.
    m_line.assign("</");
    m_line += name;
    m_line += '>';
    m_elements.pop_back();
    return writeLine(m_line.c_str(), getOpenElementCount()) ? Orvantide::kResultOk : Orvantide::kResultFalse;
}

Orvantide::tresult FXmlWriter::writeText(const char* text, int32_t length)
{
    if (text == nullptr || length <= 0)
        return Orvantide::kResultFalse;
    const int32_t depth = getOpenElementCount();
    const size_t size = static_cast<size_t>(length);
    size_t start = 0;
    for (;;) {
        const void* lf = std::memchr(text + start, '\n', size - start);
        const size_t stop = lf ? static_cast<size_t>(static_cast<const char*>(lf) - text) : size;
        const std::string line(text + start, stop - start);
        if (!writeLine(line.c_str(), depth))
            return Orvantide::kResultFalse;
        if (stop == size)
            return Orvantide::kResultOk;
        start = stop + 1;
    }
}
