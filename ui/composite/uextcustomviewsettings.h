#pragma once

#include <cstdint>
#include <string>

#include "foundation/object/cmlinkedlist.h"
#include "ui/composite/ucustomviewsettings.h"

class UCustomGroupView;
class UCustomSettingsGroup;
class UExtCustomSettingsItem;
class UValue;

// Settings whose items carry a value each ("customview.visible." and the item name: 1 shown, 0
// hidden) that any control can bind to, a key command that toggles them, a group to go into, or a
// window of their own (floating items). Value changes are posted to the settings and run later.
//
// Counted like the base. UI thread.
class UExtCustomViewSettings : public UCustomViewSettings {
    CM_DECLARE_CLASS(UExtCustomViewSettings, UCustomViewSettings)
public:
    // The tag of connected visibility values.
    static constexpr int32_t kVisibilityTag = 10000;
    static constexpr const char* kVisiblePrefix = "customview.visible.";
    // The change message of settings that are going away.
    static constexpr int32_t kDestroyed = 2;

    UExtCustomViewSettings(const char* name, const char* title);
    UExtCustomViewSettings(const UExtCustomViewSettings&) = delete;
    // Announces the end (changed(2)), leaves the command manager, cancels posted messages.
    ~UExtCustomViewSettings() override;

    const std::string& getCommandCategory() const { return m_commandCategory; }
    void setCommandCategory(const char* category) { m_commandCategory = category ? category : ""; }
    const CmLinkedList& getGroups() const { return m_groups; }
    // Takes over the caller's reference.
    bool addGroup(UCustomSettingsGroup* group);
    UCustomSettingsGroup* findGroup(const std::string& name) const;

    // The item's value, connected to these settings.
    UValue* connectVisibilityValue(UExtCustomSettingsItem& item);
    // Values follow the items: 1 for a shown item with a view, enabled for items the user may
    // toggle; variants: 1 for the current one.
    void syncItemValues();
    // A floating item's view in a window of its own, or that window closed.
    void floatItem(UExtCustomSettingsItem* item, bool show);
    void closeFloatingWindows();

    // Registers the items' key commands.
    bool prepare() override;
    void resetState() override;
    // With groups: a view per group, nested by parent names under one root.
    void buildItemViews() override;
    // The base setup, then the window's position ("WindowPos").
    void loadSetup() override;
    void saveSetup() override;
    void setItemVisible(UCustomSettingsItem* item, bool show) override;
    bool getItemShortcut(const UCustomSettingsItem& item, UKeyCode& key) override;
    void itemViewsBuilt() override { syncItemValues(); }
    void itemViewCreated(UCustomSettingsItem& item, UView* view) override;

    void update(CmObject* sender, int32_t message) override;
    int32_t notify(FMessage& message) override;

    int32_t handleMessage(FMessage& message) override;
    UValue* findValue(const char* name) override;
    bool checkCondition(const char* name) override;

private:
    // Whether following parent names from the group leads back to it.
    bool parentChainLoops(const UCustomSettingsGroup& group) const;
    UCustomGroupView* rootGroupView() const;
    void setGroupedItemVisible(UExtCustomSettingsItem& item, bool show);
    void changeGroupedItem(UExtCustomSettingsItem& item, bool show);
    // The panel's window by the change of its content.
    void growWindowBy(int32_t dx, int32_t dy);
    UExtCustomSettingsItem* extItemAt(const CmLinkedList& list, int32_t index) const;
    int32_t interpret(FMessage& message, bool run);

    std::string m_commandCategory;
    CmLinkedList m_groups;
    bool m_commandHandler = false;
};
