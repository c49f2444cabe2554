#pragma once

#include "foundation/object/cmobject.h"
#include "foundation/object/fstring.h"

// A category of the component registry whose classes are services, and the context handed to each
// of them when it is initialised.
class FServiceCategory : public CmObject {
    CM_DECLARE_CLASS(FServiceCategory, CmObject)
public:
    FServiceCategory() = default;
    // context null: the program's host context at the time of use.
    FServiceCategory(const char* name, Orvantide::FUnknown* context);
    FServiceCategory(const FServiceCategory&) = delete;
    FServiceCategory& operator=(const FServiceCategory&) = delete;
    ~FServiceCategory() override;

    const Orvantide::String& getName() const { return m_name; }
    // Never null; no reference added.
    Orvantide::FUnknown* getContext() const;
    // Holds a reference; null returns to the host context.
    void setContext(Orvantide::FUnknown* context);

private:
    Orvantide::String m_name;
    Orvantide::FUnknown* m_context = nullptr; // one reference
};
