#pragma once

#include <cstdint>

#include "foundation/object/funknown.h"

namespace Orvantide {

class IBStream;
class ITextSink;
class IXmlReader;

// Receives the events of an IXmlReader. Results are ignored.
class INewXmlHandler : public FUnknown {
public:
    // attributes: alternating names and values, ended by null.
    virtual tresult startElement(IXmlReader* reader, const char* name, const char** attributes) = 0;
    virtual tresult endElement(IXmlReader* reader, const char* name) = 0;
    // Not NUL-terminated.
    virtual tresult characterData(IXmlReader* reader, const char* text, int32_t length) = 0;
    virtual tresult comment(IXmlReader* reader, const char* text) = 0;

    static const TUID iid; // 8BC2E9B8 99104B12 AB3540EA 0F9DD7E1
};

// A conforming XML reader for components, reporting to an INewXmlHandler.
class IXmlReader : public FUnknown {
public:
    // Releases the handler held so far and keeps the new one (or none) with a reference; 0.
    virtual tresult setHandler(INewXmlHandler* handler) = 0;
    // Reads the stream to the end of the document; a document followed by other bytes leaves the
    // stream right after it. False on an error.
    virtual bool parse(IBStream* stream) = 0;
    virtual void stop() = 0;
    virtual void suspend() = 0;
    // Continues a suspended parse, then reads on from the stream.
    virtual bool resume(IBStream* stream) = 0;
    // Forgets the document and the encoding; true.
    virtual bool reset(const char* encoding) = 0;
    // False while a parse is running or suspended.
    virtual bool setEncoding(const char* encoding) = 0;
    // Passes "Xml Error: <message> \r\n Line: <n>" to the receiver; false when
    // there is no error to tell.
    virtual bool getErrorText(ITextSink* receiver) = 0;

    static const TUID iid; // F36C8ED3 96534BCC B627E1B8 4951078F
};

} // namespace Orvantide
