#include "platform/codepage.h"

#include <array>
#include <bit>
#include <cerrno>
#include <cwctype>
#include <iconv.h>
#include <locale.h>
#include <wctype.h>

namespace platform {

namespace {

constexpr char16_t kReplacementCharacter = 0xFFFD;
constexpr const char* kUtf16Name = std::endian::native == std::endian::little ? "UTF-16LE" : "UTF-16BE";

// A conversion descriptor of the system; closed with its owner.
class Converter {
public:
    Converter(const char* to, const char* from) : m_cd(iconv_open(to, from)) {}
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;
    ~Converter()
    {
        if (isOpen())
            iconv_close(m_cd);
    }
    bool isOpen() const { return m_cd != reinterpret_cast<iconv_t>(-1); }
    iconv_t get() const { return m_cd; }

private:
    iconv_t m_cd;
};

// The code page as two tables, read from the system's Windows-1252 once.
struct Tables {
    bool ok = false;
    std::array<char16_t, 256> toUnicode{};
    std::array<uint8_t, 65536> fromUnicode{}; // 0: no byte (U+0000 is handled apart)
    std::array<uint8_t, 256> lower{};
    std::array<uint8_t, 256> upper{};
};

void readCaseRules(Tables& t)
{
    for (int b = 0; b < 256; ++b)
        t.lower[b] = t.upper[b] = static_cast<uint8_t>(b);
    for (int b = 'A'; b <= 'Z'; ++b) {
        t.lower[b] = static_cast<uint8_t>(b + 32);
        t.upper[b + 32] = static_cast<uint8_t>(b);
    }
    // The locale only lends its Unicode case tables here; nothing else depends on the process locale.
    locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
    if (utf8 == static_cast<locale_t>(nullptr))
        return;
    for (int b = 0x80; b < 256; ++b) {
        const auto c = static_cast<wint_t>(t.toUnicode[b]);
        const uint8_t lower = t.fromUnicode[static_cast<char16_t>(towlower_l(c, utf8))];
        const uint8_t upper = t.fromUnicode[static_cast<char16_t>(towupper_l(c, utf8))];
        if (lower != 0)
            t.lower[b] = lower;
        if (upper != 0)
            t.upper[b] = upper;
    }
    freelocale(utf8);
}

void fillTables(Tables& t)
{
    Converter converter(kUtf16Name, "CP1252");
    for (int b = 0; b < 256; ++b) {
        // Unassigned bytes, and every byte should the system lack the code page, keep their value.
        char16_t unit = static_cast<char16_t>(b);
        if (converter.isOpen()) {
            char in = static_cast<char>(b);
            char* inp = &in;
            size_t inLeft = 1;
            char16_t out = 0;
            char* outp = reinterpret_cast<char*>(&out);
            size_t outLeft = sizeof(out);
            iconv(converter.get(), nullptr, nullptr, nullptr, nullptr);
            if (iconv(converter.get(), &inp, &inLeft, &outp, &outLeft) != static_cast<size_t>(-1) &&
                outLeft == 0)
                unit = out;
        }
        t.toUnicode[b] = unit;
        t.fromUnicode[unit] = static_cast<uint8_t>(b);
    }
    t.ok = converter.isOpen();
    readCaseRules(t);
}

const Tables& tables()
{
    // Static storage, filled once: the tables are too large for a small thread stack.
    static Tables s_tables;
    static const bool s_filled = (fillTables(s_tables), true);
    (void)s_filled;
    return s_tables;
}

// One descriptor per thread and direction: descriptors carry state and must not be shared.
iconv_t threadConverter(bool toUtf16)
{
    thread_local Converter s_toUtf16(kUtf16Name, "UTF-8");
    thread_local Converter s_toUtf8("UTF-8", kUtf16Name);
    const Converter& c = toUtf16 ? s_toUtf16 : s_toUtf8;
    if (!c.isOpen())
        return reinterpret_cast<iconv_t>(-1);
    iconv(c.get(), nullptr, nullptr, nullptr, nullptr);
    return c.get();
}

// Runs a whole text through a descriptor; an input unit it refuses becomes the replacement.
template <class In, class Out>
bool convert(iconv_t cd, const In* text, size_t count, Out& out, const Out& replacement)
{
    out.clear();
    if (cd == reinterpret_cast<iconv_t>(-1))
        return false;
    using Unit = typename Out::value_type;
    // Room for the common case; grown on E2BIG.
    Out buffer(count * 3 / sizeof(Unit) + 8, Unit());
    size_t used = 0;
    char* inp = const_cast<char*>(reinterpret_cast<const char*>(text));
    size_t inLeft = count * sizeof(In);
    while (inLeft > 0) {
        char* outp = reinterpret_cast<char*>(buffer.data() + used);
        size_t outLeft = (buffer.size() - used) * sizeof(Unit);
        const size_t r = iconv(cd, &inp, &inLeft, &outp, &outLeft);
        used = static_cast<size_t>(reinterpret_cast<Unit*>(outp) - buffer.data());
        if (r != static_cast<size_t>(-1))
            break;
        if (errno == E2BIG) {
            buffer.resize(buffer.size() * 2);
            continue;
        }
        if (errno != EILSEQ && errno != EINVAL)
            return false;
        // A malformed or cut sequence: one replacement for its first unit, then go on after it.
        if (buffer.size() - used < replacement.size())
            buffer.resize(buffer.size() * 2 + replacement.size());
        for (Unit u : replacement)
            buffer[used++] = u;
        inp += sizeof(In);
        inLeft -= sizeof(In);
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    buffer.resize(used);
    out = std::move(buffer);
    return true;
}

} // namespace

char16_t ansiToUnicode(uint8_t byte)
{
    return tables().toUnicode[byte];
}

char unicodeToAnsi(char32_t character)
{
    if (character == 0)
        return 0;
    if (character > 0xFFFF)
        return kReplacementChar;
    const uint8_t b = tables().fromUnicode[character];
    return b != 0 ? static_cast<char>(b) : kReplacementChar;
}

char ansiToLower(char c)
{
    return static_cast<char>(tables().lower[static_cast<uint8_t>(c)]);
}

char ansiToUpper(char c)
{
    return static_cast<char>(tables().upper[static_cast<uint8_t>(c)]);
}

bool ansiToUtf16(std::string_view text, std::u16string& out)
{
    out.clear();
    const Tables& t = tables();
    if (!t.ok)
        return false;
    out.resize(text.size());
    for (size_t i = 0; i < text.size(); ++i)
        out[i] = t.toUnicode[static_cast<uint8_t>(text[i])];
    return true;
}

bool utf16ToAnsi(std::u16string_view text, std::string& out)
{
    out.clear();
    if (!tables().ok)
        return false;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t u = text[i];
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            ++i; // a pair stands for one character beyond the code page
            out.push_back(kReplacementChar);
        } else if (u >= 0xD800 && u <= 0xDFFF)
            out.push_back(kReplacementChar);
        else
            out.push_back(unicodeToAnsi(u));
    }
    return true;
}

bool utf8ToUtf16(std::string_view text, std::u16string& out)
{
    return convert(threadConverter(true), text.data(), text.size(), out,
                   std::u16string(1, kReplacementCharacter));
}

bool utf16ToUtf8(std::u16string_view text, std::string& out)
{
    return convert(threadConverter(false), text.data(), text.size(), out, std::string("\xEF\xBF\xBD"));
}

bool ansiToUtf8(std::string_view text, std::string& out)
{
    std::u16string wide;
    if (!ansiToUtf16(text, wide)) {
        out.clear();
        return false;
    }
    return utf16ToUtf8(wide, out);
}

bool utf8ToAnsi(std::string_view text, std::string& out)
{
    std::u16string wide;
    if (!utf8ToUtf16(text, wide)) {
        out.clear();
        return false;
    }
    return utf16ToAnsi(wide, out);
}

} // namespace platform
