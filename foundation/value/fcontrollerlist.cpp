#include "foundation/value/fcontrollerlist.h"

#include <vector>

#include "foundation/value/fcontrollerentry.h"

namespace {

FControllerEntry* entryAt(const CmLinkedList& entries, int32_t index)
{
    return static_cast<FControllerEntry*>(entries.at(index));
}

} // namespace

FControllerList::FControllerList()
{
    (void)m_entries.setOwnership(CmContainer::kOwned);
}

FControllerList::~FControllerList()
{
    m_entries.removeAll();
}

IController* FControllerList::addController(const char* name, IController* controller)
{
    if (!m_entries.append(new FControllerEntry(name, controller)))
        return nullptr;
    return controller;
}

IController* FControllerList::addController(const char* name, FControllerList* list)
{
    if (!m_entries.append(new FControllerEntry(name, list, true)))
        return nullptr;
    return list;
}

void FControllerList::removeController(IController* controller)
{
    const int32_t n = m_entries.count();
    for (int32_t i = 0; i < n; ++i) {
        if (entryAt(m_entries, i)->getController() == controller) {
            (void)m_entries.removeAt(i);
            return;
        }
    }
}

IController* FControllerList::findEntryController(const char* name) const
{
    const int32_t n = m_entries.count();
    for (int32_t i = 0; i < n; ++i) {
        const FControllerEntry* entry = entryAt(m_entries, i);
        if (entry->getName().compare(name, Orvantide::kCompareByDefault) == 0)
            return entry->getController();
    }
    return nullptr;
}

IController* FControllerList::findChild(IController* controller, bool isList, const char* piece,
                                        bool& childIsList) const
{
    childIsList = false;
    if (!controller || !isList)
        return nullptr;
    // A single piece holds no dot, so a nested list answers it by entry name alone.
    const auto* list = static_cast<const FControllerList*>(controller);
    const int32_t n = list->m_entries.count();
    for (int32_t i = 0; i < n; ++i) {
        const FControllerEntry* entry = entryAt(list->m_entries, i);
        if (entry->getName().compare(piece, Orvantide::kCompareByDefault) == 0) {
            childIsList = entry->isList();
            return entry->getController();
        }
    }
    return nullptr;
}

IController* FControllerList::findController(const char* name)
{
    if (!name || !*name)
        return nullptr;
    if (m_resolvePaths && Orvantide::String(name).findChar('.') >= 0) {
        std::vector<Orvantide::String> pieces;
        const char* start = name;
        for (const char* p = name;; ++p) {
            if (*p == '.' || *p == 0) {
                Orvantide::String piece(start, static_cast<int32_t>(p - start));
                piece.trim();
                if (!piece.isEmpty())
                    pieces.push_back(std::move(piece));
                if (*p == 0)
                    break;
                start = p + 1;
            }
        }
        IController* current = this;
        bool currentIsList = true;
        bool found = !pieces.empty();
        for (const Orvantide::String& piece : pieces) {
            bool childIsList = false;
            current = findChild(current, currentIsList, piece.getText(), childIsList);
            currentIsList = childIsList;
            if (!current) {
                found = false;
                break;
            }
        }
        if (found)
            return current;
    }
    return findEntryController(name);
}

UValue* FControllerList::findValue(const char* name)
{
    (void)name;
    return nullptr;
}

CmObject* FControllerList::findObject(const char* name)
{
    IController* controller = findController(name);
    return controller ? controller->getOwner() : nullptr;
}

int32_t FControllerList::handleMessage(FMessage& message)
{
    if (m_busy)
        return 0;
    m_busy = true;
    bool shared = false;
    // Indexing rather than iterating: a sub-controller may remove entries while it handles the message.
    for (int32_t i = 0; i < m_entries.count(); ++i) {
        IController* controller = entryAt(m_entries, i)->getController();
        if (!controller)
            continue;
        const int32_t answer = controller->handleMessage(message);
        if (answer == 1) {
            m_busy = false;
            return 1;
        }
        if (answer == 2)
            shared = true;
    }
    m_busy = false;
    return shared ? 2 : 0;
}
