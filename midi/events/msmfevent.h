#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "project/mevent.h"

class MDataNode;

// A meta event of a Standard MIDI File kept in a MIDI part: its meta type, its data bytes and a
// value the type gives meaning to (a sequence number, a channel prefix). The MIDI file import makes
// one for every meta event it does not handle otherwise; the collector turns it back into an engine
// meta event. A point in time; it never plays.
// Binary form after the base event's: uint8 type, int32 value, int32 length, the bytes.
// Attributes: "Type", "Value" (when not 0) and "Data" (binary, when there are bytes).
class MSmfEvent : public MEvent {
    CM_DECLARE_CLASS(MSmfEvent, MEvent)
public:
    // More data than this in a stored event is malformed.
    static constexpr int32_t kMaxStoredData = 1 << 20;

    MSmfEvent() = default;
    MSmfEvent(int32_t type, std::span<const uint8_t> data, int32_t value = 0);
    MSmfEvent(const MSmfEvent& other) = default;

    void setStart(double position) override { m_start = position; }
    double getStart() const override { return m_start; }
    void setLength(double length) override { (void)length; }
    double getLength() const override { return 0.0; }
    bool isPointEvent() const override { return true; }
    MDataNode* getParentNode() const override { return m_parentNode; }
    void setParentNode(MDataNode* node) override { m_parentNode = node; }

    int32_t getType() const { return m_type; }
    void setType(int32_t type) { m_type = static_cast<uint8_t>(type); }
    const std::vector<uint8_t>& getData() const { return m_data; }
    int32_t getDataLength() const { return static_cast<int32_t>(m_data.size()); }
    void setData(std::span<const uint8_t> data) { m_data.assign(data.begin(), data.end()); }
    int32_t getValue() const { return m_value; }
    void setValue(int32_t value) { m_value = value; }

    bool isEqual(const CmObject* other) const override;
    bool writeObject(FObjectArchiveBase& archive) override;
    bool readObject(FObjectArchiveBase& archive) override;
    bool storeAttributes(FAttributes& attributes) override;
    bool restoreAttributes(FAttributes& attributes) override;

private:
    double m_start = 0.0;
    MDataNode* m_parentNode = nullptr; // not owned
    std::vector<uint8_t> m_data;
    int32_t m_value = 0;
    uint8_t m_type = 0;
};
