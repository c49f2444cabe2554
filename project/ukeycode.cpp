#include "project/ukeycode.h"

#include <cstring>
#include <vector>

#include "foundation/startup/finitializer.h"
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

// The names in the user's language, filled at start-up before other threads run; read-only
// afterwards, so any thread may read them. Until then the translation table is asked each time.
struct TranslatedNames {
    std::vector<std::string> keys;        // kKeyNames' order, without the empty index 0
    std::vector<std::string> modifiers;   // kModifierNames' order
};
TranslatedNames& translatedNames()
{
    static TranslatedNames names;
    return names;
}

// The table's entry for "<name>[Key]", the marker and what follows it cut off; a name without
// an entry comes back in English.
std::string translatedName(const char* name)
{
    const std::string key = std::string(name) + "[Key]";
    std::string text = translateText(key.c_str());
    const size_t marker = text.find("[Key]");
    if (marker != std::string::npos && marker > 0)
        text.erase(marker);
    return text;
}

const char* keyText(int32_t index, bool translated)
{
    const TranslatedNames& names = translatedNames();
    if (!translated)
        return kKeyNames[index];
    if (names.keys.size() == size_t(UKeyCode::kKeyNameCount - 1))
        return names.keys[size_t(index - 1)].c_str();
    return translateText(kKeyNames[index]);
}

const char* modifierText(size_t position, bool translated)
{
    const TranslatedNames& names = translatedNames();
    if (!translated)
        return kModifierNames[position].name;
    if (names.modifiers.size() == std::size(kModifierNames))
        return names.modifiers[position].c_str();
    return translateText(kModifierNames[position].name);
}

bool startKeyCodes()
{
    loadKeyCodeNames();
    return true;
}

const FInitializer s_keyCodeStart(&startKeyCodes, "UKeyCode");

} // namespace

void loadKeyCodeNames()
{
    TranslatedNames& names = translatedNames();
    std::vector<std::string> keys;
    for (int32_t index = 1; index < UKeyCode::kKeyNameCount; ++index)
        keys.push_back(translatedName(kKeyNames[index]));
    std::vector<std::string> modifiers;
    for (const ModifierName& m : kModifierNames)
        modifiers.push_back(translatedName(m.name));
    names.keys = std::move(keys);
    names.modifiers = std::move(modifiers);
}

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
    for (size_t i = 0; i < std::size(kModifierNames); ++i) {
        if (code.modifiers & kModifierNames[i].bit) {
            if (!text.empty())
                text += '+';
            text += modifierText(i, translated);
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
    else if (keyName(code.keyIndex))
        text += keyText(code.keyIndex, translated);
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
        for (size_t i = 0; i < std::size(kModifierNames); ++i) {
            const std::string_view name = modifierText(i, translated);
            if (!name.empty() && rest.size() > name.size() && rest.substr(0, name.size()) == name &&
                rest[name.size()] == '+') {
                modifiers |= kModifierNames[i].bit;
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
        if (rest == keyText(index, translated)) {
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
