#include "studio/mixer/zykchannel.h"

#include <climits>
#include <cstdio>
#include <cstring>

#include "foundation/object/cmclassinfo.h"
#include "project/audiofiles/audiofile.h"
#include "studio/engine/zykopbus.h"
#include "studio/engine/zykopfreezeplayer.h"
#include "studio/engine/zykprocesschannel.h"

CM_REGISTER_CLASS(ZYKChannel, 1)
CM_REGISTER_CLASS(ZYKInputChannel, 1)
CM_REGISTER_CLASS(ZYKOutputChannel, 1)
CM_REGISTER_CLASS(ZYKSynthChannel, 1)

namespace {

// Bus UIDs are negative for internal buses; 0 means none.
void makeBusValue(UIntValue& value)
{
    value.setMin(INT_MIN + 1);
    value.setMax(INT_MAX);
    value.setValue(0);
}

} // namespace

ZYKChannel::ZYKChannel()
{
    initRoutingValues();
}

ZYKChannel::ZYKChannel(const char* name, const char* displayName, int32_t kind, int32_t orderIndex)
    : PMixerChannel(name, displayName, nullptr, orderIndex), m_kind(kind)
{
    initRoutingValues();
}

ZYKChannel::~ZYKChannel()
{
    // The unit's patchers leave their buses before the values they report to go; a slot someone
    // still holds must not keep a patcher of the unit.
    for (auto& folder : m_slots)
        for (auto& slot : folder)
            slot->setOutputPatcher(nullptr);
    m_processUnit.reset();
}

void ZYKChannel::takeFreezeFile(AudioFile* file)
{
    Orvantide::IPtr<ZykOpFreezePlayer> player;
    if (file) {
        player = Orvantide::IPtr<ZykOpFreezePlayer>::adopt(new ZykOpFreezePlayer("channel freeze player", file));
        (void)player->setFileTemporary(false);
        ASpeakerArrangement speakers(-1);
        if (file->getSpeakerArrangement(speakers) && speakers.getSpeakerCount() > 0)
            (void)player->configureArrangements(speakers, speakers);
    }
    if (m_processUnit)
        m_processUnit->freeze(player.get());
    // The former player leaves only once the unit no longer plays it.
    m_freezePlayer = player;
    m_frozen = static_cast<bool>(player);
}

void ZYKChannel::initRoutingValues()
{
    makeBusValue(m_inputBusValue);
    makeBusValue(m_outputBusValue);
    m_inputBusValue.setTarget(this, kTagInputBus, false);
    m_outputBusValue.setTarget(this, kTagOutputBus, false);
}

bool ZYKChannel::applyMute(bool on)
{
    m_muted = on;
    if (m_processUnit)
        m_processUnit->setMuted(on);
    return true;
}

ZykProcessChannel* ZYKChannel::createProcessUnit(int32_t sendCount)
{
    if (!m_processUnit) {
        m_processUnit = std::make_unique<ZykProcessChannel>(getDeviceName().getText(), this, sendCount);
        m_processUnit->setMuted(m_muted);
        m_processUnit->setSideChainInUse(m_sideChainSource != nullptr);
    }
    return m_processUnit.get();
}

void ZYKChannel::connectSideBus(ZykOpBus* bus)
{
    m_sideChainSource = bus;
    if (m_processUnit)
        m_processUnit->setSideChainInUse(bus != nullptr);
}

void ZYKChannel::setInputBus(ZykOpBus* bus)
{
    if (!m_processUnit)
        return;
    ZykOpBus* former = m_processUnit->getInputOperator();
    if (former == bus)
        return;
    if (former)
        former->detachFromChannels();
    m_processUnit->setInputOperator(bus);
    m_inputBusValue.setValue(bus ? bus->getBusUID() : 0);
}

void ZYKChannel::setOutputBus(ZykOpBus* bus)
{
    if (!m_processUnit)
        return;
    m_processUnit->setOutputBus(bus);
    m_outputBusValue.setValue(bus ? bus->getBusUID() : 0);
}

ZykOpBus* ZYKChannel::getInputBus() const
{
    return m_processUnit ? m_processUnit->getInputOperator() : nullptr;
}

ZykOpBus* ZYKChannel::getOutputBus() const
{
    return m_processUnit ? m_processUnit->getOutputBus() : nullptr;
}

int32_t ZYKChannel::addSlot(int32_t folder)
{
    if (folder < 0 || folder >= kSlotFolderCount)
        return -1;
    auto& slots = m_slots[static_cast<size_t>(folder)];
    auto slot = Orvantide::IPtr<ASendSlot>::adopt(new ASendSlot);
    slot->getBusValue().setTarget(this, 0, false);
    slots.push_back(std::move(slot));
    return static_cast<int32_t>(slots.size()) - 1;
}

ASendSlot* ZYKChannel::getSlot(int32_t folder, int32_t slot) const
{
    return sendIndexOf(folder, slot) >= 0 ? m_slots[static_cast<size_t>(folder)][static_cast<size_t>(slot)].get()
                                          : nullptr;
}

void ZYKChannel::refreshSlotDestination(int32_t folder, int32_t slot)
{
    if (ASendSlot* entry = getSlot(folder, slot))
        entry->refreshDestination();
}

int32_t ZYKChannel::sendIndexOf(int32_t folder, int32_t slot) const
{
    if (folder < 0 || folder >= kSlotFolderCount || slot < 0 ||
        slot >= static_cast<int32_t>(m_slots[static_cast<size_t>(folder)].size()))
        return -1;
    int32_t index = slot;
    for (int32_t f = 0; f < folder; ++f)
        index += static_cast<int32_t>(m_slots[static_cast<size_t>(f)].size());
    return index;
}

bool ZYKChannel::routeSlot(int32_t folder, int32_t slot, ZykOpBus* bus, bool preFader)
{
    const int32_t send = sendIndexOf(folder, slot);
    if (send < 0 || !m_processUnit || !m_processUnit->setSend(send, bus, preFader))
        return false;
    ASendSlot* entry = getSlot(folder, slot);
    entry->setOutputPatcher(m_processUnit->getSendPatcher(send));
    entry->getBusValue().setValue(bus ? bus->getBusUID() : 0);
    return true;
}

UValue* ZYKChannel::findSlotValue(int32_t folder, const char* name)
{
    int32_t number = 0;
    char rest[16] = {};
    if (!name || std::sscanf(name, "slot%d:%15s", &number, rest) != 2 || std::strcmp(rest, "outputBus") != 0)
        return nullptr;
    return getSlotOutputBus(folder, number - 1);
}

int32_t ZYKChannel::getSlotCount(int32_t folder)
{
    return folder >= 0 && folder < kSlotFolderCount ? static_cast<int32_t>(m_slots[static_cast<size_t>(folder)].size())
                                                    : 0;
}

UValue* ZYKChannel::getSlotOutputBus(int32_t folder, int32_t slot)
{
    ASendSlot* entry = getSlot(folder, slot);
    return entry ? &entry->getBusValue() : nullptr;
}

UValue* ZYKChannel::getRoutingParameter(int32_t tag)
{
    switch (tag) {
    case kTagInputBus:
        return &m_inputBusValue;
    case kTagOutputBus:
        return &m_outputBusValue;
    default:
        return nullptr;
    }
}

UValue* ZYKChannel::getParameter(int32_t tag)
{
    if (UValue* value = getRoutingParameter(tag))
        return value;
    return PMixerChannel::getParameter(tag);
}

void ZYKChannel::update(CmObject* sender, int32_t message)
{
    // Naming a bus by number is the mixer's business; here only "none" is acted on.
    if (sender == &m_inputBusValue || sender == &m_outputBusValue) {
        if (static_cast<UValue*>(sender)->getValue() == 0) {
            if (sender == &m_inputBusValue)
                setInputBus(nullptr);
            else
                setOutputBus(nullptr);
        }
        return;
    }
    for (int32_t folder = 0; folder < kSlotFolderCount; ++folder) {
        auto& slots = m_slots[static_cast<size_t>(folder)];
        for (size_t slot = 0; slot < slots.size(); ++slot)
            if (sender == &slots[slot]->getBusValue()) {
                if (slots[slot]->getBusValue().getValue() == 0 && m_processUnit) {
                    const int32_t send = sendIndexOf(folder, static_cast<int32_t>(slot));
                    m_processUnit->setSend(send, nullptr, false);
                    slots[slot]->setOutputPatcher(m_processUnit->getSendPatcher(send));
                }
                return;
            }
    }
    PMixerChannel::update(sender, message);
}

Orvantide::tresult ZYKChannel::queryInterface(const Orvantide::TUID iid, void** obj)
{
    if (Orvantide::offerInterface(iid, obj, this, {{IMixerChannelInfo::iid, static_cast<IMixerChannelInfo*>(this)}}))
        return Orvantide::kResultOk;
    return PMixerChannel::queryInterface(iid, obj);
}

bool ZYKChannel::getInstrumentSlotFrozen(bool& frozen)
{
    frozen = false;
    return false;
}
