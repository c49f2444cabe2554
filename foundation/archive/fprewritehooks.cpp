#include "foundation/archive/fprewritehooks.h"

#include <memory>

namespace fprewritehooks_detail {

struct HookEntry {
    FPreWriteHook hook;
    std::unique_ptr<HookEntry> next;
};

struct HookList {
    std::unique_ptr<HookEntry> first;
    HookEntry* last = nullptr;
};

HookList& hookList()
{
    static HookList list;
    return list;
}

} // namespace fprewritehooks_detail

using fprewritehooks_detail::HookEntry;

void registerPreWriteHook(FPreWriteHook hook)
{
    if (!hook)
        return;
    auto& list = fprewritehooks_detail::hookList();
    auto entry = std::make_unique<HookEntry>(HookEntry{hook, nullptr});
    HookEntry* const added = entry.get();
    if (list.last)
        list.last->next = std::move(entry);
    else
        list.first = std::move(entry);
    list.last = added;
}

void runPreWriteHooks()
{
    // Each successor is taken before its hook runs.
    for (FPreWriteHookIterator it; const FPreWriteHook hook = it.next();)
        hook();
}

FPreWriteHookIterator::FPreWriteHookIterator() : m_next(fprewritehooks_detail::hookList().first.get()) {}

FPreWriteHook FPreWriteHookIterator::next()
{
    const auto* entry = static_cast<const HookEntry*>(m_next);
    if (!entry)
        return nullptr;
    m_next = entry->next.get();
    return entry->hook;
}
