#include "ui/control/uieventcollection.h"

#include "foundation/object/cmclassinfo.h"

CM_REGISTER_CLASS(UIEventHandler, 0)
CM_REGISTER_ABSTRACT_CLASS(UIEventCollection, 0)

void UIEventHandler::finished()
{
    if (m_entry && m_entry->running() == this)
        m_entry->clearRunning();
}

UIEventEntry::~UIEventEntry()
{
    for (UIEventHandler*& handler : m_handlers)
        if (handler) {
            handler->setEntry(nullptr);
            handler->releaseReference();
            handler = nullptr;
        }
}

UIEventHandler* UIEventEntry::getHandler(int32_t event) const
{
    return event >= 0 && event < kEventCount ? m_handlers[static_cast<size_t>(event)] : nullptr;
}

void UIEventEntry::setHandler(int32_t event, UIEventHandler* handler)
{
    if (event < 0 || event >= kEventCount)
        return;
    UIEventHandler*& slot = m_handlers[static_cast<size_t>(event)];
    if (handler) {
        handler->addReference();
        handler->setEntry(this);
    }
    if (slot) {
        if (m_running == slot && slot != handler)
            m_running = nullptr;
        slot->releaseReference();
    }
    slot = handler;
}

bool UIEventEntry::trigger(int32_t event)
{
    if (UIEventHandler* handler = getHandler(event)) {
        if (m_running && m_running != handler)
            m_running->stop(true);
        m_running = handler;
        handler->start();
    } else if (m_running) {
        m_running->stop(false);
    }
    return true;
}

UIEventCollection::~UIEventCollection()
{
    for (auto& [view, entry] : m_entries)
        entry->releaseReference();
}

UIEventCollection& UIEventCollection::instance()
{
    static UIEventCollection collection;
    return collection;
}

bool UIEventCollection::setHandler(UView* view, int32_t event, UIEventHandler* handler)
{
    if (!view || event < 0 || event >= UIEventEntry::kEventCount)
        return false;
    UIEventEntry*& entry = m_entries[view];
    if (!entry)
        entry = new UIEventEntry;
    entry->setHandler(event, handler);
    return true;
}

void UIEventCollection::removeView(const UView* view)
{
    if (view == m_hovered)
        m_hovered = nullptr;
    const auto found = m_entries.find(view);
    if (found == m_entries.end())
        return;
    UIEventEntry* entry = found->second;
    m_entries.erase(found);
    entry->releaseReference();
}

bool UIEventCollection::triggerEvent(const UView* view, int32_t event)
{
    if (!m_enabled)
        return false;
    const auto found = m_entries.find(view);
    return found != m_entries.end() && found->second->trigger(event);
}

bool UIEventCollection::hasHandlers(const UView* view) const
{
    return m_entries.count(view) != 0;
}

UIEventHandler* UIEventCollection::getHandler(const UView* view, int32_t event) const
{
    const auto found = m_entries.find(view);
    return found != m_entries.end() ? found->second->getHandler(event) : nullptr;
}
