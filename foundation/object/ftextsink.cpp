#include "foundation/object/ftextsink.h"

#include "foundation/object/cminterfaces.h"

#include <cstring>

namespace Orvantide {
// Bytes in the identifier layout: the first word and the two halves of the second little-endian.
const TUID ITextSink::iid = {0xBC, 0x98, 0x07, 0x55, 0x20, 0x87, 0xDB, 0x49,
                             0x84, 0x92, 0x0A, 0x15, 0x3B, 0x50, 0xB7, 0xA8};
} // namespace Orvantide

Orvantide::tresult FTextSink::queryInterface(const Orvantide::TUID iid, void** obj)
{
    auto* sink = static_cast<Orvantide::ITextSink*>(this);
    return Orvantide::answerInterface(iid, obj, this,
                                      {{Orvantide::FUnknown::iid, sink}, {Orvantide::ITextSink::iid, sink}});
}

uint32_t FTextSink::addRef()
{
    return static_cast<uint32_t>(m_refCount.fetch_add(1, std::memory_order_relaxed) + 1);
}

uint32_t FTextSink::release()
{
    const int32_t left = m_refCount.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (left == 0)
        delete this; // the reference-counting core of this object
    return static_cast<uint32_t>(left < 0 ? 0 : left);
}

Orvantide::tresult FTextSink::setText(const char* text)
{
    m_string.assign(text);
    return Orvantide::kResultOk;
}
