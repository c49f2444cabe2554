#include "studio/pluginhost/zykmessage.h"

#include "foundation/object/cmclassinfo.h"

#include "foundation/object/fhostclasses.h"
#include "foundation/object/fuid.h"

using namespace Orvantide;

CM_CLASS_WITHOUT_RECORD(ZykMessage)

ZykMessage::ZykMessage(const char* id)
{
    if (id && *id)
        setMessageID(id);
}

tresult ZykMessage::queryInterface(const TUID iid, void** obj)
{
    if (obj && sameIid(iid, Zyk::IMessage::iid)) {
        addRef();
        *obj = static_cast<Zyk::IMessage*>(this);
        return kResultOk;
    }
    return CmObject::queryInterface(iid, obj);
}

const char* ZykMessage::getMessageID() { return m_attributes.attributes().getText(kIdAttribute); }

void ZykMessage::setMessageID(const char* id)
{
    if (id)
        m_attributes.attributes().setText(kIdAttribute, id);
    else
        m_attributes.attributes().remove(kIdAttribute);
}

namespace {
FUnknown* zykCreateMessage() { return static_cast<Zyk::IMessage*>(new ZykMessage); }

void zykRegisterMessageClass()
{
    const TUID& id = Zyk::IMessage::iid;
    registerHostClass(FUID(id), &zykCreateMessage);
}

const int32_t s_zykMessageRegistration = registerStartupFunction(0, &zykRegisterMessageClass);
} // namespace
