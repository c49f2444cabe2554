#pragma once

#include <cstdint>

#include "foundation/object/cmobject.h"
#include "foundation/object/fstring.h"

class FStream;
class UDIBitmap;
class UGraphicFormat;

// Reads and writes one kind of picture file. A handler is registered once for its file type
// (ugraphicfilehandlerregistry.h) and lives as long as the registry. Failing operations answer false
// and leave the reason in the error text, which keeps the last message until the next error.
// The user-interface thread, or one thread at a time.
class UGraphicFileHandler : public CmObject {
    CM_DECLARE_CLASS(UGraphicFileHandler, CmObject)
public:
    // Flag of readBitmap: describe the picture in the format record, read no pixels.
    static constexpr int32_t kFormatOnly = 1;

    UGraphicFileHandler() = default;
    UGraphicFileHandler(const UGraphicFileHandler&) = default;
    ~UGraphicFileHandler() override = default;

    // Reads the picture at the stream's position into the bitmap. The depth asked for is a hint a
    // handler may ignore. A format record, when given, receives the picture's description.
    [[nodiscard]] virtual bool readBitmap(UDIBitmap& bitmap, FStream& stream, int32_t depth, int32_t flags,
                                          UGraphicFormat* format) = 0;
    virtual bool canWrite() const { return false; }
    [[nodiscard]] virtual bool writeBitmap(const UDIBitmap& bitmap, FStream& stream, int32_t flags);
    // Empty when there was no error.
    virtual const FString& getErrorText() const { return m_errorText; }

protected:
    // Keeps the message; answers false so that callers can return it.
    bool reportError(const char* message);

    FString m_errorText;
};
