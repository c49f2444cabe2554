#include "transport/devices/tsyncdialog.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "foundation/message/fmessage.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/value/uvalue.h"
#include "platform/settings.h"
#include "studio/devices/pdevice.h"
#include "studio/devices/pdevicelist.h"
#include "transport/devices/transportdevice.h"
#include "transport/devices/tsyncdialogswitches.h"
#include "transport/time/ttime.h"
#include "transport/time/ttimedomain.h"
#include "transport/time/ttimevalue.h"

CM_CLASS_WITHOUT_RECORD(TSyncDialog)

namespace {

const char* const kSourceNames[] = {"None",           "MTC Reader",     "9-Pin Device 1",
                                    "9-Pin Device 2", "ZYK Multitrack", "ZYK System Link"};
const char* const kMachineNames[] = {"None", "MMC Master", "9-Pin Device 1", "9-Pin Device 2"};
const char* const kSourceValueNames[] = {"syncnone",  "syncmtc",  "sync9pin1",
                                         "sync9pin2", "synchova", "syncsyslink"};
const char* const kMachineValueNames[] = {"machnone", "machmidi", "mach9pin1", "mach9pin2"};
const char* const kSlaveValueNames[] = {"mcslavenone", "mcslavemidi", "mcslavekrestan", "mcslavetolvaner"};
const char* const kSlaveDevices[] = {"MIDI Machine Control Slave", "Krestan Slave", "Tolvaner Slave"};
const char* const kSyncDeviceNames[] = {"MTC Reader",
                                        "9-Pin Device 1",
                                        "9-Pin Device 2",
                                        "ZYK Multitrack",
                                        "ZYK System Link",
                                        "MMC Master",
                                        "MIDI Machine Control Slave",
                                        "MTC Generator",
                                        "MIDI Clock Generator"};

struct SwitchKey {
    const char* key;
    std::atomic<bool>* flag;
};
const SwitchKey kSwitchKeys[] = {{"MTC follows Song", &TSyncDialogSwitches::mtcFollowsSong},
                                 {"MCL follows Song", &TSyncDialogSwitches::mclFollowsSong},
                                 {"Use MIDI Clock Start Always", &TSyncDialogSwitches::midiClockStartAlways},
                                 {"MCL in Stop", &TSyncDialogSwitches::mclInStop}};

struct MachineFlag {
    const char* key;
    int32_t bit;
};
const MachineFlag kMachineFlags[] = {{"machallowcycle", TransportDevice::kMachineAllowCycle},
                                     {"machfollowsjog", TransportDevice::kMachineFollowsJog},
                                     {"machfollowsmouse", TransportDevice::kMachineFollowsMouse},
                                     {"machsendstill", TransportDevice::kMachineSendStill},
                                     {"machsendshuttle", TransportDevice::kMachineSendShuttle}};

std::atomic<bool>* switchOf(const char* key)
{
    for (const SwitchKey& s : kSwitchKeys)
        if (std::string(s.key) == key)
            return s.flag;
    return nullptr;
}

std::string section()
{
    return TransportDevice::settingsSection();
}

bool storedNumber(platform::Settings& settings, const char* key, uint32_t& number)
{
    return settings.getNumber(section(), key, number);
}

std::string storedText(platform::Settings& settings, const char* key)
{
    std::string text;
    (void)settings.getText(section(), key, text);
    return text;
}

int32_t indexOf(const char* const* names, int32_t count, const std::string& text)
{
    for (int32_t i = 1; i < count; ++i)
        if (text == names[i])
            return i;
    return 0;
}

} // namespace

TSyncDialog::TSyncDialog(TransportDevice* device, platform::Settings* settings)
    : m_device(device), m_settings(settings)
{
    if (!haveSection())
        return;
    collectSyncDevices(m_syncDevices);
    m_snapshot = Orvantide::IPtr<FAttributes>::adopt(new FAttributes);
    takeSnapshot(*m_snapshot);
    m_sourceTag = kSourceNone + indexOf(kSourceNames, 6, storedText(*m_settings, "TimecodeSource"));
    m_machineTag = kMachineNone + indexOf(kMachineNames, 4, storedText(*m_settings, "MachineControl"));
    m_slaveTag = storedText(*m_settings, "MachineSlave") == "MIDI" ? kSlaveMidi : kSlaveNone;
    buildValues();
}

TSyncDialog::~TSyncDialog()
{
    // Cancel and the close box: whatever changed while the dialog was open goes back.
    if (m_snapshot && !m_applied)
        restoreSnapshot(*m_snapshot);
    m_snapshot = {};
}

Orvantide::IPtr<TSyncDialog> TSyncDialog::createSyncDialog()
{
    return Orvantide::IPtr<TSyncDialog>::adopt(
        new TSyncDialog(TransportDevice::instance(), &platform::Settings::user()));
}

void TSyncDialog::declareDefaults(platform::Settings& settings)
{
    const std::string key = section();
    const std::pair<const char*, uint32_t> numbers[] = {
        {"DropOutFrames", 10},   {"LockFrames", 8},       {"InhibitMilliseconds", 500},
        {"MTC follows Song", 0}, {"MCL follows Song", 0}, {"Use MIDI Clock Start Always", 0},
        {"MCL in Stop", 0}};
    for (const auto& [name, value] : numbers) {
        uint32_t stored = 0;
        if (!settings.getNumber(key, name, stored))
            (void)settings.setNumber(key, name, value);
    }
    for (const char* name : {"TimecodeSource", "MachineControl"}) {
        std::string stored;
        if (!settings.getText(key, name, stored))
            (void)settings.setText(key, name, "None");
    }
    for (const SwitchKey& s : kSwitchKeys) {
        uint32_t stored = 0;
        s.flag->store(settings.getNumber(key, s.key, stored) && stored != 0);
    }
}

double TSyncDialog::readTimecodeOffset(platform::Settings& settings)
{
    std::string text;
    if (!settings.getText(section(), "MtcTimecodeOffset", text) || text.empty())
        return 0.0;
    char* end = nullptr;
    const double seconds = std::strtod(text.c_str(), &end);
    return end && *end == '\0' && std::isfinite(seconds) ? seconds : 0.0;
}

const char* TSyncDialog::sourceName(int32_t tag)
{
    return tag >= kSourceNone && tag <= kSourceLast ? kSourceNames[tag - kSourceNone] : "None";
}

const char* TSyncDialog::machineName(int32_t tag)
{
    return tag >= kMachineNone && tag <= kMachineLast ? kMachineNames[tag - kMachineNone] : "None";
}

const char* TSyncDialog::slaveName(int32_t tag)
{
    // The other slaves are activated, but only the MIDI slave is remembered.
    return tag == kSlaveMidi ? "MIDI" : "None";
}

void TSyncDialog::buildValues()
{
    for (int32_t tag = kSourceNone; tag <= kSourceLast; ++tag)
        addBoolValue(this, tag, kSourceValueNames[tag - kSourceNone])->setValue(tag == m_sourceTag ? 1 : 0);
    addIntValue(0, 100, this, kTagSourceIndex, "synctype")->setValue(m_sourceTag - kSourceNone);
    for (int32_t tag = kMachineNone; tag <= kMachineLast; ++tag)
        addBoolValue(this, tag, kMachineValueNames[tag - kMachineNone])
            ->setValue(tag == m_machineTag ? 1 : 0);
    addIntValue(0, 100, this, kTagMachineIndex, "machtype")->setValue(m_machineTag - kMachineNone);
    addBoolValue(this, kTagMachineSimple, "machsimple")->setValue(m_machineTag == kMachineMidi ? 1 : 0);
    addBoolValue(this, kTagSlaveSimple, "slavesimple")->setValue(m_slaveTag == kSlaveMidi ? 1 : 0);
    for (int32_t tag = kSlaveNone; tag <= kSlaveLast; ++tag)
        addBoolValue(this, tag, kSlaveValueNames[tag - kSlaveNone])->setValue(tag == m_slaveTag ? 1 : 0);
    addIntValue(0, 100, this, kTagSlaveIndex, "slavetype")->setValue(m_slaveTag - kSlaveNone);

    const int32_t flags = m_device
                              ? m_device->getMachineFlags()
                              : TransportDevice::kMachineFollowsJog | TransportDevice::kMachineFollowsMouse;
    const std::pair<int32_t, int32_t> flagValues[] = {
        {kTagAllowCycle, TransportDevice::kMachineAllowCycle},
        {kTagFollowsJog, TransportDevice::kMachineFollowsJog},
        {kTagFollowsMouse, TransportDevice::kMachineFollowsMouse},
        {kTagSendStill, TransportDevice::kMachineSendStill},
        {kTagSendShuttle, TransportDevice::kMachineSendShuttle}};
    for (const auto& [tag, bit] : flagValues) {
        const char* name = "";
        for (const MachineFlag& f : kMachineFlags)
            if (f.bit == bit)
                name = f.key;
        addBoolValue(this, tag, name)->setValue((flags & bit) ? 1 : 0);
    }
    // The ranges clamp what a damaged store or the device hands in.
    addIntValue(0, 100, this, kTagLockFrames, "synclockframes")
        ->setValue(m_device ? m_device->getLockFrames() : 3);
    addIntValue(3, 1000, this, kTagDropOutFrames, "syncdropoutframes")
        ->setValue(m_device ? m_device->getDropOutFrames() : 10);
    addIntValue(0, 2000, this, kTagInhibit, "syncinhibitmsecs")
        ->setValue(m_device ? m_device->getInhibitMilliseconds() : 500);

    auto* offset = new TTimeValue(TTime(gSecondsDomain, readTimecodeOffset(*m_settings)), true);
    addValue(offset, this, kTagOffset, "MtcTimecodeOffset");
    uint32_t number = 0;
    const std::pair<int32_t, const char*> switches[] = {{kTagMtcFollows, "mtcfollows"},
                                                        {kTagMclFollows, "mclfollows"},
                                                        {kTagMclAlwaysStart, "mclalwaysstart"},
                                                        {kTagMclInStop, "mclinstopmode"}};
    const char* const keys[] = {"MTC follows Song", "MCL follows Song", "Use MIDI Clock Start Always",
                                "MCL in Stop"};
    for (size_t i = 0; i < 4; ++i)
        addBoolValue(this, switches[i].first, switches[i].second)
            ->setValue(storedNumber(*m_settings, keys[i], number) && number != 0 ? 1 : 0);
    addBoolValue(this, kTagStart, "syncDialogStart");
    addBoolValue(this, kTagSyncActive, "syncDialogSyncActive")
        ->setValue(m_device && m_device->getTransportInterface()->isSyncActive() ? 1 : 0);
    addBoolValue(this, kTagOk, "ok");
    addBoolValue(this, kTagCancel, "cancel");
}

void TSyncDialog::collectSyncDevices(std::vector<PDevice*>& list) const
{
    for (const char* name : kSyncDeviceNames)
        if (PDevice* device = findDevice(name))
            list.push_back(device);
}

PDevice* TSyncDialog::findDevice(const char* name) const
{
    PDeviceList* devices = PDeviceList::current();
    if (!devices)
        return nullptr;
    for (int32_t i = 0; i < devices->countDevices(); ++i) {
        PDevice* device = devices->getDeviceAt(i);
        if (device && device->getName() == name)
            return device;
    }
    return nullptr;
}

void TSyncDialog::tellDevice(const char* deviceName, const char* message) const
{
    if (PDevice* device = findDevice(deviceName)) {
        FMessage m(message);
        (void)device->notify(m);
    }
}

void TSyncDialog::deactivateSlaves() const
{
    for (const char* name : kSlaveDevices)
        tellDevice(name, "MmcSlaveDeactivate");
}

void TSyncDialog::setChoiceIndex(int32_t tag, int32_t index)
{
    if (UValue* value = findValueByTag(tag)) {
        value->setValue(index);
        value->changed(UValue::kMessageChanged);
    }
}

void TSyncDialog::storeSwitch(const char* key, bool on)
{
    if (!haveSection())
        return;
    (void)m_settings->setNumber(section(), key, on ? 1u : 0u);
    if (std::atomic<bool>* flag = switchOf(key))
        flag->store(on);
}

void TSyncDialog::setTransportValue(const char* name, int32_t state)
{
    if (!m_device)
        return;
    if (UValue* value = m_device->findValue(name))
        value->setValueAndSend(state);
}

bool TSyncDialog::checkCondition(const char* name)
{
    const std::string n = name ? name : "";
    if (n == "MMC_NONE")
        return true;
    if (n == "MMC_SLAVE" || n == "NINE_PIN" || n == "KRESTAN" || n == "TOLVANER" || n == "showProjectColumn")
        return false;
    // The project's setup controller comes with the arrangement's setup; without one, nothing holds.
    return false;
}

void TSyncDialog::update(CmObject* sender, int32_t message)
{
    (void)message;
    if (m_reacting || !sender || !sender->isA("UValue"))
        return;
    auto* value = static_cast<UValue*>(sender);
    const int32_t tag = value->getTag();
    const bool on = value->getValue() != 0;
    m_reacting = true;
    if (tag == kTagOk) {
        if (on)
            accept();
    } else if (tag == kTagCancel) {
        // Closing: the snapshot goes back when the dialog is destroyed.
    } else if (tag >= kSourceNone && tag <= 1007) {
        m_sourceTag = tag;
        setChoiceIndex(kTagSourceIndex, tag - kSourceNone);
        setTimecodeSource(sourceName(tag));
    } else if (tag >= kMachineNone && tag <= 1013) {
        m_machineTag = tag;
        setChoiceIndex(kTagMachineIndex, tag - kMachineNone);
        setMachineControl(machineName(tag));
    } else if (tag >= kSlaveNone && tag <= kSlaveLast) {
        m_slaveTag = tag;
        setChoiceIndex(kTagSlaveIndex, tag - kSlaveNone);
        deactivateSlaves();
        if (tag != kSlaveNone)
            tellDevice(kSlaveDevices[tag - kSlaveMidi], "MmcSlaveActivate");
        setMachineSlave(slaveName(m_slaveTag));
    } else if (tag == kTagSlaveSimple) {
        m_slaveTag = on ? kSlaveMidi : kSlaveNone;
        setChoiceIndex(kTagSlaveIndex, on ? 1 : 0);
        tellDevice(kSlaveDevices[0], "MmcSlaveDeactivate");
        if (on)
            tellDevice(kSlaveDevices[0], "MmcSlaveActivate");
        setMachineSlave(slaveName(m_slaveTag));
    } else if (tag == kTagMachineSimple) {
        m_machineTag = on ? kMachineMidi : kMachineNone;
        setChoiceIndex(kTagMachineIndex, on ? 1 : 0);
        setMachineControl(machineName(m_machineTag));
    } else if (tag == kTagLockFrames || tag == kTagDropOutFrames || tag == kTagInhibit) {
        if (m_device) {
            const int32_t v = value->getValue();
            if (tag == kTagLockFrames)
                m_device->setLockFrames(v);
            else if (tag == kTagDropOutFrames)
                m_device->setDropOutFrames(v);
            else
                m_device->setInhibitMilliseconds(v);
        }
    } else if (tag == kTagOffset) {
        if (haveSection()) {
            const double seconds = static_cast<TTimeValue*>(value)->getTime().getSeconds();
            if (std::isfinite(seconds)) {
                char text[40];
                std::snprintf(text, sizeof text, "%.17g", seconds);
                (void)m_settings->setText(section(), "MtcTimecodeOffset", text);
            }
        }
    } else if (tag == kTagMtcFollows) {
        storeSwitch("MTC follows Song", on);
    } else if (tag == kTagMclAlwaysStart) {
        storeSwitch("Use MIDI Clock Start Always", on);
    } else if (tag == kTagMclFollows) {
        storeSwitch("MCL follows Song", on);
    } else if (tag == kTagMclInStop) {
        storeSwitch("MCL in Stop", on);
    } else if (tag == kTagStart) {
        if (on) {
            apply();
            setTransportValue("start", 1);
        }
    } else if (tag == kTagSyncActive) {
        apply();
        setTransportValue("syncActive", on ? 1 : 0);
    } else if (tag == kTagFollowsMouse) {
        if (m_device)
            m_device->setMachineFollowsMouse(on);
    } else if (tag == kTagFollowsJog || tag == kTagSendShuttle || tag == kTagSendStill) {
        if (m_device) {
            if (tag == kTagFollowsJog)
                m_device->setMachineFollowsJog(on);
            else if (tag == kTagSendShuttle)
                m_device->setMachineSendShuttle(on);
            else
                m_device->setMachineSendStill(on);
        }
    } else if (tag == kTagAllowCycle) {
        if (m_device) {
            m_device->setMachineAllowCycle(on);
            (void)m_device->reapplyCycle();
        }
    }
    m_reacting = false;
}

void TSyncDialog::setTimecodeSource(const char* name)
{
    if (!haveSection())
        return;
    const bool wasOn = m_device && m_device->getTransportInterface()->isSyncActive();
    if (m_device)
        m_device->setSyncActive(false);
    (void)m_settings->setText(section(), "TimecodeSource", name ? name : "None");
    if (m_device) {
        (void)m_device->readSyncSources();
        if (wasOn)
            m_device->setSyncActive(true);
    }
}

void TSyncDialog::setMachineControl(const char* name)
{
    if (!haveSection())
        return;
    const bool wasOn = m_device && m_device->getTransportInterface()->isSyncActive();
    if (m_device)
        m_device->setSyncActive(false);
    (void)m_settings->setText(section(), "MachineControl", name ? name : "None");
    storeSwitch("MCL in Stop", getIntValue(kTagMclInStop) != 0);
    storeSwitch("MTC follows Song", getIntValue(kTagMtcFollows) != 0);
    storeSwitch("MCL follows Song", getIntValue(kTagMclFollows) != 0);
    if (m_device && wasOn)
        m_device->setSyncActive(true);
}

void TSyncDialog::setMachineSlave(const char* name)
{
    if (haveSection())
        (void)m_settings->setText(section(), "MachineSlave", name ? name : "None");
}

void TSyncDialog::apply()
{
    if (!haveSection())
        return;
    const std::pair<const char*, int32_t> numbers[] = {{"DropOutFrames", getIntValue(kTagDropOutFrames)},
                                                       {"LockFrames", getIntValue(kTagLockFrames)},
                                                       {"InhibitMilliseconds", getIntValue(kTagInhibit)}};
    for (const auto& [name, value] : numbers)
        (void)m_settings->setNumber(section(), name, static_cast<uint32_t>(value));
    if (m_device) {
        m_device->storeMachineFlags();
        (void)m_device->reconnectSync();
    }
}

void TSyncDialog::accept()
{
    m_applied = true;
    apply();
}

void TSyncDialog::takeSnapshot(FAttributes& archive)
{
    if (haveSection()) {
        uint32_t number = 0;
        for (const SwitchKey& s : kSwitchKeys)
            if (storedNumber(*m_settings, s.key, number))
                archive.setInt64(s.key, number);
        if (m_device) {
            archive.setInt64("LockFrames", m_device->getLockFrames());
            archive.setInt64("DropOutFrames", m_device->getDropOutFrames());
            archive.setInt64("InhibitMilliseconds", m_device->getInhibitMilliseconds());
        }
        for (const char* key : {"TimecodeSource", "MachineControl", "MachineSlave"})
            archive.setText(key, storedText(*m_settings, key).c_str());
        archive.setDouble("MtcTimecodeOffset", readTimecodeOffset(*m_settings));
        if (m_device)
            for (const MachineFlag& f : kMachineFlags)
                archive.setInt64(f.key, (m_device->getMachineFlags() & f.bit) ? 1 : 0);
    }
    for (PDevice* device : m_syncDevices) {
        auto settings = Orvantide::IPtr<FAttributes>::adopt(new FAttributes);
        (void)device->storeAttributes(*settings);
        archive.addToSubList(device->getName().getText(), settings);
    }
}

void TSyncDialog::restoreSnapshot(FAttributes& archive)
{
    if (haveSection()) {
        int64_t number = 0;
        for (const SwitchKey& s : kSwitchKeys)
            if (archive.getInt64(s.key, number))
                storeSwitch(s.key, number != 0);
        const std::pair<const char*, void (TransportDevice::*)(int32_t)> counts[] = {
            {"LockFrames", &TransportDevice::setLockFrames},
            {"DropOutFrames", &TransportDevice::setDropOutFrames},
            {"InhibitMilliseconds", &TransportDevice::setInhibitMilliseconds}};
        for (const auto& [key, setter] : counts)
            if (archive.getInt64(key, number)) {
                if (m_device)
                    (m_device->*setter)(static_cast<int32_t>(number));
                (void)m_settings->setNumber(section(), key, static_cast<uint32_t>(number));
            }
        for (const char* key : {"TimecodeSource", "MachineControl"})
            if (const char* text = archive.getText(key))
                (void)m_settings->setText(section(), key, text);
        if (const char* slave = archive.getText("MachineSlave")) {
            (void)m_settings->setText(section(), "MachineSlave", slave);
            deactivateSlaves();
            const std::string s = slave;
            if (s == "MIDI")
                tellDevice(kSlaveDevices[0], "MmcSlaveActivate");
            else if (s == kSlaveDevices[1] || s == kSlaveDevices[2])
                tellDevice(s.c_str(), "MmcSlaveActivate");
        }
        double offset = 0.0;
        if (archive.getDouble("MtcTimecodeOffset", offset)) {
            char text[40];
            std::snprintf(text, sizeof text, "%.17g", offset);
            (void)m_settings->setText(section(), "MtcTimecodeOffset", text);
        }
        if (m_device)
            for (const MachineFlag& f : kMachineFlags)
                if (archive.getInt64(f.key, number)) {
                    const bool on = number != 0;
                    switch (f.bit) {
                    case TransportDevice::kMachineAllowCycle:
                        m_device->setMachineAllowCycle(on);
                        break;
                    case TransportDevice::kMachineFollowsJog:
                        m_device->setMachineFollowsJog(on);
                        break;
                    case TransportDevice::kMachineFollowsMouse:
                        m_device->setMachineFollowsMouse(on);
                        break;
                    case TransportDevice::kMachineSendStill:
                        m_device->setMachineSendStill(on);
                        break;
                    default:
                        m_device->setMachineSendShuttle(on);
                        break;
                    }
                }
    }
    archive.rewindLists();
    for (PDevice* device : m_syncDevices) {
        Orvantide::IPtr<CmObject> entry = archive.getNextFromSubList(device->getName().getText());
        if (entry && entry->isA("FAttributes"))
            (void)device->restoreAttributes(*static_cast<FAttributes*>(entry.get()));
    }
    for (PDevice* device : m_syncDevices)
        (void)device->restart();
    if (m_device)
        (void)m_device->reconnectSync();
}
