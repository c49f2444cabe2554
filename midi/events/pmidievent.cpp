#include "midi/events/pmidievent.h"

#include <algorithm>

#include "foundation/object/cmclassinfo.h"

CM_REGISTER_CLASS(PMidiEvent, 1)
CM_REGISTER_CLASS(PSysexEvent, 1)

namespace {
uint8_t clampTo(int32_t value, int32_t high)
{
    return static_cast<uint8_t>(std::clamp(value, 0, high));
}
} // namespace

PMidiEvent::PMidiEvent(int32_t status, int32_t channel, int32_t data1, int32_t data2)
{
    setStatus(status);
    setChannel(channel);
    setNote(data1);
    setData2(data2);
}

void PMidiEvent::setStatus(int32_t status)
{
    const int32_t byte = status & 0xFF;
    m_status = static_cast<uint8_t>(byte >= kSysex ? byte : byte & 0xF0);
}

void PMidiEvent::setChannel(int32_t channel)
{
    m_channel = clampTo(channel, 15);
}

void PMidiEvent::setNote(int32_t note)
{
    m_data1 = clampTo(note, 127);
}

void PMidiEvent::setData2(int32_t value)
{
    m_data2 = clampTo(value, 127);
}

void PMidiEvent::setData3(int32_t value)
{
    m_data3 = clampTo(value, 127);
}

int32_t PMidiEvent::messageLength(int32_t statusByte)
{
    if (statusByte < 0x80 || statusByte > 0xFF)
        return 0;
    if (statusByte < kSysex) {
        const int32_t kind = statusByte & 0xF0;
        return kind == kProgramChange || kind == kChannelPressure ? 2 : 3;
    }
    switch (statusByte) {
    case kTimecodeQuarterFrame:
    case 0xF3: // song select
        return 2;
    case kSongPosition:
        return 3;
    case 0xF6:
    case 0xF8:
    case 0xFA:
    case 0xFB:
    case 0xFC:
    case 0xFE:
    case 0xFF:
        return 1;
    default:
        return 0;
    }
}

std::vector<uint8_t> PMidiEvent::toBytes() const
{
    const int32_t status = isSystem() ? m_status : (m_status | m_channel);
    const int32_t length = messageLength(status);
    std::vector<uint8_t> bytes;
    if (length == 0)
        return bytes;
    bytes.push_back(static_cast<uint8_t>(status));
    if (length > 1)
        bytes.push_back(m_data1);
    if (length > 2)
        bytes.push_back(m_data2);
    return bytes;
}

bool PMidiEvent::isEqual(const CmObject* other) const
{
    const auto* event = castTo<PMidiEvent>(const_cast<CmObject*>(other));
    return event && event->m_status == m_status && event->m_channel == m_channel &&
           event->m_data1 == m_data1 && event->m_data2 == m_data2 && event->m_data3 == m_data3;
}

PSysexEvent::PSysexEvent() : m_chunk(Orvantide::IPtr<PSysexChunk>::adopt(new PSysexChunk))
{
    setStatus(kSysex);
}

PSysexEvent::PSysexEvent(std::span<const uint8_t> bytes, int32_t length) : PSysexEvent()
{
    setBytes(bytes, length);
}

PSysexEvent::PSysexEvent(PSysexChunk* chunk) : PSysexEvent()
{
    if (chunk)
        m_chunk = Orvantide::IPtr<PSysexChunk>::share(chunk);
}

void PSysexEvent::setBytes(std::span<const uint8_t> bytes, int32_t length)
{
    size_t count = bytes.size();
    if (length < 0) {
        const auto end = std::find(bytes.begin(), bytes.end(), uint8_t{0xF7});
        if (end != bytes.end())
            count = static_cast<size_t>(end - bytes.begin()) + 1;
    } else {
        count = std::min(count, static_cast<size_t>(length));
    }
    auto chunk = Orvantide::IPtr<PSysexChunk>::adopt(new PSysexChunk);
    (void)chunk->setData(bytes, static_cast<int32_t>(count));
    m_chunk = chunk;
}

std::vector<uint8_t> PSysexEvent::toBytes() const
{
    return {m_chunk->bytes().begin(), m_chunk->bytes().end()};
}

bool PSysexEvent::isEqual(const CmObject* other) const
{
    const auto* event = castTo<PSysexEvent>(const_cast<CmObject*>(other));
    return event && event->m_chunk->isEqual(m_chunk.get());
}
