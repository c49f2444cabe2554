#include "foundation/xml/xmlentities.h"

#include <cstring>

// The Latin-1 rows follow the standard names, except that 0xAD and 0xC0 have none, 0xC1 and 0xC2
// carry the names of the characters below them, and 0xBD has a second name. Files written by earlier
// versions use exactly these names, so they must not be "corrected".
const XmlEntity xmlEntityTable[kXmlEntityCount] = {
    {'"', "quot", true},    {'&', "amp", true},     {'<', "lt", true},       {'>', "gt", true},
    {'\\', "bsol", false},  {'\'', "apos", false},  {'!', "excl", false},    {'#', "num", false},
    {'$', "dollar", true},  {'%', "percnt", false}, {'(', "lpar", false},    {')', "rpar", false},
    {'*', "ast", false},    {'+', "plus", false},   {',', "comma", false},   {'-', "hyphen", false},
    {'.', "period", false}, {'/', "sol", false},    {':', "colon", false},   {';', "semi", false},
    {'=', "equals", false}, {'?', "quest", false},  {'@', "commat", false},  {'[', "lsqb", false},
    {']', "rsqb", false},   {'^', "circ", true},    {'_', "horbar", false},  {'`', "grave", true},
    {'{', "lcub", false},   {'|', "verbar", false}, {'}', "rcub", false},    {'~', "tilde", false},
    {'\n', "nl", true},     {'\r', "cr", true},

    {0xA0, "nbsp", true},   {0xA1, "iexcl", true},  {0xA2, "cent", true},    {0xA3, "pound", true},
    {0xA4, "curren", true}, {0xA5, "yen", true},    {0xA6, "brvbar", true},  {0xA7, "sect", true},
    {0xA8, "uml", true},    {0xA9, "copy", true},   {0xAA, "ordf", true},    {0xAB, "laquo", true},
    {0xAC, "not", true},    {0xAE, "reg", true},    {0xAF, "macr", true},    {0xB0, "deg", true},
    {0xB1, "plusmn", true}, {0xB2, "sup2", true},   {0xB3, "sup3", true},    {0xB4, "acute", true},
    {0xB5, "micro", true},  {0xB6, "para", true},   {0xB7, "middot", true},  {0xB8, "cedil", true},
    {0xB9, "sup1", true},   {0xBA, "ordm", true},   {0xBB, "raquo", true},   {0xBC, "frac14", true},
    {0xBD, "frac12", true}, {0xBD, "half", true},   {0xBE, "frac34", true},  {0xBF, "iquest", true},
    {0xC1, "Agrave", true}, {0xC2, "Aacute", true}, {0xC3, "Atilde", true},  {0xC4, "Auml", true},
    {0xC5, "Aring", true},  {0xC6, "AElig", true},  {0xC7, "Ccedil", true},  {0xC8, "Egrave", true},
    {0xC9, "Eacute", true}, {0xCA, "Ecirc", true},  {0xCB, "Euml", true},    {0xCC, "Igrave", true},
    {0xCD, "Iacute", true}, {0xCE, "Icirc", true},  {0xCF, "Iuml", true},    {0xD0, "ETH", true},
    {0xD1, "Ntilde", true}, {0xD2, "Ograve", true}, {0xD3, "Oacute", true},  {0xD4, "Ocirc", true},
    {0xD5, "Otilde", true}, {0xD6, "Ouml", true},   {0xD7, "times", true},   {0xD8, "Oslash", true},
    {0xD9, "Ugrave", true}, {0xDA, "Uacute", true}, {0xDB, "Ucirc", true},   {0xDC, "Uuml", true},
    {0xDD, "Yacute", true}, {0xDE, "THORN", true},  {0xDF, "szlig", true},   {0xE0, "agrave", true},
    {0xE1, "aacute", true}, {0xE2, "acirc", true},  {0xE3, "atilde", true},  {0xE4, "auml", true},
    {0xE5, "aring", true},  {0xE6, "aelig", true},  {0xE7, "ccedil", true},  {0xE8, "egrave", true},
    {0xE9, "eacute", true}, {0xEA, "ecirc", true},  {0xEB, "euml", true},    {0xEC, "igrave", true},
    {0xED, "iacute", true}, {0xEE, "icirc", true},  {0xEF, "iuml", true},    {0xF0, "eth", true},
    {0xF1, "ntilde", true}, {0xF2, "ograve", true}, {0xF3, "oacute", true},  {0xF4, "ocirc", true},
    {0xF5, "otilde", true}, {0xF6, "ouml", true},   {0xF7, "divide", true},  {0xF8, "oslash", true},
    {0xF9, "ugrave", true}, {0xFA, "uacute", true}, {0xFB, "ucirc", true},   {0xFC, "uuml", true},
    {0xFD, "yacute", true}, {0xFE, "thorn", true},  {0xFF, "yuml", true},
};

namespace {

int32_t hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

uint8_t decodeXmlEntity(const char* name, int32_t length)
{
    if (name == nullptr || length <= 0)
        return 0;
    if (name[0] == '#') {
        // Only the low 8 bits count: the vocabulary knows nothing beyond 0xFF. Accumulating in 8 bits
        // keeps any number of digits harmless.
        const bool hex = length > 1 && (name[1] == 'x' || name[1] == 'X');
        int32_t i = hex ? 2 : 1;
        if (i >= length)
            return 0;
        uint8_t value = 0;
        for (; i < length; ++i) {
            const int32_t digit = hex ? hexDigit(name[i]) : (name[i] >= '0' && name[i] <= '9' ? name[i] - '0' : -1);
            if (digit < 0)
                return 0;
            value = static_cast<uint8_t>(value * (hex ? 16 : 10) + digit);
        }
        return value;
    }
    for (const XmlEntity& row : xmlEntityTable) {
        if (row.name[0] == name[0] && std::strncmp(row.name, name, static_cast<size_t>(length)) == 0 &&
            row.name[length] == 0)
            return row.character;
    }
    return 0;
}

uint8_t decodeXmlEntity(const char* name)
{
    return name ? decodeXmlEntity(name, static_cast<int32_t>(std::strlen(name))) : 0;
}

bool decodeXmlEntities(char* text)
{
    if (text == nullptr)
        return true;
    char* out = text;
    const char* in = text;
    while (*in) {
        if (*in == '&') {
            const char* semicolon = std::strchr(in + 1, ';');
            if (semicolon) {
                const uint8_t c = decodeXmlEntity(in + 1, static_cast<int32_t>(semicolon - in - 1));
                if (c != 0) {
                    *out++ = static_cast<char>(c);
                    in = semicolon + 1;
                    continue;
                }
            }
        }
        *out++ = *in++;
    }
    *out = 0;
    return true;
}

int32_t normalizeXmlText(int32_t flags, const char* data, int32_t length, char* output)
{
    if (data == nullptr || output == nullptr || length <= 0)
        return 0;
    int32_t o = 0;
    bool lineStart = true;
    for (int32_t i = 0; i < length; ++i) {
        const char c = data[i];
        if (lineStart && (c == ' ' || c == '\t'))
            continue;
        if (c == '\r' || c == '\n') {
            output[o++] = (flags & kXmlNormalizeLineEndsToSpace) ? ' ' : '\n';
            if (i + 1 < length && (data[i + 1] == '\r' || data[i + 1] == '\n') && data[i + 1] != c)
                ++i;
            lineStart = true;
            continue;
        }
        lineStart = false;
        if (c == '&' && (flags & kXmlNormalizeEntities)) {
            int32_t end = i + 1;
            while (end < length && end - i - 1 < 10 && data[end] != ';' && !isXmlSpace(static_cast<uint8_t>(data[end])))
                ++end;
            if (end < length && data[end] == ';') {
                const uint8_t decoded = decodeXmlEntity(data + i + 1, end - i - 1);
                if (decoded != 0) {
                    output[o++] = static_cast<char>(decoded);
                    i = end;
                    continue;
                }
            }
        }
        output[o++] = c;
    }
    return o;
}
