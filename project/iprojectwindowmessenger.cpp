#include "project/iprojectwindowmessenger.h"

#include <atomic>

#include "foundation/message/fmessage.h"
#include "project/gaction.h"
#include "project/mroot.h"

namespace iprojectwindowmessenger {
std::atomic<IProjectWindowMessenger*> g_messenger{nullptr};
}

void IProjectWindowMessenger::setMessenger(IProjectWindowMessenger* messenger)
{
    iprojectwindowmessenger::g_messenger = messenger;
}

IProjectWindowMessenger* IProjectWindowMessenger::getMessenger()
{
    return iprojectwindowmessenger::g_messenger.load();
}

bool IProjectWindowMessenger::recordSnap(MRoot* root, double& time)
{
    IProjectWindowMessenger* messenger = getMessenger();
    if (!messenger || !root)
        return false;
    auto message = Orvantide::IPtr<FMessage>::adopt(new FMessage(kRecordSnap));
    message->setObjectArg("Root", root);
    message->setFloatArg("Time", time);
    if (messenger->sendToProjectWindow(root, *message) != 1 || !message->hasArg("Time"))
        return false;
    time = message->getFloatArg("Time");
    return true;
}

int32_t IProjectWindowMessenger::interpret(MRoot* root, GAction* action)
{
    IProjectWindowMessenger* messenger = getMessenger();
    if (!messenger || !root || !action)
        return 0;
    auto message = Orvantide::IPtr<FMessage>::adopt(new FMessage(kInterpret));
    message->setObjectArg("Action", action);
    return messenger->sendToProjectWindow(root, *message);
}
