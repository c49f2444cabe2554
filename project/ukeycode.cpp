#include "project/ukeycode.h"

#include <cstring>

#include "foundation/text/ftranslationtable.h"

namespace {

// The window system's key-name list; the index is the key index of a code.
constexpr const char* kKeyNames[UKeyCode::kKeyNameCount] = {
    nullptr,      "Backspace", "Tab",      "Clear",  "Return",      "Pause",      "Esc",
    "Space",      "Next",      "End",      "Home",   "Left Arrow",  "Up Arrow",   "Right Arrow",
    "Down Arrow", "PgUp",      "PgDown",   "Select", "Print",       "Enter",      "Print Screen",
    "Insert",     "Del",       "Help",     "Pad0",   "Pad1",        "Pad2",       "Pad3",
    "Pad4",       "Pad5",      "Pad6",     "Pad7",   "Pad8",        "Pad9",       "Pad *",
    "Pad +",      "Separator", "Pad -",    "Pad .",  "Pad /",       "F1",         "F2",
    "F3",         "F4",        "F5",       "F6",     "F7",          "F8",         "F9",
    "F10",        "F11",       "F12",      "NumLock", "Scroll",     "Shift",      "Ctrl",
    "Alt",        "Equals",    "AppKey",   "Play",   "Stop",        "Prev",       "Next",
    "VolUp",      "VolDown",
};

struct ModifierName {
    uint8_t bit;
    const char* name;
};
constexpr ModifierName kModifierNames[] = {{UKeyCode::kCtrl, "Ctrl"}, {UKeyCode::kMeta, "Meta"},
                                           {UKeyCode::kAlt, "Alt"}, {UKeyCode::kShift, "Shift"}};

const char* displayName(const char* name, bool translated)
{
    return translated ? translateText(name) : name;
}

} // namespace

const char* UKeyCode::keyName(int32_t index)
{
    return index > 0 && index < kKeyNameCount ? kKeyNames[index] : nullptr;
}

void UKeyCode::toText(std::string& text, bool translated, bool modifiersOnly) const
{
    text.clear();
    if (isEmpty())
        return;
    const UKeyCode code = normalised();
    for (const ModifierName& m : kModifierNames) {
        if (code.modifiers & m.bit) {
            if (!text.empty())
                text += '+';
            text += displayName(m.name, translated);
        }
    }
    if (modifiersOnly)
        return;
    if (!text.empty())
        text += '+';
    if (code.keyIndex == 0)
        text += static_cast<char>(code.character);
    else if (code.keyIndex >= 128)
        text += static_cast<char>(code.keyIndex - 80);
    else if (const char* name = keyName(code.keyIndex))
        text += displayName(name, translated);
}

bool UKeyCode::fromText(const char* text, bool translated)
{
    *this = {};
    if (!text)
        return false;
    std::string_view rest(text);
    // "Shift+Pad +" and "Ctrl++": a modifier is only a name followed by "+", so a key that is or
    // holds "+" stays whole.
    for (bool found = true; found;) {
        found = false;
        for (const ModifierName& m : kModifierNames) {
            const std::string_view name = displayName(m.name, translated);
            if (rest.size() > name.size() && rest.substr(0, name.size()) == name && rest[name.size()] == '+') {
                modifiers |= m.bit;
                rest.remove_prefix(name.size() + 1);
                found = true;
            }
        }
    }
    if (rest.empty()) {
        *this = {};
        return false;
    }
    for (int32_t index = 1; index < kKeyNameCount; ++index) {
        if (rest == displayName(kKeyNames[index], translated)) {
            keyIndex = static_cast<uint8_t>(index);
            return true;
        }
    }
    character = static_cast<uint8_t>(rest.front());
    const uint8_t upper = upperCase(character);
    if ((upper >= '0' && upper <= '9') || (upper >= 'A' && upper <= 'Z'))
        keyIndex = static_cast<uint8_t>(upper + 80);
    return true;
}
