#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "foundation/object/cmobject.h"
#include "foundation/object/fstring.h"

// One named group of alternative actions ("Select Tool": "Split Event", ...) and the modifier word
// (1 Shift, 2 Alt, 4 Ctrl, 8 Meta; 0 none) assigned to each, in registration order. Stored as one
// text per action ("Shift+Alt", "none"); a restore that would give two actions the same non-zero
// word is refused for the whole group. UI thread.
class GEditModifiers : public CmObject {
    CM_DECLARE_CLASS(GEditModifiers, CmObject)
public:
    explicit GEditModifiers(const char* name = nullptr);
    GEditModifiers(const GEditModifiers& other) = default;

    const FString& getName() const { return m_name; }

    // Adds the action at the end when absent.
    void setModifiers(const char* action, int32_t word);
    // 0 for an action the group does not hold.
    int32_t getModifiers(const char* action) const;
    int32_t countActions() const { return static_cast<int32_t>(m_actions.size()); }
    // Null outside the list.
    const char* getActionName(int32_t index) const;
    int32_t getModifiersAt(int32_t index) const;
    bool setModifiersAt(int32_t index, int32_t word);
    // Two different actions hold the same non-zero word.
    bool hasDuplicates() const;

    bool storeAttributes(FAttributes& attributes) override;
    bool restoreAttributes(FAttributes& attributes) override;

    // "Shift", "Ctrl", "Alt", "Meta" of the set bits, in this order, joined by "+"; empty for 0.
    static std::string modifiersToText(int32_t word);
    // Case-sensitive substring tests: "Shift" 1; "Alt" or "Option" 2; "Ctrl" or "Command" 4; "Meta"
    // or "Control" 8. Null and "none" give 0.
    static int32_t textToModifiers(const char* text);

private:
    FString m_name;
    std::vector<std::pair<std::string, int32_t>> m_actions;
};
