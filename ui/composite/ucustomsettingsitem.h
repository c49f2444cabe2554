#pragma once

#include <cstdint>
#include <string>

#include "foundation/object/cmobject.h"

// One item of a configurable view: the template it is built from (and a second one to fall back
// on), its title for the user, the condition under which it is offered, and its place in the
// settings' list. A record with kVariant is a variant: a template for the whole content. UI thread.
class UCustomSettingsItem : public CmObject {
    CM_DECLARE_CLASS(UCustomSettingsItem, CmObject)
public:
    static constexpr uint32_t kVariant = 0x8;
    // Left out of the view by the user's setup.
    static constexpr uint32_t kHidden = 0x1;

    UCustomSettingsItem() = default;
    UCustomSettingsItem(const char* name, const char* title, const char* condition, uint32_t flags);
    ~UCustomSettingsItem() override = default;

    const std::string& getName() const { return m_name; }
    const std::string& getAlternativeName() const { return m_alternativeName; }
    void setAlternativeName(const char* name) { m_alternativeName = name ? name : ""; }
    const std::string& getTitle() const { return m_title; }
    const std::string& getCondition() const { return m_condition; }
    int16_t getNumber() const { return m_number; }
    void setNumber(int16_t number) { m_number = number; }
    int16_t getIndex() const { return m_index; }
    void setIndex(int16_t index) { m_index = index; }
    uint32_t getFlags() const { return m_flags; }
    void setFlags(uint32_t flags) { m_flags = flags; }
    bool isVariant() const { return (m_flags & kVariant) != 0; }
    bool isHidden() const { return (m_flags & kHidden) != 0; }

    // The name of the skin template the item is built from: its own name when the skin has that
    // template, else the alternative name when that is set and the skin has it; null otherwise.
    const char* findTemplate() const;

private:
    std::string m_name;
    std::string m_alternativeName;
    std::string m_title;
    std::string m_condition;
    int16_t m_number = 0;
    int16_t m_index = -1;
    uint32_t m_flags = 0;
};
