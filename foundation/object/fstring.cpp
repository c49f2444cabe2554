#include "foundation/object/fstring.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/ascii.h"
#include "platform/codepage.h"

namespace Orvantide {

namespace {

const char s_emptyText[1] = {0};
std::atomic<bool> s_caseSensitiveByDefault{true};

bool ignoresCase(int32_t mode)
{
    return mode == kCompareIgnoreCase ||
           (mode == kCompareByDefault && !s_caseSensitiveByDefault.load(std::memory_order_relaxed));
}

int32_t clampLength(size_t length)
{
    return length > static_cast<size_t>(INT32_MAX - 1) ? INT32_MAX - 1 : static_cast<int32_t>(length);
}

// The usable length of a text handed in: n < 0 up to its terminator, otherwise at most n characters
// and never past its terminator.
int32_t textLength(const char* text, int32_t n)
{
    if (text == nullptr || n == 0)
        return 0;
    return clampLength(n < 0 ? std::strlen(text) : strnlen(text, static_cast<size_t>(n)));
}

int32_t sign(int value)
{
    return value < 0 ? -1 : (value > 0 ? 1 : 0);
}

// strncmp or its ASCII-folding twin over exactly n bytes that are known to exist.
int32_t compareBytes(const char* a, const char* b, int32_t n, bool foldCase)
{
    if (!foldCase)
        return sign(std::memcmp(a, b, static_cast<size_t>(n)));
    for (int32_t i = 0; i < n; ++i) {
        const auto ca = static_cast<unsigned char>(platform::asciiToLower(a[i]));
        const auto cb = static_cast<unsigned char>(platform::asciiToLower(b[i]));
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    return 0;
}

bool equalBytesFolded(const char* a, const char* b, int32_t n)
{
    for (int32_t i = 0; i < n; ++i)
        if (platform::asciiToLower(a[i]) != platform::asciiToLower(b[i]))
            return false;
    return true;
}

int32_t compareWithPrefix(const char* a, int32_t la, const char* b, int32_t lb, int32_t n, bool foldCase)
{
    if (n < 0)
        n = lb;
    const int32_t m = std::min(n, std::min(la, lb));
    const int32_t r = compareBytes(a, b, m, foldCase);
    if (r != 0 || m >= n)
        return r;
    return la < lb ? -1 : (la > lb ? 1 : 0);
}

// The decimal digits at text, saturating at the int64 limits; answers where they end.
const char* parseDigits(const char* text, bool negative, int64_t& value)
{
    uint64_t magnitude = 0;
    const uint64_t limit = negative ? static_cast<uint64_t>(INT64_MAX) + 1 : static_cast<uint64_t>(INT64_MAX);
    bool overflow = false;
    for (; platform::asciiIsDigit(*text); ++text) {
        const auto digit = static_cast<uint64_t>(*text - '0');
        if (magnitude > (limit - digit) / 10)
            overflow = true;
        else
            magnitude = magnitude * 10 + digit;
    }
    if (overflow)
        magnitude = limit;
    value = negative ? static_cast<int64_t>(0 - magnitude) : static_cast<int64_t>(magnitude);
    return text;
}

// The lowest index of the needle in the haystack at or after start, or -1.
int32_t findIn(const char* haystack, int32_t haystackLength, const char* needle, int32_t needleLength,
               int32_t start, bool foldCase)
{
    if (needleLength == 0 || start < 0 || needleLength > haystackLength - start)
        return -1;
    if (!foldCase) {
        const void* at = memmem(haystack + start, static_cast<size_t>(haystackLength - start), needle,
                                static_cast<size_t>(needleLength));
        return at != nullptr ? static_cast<int32_t>(static_cast<const char*>(at) - haystack) : -1;
    }
    const char first = platform::asciiToLower(needle[0]);
    for (int32_t i = start; i + needleLength <= haystackLength; ++i)
        if (platform::asciiToLower(haystack[i]) == first &&
            equalBytesFolded(haystack + i + 1, needle + 1, needleLength - 1))
            return i;
    return -1;
}

} // namespace

// --- construction and ownership

String::String(const char* text, int32_t n)
{
    assign(text, n);
}

String::String(int32_t count, char c)
{
    assignChars(c, count);
}

String::String(const String& other)
{
    assign(other.m_text);
}

String::String(const String& other, int32_t n)
{
    assign(other.m_text, n);
}

String::String(const FStringRange& range)
{
    if (range.length > 0)
        assign(range.start, range.length);
}

String::String(String&& other) noexcept : m_text(other.m_text)
{
    other.m_text = nullptr;
}

String::~String()
{
    std::free(m_text);
}

String& String::operator=(String&& other) noexcept
{
    if (this != &other) {
        std::free(m_text);
        m_text = other.m_text;
        other.m_text = nullptr;
    }
    return *this;
}

void String::setCaseSensitiveByDefault(bool caseSensitive)
{
    s_caseSensitiveByDefault.store(caseSensitive, std::memory_order_relaxed);
}

bool String::isCaseSensitiveByDefault()
{
    return s_caseSensitiveByDefault.load(std::memory_order_relaxed);
}

bool String::setLength(int32_t n)
{
    if (n <= 0) {
        std::free(m_text);
        m_text = nullptr;
        return true;
    }
    auto* block = static_cast<char*>(std::realloc(m_text, static_cast<size_t>(n) + 1));
    if (block == nullptr)
        return false;
    m_text = block;
    m_text[n] = 0;
    return true;
}

bool String::owns(const char* text, int32_t length) const
{
    const auto p = reinterpret_cast<uintptr_t>(text);
    const auto block = reinterpret_cast<uintptr_t>(m_text);
    return text != nullptr && m_text != nullptr && p >= block && p <= block + static_cast<uintptr_t>(length);
}

void String::fitBlock()
{
    // An embedded zero ends the text early; the block keeps exactly the text's size.
    if (m_text != nullptr)
        if (auto* block = static_cast<char*>(std::realloc(m_text, std::strlen(m_text) + 1)))
            m_text = block;
}

bool String::resize(int32_t n)
{
    if (n < 0)
        return false;
    const bool fresh = m_text == nullptr;
    if (!setLength(n))
        return false;
    if (fresh && m_text != nullptr)
        m_text[0] = 0;
    return true;
}

String& String::assign(const char* text, int32_t n)
{
    if (text != nullptr && text == m_text)
        return *this;
    const int32_t length = textLength(text, n);
    if (length == 0) {
        setLength(0);
        return *this;
    }
    const int32_t old = this->length();
    if (owns(text, old)) {
        // A piece of our own text: the resize may move it.
        const std::string copy(text, static_cast<size_t>(length));
        return assign(copy.c_str(), length);
    }
    if (length != old && !setLength(length))
        return *this;
    std::memcpy(m_text, text, static_cast<size_t>(length));
    m_text[length] = 0;
    return *this;
}

String& String::assignString(const String& other, int32_t n)
{
    if (&other == this)
        return *this;
    return assign(other.m_text, n);
}

String& String::assignChars(char c, int32_t n)
{
    if (n <= 0 || c == 0) {
        setLength(0);
        return *this;
    }
    if (n != length() && !setLength(n))
        return *this;
    std::memset(m_text, c, static_cast<size_t>(n));
    return *this;
}

void String::takeBuffer(String& other)
{
    if (&other == this)
        return;
    std::free(m_text);
    m_text = other.m_text;
    other.m_text = nullptr;
}

void String::adoptBuffer(char* block)
{
    if (block == m_text)
        return;
    std::free(m_text);
    m_text = block;
}

char* String::releaseBuffer()
{
    char* block = m_text;
    m_text = nullptr;
    return block;
}

void String::swap(String& other) noexcept
{
    char* t = m_text;
    m_text = other.m_text;
    other.m_text = t;
}

const char* String::getText() const
{
    return m_text != nullptr ? m_text : s_emptyText;
}

int32_t String::length() const
{
    return m_text != nullptr ? clampLength(std::strlen(m_text)) : 0;
}

// --- editing

String& String::splice(int32_t position, int32_t count, const char* text, char c, int32_t n)
{
    const int32_t old = length();
    if (position < 0 || position > old)
        return *this;
    if (count < 0 || count > old - position)
        count = old - position;
    if (text != nullptr)
        n = textLength(text, n);
    else if (n < 0 || c == 0)
        n = 0;
    if (count == 0 && n == 0)
        return *this;
    const int64_t newLength = static_cast<int64_t>(old) - count + n;
    if (newLength >= INT32_MAX - 1)
        return *this;
    std::string copy;
    if (owns(text, old)) {
        copy.assign(text, static_cast<size_t>(n)); // our own text moves below
        text = copy.c_str();
    }
    const auto tail = static_cast<size_t>(old - position - count);
    const auto target = static_cast<int32_t>(newLength);
    if (target > old) {
        if (!setLength(target))
            return *this;
        std::memmove(m_text + position + n, m_text + position + count, tail);
    } else {
        if (target == 0) {
            setLength(0);
            return *this;
        }
        std::memmove(m_text + position + n, m_text + position + count, tail);
        // A refused shrink keeps the larger block; the text is right either way.
        m_text[target] = 0;
        setLength(target);
    }
    if (text != nullptr)
        std::memcpy(m_text + position, text, static_cast<size_t>(n));
    else
        std::memset(m_text + position, c, static_cast<size_t>(n));
    return *this;
}

String& String::append(const char* text, int32_t n)
{
    if (text != nullptr && text == m_text)
        return *this;
    return splice(length(), 0, text != nullptr ? text : s_emptyText, 0, n);
}

String& String::appendString(const String& other, int32_t n)
{
    if (&other == this)
        return *this;
    return append(other.getText(), n);
}

String& String::appendChars(char c, int32_t n)
{
    return splice(length(), 0, nullptr, c, n);
}

String& String::insertAt(int32_t position, const char* text, int32_t n)
{
    return splice(position, 0, text != nullptr ? text : s_emptyText, 0, n);
}

String& String::insertString(int32_t position, const String& other, int32_t n)
{
    return insertAt(position, other.getText(), n);
}

String& String::insertChars(int32_t position, char c, int32_t n)
{
    return splice(position, 0, nullptr, c, n);
}

String& String::replace(int32_t position, int32_t count, const char* text, int32_t n)
{
    return splice(position, count, text != nullptr ? text : s_emptyText, 0, n);
}

String& String::replaceString(int32_t position, int32_t count, const String& other, int32_t n)
{
    return replace(position, count, other.getText(), n);
}

String& String::replaceChars(int32_t position, int32_t count, char c, int32_t n)
{
    return splice(position, count, nullptr, c, n);
}

String& String::remove(int32_t position, int32_t n)
{
    const int32_t old = length();
    if (position < 0 || position > old)
        return *this;
    if (n < 0)
        n = old - position;
    if (n > old - position)
        return *this;
    return splice(position, n, s_emptyText, 0, 0);
}

String& String::replaceChar(char from, char to)
{
    if (from == to || from == 0 || m_text == nullptr)
        return *this;
    if (to == 0) {
        // The text ends at the first occurrence; keep the block its exact size.
        const int32_t at = findChar(from, kCompareCaseSensitive);
        if (at >= 0)
            setLength(at);
        return *this;
    }
    for (char* p = m_text; *p != 0; ++p)
        if (*p == from)
            *p = to;
    return *this;
}

String& String::removeChar(char c)
{
    if (c == 0 || m_text == nullptr)
        return *this;
    char* out = m_text;
    for (const char* in = m_text; *in != 0; ++in)
        if (*in != c)
            *out++ = *in;
    *out = 0;
    setLength(static_cast<int32_t>(out - m_text));
    return *this;
}

int32_t String::replaceText(const char* find, const char* replacement, bool all, int32_t mode)
{
    if (find == nullptr || replacement == nullptr)
        return 0;
    const int32_t findLength = textLength(find, -1);
    const int32_t replacementLength = textLength(replacement, -1);
    // Both texts may point into this string, which changes below.
    const std::string needle(find, static_cast<size_t>(findLength));
    const std::string insert(replacement, static_cast<size_t>(replacementLength));
    int32_t replaced = 0;
    int32_t from = 0;
    const bool fold = ignoresCase(mode);
    while (true) {
        const int32_t before = length();
        const int32_t at = findIn(getText(), before, needle.c_str(), findLength, from, fold);
        if (at < 0)
            break;
        splice(at, findLength, insert.c_str(), 0, replacementLength);
        if (length() != before - findLength + replacementLength)
            break; // the heap refused: stop rather than loop
        ++replaced;
        if (!all)
            break;
        from = at + replacementLength;
    }
    return replaced > 1 ? 2 : replaced;
}

String& String::toLower()
{
    if (m_text != nullptr)
        for (char* p = m_text; *p != 0; ++p)
            *p = platform::asciiToLower(*p);
    return *this;
}

String& String::toUpper()
{
    if (m_text != nullptr)
        for (char* p = m_text; *p != 0; ++p)
            *p = platform::asciiToUpper(*p);
    return *this;
}

char String::toLowerChar(char c)
{
    if (platform::asciiIsUpper(c))
        return static_cast<char>(c + 32);
    return static_cast<unsigned char>(c) < 0x80 ? c : platform::ansiToLower(c);
}

char String::toUpperChar(char c)
{
    if (platform::asciiIsLower(c))
        return static_cast<char>(c - 32);
    return static_cast<unsigned char>(c) < 0x80 ? c : platform::ansiToUpper(c);
}

String& String::trimLeading()
{
    int32_t skip = 0;
    const char* text = getText();
    while (platform::asciiIsSpace(text[skip]))
        ++skip;
    return remove(0, skip);
}

String& String::trimTrailing()
{
    int32_t end = length();
    const char* text = getText();
    while (end > 0 && platform::asciiIsSpace(text[end - 1]))
        --end;
    return remove(end, -1);
}

String& String::trim()
{
    return trimTrailing().trimLeading();
}

String& String::trimToLetters(bool lettersOnly)
{
    const auto keep = [lettersOnly](char c) {
        return lettersOnly ? platform::asciiIsAlpha(c) : platform::asciiIsAlnum(c);
    };
    const char* text = getText();
    int32_t end = length();
    while (end > 0 && !keep(text[end - 1]))
        --end;
    int32_t start = 0;
    while (start < end && !keep(text[start]))
        ++start;
    remove(end, -1);
    return remove(0, start);
}

String& String::printf(const char* format, ...)
{
    char buffer[4096];
    va_list args;
    va_start(args, format);
    const int written = std::vsnprintf(buffer, sizeof(buffer), format, args);
    va_end(args);
    if (written >= 0)
        assign(buffer);
    return *this;
}

// --- searching

int32_t String::find(const char* text, int32_t n, int32_t mode) const
{
    return findIn(getText(), length(), text, textLength(text, n), 0, ignoresCase(mode));
}

int32_t String::findString(const String& other, int32_t n, int32_t mode) const
{
    return find(other.m_text, n, mode);
}

int32_t String::findChar(char c, int32_t mode) const
{
    if (c == 0 || m_text == nullptr)
        return -1;
    if (!ignoresCase(mode)) {
        const char* at = std::strchr(m_text, c);
        return at != nullptr ? static_cast<int32_t>(at - m_text) : -1;
    }
    const char upper = platform::asciiToUpper(c);
    for (int32_t i = 0; m_text[i] != 0; ++i)
        if (platform::asciiToUpper(m_text[i]) == upper)
            return i;
    return -1;
}

int32_t String::findLast(const char* text, int32_t n, int32_t mode) const
{
    const int32_t needle = textLength(text, n);
    const int32_t haystack = length();
    if (needle == 0 || needle > haystack)
        return -1;
    const bool fold = ignoresCase(mode);
    for (int32_t i = haystack - needle; i >= 0; --i)
        if (compareBytes(m_text + i, text, needle, fold) == 0)
            return i;
    return -1;
}

int32_t String::findLastString(const String& other, int32_t n, int32_t mode) const
{
    return findLast(other.m_text, n, mode);
}

int32_t String::findLastChar(char c, int32_t mode) const
{
    if (c == 0 || m_text == nullptr)
        return -1;
    if (!ignoresCase(mode)) {
        const char* at = std::strrchr(m_text, c);
        return at != nullptr ? static_cast<int32_t>(at - m_text) : -1;
    }
    const char upper = platform::asciiToUpper(c);
    for (int32_t i = length() - 1; i >= 0; --i)
        if (platform::asciiToUpper(m_text[i]) == upper)
            return i;
    return -1;
}

// --- comparing

int32_t String::compare(const char* text, int32_t mode) const
{
    const char* other = text != nullptr ? text : s_emptyText;
    if (ignoresCase(mode))
        return platform::asciiCompareIgnoreCase(getText(), other);
    return sign(std::strcmp(getText(), other));
}

int32_t String::compareString(const String& other, int32_t mode) const
{
    return compare(other.getText(), mode);
}

int32_t String::compareNString(const String& other, int32_t n, int32_t mode) const
{
    return compareWithPrefix(getText(), length(), other.getText(), other.length(), n, ignoresCase(mode));
}

int32_t String::compareN(const char* text, int32_t n, int32_t mode) const
{
    const char* other = text != nullptr ? text : s_emptyText;
    return compareWithPrefix(getText(), length(), other, textLength(other, -1), n, ignoresCase(mode));
}

// --- parts, numbers, conversions

String String::substring(int32_t start, int32_t n) const
{
    const int32_t total = length();
    if (start < 0 || start >= total)
        return String();
    if (n < 0 || n > total - start)
        n = total - start;
    return String(m_text + start, n);
}

FStringRange String::range(int32_t start, int32_t n) const
{
    const int32_t total = length();
    if (total == 0)
        return FStringRange{getText(), 0, this};
    start = std::max(0, std::min(start, total - 1));
    return FStringRange{m_text + start, n < 0 ? 0 : std::min(n, total - start), this};
}

int32_t String::copyTo(char* destination, int32_t start, int32_t n) const
{
    const int32_t total = length();
    if (destination == nullptr || start < 0 || start > total)
        return 0;
    if (n < 0)
        n = total - start;
    if (n > total - start)
        return 0;
    if (n > 0)
        std::memcpy(destination, m_text + start, static_cast<size_t>(n));
    destination[n] = 0;
    return n;
}

int64_t String::toInt64() const
{
    const char* p = getText();
    while (platform::asciiIsSpace(*p))
        ++p;
    const bool negative = *p == '-';
    if (*p == '-' || *p == '+')
        ++p;
    int64_t value = 0;
    parseDigits(p, negative, value);
    return value;
}

bool String::scanInt(int32_t& out) const
{
    out = 0;
    const char* p = getText();
    while (*p != 0 && !platform::asciiIsDigit(*p))
        ++p;
    if (*p == 0)
        return false;
    int64_t value = 0;
    parseDigits(p, false, value);
    if (value > INT32_MAX) {
        out = INT32_MAX;
        return false;
    }
    out = static_cast<int32_t>(value);
    return true;
}

int32_t String::wideLength(const char16_t* text, int32_t n)
{
    if (text == nullptr || n == 0)
        return 0;
    int32_t i = 0;
    while ((n < 0 || i < n) && text[i] != 0 && i < INT32_MAX - 1)
        ++i;
    return i + 1;
}

bool String::assignWide(const char16_t* text, int32_t count)
{
    if (text == nullptr || count == 0) {
        setLength(0);
        return true;
    }
    int32_t units = 0;
    while ((count < 0 || units < count) && text[units] != 0)
        ++units;
    std::string converted;
    if (!platform::utf16ToAnsi(std::u16string_view(text, static_cast<size_t>(units)), converted))
        return false;
    assign(converted.c_str(), clampLength(converted.size()));
    return true;
}

bool String::copyToWide(char16_t* destination, int32_t capacity) const
{
    if (destination == nullptr)
        return false;
    std::u16string converted;
    if (!platform::ansiToUtf16(std::string_view(getText(), static_cast<size_t>(length())), converted))
        return false;
    if (capacity < 0)
        capacity = length() + 1;
    if (converted.size() + 1 > static_cast<size_t>(capacity))
        return false;
    std::memcpy(destination, converted.data(), converted.size() * sizeof(char16_t));
    destination[converted.size()] = 0;
    return true;
}

bool String::assignWideLowBytes(const char16_t* text, int32_t capacity)
{
    if (text == nullptr || capacity == 0) {
        setLength(0);
        return true;
    }
    int32_t units = 0;
    const int32_t limit = capacity < 0 ? INT32_MAX - 1 : capacity - 1;
    while (units < limit && text[units] != 0)
        ++units;
    if (!setLength(units))
        return false;
    for (int32_t i = 0; i < units; ++i)
        m_text[i] = static_cast<char>(text[i] & 0xFF);
    fitBlock();
    return true;
}

bool String::copyToWideBytes(char16_t* destination, int32_t capacity) const
{
    if (capacity < 0)
        capacity = length() + 1;
    if (destination == nullptr || capacity == 0)
        return false;
    const char* text = getText();
    int32_t i = 0;
    for (; i < capacity - 1 && text[i] != 0; ++i)
        destination[i] = static_cast<char16_t>(static_cast<unsigned char>(text[i]));
    destination[i] = 0;
    return true;
}

bool String::assignUtf8(const char* text)
{
    if (text == nullptr) {
        setLength(0);
        return true;
    }
    std::string converted;
    if (!platform::utf8ToAnsi(text, converted))
        return false;
    assign(converted.c_str(), clampLength(converted.size()));
    return true;
}

// --- concatenation

String operator+(const String& a, const String& b)
{
    String r(a);
    r.append(b.getText());
    return r;
}

String operator+(const String& a, const char* b)
{
    String r(a);
    r.append(b);
    return r;
}

String operator+(const char* a, const String& b)
{
    String r(a);
    r.append(b.getText());
    return r;
}

String operator+(const String& a, char b)
{
    String r(a);
    r.appendChars(b, 1);
    return r;
}

String operator+(char a, const String& b)
{
    String r(1, a);
    r.append(b.getText());
    return r;
}

} // namespace Orvantide
