#pragma once

#include <cstdint>

#include "foundation/object/funknown.h"

namespace Orvantide {

// XML writing for components: one line per tag or text line, indented by tabs. Answers 0 on
// success, 1 on failure.
class IXmlWriter : public FUnknown {
public:
    // The stream (any object whose class is-a FStream); anything else leaves the writer without one.
    virtual tresult setStream(FUnknown* stream) = 0;
    // names and values hold count texts each (null counts as empty).
    virtual tresult startElement(const char* name, int32_t count, const char* const* names,
                                 const char* const* values, bool isEmpty) = 0;
    // Refused when the name is not the innermost open element's.
    virtual tresult endElement(const char* name) = 0;
    // Written unescaped, one line per line-feed-separated piece; 1 for length 0.
    virtual tresult writeText(const char* text, int32_t length) = 0;

    static const TUID iid; // B17ED555 CA824F33 AF3AE93C 6B7260B7
};

} // namespace Orvantide
