#pragma once

#include <cstdint>

#include "foundation/object/cmobject.h"

class FUID;

// Lets a component object that is no CmObject (a plug-in's object, typically) live in containers and
// archives: interface queries go to the wrapped object, for every identifier (the wrapper answers for
// it), and it is stored as its class identifier and the attributes it writes about itself, through
// Orvantide::IPlugState. Reading makes a new object of that class through the component registry.
//
// The wrapper holds one reference on its delegate, and a use of the module that made it so that the
// module stays loaded. The component registry and the module loader live above the foundation and
// fill in the two hooks at start-up; without them nothing can be created and modules are not counted.
// Reference counted; neither the wrapper nor its hooks lock: register before other threads start.
class CmDelegatingUnknown : public CmObject {
    CM_DECLARE_CLASS(CmDelegatingUnknown, CmObject)
public:
    // A new, unwrapped instance of the class with one reference for the caller, or null.
    using PluginCreator = Orvantide::FUnknown* (*)(const FUID& classId);
    // Adds (delta 1) or removes (delta -1) a use of a module object.
    using ModuleUseCounter = void (*)(CmObject* module, int32_t delta);

    // Each answers the hook set before; null removes it.
    static PluginCreator setPluginCreator(PluginCreator creator);
    static ModuleUseCounter setModuleUseCounter(ModuleUseCounter counter);

    CmDelegatingUnknown() = default;
    // Takes over the caller's reference to the delegate; adds a use of the module when given.
    CmDelegatingUnknown(Orvantide::FUnknown* delegate, CmObject* module);
    // Shares the delegate (a reference added), without module.
    CmDelegatingUnknown(const CmDelegatingUnknown& other);
    CmDelegatingUnknown& operator=(const CmDelegatingUnknown&) = delete;
    ~CmDelegatingUnknown() override;

    // No reference added.
    Orvantide::FUnknown* getDelegate() const { return m_delegate; }
    CmObject* getModule() const { return m_module; }

    // Forwarded to the delegate; without one, kNoInterface and a null out pointer.
    Orvantide::tresult queryInterface(const Orvantide::TUID iid, void** obj) override;

    // Wrappers made by the same module (or both by none) are equal; otherwise identity.
    bool isEqual(const CmObject* other) const override;
    // The class identifier as a CmUID, then the delegate's state as FAttributes.
    bool writeObject(FObjectArchiveBase& archive) override;
    // Replaces the delegate by a new object of the stored class and restores its state.
    bool readObject(FObjectArchiveBase& archive) override;
    // "GUID" (FUID's text form) and "ObjData" (the delegate's state, owned FAttributes).
    bool storeAttributes(FAttributes& attributes) override;
    bool restoreAttributes(FAttributes& attributes) override;

private:
    // Releases the present delegate and makes a new one of the class (possibly none).
    void recreate(const FUID& classId);

    Orvantide::FUnknown* m_delegate = nullptr; // one reference
    CmObject* m_module = nullptr;              // one use while the wrapper lives
};
