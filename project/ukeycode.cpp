#include "project/ukeycode.h"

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

} // namespace

const char* UKeyCode::keyName(int32_t index)
{
    return index > 0 && index < kKeyNameCount ? kKeyNames[index] : nullptr;
}

std::string UKeyCode::toText() const
{
    if (isEmpty())
        return {};
    std::string text;
    const struct {
        uint8_t bit;
        const char* name;
    } modifierNames[] = {{kCtrl, "Ctrl"}, {kMeta, "Meta"}, {kAlt, "Alt"}, {kShift, "Shift"}};
    for (const auto& m : modifierNames) {
        if (modifiers & m.bit) {
            text += m.name;
            text += '+';
        }
    }
    if (const char* name = keyName(keyIndex))
        text += name;
    else
        text += static_cast<char>(character);
    return text;
}
