#pragma once

#include <cstdint>
#include <string>

#include "foundation/object/cmobject.h"
#include "platform/keys.h"

class UValue;
class UView;

// One item of a configurable view: the template it is built from (and a second one to fall back
// on), its title for the user, the condition under which it is offered, and its place in the
// settings' list. A record with kVariant is a variant: a template for the whole content. UI thread.
class UCustomSettingsItem : public CmObject {
    CM_DECLARE_CLASS(UCustomSettingsItem, CmObject)
public:
    // Always shown, never offered to the user.
    static constexpr uint32_t kFixed = 0x1;
    // Left out of the view by the user's setup.
    static constexpr uint32_t kHidden = 0x2;
    static constexpr uint32_t kVariant = 0x8;
    // Takes the room left over in its group.
    static constexpr uint32_t kStretch = 0x10;
    // Shown in a window of its own instead of in the panel.
    static constexpr uint32_t kFloating = 0x20;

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
    bool isFixed() const { return (m_flags & kFixed) != 0; }
    void setHidden(bool hidden) { m_flags = hidden ? (m_flags | kHidden) : (m_flags & ~kHidden); }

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

// An item of the extended settings: the group its view goes into, its current view, the key
// command that toggles it, and the value (1 shown, 0 hidden) controls bind to. UI thread.
class UExtCustomSettingsItem : public UCustomSettingsItem {
    CM_DECLARE_CLASS(UExtCustomSettingsItem, UCustomSettingsItem)
public:
    UExtCustomSettingsItem(const char* name = nullptr, const char* title = nullptr, uint32_t flags = 0,
                           const char* condition = nullptr);
    UExtCustomSettingsItem(const UExtCustomSettingsItem&) = delete;
    ~UExtCustomSettingsItem() override;

    const std::string& getGroupName() const { return m_groupName; }
    void setGroupName(const char* name) { m_groupName = name ? name : ""; }
    // Not held: the view belongs to its group view or its floating window.
    UView* getView() const { return m_view; }
    void setView(UView* view) { m_view = view; }
    const std::string& getCommandName() const { return m_commandName; }
    void setCommandName(const char* name) { m_commandName = name ? name : ""; }
    const UKeyCode& getKeyCode() const { return m_keyCode; }
    void setKeyCode(const UKeyCode& key) { m_keyCode = key; }
    UValue* getVisibilityValue() const { return m_visibility; }

private:
    std::string m_groupName;
    UView* m_view = nullptr;
    std::string m_commandName;
    UKeyCode m_keyCode;
    UValue* m_visibility;   // one reference; proxies may hold more
};
