#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "midi/events/pmidievent.h"

// A meta event of a Standard MIDI File on its way through the engine (the file reader, the collector
// and the writer): its meta type, its data bytes, a value the type gives meaning to, a start in
// seconds (the event's time) and, when known, its time in ticks. It never goes out to a port.
// Reference counted; one thread at a time.
class PSmfEvent : public PMidiEvent {
    CM_DECLARE_CLASS(PSmfEvent, PMidiEvent)
public:
    static constexpr int32_t kStatus = 0xFF;

    PSmfEvent();
    PSmfEvent(int32_t metaType, std::span<const uint8_t> data);
    PSmfEvent(const PSmfEvent& other) = default;

    int32_t getMetaType() const { return m_metaType; }
    void setMetaType(int32_t type) { m_metaType = static_cast<uint8_t>(type); }
    const std::vector<uint8_t>& getData() const { return m_data; }
    int32_t getDataLength() const { return static_cast<int32_t>(m_data.size()); }
    void setData(std::span<const uint8_t> data) { m_data.assign(data.begin(), data.end()); }
    int32_t getValue() const { return m_value; }
    void setValue(int32_t value) { m_value = value; }
    // Negative while the time in ticks is not known.
    double getTickTime() const { return m_tickTime; }
    void setTickTime(double ticks) { m_tickTime = ticks; }

    // Meta events are file content, never wire bytes.
    std::vector<uint8_t> toBytes() const override { return {}; }
    bool isEqual(const CmObject* other) const override;

protected:
    PMidiEvent* cloneRaw() const override { return new PSmfEvent(*this); }

private:
    std::vector<uint8_t> m_data;
    int32_t m_value = 0;
    double m_tickTime = -1.0;
    uint8_t m_metaType = 0;
};
