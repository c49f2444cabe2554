#pragma once

#include <cstdint>

#include "foundation/object/cmobject.h"

// The file-type record: description, four-character Mac type, DOS and Unix extensions and two MIME
// types. The texts are static texts that the record only points to; absent values are null (Mac
// type 0). Records are made once and live until exit; every stream carries one describing its
// content, empty until set. Plain value, no locking.
class FFileType : public CmObject {
    CM_DECLARE_CLASS(FFileType, CmObject)
public:
    FFileType() = default;
    // The Mac type is given as its four characters ("TEXT"); null or a shorter text gives 0.
    FFileType(const char* description, const char* macType, const char* dosExtension,
              const char* unixExtension, const char* mimeType, const char* alternativeMimeType);
    FFileType(const FFileType&) = default;
    FFileType& operator=(const FFileType&) = default;

    const char* getDescription() const { return m_description; }
    // The four characters packed first character highest.
    uint32_t getMacType() const { return m_macType; }
    const char* getDosExtension() const { return m_dosExtension; }
    const char* getUnixExtension() const { return m_unixExtension; }
    const char* getMimeType() const { return m_mimeType; }
    const char* getAlternativeMimeType() const { return m_alternativeMimeType; }

    static uint32_t makeMacType(const char* fourCharacters);

private:
    const char* m_description = nullptr;
    uint32_t m_macType = 0;
    const char* m_dosExtension = nullptr;
    const char* m_unixExtension = nullptr;
    const char* m_mimeType = nullptr;
    const char* m_alternativeMimeType = nullptr;
};
