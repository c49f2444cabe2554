// The stored form of a component object: its class identifier and the state its IPlugState gives.

#include "foundation/archive/fattributes.h"
#include "foundation/archive/fpersistentclasses.h"
#include "foundation/archive/iplugstate.h"
#include "foundation/object/cmdelegatingunknown.h"
#include "foundation/object/cmuid.h"
#include "foundation/object/fuid.h"

CM_REGISTER_PERSISTENT(CmDelegatingUnknown)

using Orvantide::IPlugState;
using Orvantide::IPtr;
using Orvantide::kResultOk;

namespace {

IPtr<IPlugState> plugStateOf(Orvantide::FUnknown* object)
{
    void* found = nullptr;
    if (!object || object->queryInterface(IPlugState::iid, &found) != kResultOk)
        return {};
    return IPtr<IPlugState>::adopt(static_cast<IPlugState*>(found));
}

// The delegate's state in new attributes, or null when it refuses.
IPtr<FAttributes> storedState(IPlugState& state)
{
    auto attributes = IPtr<FAttributes>::adopt(new FAttributes);
    if (state.store(static_cast<Orvantide::IAttributes*>(attributes.get())) != kResultOk)
        return {};
    return attributes;
}

} // namespace

bool CmDelegatingUnknown::writeObject(FObjectArchiveBase& archive)
{
    auto state = plugStateOf(m_delegate);
    if (!state)
        return false;
    auto attributes = storedState(*state);
    if (!attributes)
        return false;
    Orvantide::TUID classId = {0};
    if (state->getClassId(classId) != kResultOk)
        return false;
    CmUID uid(classId);
    // Both parts must arrive: a record without its identifier could never be read back.
    const bool uidWritten = uid.writeObject(archive);
    return attributes->writeObject(archive) && uidWritten;
}

bool CmDelegatingUnknown::readObject(FObjectArchiveBase& archive)
{
    CmUID uid;
    (void)uid.readObject(archive);
    // The state is read before anything can refuse, so that a reader that goes on after a class
    // this program cannot make finds the next value, not the rest of this one.
    auto attributes = IPtr<FAttributes>::adopt(new FAttributes);
    if (!attributes->readObject(archive))
        return false;
    recreate(uid.getFUID());
    auto state = plugStateOf(m_delegate);
    if (!state)
        return false;
    return state->restore(static_cast<Orvantide::IAttributes*>(attributes.get())) == kResultOk;
}

bool CmDelegatingUnknown::storeAttributes(FAttributes& attributes)
{
    auto state = plugStateOf(m_delegate);
    if (!state)
        return false;
    Orvantide::TUID classId = {0};
    if (state->getClassId(classId) != kResultOk)
        return false;
    // The state first, so that a refusal leaves the archive untouched.
    auto data = storedState(*state);
    if (!data)
        return false;
    char text[FUID::kStringSize];
    FUID(classId).toString(text);
    attributes.setText("GUID", text);
    return attributes.setObject("ObjData", std::move(data));
}

bool CmDelegatingUnknown::restoreAttributes(FAttributes& attributes)
{
    const char* text = attributes.getText("GUID");
    CmUID uid;
    if (!uid.getFUID().fromString(text ? text : ""))
        return false;
    recreate(uid.getFUID());
    auto state = plugStateOf(m_delegate);
    if (!state)
        return false;
    FAttributes* data = attributes.getAttributes("ObjData");
    return data && state->restore(static_cast<Orvantide::IAttributes*>(data)) == kResultOk;
}
