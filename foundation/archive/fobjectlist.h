#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "foundation/archive/fattrlist.h"

// A list value of objects: owned (the list releases them; a copy clones them) or plain pointers
// that the caller keeps alive.
class FObjectList : public FAttrList {
    CM_DECLARE_CLASS(FObjectList, FAttrList)
public:
    explicit FObjectList(bool owning = true) : m_owning(owning) {}
    FObjectList(const FObjectList& other);
    ~FObjectList() override;
    FObjectList& operator=(const FObjectList&) = delete;

    int32_t getCount() const override { return static_cast<int32_t>(m_objects.size()); }
    bool isOwning() const { return m_owning; }

    // An owning list takes over the caller's reference. A null object is refused.
    bool append(CmObject* object);
    // The element at the cursor, no reference added; false (and rewound) at the end.
    bool next(CmObject*& object);
    CmObject* at(int32_t index) const;
    // Puts another object in place of the element at index (releasing the old one when owning).
    bool replaceAt(int32_t index, CmObject* object);

private:
    std::vector<CmObject*> m_objects;
    bool m_owning = true;
};
