#include "studio/studio/pmissingdevicedata.h"

#include "foundation/archive/fattributes.h"
#include "foundation/archive/fobjectarchive.h"
#include "foundation/object/cmclassinfo.h"
#include "studio/devices/pdevice.h"

CM_CLASS_WITHOUT_RECORD(PMissingDeviceData)

PMissingDeviceData::PMissingDeviceData(const char* deviceId, FAttributes* attributes)
    : m_deviceId(deviceId ? deviceId : ""), m_attributes(attributes)
{
    if (m_attributes)
        m_attributes->addReference();
}

PMissingDeviceData::PMissingDeviceData(const char* deviceId, const void* data, int32_t size, int16_t swap)
    : m_deviceId(deviceId ? deviceId : "")
{
    m_data.setSwap(swap);
    if (data && size > 0)
        (void)m_data.write(data, size);
    (void)m_data.seek(0, FEndianStream::kSeekSet);
}

PMissingDeviceData::PMissingDeviceData(const PMissingDeviceData& other)
    : CmObject(other), m_deviceId(other.m_deviceId), m_data(other.m_data), m_attributes(other.m_attributes)
{
    if (m_attributes)
        m_attributes->addReference();
}

PMissingDeviceData::~PMissingDeviceData()
{
    if (m_attributes)
        m_attributes->releaseReference();
}

bool PMissingDeviceData::hasData() const
{
    return m_data.getSize() > 0;
}

bool PMissingDeviceData::applyTo(PDevice* device)
{
    if (!device)
        return false;
    const FString& id = static_cast<const FNode*>(device)->getName();
    if (m_deviceId.compare(id.getText(), Orvantide::kCompareByDefault) != 0)
        return false;
    if (m_attributes) {
        (void)m_attributes->rewindLists();
        (void)device->restoreAttributes(*m_attributes);
    } else {
        (void)m_data.seek(0, FEndianStream::kSeekSet);
        FObjectArchive archive(&m_data, false);
        (void)device->readObject(archive);
    }
    return true;
}
