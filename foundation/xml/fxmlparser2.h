#pragma once

#include <cstdint>

#include "foundation/object/cmobject.h"
#include "foundation/xml/ixmlreader.h"

struct XML_ParserStruct;

// The conforming XML reader offered to components (over Expat); the program's own code reads XML with
// FXmlParser. Names reach the handler as written, prefixes included (no namespace processing).
// One thread at a time.
class FXmlParser2 : public CmObject, public Orvantide::IXmlReader {
    CM_DECLARE_CLASS(FXmlParser2, CmObject)
public:
    static constexpr int32_t kReadSize = 32768;

    // Holds a reference on the handler when one is given. A null encoding lets the document decide.
    explicit FXmlParser2(Orvantide::INewXmlHandler* handler = nullptr, const char* encoding = nullptr);
    FXmlParser2(const FXmlParser2&) = delete;
    FXmlParser2& operator=(const FXmlParser2&) = delete;
    ~FXmlParser2() override;

    Orvantide::tresult queryInterface(const Orvantide::TUID iid, void** obj) override;
    uint32_t addRef() override { return CmObject::addRef(); }
    uint32_t release() override { return CmObject::release(); }

    Orvantide::tresult setHandler(Orvantide::INewXmlHandler* handler) override;
    bool parse(Orvantide::IBStream* stream) override;
    void stop() override;
    void suspend() override;
    bool resume(Orvantide::IBStream* stream) override;
    bool reset(const char* encoding) override;
    bool setEncoding(const char* encoding) override;
    bool getErrorText(Orvantide::ITextSink* receiver) override;

    Orvantide::INewXmlHandler* getHandler() const { return m_handler; }

private:
    void installHandlers();

    static void onStartElement(void* self, const char* name, const char** attributes);
    static void onEndElement(void* self, const char* name);
    static void onCharacterData(void* self, const char* text, int length);
    static void onComment(void* self, const char* text);

    XML_ParserStruct* m_parser = nullptr;
    Orvantide::INewXmlHandler* m_handler = nullptr;
    bool m_started = false;     // bytes were given to Expat since its creation or reset
    int64_t m_streamBase = 0;   // stream position of Expat's byte 0
};
