#pragma once

#include "foundation/value/gmodel.h"

// A model that is kept in a file: a modified flag and the path object of its file (none until first
// saved). The application shell keeps the list of open documents and the window look-ups; this base
// holds only what every document carries.
// Belongs to the user-interface thread.
class GDocument : public GModel {
    CM_DECLARE_CLASS(GDocument, GModel)
public:
    GDocument() = default;
    // Copies the modified flag and shares the path object.
    GDocument(const GDocument& other);
    GDocument& operator=(const GDocument&) = delete;
    ~GDocument() override;

    void setModified(bool modified) override { m_modified = modified; }
    bool isModified() const override { return m_modified; }
    void clearModified() override { m_modified = false; }

    // Holds one reference of the path; the object it already holds changes nothing; null clears.
    virtual void setPath(CmObject* path);
    CmObject* getPath() const { return m_path; }

    // Hooks for the change of the active document.
    virtual bool activateDocument() { return true; }
    virtual bool deactivateDocument() { return true; }
    // Whether a document just read holds content.
    virtual bool isValid() const { return true; }
    // No name of its own in the base.
    virtual bool getDisplayName(Orvantide::String& name) const
    {
        (void)name;
        return false;
    }

private:
    bool m_modified = false;
    CmObject* m_path = nullptr; // one reference, or null
};
