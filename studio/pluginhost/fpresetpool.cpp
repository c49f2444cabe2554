#include "studio/pluginhost/fpresetpool.h"

#include "foundation/object/cmlinkedlist.h"

namespace {
FPresetPool* s_installedPresetPool = nullptr;
}

FPresetPool& FPresetPool::global()
{
    static FPresetPool builtIn;
    return s_installedPresetPool ? *s_installedPresetPool : builtIn;
}

void FPresetPool::install(FPresetPool* pool)
{
    s_installedPresetPool = pool;
}

CmObject* FPresetPool::getPresetList(const char* category, int32_t kind, const char* folder)
{
    (void)folder;
    if (!category || !*category)
        return nullptr;
    auto& list = m_lists[{category, kind}];
    if (!list)
        list = Orvantide::IPtr<CmObject>::adopt(new CmLinkedList);
    return list.get();
}

bool FPresetPool::addPreset(const char* category, int32_t kind, const char* name, CmObject* preset, bool readOnly)
{
    (void)readOnly;
    if (!name || !*name || !preset)
        return false;
    auto* list = castTo<CmLinkedList>(getPresetList(category, kind));
    if (!list)
        return false;
    if (!list->add(preset))
        return false;
    m_added.push_back(Orvantide::IPtr<CmObject>::share(preset));
    return true;
}

void FPresetPool::clear()
{
    m_lists.clear();
    m_added.clear();
}
