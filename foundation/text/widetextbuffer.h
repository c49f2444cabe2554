#pragma once

#include <cstdint>

// A bounded view over a caller's UTF-16 characters (the plug-in interface's fixed-size text
// fields): capacity counts the terminator, and no operation writes past it. Texts are cut to fit and
// always end with a 0. 8-bit text is converted through the program's code page; numbers are read and
// written in the C locale, whatever locale the process runs in. Does not own the characters; the
// caller's thread.
class WideTextBuffer {
public:
    WideTextBuffer(char16_t* text, int32_t capacity)
        : m_text(text), m_capacity(text && capacity > 0 ? capacity : 0)
    {
    }

    // Characters before the first 0, at most the capacity.
    int32_t getLength() const;
    // Copies up to the first 0 or count characters (count < 0: up to the first 0), cut to fit.
    void assign(const char16_t* text, int32_t count = -1);
    void append(const char16_t* text, int32_t count = -1);
    // Copies into another buffer of the given capacity, cut to fit and terminated.
    void copyTo(char16_t* destination, int32_t destinationCapacity) const;
    // From 8-bit text in the program's code page.
    void fromAscii(const char* text, int32_t count = -1);
    // Into 8-bit text in the code page (characters it lacks become '?'), cut to fit and terminated;
    // answers the number of characters stored, terminator excluded.
    int32_t toAscii(char* destination, int32_t destinationCapacity) const;
    // The leading decimal number (white space first allowed); true when one was read.
    bool scanFloat(double& value) const;
    // Four decimals ("1.5000"); false only for a buffer of no capacity.
    bool printFloat(double value);

private:
    char16_t* m_text;
    int32_t m_capacity;
};
