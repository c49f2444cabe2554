#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "foundation/archive/fattrlist.h"

// A list value that owns its elements, normally one FAttributes per stored object.
class FSubList : public FAttrList {
    CM_DECLARE_CLASS(FSubList, FAttrList)
public:
    FSubList() = default;
    FSubList(const FSubList& other);
    ~FSubList() override;
    FSubList& operator=(const FSubList&) = delete;

    int32_t getCount() const override { return static_cast<int32_t>(m_objects.size()); }

    // Takes over the caller's reference; a null object is refused.
    bool append(CmObject* object);
    // The element at the cursor with a reference added; null (and rewound) at the end.
    CmObject* next();
    // No reference added.
    CmObject* at(int32_t index) const;

private:
    std::vector<CmObject*> m_objects;
};
