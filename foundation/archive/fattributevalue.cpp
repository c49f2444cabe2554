#include "foundation/archive/fattributevalue.h"

#include <cstdio>
#include <cstdlib>

#include "foundation/archive/fobjectarchivebase.h"
#include "foundation/archive/fpersistentclasses.h"
#include "foundation/archive/iobjectcopy.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/object/cmdelegatingunknown.h"
#include "foundation/object/cmstring.h"
#include "foundation/stream/fstream.h"

CM_REGISTER_CLASS(FAttributeValue, 0)
CM_REGISTER_PERSISTENT(FAttributeValue)

// In the byte layout of FUID.
const Orvantide::TUID IObjectCopy::iid = {0xB9, 0x06, 0x54, 0xD4, 0x2D, 0x3A, 0x43, 0x44,
                                          0x9D, 0xAD, 0x9B, 0xA9, 0x85, 0xA1, 0x45, 0x4B};

namespace {

constexpr uint16_t kOwnershipMask = FAttributeValue::kCounted | FAttributeValue::kOwned;

uint16_t exclusionFromAttributeFlags(int32_t attributeFlags)
{
    uint16_t flags = 0;
    if (attributeFlags & 1)
        flags |= FAttributeValue::kAttrNotStored;
    if (attributeFlags & 2)
        flags |= FAttributeValue::kAttrNoCopy;
    return flags;
}

} // namespace

FAttributeValue::FAttributeValue(int32_t attributeFlags) : m_flags(exclusionFromAttributeFlags(attributeFlags)) {}

FAttributeValue::FAttributeValue(const FAttributeValue& other) : CmObject(other)
{
    copyValueFrom(other);
}

FAttributeValue::~FAttributeValue()
{
    clear();
}

void FAttributeValue::copyValueFrom(const FAttributeValue& other)
{
    clear();
    m_flags = other.m_flags;
    m_value.integer = 0;
    switch (other.getKind()) {
    case kObject:
        m_value.object = other.m_value.object;
        if (!m_value.object)
            break;
        if (other.m_flags & kOwned) {
            CmObject* copy = m_value.object->clone();
            if (copy) {
                m_value.object = copy;
                break;
            }
            // A class that cannot be cloned is shared instead of lost.
            m_flags = static_cast<uint16_t>((m_flags & ~kOwned) | kCounted);
        }
        if (m_flags & kCounted)
            m_value.object->addReference();
        break;
    case kInterface:
        m_value.unknown = other.m_value.unknown;
        if (!m_value.unknown)
            break;
        if (other.m_flags & kOwned) {
            void* copier = nullptr;
            if (m_value.unknown->queryInterface(IObjectCopy::iid, &copier) == Orvantide::kResultOk && copier) {
                Orvantide::FUnknown* copy = static_cast<IObjectCopy*>(copier)->makeCopy();
                static_cast<IObjectCopy*>(copier)->release();
                if (copy) {
                    m_value.unknown = copy;
                    break;
                }
            }
            m_flags = static_cast<uint16_t>((m_flags & ~kOwned) | kCounted);
        }
        if (m_flags & kCounted)
            m_value.unknown->addRef();
        break;
    case kText:
        if (other.m_flags & kBorrowed)
            m_value.text = other.m_value.text;
        else
            m_value.string = new CmString(other.m_value.string ? other.m_value.string->getText() : "");
        break;
    default:
        m_value = other.m_value;
        break;
    }
}

void FAttributeValue::clear()
{
    switch (getKind()) {
    case kObject:
        if (m_value.object && (m_flags & kOwnershipMask))
            m_value.object->releaseReference();
        break;
    case kInterface:
        if (m_value.unknown && (m_flags & kOwnershipMask))
            m_value.unknown->release();
        break;
    case kText:
        if (!(m_flags & kBorrowed) && m_value.string)
            m_value.string->releaseReference();
        break;
    default:
        break;
    }
    m_value.integer = 0;
}

void FAttributeValue::setObject(CmObject* object, uint16_t ownership)
{
    ownership &= kOwnershipMask;
    if (getKind() == kObject && m_value.object == object && object) {
        // The same object again: keep exactly one reference when any is asked for.
        const bool holds = (m_flags & kOwnershipMask) != 0;
        if (ownership & kOwned) {
            if (holds)
                object->releaseReference();
            else
                m_flags |= kOwned;
        } else if ((ownership & kCounted) && !holds) {
            object->addReference();
            m_flags |= kCounted;
        }
        return;
    }
    clear();
    m_value.object = object;
    m_flags = static_cast<uint16_t>((m_flags & kExclusionMask) | kObject | ownership);
    if (object && (ownership & kCounted))
        object->addReference();
}

void FAttributeValue::setInterface(Orvantide::FUnknown* object, uint16_t ownership)
{
    ownership &= kOwnershipMask;
    if (getKind() == kInterface && m_value.unknown == object && object) {
        const bool holds = (m_flags & kOwnershipMask) != 0;
        if (ownership & kOwned) {
            if (holds)
                object->release();
            else
                m_flags |= kOwned;
        } else if ((ownership & kCounted) && !holds) {
            object->addRef();
            m_flags |= kCounted;
        }
        return;
    }
    clear();
    m_value.unknown = object;
    m_flags = static_cast<uint16_t>((m_flags & kExclusionMask) | kInterface | ownership);
    if (object && (ownership & kCounted))
        object->addRef();
}

CmObject* FAttributeValue::takeObject()
{
    if (getKind() != kObject)
        return nullptr;
    CmObject* object = m_value.object;
    m_value.integer = 0;
    return object;
}

void FAttributeValue::setInt64(int64_t value)
{
    clear();
    m_value.integer = value;
    m_flags = static_cast<uint16_t>((m_flags & kExclusionMask) | kInteger);
}

void FAttributeValue::setDouble(double value)
{
    clear();
    m_value.real = value;
    m_flags = static_cast<uint16_t>((m_flags & kExclusionMask) | kDouble);
}

void FAttributeValue::setText(const char* text)
{
    if (getKind() == kText && !(m_flags & kBorrowed) && m_value.string) {
        m_value.string->assign(text);
        return;
    }
    clear();
    m_value.string = new CmString(text);
    m_flags = static_cast<uint16_t>((m_flags & kExclusionMask) | kText);
}

void FAttributeValue::setBorrowedText(const char* text)
{
    clear();
    m_value.text = text;
    m_flags = static_cast<uint16_t>((m_flags & kExclusionMask) | kText | kBorrowed);
}

void FAttributeValue::setPointer(void* pointer)
{
    clear();
    m_value.pointer = pointer;
    m_flags = static_cast<uint16_t>((m_flags & kExclusionMask) | kPointer);
}

const char* FAttributeValue::getText() const
{
    switch (getKind()) {
    case kText:
        if (m_flags & kBorrowed)
            return m_value.text;
        return m_value.string ? m_value.string->getText() : nullptr;
    case kObject:
        if (m_value.object && m_value.object->isA(CmString::kClassName)) {
            const char* text = static_cast<CmString*>(m_value.object)->getText();
            return text ? text : "";
        }
        return nullptr;
    default:
        return nullptr;
    }
}

int64_t FAttributeValue::getInt64() const
{
    if (getKind() == kInteger)
        return m_value.integer;
    const char* text = getText();
    return text ? std::strtoll(text, nullptr, 10) : 0;
}

double FAttributeValue::getDouble() const
{
    if (getKind() == kDouble)
        return m_value.real;
    double value = 0;
    const char* text = getText();
    if (text && std::sscanf(text, "%lf", &value) != 1)
        value = 0;
    return value;
}

void* FAttributeValue::getPointer() const
{
    return getKind() == kPointer ? m_value.pointer : nullptr;
}

CmObject* FAttributeValue::getObject() const
{
    return getKind() == kObject ? m_value.object : nullptr;
}

Orvantide::FUnknown* FAttributeValue::getInterface() const
{
    return getKind() == kInterface ? m_value.unknown : nullptr;
}

bool FAttributeValue::writeObject(FObjectArchiveBase& archive)
{
    FStream* stream = archive.getStream();
    const uint16_t kind = getKind();
    const bool borrowedText = kind == kText && (m_flags & kBorrowed);
    if (!stream || kind == 0 || kind == kPointer || borrowedText || (kind == kInterface && !m_value.unknown))
        return false;
    if (!stream->writeUInt16(m_flags)) {
        archive.setError(FObjectArchiveBase::kStreamError);
        return false;
    }
    bool ok = true;
    switch (kind) {
    case kInteger:
        ok = stream->writeInt64(m_value.integer);
        break;
    case kDouble:
        ok = stream->writeDouble(m_value.real);
        break;
    case kObject:
        ok = archive.writeObject(m_value.object);
        break;
    case kText:
        ok = archive.writeObject(m_value.string);
        break;
    case kInterface: {
        // The foreign object's class identifier and state, as the wrapper for such objects writes them.
        m_value.unknown->addRef();
        auto wrapper = Orvantide::IPtr<CmDelegatingUnknown>::adopt(new CmDelegatingUnknown(m_value.unknown, nullptr));
        ok = wrapper->writeObject(archive);
        break;
    }
    default:
        ok = false;
        break;
    }
    if (!ok && archive.getError() == FObjectArchiveBase::kNoError)
        archive.setError(FObjectArchiveBase::kStreamError);
    return ok && archive.getError() == FObjectArchiveBase::kNoError;
}

bool FAttributeValue::readObject(FObjectArchiveBase& archive)
{
    FStream* stream = archive.getStream();
    uint16_t flags = 0;
    if (!stream || !stream->readUInt16(flags))
        return false;
    const uint16_t kind = flags & kKindMask;
    const bool readable = kind == kInteger || kind == kDouble || kind == kObject || kind == kInterface
                          || (kind == kText && !(flags & kBorrowed));
    if (!readable)
        return false;
    clear();
    const uint16_t exclusion = static_cast<uint16_t>((m_flags | flags) & kExclusionMask);
    switch (kind) {
    case kInteger: {
        int64_t value = 0;
        if (!stream->readInt64(value))
            return false;
        setInt64(value);
        break;
    }
    case kDouble: {
        double value = 0;
        if (!stream->readDouble(value))
            return false;
        setDouble(value);
        break;
    }
    case kObject: {
        Orvantide::IPtr<CmObject> object = archive.readObject(CmObject::kClassName);
        // The reference read is the value's own, whatever ownership was stored.
        uint16_t ownership = flags & kOwnershipMask;
        if (!ownership)
            ownership = kCounted;
        clear();
        m_value.object = object.take();
        m_flags = static_cast<uint16_t>(kObject | ownership);
        break;
    }
    case kText: {
        Orvantide::IPtr<CmObject> object = archive.readObject(CmString::kClassName);
        clear();
        m_value.string = object ? static_cast<CmString*>(object.take()) : new CmString;
        m_flags = kText;
        break;
    }
    case kInterface: {
        // A new object of the stored class, made by the component registry; the value keeps a
        // reference to it. A class that cannot be made is read over and leaves no value.
        auto wrapper = Orvantide::IPtr<CmDelegatingUnknown>::adopt(new CmDelegatingUnknown(nullptr, nullptr));
        if (!wrapper->readObject(archive) || !wrapper->getDelegate())
            return false;
        setInterface(wrapper->getDelegate(), kCounted);
        break;
    }
    default:
        break;
    }
    m_flags = static_cast<uint16_t>((m_flags & ~kExclusionMask) | exclusion);
    return archive.getError() == FObjectArchiveBase::kNoError;
}
