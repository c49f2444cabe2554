#include "foundation/xml/fxmlparser2.h"

#include <cstdio>
#include <cstring>

#include <expat.h>

#include "foundation/object/cmclassinfo.h"
#include "foundation/object/cminterfaces.h"
#include "foundation/object/fhostclasses.h"
#include "foundation/object/itextsink.h"
#include "foundation/stream/ibstream.h"

CM_REGISTER_CLASS(FXmlParser2, 1)

namespace Orvantide {
// 8BC2E9B8 99104B12 AB3540EA 0F9DD7E1 in identifier byte order.
const TUID INewXmlHandler::iid = {0xB8, 0xE9, 0xC2, 0x8B, 0x10, 0x99, 0x12, 0x4B,
                                  0xAB, 0x35, 0x40, 0xEA, 0x0F, 0x9D, 0xD7, 0xE1};
// F36C8ED3 96534BCC B627E1B8 4951078F in identifier byte order.
const TUID IXmlReader::iid = {0xD3, 0x8E, 0x6C, 0xF3, 0x53, 0x96, 0xCC, 0x4B,
                              0xB6, 0x27, 0xE1, 0xB8, 0x49, 0x51, 0x07, 0x8F};
} // namespace Orvantide

namespace {

Orvantide::FUnknown* createXmlReader()
{
    return static_cast<Orvantide::IXmlReader*>(new FXmlParser2);
}

void registerXmlReader()
{
    (void)registerHostClass(FUID(0xF36C8ED3, 0x96534BCC, 0xB627E1B8, 0x4951078F), &createXmlReader);
}

[[maybe_unused]] const int32_t s_xmlReaderRegistration = registerStartupFunction(0, &registerXmlReader);

} // namespace

FXmlParser2::FXmlParser2(Orvantide::INewXmlHandler* handler, const char* encoding)
    : m_handler(handler)
{
    if (m_handler)
        m_handler->addRef();
    m_parser = XML_ParserCreate(encoding);
    installHandlers();
}

FXmlParser2::~FXmlParser2()
{
    if (m_parser)
        XML_ParserFree(m_parser);
    if (m_handler)
        m_handler->release();
}

void FXmlParser2::installHandlers()
{
    if (m_parser == nullptr)
        return;
    XML_SetUserData(m_parser, this);
    XML_SetElementHandler(m_parser, &FXmlParser2::onStartElement, &FXmlParser2::onEndElement);
    XML_SetCharacterDataHandler(m_parser, &FXmlParser2::onCharacterData);
    XML_SetCommentHandler(m_parser, &FXmlParser2::onComment);
    m_started = false;
}

Orvantide::tresult FXmlParser2::queryInterface(const Orvantide::TUID iid, void** obj)
{
    auto* reader = static_cast<Orvantide::IXmlReader*>(this);
    if (Orvantide::offerInterface(iid, obj, this,
                                  {{Orvantide::IXmlReader::iid, reader}, {Orvantide::FUnknown::iid, reader}}))
        return Orvantide::kResultOk;
    return CmObject::queryInterface(iid, obj);
}

Orvantide::tresult FXmlParser2::setHandler(Orvantide::INewXmlHandler* handler)
{
    if (handler)
        handler->addRef();
    if (m_handler)
        m_handler->release();
    m_handler = handler;
    return Orvantide::kResultOk;
}

bool FXmlParser2::parse(Orvantide::IBStream* stream)
{
    if (m_parser == nullptr || stream == nullptr)
        return false;
    if (!m_started) {
        // Expat counts bytes from the first it was given; the stream need not start there.
        m_started = true;
        m_streamBase = 0;
        if (stream->tell(&m_streamBase) != Orvantide::kResultOk || m_streamBase < 0)
            m_streamBase = 0;
    }
    for (;;) {
        void* buffer = XML_GetBuffer(m_parser, kReadSize);
        if (buffer == nullptr)
            return false;
        int32_t count = 0;
        const Orvantide::tresult result = stream->read(buffer, kReadSize, &count);
        // A short read at the end answers "false" together with the bytes it did read.
        if ((result != Orvantide::kResultOk && result != Orvantide::kResultFalse) || count < 0)
            count = 0;
        if (count > kReadSize)
            count = kReadSize;
        const XML_Status status = XML_ParseBuffer(m_parser, count, count == 0);
        if (status == XML_STATUS_ERROR) {
            if (XML_GetErrorCode(m_parser) != XML_ERROR_JUNK_AFTER_DOC_ELEMENT)
                return false;
            // The document is complete and other data follows: leave the stream right behind it.
            const XML_Index index = XML_GetCurrentByteIndex(m_parser);
            if (index > 0)
                (void)stream->seek(m_streamBase + index, 0, nullptr);
            return true;
        }
        if (status == XML_STATUS_SUSPENDED || count == 0)
            return true;
    }
}

void FXmlParser2::stop()
{
    if (m_parser)
        (void)XML_StopParser(m_parser, XML_FALSE);
}

void FXmlParser2::suspend()
{
    if (m_parser)
        (void)XML_StopParser(m_parser, XML_TRUE);
}

bool FXmlParser2::resume(Orvantide::IBStream* stream)
{
    if (m_parser == nullptr)
        return false;
    const XML_Status status = XML_ResumeParser(m_parser);
    if (status == XML_STATUS_ERROR)
        return false;
    if (status == XML_STATUS_SUSPENDED)
        return true;
    // Suspended within the final block: the document is already complete.
    XML_ParsingStatus parsing;
    XML_GetParsingStatus(m_parser, &parsing);
    if (parsing.parsing == XML_FINISHED)
        return true;
    return parse(stream);
}

bool FXmlParser2::reset(const char* encoding)
{
    if (m_parser == nullptr)
        return false;
    (void)XML_ParserReset(m_parser, encoding);
    installHandlers();
    return true;
}

bool FXmlParser2::setEncoding(const char* encoding)
{
    return m_parser && XML_SetEncoding(m_parser, encoding) == XML_STATUS_OK;
}

bool FXmlParser2::getErrorText(Orvantide::ITextSink* receiver)
{
    if (m_parser == nullptr || receiver == nullptr)
        return false;
    const XML_Error code = XML_GetErrorCode(m_parser);
    if (code < 1 || code > 40)
        return false;
    const char* message = XML_ErrorString(code);
    if (message == nullptr)
        return false;
    char text[512];
    std::snprintf(text, sizeof text, "Xml Error: %s \r\n Line: %lld", message,
                  static_cast<long long>(XML_GetCurrentLineNumber(m_parser)));
    (void)receiver->setText(text);
    return true;
}

void FXmlParser2::onStartElement(void* self, const char* name, const char** attributes)
{
    auto* parser = static_cast<FXmlParser2*>(self);
    if (parser->m_handler)
        (void)parser->m_handler->startElement(parser, name, attributes);
}

void FXmlParser2::onEndElement(void* self, const char* name)
{
    auto* parser = static_cast<FXmlParser2*>(self);
    if (parser->m_handler)
        (void)parser->m_handler->endElement(parser, name);
}

void FXmlParser2::onCharacterData(void* self, const char* text, int length)
{
    auto* parser = static_cast<FXmlParser2*>(self);
    if (parser->m_handler)
        (void)parser->m_handler->characterData(parser, text, length);
}

void FXmlParser2::onComment(void* self, const char* text)
{
    auto* parser = static_cast<FXmlParser2*>(self);
    if (parser->m_handler)
        (void)parser->m_handler->comment(parser, text);
}
