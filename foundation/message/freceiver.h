#pragma once

#include <cstdint>

#include "foundation/object/cmobject.h"

// A small numbered receiver record. Its number comes from the program-wide set of receiver numbers
// (the lowest free one, from 1000) and goes back to the set when the receiver is destroyed; a copy
// takes a number of its own, so no number is ever given back twice. Receivers order by number.
// On destruction it also withdraws from the messenger (posted messages, names, groups).
// Any thread may make and destroy receivers.
class FReceiver : public CmObject {
    CM_DECLARE_CLASS(FReceiver, CmObject)

public:
    static constexpr int32_t kFirstNumber = 1000;
    static constexpr int32_t kNumberStep = 128;

    explicit FReceiver(int32_t value = 0);
    FReceiver(const FReceiver& other);
    FReceiver& operator=(const FReceiver&) = delete;
    ~FReceiver() override;

    int32_t getNumber() const { return m_number; }
    int32_t getValue() const { return m_value; }

    bool isEqual(const CmObject* other) const override;
    // 0 for equal numbers, 1 when this number is the higher, -1 when the lower; by address for
    // objects that are not receivers.
    int32_t compare(const CmObject* other) const override;

private:
    int32_t m_number;
    int32_t m_value;
};
