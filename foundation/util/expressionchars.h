#pragma once

#include <cstdint>

// The character classes of the plug-in parameter expression parser, which closes a token where the
// class changes: 4 white space, 2 an opening bracket "([{", 3 a closing one ")]}", 1 an operator
// "+-*/&|=<>!~" and the terminating 0 (so a text that ends in a name still ends with a change of
// class), 0 anything else. Any thread.
inline int32_t classifyExpressionChar(char c)
{
    switch (c) {
    case ' ':
    case '\t':
    case '\n':
    case '\v':
    case '\f':
    case '\r':
        return 4;
    case '(':
    case '[':
    case '{':
        return 2;
    case ')':
    case ']':
    case '}':
        return 3;
    case '+':
    case '-':
    case '*':
    case '/':
    case '&':
    case '|':
    case '=':
    case '<':
    case '>':
    case '!':
    case '~':
    case '\0':
        return 1;
    default:
        return 0;
    }
}
