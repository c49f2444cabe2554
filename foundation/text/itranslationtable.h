#pragma once

#include <cstdint>

#include "foundation/object/funknown.h"

namespace Orvantide {

// The user-interface translation table as components see it: they translate their texts through it
// and add translation documents of their own. The table is one program-wide object; its references
// count nothing. User-interface thread only.
class ITranslationTable : public FUnknown {
public:
    // Parses a translation document held in memory into the table (it may not declare languages);
    // writes 0 to the out word when one is given. kResultOk, or kResultFalse after the error alert.
    virtual tresult loadTranslations(const char* document, int32_t length, int32_t* outWord) = 0;
    // Not implemented; answers kNotImplemented.
    virtual tresult reserved(void* first, void* second) = 0;
    // The current two-letter code and its terminator into the buffer (at least 3 bytes); nothing
    // for null.
    virtual tresult getLanguage(char* buffer) = 0;
    // The translation of the text into the buffer, at most size - 1 characters, always terminated.
    // kInvalidArgument for a null text or buffer or size 0.
    virtual tresult translate(const char* text, char* buffer, int32_t size) = 0;
    // Looks the text up and forgets the answer.
    virtual tresult touch(const char* text) = 0;
    // Reads the module's data resource of that name as a translation document; the program's own
    // resources for a null module. A module's handle is the address of its resource table (what its
    // "GetModuleResources" answers); a handle of no loaded module finds nothing. A document already added
    // under the identifying name is not read again. kResultOk, or kResultFalse (a document that does not
    // parse is reported first).
    virtual tresult loadTranslationResource(void* module, const char* resourceName, const char* identifyingName) = 0;

    static const TUID iid;       // BAA3B8AD 4C64430A 96965596 F49206ED
    static const TUID secondIid; // 739A30DB 22644812 8FE9297A 89EEF4FC: the same table
};

} // namespace Orvantide
