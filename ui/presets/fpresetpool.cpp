#include "ui/presets/fpresetpool.h"

#include "foundation/object/cmlinkedlist.h"

FPresetPool& FPresetPool::global()
{
    static FPresetPool pool;
    return pool;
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

void FPresetPool::clear()
{
    m_lists.clear();
}
