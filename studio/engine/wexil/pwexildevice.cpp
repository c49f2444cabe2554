#include "studio/engine/wexil/pwexildevice.h"

#include "foundation/object/cmclassinfo.h"

#include <string>
#include <vector>

#include "foundation/archive/fattributes.h"
#include "foundation/archive/fobjectarchivebase.h"
#include "foundation/object/fstring.h"
#include "foundation/settings/fdefaultpool.h"
#include "foundation/stream/fstream.h"
#include "foundation/settings/fdefaults.h"
#include "studio/engine/wexil/wexildriver.h"
#include "studio/ports/aspeakerarrangement.h"
#include "studio/ports/aspeakerproperty.h"
#include "studio/ports/paliasport.h"
#include "studio/ports/pportregistry.h"

CM_REGISTER_CLASS(PWexilDevicePort, 0)
CM_REGISTER_CLASS(PWexilDevice, 0)

namespace {

bool wexilSameText(const char* a, const char* b)
{
    return std::string(a ? a : "") == std::string(b ? b : "");
}

void wexilParkPort(PPort* port)
{
    if (!port || port->getConnectionCount() == 0)
        return;
    if (PPortRegistry* registry = PPortRegistry::instance()) {
        if (PAliasPort* alias = registry->aliasForPort(port, true))
            alias->setShown(false);
    }
}

} // namespace

// ---- PWexilDevicePort

PWexilDevicePort::PWexilDevicePort(bool input, PDeviceNode* device, Orvantide::Wexil::IDriverPort* driverPort)
    : PPort(device, driverPort ? driverPort->getName() : nullptr), m_driverPort(driverPort)
{
    setFlag(kDeviceInput, input);
    setFlag(kMulti, true);
    setFlag(kNoPassThrough, true);
    if (m_driverPort) {
        m_driverPort->addRef();
        if (!wexilSameText(m_driverPort->getDisplayName(), m_driverPort->getName()))
            setUserName(m_driverPort->getDisplayName());
    }
}

PWexilDevicePort::PWexilDevicePort(const PWexilDevicePort& other)
    : PPort(other), m_driverPort(other.m_driverPort), m_role(other.m_role)
{
    if (m_driverPort)
        m_driverPort->addRef();
}

PWexilDevicePort::~PWexilDevicePort()
{
    if (m_driverPort)
        m_driverPort->release();
}

Orvantide::tresult PWexilDevicePort::queryInterface(const Orvantide::TUID iid, void** obj)
{
    if (obj && Orvantide::sameIid(iid, Orvantide::Wexil::IChannelPort::iid)) {
        *obj = nullptr;
        if (!m_driverPort)
            return Orvantide::kNoInterface;
        m_driverPort->addRef();
        *obj = static_cast<Orvantide::Wexil::IChannelPort*>(m_driverPort);
        return Orvantide::kResultOk;
    }
    if (Orvantide::offerInterface(iid, obj, this,
                                  {{Orvantide::IAudioPort::iid, static_cast<Orvantide::IAudioPort*>(this)}}))
        return Orvantide::kResultOk;
    return PPort::queryInterface(iid, obj);
}

bool PWexilDevicePort::setDriverPort(Orvantide::Wexil::IDriverPort* driverPort)
{
    if (driverPort == m_driverPort)
        return true;
    if (driverPort && !wexilSameText(driverPort->getName(), getName().getText()))
        return false;
    if (driverPort)
        driverPort->addRef();
    if (m_driverPort)
        m_driverPort->release();
    m_driverPort = driverPort;
    updateActivation();
    return true;
}

void PWexilDevicePort::updateActivation()
{
    if (!m_driverPort)
        return;
    bool active = false;
    for (int32_t i = 0; i < getConnectionCount() && !active; ++i) {
        PPort* other = getConnection(i);
        active = other && !other->hasFlag(kInactive);
    }
    setFlag(kInactive, !active);
    m_driverPort->setActive(active);
}

bool PWexilDevicePort::getDriverIndex(int32_t& index) const
{
    if (!m_driverPort)
        return false;
    Orvantide::Wexil::IChannelInfo* info = nullptr;
    if (m_driverPort->queryInterface(Orvantide::Wexil::IChannelInfo::iid, reinterpret_cast<void**>(&info)) !=
            Orvantide::kResultOk ||
        !info)
        return false;
    index = info->getChannelIndex();
    info->release();
    return index >= 0;
}

void PWexilDevicePort::driverChanged(PPort* other)
{
    PPort::driverChanged(other);
    updateActivation();
}

bool PWexilDevicePort::addConnection(PPort* other)
{
    const bool done = PPort::addConnection(other);
    updateActivation();
    return done;
}

bool PWexilDevicePort::removeConnection(PPort* other)
{
    const bool done = PPort::removeConnection(other);
    updateActivation();
    return done;
}

float* PWexilDevicePort::getBuffer()
{
    return m_driverPort ? m_driverPort->getSampleBuffer() : nullptr;
}

int32_t PWexilDevicePort::getLatency()
{
    auto* device = dynamic_cast<PWexilDevice*>(getOwner());
    if (!m_driverPort || !device || !device->getDriverDevice())
        return 0;
    int64_t input = 0;
    int64_t output = 0;
    if (device->getDriverDevice()->getLatencies(&input, &output) != Orvantide::kResultOk)
        return 0;
    // The pair is (input, output): each port answers its own direction.
    const int64_t value = isDeviceInput() ? input : output;
    return value < 0 ? 0 : (value > INT32_MAX ? INT32_MAX : static_cast<int32_t>(value));
}

const char* PWexilDevicePort::getRoleName()
{
    if (m_role == kUndefinedRole)
        return nullptr;
    return ASpeakerProperty(m_role).getStoredName();
}

bool PWexilDevicePort::writeAttributes(FAttributes& attributes) const
{
    if (!PPort::writeAttributes(attributes))
        return false;
    if (m_role != kUndefinedRole) {
        if (const char* name = ASpeakerProperty(m_role).getStoredName())
            attributes.setString("Role", Orvantide::String(name));
    }
    return true;
}

bool PWexilDevicePort::readAttributes(const FAttributes& attributes)
{
    const bool done = PPort::readAttributes(attributes);
    Orvantide::String text;
    if (attributes.getString("Role", text)) {
        ASpeakerProperty role;
        if (role.setFromStoredName(text.getText()))
            m_role = role.getType();
    }
    return done;
}

bool PWexilDevicePort::readObject(FObjectArchiveBase& archive)
{
    FStream* stream = archive.getStream();
    int32_t ignored = 0;
    if (!stream || !stream->readInt32(ignored)) {
        archive.setError(FObjectArchiveBase::kRecordError);
        return false;
    }
    ASpeakerArrangement arrangement;
    if (!arrangement.readObject(archive))
        return false;
    int32_t role = 0;
    FString userName;
    int32_t shown = 0;
    if (!stream->readInt32(role) || !stream->readInt32(ignored) || !userName.readFromStream(*stream) ||
        !stream->readInt32(shown)) {
        archive.setError(FObjectArchiveBase::kRecordError);
        return false;
    }
    // Applied only once the whole record was read: a cut record changes nothing.
    setUserName(userName.getText());
    setShown((shown & 1) != 0);
    m_role = role;
    return true;
}

// ---- PWexilDevice

PWexilDevice::PWexilDevice(const char* name, Orvantide::Wexil::IDriverDevice* driverDevice)
    : PDevice(name, name), m_driverDevice(driverDevice)
{
    syncPorts();
    restoreSettings();
}

PWexilDevice::~PWexilDevice()
{
    m_driverDevice = nullptr;
    disconnectAllPorts();
    while (getInputCount() > 0)
        removeInput(getInputPort(0));
    while (getOutputCount() > 0)
        removeOutput(getOutputPort(0));
}

Orvantide::tresult PWexilDevice::queryInterface(const Orvantide::TUID iid, void** obj)
{
    if (obj && Orvantide::sameIid(iid, Orvantide::Wexil::IDeviceChannels::iid)) {
        *obj = nullptr;
        if (!m_driverDevice)
            return Orvantide::kNoInterface;
        m_driverDevice->addRef();
        *obj = static_cast<Orvantide::Wexil::IDeviceChannels*>(m_driverDevice);
        return Orvantide::kResultOk;
    }
    return PDevice::queryInterface(iid, obj);
}

bool PWexilDevice::readObject(FObjectArchiveBase& archive)
{
    FStream* stream = archive.getStream();
    int32_t version = 0;
    int32_t size = 0;
    if (!stream || !stream->readInt32(version) || version < 0x20000 || !stream->readInt32(size)) {
        archive.setError(FObjectArchiveBase::kRecordError);
        return false;
    }
    const int64_t start = stream->tell() - 4;
    const int64_t left = archive.getBytesLeft();
    if (size < 4 || (left >= 0 && size - 4 > left)) {
        archive.setError(FObjectArchiveBase::kRecordError);
        return false;
    }
    const int64_t end = start + size;
    bool good = stream->seek(300, 1) >= 0 && stream->tell() <= end;
    for (int32_t direction = 0; direction < 2 && good; ++direction) {
        const bool input = direction == 1;
        int32_t count = 0;
        // A port record takes at least 24 bytes: a count past the record is malformed.
        good = stream->readInt32(count) && count >= 0 && static_cast<int64_t>(count) * 24 <= end - stream->tell();
        for (int32_t i = 0; i < count && good; ++i) {
            PPort* existing = input ? getInputPort(i) : getOutputPort(i);
            auto* port = dynamic_cast<PWexilDevicePort*>(existing);
            if (port) {
                good = port->readObject(archive);
            } else {
                PWexilDevicePort scratch(input, this, nullptr);
                good = scratch.readObject(archive);
            }
            good = good && stream->tell() <= end;
        }
    }
    // The record is skipped as a whole by its size, whatever was read of it.
    (void)stream->seek(end, 0);
    if (!good)
        archive.setError(FObjectArchiveBase::kRecordError);
    return good;
}

void PWexilDevice::syncPorts()
{
    if (!m_driverDevice)
        return;
    syncPortsOfDirection(0);
    syncPortsOfDirection(1);
}

void PWexilDevice::syncPortsOfDirection(int32_t direction)
{
    if (!m_driverDevice)
        return;
    const bool input = direction == 1;
    std::vector<PPort*> old;
    const int32_t oldCount = input ? getInputCount() : getOutputCount();
    for (int32_t i = 0; i < oldCount; ++i)
        old.push_back(input ? getInputPort(i) : getOutputPort(i));
    std::vector<PWexilDevicePort*> fresh;
    const int32_t count = m_driverDevice->getChannelCount(direction);
    for (int32_t c = 0; c < count; ++c) {
        Orvantide::Wexil::IDriverPort* channel = m_driverDevice->getPort(direction, c);
        if (!channel)
            continue;
        bool found = false;
        for (auto it = old.begin(); it != old.end(); ++it) {
            auto* port = dynamic_cast<PWexilDevicePort*>(*it);
            if (!port)
                continue;
            if (port->getDriverPort() == channel ||
                wexilSameText(port->getName().getText(), channel->getName())) {
                port->setDriverPort(channel);
                old.erase(it);
                found = true;
                break;
            }
        }
        if (!found)
            fresh.push_back(new PWexilDevicePort(input, this, channel));
    }
    for (PPort* gone : old) {
        wexilParkPort(gone);
        if (input)
            removeInput(gone);
        else
            removeOutput(gone);
    }
    for (PWexilDevicePort* port : fresh) {
        if (input)
            addInput(port, true);
        else
            addOutput(port, true);
    }
}

void PWexilDevice::takeOverConnections(PWexilDevice& old)
{
    for (int32_t direction = 1; direction >= 0; --direction) {
        const bool input = direction == 1;
        std::vector<PPort*> olds;
        std::vector<PPort*> news;
        for (int32_t i = 0; i < (input ? old.getInputCount() : old.getOutputCount()); ++i)
            olds.push_back(input ? old.getInputPort(i) : old.getOutputPort(i));
        for (int32_t i = 0; i < (input ? getInputCount() : getOutputCount()); ++i)
            news.push_back(input ? getInputPort(i) : getOutputPort(i));
        auto pairBy = [&](auto matches) {
            for (auto n = news.begin(); n != news.end() && !olds.empty();) {
                auto o = olds.begin();
                while (o != olds.end() && !matches(*n, *o))
                    ++o;
                if (o == olds.end()) {
                    ++n;
                    continue;
                }
                (*n)->takeConnectionsFrom(*o);
                olds.erase(o);
                n = news.erase(n);
            }
        };
        pairBy([](PPort* n, PPort* o) {
            const FString name = n->getUserName();
            return !name.isEmpty() && wexilSameText(name.getText(), o->getUserName().getText());
        });
        pairBy([](PPort* n, PPort* o) {
            auto* a = dynamic_cast<PWexilDevicePort*>(n);
            auto* b = dynamic_cast<PWexilDevicePort*>(o);
            return a && b && a->getRole() != Orvantide::IAudioPort::kUndefinedRole && a->getRole() == b->getRole();
        });
        while (!olds.empty() && !news.empty()) {
            news.front()->takeConnectionsFrom(olds.front());
            news.erase(news.begin());
            olds.erase(olds.begin());
        }
    }
}

void PWexilDevice::parkConnections()
{
    for (int32_t i = 0; i < getInputCount(); ++i)
        wexilParkPort(getInputPort(i));
    for (int32_t i = 0; i < getOutputCount(); ++i)
        wexilParkPort(getOutputPort(i));
    m_parked = 1;
}

void PWexilDevice::detachPorts()
{
    for (int32_t i = 0; i < getInputCount(); ++i)
        if (auto* port = dynamic_cast<PWexilDevicePort*>(getInputPort(i)))
            port->setDriverPort(nullptr);
    for (int32_t i = 0; i < getOutputCount(); ++i)
        if (auto* port = dynamic_cast<PWexilDevicePort*>(getOutputPort(i)))
            port->setDriverPort(nullptr);
}

bool PWexilDevice::restart()
{
    if (m_driverDevice) {
        (void)PDevice::restart();
        syncPorts();
    }
    return true;
}

void PWexilDevice::restoreSettings()
{
    if (!m_driverDevice)
        return;
    FDefaults* set = FDefaultPool::global().getDefaults(getName().getText(), 0, false);
    if (!set)
        return;
    int32_t value = 0;
    if (set->tryGetInt("ClockSourceIndex", value))
        (void)m_driverDevice->setClockSourceIndex(value);
    if (set->tryGetInt("DirectMonitor", value))
        (void)m_driverDevice->setDirectMonitor(value != 0);
}

void PWexilDevice::storeGlobalSettings()
{
    if (!m_driverDevice)
        return;
    FDefaults* set = FDefaultPool::global().getDefaults(getName().getText(), 0, true);
    if (!set)
        return;
    set->setInt("ClockSourceIndex", m_driverDevice->getClockSourceIndex());
    set->setInt("DirectMonitor", m_driverDevice->isDirectMonitorOn() ? 1 : 0);
}
