#include "studio/ports/pportid.h"

#include "studio/ports/pconndesc.h"
#include "studio/ports/pport.h"

namespace {

bool containsSeparatorOrEscape(const char* text)
{
    for (; *text; ++text)
        if (*text == '|' || *text == '\\')
            return true;
    return false;
}

void appendEscaped(Orvantide::String& out, const char* text)
{
    for (; *text; ++text) {
        if (*text == '|' || *text == '\\')
            out.appendChars('\\');
        out.appendChars(*text);
    }
}

// The text between from and to (exclusive), with every "\x" made "x" when escaped.
Orvantide::String part(const char* text, int32_t from, int32_t to, bool escaped)
{
    Orvantide::String out;
    if (!escaped)
        return Orvantide::String(text + from, to - from);
    for (int32_t i = from; i < to; ++i) {
        if (text[i] == '\\' && i + 1 < to)
            ++i;
        out.appendChars(text[i]);
    }
    return out;
}

} // namespace

bool PPortID::compose(const char* deviceName, const char* portName, bool isInput)
{
    if (!deviceName || !*deviceName || !portName || !*portName) {
        assign(nullptr);
        return false;
    }
    const char* letter = isInput ? "I|" : "O|";
    PPortID plain;
    plain.assign(letter).append(deviceName).append("|").append(portName);
    // The plain form is kept whenever it reads back to the same names, so the IDs of names without
    // "|" are the ones stored files already hold.
    if (!containsSeparatorOrEscape(deviceName) && !containsSeparatorOrEscape(portName)) {
        *this = plain;
        return true;
    }
    Orvantide::String device;
    Orvantide::String port;
    if (plain.extractDeviceName(device) && plain.extractPortName(port) && device == deviceName &&
        port == portName) {
        *this = plain;
        return true;
    }
    assign(letter);
    appendEscaped(*this, deviceName);
    append("|");
    appendEscaped(*this, portName);
    return true;
}

bool PPortID::setFromPort(const PPort* port)
{
    if (!port) {
        assign(nullptr);
        return false;
    }
    // The composed form, even for a port that answers an ID of its own.
    return port->PPort::getFullName(*this);
}

bool PPortID::setFromAddress(const PConnDesc& address, bool isInput)
{
    if (address.getKind() != PConnDesc::kTwoNames)
        return false;
    return compose(address.getFirstName().getText(), address.getSecondName().getText(), isInput);
}

bool PPortID::isValid() const
{
    const char* text = getText();
    return (text[0] == 'I' || text[0] == 'O') && text[1] == '|';
}

bool PPortID::isInputID() const
{
    return isValid() && getText()[0] == 'I';
}

bool PPortID::split(int32_t& first, int32_t& last, bool& escaped) const
{
    first = findChar('|');
    last = findLastChar('|');
    escaped = false;
    if (first < 0 || last <= first)
        return false;
    const char* text = getText();
    int32_t separators = 0;
    for (const char* p = text; *p; ++p)
        separators += *p == '|' ? 1 : 0;
    if (separators == 2)
        return true;
    // More than two: an escaped ID when its unescaped "|" are exactly two.
    int32_t found[2] = {-1, -1};
    int32_t count = 0;
    bool sawEscape = false;
    for (int32_t i = 0; text[i]; ++i) {
        if (text[i] == '\\' && text[i + 1]) {
            sawEscape = true;
            ++i;
        } else if (text[i] == '|') {
            if (count < 2)
                found[count] = i;
            ++count;
        }
    }
    if (count == 2 && sawEscape) {
        first = found[0];
        last = found[1];
        escaped = true;
    }
    return true;
}

bool PPortID::extractDeviceName(Orvantide::String& out) const
{
    int32_t first = 0;
    int32_t last = 0;
    bool escaped = false;
    if (!split(first, last, escaped))
        return false;
    out = part(getText(), first + 1, last, escaped);
    return true;
}

bool PPortID::extractPortName(Orvantide::String& out) const
{
    int32_t first = 0;
    int32_t last = 0;
    bool escaped = false;
    if (!split(first, last, escaped))
        return false;
    out = part(getText(), last + 1, length(), escaped);
    return true;
}
