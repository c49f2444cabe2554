#include "ui/control/geditmodifiers.h"

#include <cstring>

#include "foundation/archive/fattributes.h"
#include "foundation/object/cmclassinfo.h"

CM_REGISTER_CLASS(GEditModifiers, 0)

GEditModifiers::GEditModifiers(const char* name) : m_name(name ? name : "") {}

void GEditModifiers::setModifiers(const char* action, int32_t word)
{
    const std::string name = action ? action : "";
    for (auto& entry : m_actions)
        if (entry.first == name) {
            entry.second = word;
            return;
        }
    m_actions.emplace_back(name, word);
}

int32_t GEditModifiers::getModifiers(const char* action) const
{
    if (!action)
        return 0;
    for (const auto& entry : m_actions)
        if (entry.first == action)
            return entry.second;
    return 0;
}

const char* GEditModifiers::getActionName(int32_t index) const
{
    if (index < 0 || index >= countActions())
        return nullptr;
    return m_actions[static_cast<size_t>(index)].first.c_str();
}

int32_t GEditModifiers::getModifiersAt(int32_t index) const
{
    if (index < 0 || index >= countActions())
        return 0;
    return m_actions[static_cast<size_t>(index)].second;
}

bool GEditModifiers::setModifiersAt(int32_t index, int32_t word)
{
    if (index < 0 || index >= countActions())
        return false;
    m_actions[static_cast<size_t>(index)].second = word;
    return true;
}

bool GEditModifiers::hasDuplicates() const
{
    for (size_t i = 0; i < m_actions.size(); ++i) {
        if (m_actions[i].second == 0)
            continue;
        for (size_t j = i + 1; j < m_actions.size(); ++j)
            if (m_actions[j].second == m_actions[i].second)
                return true;
    }
    return false;
}

bool GEditModifiers::storeAttributes(FAttributes& attributes)
{
    for (const auto& [action, word] : m_actions) {
        const std::string text = word != 0 ? modifiersToText(word) : std::string("none");
        attributes.setText(action.c_str(), text.c_str());
    }
    return true;
}

bool GEditModifiers::restoreAttributes(FAttributes& attributes)
{
    const auto before = m_actions;
    for (auto& [action, word] : m_actions)
        if (const char* text = attributes.getText(action.c_str()))
            word = textToModifiers(text);
    // Stored words that make two actions equal would make one of them unreachable: the group keeps
    // the words it had.
    if (hasDuplicates())
        m_actions = before;
    return true;
}

std::string GEditModifiers::modifiersToText(int32_t word)
{
    static constexpr std::pair<int32_t, const char*> kNames[] = {{1, "Shift"}, {4, "Ctrl"}, {2, "Alt"}, {8, "Meta"}};
    std::string text;
    for (const auto& [bit, name] : kNames) {
        if ((word & bit) == 0)
            continue;
        if (!text.empty())
            text += '+';
        text += name;
    }
    return text;
}

int32_t GEditModifiers::textToModifiers(const char* text)
{
    if (!text)
        return 0;
    const auto has = [text](const char* part) { return std::strstr(text, part) != nullptr; };
    int32_t word = 0;
    if (has("Shift"))
        word |= 1;
    if (has("Alt") || has("Option"))
        word |= 2;
    if (has("Ctrl") || has("Command"))
        word |= 4;
    if (has("Meta") || has("Control"))
        word |= 8;
    return word;
}
