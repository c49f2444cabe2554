#include "transport/devices/zyklinkfilters.h"

#include <cmath>
#include <cstring>

namespace Orvantide {

namespace ZslFloat {

int32_t toInt(float x)
{
    if (!(x == x)) // NaN
        return 0;
    const double v = x > 1.0f ? 1.0 : (x < -1.0f ? -1.0 : static_cast<double>(x));
    if (v > 0.0)
        return static_cast<int32_t>(v * 2147483646.49999 + 0.5);
    if (v < 0.0)
        return static_cast<int32_t>(v * 2147483646.49999 - 0.5);
    return 0;
}

float toFloat(int32_t n)
{
    return static_cast<float>(n) * (1.0f / 2147483647.0f);
}

} // namespace ZslFloat

ZykLinkFilterBase::ZykLinkFilterBase() : m_image(new int32_t[Zsl::kMaxFloatFrames]()) {}

tresult ZykLinkFilterBase::queryInterface(const TUID iid, void** obj)
{
    if (!obj)
        return kInvalidArgument;
    if (sameIid(iid, Wexil::IPortFilter::iid) || sameIid(iid, FUnknown::iid)) {
        addRef();
        *obj = static_cast<Wexil::IPortFilter*>(this);
        return kResultOk;
    }
    *obj = nullptr;
    return kNoInterface;
}

uint32_t ZykLinkFilterBase::addRef()
{
    return m_refs.fetch_add(1, std::memory_order_relaxed) + 1;
}

uint32_t ZykLinkFilterBase::release()
{
    const uint32_t left = m_refs.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (left == 0)
        delete this;
    return left;
}

Wexil::PortSampleFormat ZykLinkFilterBase::integerFormat(const Wexil::PortSampleFormat& format)
{
    Wexil::PortSampleFormat f = format;
    if (f.isFloat) {
        // The image is native int32.
        f.isFloat = 0;
        f.bigEndian = 0;
        f.topPadding = 0;
        f.containerBits = 32;
    }
    return f;
}

uint8_t* ZykLinkFilterBase::integerView(void* samples, int32_t frames, const Wexil::PortSampleFormat& format)
{
    if (!samples || frames <= 0)
        return nullptr;
    if (!format.isFloat)
        return static_cast<uint8_t*>(samples);
    if (format.containerBits != 32 || frames > Zsl::kMaxFloatFrames)
        return nullptr;
    const float* in = static_cast<const float*>(samples);
    for (int32_t i = 0; i < frames; ++i)
        m_image[i] = ZslFloat::toInt(in[i]);
    return reinterpret_cast<uint8_t*>(m_image.get());
}

void ZykLinkFilterBase::writeBack(void* samples, int32_t frames, const Wexil::PortSampleFormat& format)
{
    if (!format.isFloat)
        return;
    float* out = static_cast<float*>(samples);
    for (int32_t i = 0; i < frames; ++i)
        out[i] = ZslFloat::toFloat(m_image[i]);
}

// ---------------------------------------------------------------------------------------------

ZykLinkInputFilter::ZykLinkInputFilter(IZslPacketReceiver* receiver) : m_base(receiver), m_extended(receiver) {}

void ZykLinkInputFilter::setReceiver(IZslPacketReceiver* receiver)
{
    m_base.setReceiver(receiver);
    m_extended.setReceiver(receiver);
}

void ZykLinkInputFilter::decayErrors()
{
    m_base.decayErrors();
    m_extended.decayErrors();
}

void ZykLinkInputFilter::resetErrors()
{
    m_base.resetErrors();
    m_extended.resetErrors();
}

tresult ZykLinkInputFilter::process(int64_t samplePosition, void* samples, int32_t frames,
                                    const Wexil::PortSampleFormat* format)
{
    if (!format)
        return kInvalidArgument;
    uint8_t* view = integerView(samples, frames, *format);
    if (!view)
        return kResultFalse;
    const Wexil::PortSampleFormat f = integerFormat(*format);
    const int32_t dataBits = Zsl::effectiveDataBits(getDataBits(), f.containerBits);
    m_base.decode(view, frames, f, dataBits, samplePosition);
    m_extended.decodeExtended(view, frames, f, samplePosition);
    writeBack(samples, frames, *format);
    return kResultOk;
}

// ---------------------------------------------------------------------------------------------

ZykLinkOutputFilter::ZykLinkOutputFilter() : m_base(&m_sender, 0xFFFF), m_extended(&m_sender) {}

bool ZykLinkOutputFilter::setExtendedBits(int32_t bits)
{
    if (!m_extended.setExtendedBits(bits))
        return false;
    const uint16_t mask = m_base.getMask();
    m_base.setMask(static_cast<uint16_t>(bits == 0 ? (mask | 1) : (mask & ~1)));
    return true;
}

tresult ZykLinkOutputFilter::process(int64_t samplePosition, void* samples, int32_t frames,
                                     const Wexil::PortSampleFormat* format)
{
    if (!format)
        return kInvalidArgument;
    uint8_t* view = integerView(samples, frames, *format);
    if (!view)
        return kResultFalse;
    const Wexil::PortSampleFormat f = integerFormat(*format);
    const int32_t dataBits = Zsl::effectiveDataBits(getDataBits(), f.containerBits);
    m_base.encode(view, frames, f, dataBits, samplePosition);
    m_extended.encodeExtended(view, frames, f, samplePosition);
    writeBack(samples, frames, *format);
    return kResultOk;
}

} // namespace Orvantide
