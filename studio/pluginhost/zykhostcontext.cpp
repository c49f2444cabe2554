#include "studio/pluginhost/zykhostcontext.h"

#include "foundation/component/fhostcontext.h"
#include "foundation/startup/fapplicationidentity.h"
#include "foundation/startup/fpreinitializer.h"
#include "studio/pluginhost/zykmessage.h"
#include "studio/pluginhost/zyktext.h"

namespace {

bool zykInstallHostContext()
{
    ZykHostContext::install();
    return true;
}

const FPreInitializer s_zykHostContextStart(&zykInstallHostContext, "ZykHostContext", 0);

ZykHostContext::KnobModeHook s_zykKnobModeHook = nullptr;

} // namespace

ZykHostContext& ZykHostContext::instance()
{
    static ZykHostContext s_context;
    return s_context;
}

void ZykHostContext::install()
{
    ZykHostContext& self = instance();
    if (self.m_installed)
        return;
    self.m_predecessor = FHostContext::set(&self);
    self.m_installed = true;
}

void ZykHostContext::uninstall()
{
    ZykHostContext& self = instance();
    if (!self.m_installed)
        return;
    FHostContext::set(self.m_predecessor);
    self.m_predecessor = nullptr;
    self.m_installed = false;
}

bool ZykHostContext::isInstalled() { return instance().m_installed; }

void ZykHostContext::setKnobModeHook(KnobModeHook hook) { s_zykKnobModeHook = hook; }

int32_t ZykHostContext::getKnobMode() { return s_zykKnobModeHook ? static_cast<int32_t>(s_zykKnobModeHook()) : 0; }

Orvantide::tresult ZykHostContext::queryInterface(const Orvantide::TUID iid, void** obj)
{
    if (!obj)
        return Orvantide::kNoInterface;
    if (m_predecessor && m_predecessor != this && m_predecessor->queryInterface(iid, obj) == Orvantide::kResultOk)
        return Orvantide::kResultOk;
    if (Orvantide::sameIid(iid, Orvantide::Zyk::IHostApplication::iid)) {
        *obj = static_cast<Orvantide::Zyk::IHostApplication*>(this);
        return Orvantide::kResultOk;
    }
    *obj = nullptr;
    return Orvantide::kNoInterface;
}

Orvantide::tresult ZykHostContext::getName(char16_t* name)
{
    if (name)
        zykStringToText(FApplicationIdentity::productName(), name, 128);
    return Orvantide::kResultOk;
}

Orvantide::tresult ZykHostContext::createInstance(const uint8_t* classId, const uint8_t* interfaceId, void** obj)
{
    if (!classId || !Orvantide::sameIid(classId, Orvantide::Zyk::IMessage::iid))
        return Orvantide::kResultFalse;
    if (!interfaceId || !obj)
        return Orvantide::kNoInterface;
    auto message = Orvantide::IPtr<ZykMessage>::adopt(new ZykMessage());
    return message->queryInterface(interfaceId, obj);
}
