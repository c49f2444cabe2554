#include "foundation/util/uclipboard.h"

#include <cstring>
#include <string>

#include "foundation/object/cmclassinfo.h"
#include "foundation/object/cmstring.h"
#include "foundation/stream/ffiletype.h"
#include "foundation/stream/fmemorystream.h"
#include "foundation/text/iobjectexporter.h"
#include "platform/clipboard.h"
#include "platform/codepage.h"

// Made only as the one instance; the record gives it its name.
CM_REGISTER_ABSTRACT_CLASS(UClipboard, 0)

namespace {

const char* formatOf(ClipboardKind kind)
{
    switch (kind) {
    case ClipboardKind::PlainText:
        return platform::kClipboardText;
    case ClipboardKind::RichText:
        return platform::kClipboardRichText;
    case ClipboardKind::Bitmap:
        break;
    }
    return nullptr;
}

// The program's 8-bit text as the system clipboard holds it. Rich text keeps its bytes: it names its
// own code page, and it stays inside the program.
bool toSystemText(ClipboardKind kind, const char* text, size_t length, std::string& out)
{
    if (kind == ClipboardKind::RichText) {
        out.assign(text, length);
        return true;
    }
    return platform::ansiToUtf8(std::string_view(text, length), out);
}

} // namespace

UClipboard& UClipboard::instance()
{
    static UClipboard s_clipboard;
    return s_clipboard;
}

const FFileType& UClipboard::textFileType()
{
    static const FFileType s_textFile("Text File", "TEXT", "txt", "txt", "text/plain", nullptr);
    return s_textFile;
}

void UClipboard::clear()
{
    (void)platform::clipboard().clear();
    UDataPackage::clear();
}

bool UClipboard::add(CmObject* object)
{
    if (!object)
        return false;
    IObjectExporter* exporter = getObjectExporter();
    if (exporter && exporter->canExport(object, textFileType())) {
        auto* stream = new FMemoryStream;
        stream->setFileType(textFileType());
        if (exporter->exportToStream(object, *stream) && stream->isValid()) {
            platform::ClipboardBackend& system = platform::clipboard();
            (void)system.clear();
            if (stream->getSize() > 0) {
                // The system's text ends at the first zero byte, as a terminated text would.
                const char* bytes = reinterpret_cast<const char*>(stream->getData());
                const size_t size = static_cast<size_t>(stream->getSize());
                const void* zero = std::memchr(bytes, 0, size);
                const size_t length = zero ? static_cast<size_t>(static_cast<const char*>(zero) - bytes) : size;
                std::string text;
                if (toSystemText(ClipboardKind::PlainText, bytes, length, text))
                    (void)system.setData(platform::kClipboardText, text);
            }
        }
        stream->release();
    }
    return UDataPackage::add(object);
}

bool putClipboard(CmObject* object, ClipboardKind kind)
{
    const char* format = formatOf(kind);
    if (!format || !object || !object->isA(CmString::kClassName))
        return false;
    const auto* string = static_cast<const CmString*>(object);
    const char* text = string->getText();
    std::string bytes;
    if (!toSystemText(kind, text ? text : "", text ? std::strlen(text) : 0, bytes))
        return false;
    return platform::clipboard().setData(format, bytes);
}

bool hasClipboardFormat(ClipboardKind kind)
{
    const char* format = formatOf(kind);
    return format && platform::clipboard().hasData(format);
}

Orvantide::IPtr<CmString> getClipboardText(ClipboardKind kind)
{
    const char* format = formatOf(kind);
    std::string bytes;
    if (!format || !platform::clipboard().getData(format, bytes))
        return nullptr;
    // Other programs' text may carry a zero byte; the program's texts end there.
    bytes.resize(std::strlen(bytes.c_str()));
    std::string text;
    if (kind == ClipboardKind::RichText)
        text = bytes;
    else if (!platform::utf8ToAnsi(bytes, text))
        return nullptr;
    return Orvantide::IPtr<CmString>::adopt(new CmString(text.c_str()));
}
