#include "midi/files/pdrummap.h"

#include <algorithm>

#include "foundation/object/cmclassinfo.h"

CM_REGISTER_CLASS(PDrumMap, 1)

PDrumMap::PDrumMap() : m_outputs(1)
{
    for (int32_t note = 0; note < kInstrumentCount; ++note) {
        m_instruments[note].inputNote = static_cast<int16_t>(note);
        m_instruments[note].outputNote = static_cast<int16_t>(note);
    }
}

PDrumMap::PDrumMap(const PDrumMap& other) : CmObject(other), m_name(other.m_name), m_outputs(other.m_outputs)
{
    std::copy(std::begin(other.m_instruments), std::end(other.m_instruments), std::begin(m_instruments));
}

PDrumInstrument* PDrumMap::getInstrument(int32_t note)
{
    return note >= 0 && note < kInstrumentCount ? &m_instruments[note] : nullptr;
}

const PDrumInstrument* PDrumMap::getInstrument(int32_t note) const
{
    return note >= 0 && note < kInstrumentCount ? &m_instruments[note] : nullptr;
}

int32_t PDrumMap::findInputNote(int32_t note) const
{
    for (int32_t i = 0; i < kInstrumentCount; ++i) {
        if (m_instruments[i].inputNote == note)
            return i;
    }
    return kNoInstrument;
}

const PConnDesc* PDrumMap::getOutput(int32_t index) const
{
    return index >= 0 && index < countOutputs() ? &m_outputs[static_cast<size_t>(index)] : nullptr;
}

int32_t PDrumMap::addOutput(const PConnDesc& connection)
{
    m_outputs.push_back(connection);
    return countOutputs() - 1;
}

bool PDrumMap::removeOutput(int32_t index)
{
    if (index < 1 || index >= countOutputs())
        return false;
    m_outputs.erase(m_outputs.begin() + index);
    return true;
}

void PDrumMap::addUser(CmObject* user)
{
    if (user && !hasUser(user))
        m_users.push_back(user);
}

void PDrumMap::removeUser(CmObject* user)
{
    m_users.erase(std::remove(m_users.begin(), m_users.end(), user), m_users.end());
}

bool PDrumMap::hasUser(const CmObject* user) const
{
    return std::find(m_users.begin(), m_users.end(), user) != m_users.end();
}
