#include "project/mmarkereventcontroller.h"

#include <cstring>

#include "foundation/component/fcomponentregistry.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/text/ftranslationtable.h"
#include "foundation/value/uintvalue.h"
#include "project/mcontext.h"
#include "project/mmarkerevent.h"
#include "project/mmarkeridcommand.h"
#include "project/mmarkertrackevent.h"
#include "project/mroot.h"

CM_REGISTER_CLASS(MMarkerEventController, 0)

using Orvantide::IPtr;

namespace {

CmObject* createMarkerController(CmObject* context, FComponentDescription* entry)
{
    (void)entry;
    auto* marker = castTo<MMarkerEvent>(context);
    return marker ? new MMarkerEventController(marker, nullptr) : nullptr;
}

CmObject* createMarkerMultiController(CmObject* context, FComponentDescription* entry)
{
    (void)entry;
    return castTo<MMarkerEvent>(context) ? new MMarkerEventController : nullptr;
}

} // namespace

MMarkerEventController::~MMarkerEventController()
{
    if (m_id && m_id->getTarget() == this)
        m_id->setTarget(nullptr, m_id->getTag(), false);
}

void MMarkerEventController::registerController(FComponentRegistry& registry)
{
    if (!registry.findEntry("EventController", MMarkerEvent::kClassName))
        (void)registry.registerClass("EventController", MMarkerEvent::kClassName, 1, &createMarkerController, nullptr);
    if (!registry.findEntry("MultiEventController", MMarkerEvent::kClassName))
        (void)registry.registerClass("MultiEventController", MMarkerEvent::kClassName, 1,
                                     &createMarkerMultiController, nullptr);
}

const char* MMarkerEventController::getValueDescription(int32_t tag) const
{
    return tag == kTagId ? translateText("Set ID") : getEditDescription(tag);
}

void MMarkerEventController::showValue(int32_t tag, MEvent* event, MContext* context)
{
    auto* marker = castTo<MMarkerEvent>(event);
    if (!marker)
        return;
    if ((tag == kTagId || tag == kAll) && m_id)
        m_id->setValue(marker->getId());
    if (tag != kTagId)
        MEventInfoController::showValue(tag, event, context);
}

IPtr<MCommand> MMarkerEventController::makeEditCommand(int32_t tag, MEvent* event, MContext* context, bool& refused,
                                                   MEvent* reference, MContext* referenceContext)
{
    auto* marker = castTo<MMarkerEvent>(event);
    if (tag > kTagId && !marker)
        return {};
    if (context && context->getEvent() && context->getEvent()->isLocked())
        return {};
    if (tag == kTagId) {
        MRoot* root = context ? context->getRoot() : nullptr;
        auto* track = root ? castTo<MMarkerTrackEvent>(root->getMarkerTrack()) : nullptr;
        if (!marker || !m_id)
            return {};
        return IPtr<MCommand>::adopt(new MMarkerIdCommand(marker, track, m_id->getValue()));
    }
    return MEventInfoController::makeEditCommand(tag, event, context, refused, reference, referenceContext);
}

UValue* MMarkerEventController::findValue(const char* name)
{
    if (name && std::strcmp(name, "id") == 0) {
        if (!m_id) {
            m_id = IPtr<UIntValue>::adopt(new UIntValue(kMinId, kMaxId));
            m_id->setTarget(this, kTagId, false);
            showValue(kTagId, getEvent(), getContext());
        }
        return m_id.get();
    }
    return MEventInfoController::findValue(name);
}

bool MMarkerEventController::checkCondition(const char* name)
{
    if (!name)
        return false;
    MEvent* event = getEvent();
    if (std::strcmp(name, "zerolength") == 0) {
        auto* marker = castTo<MMarkerEvent>(event);
        return marker && marker->isZeroLength();
    }
    if (std::strcmp(name, "displayOnly") == 0)
        return event && !event->isFreeForEdit();
    return false;
}
