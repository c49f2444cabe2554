#include "ui/presets/upresetlistvalue.h"

#include "foundation/object/cmclassinfo.h"

CM_REGISTER_ABSTRACT_CLASS(UPresetListValue, 0)

UPresetListValue::UPresetListValue(CmObject* owner, CmObject* presetList, IPresetStorage* storage)
    : m_owner(owner), m_presetList(presetList), m_storage(storage)
{
    if (m_presetList)
        (void)m_presetList->addReference();
}

UPresetListValue::~UPresetListValue()
{
    if (m_presetList)
        (void)m_presetList->releaseReference();
}
