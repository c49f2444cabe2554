#pragma once

#include <cstdint>

#include "foundation/value/ustringlistvalue.h"

// The texts used most recently, the latest first, at most a maximum count of them (5 by default).
// Adding a text already present moves it to the front. User-interface thread.
class URecentStringListValue : public UStringListValue {
    CM_DECLARE_CLASS(URecentStringListValue, UStringListValue)
public:
    explicit URecentStringListValue(int32_t maxRecent = 5);
    URecentStringListValue(const URecentStringListValue& other) = default;

    // Drops entries from the end beyond n (a negative n keeps none).
    void setMaxRecent(int32_t n);
    int32_t getMaxRecent() const { return m_maxRecent; }

    // In front, after removing an equal entry and, when the list is full, the last one.
    void addItem(const char* text) override;
    // Adds "Max Recent"; restoring it does not trim the list.
    bool storeAttributes(FAttributes& attributes) override;
    bool restoreAttributes(FAttributes& attributes) override;

private:
    int32_t m_maxRecent;
};
