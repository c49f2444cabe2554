#pragma once

#include "foundation/object/cmobject.h"
#include "foundation/object/fstring.h"
#include "foundation/stream/fmemorystream.h"

class PDevice;

// The stored settings of a device that the active project holds but the studio lacks: kept so that
// the device gets them when it is added later, and so that saving the project writes them back.
// Either bytes (the project's binary form) or an attribute set (the attribute form).
// A copy copies ID and bytes and shares the attributes (a reference of its own).
// User-interface thread only.
class PMissingDeviceData : public CmObject {
    CM_DECLARE_CLASS(PMissingDeviceData, CmObject)
public:
    PMissingDeviceData() = default;
    // attributes may be null; a reference of its own is taken.
    PMissingDeviceData(const char* deviceId, FAttributes* attributes);
    // swap: the byte order the bytes were written in (FEndianStream::setSwap); the device reads them
    // in that order.
    PMissingDeviceData(const char* deviceId, const void* data, int32_t size, int16_t swap = 0);
    PMissingDeviceData(const PMissingDeviceData& other);
    PMissingDeviceData& operator=(const PMissingDeviceData&) = delete;
    ~PMissingDeviceData() override;

    const FString& getDeviceID() const { return m_deviceId; }
    FAttributes* getAttributes() const { return m_attributes; }
    FMemoryStream& getData() { return m_data; }
    const FMemoryStream& getData() const { return m_data; }
    bool hasData() const;

    // False when the IDs differ. Otherwise the device restores itself from the attributes, or else
    // reads itself from the bytes; true whatever the device answers.
    bool applyTo(PDevice* device);

private:
    FString m_deviceId;
    FMemoryStream m_data;
    FAttributes* m_attributes = nullptr; // one reference, may be null
};
