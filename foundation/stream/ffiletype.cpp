#include "foundation/stream/ffiletype.h"

#include "foundation/object/cmclassinfo.h"

CM_REGISTER_CLASS(FFileType, 0)

FFileType::FFileType(const char* description, const char* macType, const char* dosExtension,
                     const char* unixExtension, const char* mimeType, const char* alternativeMimeType)
    : m_description(description), m_macType(makeMacType(macType)), m_dosExtension(dosExtension),
      m_unixExtension(unixExtension), m_mimeType(mimeType), m_alternativeMimeType(alternativeMimeType)
{
}

uint32_t FFileType::makeMacType(const char* fourCharacters)
{
    if (!fourCharacters)
        return 0;
    uint32_t code = 0;
    for (int i = 0; i < 4; ++i) {
        if (fourCharacters[i] == 0)
            return 0;
        code = (code << 8) | static_cast<uint8_t>(fourCharacters[i]);
    }
    return code;
}
