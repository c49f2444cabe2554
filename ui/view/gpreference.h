#pragma once

#include "foundation/graphics/urect.h"
#include "foundation/object/fstring.h"
#include "foundation/value/gmodel.h"

class UView;

// A page of the preferences window: the model that edits one area of the program's settings. The
// window asks it for its view, lets it apply or reset what the user chose, and closes the view;
// the preferences manager lets every page load itself from and save itself to its own settings file.
// The base edits nothing: no view, no storage, nothing to load or save.
//
// Least form: the operations a page overrides; the preferences window completes the rest. UI thread.
class GPreference : public GModel {
    CM_DECLARE_CLASS(GPreference, GModel)
public:
    GPreference() = default;
    explicit GPreference(const char* name) : GModel(name) {}
    GPreference(const GPreference& other) = default;
    ~GPreference() override = default;

    // Back to what the program registered, in the page's edited state only.
    virtual void resetToDefaults() {}
    // The edited state becomes the program's.
    virtual void apply() {}
    // The name of the page's settings file; false when it has none.
    virtual bool getStorageName(Orvantide::String& name) const { (void)name; return false; }
    // The page's editor view (the caller adopts it as a subview), or null.
    virtual UView* createView(const URect& frame) { (void)frame; return nullptr; }
    // The window drops the view: the page forgets it and its edited state.
    virtual void closeView() {}
    // False when nothing was read; what was in force stays then.
    virtual bool loadFromFile() { return false; }
    virtual bool saveToFile() { return false; }
};
