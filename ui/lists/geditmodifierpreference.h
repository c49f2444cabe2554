#pragma once

#include "foundation/object/funknown.h"
#include "ui/view/gpreference.h"

class GEditModifierPool;
class GEditModifierView;

// The preference page "Tool Modifiers" (under "Editing"): loads the edit modifiers from the settings
// file "Edit Modifiers" (key "EditModifiers") into the live pool, saves them there, and while its
// view is open lets the user edit a deep copy of the live pool that Apply hands over. The first
// restore keeps the registered words as the program's defaults, which "reset to defaults" brings
// back into the copy. UI thread.
class GEditModifierPreference : public GPreference {
    CM_DECLARE_CLASS(GEditModifierPreference, GPreference)
public:
    static constexpr int32_t kMinimumViewWidth = 350;
    static constexpr const char* kFileName = "Edit Modifiers";
    static constexpr const char* kFileKey = "EditModifiers";

    GEditModifierPreference();
    GEditModifierPreference(const GEditModifierPreference&) = delete;
    GEditModifierPreference& operator=(const GEditModifierPreference&) = delete;
    ~GEditModifierPreference() override;

    bool getStorageName(Orvantide::String& name) const override;
    // A missing or unreadable file leaves the words in force.
    bool loadFromFile() override;
    // Never over a good file with a half-written one.
    bool saveToFile() override;
    // The working copy while there is one, else the live pool.
    bool storeAttributes(FAttributes& attributes) override;
    bool restoreAttributes(FAttributes& attributes) override;
    // Never narrower than 350 pixels.
    UView* createView(const URect& frame) override;
    void apply() override;
    void resetToDefaults() override;
    void closeView() override;
    // The view going away is forgotten.
    void update(CmObject* sender, int32_t message) override;

    GEditModifierPool* getWorkingCopy() const { return m_workingCopy.get(); }
    GEditModifierView* getView() const { return m_view; }

private:
    Orvantide::IPtr<GEditModifierPool> m_workingCopy;
    GEditModifierView* m_view = nullptr; // not owned
};
