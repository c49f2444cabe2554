#include "studio/engine/zykwexilbuspin.h"

#include "foundation/object/cmclassinfo.h"
#include "studio/engine/zykopwexilbus.h"
#include "studio/ports/iaudioport.h"

CM_REGISTER_CLASS(ZykWexilBusPin, 1)

ZykWexilBusPin::ZykWexilBusPin(ZykOpWexilBus* ownerBus, const char* name, int32_t speakerType)
    : PPort(nullptr, name), m_bus(ownerBus), m_speakerType(speakerType)
{
    // From the program's side an input bus's pin brings data in.
    setFlag(kDeviceInput, ownerBus && ownerBus->isInputBus());
}

ZykWexilBusPin::~ZykWexilBusPin()
{
    m_bus = nullptr;
    (void)disconnectAll();
}

void ZykWexilBusPin::getVisibleName(Orvantide::String& out) const
{
    Orvantide::String text(m_bus ? m_bus->getName() : "");
    text.append(" - ");
    text.append(getDisplayName().getText());
    out = text;
}

bool ZykWexilBusPin::addConnection(PPort* other)
{
    if (!PPort::addConnection(other))
        return false;
    Orvantide::IAudioPort* audio = nullptr;
    if (other->queryInterface(Orvantide::IAudioPort::iid, reinterpret_cast<void**>(&audio)) ==
            Orvantide::kResultOk &&
        audio) {
        audio->setRole(m_speakerType);
        audio->release();
    }
    if (m_bus)
        m_bus->requestBufferUpdate();
    return true;
}

bool ZykWexilBusPin::removeConnection(PPort* other)
{
    if (!PPort::removeConnection(other))
        return false;
    if (m_bus)
        m_bus->requestBufferUpdate();
    return true;
}

void ZykWexilBusPin::setVisible(bool visible)
{
    if (isShown() == visible)
        return;
    setShown(visible);
    if (m_bus)
        m_bus->requestBufferUpdate();
}

Orvantide::IAudioPort* ZykWexilBusPin::firstAudioPort() const
{
    PPort* first = getConnection(0);
    if (!first)
        return nullptr;
    Orvantide::IAudioPort* audio = nullptr;
    if (first->queryInterface(Orvantide::IAudioPort::iid, reinterpret_cast<void**>(&audio)) != Orvantide::kResultOk)
        return nullptr;
    return audio;
}
