#pragma once

#include "foundation/object/cmobject.h"

class CmILinkedList;

// An element of a CmILinkedList that carries its own next pointer, so that lists of such elements
// allocate nothing per element. An element is in at most one list at a time; the list remembers
// which, so a second list refuses it. One thread at a time, as its list.
class CmILink : public CmObject {
    CM_DECLARE_CLASS(CmILink, CmObject)
public:
    CmILink() = default;
    // A copy is unlinked.
    CmILink(const CmILink& other) : CmObject(other) {}
    CmILink& operator=(const CmILink&) { return *this; }
    ~CmILink() override = default;

    CmILink* getNext() const { return m_next; }
    bool isLinked() const { return m_list != nullptr; }

private:
    friend class CmILinkedList;

    CmILink* m_next = nullptr;
    const CmILinkedList* m_list = nullptr;
};
