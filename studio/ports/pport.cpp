#include "studio/ports/pport.h"
#include "foundation/object/cminterfaces.h"
#include "studio/ports/pportid.h"

#include <cstring>
#include <strings.h>
#include <thread>

#include "foundation/archive/fattributes.h"
#include "foundation/archive/fobjectarchivebase.h"
#include "foundation/message/fmessage.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/stream/fstream.h"
#include "studio/devices/pdevice.h"
#include "studio/devices/pdevicenode.h"
#include "studio/ports/pportregistry.h"

using Orvantide::kCompareByDefault;

CM_CLASS_WITHOUT_RECORD(PPortConnections)
CM_REGISTER_ABSTRACT_CLASS(PPort, 0)
CM_REGISTER_CLASS(PInput, 0)
CM_REGISTER_CLASS(POutput, 0)
CM_REGISTER_CLASS(PMultiInput, 0)
CM_REGISTER_CLASS(PMultiOutput, 0)

namespace Orvantide {
// C7241571 2D484403 865285D9 E162758D
const TUID IPort::iid = {0x71, 0x15, 0x24, 0xC7, 0x48, 0x2D, 0x03, 0x44,
                         0x86, 0x52, 0x85, 0xD9, 0xE1, 0x62, 0x75, 0x8D};
} // namespace Orvantide

namespace {

std::atomic<int32_t> s_lastSerial{0};

bool equalsIgnoringCase(const char* a, const char* b)
{
    return a && b && strcasecmp(a, b) == 0;
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// Connection views

namespace {
// Views open on this thread: a thread inside a delivery must not wait for views to close.
thread_local int32_t t_openViews = 0;
// Replaced lists kept before a change waits for the views of its port to close.
constexpr size_t kMaxRetired = 32;
} // namespace

PPortConnectionView::PPortConnectionView(const PPort& port) : m_port(port)
{
    // Counted before the list is loaded: a writer that sees no open view after replacing a list
    // knows that nobody can still be reading the old one.
    m_port.m_readers.fetch_add(1);
    m_list = m_port.m_connections.load();
    ++t_openViews;
}

PPortConnectionView::~PPortConnectionView()
{
    --t_openViews;
    m_port.m_readers.fetch_sub(1, std::memory_order_release);
}

// ---------------------------------------------------------------------------------------------------
// Construction

PPort::PPort() = default;

PPort::PPort(PDeviceNode* owner, const char* name) : m_owner(owner), m_name(name) {}

PPort::PPort(const PPort& other)
    : CmObject(other), m_owner(other.m_owner), m_flags(other.getFlags()), m_name(other.m_name),
      m_userName(other.m_userName), m_serial(other.m_serial)
{
    if (const PPortConnections* list = other.current())
        publish(list->ports());
}

PPort::~PPort()
{
    // Owners disconnect a port before releasing it; one released while still connected must not
    // leave its partners pointing at freed memory.
    if (const PPortConnections* list = current()) {
        const std::vector<PPort*> partners = list->ports();
        for (PPort* partner : partners)
            (void)partner->removeConnection(this);
    }
    // Deliveries through this port have stopped (the owner's duty); readers still inside the
    // acquire window finish before the lists go.
    if (PPortConnections* list = m_connections.exchange(nullptr))
        m_retired.push_back(list);
    purgeRetired(true);
}

PInput::PInput() { setFlag(kDeviceInput, true); }
PInput::PInput(PDeviceNode* owner, const char* name) : PPort(owner, name) { setFlag(kDeviceInput, true); }
PMultiInput::PMultiInput() { setFlag(kMulti, true); }
PMultiInput::PMultiInput(PDeviceNode* owner, const char* name) : PInput(owner, name) { setFlag(kMulti, true); }
PMultiOutput::PMultiOutput() { setFlag(kMulti, true); }
PMultiOutput::PMultiOutput(PDeviceNode* owner, const char* name) : POutput(owner, name)
{
    setFlag(kMulti, true);
}

// ---------------------------------------------------------------------------------------------------
// Publishing the connection list

void PPort::publish(std::vector<PPort*> ports)
{
    PPortConnections* next = ports.empty() ? nullptr : new PPortConnections(std::move(ports));
    PPortConnections* old = m_connections.exchange(next);
    if (old)
        m_retired.push_back(old);
    // Waiting is bounded by one delivery on another thread; never wait inside one of our own.
    purgeRetired(m_retired.size() > kMaxRetired && t_openViews == 0);
}

void PPort::purgeRetired(bool wait)
{
    if (m_retired.empty())
        return;
    while (m_readers.load() != 0) {
        if (!wait)
            return;
        std::this_thread::yield();
    }
    for (PPortConnections* list : m_retired)
        list->releaseReference();
    m_retired.clear();
}

// ---------------------------------------------------------------------------------------------------
// Identity and names

Orvantide::tresult PPort::queryInterface(const Orvantide::TUID iid, void** obj)
{
    if (Orvantide::offerInterface(iid, obj, this,
                                  {{Orvantide::IPort::iid, static_cast<Orvantide::IPort*>(&m_view)}}))
        return Orvantide::kResultOk;
    return CmObject::queryInterface(iid, obj);
}

PPort* PPort::fromUnknown(Orvantide::FUnknown* unknown)
{
    if (!unknown)
        return nullptr;
    void* object = nullptr;
    if (unknown->queryInterface(CmObject::cmObjectIid, &object) != Orvantide::kResultOk || !object)
        return nullptr;
    return castTo<PPort>(static_cast<CmObject*>(object));
}

bool PPort::getFullName(Orvantide::String& id) const
{
    FString device;
    if (!getDeviceName(device) || m_name.isEmpty()) {
        id = "";
        return false;
    }
    // From the program's side: a port that does not take data into its device brings it in.
    PPortID composed;
    if (!composed.compose(device.getText(), m_name.getText(), !isDeviceInput())) {
        id = "";
        return false;
    }
    id = composed;
    return true;
}

bool PPort::prepareSocket(void* argument)
{
    (void)argument;
    return false;
}

bool PPort::getDeviceName(Orvantide::String& out) const
{
    if (!m_owner)
        return false;
    out = static_cast<const FNode*>(m_owner)->getName();
    return !out.isEmpty();
}

void PPort::setUserName(const char* text)
{
    if (m_userName.compare(text, kCompareByDefault) == 0)
        return;
    m_userName = text;
    tellRegistry(kChangeUserName);
}

void PPort::getVisibleName(Orvantide::String& out) const
{
    out = m_userName.isEmpty() ? getDisplayName() : m_userName;
}

bool PPort::getDriverIndex(int32_t& index) const
{
    (void)index;
    return false;
}

void PPort::setFlag(uint32_t flag, bool on)
{
    if (on)
        m_flags.fetch_or(flag, std::memory_order_relaxed);
    else
        m_flags.fetch_and(~flag, std::memory_order_relaxed);
}

void PPort::setShown(bool shown)
{
    if (isShown() == shown)
        return;
    setFlag(kHidden, !shown);
    tellRegistry(kChangeShown);
}

void PPort::assignSerial()
{
    if (m_serial == -1)
        m_serial = s_lastSerial.fetch_add(1) + 1;
}

void PPort::tellRegistry(int32_t code)
{
    if (PPortRegistry* registry = PPortRegistry::instance())
        registry->portChanged(this, code);
}

// ---------------------------------------------------------------------------------------------------
// State

void PPort::setActive(bool active)
{
    setFlag(kInactive, !active);
    PPortConnectionView partners(*this);
    for (int32_t i = 0; i < partners.count(); ++i)
        partners.at(i)->driverChanged(this);
}

void PPort::driverChanged(PPort* other) { (void)other; }

// ---------------------------------------------------------------------------------------------------
// Connections

bool PPort::connect(PPort* other)
{
    if (!other || !addConnection(other))
        return false;
    if (other->addConnection(this))
        return true;
    (void)removeConnection(other);
    return false;
}

bool PPort::disconnect(PPort* other)
{
    if (!other || !removeConnection(other))
        return false;
    (void)other->removeConnection(this);
    return true;
}

bool PPort::disconnectAll()
{
    const PPortConnections* list = current();
    if (!list)
        return true;
    // The list is replaced while we walk it; walk a copy of the partners.
    const std::vector<PPort*> partners = list->ports();
    for (PPort* partner : partners) {
        (void)removeConnection(partner);
        (void)partner->removeConnection(this);
    }
    return true;
}

int32_t PPort::getConnectionCount() const
{
    const PPortConnections* list = current();
    return list ? list->count() : 0;
}

PPort* PPort::getConnection(int32_t index) const
{
    const PPortConnections* list = current();
    return list ? list->at(index) : nullptr;
}

bool PPort::isConnectedTo(const PPort* other) const
{
    const PPortConnections* list = current();
    if (!list || !other)
        return false;
    for (PPort* partner : list->ports())
        if (partner == other)
            return true;
    return false;
}

bool PPort::addConnection(PPort* other)
{
    if (!other || isConnectedTo(other))
        return false;
    if (!isMulti() || other->hasFlag(kExclusive) || firstConnectionIsExclusive())
        (void)disconnectAll();
    std::vector<PPort*> ports;
    if (const PPortConnections* list = current())
        ports = list->ports();
    ports.push_back(other);
    publish(std::move(ports));
    deferChanged(1);
    tellRegistry(kChangeConnections);
    return true;
}

bool PPort::removeConnection(PPort* other)
{
    const PPortConnections* list = current();
    if (!list || !other)
        return false;
    std::vector<PPort*> ports = list->ports();
    bool found = false;
    for (auto it = ports.begin(); it != ports.end(); ++it) {
        if (*it == other) {
            ports.erase(it);
            found = true;
            break;
        }
    }
    if (!found)
        return false;
    publish(std::move(ports));
    deferChanged(1);
    tellRegistry(kChangeConnections);
    return true;
}

PPort* PPort::firstRegisteredConnection() const
{
    if (const PPortConnections* list = current())
        for (PPort* partner : list->ports())
            if (partner->hasFlag(kRegistered))
                return partner;
    return nullptr;
}

bool PPort::hasActiveConnection() const
{
    if (const PPortConnections* list = current())
        for (PPort* partner : list->ports())
            if (!partner->hasFlag(kInactive))
                return true;
    return false;
}

bool PPort::firstConnectionIsExclusive() const
{
    const PPort* first = getConnection(0);
    return first && first->hasFlag(kExclusive);
}

void PPort::takeConnectionsFrom(PPort* other)
{
    if (!other || other == this)
        return;
    std::vector<Orvantide::IPtr<CmObject>> partners;
    if (const PPortConnections* list = other->current())
        for (PPort* partner : list->ports())
            partners.push_back(Orvantide::IPtr<CmObject>::share(partner));
    (void)other->disconnectAll();
    for (const auto& partner : partners)
        (void)connect(static_cast<PPort*>(partner.get()));
}

// ---------------------------------------------------------------------------------------------------
// Delivery (any thread)

int32_t PPort::deliverToConnections(CmObject* data)
{
    PPortConnectionView partners(*this);
    int32_t result = 0;
    for (int32_t i = 0; i < partners.count(); ++i)
        result = partners.at(i)->deliver(data);
    return result;
}

int32_t PPort::deliver(CmObject* data)
{
    if (hasFlag(kNoPassThrough) || !m_owner)
        return 0;
    PDevice* device = castTo<PDevice>(static_cast<FNode*>(m_owner));
    if (!device)
        return 0;
    // One walk over the device's list: no count taken first.
    const bool fromInput = isDeviceInput();
    int32_t result = 0;
    for (int32_t i = 0;; ++i) {
        PPort* port = fromInput ? device->getOutputPort(i) : device->getInputPort(i);
        if (!port)
            return result;
        result = port->deliverToConnections(data);
    }
}

int32_t PPort::broadcastValue(FMessage* message)
{
    if (!message)
        return 0;
    PPortConnectionView partners(*this);
    int32_t result = 0;
    for (int32_t i = 0; i < partners.count(); ++i)
        result = partners.at(i)->notify(*message);
    return result;
}

void PPort::sendEvent(PEvent* event)
{
    PPortConnectionView partners(*this);
    for (int32_t i = 0; i < partners.count(); ++i)
        (void)partners.at(i)->sendDirect(event);
}

bool PPort::sendDirect(PEvent* event)
{
    (void)event;
    return false;
}

// ---------------------------------------------------------------------------------------------------
// Stored forms

bool PPort::writeAttributes(FAttributes& attributes) const
{
    if (!m_userName.isEmpty() && m_userName.compareString(m_name, kCompareByDefault) != 0)
        attributes.setString("UserName", m_userName);
    if (hasFlag(kHidden))
        attributes.setInt64("Hidden", 1);
    return true;
}

bool PPort::readAttributes(const FAttributes& attributes)
{
    const char* userName = attributes.getText("UserName");
    m_userName = userName ? userName : "";
    int64_t hidden = 0;
    if (!attributes.getInt64("Hidden", hidden))
        hidden = 0;
    setFlag(kHidden, hidden > 0);
    return true;
}

bool PPort::writeObject(FObjectArchiveBase& archive)
{
    FStream* stream = archive.getStream();
    bool ok = stream && m_name.writeToStream(*stream) && stream->writeInt32(0);
    const int32_t count = getConnectionCount();
    ok = ok && stream->writeInt32(count);
    const FString empty;
    for (int32_t i = 0; ok && i < count; ++i)
        ok = empty.writeToStream(*stream) && empty.writeToStream(*stream);
    if (!ok)
        archive.setError(FObjectArchiveBase::kStreamError);
    return ok;
}

bool PPort::readObject(FObjectArchiveBase& archive)
{
    FStream* stream = archive.getStream();
    FString name;
    int32_t zero = 0;
    int32_t count = 0;
    if (!stream || !name.readFromStream(*stream) || !stream->readInt32(zero) || !stream->readInt32(count)) {
        archive.setError(FObjectArchiveBase::kRecordError);
        return false;
    }
    // Every pair takes at least two length words; a count the input cannot hold is malformed.
    if (count < 0 || static_cast<int64_t>(count) * 8 > archive.getBytesLeft()) {
        archive.setError(FObjectArchiveBase::kRecordError);
        return false;
    }
    for (int32_t i = 0; i < count; ++i) {
        FString first;
        FString second;
        if (!first.readFromStream(*stream) || !second.readFromStream(*stream)) {
            archive.setError(FObjectArchiveBase::kRecordError);
            return false;
        }
    }
    m_name = name;
    return archive.getError() == FObjectArchiveBase::kNoError;
}

// ---------------------------------------------------------------------------------------------------
// The IPort view


bool PPort::View::getID(Orvantide::ITextReceiver* out)
{
    FString id;
    if (!out || !m_port.getFullName(id))
        return false;
    out->setText(id.getText());
    return true;
}

bool PPort::View::isMediaType(const char* type) { return equalsIgnoringCase(type, m_port.getMediaType()); }
bool PPort::View::isSubType(const char* type) { return equalsIgnoringCase(type, m_port.getSubType()); }
bool PPort::View::isInput() { return !m_port.isDeviceInput(); }

const char* PPort::View::getDisplayName()
{
    m_displayName = m_port.getDisplayName();
    return m_displayName.getText();
}

const char* PPort::View::getDeviceName()
{
    if (!m_port.getOwner())
        return nullptr;
    m_deviceName = static_cast<const FNode*>(m_port.getOwner())->getName();
    return m_deviceName.getText();
}

const char* PPort::View::getVisibleName()
{
    // The plain rule, whatever a derived port shows in its own lists.
    m_port.PPort::getVisibleName(m_visibleName);
    return m_visibleName.getText();
}

bool PPort::View::setUserName(const char* name)
{
    m_port.setUserName(name);
    return true;
}

bool PPort::View::isShown() { return m_port.isShown(); }
void PPort::View::setShown(bool shown) { m_port.setShown(shown); }
bool PPort::View::isConnected() { return m_port.getConnectionCount() > 0; }
