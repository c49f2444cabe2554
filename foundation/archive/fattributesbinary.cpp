// The binary form of attribute trees, written into and read from binary object archives.
#include "foundation/archive/fattributes.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "foundation/archive/fattrbuffer.h"
#include "foundation/archive/fattributeforms.h"
#include "foundation/archive/ffloatlist.h"
#include "foundation/archive/fintlist.h"
#include "foundation/archive/fobjectarchivebase.h"
#include "foundation/archive/fobjectlist.h"
#include "foundation/archive/fpersistentclasses.h"
#include "foundation/archive/fstringidattribute.h"
#include "foundation/archive/fstringlist.h"
#include "foundation/archive/fsublist.h"
#include "foundation/archive/fxmlinstance.h"
#include "foundation/archive/fxmlinstancetable.h"
#include "foundation/archive/fxmlreference.h"
#include "foundation/object/cmclassdictionary.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/stream/fmemorystream.h"
#include "foundation/stream/fstream.h"
#include "foundation/text/cmbuffer.h"

namespace {

using attributeforms::exactly;
using attributeforms::storedClassName;

using Kind = FAttributeValue::Flags;

// Object codes of the binary form.
enum Code : uint16_t {
    kCodeObjectArray = 1,  // older: objects through the object archive
    kCodeIntList = 2,
    kCodeFloatList = 3,
    kCodeStringList = 4,
    kCodeSubList = 5,
    kCodeAttributes = 6,
    kCodeBinary = 7,
    kCodeArchived = 8,     // older: one object through the object archive
    kCodeInstance = 20,
    kCodeReference = 21,
    kCodeNamedArray = 101, // older: objects by class name and tree
    kCodeNamed = 108,      // older: one object by class name and tree
    kCodeObjectList = 201,
};

// The smallest stored value record: an empty name (int32) and a kind.
constexpr int64_t kMinValueBytes = 6;
// Elements of a list are read and appended in blocks, so memory follows the bytes actually read.
constexpr int32_t kBlockElements = 4096;



int64_t idFor(const CmObject* object)
{
    if (object->isA(FXmlObject::kClassName))
        return static_cast<const FXmlObject*>(object)->getId();
    return FXmlObject::idOf(object);
}

// ---- writing ----

class Writer {
public:
    Writer(FEndianStream& stream, FAttrWrittenSet& written) : m_stream(stream), m_written(written) {}

    bool tree(const FAttributes& attributes, int32_t depth)
    {
        if (depth > FAttributes::kMaxDepth)
            return false; // deeper than any reader accepts (or a tree that holds itself)
        const int32_t count = attributes.countValues();
        if (!m_stream.writeInt32(count))
            return false;
        for (int32_t i = 0; i < count; ++i) {
            if (!value(*attributes.valueAt(i), depth))
                return false;
        }
        return true;
    }

    bool instance(CmObject* object, int32_t depth)
    {
        m_written.add(object);
        int64_t id = idFor(object);
        if (auto* placeholder = exactly<FXmlInstance>(object)) {
            if (FAttributes* stored = placeholder->getAttributes())
                return text(placeholder->getStoredClassName()) && m_stream.writeUInt64(static_cast<uint64_t>(id)) &&
                       tree(*stored, depth + 1);
            object = placeholder->getCreatedObject();
            if (!object)
                return false;
            // Keeps the instance's ID: references elsewhere in the tree carry it.
            m_written.add(object);
        }
        auto* stored = new FAttributes;
        bool ok = object->storeAttributes(*stored) && text(storedClassName(object)) &&
                  m_stream.writeUInt64(static_cast<uint64_t>(id)) && tree(*stored, depth + 1);
        stored->releaseReference();
        return ok;
    }

private:
    // Length counting the terminator (0 for no text), then the bytes with the terminator.
    bool text(const char* chars)
    {
        if (!chars)
            return m_stream.writeInt32(0);
        const size_t length = std::strlen(chars);
        if (length >= static_cast<size_t>(std::numeric_limits<int32_t>::max()))
            return false;
        const int32_t stored = static_cast<int32_t>(length + 1);
        return m_stream.writeInt32(stored) && m_stream.write(chars, stored) == stored;
    }

    bool bytes(const void* data, int64_t size)
    {
        if (size < 0 || size > std::numeric_limits<int32_t>::max())
            return false;
        if (!m_stream.writeInt32(static_cast<int32_t>(size)))
            return false;
        return size == 0 || m_stream.write(data, size) == size;
    }

    bool value(const FStringIDAttribute& entry, int32_t depth)
    {
        const char* name = entry.getKey().getText();
        const uint16_t kind = entry.getFlags() & FAttributeValue::kKindMask;
        if (!text(name ? name : "") || !m_stream.writeUInt16(kind))
            return false;
        switch (kind) {
        case Kind::kInteger:
            return m_stream.writeInt64(entry.getInt64());
        case Kind::kDouble:
            return m_stream.writeDouble(entry.getDouble());
        case Kind::kText: {
            // A text kept as a null pointer is written as an empty text.
            const char* chars = entry.getText();
            return bytes(chars ? chars : "", chars ? static_cast<int64_t>(std::strlen(chars)) : 0);
        }
        case Kind::kObject:
            return object(entry.getObject(), depth);
        default:
            return true;
        }
    }

    bool code(uint16_t c) { return m_stream.writeUInt16(c); }

    bool object(CmObject* object, int32_t depth)
    {
        if (!object)
            return false;
        if (auto* nested = exactly<FAttributes>(object))
            return code(kCodeAttributes) && tree(*nested, depth + 1);
        if (auto* ints = exactly<FIntList>(object)) {
            ints->rewind();
            return code(kCodeIntList) && m_stream.writeInt32(ints->getCount()) &&
                   m_stream.writeInt64Array(ints->data(), ints->getCount());
        }
        if (auto* floats = exactly<FFloatList>(object)) {
            floats->rewind();
            if (!code(kCodeFloatList) || !m_stream.writeInt32(floats->getCount()))
                return false;
            for (int32_t i = 0; i < floats->getCount(); ++i) {
                if (!m_stream.writeDouble(floats->at(i)))
                    return false;
            }
            return true;
        }
        if (auto* strings = exactly<FStringList>(object)) {
            strings->rewind();
            if (!code(kCodeStringList) || !m_stream.writeInt32(strings->getCount()))
                return false;
            for (int32_t i = 0; i < strings->getCount(); ++i) {
                if (!text(strings->at(i)))
                    return false;
            }
            return true;
        }
        if (auto* sub = exactly<FSubList>(object)) {
            sub->rewind();
            if (!code(kCodeSubList) || !m_stream.writeInt32(sub->getCount()))
                return false;
            for (int32_t i = 0; i < sub->getCount(); ++i) {
                // Each element is stored as a tree: anything else cannot be written in its place.
                auto* nested = castTo<FAttributes>(sub->at(i));
                if (!nested || !tree(*nested, depth + 1))
                    return false;
            }
            return true;
        }
        if (auto* list = exactly<FObjectList>(object)) {
            list->rewind();
            if (!code(kCodeObjectList) || !m_stream.writeInt32(list->getCount()))
                return false;
            for (int32_t i = 0; i < list->getCount(); ++i) {
                if (!reference(list->at(i), depth))
                    return false;
            }
            return true;
        }
        if (exactly<FMemoryStream>(object) || exactly<CmBuffer>(object) || exactly<FAttrBuffer>(object)) {
            const void* data = nullptr;
            int64_t size = 0;
            if (auto* stream = exactly<FMemoryStream>(object)) {
                data = stream->getData();
                size = data ? stream->getSize() : 0;
            } else if (auto* buffer = exactly<CmBuffer>(object)) {
                data = buffer->getBuffer().getData();
                size = data ? buffer->getBuffer().getCapacity() : 0;
            } else {
                auto* block = static_cast<FAttrBuffer*>(object);
                data = block->getData();
                size = data ? block->getSize() : 0;
            }
            return code(kCodeBinary) && bytes(data, size);
        }
        return reference(object, depth);
    }

    // An object as code 20 (first occurrence, with its stored attributes) or 21 (its ID).
    bool reference(CmObject* object, int32_t depth)
    {
        if (!object)
            return false;
        if (auto* ref = exactly<FXmlReference>(object)) {
            if (!ref->getInstance())
                return code(kCodeReference) && m_stream.writeUInt64(static_cast<uint64_t>(ref->getId()));
            object = ref->getInstance();
        }
        if (m_written.contains(object))
            return code(kCodeReference) && m_stream.writeUInt64(static_cast<uint64_t>(idFor(object)));
        return code(kCodeInstance) && instance(object, depth);
    }

    FEndianStream& m_stream;
    FAttrWrittenSet& m_written;
};

// ---- reading ----

class Reader {
public:
    Reader(FEndianStream& stream, FXmlInstanceTable& instances, FObjectArchiveBase* archive, int64_t bytesLeft)
        : m_stream(stream), m_instances(instances), m_archive(archive)
    {
        const int64_t start = stream.tell();
        if (bytesLeft >= 0) {
            m_end = start + bytesLeft;
        } else if (start >= 0) {
            const int64_t end = stream.seek(0, FEndianStream::kSeekEnd);
            m_end = end >= start ? end : start;
            stream.seek(start, FEndianStream::kSeekSet);
        }
    }

    bool tree(FAttributes& target, int32_t depth)
    {
        if (depth > FAttributes::kMaxDepth)
            return false;
        int32_t count = 0;
        if (!m_stream.readInt32(count) || !fits(count, kMinValueBytes))
            return false;
        for (int32_t i = 0; i < count; ++i) {
            if (!value(target, depth))
                return false;
        }
        return true;
    }

    Orvantide::IPtr<FXmlInstance> instance(int32_t depth)
    {
        std::string className;
        uint64_t id = 0;
        if (!text(className) || !m_stream.readUInt64(id))
            return nullptr;
        auto stored = Orvantide::IPtr<FAttributes>::adopt(new FAttributes);
        if (!tree(*stored, depth + 1))
            return nullptr;
        auto made = Orvantide::IPtr<FXmlInstance>::adopt(
            new FXmlInstance(static_cast<int64_t>(id), className.c_str(), stored.take()));
        m_instances.addInstance(made.get());
        return made;
    }

private:
    int64_t remaining()
    {
        const int64_t position = m_stream.tell();
        if (position < 0)
            return 0;
        return m_end > position ? m_end - position : 0;
    }

    // Whether count elements of at least elementBytes each can still come from the input.
    bool fits(int32_t count, int64_t elementBytes)
    {
        return count >= 0 && static_cast<int64_t>(count) * elementBytes <= remaining();
    }

    // A length-prefixed text counting its terminator; the bytes up to the first zero are kept.
    bool text(std::string& out)
    {
        int32_t length = 0;
        if (!m_stream.readInt32(length) || length < 0 || length > remaining())
            return false;
        out.assign(static_cast<size_t>(length), '\0');
        if (length > 0 && m_stream.read(out.data(), length) != length)
            return false;
        out.resize(std::strlen(out.c_str()));
        return true;
    }

    bool value(FAttributes& target, int32_t depth)
    {
        std::string name;
        uint16_t kind = 0;
        if (!text(name) || !m_stream.readUInt16(kind))
            return false;
        switch (kind) {
        case Kind::kInteger: {
            int64_t integer = 0;
            return m_stream.readInt64(integer) && target.setInt64(name.c_str(), integer);
        }
        case Kind::kDouble: {
            double real = 0.0;
            return m_stream.readDouble(real) && target.setDouble(name.c_str(), real);
        }
        case Kind::kText: {
            int32_t length = 0;
            if (!m_stream.readInt32(length) || length < 0 || length > remaining())
                return false;
            std::string chars(static_cast<size_t>(length), '\0');
            if (length > 0 && m_stream.read(chars.data(), length) != length)
                return false;
            // An empty text is a value too.
            return target.setText(name.c_str(), chars.c_str());
        }
        case Kind::kObject: {
            uint16_t objectCode = 0;
            return m_stream.readUInt16(objectCode) && object(target, name.c_str(), objectCode, depth);
        }
        default:
            return true;
        }
    }

    // Takes over the reference of a value just made.
    bool store(FAttributes& target, const char* name, CmObject* made, bool ok)
    {
        auto object = Orvantide::IPtr<CmObject>::adopt(made);
        return ok && target.setObject(name, std::move(object));
    }

    bool object(FAttributes& target, const char* name, uint16_t objectCode, int32_t depth)
    {
        switch (objectCode) {
        case kCodeIntList: {
            int32_t count = 0;
            if (!m_stream.readInt32(count) || !fits(count, 8))
                return false;
            auto* list = new FIntList;
            list->reserve(count);
            // Kept off the stack: this frame recurses with nested trees.
            m_block.resize(static_cast<size_t>(std::min(kBlockElements, count)));
            bool ok = true;
            for (int32_t done = 0; done < count && ok;) {
                const int32_t n = std::min(kBlockElements, count - done);
                ok = m_stream.readInt64Array(m_block.data(), n);
                for (int32_t i = 0; ok && i < n; ++i)
                    list->append(m_block[static_cast<size_t>(i)]);
                done += n;
            }
            // An empty list is kept: the stored form says it existed.
            return store(target, name, list, ok);
        }
        case kCodeFloatList: {
            int32_t count = 0;
            if (!m_stream.readInt32(count) || !fits(count, 8))
                return false;
            auto* list = new FFloatList;
            list->reserve(count);
            bool ok = true;
            for (int32_t i = 0; i < count && ok; ++i) {
                double element = 0.0;
                ok = m_stream.readDouble(element);
                list->append(element);
            }
            return store(target, name, list, ok);
        }
        case kCodeStringList: {
            int32_t count = 0;
            if (!m_stream.readInt32(count) || !fits(count, 4))
                return false;
            auto* list = new FStringList(true);
            bool ok = true;
            std::string element;
            for (int32_t i = 0; i < count && ok; ++i) {
                ok = text(element);
                if (ok)
                    list->appendCopy(element.data(), static_cast<int32_t>(element.size()));
            }
            return store(target, name, list, ok);
        }
        case kCodeSubList: {
            int32_t count = 0;
            if (!m_stream.readInt32(count) || !fits(count, 4))
                return false;
            auto* list = new FSubList;
            bool ok = true;
            for (int32_t i = 0; i < count && ok; ++i) {
                auto element = Orvantide::IPtr<FAttributes>::adopt(new FAttributes);
                ok = tree(*element, depth + 1);
                list->append(std::move(element));
            }
            return store(target, name, list, ok);
        }
        case kCodeAttributes: {
            // A nested tree that fails leaves the stream at an unknown place: the read fails.
            auto* nested = new FAttributes;
            return store(target, name, nested, tree(*nested, depth + 1));
        }
        case kCodeBinary: {
            int32_t size = 0;
            if (!m_stream.readInt32(size) || size < 0 || size > remaining())
                return false;
            auto* block = new FMemoryStream;
            bool ok = true;
            if (size > 0) {
                ok = block->setSize(size) && m_stream.read(block->getData(), size) == size;
                block->rewind();
            }
            return store(target, name, block, ok);
        }
        case kCodeInstance: {
            Orvantide::IPtr<FXmlInstance> made = instance(depth);
            return made && target.setObject(name, std::move(made));
        }
        case kCodeReference: {
            uint64_t id = 0;
            if (!m_stream.readUInt64(id))
                return false;
            auto ref = Orvantide::IPtr<FXmlReference>::adopt(new FXmlReference(static_cast<int64_t>(id)));
            m_instances.addReference(ref.get());
            return target.setObject(name, std::move(ref));
        }
        case kCodeObjectList: {
            int32_t count = 0;
            if (!m_stream.readInt32(count) || !fits(count, 2))
                return false;
            auto* list = new FObjectList(true);
            bool ok = true;
            for (int32_t i = 0; i < count && ok; ++i) {
                uint16_t elementCode = 0;
                ok = m_stream.readUInt16(elementCode);
                if (!ok)
                    break;
                if (elementCode == kCodeInstance) {
                    Orvantide::IPtr<FXmlInstance> made = instance(depth);
                    ok = static_cast<bool>(made);
                    if (made)
                        list->append(made.take());
                } else if (elementCode == kCodeReference) {
                    uint64_t id = 0;
                    ok = m_stream.readUInt64(id);
                    if (ok) {
                        auto* ref = new FXmlReference(static_cast<int64_t>(id));
                        m_instances.addReference(ref);
                        list->append(ref);
                    }
                }
            }
            return store(target, name, list, ok);
        }
        case kCodeObjectArray:
        case kCodeArchived:
            return archived(target, name, objectCode == kCodeObjectArray);
        case kCodeNamedArray:
        case kCodeNamed:
            return named(target, name, objectCode == kCodeNamedArray, depth);
        default:
            return true;
        }
    }

    // Null after an error that concerns the one object only is dropped, and the error cleared.
    bool droppable()
    {
        const int32_t error = m_archive->getError();
        if (error == FObjectArchiveBase::kRecordError || error == FObjectArchiveBase::kObjectRefused) {
            m_archive->clearError();
            return true;
        }
        return false;
    }

    bool archived(FAttributes& target, const char* name, bool many)
    {
        if (!m_archive)
            return false;
        if (!many) {
            Orvantide::IPtr<CmObject> made = m_archive->readObject(nullptr, true);
            if (made)
                return target.setObject(name, std::move(made));
            droppable();
            return true;
        }
        int32_t count = 0;
        if (!m_stream.readInt32(count) || !fits(count, 4))
            return false;
        auto* list = new FObjectList(true);
        bool ok = true;
        for (int32_t i = 0; i < count && ok; ++i) {
            Orvantide::IPtr<CmObject> made = m_archive->readObject(nullptr, true);
            if (made)
                list->append(made.take());
            else
                ok = droppable();
        }
        return store(target, name, list, ok);
    }

    // Made by class name, only for classes registered as persistent; null for any other.
    Orvantide::IPtr<CmObject> restored(const std::string& className, FAttributes& stored)
    {
        CmClassDictionary* dictionary = CmClassDictionary::instance();
        if (!dictionary || !FPersistentClasses::contains(className.c_str()))
            return nullptr;
        Orvantide::IPtr<CmObject> made = dictionary->createObject(className.c_str());
        if (made && !made->restoreAttributes(stored))
            return nullptr;
        return made;
    }

    bool named(FAttributes& target, const char* name, bool many, int32_t depth)
    {
        int32_t count = 1;
        if (many && (!m_stream.readInt32(count) || !fits(count, 8)))
            return false;
        FObjectList* list = many ? new FObjectList(true) : nullptr;
        bool ok = true;
        for (int32_t i = 0; i < count && ok; ++i) {
            std::string className;
            ok = text(className);
            if (!ok)
                break;
            auto stored = Orvantide::IPtr<FAttributes>::adopt(new FAttributes);
            ok = tree(*stored, depth + 1);
            Orvantide::IPtr<CmObject> made = ok ? restored(className, *stored) : nullptr;
            if (!made)
                continue;
            if (list)
                list->append(made.take());
            else
                target.setObject(name, std::move(made));
        }
        return list ? store(target, name, list, ok) : ok;
    }

    FEndianStream& m_stream;
    FXmlInstanceTable& m_instances;
    FObjectArchiveBase* m_archive;
    int64_t m_end = 0;
    std::vector<int64_t> m_block;
};

} // namespace

bool FAttributes::writeBinary(FEndianStream& stream, FAttrWrittenSet& written) const
{
    return Writer(stream, written).tree(*this, 0);
}

bool FAttributes::readBinary(FEndianStream& stream, FXmlInstanceTable& instances, FObjectArchiveBase* archive,
                             int64_t bytesLeft)
{
    return Reader(stream, instances, archive, bytesLeft).tree(*this, 0);
}

bool FAttributes::writeObject(FObjectArchiveBase& archive)
{
    FStream* stream = archive.getStream();
    if (!stream)
        return false;
    FAttrWrittenSet written;
    return writeBinary(*stream, written);
}

bool FAttributes::readObject(FObjectArchiveBase& archive)
{
    FStream* stream = archive.getStream();
    if (!stream)
        return false;
    FXmlInstanceTable instances;
    if (!readBinary(*stream, instances, &archive, archive.getBytesLeft()))
        return false;
    // Every reference must find its instance, or the read is refused as a whole.
    return instances.resolveReferences() == 0;
}

// Free forms of the instance record, for writers and readers that keep their own tables.
bool writeBinaryInstance(FEndianStream& stream, CmObject* object, FAttrWrittenSet& written)
{
    return object && Writer(stream, written).instance(object, 0);
}

Orvantide::IPtr<FXmlInstance> readBinaryInstance(FEndianStream& stream, FXmlInstanceTable& instances,
                                                 int64_t bytesLeft)
{
    return Reader(stream, instances, nullptr, bytesLeft).instance(0);
}
