#include "midi/ports/pdecoupledmidiinput.h"

#include <vector>

#include "foundation/message/fmessage.h"
#include "foundation/message/fmessenger.h"
#include "foundation/object/cmclassinfo.h"
#include "midi/events/imidieventreceiver.h"
#include "midi/events/pmidievent.h"

CM_REGISTER_CLASS(PDecoupledMidiInput, 1)

PDecoupledMidiInput::PDecoupledMidiInput(PDeviceNode* owner, const char* name, IMidiEventReceiver* receiver,
                                         int32_t sourceKind)
    : PMidiInput(owner, name, receiver, sourceKind)
{
}

PDecoupledMidiInput::PDecoupledMidiInput(const PDecoupledMidiInput& other) : PMidiInput(other)
{
    FScopedLock guard(&other.m_lock);
    m_pending = other.m_pending;
    // The copy posts for itself when it is sent its next event.
    m_posted = false;
    if (!m_pending.empty())
        if (FMessenger* messenger = FMessenger::instance()) {
            m_posted = true;
            messenger->post(static_cast<CmObject*>(this), new FMessage(kDeliverMessage), true);
        }
}

PDecoupledMidiInput::~PDecoupledMidiInput()
{
    if (FMessenger* messenger = FMessenger::instance())
        messenger->cancelPosted(static_cast<CmObject*>(this));
}

bool PDecoupledMidiInput::sendDirect(PEvent* event)
{
    auto* midi = castTo<PMidiEvent>(event);
    if (!midi || !getReceiver())
        return true;
    bool post = false;
    {
        FScopedLock guard(&m_lock);
        m_pending.push_back(Orvantide::IPtr<PMidiEvent>::share(midi));
        post = !m_posted;
        m_posted = true;
    }
    if (post)
        if (FMessenger* messenger = FMessenger::instance())
            messenger->post(static_cast<CmObject*>(this), new FMessage(kDeliverMessage), true);
    return true;
}

int32_t PDecoupledMidiInput::notify(FMessage& message)
{
    if (message.getName().compare(kDeliverMessage) != 0)
        return PMidiInput::notify(message);
    std::vector<Orvantide::IPtr<PMidiEvent>> batch;
    {
        FScopedLock guard(&m_lock);
        m_posted = false;
        batch.reserve(m_pending.size());
        for (auto& event : m_pending)
            batch.push_back(std::move(event));
        m_pending.clear();
    }
    IMidiEventReceiver* receiver = getReceiver();
    for (const auto& event : batch)
        if (receiver)
            receiver->receive(getSourceKind(), *event);
    return 1;
}

int32_t PDecoupledMidiInput::getPendingCount() const
{
    FScopedLock guard(&m_lock);
    return static_cast<int32_t>(m_pending.size());
}
