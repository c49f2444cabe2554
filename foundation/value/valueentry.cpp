#include "foundation/value/valueentry.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

bool readEntryFloat(const char* text, float& number)
{
    if (!text)
        return false;
    char* end = nullptr;
    // strtof rather than sscanf: out-of-range input is defined (infinity or 0), not undefined.
    const float read = std::strtof(text, &end);
    if (end == text || std::isnan(read))
        return false;
    number = read;
    return true;
}

FValueEntry parseValueEntry(const char* text)
{
    FValueEntry entry;
    if (!text || !*text)
        return entry;
    std::string copy(text);
    switch (copy.back()) {
    case '+':
    case '-':
    case '*':
    case '/':
        entry.operation = copy.back();
        break;
    default:
        break;
    }
    const std::size_t comma = copy.find(',');
    if (comma != std::string::npos)
        copy[comma] = '.';
    (void)readEntryFloat(copy.c_str(), entry.number);
    return entry;
}

int32_t saturatingTrunc(double x)
{
    if (std::isnan(x))
        return 0;
    if (x >= 2147483647.0)
        return std::numeric_limits<int32_t>::max();
    if (x <= -2147483648.0)
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(x);
}

int32_t applyValueEntry(const FValueEntry& entry, int32_t state)
{
    const double number = entry.number;
    switch (entry.operation) {
    case '+':
        return saturatingTrunc(static_cast<double>(state) + std::trunc(number));
    case '-':
        return saturatingTrunc(static_cast<double>(state) - std::trunc(number));
    case '*':
        return saturatingTrunc(static_cast<double>(state) * number);
    case '/':
        return number == 0.0 ? state : saturatingTrunc(static_cast<double>(state) / number);
    default:
        return saturatingTrunc(number);
    }
}

float applyValueEntry(const FValueEntry& entry, float state)
{
    switch (entry.operation) {
    case '+':
        return state + entry.number;
    case '-':
        return state - entry.number;
    case '*':
        return state * entry.number;
    case '/':
        return entry.number == 0.0f ? state : state / entry.number;
    default:
        return entry.number;
    }
}
