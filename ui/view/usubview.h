#pragma once

#include <cstdint>

#include "foundation/graphics/urect.h"
#include "foundation/object/cmobject.h"

// A small record of a rectangle and a tag, for code that lists places of subviews; no view operation
// depends on it. One thread at a time.
class USubView : public CmObject {
    CM_DECLARE_CLASS(USubView, CmObject)
public:
    USubView() = default;
    USubView(const URect& rect, int32_t tag) : m_rect(rect), m_tag(tag) {}
    USubView(const USubView& other) : CmObject(other), m_rect(other.m_rect), m_tag(other.m_tag) {}

    const URect& getRect() const { return m_rect; }
    void setRect(const URect& rect) { m_rect = rect; }
    int32_t getTag() const { return m_tag; }
    void setTag(int32_t tag) { m_tag = tag; }

private:
    URect m_rect;
    int32_t m_tag = 0;
};
