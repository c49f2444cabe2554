#include "studio/slots/zykctrlinternaleffect.h"

#include "foundation/object/cmclassinfo.h"
#include "studio/engine/zykopexternalplugin.h"
#include "studio/pluginhost/zykaudiocomponent.h"

CM_REGISTER_CLASS(ZykCtrlInternalEffect, 1)

ZykCtrlInternalEffect::ZykCtrlInternalEffect(ZykAudioComponent* component)
    : m_component(Orvantide::IPtr<ZykAudioComponent>::share(component))
{
}

ZykCtrlInternalEffect::~ZykCtrlInternalEffect() = default;

ZykParameterChanges* ZykCtrlInternalEffect::collectParameterChanges(double start, double end, int64_t systemTime,
                                                                    double timeOffset)
{
    (void)start; (void)end; (void)systemTime; (void)timeOffset;
    return m_inputChanges.getCount() > 0 ? &m_inputChanges : nullptr;
}

ZykEventList* ZykCtrlInternalEffect::collectEvents(double start, double end, bool playing, int32_t flags)
{
    (void)start; (void)end; (void)playing; (void)flags;
    return m_inputEvents.getCount() > 0 ? &m_inputEvents : nullptr;
}

void ZykCtrlInternalEffect::applyOutputChanges(int64_t samplePosition, int64_t systemTime, double timeOffset)
{
    (void)samplePosition; (void)systemTime; (void)timeOffset;
    m_outputChanges.clear();
    m_outputEvents.clear();
}

void ZykCtrlInternalEffect::arrangementWillChange(const ASpeakerArrangement& input, const ASpeakerArrangement& output)
{
    (void)input; (void)output;
}

void ZykCtrlInternalEffect::arrangementListsWillChange(const std::vector<const ASpeakerArrangement*>& inputs,
                                                       const std::vector<const ASpeakerArrangement*>& outputs)
{
    (void)inputs; (void)outputs;
}

void ZykCtrlInternalEffect::arrangementsChanged(const std::vector<const ASpeakerArrangement*>& inputs,
                                                const std::vector<const ASpeakerArrangement*>& outputs)
{
    (void)inputs; (void)outputs;
}

bool ZykCtrlInternalEffect::checkCondition(const char* name)
{
    return name && cmClassNameEquals(name, "isExternalEffect") && m_component && m_component->getExternalDevice();
}

std::unique_ptr<ZykOpEffect> ZykCtrlInternalEffect::createOperator(const char* name)
{
    std::unique_ptr<ZykOpEffect> op;
    if (m_component && m_component->getExternalDevice()) {
        auto external = std::make_unique<ZykOpExternalPlugin>(name);
        external->setReturnGain(m_component->getExternalDevice()->getReturnGain());
        op = std::move(external);
    } else {
        op = std::make_unique<ZykOpEffect>(name);
    }
    op->setPlugin(m_component.get());
    op->setController(this);
    return op;
}

bool ZykCtrlInternalEffect::assignPorts(ZykOpEffect* op, const std::vector<Orvantide::Zyk::IBusDescriptor2*>& sends,
                                        const std::vector<Orvantide::Zyk::IBusDescriptor2*>& returns)
{
    if (!op || !op->isA(ZykOpExternalPlugin::kClassName))
        return false;
    static_cast<ZykOpExternalPlugin*>(op)->assignPorts(sends.data(), static_cast<int32_t>(sends.size()),
                                                       returns.data(), static_cast<int32_t>(returns.size()));
    return true;
}
