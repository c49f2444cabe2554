#pragma once

#include <cstring>
#include <string>

#include "foundation/object/funknown.h"
#include "foundation/object/cminterfaces.h"
#include "studio/devices/pdevice.h"
#include "studio/ports/iaudioport.h"
#include "studio/ports/pport.h"
#include "studio/ports/pportregistry.h"

// A port whose description a test sets: media type, subtype, a system name shown in place of the
// name, a driver index, and (when a role is given) the audio-port interface. It leaves the registry
// and its partners before it goes, as a device would do for it.
class TestPort : public PPort, private Orvantide::IAudioPort {
public:
    // deviceInput: takes data into its device (the port carries data out of the program).
    TestPort(PDeviceNode* owner, const char* name, bool deviceInput, const char* media = "midi",
             const char* subtype = "system")
        : PPort(owner, name), m_media(media), m_subtype(subtype)
    {
        setFlag(kDeviceInput, deviceInput);
    }
    ~TestPort() override
    {
        (void)disconnectAll();
        if (hasFlag(kRegistered))
            (void)PPortRegistry::instance()->unregisterPort(this);
    }

    const char* getMediaType() const override { return m_media; }
    const char* getSubType() const override { return m_subtype; }
    FString getDisplayName() const override
    {
        return m_systemName.empty() ? getName() : FString(m_systemName.c_str());
    }
    bool getDriverIndex(int32_t& index) const override
    {
        index = m_driverIndex;
        return m_driverIndex >= 0;
    }
    Orvantide::tresult queryInterface(const Orvantide::TUID iid, void** obj) override
    {
        if (m_role &&
            Orvantide::offerInterface(
                iid, obj, this, {{Orvantide::IAudioPort::iid, static_cast<Orvantide::IAudioPort*>(this)}}))
            return Orvantide::kResultOk;
        return PPort::queryInterface(iid, obj);
    }
    uint32_t addRef() override { return PPort::addRef(); }
    uint32_t release() override { return PPort::release(); }
    const char* getRoleName() override { return m_role; }

    const char* m_media;
    const char* m_subtype;
    std::string m_systemName;
    const char* m_role = nullptr; // answers IAudioPort when set
    int32_t m_driverIndex = -1;
};

using TestPortPtr = Orvantide::IPtr<TestPort>;
using DevicePtr = Orvantide::IPtr<PDevice>;

inline TestPortPtr makePort(PDeviceNode* owner, const char* name, bool deviceInput,
                            const char* media = "midi", const char* subtype = "system")
{
    return TestPortPtr::adopt(new TestPort(owner, name, deviceInput, media, subtype));
}

inline DevicePtr makeDevice(const char* name)
{
    return DevicePtr::adopt(new PDevice(name, name));
}
