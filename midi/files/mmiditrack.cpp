#include "midi/files/mmiditrack.h"

#include "foundation/object/cmclassinfo.h"
#include "midi/channel/pmidichannel.h"
#include "midi/ports/pmidiinput.h"
#include "midi/ports/pmidioutput.h"

CM_REGISTER_CLASS(MMidiTrack, 1)

MMidiTrack::MMidiTrack() : MMidiTrack(nullptr, nullptr) {}

MMidiTrack::MMidiTrack(const char* name, IMidiEventReceiver* recorder)
    : PDeviceNode(name, nullptr, nullptr),
      m_output(new PMidiOutput(this, "Track Output")),
      m_input(new PMidiInput(this, "Track Input", recorder, 0))
{
}

MMidiTrack::~MMidiTrack()
{
    setChannel(nullptr);
    for (PPort* port : {static_cast<PPort*>(m_output), static_cast<PPort*>(m_input)}) {
        (void)port->disconnectAll();
        port->releaseReference();
    }
}

void MMidiTrack::setChannel(PMidiChannel* channel)
{
    if (channel == m_channel)
        return;
    if (channel) {
        channel->addReference();
        channel->setOutputPort(m_output);
        channel->setInputPort(m_input);
    }
    if (m_channel)
        m_channel->releaseReference();
    m_channel = channel;
}

void MMidiTrack::refresh()
{
    changed(1);
}
