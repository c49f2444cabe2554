#include <cstdint>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "foundation/component/fcomponentregistry.h"
#include "foundation/object/fuid.h"
#include "project/audio/iaudiostreamaccessor.h"
#include "project/iprojectcontext.h"
#include "project/iprojectiterator.h"
#include "project/mevent.h"
#include "project/mmarkerevent.h"
#include "project/mpartevent.h"
#include "studio/devices/iaudiostream.h"
#include "studio/devices/iconnector.h"
#include "studio/devices/idevice2.h"
#include "studio/devices/iplaybackobject.h"
#include "studio/devices/iprojectobject2.h"
#include "studio/devices/pdevicenode.h"
#include "studio/ports/iport.h"
#include "studio/ports/iportregistry.h"
#include "studio/ports/pportregistry.h"
#include "studio/studio/idevicelist.h"
#include "studio/studio/isolomodehandler.h"
#include "studio/studio/pstudio.h"
#include "transport/time/isignaturetrack.h"
#include "transport/time/itempotrack.h"
#include "transport/time/itimevalue.h"

namespace identifiers_test {

namespace {

std::string words(const Orvantide::TUID iid)
{
    char text[FUID::kStringSize] = {};
    FUID(reinterpret_cast<const uint8_t*>(iid)).toString(text);
    return text;
}

// The interface behind one identifier, without keeping the reference.
void* face(Orvantide::FUnknown* object, const Orvantide::TUID iid)
{
    void* found = nullptr;
    if (object->queryInterface(iid, &found) != Orvantide::kResultOk || found == nullptr)
        return nullptr;
    static_cast<Orvantide::FUnknown*>(found)->release();
    return found;
}

} // namespace

TEST(ProgramIdentifiers, EveryInterfaceOfTheTableAnswersItsValue)
{
    struct Row {
        const char* name;
        const uint8_t* iid;
        const char* value;
    };
    const Row rows[] = {
        {"IPort", Orvantide::IPort::iid, "C72415712D484403865285D9E162758D"},
        {"IPortRegistry", Orvantide::IPortRegistry::iid, "B6C29A8E5476493EA8E99F1CB51AB756"},
        {"IPortRegistry2", Orvantide::IPortRegistry2::iid, "1F3053C4D6B54559A92DF18A4B3F2F92"},
        {"IConnector", Orvantide::IConnector::iid, "52F474D9A7284CA5A9CC0C307B17127A"},
        {"IDevice", Orvantide::IDevice::iid, "967572B23AA243EBA4ECACCCA81F8205"},
        {"IDevice2", Orvantide::IDevice2::iid, "727BCA64D0EE425389BB3B0C300EAC53"},
        {"IPlaybackObject", Orvantide::IPlaybackObject::iid, "88AB30A8317844138EA2586BF7AA320B"},
        {"IProjectObject2", Orvantide::IProjectObject2::iid, "744BD8D250424DB1B182EE9103928774"},
        {"IDeviceList", Orvantide::IDeviceList::iid, "7F60CB8AB7784BB59465FBB7F9CCC827"},
        {"IDeviceList2", Orvantide::IDeviceList2::iid, "A2370BD2DF0D403090A65AA57A3F3172"},
        {"ISoloModeHandler", Orvantide::ISoloModeHandler::iid, "9CA540D4F5D54822A7CD4CEC32EB4212"},
        {"ITimeValue", Orvantide::ITimeValue::iid, "938CFD5808664BEBAA5809F39B4D4596"},
        {"ITempoTrack", Orvantide::ITempoTrack::iid, "0B690540C24D11D5BECC00A0C9A636BC"},
        {"ISignatureTrack", Orvantide::ISignatureTrack::iid, "563A1D426C144D83A7DB1CDB979367F5"},
        {"IProjectContext", Orvantide::IProjectContext::iid, "506DDF3C719D4A51838C6843002C2BEC"},
        {"IProjectIterator", Orvantide::IProjectIterator::iid, "C89D44AF5B7D4DA6AA89C5D7869EA86B"},
        {"IAudioStream", Orvantide::IAudioStream::iid, "0251DA1B82F743B19017504B587B0623"},
        {"IAudioStreamAccessor", Orvantide::IAudioStreamAccessor::iid, "240B1C51D83E48E99E657DB2C8A5D205"},
        {"IProjectObject (beside IProjectObject2)", MEvent::kProjectObjectIid,
         "7A6F999FBDBC4BCCAC403DABACE8A171"},
        {"IMarkerObject", Orvantide::IMarkerObject::iid, "0499AB464C5F463D9BAF00E704B52D35"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(words(row.iid), row.value) << row.name;
}

TEST(ProgramIdentifiers, BothIdentifiersOfAPairGiveTheSameInterface)
{
    auto node = Orvantide::IPtr<PDeviceNode>::adopt(new PDeviceNode);
    void* device = face(node.get(), Orvantide::IDevice::iid);
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(face(node.get(), Orvantide::IDevice2::iid), device);

    PPortRegistry* registry = PPortRegistry::instance();
    ASSERT_NE(registry, nullptr);
    void* ports = face(registry, Orvantide::IPortRegistry::iid);
    ASSERT_NE(ports, nullptr);
    EXPECT_EQ(face(registry, Orvantide::IPortRegistry2::iid), ports);

    FComponentRegistry components;
    PStudio studio(&components);
    void* list = face(static_cast<Orvantide::IDeviceList2*>(&studio), Orvantide::IDeviceList::iid);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(face(static_cast<Orvantide::IDeviceList2*>(&studio), Orvantide::IDeviceList2::iid), list);

    auto event = Orvantide::IPtr<MPartEvent>::adopt(new MPartEvent);
    void* object = face(static_cast<CmObject*>(event.get()), Orvantide::IProjectObject2::iid);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(face(static_cast<CmObject*>(event.get()), MEvent::kProjectObjectIid), object);
}

}  // namespace identifiers_test
