#pragma once

#include <cstdint>

// The program's one XML entity vocabulary: the parser decodes with it, escapeXmlText encodes with it.
// Everything here is 8-bit; nothing is known beyond 0xFF. Pure functions, safe on any thread.

struct XmlEntity {
    uint8_t character;
    const char* name;
    bool escapeOnWrite; // the writer gives the character under this name
};

// 129 rows: ASCII punctuation and line ends first, then Latin-1 0xA0..0xFF in code order. Stored files
// depend on the names and on the row order (the first row with a character wins when writing).
constexpr int32_t kXmlEntityCount = 129;
extern const XmlEntity xmlEntityTable[kXmlEntityCount];

// The character of a name between '&' and ';' ("amp", "#65", "#x41": the number's low 8 bits);
// 0 when the name has no row or is malformed.
uint8_t decodeXmlEntity(const char* name, int32_t length);
uint8_t decodeXmlEntity(const char* name);

// Decodes the references of a NUL-terminated text in place; unknown names stay as they are. Always true.
bool decodeXmlEntities(char* text);

// Tab, line feed, carriage return and space.
inline bool isXmlSpace(uint8_t c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

enum XmlNormalizeFlags : int32_t {
    kXmlNormalizeLineEndsToSpace = 1, // a line end becomes one space instead of one line feed
    kXmlNormalizeEntities = 2,        // references are decoded
};

// Drops each line's leading blanks and turns every line end (CR, LF, CR LF, LF CR) into one byte.
// The output never grows, so `output` needs room for `length` bytes; it may be `data` itself.
// Answers the output length.
int32_t normalizeXmlText(int32_t flags, const char* data, int32_t length, char* output);
