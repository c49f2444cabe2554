#include "studio/engine/wexil/pwexilmanager.h"

#include "foundation/object/cmclassinfo.h"

#include <cmath>
#include <cstring>
#include <string>

#include "foundation/archive/fobjectarchivebase.h"
#include "foundation/component/fcomponentregistry.h"
#include "foundation/stream/fstream.h"
#include "foundation/message/fmessage.h"
#include "foundation/message/imessageaccess.h"
#include "foundation/object/cminterfaces.h"
#include "foundation/settings/fdefaultpool.h"
#include "foundation/settings/fdefaults.h"
#include "foundation/startup/finitializer.h"
#include "studio/engine/wexil/pwexildevice.h"
#include "studio/engine/wexil/wexildriver.h"
#include "studio/engine/wexil/wexildriverhost.h"
#include "studio/studio/istudiohost.h"
#include "studio/studio/pstudio.h"

CM_REGISTER_CLASS(PWexilManager, 0)

namespace {

PWexilManager* g_wexilManager = nullptr;
bool g_wexilManagerInStudio = false; // the studio holds the reference then
IWexilUnpluggedDialog* g_wexilUnpluggedDialog = nullptr;
Orvantide::IPtr<CmObject> g_wexilComponent;

bool wexilEqual(const char* a, const char* b)
{
    return std::strcmp(a ? a : "", b ? b : "") == 0;
}

bool wexilInitialise()
{
    return PWexilManager::createInstance();
}

FInitializer s_wexilManagerInitializer(&wexilInitialise, "PWexilManager");

} // namespace

PWexilManager::PWexilManager() : PWexilManager(nullptr) {}

PWexilManager::PWexilManager(Orvantide::Wexil::IDriverManager* driverManager)
    : PDevice("Wexil Manager", "ZYK Audio System"), m_driverManager(driverManager)
{
    setFlags(getFlags() | 0x20);
    if (m_driverManager) {
        m_driverManager->addRef();
        (void)m_driverManager->setMessageReceiver(this);
        (void)m_driverManager->initialize(nullptr);
    }
}

PWexilManager::~PWexilManager()
{
    while (countChildren() > 0) {
        auto* device = dynamic_cast<PWexilDevice*>(getChild(0));
        if (device)
            device->disconnectAllPorts();
        if (!device || !removeDevice(device)) {
            // A driver that refuses to close keeps its device open in the host; the node goes all
            // the same, so that destruction ends. terminate closes what is left.
            FNode* child = getChild(0);
            if (device)
                device->detachPorts();
            if (removeChild(child) && child)
                child->release();
        }
    }
    if (m_driverManager) {
        (void)m_driverManager->setMessageReceiver(nullptr);
        (void)m_driverManager->terminate();
        m_driverManager->release();
        m_driverManager = nullptr;
    }
    if (g_wexilManager == this)
        g_wexilManager = nullptr;
}

PWexilManager* PWexilManager::instance()
{
    return g_wexilManager;
}

bool PWexilManager::createInstance()
{
    if (g_wexilManager)
        return true;
    studioHost().showStartupStatus("WEXIL");
    WexilDriverHost::registerComponent(FComponentRegistry::global());
    Orvantide::Wexil::IDriverManager* driverManager = nullptr;
    g_wexilComponent = FComponentRegistry::global().createInstance(nullptr, "Wexil", "Device Manager");
    if (g_wexilComponent &&
        g_wexilComponent->queryInterface(Orvantide::Wexil::IDriverManager::iid,
                                         reinterpret_cast<void**>(&driverManager)) != Orvantide::kResultOk)
        driverManager = nullptr;
    g_wexilManager = new PWexilManager(driverManager);
    if (driverManager)
        driverManager->release();
    // Never part of the stored studio setup (node flag 0x80); the studio activates it.
    PStudio* studio = PStudio::getStudio();
    g_wexilManagerInStudio = studio && studio->addDevice(g_wexilManager, 0x80);
    return true;
}

void PWexilManager::destroyInstance()
{
    if (PWexilManager* manager = g_wexilManager) {
        g_wexilManager = nullptr;
        if (!g_wexilManagerInStudio)
            manager->release();
    }
    g_wexilManagerInStudio = false;
    g_wexilComponent = nullptr;
}

void PWexilManager::setUnpluggedDialog(IWexilUnpluggedDialog* dialog)
{
    g_wexilUnpluggedDialog = dialog;
}

Orvantide::tresult PWexilManager::queryInterface(const Orvantide::TUID iid, void** obj)
{
    if (obj && Orvantide::sameIid(iid, Orvantide::Wexil::IDriverManager::iid)) {
        *obj = nullptr;
        if (!m_driverManager)
            return Orvantide::kNoInterface;
        m_driverManager->addRef();
        *obj = m_driverManager;
        return Orvantide::kResultOk;
    }
    if (Orvantide::offerInterface(iid, obj, static_cast<CmObject*>(this),
                                  {{Orvantide::IMessageReceiver::iid, static_cast<Orvantide::IMessageReceiver*>(this)}}))
        return Orvantide::kResultOk;
    return PDevice::queryInterface(iid, obj);
}

int32_t PWexilManager::getDriverCount()
{
    return m_driverManager ? m_driverManager->getDriverCount() : 0;
}

const char* PWexilManager::getDriverName(int32_t index)
{
    return m_driverManager ? m_driverManager->getDriverName(index) : nullptr;
}

bool PWexilManager::isDriverName(const char* name)
{
    if (!name || !*name)
        return false;
    for (int32_t i = 0; i < getDriverCount(); ++i)
        if (wexilEqual(getDriverName(i), name))
            return true;
    return false;
}

PDevice* PWexilManager::getDevice(int32_t index)
{
    if (index < 0 || index >= countChildren())
        return nullptr;
    return dynamic_cast<PDevice*>(getChild(index));
}

PDevice* PWexilManager::findDevice(const char* name)
{
    if (!name)
        return nullptr;
    for (int32_t i = 0; i < countChildren(); ++i) {
        auto* device = dynamic_cast<PDevice*>(getChild(i));
        if (device && wexilEqual(device->getName().getText(), name))
            return device;
    }
    return nullptr;
}

PWexilDevice* PWexilManager::findDeviceFor(Orvantide::Wexil::IDriverDevice* driverDevice)
{
    for (int32_t i = 0; i < countChildren(); ++i) {
        auto* device = dynamic_cast<PWexilDevice*>(getChild(i));
        if (device && driverDevice && device->getDriverDevice() == driverDevice)
            return device;
    }
    return nullptr;
}

PWexilDevice* PWexilManager::selectDevice(const char* name, bool replaceCurrent, std::string* error)
{
    if (!m_driverManager)
        return nullptr;
    const double oldRate = getSampleRate();
    PWexilDevice* current = replaceCurrent && countChildren() > 0 ? dynamic_cast<PWexilDevice*>(getChild(0)) : nullptr;
    Orvantide::Wexil::IDriverDevice* closed = nullptr;
    if (current && current->getDriverDevice()) {
        if (name && wexilEqual(current->getName().getText(), name))
            return current;
        if (!name && wexilEqual(current->getName().getText(), "null"))
            return current;
        current->storeGlobalSettings();
        // The ports let go of the driver's channels before the host frees them.
        current->detachPorts();
        if (m_driverManager->closeDevice(current->getDriverDevice()) != Orvantide::kResultOk) {
            current->syncPorts();
            if (m_started)
                startDriver();
            return nullptr;
        }
        closed = current->getDriverDevice();
        current->setDriverDevice(nullptr);
    }
    PWexilDevice* result = nullptr;
    if (name) {
        std::string reason;
        Orvantide::Wexil::IDriverDevice* opened = m_driverManager->openDevice(name, &reason);
        if (!opened) {
            if (error)
                *error = reason;
            if (closed && current) {
                if (Orvantide::Wexil::IDriverDevice* back =
                        m_driverManager->openDevice(current->getName().getText(), nullptr)) {
                    current->setDriverDevice(back);
                    current->syncPorts();
                }
                if (m_started)
                    startDriver();
            }
            return nullptr;
        }
        result = new PWexilDevice(name, opened);
        if (current) {
            result->takeOverConnections(*current);
            removeDevice(current);
        }
        insertChild(result, 0);
    } else if (current) {
        current->parkConnections();
        removeDevice(current);
    }
    if (current && getSampleRate() != oldRate)
        setSampleRate(oldRate, m_rateFactor);
    updateDriverConfiguration();
    notifyMonitoringChanged();
    if (m_started) {
        notifyBlockSizeChanged();
        startDriver();
    }
    return result;
}

void PWexilManager::restoreSelectedDevice()
{
    if (!m_driverManager || m_driverManager->getOpenDeviceCount() > 0 || getDriverCount() <= 0)
        return;
    std::string wanted;
    FDefaultPool& pool = FDefaultPool::global();
    if (FDefaults* set = pool.getDefaults("WEXIL", 0, false)) {
        const char* text = set->getString("DeviceName");
        wanted = text ? text : "";
    } else if (FDefaults* older = pool.getDefaults("ZYK Multitrack", 0, false)) {
        const char* text = older->getString("HovaDriver");
        wanted = text ? text : "";
        older->remove("HovaDriver");
        older->remove("AudioPriority");
    }
    if (wanted == "null")
        return;
    const std::string first = getDriverName(0) ? getDriverName(0) : "";
    if (!isDriverName(wanted.c_str()))
        wanted = first;
    if (!selectDevice(wanted.c_str(), true, nullptr) && wanted != first)
        (void)selectDevice(first.c_str(), true, nullptr);
}

bool PWexilManager::removeDevice(PWexilDevice* device)
{
    if (!device || indexOfChild(device) < 0)
        return false;
    if (device->getDriverDevice() && m_driverManager) {
        device->detachPorts();
        if (m_driverManager->closeDevice(device->getDriverDevice()) != Orvantide::kResultOk) {
            device->syncPorts();
            return false;
        }
    }
    device->setDriverDevice(nullptr);
    if (removeChild(device))
        device->release();
    return true;
}

void PWexilManager::removeAllDevices()
{
    stopDriver(1);
    while (countChildren() > 0) {
        auto* device = dynamic_cast<PWexilDevice*>(getChild(0));
        if (device && removeDevice(device))
            continue;
        // A driver that refuses to close (or a child of another kind) must not hold this loop: the
        // device is detached and dropped; its driver device stays with the host until terminate.
        FNode* child = getChild(0);
        if (device) {
            device->detachPorts();
            device->setDriverDevice(nullptr);
        }
        if (removeChild(child) && child)
            child->release();
    }
}

bool PWexilManager::reopenDevices(int32_t index)
{
    if (!m_driverManager)
        return false;
    bool opened = false;
    for (int32_t i = 0; i < countChildren(); ++i) {
        if (index >= 0 && i != index)
            continue;
        auto* device = dynamic_cast<PWexilDevice*>(getChild(i));
        if (!device || device->getDriverDevice())
            continue;
        if (Orvantide::Wexil::IDriverDevice* driverDevice =
                m_driverManager->openDevice(device->getName().getText(), nullptr)) {
            device->setDriverDevice(driverDevice);
            device->syncPorts();
            opened = true;
        }
        device->restoreSettings();
    }
    if (!opened)
        return false;
    updateDriverConfiguration();
    notifyMonitoringChanged();
    if (m_started) {
        notifyBlockSizeChanged();
        startDriver();
    }
    return true;
}

void PWexilManager::handleDeviceRemoved(PWexilDevice* device)
{
    if (!m_driverManager || !device)
        return;
    // The dead device is closed at once: the host opens one device at a time, and the dialog's
    // answer (a retry or another driver) opens the next.
    Orvantide::Wexil::IDriverDevice* gone = device->getDriverDevice();
    device->detachPorts();
    device->setDriverDevice(nullptr);
    if (gone)
        (void)m_driverManager->closeDevice(gone);
    notifyBlockSizeChanged();
    const int32_t index = indexOfChild(device);
    device->addRef(); // the device may be replaced while the dialog runs
    std::string chosen;
    while (!device->getDriverDevice() && g_wexilUnpluggedDialog && indexOfChild(device) >= 0 &&
           g_wexilUnpluggedDialog->run(*device, index, chosen)) {
        if (device->getDriverDevice())
            break;
        if (!wexilEqual(chosen.c_str(), device->getName().getText())) {
            (void)selectDevice(chosen.empty() ? nullptr : chosen.c_str(), true, nullptr);
            break;
        }
        if (reopenDevices(index))
            break;
    }
    device->release();
}

int32_t PWexilManager::idle()
{
    auto* driverHost = dynamic_cast<WexilDriverHost*>(m_driverManager);
    if (!driverHost || m_inIdle)
        return 0;
    m_inIdle = true;
    addRef(); // a notice may end in the manager's release
    const int32_t delivered = driverHost->idle();
    m_inIdle = false;
    release();
    return delivered;
}

bool PWexilManager::startDriver()
{
    if (!m_driverManager || m_driverManager->isRunning())
        return false;
    return m_driverManager->start() == Orvantide::kResultOk;
}

bool PWexilManager::stopDriver(int32_t flag)
{
    if (!m_driverManager || !m_driverManager->isRunning())
        return false;
    return m_driverManager->stop(flag) == Orvantide::kResultOk;
}

bool PWexilManager::isDriverRunning()
{
    return m_driverManager && m_driverManager->isRunning();
}

void PWexilManager::setProcessor(Orvantide::Wexil::IProcessor* processor)
{
    if (m_driverManager)
        (void)m_driverManager->setProcessor(processor);
}

void PWexilManager::updateDriverConfiguration()
{
    if (m_driverManager)
        (void)m_driverManager->applyConfiguration();
}

double PWexilManager::getSampleRate()
{
    const double rate = m_driverManager ? m_driverManager->getSampleRate() : 0.0;
    return rate > 0.0 && std::isfinite(rate) ? rate : 44100.0;
}

bool PWexilManager::setSampleRate(double rate, double factor)
{
    m_rateFactor = factor;
    return m_driverManager && m_driverManager->setSampleRate(rate) == Orvantide::kResultOk;
}

int32_t PWexilManager::getBlockSize()
{
    return m_driverManager ? m_driverManager->getBlockSize() : Orvantide::Wexil::kDefaultBlockSize;
}

int32_t PWexilManager::getProcessLevel()
{
    return m_driverManager ? m_driverManager->getProcessLevel() : 0;
}

bool PWexilManager::setProcessLevel(int32_t level)
{
    return m_driverManager && m_driverManager->setProcessLevel(level) == Orvantide::kResultOk;
}

bool PWexilManager::isSampleRateSupported(double rate)
{
    if (!m_driverManager)
        return rate == getEffectiveSampleRate();
    return m_driverManager->isSampleRateSupported(rate);
}

void PWexilManager::setDriverThreadProcessor(int32_t processor)
{
    if (m_driverManager)
        (void)m_driverManager->setCallbackProcessor(processor);
}

double PWexilManager::getDriverTime()
{
    int64_t nanoseconds = 0;
    if (!m_driverManager || m_driverManager->getTime(&nanoseconds) != Orvantide::kResultOk)
        return 0.0;
    return static_cast<double>(nanoseconds) * 1e-9;
}

void PWexilManager::releaseHardware(bool release)
{
    if (m_driverManager)
        m_driverManager->releaseHardware(release);
    notifyMonitoringChanged();
}

bool PWexilManager::isDirectMonitorOn()
{
    if (!m_driverManager || m_driverManager->getOpenDeviceCount() <= 0)
        return false;
    Orvantide::Wexil::IDriverDevice* device = m_driverManager->getOpenDevice(0);
    return device && device->isDirectMonitorOn();
}

bool PWexilManager::readObject(FObjectArchiveBase& archive)
{
    FStream* stream = archive.getStream();
    int32_t version = 0;
    int32_t size = 0;
    int32_t ignored = 0;
    if (!stream || !stream->readInt32(version) || version < 2) {
        archive.setError(FObjectArchiveBase::kRecordError);
        return false;
    }
    const int64_t start = stream->tell();
    const int64_t left = archive.getBytesLeft();
    if (!stream->readInt32(size) || size < 8 || (left >= 0 && size > left) || !stream->readInt32(ignored)) {
        archive.setError(FObjectArchiveBase::kRecordError);
        return false;
    }
    return stream->seek(start + size, FStream::kSeekSet) >= 0;
}

void PWexilManager::notifyMonitoringChanged()
{
    if (m_listener) {
        FMessage message("Update Monitoring Activation");
        (void)m_listener->notify(message);
    }
}

void PWexilManager::notifyBlockSizeChanged()
{
    if (m_listener) {
        FMessage message("blockSizeChanged");
        (void)m_listener->notify(message);
    }
}

bool PWexilManager::activate()
{
    if (!m_driverManager)
        return false;
    restoreSelectedDevice();
    startDriver();
    m_started = 1;
    return true;
}

bool PWexilManager::deactivate()
{
    m_started = 0;
    removeAllDevices();
    return true;
}

bool PWexilManager::restart()
{
    for (int32_t i = 0; i < countChildren(); ++i)
        if (auto* device = dynamic_cast<PDevice*>(getChild(i)))
            (void)device->restart();
    if (m_started)
        startDriver();
    return true;
}

void PWexilManager::storeGlobalSettings()
{
    if (!m_driverManager)
        return;
    FDefaults* set = FDefaultPool::global().getDefaults("WEXIL", 0, true);
    if (!set)
        return;
    PDevice* first = getDevice(0);
    set->setString("DeviceName", first ? first->getName().getText() : "null");
    set->setInt("ProcessLevel", getProcessLevel());
    for (int32_t i = 0; i < countChildren(); ++i)
        if (auto* device = dynamic_cast<PWexilDevice*>(getChild(i)))
            device->storeGlobalSettings();
}

int32_t PWexilManager::receiveMessage(IMessageAccess* message)
{
    if (!message)
        return 1;
    const char* name = message->getName();
    if (wexilEqual(name, "deviceWasRemoved")) {
        Orvantide::FUnknown* object = message->getObject("devicePointer");
        Orvantide::Wexil::IDeviceChannels* channels = nullptr;
        if (object && object->queryInterface(Orvantide::Wexil::IDeviceChannels::iid,
                                             reinterpret_cast<void**>(&channels)) == Orvantide::kResultOk &&
            channels) {
            // Only a device of ours is handled: the pointer is compared, never trusted as ours.
            PWexilDevice* device = nullptr;
            for (int32_t i = 0; i < countChildren() && !device; ++i) {
                auto* child = dynamic_cast<PWexilDevice*>(getChild(i));
                if (child && child->getDriverDevice() &&
                    static_cast<Orvantide::Wexil::IDeviceChannels*>(child->getDriverDevice()) == channels)
                    device = child;
            }
            channels->release();
            if (device)
                handleDeviceRemoved(device);
        }
        return 1;
    }
    if (wexilEqual(name, "registeredDeviceArrived")) {
        (void)reopenDevices(-1);
        return 1;
    }
    if (wexilEqual(name, "wexilStopped")) {
        startDriver();
    } else if (wexilEqual(name, "deviceWasReset")) {
        int64_t index = -1;
        if (message->getInt("deviceIndex", &index) != Orvantide::kResultOk)
            index = -1;
        if (index >= 0 && index < countChildren()) {
            if (auto* device = dynamic_cast<PWexilDevice*>(getDevice(static_cast<int32_t>(index)))) {
                device->syncPorts();
                updateDriverConfiguration();
                notifyMonitoringChanged();
            }
        }
    }
    forward(message);
    return 1;
}

void PWexilManager::forward(IMessageAccess* message)
{
    if (!m_listener)
        return;
    if (FMessage* owner = FMessage::fromUnknown(message))
        (void)m_listener->notify(*owner);
}
