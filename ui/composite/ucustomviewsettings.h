#pragma once

#include <cstdint>
#include <string>

#include "foundation/object/cmlinkedlist.h"
#include "foundation/object/cmobject.h"
#include "foundation/value/udelegatingcontroller.h"
#include "studio/mixer/ptrackmixerpresets.h"

class FAttributes;
class UCustomSettingsItem;
class UCustomView;
class UCustomViewLayouts;
class UExtCustomSettingsItem;
class UMenu;
class UView;
class UViewLayouter;
struct UKeyCode;

// What the user arranges of a configurable view: its items (each built from a skin template, shown
// or hidden, in the user's order) and its variants (alternative templates for the whole content),
// the view that shows them, and the controller the item views are built with (the delegate). The
// state is kept as a preset and as the view's setup ("Setup" under the settings' name).
//
// Counted: the view holds a reference. UI thread.
class UCustomViewSettings : public CmObject, public IPresetStorage, public UDelegatingController {
    CM_DECLARE_CLASS(UCustomViewSettings, CmObject)
public:
    enum Flags : uint16_t {
        kFitWindow = 0x4,       // the window is fitted after a rebuild
        kNoViewFlag = 0x8,      // the menu comes with framework context menus; no composite flag
        kNoMenu = 0x10,         // with kNoViewFlag: no "Customize View" menu at all
        kColumnLayout = 0x20,   // layouter style 0x102 instead of 0x101
        kRegisterCommands = 0x80,
        kResizableGroups = 0x200,
    };
    // The change message after a preset was restored.
    static constexpr int32_t kChanged = 1;
    // Menu tags.
    static constexpr int32_t kLastItemTag = 1000;
    static constexpr int32_t kShowAllTag = 1001;
    static constexpr int32_t kFirstVariantTag = 1002;
    static constexpr int32_t kDefaultTag = 2001;
    static constexpr int32_t kFirstPresetTag = 2002;
    static constexpr int32_t kMaxPresetEntries = 21;
    static constexpr int32_t kSetupTag = 2023;
    // A stored order at or above this is no position of ours: the setup counts as inconsistent.
    static constexpr int64_t kOrderLimit = 65536;

    UCustomViewSettings(const char* name, const char* title);
    UCustomViewSettings(const UCustomViewSettings&) = delete;
    ~UCustomViewSettings() override;

    const std::string& getName() const { return m_name; }
    const std::string& getTitle() const { return m_title; }
    uint16_t getFlags() const { return m_flags; }
    void setFlags(uint16_t flags) { m_flags = flags; }
    int16_t getCurrentVariant() const { return m_currentVariant; }
    // Stores the index; nothing else.
    void setCurrentVariant(int16_t index) { m_currentVariant = index; }
    UCustomView* getView() const { return m_view; }
    UViewLayouter* getLayouter() const { return m_layouter; }
    const CmLinkedList& getItems() const { return m_items; }
    const CmLinkedList& getVariants() const { return m_variants; }
    UCustomViewLayouts* getOwnerLayouts() const { return m_ownerLayouts; }
    void setOwnerLayouts(UCustomViewLayouts* layouts) { m_ownerLayouts = layouts; }

    // Takes over the caller's reference; the item's index becomes its place. The list's answer.
    bool addItem(UCustomSettingsItem* item);
    bool addVariant(UCustomSettingsItem* record);
    // Stores view and layouter; a new controller becomes the delegate (retained, the old one
    // released).
    void attachView(UCustomView* view, IController* controller, UViewLayouter* layouter);

    // The first item of the name, else the first variant of it; null for none.
    UCustomSettingsItem* findItem(const char* name) const;
    // Items of the list (other than the anchor) move in front of the anchor in list order / each
    // right behind the anchor (the list's last ends up next to the anchor).
    void moveItemsBefore(UCustomSettingsItem* anchor, const CmLinkedList& list);
    void moveItemsAfter(UCustomSettingsItem* anchor, const CmLinkedList& list);
    void showAllItems();

    // Called once after the settings were built; true.
    virtual bool prepare();
    // An item without condition always; otherwise the condition asked of the controller part.
    virtual bool isItemAvailable(const UCustomSettingsItem& item);
    // Tells the controller "Reset State" with "Parent" = the view and "Visible Items", and removes
    // the item views.
    virtual void resetState();
    // The setup under the settings' name in the store (see setSetupStore).
    virtual void loadSetup();
    virtual void saveSetup();
    // The view's content from the shown, available items, laid out by the layouter.
    virtual void buildItemViews();
    // Shows or hides the item, then rebuilds; hiding the last shown item is refused.
    virtual void setItemVisible(UCustomSettingsItem* item, bool show);
    // The key that toggles the item; false when it has none.
    virtual bool getItemShortcut(const UCustomSettingsItem& item, UKeyCode& key);
    // A new view from the item's template (else its alternative) with the controller; null for none.
    virtual UView* createItemView(const UCustomSettingsItem& item, IController* controller);
    virtual void variantViewAdded() {}
    // Each item view the stacking built, before it is placed.
    virtual void itemViewCreated(UCustomSettingsItem& item, UView* view)
    {
        (void)item;
        (void)view;
    }
    // After every rebuild, whatever was built.
    virtual void itemViewsBuilt() {}
    // Builds the view's content anew, with its window's drawing held meanwhile.
    void rebuildView();

    // The "Customize View" menu (the caller's reference), and running one of its entries by tag.
    UMenu* buildContextMenu();
    void handleMenuItem(int32_t tag);
    // Builds the menu, shows it at the screen point and runs the chosen entry.
    void popupContextMenu(int32_t screenX, int32_t screenY);

    // The item part of the stored setup: per item, under its name, "Hidden" and "Order".
    void storeItems(FAttributes& attributes) const;
    // Hidden flags always; the order only when every item found its own place. The current
    // variant becomes -1.
    void restoreItems(const FAttributes& attributes);

    // The state a preset keeps: the items (see storeItems) and "Variant". restoreState takes only
    // attributes (older states list the names in "Items" and "Hidden", one per line) and rebuilds.
    FAttributes* saveState() const;
    bool restoreState(CmObject* state);

    // Where setups are kept (borrowed; null: nowhere). The settings window's store installs it.
    static void setSetupStore(FAttributes* store);
    static FAttributes* getSetupStore();

    // "MenuSelect" runs the entry of the message's "Tag".
    int32_t notify(FMessage& message) override;

    // IPresetStorage: the state above in a memory stream; the target is these settings. Loading
    // takes such a stream or the attributes themselves.
    FMemoryStream* storePreset(CmObject* target) override;
    bool loadPreset(CmObject* target, CmObject* stream) override;

    // IController: counted as the object.
    using CmObject::destroyAndDelete;
    void destroyAndDelete() override { releaseReference(); }
    void retain() override { (void)addReference(); }
    void releaseController() override { (void)releaseReference(); }
    CmObject* getOwner() override { return this; }

protected:
    // A variant index read from storage: outside -1 .. variants - 1 it reads as -1.
    int16_t checkedVariant(int64_t stored) const;
    UCustomSettingsItem* itemAt(int32_t index) const;

    CmLinkedList m_items;
    CmLinkedList m_variants;

private:
    void restoreNamedLists(const FAttributes& attributes);
    void moveItems(UCustomSettingsItem* anchor, const CmLinkedList& list, bool after);
    void applyDefault();
    void loadPresetAt(int32_t index);

    std::string m_name;
    std::string m_title;
    uint16_t m_flags = 0;
    int16_t m_currentVariant = -1;
    UCustomView* m_view = nullptr;
    UViewLayouter* m_layouter = nullptr;
    UCustomViewLayouts* m_ownerLayouts = nullptr;
};
