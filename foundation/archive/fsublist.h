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

    // Keeps the holder's reference; a null object is refused.
    bool append(Orvantide::IPtr<CmObject> object);
    // The element at the cursor; null (and rewound) at the end.
    Orvantide::IPtr<CmObject> next();
    // Borrowed: the list keeps its reference.
    CmObject* at(int32_t index) const;

private:
    std::vector<CmObject*> m_objects;
};
