#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/object/cmobject.h"
#include "foundation/object/funknown.h"
#include "studio/engine/izykeffectcontroller.h"
#include "studio/pluginhost/zykprocessdata.h"

namespace Orvantide::Zyk {
class IBusDescriptor2;
}
class ZykOpEffect;

// The effect controller of an insert slot: the state of the plug-in it hosts, the parameter changes
// and events it hands the effect operator each block, and, for outboard gear, the choice of the
// external operator, its return gain and its port assignment. So far the lists stay empty: the
// automation and the plug-in editors fill them later.
//
// Reference counted. Threads: collect*, the output lists and applyOutputChanges on an engine thread
// (the lists are members: nothing allocates); the rest on the user-interface thread.
class ZykCtrlInternalEffect : public CmObject, public IZykEffectController {
    CM_DECLARE_CLASS(ZykCtrlInternalEffect, CmObject)
public:
    static constexpr int32_t kStateOffline = 4;

    ZykCtrlInternalEffect() = default;
    explicit ZykCtrlInternalEffect(ZykAudioComponent* component);
    ~ZykCtrlInternalEffect() override;

    void addControllerReference() override { addReference(); }
    void releaseControllerReference() override { releaseReference(); }
    int32_t getState() override { return m_state; }
    ZykAudioComponent* getControllerComponent() override { return m_component.get(); }
    ZykParameterChanges* collectParameterChanges(double start, double end, int64_t systemTime,
                                                 double timeOffset) override;
    ZykParameterChanges* getOutputParameterChanges() override { return &m_outputChanges; }
    ZykEventList* collectEvents(double start, double end, bool playing, int32_t flags) override;
    ZykEventList* getOutputEvents() override { return &m_outputEvents; }
    void applyOutputChanges(int64_t samplePosition, int64_t systemTime, double timeOffset) override;
    void arrangementWillChange(const ASpeakerArrangement& input, const ASpeakerArrangement& output) override;
    void arrangementListsWillChange(const std::vector<const ASpeakerArrangement*>& inputs,
                                    const std::vector<const ASpeakerArrangement*>& outputs) override;
    void arrangementsChanged(const std::vector<const ASpeakerArrangement*>& inputs,
                             const std::vector<const ASpeakerArrangement*>& outputs) override;
    bool checkCondition(const char* name) override;
    void setOfflineProcessing(bool offline) override { m_offline = offline; }
    void setTimeOffsetSeconds(double seconds) override { m_timeOffsetSeconds = seconds; }

    void setState(int32_t state) { m_state = state; }
    bool isOfflineProcessing() const { return m_offline; }
    double getTimeOffsetSeconds() const { return m_timeOffsetSeconds; }

    // The operator for the component: an external effect when the component stands for outboard
    // gear (with its return gain), else a plain effect; either has the component and this controller.
    std::unique_ptr<ZykOpEffect> createOperator(const char* name);
    // Hands an external effect's buses their ports: one descriptor per send and return bus, null
    // leaving a bus unconnected. False when the operator is no external effect.
    bool assignPorts(ZykOpEffect* op, const std::vector<Orvantide::Zyk::IBusDescriptor2*>& sends,
                     const std::vector<Orvantide::Zyk::IBusDescriptor2*>& returns);

private:
    Orvantide::IPtr<ZykAudioComponent> m_component;
    ZykParameterChanges m_inputChanges;
    ZykParameterChanges m_outputChanges;
    ZykEventList m_inputEvents;
    ZykEventList m_outputEvents;
    double m_timeOffsetSeconds = 0.0;
    int32_t m_state = 0;
    bool m_offline = false;
};
