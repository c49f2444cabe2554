#pragma once

#include <cstdint>

#include "foundation/object/cmobject.h"
#include "foundation/object/fstring.h"

// The small base of named model objects (documents, the studio, a project's data nodes): a name and
// the questions a window asks of the model it shows. The modified state is left to subclasses; the
// base is never modified.
// Stored as the name alone: a length-prefixed text in binary archives, "Name" in attributes.
// Belongs to the thread of its owner (the user-interface thread for most models).
class GModel : public CmObject {
    CM_DECLARE_CLASS(GModel, CmObject)
public:
    GModel() = default;
    // Null gives the empty name.
    explicit GModel(const char* name);
    GModel(const GModel& other) : CmObject(other), m_name(other.m_name) {}
    ~GModel() override = default;

    virtual void setModified(bool modified) { (void)modified; }
    virtual bool isModified() const { return false; }
    virtual void clearModified() {}
    // An object standing for one aspect of the model, as a view asks for it; none in the base.
    virtual CmObject* getAspect(const char* aspect) const { (void)aspect; return nullptr; }
    // Null gives the empty name.
    virtual void setName(const char* name);
    virtual const Orvantide::String& getName() const { return m_name; }
    virtual CmObject* getIcon() const { return nullptr; }

    // False when the archive reports an error; reading leaves the name unchanged then.
    bool writeObject(FObjectArchiveBase& archive) override;
    bool readObject(FObjectArchiveBase& archive) override;
    bool storeAttributes(FAttributes& attributes) override;
    // A missing "Name" reads as the empty name.
    bool restoreAttributes(FAttributes& attributes) override;

protected:
    Orvantide::String m_name;
};
