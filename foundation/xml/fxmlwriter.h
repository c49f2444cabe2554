#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/object/cmobject.h"
#include "foundation/xml/ixmlwriter.h"

class CmContainer;
class FByteBuffer;
class FStream;

// Writes XML as lines to an FStream: one line per start tag, end tag, comment or text line, indented
// by one tab per open element and ended by CR LF. No XML declaration: a caller that wants one writes
// it as a line of its own. Components get one through Orvantide::IXmlWriter.
// Owned by one thread at a time.
class FXmlWriter : public CmObject, public Orvantide::IXmlWriter {
    CM_DECLARE_CLASS(FXmlWriter, CmObject)
public:
    enum Options : int32_t {
        kXmlWriterSkipEmpty = 1, // attributes with an empty value are left out
        kXmlWriterEscape = 2,    // attribute values go through escapeXmlText
    };

    // Holds a reference on the stream.
    explicit FXmlWriter(FStream* stream = nullptr, int32_t options = kXmlWriterEscape);
    FXmlWriter(const FXmlWriter& other);
    ~FXmlWriter() override;

    Orvantide::tresult queryInterface(const Orvantide::TUID iid, void** obj) override;
    uint32_t addRef() override { return CmObject::addRef(); }
    uint32_t release() override { return CmObject::release(); }

    FStream* getStream() const { return m_stream; }
    int32_t getOptions() const { return m_options; }
    void setOptions(int32_t options) { m_options = options; }
    int32_t getOpenElementCount() const { return static_cast<int32_t>(m_elements.size()); }

    // Depth tabs, the text, CR LF. An empty text writes nothing and succeeds. False when a write
    // failed (the stream may then hold part of the line).
    [[nodiscard]] virtual bool writeLine(const char* text, int32_t depth);
    // `attributes` holds FXmlAttribute objects (other entries are skipped). A non-empty element is
    // pushed and must be closed with endElement. Names are written as they are; values are escaped
    // with kXmlWriterEscape.
    [[nodiscard]] bool startElement(const char* name, const CmContainer* attributes, bool isEmpty);
    // "<!-- text -->" with the text trimmed; nothing for a blank text. True unless the write failed.
    bool writeComment(const char* text);

    // Orvantide::IXmlWriter
    Orvantide::tresult setStream(Orvantide::FUnknown* stream) override;
    Orvantide::tresult startElement(const char* name, int32_t count, const char* const* names,
                                    const char* const* values, bool isEmpty) override;
    Orvantide::tresult endElement(const char* name) override;
    Orvantide::tresult writeText(const char* text, int32_t length) override;

private:
    void holdStream(FStream* stream);

    FStream* m_stream = nullptr;
    std::vector<std::string> m_elements; // open element names, innermost last
    int32_t m_options = kXmlWriterEscape;
    std::string m_line; // reused storage of the line being built
    std::string m_out;  // reused storage of the line being written
};

// Appends the text to the buffer with the characters that xmlEntityTable marks as escaped given as
// named references, and other bytes from 0x80 as "&#x..;". Nothing for an empty or null text.
// False when the buffer could not grow (what was appended before stays).
[[nodiscard]] bool escapeXmlText(FByteBuffer& buffer, const char* text);
// The same, appending to a std::string; length < 0 means up to the NUL.
void escapeXmlText(std::string& out, const char* text, int32_t length = -1);
