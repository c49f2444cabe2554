#pragma once

#include <cstdint>

#include "foundation/value/uintvalue.h"

// Snaps scroll positions to a grid of its owner's choosing.
class IScrollPositionMapper {
public:
    enum Mode : int32_t { kSnap = 0, kPrevious = 1, kNext = 2 };
    virtual ~IScrollPositionMapper() = default;
    // kSnap: the mapped position for `position`; kPrevious / kNext: the mapped position before or
    // after it.
    virtual int32_t map(int32_t position, int32_t mode) = 0;
};

// A scroll position: an integer value plus what a scroll bar shows besides position and range
// (the visible size, line and page steps), an optional position mapper and the pacing of
// automatic scrolling. Range 0..0 until the owner sets it. UI thread.
class UScrollValue : public UIntValue {
    CM_DECLARE_CLASS(UScrollValue, UIntValue)
public:
    // Change message to dependents when the visible size changed.
    static constexpr int32_t kMessageVisible = 1;

    UScrollValue();
    UScrollValue(const UScrollValue& other) = default;

    // With a mapper, a new position is snapped first.
    void setValue(int32_t value) override;

    // Stored as at least 1.
    void setLineStep(int32_t step);
    void setPageStep(int32_t step);
    // With a mapper: the distance between the mapped positions around the value.
    int32_t getLineStep() const;
    int32_t getPageStep() const { return m_pageStep; }
    // -1 until set.
    int32_t getVisible() const { return m_visible; }
    void setVisible(int32_t visible);

    // Not owned; null for none.
    void setMapper(IScrollPositionMapper* mapper) { m_mapper = mapper; }
    IScrollPositionMapper* getMapper() const { return m_mapper; }

    // Whether an automatic scroll step may run now; depth 0..1 says how deep the pointer lies in the
    // edge zone: steps come every 500 ms at depth 0 down to every 50 ms at depth 1.
    bool mayAutoScroll(float depth);
    int32_t getAutoScrollDelay() const { return m_autoScrollDelay; }

private:
    int32_t m_visible = -1;
    int32_t m_lineStep = 0;
    int32_t m_pageStep = 0;
    IScrollPositionMapper* m_mapper = nullptr;
    int64_t m_nextAutoScrollTime = 0;
    int32_t m_autoScrollDelay = 0;
};
