#pragma once

#include <cstdint>

#include "foundation/object/cmobject.h"

// Base of the list values of an attribute archive: a container read back in order by a cursor.
// A next operation that finds the cursor at the end puts it back to 0 and answers false, so a loop
// that reads to the end leaves the list ready to be read again. One thread at a time.
class FAttrList : public CmObject {
    CM_DECLARE_CLASS(FAttrList, CmObject)
public:
    FAttrList() = default;
    FAttrList(const FAttrList&) = default;

    virtual int32_t getCount() const = 0;

    int32_t getCursor() const { return m_cursor; }
    void rewind() { m_cursor = 0; }

protected:
    // The index to read next, advancing the cursor; -1 at the end (and the cursor is rewound).
    int32_t takeNextIndex()
    {
        if (m_cursor >= 0 && m_cursor < getCount())
            return m_cursor++;
        m_cursor = 0;
        return -1;
    }

private:
    int32_t m_cursor = 0;
};
