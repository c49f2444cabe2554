#pragma once

#include "foundation/value/uintvalue.h"

class IPresetStorage;

// A value that chooses a preset of a list for the object whose state the storage keeps. Least form:
// it holds the owner, the list (with a reference) and the storage; choosing, storing and removing
// presets come with the presets work. UI thread.
class UPresetListValue : public UIntValue {
    CM_DECLARE_CLASS(UPresetListValue, UIntValue)
public:
    // owner and storage are borrowed and must outlive the value.
    UPresetListValue(CmObject* owner, CmObject* presetList, IPresetStorage* storage);
    UPresetListValue(const UPresetListValue&) = delete;
    ~UPresetListValue() override;

    CmObject* getOwner() const { return m_owner; }
    CmObject* getPresetList() const { return m_presetList; }
    IPresetStorage* getStorage() const { return m_storage; }

private:
    CmObject* m_owner;
    CmObject* m_presetList;   // one reference
    IPresetStorage* m_storage;
};
