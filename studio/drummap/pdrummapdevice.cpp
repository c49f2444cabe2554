#include "studio/drummap/pdrummapdevice.h"

#include "foundation/object/cmclassinfo.h"
#include "midi/effects/pmidieventcapture.h"
#include "midi/events/pmidievent.h"
#include "midi/files/pdrummap.h"
#include "midi/ports/pmidioutput.h"
#include "studio/ports/pconndesc.h"
#include "studio/ports/pportregistry.h"

CM_REGISTER_CLASS(PDrumMapDevice, 1)

PDrumMapDevice::PDrumMapDevice() : PDrumMapDevice(nullptr, nullptr) {}

PDrumMapDevice::PDrumMapDevice(PDrumMap* map, const char* displayName)
    : PDevice(kDeviceName, displayName), m_defaultOutput(new PMidiOutput(this, kDefaultOutputName))
{
    (void)addOutput(m_defaultOutput, false);
    setDrumMap(map);
}

PDrumMapDevice::~PDrumMapDevice()
{
    (void)removeOutput(m_defaultOutput); // disconnects and releases it
    m_defaultOutput = nullptr;
    setDrumMap(nullptr);
}

void PDrumMapDevice::setDrumMap(PDrumMap* map)
{
    // The new map first: it may be the one about to be released.
    if (map)
        map->addReference();
    if (m_drumMap) {
        m_drumMap->removeUser(this);
        for (int32_t i = getOutputCount() - 1; i >= 0; --i) {
            PPort* port = getOutputPort(i);
            if (port == m_defaultOutput)
                continue;
            (void)removeOutput(port); // drops its connections first
        }
        m_drumMap->releaseReference();
    }
    m_drumMap = map;
    if (!map)
        return;
    map->addUser(this);
    for (int32_t i = 1; i < map->countOutputs(); ++i)
        (void)addMapOutput(*map->getOutput(i));
}

bool PDrumMapDevice::addMapOutput(const PConnDesc& connection)
{
    auto* port = new PMidiOutput(this, kMapOutputName);
    (void)addOutput(port, false);
    // An address that names no live port leaves the output unconnected (no alias is made for it).
    if (PPortRegistry* registry = PPortRegistry::instance())
        (void)registry->connectToAddress(port, connection, false);
    return true;
}

int32_t PDrumMapDevice::removeOutputAt(int32_t index)
{
    if (index <= 0)
        return -1;
    if (PPort* port = getOutputPort(index))
        (void)removeOutput(port);
    return index;
}

void PDrumMapDevice::sendOut(PMidiOutput* output, PMidiEvent& event)
{
    if (output)
        output->send(event);
}

void PDrumMapDevice::receive(int32_t sourceKind, const PMidiEvent& event)
{
    if (!m_drumMap || sourceKind != 0)
        return;
    // The sender may pass the same event on to others: the mapping works on a copy, kept on the
    // stack so that the delivering thread does not allocate (receivers that keep an event copy it).
    PMidiEvent copy(event);
    if (!copy.isNote()) {
        if (!PMidiEventCapture::capture(copy))
            sendOut(m_defaultOutput, copy);
        return;
    }
    const PDrumInstrument* instrument = m_drumMap->getInstrument(copy.getNote());
    if (!instrument || instrument->isMuted())
        return;
    copy.setNote(instrument->outputNote);
    if (instrument->channel >= 0)
        copy.setChannel(instrument->channel);
    if (PMidiEventCapture::capture(copy))
        return;
    PMidiOutput* output = instrument->port == 0 ? m_defaultOutput : castTo<PMidiOutput>(getOutputPort(instrument->port));
    sendOut(output, copy);
}
