#include "files/image/ugraphicfilehandler.h"

#include "foundation/object/cmclassinfo.h"

CM_REGISTER_ABSTRACT_CLASS(UGraphicFileHandler, 0)

bool UGraphicFileHandler::writeBitmap(const UDIBitmap& bitmap, FStream& stream, int32_t flags)
{
    (void)bitmap;
    (void)stream;
    (void)flags;
    return reportError("This file type cannot be written!");
}

bool UGraphicFileHandler::reportError(const char* message)
{
    m_errorText = message;
    return false;
}
