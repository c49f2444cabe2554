#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "studio/engine/wexil/wexilinterfaces.h"
#include "transport/devices/zyklinkpacket.h"

// The link's two per-block filters, which the audio driver host calls on its audio thread for the
// link's input and output channels. Integer blocks are read and written in place; float blocks go
// through an int32 image of their own (32-bit only, at most 10240 frames; any other float block
// passes untouched). Settings (data bits, extended bits) may change from the user-interface thread
// between blocks. Reference counted; the link device holds the first reference.
namespace Orvantide {

// Floats to the int32 image and back, as both filters use it. Values beyond ±1 (and NaN, as 0) are
// clamped first, so that the conversion never overflows.
namespace ZslFloat {
int32_t toInt(float x);
float toFloat(int32_t n);
} // namespace ZslFloat

class ZykLinkFilterBase : public Wexil::IPortFilter {
public:
    tresult queryInterface(const TUID iid, void** obj) override;
    uint32_t addRef() override;
    uint32_t release() override;

    void setDataBits(int32_t bits) { m_dataBits.store(bits, std::memory_order_relaxed); }
    int32_t getDataBits() const { return m_dataBits.load(std::memory_order_relaxed); }

protected:
    ZykLinkFilterBase();
    virtual ~ZykLinkFilterBase() = default;
    // The block as integer samples: the block itself, or the float image filled from it (null when a
    // float block cannot carry the link).
    uint8_t* integerView(void* samples, int32_t frames, const Wexil::PortSampleFormat& format);
    void writeBack(void* samples, int32_t frames, const Wexil::PortSampleFormat& format);
    static Wexil::PortSampleFormat integerFormat(const Wexil::PortSampleFormat& format);

private:
    std::atomic<uint32_t> m_refs{1};
    std::atomic<int32_t> m_dataBits{-1};
    std::unique_ptr<int32_t[]> m_image;
};

class ZykLinkInputFilter final : public ZykLinkFilterBase {
public:
    explicit ZykLinkInputFilter(IZslPacketReceiver* receiver = nullptr);

    tresult process(int64_t samplePosition, void* samples, int32_t frames,
                    const Wexil::PortSampleFormat* format) override;
    void setReceiver(IZslPacketReceiver* receiver);
    // Refused (false) above 32.
    bool setExtendedBits(int32_t bits) { return m_extended.setExtendedBits(bits); }
    int32_t errorCount() const { return m_base.errorCount() + m_extended.errorCount(); }
    void decayErrors();
    void resetErrors();

private:
    ZslPacketDecoder m_base;
    ZslExtendedPacketDecoder m_extended;
};

class ZykLinkOutputFilter final : public ZykLinkFilterBase {
public:
    ZykLinkOutputFilter();

    tresult process(int64_t samplePosition, void* samples, int32_t frames,
                    const Wexil::PortSampleFormat* format) override;
    // Refused (false) above 32. With extended bits MIDI leaves only on the extended carrier.
    bool setExtendedBits(int32_t bits);
    int32_t getExtendedBits() const { return m_extended.getExtendedBits(); }
    ZslPacketSender& sender() { return m_sender; }
    uint16_t baseMask() const { return m_base.getMask(); }

private:
    ZslPacketSender m_sender;
    ZslPacketEncoder m_base;
    ZslExtendedPacketEncoder m_extended;
};

} // namespace Orvantide
