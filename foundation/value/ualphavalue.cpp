#include "foundation/value/ualphavalue.h"

#include "foundation/object/cmclassinfo.h"

CM_REGISTER_CLASS(UAlphaValue, 0)

void UAlphaValue::decrement()
{
    store(getValue() <= getMin() ? getMax() : int64_t{getValue()} - 1);
}

void UAlphaValue::increment()
{
    store(getValue() >= getMax() ? getMin() : int64_t{getValue()} + 1);
}

void UAlphaValue::decrease(int32_t n)
{
    // 64 bits: a large n must not wrap the arithmetic itself.
    int64_t v = int64_t{getValue()} - n;
    if (v < getMin())
        v += int64_t{getMax()} - getMin();
    if (v < getMin())
        v = getMin();
    store(v);
}

void UAlphaValue::increase(int32_t n)
{
    int64_t v = int64_t{getValue()} + n;
    if (v > getMax())
        v += int64_t{getMin()} - getMax();
    if (v > getMax())
        v = getMax();
    store(v);
}

void UAlphaValue::store(int64_t value)
{
    // Within the range by now, except after a negative n; the value clamps that.
    const int64_t clamped = value < getMin() ? getMin() : value > getMax() ? getMax() : value;
    getInterface()->setValue(static_cast<int32_t>(clamped));
}
