#include "project/gactionprocessorbase.h"

#include "foundation/message/fmessage.h"
#include "foundation/message/fmessenger.h"
#include "foundation/object/cmclassinfo.h"
#include "project/gaction.h"

CM_REGISTER_CLASS(GActionProcessorBase, 0)

namespace {
// User-interface thread only, like every processor.
GActionProcessorBase* s_default = nullptr;
GActionProcessorBase* s_applicationCurrent = nullptr;
GActionProcessorBase* s_receiving = nullptr;
CmObject* s_application = nullptr;
GAction* s_recordingGroup = nullptr;
int32_t s_historyLimit = -1;
} // namespace

GActionProcessorBase::~GActionProcessorBase()
{
    if (s_receiving == this)
        s_receiving = nullptr;
    if (s_applicationCurrent == this)
        s_applicationCurrent = nullptr;
    if (s_default == this)
        s_default = nullptr;
}

bool GActionProcessorBase::perform(GAction* action)
{
    if (!action)
        return false;
    auto keep = Orvantide::IPtr<GAction>::share(action);
    action->execute();
    const bool performed = action->isPerformed();
    record(action);
    return performed;
}

void GActionProcessorBase::setEditing(bool on)
{
    if (on) {
        if (m_editCount++ == 0)
            updateEditMenus();
    } else if (m_editCount > 0) {
        if (m_editCount-- == 1)
            updateEditMenus();
    }
}

bool GActionProcessorBase::setActive(bool active, bool updateMenus)
{
    if (isActive() == active)
        return active;
    if (active) {
        m_flags |= kActive;
        if (updateMenus)
            updateEditMenus();
        changed(kRemovedOrActivated);
    } else {
        m_flags &= ~kActive;
    }
    return active;
}

void GActionProcessorBase::updateEditMenus()
{
    if (!s_application)
        return;
    FMessenger::instance()->post(s_application, new FMessage("UpdateEditMenus"), true);
}

GActionProcessorBase* GActionProcessorBase::getDefault()
{
    return s_default;
}

void GActionProcessorBase::setDefault(GActionProcessorBase* processor)
{
    s_default = processor;
}

GActionProcessorBase* GActionProcessorBase::getCurrent()
{
    return s_applicationCurrent ? s_applicationCurrent : s_default;
}

void GActionProcessorBase::setApplicationCurrent(GActionProcessorBase* processor)
{
    s_applicationCurrent = processor;
}

void GActionProcessorBase::setApplicationObject(CmObject* application)
{
    s_application = application;
}

int32_t GActionProcessorBase::getHistoryLimit()
{
    return s_historyLimit;
}

void GActionProcessorBase::setHistoryLimit(int32_t limit)
{
    s_historyLimit = limit < 0 ? -1 : limit;
}

GAction* GActionProcessorBase::getRecordingGroup()
{
    return s_recordingGroup;
}

void GActionProcessorBase::setRecordingGroup(GAction* group)
{
    s_recordingGroup = group;
    if (!group)
        s_receiving = nullptr;
}

GActionProcessorBase* GActionProcessorBase::getReceivingProcessor()
{
    return s_receiving;
}

void GActionProcessorBase::setReceivingProcessor(GActionProcessorBase* processor)
{
    s_receiving = processor;
}
