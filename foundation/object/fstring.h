#pragma once

#include <cstdint>

#include "foundation/object/fstringrange.h"

class FEndianStream;

// The text type of the whole program: an owned, NUL-terminated 8-bit text in the program's code page
// (Windows-1252, see platform/codepage.h). UTF-16 and UTF-8 appear only at its boundary, through the
// five virtual conversions.
//
// The block lives on the C heap and always holds exactly length + 1 bytes; no length is stored, it is
// found by scanning. A string without block is empty, as is one whose block holds only the terminator.
//
// Counts are signed 32-bit; a negative count means "all of it". A count larger than the text handed in
// is cut to that text. A null C text counts as empty. Editing operations answer the string itself; one
// that cannot fulfil its positions, or whose allocation fails, leaves the string unchanged.
//
// Searches and comparisons take a compare mode (kCompareByDefault, kCompareCaseSensitive,
// kCompareIgnoreCase; any other value is case-sensitive). Ignoring case folds ASCII letters only.
// Operations that compare without being given a mode (operators, CmString) are case-sensitive
// whatever the program-wide default says, so no caller needs to change that default.
//
// A string is not locked: a string shared between threads is guarded by its owner.
namespace Orvantide {

constexpr int32_t kCompareByDefault = 0; // the program-wide default rule, see setCaseSensitiveByDefault
constexpr int32_t kCompareCaseSensitive = 1;
constexpr int32_t kCompareIgnoreCase = 2;

class String {
public:
    String() = default;
    String(const char* text, int32_t n = -1);
    String(int32_t count, char c);
    String(const String& other);
    String(const String& other, int32_t n);
    explicit String(const FStringRange& range);
    String(String&& other) noexcept;
    // Not virtual: strings are values; CmString is destroyed through CmObject.
    ~String();

    String& operator=(const char* text) { return assign(text); }
    String& operator=(const String& other) { return assignString(other); }
    String& operator=(String&& other) noexcept;

    // The program-wide rule of mode 0; starts case-sensitive. Safe to read and set from any thread,
    // but prefer an explicit mode to changing it.
    static void setCaseSensitiveByDefault(bool caseSensitive);
    static bool isCaseSensitiveByDefault();

    // --- ownership
    String& assign(const char* text, int32_t n = -1);
    String& assignString(const String& other, int32_t n = -1);
    String& assignChars(char c, int32_t n);
    // n = 0 frees the block. Otherwise the block becomes n + 1 bytes: a shorter text is cut at n, a
    // longer one keeps its text and the added bytes are undefined (terminated at n). False when the
    // heap refuses; the old block then stays.
    [[nodiscard]] bool resize(int32_t n);
    void takeBuffer(String& other);
    // Takes ownership of a C-heap (malloc) text.
    void adoptBuffer(char* block);
    // Hands the block (or null) to the caller, who frees it with free(); the string becomes empty.
    [[nodiscard]] char* releaseBuffer();
    void swap(String& other) noexcept;

    const char* getText() const;
    int32_t length() const;
    bool isEmpty() const { return m_text == nullptr || m_text[0] == 0; }

    // --- editing
    String& append(const char* text, int32_t n = -1);
    String& appendString(const String& other, int32_t n = -1);
    String& appendChars(char c, int32_t n = 1);
    // position in 0..length
    String& insertAt(int32_t position, const char* text, int32_t n = -1);
    String& insertString(int32_t position, const String& other, int32_t n = -1);
    String& insertChars(int32_t position, char c, int32_t n = 1);
    // The count characters at position (cut at the end) become the n new ones; position in 0..length.
    String& replace(int32_t position, int32_t count, const char* text, int32_t n = -1);
    String& replaceString(int32_t position, int32_t count, const String& other, int32_t n = -1);
    String& replaceChars(int32_t position, int32_t count, char c, int32_t n = 1);
    // n < 0: to the end. Nothing unless position >= 0 and position + n <= length.
    String& remove(int32_t position, int32_t n = -1);
    String& replaceChar(char from, char to);
    String& removeChar(char c);
    // Replaces the first occurrence, or with all set every one (searching on after each replacement).
    // Answers 0 when nothing was found, 1 after one replacement, 2 after more.
    int32_t replaceText(const char* find, const char* replacement, bool all = false,
                        int32_t mode = kCompareCaseSensitive);
    String& toLower(); // ASCII letters only
    String& toUpper();
    // ASCII letters, and the other letters of the code page through its own case rules.
    static char toLowerChar(char c);
    static char toUpperChar(char c);
    String& trimLeading();
    String& trimTrailing();
    String& trim();
    // Cuts characters at both ends that are not (ASCII) letters, or with lettersOnly false that are
    // neither letters nor digits.
    String& trimToLetters(bool lettersOnly);
    // Formats into at most 4095 characters. The format must be the program's own, never outside text.
    String& printf(const char* format, ...) __attribute__((format(printf, 2, 3)));

    // --- searching: the index of the match or -1; an empty needle or an empty string answer -1
    int32_t find(const char* text, int32_t n = -1, int32_t mode = kCompareCaseSensitive) const;
    int32_t findString(const String& other, int32_t n = -1, int32_t mode = kCompareCaseSensitive) const;
    int32_t findChar(char c, int32_t mode = kCompareCaseSensitive) const;
    int32_t findLast(const char* text, int32_t n = -1, int32_t mode = kCompareCaseSensitive) const;
    int32_t findLastString(const String& other, int32_t n = -1, int32_t mode = kCompareCaseSensitive) const;
    int32_t findLastChar(char c, int32_t mode = kCompareCaseSensitive) const;

    // --- comparing: -1, 0 or 1; an empty string (with or without block) is less than any other
    int32_t compare(const char* text, int32_t mode = kCompareCaseSensitive) const;
    int32_t compareString(const String& other, int32_t mode = kCompareCaseSensitive) const;
    // Compares the first min(n, both lengths) characters (n < 0: the other's length); when they are
    // equal and fewer than n, the shorter string is less.
    int32_t compareNString(const String& other, int32_t n, int32_t mode = kCompareCaseSensitive) const;
    int32_t compareN(const char* text, int32_t n, int32_t mode = kCompareCaseSensitive) const;
    // Case-sensitive, whatever the program-wide default.
    bool operator==(const char* text) const { return compare(text, kCompareCaseSensitive) == 0; }
    bool operator==(const String& other) const { return compareString(other, kCompareCaseSensitive) == 0; }
    bool operator!=(const char* text) const { return !(*this == text); }
    bool operator!=(const String& other) const { return !(*this == other); }

    // --- parts, numbers, conversions
    // n < 0, or a range passing the end, takes the rest; a start outside 0..length - 1 gives "".
    String substring(int32_t start, int32_t n = -1) const;
    // start clamped to 0..length - 1; length min(n, length - start), 0 when n < 0.
    FStringRange range(int32_t start, int32_t n) const;
    // Copies n characters (n < 0: the rest) from start and terminates the destination, which must hold
    // n + 1 bytes. Answers the count, or 0 without destination or when the range passes the text.
    int32_t copyTo(char* destination, int32_t start, int32_t n) const;
    // Decimal after optional white space and sign; stops at the first non-digit; saturates at the
    // int64 limits; 0 for an empty string or no digits.
    int64_t toInt64() const;
    // The decimal number at the first digit of the text (a sign in front is not seen). False with
    // out 0 when there is no digit; false with out INT32_MAX when the number does not fit.
    [[nodiscard]] bool scanInt(int32_t& out) const;
    // Units before the terminator plus one, counting at most n units when n > 0; 0 when n = 0 or
    // without text.
    static int32_t wideLength(const char16_t* text, int32_t n);

    // The stored form in a byte stream: an int32 length counting the terminator (0 without block) in
    // the stream's byte order, then the bytes. Reading refuses lengths over kMaxStoredLength (skipping
    // them) and lengths the stream cannot hold; the string then keeps its text. A negative length
    // empties the string. A short read leaves what arrived, terminated.
    static constexpr int32_t kMaxStoredLength = 50000;
    [[nodiscard]] bool readFromStream(FEndianStream& stream);
    [[nodiscard]] bool writeToStream(FEndianStream& stream) const;

    // --- the boundary to UTF-16 and UTF-8
    // count < 0: up to the terminator; 0 empties the string. Unmappable characters become '?'.
    virtual bool assignWide(const char16_t* text, int32_t count);
    // Converts the text and its terminator; capacity in units (< 0: length + 1). False when it does
    // not fit or without destination.
    virtual bool copyToWide(char16_t* destination, int32_t capacity) const;
    // Keeps the low byte of each unit up to the terminator, within capacity bytes including the
    // terminator (< 0: 2 x the text's length + 2). 0 empties the string.
    virtual bool assignWideLowBytes(const char16_t* text, int32_t capacity);
    // Widens each byte as an unsigned value (0xE9 -> 0x00E9) up to the terminator, within capacity
    // units including the terminator (< 0: length + 1). False without destination or room.
    virtual bool copyToWideBytes(char16_t* destination, int32_t capacity) const;
    // UTF-8 with terminator; null empties the string.
    virtual bool assignUtf8(const char* text);

private:
    // The block resized to n + 1 bytes and terminated at n; false leaves everything as it was.
    bool setLength(int32_t n);
    // True when text points into this string's own text (length characters and terminator).
    bool owns(const char* text, int32_t length) const;
    // Shrinks the block to the text, which may end before the block does.
    void fitBlock();
    // Inserts (or replaces count characters with) n copies of text, or n copies of c when text is null.
    String& splice(int32_t position, int32_t count, const char* text, char c, int32_t n);

    char* m_text = nullptr;
};

String operator+(const String& a, const String& b);
String operator+(const String& a, const char* b);
String operator+(const char* a, const String& b);
String operator+(const String& a, char b);
String operator+(char a, const String& b);

} // namespace Orvantide

// The string of members and locals throughout the program.
class FString : public Orvantide::String {
public:
    using Orvantide::String::String;
    using Orvantide::String::operator=;
    FString() = default;
    FString(const Orvantide::String& other) : Orvantide::String(other) {}
    FString(Orvantide::String&& other) noexcept : Orvantide::String(static_cast<Orvantide::String&&>(other))
    {
    }
    FString(const FString& other) = default;
    FString(FString&& other) noexcept = default;
    FString& operator=(const FString& other) = default;
    FString& operator=(FString&& other) noexcept = default;
};
