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
class UView;
class UViewLayouter;

// What the user arranges of a configurable view: its items (each built from a skin template, shown
// or hidden, in the user's order) and its variants (alternative templates for the whole content),
// the view that shows them, and the controller the item views are built with (the delegate). The
// state is kept as a preset and as the view's setup ("Setup" under the settings' name).
//
// Counted: the view holds a reference. UI thread.
class UCustomViewSettings : public CmObject, public IPresetStorage, public UDelegatingController {
    CM_DECLARE_CLASS(UCustomViewSettings, CmObject)
public:
    enum Flags : uint8_t {
        kFitWindow = 0x4,       // the window is fitted after a rebuild
        kNoViewFlag = 0x8,      // the view does not get its composite flag
        kColumnLayout = 0x20,   // layouter style 0x102 instead of 0x101
        kRegisterCommands = 0x80,
    };
    // The change message after a preset was restored.
    static constexpr int32_t kChanged = 1;

    UCustomViewSettings(const char* name, const char* title);
    UCustomViewSettings(const UCustomViewSettings&) = delete;
    ~UCustomViewSettings() override;

    const std::string& getName() const { return m_name; }
    const std::string& getTitle() const { return m_title; }
    uint8_t getFlags() const { return m_flags; }
    void setFlags(uint8_t flags) { m_flags = flags; }
    int16_t getCurrentVariant() const { return m_currentVariant; }
    // Stores the index; nothing else.
    void setCurrentVariant(int16_t index) { m_currentVariant = index; }
    UCustomView* getView() const { return m_view; }
    UViewLayouter* getLayouter() const { return m_layouter; }
    const CmLinkedList& getItems() const { return m_items; }
    const CmLinkedList& getVariants() const { return m_variants; }

    // Takes over the caller's reference; the item's index becomes its place. The list's answer.
    bool addItem(UCustomSettingsItem* item);
    bool addVariant(UCustomSettingsItem* record);
    // Stores view and layouter; a new controller becomes the delegate (retained, the old one
    // released).
    void attachView(UCustomView* view, IController* controller, UViewLayouter* layouter);

    // Called once after the settings were built; true.
    virtual bool prepare();
    // An item without condition always; otherwise the condition asked of the controller part.
    virtual bool isItemAvailable(const UCustomSettingsItem& item);
    // Tells the controller "Reset State" with "Parent" = the view, and removes the item views.
    virtual void resetState();
    // The setup under the settings' name in the store (see setSetupStore).
    virtual void loadSetup();
    virtual void saveSetup();
    // The view's content from the shown, available items, laid out by the layouter.
    virtual void buildItemViews();
    // A new view from the item's template (else its alternative) with the controller; null for none.
    virtual UView* createItemView(const UCustomSettingsItem& item, IController* controller);
    virtual void variantViewAdded() {}
    // Builds the view's content anew, with its window's drawing held meanwhile.
    void rebuildView();

    // The state a preset keeps: "Variant", and the items in order ("Items") with the hidden ones
    // ("Hidden"), names one per line. restoreState takes only attributes, and rebuilds the view.
    FAttributes* saveState() const;
    bool restoreState(CmObject* state);

    // Where setups are kept (borrowed; null: nowhere). The settings window's store installs it.
    static void setSetupStore(FAttributes* store);

    // IPresetStorage: the state above in a memory stream; the target is these settings.
    FMemoryStream* storePreset(CmObject* target) override;
    bool loadPreset(CmObject* target, CmObject* stream) override;

    // IController: counted as the object.
    using CmObject::destroyAndDelete;
    void destroyAndDelete() override { releaseReference(); }
    void retain() override { (void)addReference(); }
    void releaseController() override { (void)releaseReference(); }
    CmObject* getOwner() override { return this; }

private:
    void storeStateInto(FAttributes& attributes) const;
    void restoreStateFrom(const FAttributes& attributes);
    UCustomSettingsItem* itemNamed(const std::string& name) const;

    CmLinkedList m_items;
    CmLinkedList m_variants;
    std::string m_name;
    std::string m_title;
    uint8_t m_flags = 0;
    int16_t m_currentVariant = -1;
    UCustomView* m_view = nullptr;
    UViewLayouter* m_layouter = nullptr;
};
