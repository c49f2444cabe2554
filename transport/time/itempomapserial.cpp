#include "transport/time/itempomapserial.h"

#include <atomic>

namespace Orvantide {

const TUID ITempoMapSerial::iid = {0xE2, 0x31, 0x7C, 0x5A, 0x04, 0x9B, 0xD8, 0x47,
                                   0xA6, 0x1F, 0x3C, 0x05, 0xD2, 0xE8, 0x4B, 0x97};

uint64_t ITempoMapSerial::nextSerial()
{
    static std::atomic<uint64_t> s_last{0};
    return s_last.fetch_add(1, std::memory_order_relaxed) + 1;
}

uint64_t tempoMapSerial(ITempoTrack* tempo)
{
    if (!tempo)
        return 0;
    void* obj = nullptr;
    if (tempo->queryInterface(ITempoMapSerial::iid, &obj) != kResultOk || !obj)
        return 0;
    auto* serial = static_cast<ITempoMapSerial*>(obj);
    const uint64_t value = serial->getTempoMapSerial();
    serial->release();
    return value;
}

} // namespace Orvantide
