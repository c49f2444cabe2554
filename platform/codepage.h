#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The program's 8-bit text and its conversions to and from Unicode.
//
// 8-bit text is Windows-1252. Its five unassigned bytes (0x81, 0x8D, 0x8F, 0x90, 0x9D) stand for the
// C1 control characters of the same value (U+0081 ...) in both directions, so that any byte string
// survives a trip through UTF-16 or UTF-8 unchanged. A character that has no byte becomes '?'.
// Malformed UTF-8 and unpaired UTF-16 surrogates become U+FFFD (and so '?' in 8-bit text).
//
// Every function may be called from any thread.
namespace platform {

constexpr char kReplacementChar = '?';

// The character a byte stands for; every byte has one.
char16_t ansiToUnicode(uint8_t byte);
// The byte of a character, or kReplacementChar.
char unicodeToAnsi(char32_t character);

// The case rules of the code page for one character: a letter with a counterpart in the code page
// changes (0xC9 <-> 0xE9, 0x8A <-> 0x9A, 0x9F <-> 0xFF ...); anything else stays.
char ansiToLower(char c);
char ansiToUpper(char c);

// Whole texts. They answer false only when the system's conversion service is unusable; out is then
// empty. Input is never read past the given view.
[[nodiscard]] bool ansiToUtf16(std::string_view text, std::u16string& out);
[[nodiscard]] bool utf16ToAnsi(std::u16string_view text, std::string& out);
[[nodiscard]] bool ansiToUtf8(std::string_view text, std::string& out);
[[nodiscard]] bool utf8ToAnsi(std::string_view text, std::string& out);
[[nodiscard]] bool utf8ToUtf16(std::string_view text, std::u16string& out);
[[nodiscard]] bool utf16ToUtf8(std::u16string_view text, std::string& out);

} // namespace platform
