#include "project/mtempoeventcontroller.h"

#include <cstring>

#include "foundation/component/fcomponentregistry.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/value/ufloatvalue.h"
#include "foundation/value/uintvalue.h"
#include "project/mcontext.h"
#include "project/msettempocommand.h"
#include "project/mtempoevent.h"
#include "project/mtempotypecommand.h"

CM_REGISTER_CLASS(MTempoEventController, 0)

using Orvantide::IPtr;

namespace {

constexpr float kMaxTempo = 300.0f;

CmObject* createTempoController(CmObject* context, FComponentDescription* entry)
{
    (void)entry;
    auto* event = castTo<MTempoEvent>(context);
    return event ? new MTempoEventController(event, nullptr) : nullptr;
}

CmObject* createTempoMultiController(CmObject* context, FComponentDescription* entry)
{
    (void)entry;
    return castTo<MTempoEvent>(context) ? new MTempoEventController : nullptr;
}

} // namespace

MTempoEventController::~MTempoEventController()
{
    for (UValue* value : {static_cast<UValue*>(m_tempo.get()), static_cast<UValue*>(m_function.get())})
        if (value && value->getTarget() == this)
            value->setTarget(nullptr, value->getTag(), false);
}

void MTempoEventController::registerController(FComponentRegistry& registry)
{
    if (!registry.findEntry("EventController", MTempoEvent::kClassName))
        (void)registry.registerClass("EventController", MTempoEvent::kClassName, 1, &createTempoController, nullptr);
    if (!registry.findEntry("MultiEventController", MTempoEvent::kClassName))
        // Sorts last among the selection controllers.
        (void)registry.registerClass("MultiEventController", MTempoEvent::kClassName, 2147483647,
                                     &createTempoMultiController, nullptr);
}

UValue* MTempoEventController::findValue(const char* name)
{
    if (!name)
        return nullptr;
    if (std::strcmp(name, "tempo") == 0) {
        if (!m_tempo) {
            m_tempo = IPtr<UFloatValue>::adopt(new UFloatValue(0.0f, kMaxTempo));
            m_tempo->setTarget(this, kTagTempo, false);
            showValue(kTagTempo, getEvent(), getContext());
        }
        return m_tempo.get();
    }
    if (std::strcmp(name, "function") == 0) {
        if (!m_function) {
            m_function = IPtr<UIntValue>::adopt(new UIntValue(0, 1));
            m_function->setTarget(this, kTagFunction, false);
            showValue(kTagFunction, getEvent(), getContext());
        }
        return m_function.get();
    }
    return MEventInfoController::findValue(name);
}

void MTempoEventController::showValue(int32_t tag, MEvent* event, MContext* context)
{
    auto* tempo = castTo<MTempoEvent>(event);
    if (!tempo)
        return;
    if ((tag == kAll || tag == kTagTempo) && m_tempo)
        m_tempo->setFloat(tempo->getTempo());
    if (tag == kTagTempo)
        return;
    if ((tag == kAll || tag == kTagFunction) && m_function)
        m_function->setValue(tempo->getType());
    if (tag == kTagFunction)
        return;
    MEventInfoController::showValue(tag, event, context);
}

IPtr<MCommand> MTempoEventController::makeEditCommand(int32_t tag, MEvent* event, MContext* context, bool& refused,
                                                  MEvent* reference, MContext* referenceContext)
{
    auto* tempo = castTo<MTempoEvent>(event);
    auto* referenceTempo = castTo<MTempoEvent>(reference);
    MDataNode* container = context ? context->getNode() : nullptr;
    if (tempo && tag == kTagTempo && m_tempo) {
        float value = m_tempo->getFloat();
        if (referenceTempo && referenceTempo != tempo)
            value = tempo->getTempo() + (value - referenceTempo->getTempo());
        if (!(value >= 0.0f && value < kMaxTempo)) {
            refused = true;
            return {};
        }
        return IPtr<MCommand>::adopt(new MSetTempoCommand(tempo, container, value));
    }
    if (tempo && tag == kTagFunction && m_function) {
        int32_t type = m_function->getValue();
        if (referenceTempo && referenceTempo != tempo)
            type = tempo->getType() + (type - referenceTempo->getType());
        if (type < 0 || type > 1) {
            refused = true;
            return {};
        }
        return IPtr<MCommand>::adopt(new MTempoTypeCommand(tempo, container, type));
    }
    return MEventInfoController::makeEditCommand(tag, event, context, refused, reference, referenceContext);
}
