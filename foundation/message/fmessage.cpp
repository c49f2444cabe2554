#include "foundation/message/fmessage.h"

#include <cstring>

#include "foundation/archive/fobjectarchivebase.h"
#include "foundation/archive/fpersistentclasses.h"
#include "foundation/archive/fstringidattribute.h"
#include "foundation/archive/fstringidattributelist.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/object/cminterfaces.h"
#include "foundation/object/fhostclasses.h"
#include "foundation/object/fuid.h"
#include "foundation/stream/fstream.h"

CM_REGISTER_CLASS(FMessage, 0)
CM_REGISTER_PERSISTENT(FMessage)

// 9B3554AA 04E94449 9034D05B 61F454F0 in identifier byte order.
const Orvantide::TUID IMessageAccess::iid = {0xAA, 0x54, 0x35, 0x9B, 0xE9, 0x04, 0x49, 0x44,
                                             0x90, 0x34, 0xD0, 0x5B, 0x61, 0xF4, 0x54, 0xF0};

namespace {

using Orvantide::kResultFalse;
using Orvantide::kResultOk;
using Orvantide::tresult;

Orvantide::FUnknown* createMessageAccess()
{
    return (new FMessage)->getAccess();
}

void registerMessageAccess()
{
    (void)registerHostClass(FUID(IMessageAccess::iid), &createMessageAccess);
}

[[maybe_unused]] const int32_t s_messageAccessRegistration = registerStartupFunction(0, &registerMessageAccess);

using Orvantide::sameIid;

} // namespace

FMessage::FMessage(const char* name) : m_name(name)
{
}

FMessage::FMessage(const FMessage& other) : CmObject(other), m_name(other.m_name)
{
    copyArgumentsFrom(other);
}

FMessage& FMessage::operator=(const FMessage& other)
{
    if (&other != this) {
        m_name = other.m_name;
        copyArgumentsFrom(other);
    }
    return *this;
}

FMessage::~FMessage() = default;

void FMessage::copyArgumentsFrom(const FMessage& other)
{
    if (!other.m_arguments) {
        m_arguments.reset();
        return;
    }
    arguments() = *other.m_arguments;
}

FStringIDAttributeList& FMessage::arguments()
{
    if (!m_arguments)
        m_arguments = std::make_unique<FStringIDAttributeList>();
    return *m_arguments;
}

Orvantide::tresult FMessage::queryInterface(const Orvantide::TUID iid, void** obj)
{
    if (Orvantide::offerInterface(iid, obj, this,
                                  {{IMessageAccess::iid, static_cast<IMessageAccess*>(&m_access)}}))
        return kResultOk;
    return CmObject::queryInterface(iid, obj);
}

FMessage* FMessage::fromUnknown(Orvantide::FUnknown* unknown)
{
    void* object = nullptr;
    if (!unknown || unknown->queryInterface(CmObject::cmObjectIid, &object) != kResultOk || !object)
        return nullptr;
    return castTo<FMessage>(static_cast<CmObject*>(object));
}

bool FMessage::hasName(const char* name) const
{
    return m_name.compare(name, Orvantide::kCompareByDefault) == 0;
}

void FMessage::setInt64Arg(const char* name, int64_t value, int32_t flags)
{
    (void)arguments().setInt64(name, value, flags);
}

void FMessage::setFloatArg(const char* name, double value, int32_t flags)
{
    (void)arguments().setDouble(name, value, flags);
}

void FMessage::setStringArg(const char* name, const char* text, int32_t flags)
{
    (void)arguments().setText(name, text, flags);
}

void FMessage::setObjectArg(const char* name, CmObject* object, int32_t flags)
{
    if (!object) {
        (void)removeArg(name);
        return;
    }
    (void)arguments().setObject(name, object, 0, flags);
}

void FMessage::setOwnedObjectArg(const char* name, Orvantide::IPtr<CmObject> object, int32_t flags)
{
    if (!object) {
        (void)removeArg(name);
        return;
    }
    (void)arguments().setObject(name, object.take(), 1, flags);
}

void FMessage::setPointerArg(const char* name, void* pointer, int32_t flags)
{
    (void)arguments().setPointer(name, pointer, flags);
}

int64_t FMessage::getInt64Arg(const char* name) const
{
    int64_t value = 0;
    if (!m_arguments || !m_arguments->getInt64(name, value))
        return 0;
    return value;
}

double FMessage::getFloatArg(const char* name) const
{
    double value = 0;
    if (!m_arguments || !m_arguments->getDouble(name, value))
        return 0;
    return value;
}

const char* FMessage::getStringArg(const char* name) const
{
    return m_arguments ? m_arguments->getText(name) : nullptr;
}

CmObject* FMessage::getObjectArg(const char* name) const
{
    return m_arguments ? m_arguments->getObject(name) : nullptr;
}

void* FMessage::getPointerArg(const char* name) const
{
    return m_arguments ? m_arguments->getPointer(name) : nullptr;
}

bool FMessage::hasArg(const char* name) const
{
    return m_arguments && m_arguments->hasKey(name);
}

bool FMessage::removeArg(const char* name)
{
    return m_arguments && m_arguments->remove(name);
}

int32_t FMessage::getArgCount() const
{
    return m_arguments ? m_arguments->count() : 0;
}

bool FMessage::writeObject(FObjectArchiveBase& archive)
{
    FStream* stream = archive.getStream();
    if (!stream || !m_name.writeToStream(*stream)) {
        archive.setError(FObjectArchiveBase::kStreamError);
        return false;
    }
    if (m_arguments)
        return m_arguments->write(archive);
    if (!stream->writeInt32(0)) {
        archive.setError(FObjectArchiveBase::kStreamError);
        return false;
    }
    return true;
}

bool FMessage::readObject(FObjectArchiveBase& archive)
{
    FStream* stream = archive.getStream();
    if (!stream)
        return false;
    FString name;
    if (!name.readFromStream(*stream)) {
        archive.setError(FObjectArchiveBase::kRecordError);
        return false;
    }
    // Read aside, so that a failed read leaves the message as it was.
    auto read = std::make_unique<FStringIDAttributeList>();
    if (!read->read(archive))
        return false;
    m_name.swap(name);
    if (!read->isEmpty())
        m_arguments = std::move(read);
    return true;
}

// --- the interface part

Orvantide::tresult FMessage::Access::queryInterface(const Orvantide::TUID iid, void** obj)
{
    return m_owner.queryInterface(iid, obj);
}

uint32_t FMessage::Access::addRef()
{
    return m_owner.addRef();
}

uint32_t FMessage::Access::release()
{
    return m_owner.release();
}

tresult FMessage::Access::hasName(const char* name)
{
    return m_owner.hasName(name) ? kResultOk : kResultFalse;
}

const char* FMessage::Access::getName()
{
    return m_owner.m_name.getText();
}

tresult FMessage::Access::setName(const char* name)
{
    m_owner.setName(name);
    return kResultOk;
}

tresult FMessage::Access::setInt(const char* name, int64_t value)
{
    m_owner.setInt64Arg(name, value);
    return kResultOk;
}

tresult FMessage::Access::getInt(const char* name, int64_t* value)
{
    int64_t found = 0;
    const bool present = m_owner.m_arguments && m_owner.m_arguments->getInt64(name, found);
    if (value)
        *value = present ? found : 0;
    return present ? kResultOk : kResultFalse;
}

tresult FMessage::Access::setFloat(const char* name, double value)
{
    m_owner.setFloatArg(name, value);
    return kResultOk;
}

tresult FMessage::Access::getFloat(const char* name, double* value)
{
    double found = 0;
    const bool present = m_owner.m_arguments && m_owner.m_arguments->getDouble(name, found);
    if (value)
        *value = present ? found : 0;
    return present ? kResultOk : kResultFalse;
}

tresult FMessage::Access::setString(const char* name, const char* text)
{
    m_owner.setStringArg(name, text);
    return kResultOk;
}

const char* FMessage::Access::getString(const char* name)
{
    return m_owner.getStringArg(name);
}

tresult FMessage::Access::setObject(const char* name, Orvantide::FUnknown* object)
{
    if (!object)
        (void)m_owner.removeArg(name);
    else
        (void)m_owner.arguments().setInterface(name, object, 2);
    return kResultOk;
}

Orvantide::FUnknown* FMessage::Access::getObject(const char* name)
{
    const FStringIDAttribute* value = m_owner.m_arguments ? m_owner.m_arguments->find(name) : nullptr;
    if (!value)
        return nullptr;
    if (CmObject* object = value->getObject())
        return object;
    return value->getInterface();
}
