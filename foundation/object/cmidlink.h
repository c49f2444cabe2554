#pragma once

#include "foundation/object/cmobject.h"

class CmIDLinkedList;

// An object that carries its own list pointers, so that a CmIDLinkedList needs no node per element
// and unlinks it without a search. A link is in at most one list at a time; the list it is in is
// recorded, so a link is never taken for a member of a list it does not belong to.
// A copy or clone starts outside any list. A link destroyed while in a list (possible only in a
// plain, mode-0 list) leaves it on the way.
class CmIDLink : public CmObject {
    CM_DECLARE_CLASS(CmIDLink, CmObject)
public:
    CmIDLink() = default;
    CmIDLink(const CmIDLink& other) : CmObject(other) {}
    // Assignment keeps the target's own place in its list.
    CmIDLink& operator=(const CmIDLink& other)
    {
        CmObject::operator=(other);
        return *this;
    }
    ~CmIDLink() override;

    CmIDLink* getNext() const { return m_next; }
    CmIDLink* getPrevious() const { return m_previous; }
    // The list the link is in, or null.
    const CmIDLinkedList* getList() const { return m_list; }

private:
    friend class CmIDLinkedList;

    CmIDLink* m_next = nullptr;
    CmIDLink* m_previous = nullptr;
    CmIDLinkedList* m_list = nullptr;
};
