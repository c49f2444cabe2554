#include "foundation/archive/fattributes.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "foundation/archive/fattributeforms.h"
#include "foundation/archive/fattrbuffer.h"
#include "foundation/archive/ffloatlist.h"
#include "foundation/archive/fintidattribute.h"
#include "foundation/archive/fintidattributelist.h"
#include "foundation/archive/fintlist.h"
#include "foundation/archive/fobjectlist.h"
#include "foundation/archive/fpersistentclasses.h"
#include "foundation/archive/fstringidattribute.h"
#include "foundation/archive/fstringidattributelist.h"
#include "foundation/archive/fstringlist.h"
#include "foundation/archive/fsublist.h"
#include "foundation/archive/fxmlinstance.h"
#include "foundation/archive/fxmlinstancetable.h"
#include "foundation/archive/fxmlreference.h"
#include "foundation/object/attributevariant.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/object/cminterfaces.h"
#include "foundation/object/cmstring.h"
#include "foundation/object/fhostclasses.h"
#include "foundation/object/fstring.h"
#include "foundation/object/fuid.h"
#include "foundation/stream/fmemorystream.h"
#include "foundation/text/cmbuffer.h"

CM_REGISTER_CLASS(FAttributes, 0)
static CmClassInfo s_attributesAlias(s_FAttributesClassInfo, "Attributes");
CM_REGISTER_PERSISTENT(FAttributes)
static FPersistentClassEntry s_attributesAliasPersistent("Attributes");

namespace Orvantide {
// The words FA1E32F9 CA6D46F5 A982F956 B1191B58 in the identifier byte layout.
const TUID IAttributes::iid = {0xF9, 0x32, 0x1E, 0xFA, 0x6D, 0xCA, 0xF5, 0x46,
                               0xA9, 0x82, 0xF9, 0x56, 0xB1, 0x19, 0x1B, 0x58};
} // namespace Orvantide

namespace {

using attributeforms::exactly;
using attributeforms::storedClassName;

Orvantide::FUnknown* createAttributesInterface()
{
    return static_cast<Orvantide::IAttributes*>(new FAttributes);
}

[[maybe_unused]] const int32_t s_fattributesRegistration = registerStartupFunction(0, [] {
    (void)registerHostClass(FUID(Orvantide::IAttributes::iid), &createAttributesInterface);
});

using Kind = FAttributeValue::Flags;

const char* keyText(const FStringIDAttribute* value)
{
    const char* text = value->getKey().getText();
    return text ? text : "";
}

// The object of an object value, or the CmObject behind an interface value; placeholders not unwrapped.
CmObject* rawObject(const FAttributeValue* value)
{
    if (!value)
        return nullptr;
    if (value->getKind() == Kind::kObject)
        return value->getObject();
    if (value->getKind() == Kind::kInterface) {
        Orvantide::FUnknown* unknown = value->getInterface();
        void* object = nullptr;
        if (unknown && unknown->queryInterface(CmObject::cmObjectIid, &object) == Orvantide::kResultOk)
            return static_cast<CmObject*>(object);
    }
    return nullptr;
}

// Compare mode 0: the program-wide default rule.
bool namesEqualByDefault(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    if (Orvantide::String::isCaseSensitiveByDefault())
        return a == b;
    for (size_t i = 0; i < a.size(); ++i) {
        if (Orvantide::String::toLowerChar(a[i]) != Orvantide::String::toLowerChar(b[i]))
            return false;
    }
    return true;
}

// Data and size of a binary value's object; false when it is none.
bool binaryOf(const CmObject* object, const void*& data, int64_t& size)
{
    if (!object)
        return false;
    if (object->isA(FMemoryStream::kClassName)) {
        const auto* stream = static_cast<const FMemoryStream*>(object);
        data = stream->getData();
        size = stream->getData() ? stream->getSize() : 0;
        return true;
    }
    if (object->isA(CmBuffer::kClassName)) {
        const FByteBuffer& buffer = static_cast<const CmBuffer*>(object)->getBuffer();
        data = buffer.getData();
        size = buffer.getData() ? buffer.getCapacity() : 0;
        return true;
    }
    if (object->isA(FAttrBuffer::kClassName)) {
        const auto* buffer = static_cast<const FAttrBuffer*>(object);
        data = buffer->getData();
        size = buffer->getData() ? buffer->getSize() : 0;
        return true;
    }
    return false;
}

// Truncation toward zero that stays defined for every double.
int64_t truncateToInt64(double value)
{
    if (std::isnan(value))
        return 0;
    if (value >= 9223372036854775807.0)
        return std::numeric_limits<int64_t>::max();
    if (value <= -9223372036854775808.0)
        return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(value);
}

// Holds value in place of whatever the entry holds, with the given ownership bits; safe when the
// entry already holds that very object.
void putObject(FAttributeValue* entry, CmObject* object, uint16_t ownership)
{
    if (entry->getKind() == Kind::kObject && entry->getObject() == object) {
        object->addReference();
        entry->clear();
        entry->setObject(object, ownership);
        object->releaseReference();
        return;
    }
    entry->setObject(object, ownership);
}

} // namespace

// The values of one or more FAttributes that share them (storeAttributes), in insertion order.
// Long lists get a name index, so that reading or building large trees does not go quadratic.
class FAttributes::ValueList : public CmObject {
public:
    static constexpr size_t kIndexFrom = 24;

    ValueList() = default;
    ValueList(const ValueList&) = delete;
    ValueList& operator=(const ValueList&) = delete;
    ~ValueList() override { clear(); }

    void clear()
    {
        std::vector<FStringIDAttribute*> values;
        values.swap(m_values);
        m_index.clear();
        m_indexed = false;
        for (FStringIDAttribute* value : values)
            value->releaseReference();
    }

    int32_t count() const { return static_cast<int32_t>(m_values.size()); }
    FStringIDAttribute* at(int32_t index) const
    {
        return index >= 0 && index < count() ? m_values[static_cast<size_t>(index)] : nullptr;
    }

    FStringIDAttribute* find(const char* name) const
    {
        const std::string_view key(name ? name : "");
        if (m_values.size() >= kIndexFrom) {
            buildIndex();
            const auto found = m_index.find(key);
            return found == m_index.end() ? nullptr : found->second;
        }
        for (FStringIDAttribute* value : m_values) {
            if (key == keyText(value))
                return value;
        }
        return nullptr;
    }

    // Takes over the value's reference.
    void append(FStringIDAttribute* value)
    {
        m_values.push_back(value);
        if (m_indexed)
            m_index.emplace(keyText(value), value);
    }

    bool remove(const char* name)
    {
        FStringIDAttribute* value = find(name);
        if (!value)
            return false;
        if (m_indexed)
            m_index.erase(keyText(value));
        for (auto it = m_values.begin(); it != m_values.end(); ++it) {
            if (*it == value) {
                m_values.erase(it);
                break;
            }
        }
        value->releaseReference();
        return true;
    }

private:
    void buildIndex() const
    {
        if (m_indexed)
            return;
        m_index.reserve(m_values.size() * 2);
        for (FStringIDAttribute* value : m_values)
            m_index.emplace(keyText(value), value);
        m_indexed = true;
    }

    std::vector<FStringIDAttribute*> m_values;
    mutable std::unordered_map<std::string_view, FStringIDAttribute*> m_index;
    mutable bool m_indexed = false;
};

FAttributes::FAttributes() = default;

FAttributes::FAttributes(const FAttributes& other) : CmObject(other), Orvantide::IAttributes(other)
{
    if (!other.m_values)
        return;
    for (int32_t i = 0; i < other.m_values->count(); ++i) {
        const FStringIDAttribute* value = other.m_values->at(i);
        if (value->isCopied())
            values().append(new FStringIDAttribute(*value));
    }
}

FAttributes::~FAttributes()
{
    if (m_values)
        m_values->releaseReference();
}

FAttributes::ValueList& FAttributes::values()
{
    if (!m_values)
        m_values = new ValueList;
    return *m_values;
}

int32_t FAttributes::countValues() const
{
    return m_values ? m_values->count() : 0;
}

FStringIDAttribute* FAttributes::valueAt(int32_t index) const
{
    return m_values ? m_values->at(index) : nullptr;
}

FStringIDAttribute* FAttributes::findValueNamed(const char* name) const
{
    return m_values ? m_values->find(name) : nullptr;
}

FStringIDAttribute* FAttributes::findOrAdd(const char* name)
{
    FStringIDAttribute* value = findValueNamed(name);
    if (!value) {
        value = new FStringIDAttribute(name ? name : "");
        values().append(value);
    }
    return value;
}

CmObject* FAttributes::objectOf(const char* name) const
{
    return unwrapXmlObject(rawObject(findValueNamed(name)));
}

FAttrList* FAttributes::findList(const char* name, const char* className) const
{
    CmObject* object = rawObject(findValueNamed(name));
    if (!object || !object->isClass(className))
        return nullptr;
    return static_cast<FAttrList*>(object);
}

// ---- plain values ----

bool FAttributes::setInt64(const char* name, int64_t value)
{
    findOrAdd(name)->setInt64(value);
    return true;
}

bool FAttributes::setDouble(const char* name, double value)
{
    findOrAdd(name)->setDouble(value);
    return true;
}

bool FAttributes::setText(const char* name, const char* text)
{
    // Copied first: the text may be the value's own.
    const std::string owned(text ? text : "");
    findOrAdd(name)->setText(owned.c_str());
    return true;
}

bool FAttributes::setBorrowedText(const char* name, const char* text)
{
    findOrAdd(name)->setBorrowedText(text);
    return true;
}

bool FAttributes::setString(const char* name, const Orvantide::String& text)
{
    const char* chars = text.getText();
    return setText(name, chars ? chars : "");
}

bool FAttributes::setObject(const char* name, Orvantide::IPtr<CmObject> object)
{
    if (object)
        putObject(findOrAdd(name), object.take(), Kind::kOwned);
    return true;
}

bool FAttributes::setPlainObject(const char* name, CmObject* object)
{
    if (object)
        putObject(findOrAdd(name), object, 0);
    return true;
}

bool FAttributes::setOrRemoveObject(const char* name, Orvantide::IPtr<CmObject> object)
{
    if (!object) {
        remove(name);
        return true;
    }
    return setObject(name, std::move(object));
}

bool FAttributes::setBinary(const char* name, const void* data, int32_t size)
{
    if (!data || size < 0)
        size = 0;
    return setObject(name, Orvantide::IPtr<CmObject>::adopt(new CmBuffer(data, static_cast<uint32_t>(size))));
}

bool FAttributes::setBorrowedBinary(const char* name, const void* data, int32_t size)
{
    if (!data || size < 0)
        size = 0;
    return setObject(name, Orvantide::IPtr<CmObject>::adopt(new FAttrBuffer(data, size)));
}

bool FAttributes::storeObject(const char* name, CmObject* object)
{
    if (!object)
        return false;
    auto nested = Orvantide::IPtr<FAttributes>::adopt(new FAttributes);
    if (!object->storeAttributes(*nested))
        return false;
    return setObject(name, std::move(nested));
}

bool FAttributes::getInt64(const char* name, int64_t& value) const
{
    const FStringIDAttribute* entry = findValueNamed(name);
    if (!entry)
        return false;
    switch (entry->getKind()) {
    case Kind::kInteger:
        value = entry->getInt64();
        return true;
    case Kind::kDouble:
        value = truncateToInt64(entry->getDouble());
        return true;
    case Kind::kText: {
        const char* text = entry->getText();
        value = text ? std::strtoll(text, nullptr, 10) : 0;
        return true;
    }
    default:
        return false;
    }
}

namespace {

template <class Narrow>
bool narrowed(const FAttributes& attributes, const char* name, Narrow& value)
{
    int64_t wide = 0;
    if (!attributes.getInt64(name, wide))
        return false;
    using Unsigned = std::make_unsigned_t<Narrow>;
    value = static_cast<Narrow>(static_cast<Unsigned>(static_cast<uint64_t>(wide)));
    return true;
}

} // namespace

bool FAttributes::getInt8(const char* name, int8_t& value) const { return narrowed(*this, name, value); }
bool FAttributes::getInt8(const char* name, uint8_t& value) const { return narrowed(*this, name, value); }
bool FAttributes::getInt16(const char* name, int16_t& value) const { return narrowed(*this, name, value); }
bool FAttributes::getInt16(const char* name, uint16_t& value) const { return narrowed(*this, name, value); }
bool FAttributes::getInt32(const char* name, int32_t& value) const { return narrowed(*this, name, value); }
bool FAttributes::getInt32(const char* name, uint32_t& value) const { return narrowed(*this, name, value); }

bool FAttributes::getBool(const char* name, bool& value) const
{
    int64_t wide = 0;
    if (!getInt64(name, wide))
        return false;
    value = wide != 0;
    return true;
}

int64_t FAttributes::getInt64Value(const char* name) const
{
    int64_t value = 0;
    return getInt64(name, value) ? value : 0;
}

bool FAttributes::getDouble(const char* name, double& value) const
{
    const FStringIDAttribute* entry = findValueNamed(name);
    if (!entry)
        return false;
    switch (entry->getKind()) {
    case Kind::kDouble:
        value = entry->getDouble();
        return true;
    case Kind::kInteger:
        value = static_cast<double>(entry->getInt64());
        return true;
    case Kind::kText: {
        const char* text = entry->getText();
        if (!text)
            return false;
        char* end = nullptr;
        const double parsed = std::strtod(text, &end);
        if (end == text)
            return false;
        value = parsed;
        return true;
    }
    default:
        return false;
    }
}

bool FAttributes::getFloat(const char* name, float& value) const
{
    double wide = 0.0;
    if (!getDouble(name, wide))
        return false;
    value = static_cast<float>(wide);
    return true;
}

double FAttributes::getDoubleValue(const char* name) const
{
    double value = 0.0;
    return getDouble(name, value) ? value : 0.0;
}

const char* FAttributes::getText(const char* name) const
{
    const FStringIDAttribute* entry = findValueNamed(name);
    if (!entry)
        return nullptr;
    if (entry->getKind() == Kind::kText || entry->getKind() == Kind::kObject)
        return entry->getText();
    return nullptr;
}

bool FAttributes::getString(const char* name, Orvantide::String& text) const
{
    const char* chars = getText(name);
    if (!chars)
        return false;
    text.assign(chars);
    return true;
}

Orvantide::IPtr<CmObject> FAttributes::getObject(const char* name, const char* className) const
{
    CmObject* object = objectOf(name);
    if (!object || (className && !object->isA(className)))
        return nullptr;
    return Orvantide::IPtr<CmObject>::share(object);
}

FAttributes* FAttributes::getAttributes(const char* name) const
{
    return castTo<FAttributes>(rawObject(findValueNamed(name)));
}

bool FAttributes::restoreObject(const char* name, CmObject* object) const
{
    FAttributes* nested = getAttributes(name);
    return nested && object && object->restoreAttributes(*nested);
}

FAttributes* FAttributes::getInstanceAttributes(const char* name) const
{
    CmObject* object = rawObject(findValueNamed(name));
    if (!object || !object->isA(FXmlObject::kClassName))
        return nullptr;
    return static_cast<FXmlObject*>(object)->getAttributes();
}

const void* FAttributes::getBinaryPointer(const char* name) const
{
    const void* data = nullptr;
    int64_t size = 0;
    return binaryOf(rawObject(findValueNamed(name)), data, size) ? data : nullptr;
}

int32_t FAttributes::getBinarySize(const char* name) const
{
    const void* data = nullptr;
    int64_t size = 0;
    if (!binaryOf(rawObject(findValueNamed(name)), data, size))
        return 0;
    return size > std::numeric_limits<int32_t>::max() ? std::numeric_limits<int32_t>::max()
                                                       : static_cast<int32_t>(size);
}

bool FAttributes::getBinary(const char* name, void* buffer, int32_t size) const
{
    const void* data = nullptr;
    int64_t stored = 0;
    if (!binaryOf(rawObject(findValueNamed(name)), data, stored) || size < 0 || stored < size)
        return false;
    if (size > 0) {
        if (!buffer)
            return false;
        std::memcpy(buffer, data, static_cast<size_t>(size));
    }
    return true;
}

bool FAttributes::contains(const char* name) const
{
    return findValueNamed(name) != nullptr;
}

bool FAttributes::remove(const char* name)
{
    return m_values && m_values->remove(name);
}

bool FAttributes::removeAll()
{
    if (m_values)
        m_values->clear();
    return true;
}

// ---- list values ----

namespace {

template <class List, class... Args>
List* obtainList(FAttributes& attributes, const char* name, Args... args)
{
    if (FStringIDAttribute* entry = attributes.findValueNamed(name)) {
        if (auto* list = exactly<List>(rawObject(entry)))
            return list;
    }
    auto* list = new List(args...);
    attributes.setObject(name, Orvantide::IPtr<CmObject>::adopt(list));
    return list;
}

} // namespace

bool FAttributes::addListInt(const char* name, int64_t value)
{
    obtainList<FIntList>(*this, name)->append(value);
    return true;
}

bool FAttributes::getNextListInt(const char* name, int64_t& value)
{
    auto* list = static_cast<FIntList*>(findList(name, FIntList::kClassName));
    return list && list->next(value);
}

bool FAttributes::getNextListInt32(const char* name, int32_t& value)
{
    auto* list = static_cast<FIntList*>(findList(name, FIntList::kClassName));
    return list && list->next(value);
}

bool FAttributes::getNextListInt16(const char* name, int16_t& value)
{
    auto* list = static_cast<FIntList*>(findList(name, FIntList::kClassName));
    return list && list->next(value);
}

bool FAttributes::addListFloat(const char* name, double value)
{
    obtainList<FFloatList>(*this, name)->append(value);
    return true;
}

bool FAttributes::getNextListFloat(const char* name, double& value)
{
    auto* list = static_cast<FFloatList*>(findList(name, FFloatList::kClassName));
    return list && list->next(value);
}

bool FAttributes::addListString(const char* name, const char* text)
{
    return appendListString(name, text, true);
}

bool FAttributes::addBorrowedListString(const char* name, const char* text)
{
    return appendListString(name, text, false);
}

bool FAttributes::appendListString(const char* name, const char* text, bool copy)
{
    if (!text)
        return false;
    if (auto* existing = static_cast<FStringList*>(findList(name, FStringList::kClassName))) {
        if (existing->ownsTexts() != copy)
            return false;
        return existing->append(text);
    }
    return obtainList<FStringList>(*this, name, copy)->append(text);
}

bool FAttributes::getNextListString(const char* name, Orvantide::String& text)
{
    auto* list = static_cast<FStringList*>(findList(name, FStringList::kClassName));
    return list && list->next(text);
}

bool FAttributes::addListObject(const char* name, Orvantide::IPtr<CmObject> object)
{
    if (!object)
        return false;
    if (auto* existing = static_cast<FObjectList*>(findList(name, FObjectList::kClassName))) {
        if (!existing->isOwning())
            return false;
        return existing->append(object.take());
    }
    return obtainList<FObjectList>(*this, name, true)->append(object.take());
}

bool FAttributes::addPlainListObject(const char* name, CmObject* object)
{
    if (!object)
        return false;
    if (auto* existing = static_cast<FObjectList*>(findList(name, FObjectList::kClassName))) {
        if (existing->isOwning())
            return false;
        return existing->append(object);
    }
    return obtainList<FObjectList>(*this, name, false)->append(object);
}

Orvantide::IPtr<CmObject> FAttributes::getNextListObject(const char* name, const char* className)
{
    auto* list = static_cast<FObjectList*>(findList(name, FObjectList::kClassName));
    CmObject* element = nullptr;
    if (!list || !list->next(element))
        return nullptr;
    element = unwrapXmlObject(element);
    if (!element || (className && !element->isA(className)))
        return nullptr;
    return Orvantide::IPtr<CmObject>::share(element);
}

bool FAttributes::addToSubList(const char* name, Orvantide::IPtr<CmObject> object)
{
    if (!object)
        return false;
    return obtainList<FSubList>(*this, name)->append(std::move(object));
}

Orvantide::IPtr<CmObject> FAttributes::getNextFromSubList(const char* name)
{
    auto* list = static_cast<FSubList*>(findList(name, FSubList::kClassName));
    return list ? list->next() : nullptr;
}

bool FAttributes::addObjectToSubList(const char* name, CmObject* object, bool convert)
{
    if (!object)
        return false;
    auto nested = Orvantide::IPtr<FAttributes>::adopt(new FAttributes);
    if (!object->storeAttributes(*nested) || (convert && !nested->storeObjectsAsInstances()))
        return false;
    return addToSubList(name, std::move(nested));
}

bool FAttributes::restoreNextFromSubList(const char* name, CmObject* object)
{
    Orvantide::IPtr<FAttributes> nested = castTo<FAttributes>(getNextFromSubList(name));
    return nested && object && object->restoreAttributes(*nested);
}

int32_t FAttributes::getListCount(const char* name) const
{
    CmObject* object = rawObject(findValueNamed(name));
    if (!object || !object->isA(FAttrList::kClassName))
        return 0;
    return static_cast<FAttrList*>(object)->getCount();
}

bool FAttributes::rewindList(const char* name)
{
    CmObject* object = rawObject(findValueNamed(name));
    if (!object || !object->isA(FAttrList::kClassName))
        return false;
    static_cast<FAttrList*>(object)->rewind();
    return true;
}

namespace {

// Depth-limited: a tree may hold a plain pointer to one of its own ancestors.
void rewindTree(const FAttributes& attributes, int32_t depth)
{
    if (depth > FAttributes::kMaxDepth)
        return;
    for (int32_t i = 0; i < attributes.countValues(); ++i) {
        const FStringIDAttribute* entry = attributes.valueAt(i);
        if (entry->getKind() != Kind::kObject)
            continue;
        CmObject* object = entry->getObject();
        if (!object)
            continue;
        if (object->isA(FAttributes::kClassName)) {
            rewindTree(*static_cast<FAttributes*>(object), depth + 1);
        } else if (auto* sub = exactly<FSubList>(object)) {
            sub->rewind();
            for (int32_t k = 0; k < sub->getCount(); ++k) {
                if (auto* nested = castTo<FAttributes>(sub->at(k)))
                    rewindTree(*nested, depth + 1);
            }
        } else if (object->isA(FAttrList::kClassName)) {
            static_cast<FAttrList*>(object)->rewind();
        }
    }
}

} // namespace

bool FAttributes::rewindLists()
{
    rewindTree(*this, 0);
    return true;
}

// ---- tree ----

namespace {

struct PathSearch {
    AttributeVariant* value = nullptr; // findValue: where a found value goes
    bool found = false;
};

FAttributes* searchPath(const FAttributes& level, std::string_view path, PathSearch& search, int32_t depth)
{
    if (depth > FAttributes::kMaxDepth)
        return nullptr;
    const size_t bar = path.find('|');
    const std::string_view head = bar == std::string_view::npos ? path : path.substr(0, bar);
    const std::string_view rest = bar == std::string_view::npos ? path : path.substr(bar + 1);
    std::string_view current = path;

    for (int32_t i = 0; i < level.countValues(); ++i) {
        const FStringIDAttribute* entry = level.valueAt(i);
        const std::string_view name = keyText(entry);
        CmObject* object = rawObject(entry);
        if (!object) {
            if (search.value && namesEqualByDefault(name, current)) {
                switch (entry->getKind()) {
                case Kind::kInteger: search.value->setInt(entry->getInt64()); break;
                case Kind::kDouble: search.value->setFloat(entry->getDouble()); break;
                case Kind::kText: search.value->setString(entry->getText()); break;
                default: break;
                }
                search.found = true;
                return nullptr;
            }
            continue;
        }
        FAttributes* candidate = nullptr;
        if (object->isA(FAttributes::kClassName))
            candidate = static_cast<FAttributes*>(object);
        else if (object->isA(FXmlObject::kClassName))
            candidate = static_cast<FXmlObject*>(object)->getAttributes();
        if (!search.value && candidate && namesEqualByDefault(name, current))
            return candidate;
        if (namesEqualByDefault(name, head))
            current = rest;
        if (candidate) {
            FAttributes* result = searchPath(*candidate, current, search, depth + 1);
            if (result || search.found)
                return result;
        } else if (auto* sub = exactly<FSubList>(object)) {
            sub->rewind();
            FAttributes* result = nullptr;
            for (int32_t k = 0; k < sub->getCount() && !result && !search.found; ++k) {
                if (auto* nested = castTo<FAttributes>(sub->at(k)))
                    result = searchPath(*nested, current, search, depth + 1);
            }
            sub->rewind();
            if (result || search.found)
                return result;
        }
    }
    return nullptr;
}

} // namespace

FAttributes* FAttributes::findAttributes(const char* path) const
{
    PathSearch search;
    return searchPath(*this, path ? path : "", search, 0);
}

bool FAttributes::findValue(const char* path, AttributeVariant& value) const
{
    PathSearch search;
    search.value = &value;
    searchPath(*this, path ? path : "", search, 0);
    return search.found;
}

namespace {

bool convertTree(FAttributes& attributes, FXmlConversionTable& table, int32_t depth);

bool convertEntry(FStringIDAttribute* entry, FXmlConversionTable& table, int32_t depth)
{
    if (entry->getKind() == Kind::kText) {
        if (entry->getFlags() & Kind::kBorrowed) {
            const char* text = entry->getText();
            const std::string copy(text ? text : "");
            entry->setText(copy.c_str());
        }
        return true;
    }
    if (entry->getKind() != Kind::kObject)
        return true;
    CmObject* object = entry->getObject();
    if (!object)
        return true;
    if (object->isA(FAttributes::kClassName))
        return convertTree(*static_cast<FAttributes*>(object), table, depth + 1);
    if (auto* buffer = exactly<FAttrBuffer>(object)) {
        auto* stream = new FMemoryStream;
        if (buffer->getSize() > 0 &&
            stream->write(buffer->getData(), buffer->getSize()) != buffer->getSize()) {
            stream->releaseReference();
            return false;
        }
        stream->rewind();
        putObject(entry, stream, Kind::kOwned);
        return true;
    }
    if (object->isA(FMemoryStream::kClassName) || object->isA(CmBuffer::kClassName)) {
        if ((entry->getFlags() & (Kind::kOwned | Kind::kCounted)) == 0)
            putObject(entry, object, Kind::kCounted);
        return true;
    }
    if (object->isA(FXmlObject::kClassName))
        return true;
    if (auto* list = exactly<FObjectList>(object)) {
        if (list->getCount() == 0)
            return true;
        auto* converted = new FObjectList(true);
        for (int32_t i = 0; i < list->getCount(); ++i) {
            CmObject* element = list->at(i);
            Orvantide::IPtr<CmObject> placeholder = element->isA(FXmlObject::kClassName)
                ? Orvantide::IPtr<CmObject>::share(element)
                : FAttributes::convertObjectToInstance(element, table);
            if (!placeholder) {
                converted->releaseReference();
                return false;
            }
            converted->append(placeholder.take());
        }
        putObject(entry, converted, Kind::kOwned);
        return true;
    }
    if (auto* sub = exactly<FSubList>(object)) {
        for (int32_t i = 0; i < sub->getCount(); ++i) {
            if (auto* nested = castTo<FAttributes>(sub->at(i))) {
                if (!convertTree(*nested, table, depth + 1))
                    return false;
            }
        }
        return true;
    }
    if (auto* strings = exactly<FStringList>(object)) {
        strings->makeTextsOwned();
        return true;
    }
    if (object->isA(FAttrList::kClassName))
        return true;
    Orvantide::IPtr<CmObject> placeholder = FAttributes::convertObjectToInstance(object, table);
    if (!placeholder)
        return false;
    putObject(entry, placeholder.take(), Kind::kOwned);
    return true;
}

bool convertTree(FAttributes& attributes, FXmlConversionTable& table, int32_t depth)
{
    if (depth > FAttributes::kMaxDepth)
        return false;
    for (int32_t i = 0; i < attributes.countValues(); ++i) {
        if (!convertEntry(attributes.valueAt(i), table, depth))
            return false;
    }
    return true;
}

} // namespace

Orvantide::IPtr<CmObject> FAttributes::convertObjectToInstance(CmObject* object, FXmlConversionTable& table)
{
    if (!object)
        return nullptr;
    if (FXmlInstance* instance = table.find(object))
        return Orvantide::IPtr<CmObject>::adopt(new FXmlReference(instance));
    auto* nested = new FAttributes;
    if (!object->storeAttributes(*nested)) {
        nested->releaseReference();
        return nullptr;
    }
    // Entered before its own values are converted, so an object that refers to itself meets its
    // instance instead of converting again.
    auto instance = Orvantide::IPtr<CmObject>::adopt(
        new FXmlInstance(FXmlObject::idOf(object), storedClassName(object), nested));
    table.add(object, static_cast<FXmlInstance*>(instance.get()));
    if (!convertTree(*nested, table, 1))
        return nullptr;
    return instance;
}

bool FAttributes::storeObjectsAsInstances()
{
    FXmlConversionTable table;
    return convertTree(*this, table, 0);
}

// ---- ID-keyed lists ----

namespace {

template <class List, class Key>
bool storeIdValues(FAttributes& target, const List& list, const char* name, Key nameOf)
{
    Orvantide::IPtr<FAttributes> nested;
    for (int32_t i = 0; i < list.count(); ++i) {
        const auto* value = list.at(i);
        if (!value || !value->isStored())
            continue;
        const std::string key = nameOf(*value);
        if (!nested)
            nested = Orvantide::IPtr<FAttributes>::adopt(new FAttributes);
        switch (value->getKind()) {
        case Kind::kInteger: nested->setInt64(key.c_str(), value->getInt64()); break;
        case Kind::kDouble: nested->setDouble(key.c_str(), value->getDouble()); break;
        case Kind::kText: nested->setBorrowedText(key.c_str(), value->getText()); break;
        case Kind::kObject: nested->setPlainObject(key.c_str(), value->getObject()); break;
        default: break;
        }
    }
    if (nested)
        target.setObject(name ? name : FAttributes::kIdAttributesName, std::move(nested));
    return true;
}

std::string fourCharName(uint32_t key)
{
    std::string name;
    for (int shift = 0; shift < 32; shift += 8)
        name.push_back(static_cast<char>((key >> shift) & 0xFF));
    return name;
}

uint32_t fourCharKey(const char* name)
{
    uint32_t key = 0;
    for (int i = 0; i < 4 && name[i]; ++i)
        key |= static_cast<uint32_t>(static_cast<uint8_t>(name[i])) << (8 * i);
    return key;
}

template <class List, class KeyOf>
bool restoreIdValues(const FAttributes& source, List& list, const char* name, bool keepExisting, KeyOf keyOf)
{
    const FAttributes* nested = source.getAttributes(name ? name : FAttributes::kIdAttributesName);
    if (!nested)
        return false;
    for (int32_t i = 0; i < nested->countValues(); ++i) {
        const FStringIDAttribute* value = nested->valueAt(i);
        const auto key = keyOf(keyText(value));
        if (keepExisting && list.hasKey(key))
            continue;
        switch (value->getKind()) {
        case Kind::kInteger: list.setInt64(key, value->getInt64()); break;
        case Kind::kDouble: list.setDouble(key, value->getDouble()); break;
        case Kind::kText: list.setText(key, value->getText()); break;
        case Kind::kObject:
        case Kind::kInterface:
            if (CmObject* object = unwrapXmlObject(rawObject(value))) {
                object->addReference();
                list.setObject(key, object, 1);
            }
            break;
        default: break;
        }
    }
    return true;
}

} // namespace

bool FAttributes::storeIdAttributes(const FStringIDAttributeList& list, const char* name)
{
    return storeIdValues(*this, list, name, [](const FStringIDAttribute& value) { return std::string(keyText(&value)); });
}

bool FAttributes::storeIdAttributes(const FIntIDAttributeList& list, const char* name)
{
    return storeIdValues(*this, list, name, [](const FIntIDAttribute& value) { return fourCharName(value.getKey()); });
}

bool FAttributes::restoreIdAttributes(FStringIDAttributeList& list, const char* name, bool keepExisting) const
{
    return restoreIdValues(*this, list, name, keepExisting, [](const char* key) { return key; });
}

bool FAttributes::restoreIdAttributes(FIntIDAttributeList& list, const char* name, bool keepExisting) const
{
    return restoreIdValues(*this, list, name, keepExisting, [](const char* key) { return fourCharKey(key); });
}

// ---- CmObject ----

bool FAttributes::storeAttributes(FAttributes& target)
{
    if (&target == this)
        return true;
    ValueList& shared = values();
    shared.addReference();
    if (target.m_values)
        target.m_values->releaseReference();
    target.m_values = &shared;
    return true;
}

bool FAttributes::restoreAttributes(FAttributes& source)
{
    return source.storeAttributes(*this);
}

// ---- Orvantide::IAttributes ----

Orvantide::tresult FAttributes::queryInterface(const Orvantide::TUID iid, void** obj)
{
    if (Orvantide::offerInterface(
            iid, obj, this, {{Orvantide::IAttributes::iid, static_cast<Orvantide::IAttributes*>(this)}}))
        return Orvantide::kResultOk;
    return CmObject::queryInterface(iid, obj);
}

namespace {

// A reference for the callee to keep: the variant's own when it owned one (it gives it up), else a
// new one.
Orvantide::IPtr<CmObject> takeVariantReference(AttributeVariant& value, CmObject* object)
{
    auto held = Orvantide::IPtr<CmObject>::share(object);
    if (value.isOwned())
        value.setObject(value.getObject()); // drops the variant's reference, ours replaces it
    return held;
}

} // namespace

Orvantide::tresult FAttributes::set(const char* name, AttributeVariant& value)
{
    switch (value.getType() & ~AttributeVariant::kOwned) {
    case AttributeVariant::kInteger: setInt64(name, value.getInt()); return Orvantide::kResultOk;
    case AttributeVariant::kFloat: setDouble(name, value.getFloat()); return Orvantide::kResultOk;
    case AttributeVariant::kString: setText(name, value.getString()); return Orvantide::kResultOk;
    case AttributeVariant::kObject: {
        CmObject* object = cmObjectOf(value.getObject());
        if (!object)
            return Orvantide::kResultFalse; // foreign objects need a delegating wrapper, not offered here
        if (value.isOwned())
            setObject(name, takeVariantReference(value, object));
        else
            setPlainObject(name, object);
        return Orvantide::kResultOk;
    }
    default:
        return Orvantide::kResultFalse;
    }
}

Orvantide::tresult FAttributes::queue(const char* name, AttributeVariant& value)
{
    switch (value.getType() & ~AttributeVariant::kOwned) {
    case AttributeVariant::kInteger: addListInt(name, value.getInt()); return Orvantide::kResultOk;
    case AttributeVariant::kFloat: addListFloat(name, value.getFloat()); return Orvantide::kResultOk;
    case AttributeVariant::kString:
        return addListString(name, value.getString()) ? Orvantide::kResultOk : Orvantide::kResultFalse;
    case AttributeVariant::kObject: {
        CmObject* object = cmObjectOf(value.getObject());
        if (!object)
            return Orvantide::kResultFalse;
        bool added = false;
        if (object->isA(FAttributes::kClassName)) // the sub-list always keeps a reference
            added = addToSubList(name, takeVariantReference(value, object));
        else if (value.isOwned())
            added = addListObject(name, takeVariantReference(value, object));
        else
            added = addPlainListObject(name, object);
        return added ? Orvantide::kResultOk : Orvantide::kResultFalse;
    }
    default:
        return Orvantide::kResultFalse;
    }
}

Orvantide::tresult FAttributes::setBinaryData(const char* name, const void* data, int32_t size, bool copy)
{
    if (copy)
        setBinary(name, data, size);
    else
        setBorrowedBinary(name, data, size);
    return Orvantide::kResultOk;
}

Orvantide::tresult FAttributes::get(const char* name, AttributeVariant& value)
{
    const FStringIDAttribute* entry = findValueNamed(name);
    if (!entry)
        return Orvantide::kResultFalse;
    switch (entry->getKind()) {
    case Kind::kInteger: value.setInt(entry->getInt64()); return Orvantide::kResultOk;
    case Kind::kDouble: value.setFloat(entry->getDouble()); return Orvantide::kResultOk;
    case Kind::kText: value.setString(entry->getText()); return Orvantide::kResultOk;
    case Kind::kObject:
    case Kind::kInterface:
        if (CmObject* object = unwrapXmlObject(rawObject(entry))) {
            value.setObject(object);
            return Orvantide::kResultOk;
        }
        return Orvantide::kResultFalse;
    default:
        return Orvantide::kResultFalse;
    }
}

Orvantide::tresult FAttributes::unqueue(const char* name, AttributeVariant& value)
{
    CmObject* list = rawObject(findValueNamed(name));
    if (!list)
        return Orvantide::kResultFalse;
    if (auto* ints = exactly<FIntList>(list)) {
        int64_t element = 0;
        if (!ints->next(element))
            return Orvantide::kResultFalse;
        value.setInt(element);
        return Orvantide::kResultOk;
    }
    if (auto* floats = exactly<FFloatList>(list)) {
        double element = 0.0;
        if (!floats->next(element))
            return Orvantide::kResultFalse;
        value.setFloat(element);
        return Orvantide::kResultOk;
    }
    if (auto* sub = exactly<FSubList>(list)) {
        Orvantide::IPtr<CmObject> element = sub->next();
        if (!element)
            return Orvantide::kResultFalse;
        value.setOwnedObject(element.get());
        return Orvantide::kResultOk;
    }
    if (auto* strings = exactly<FStringList>(list)) {
        const char* element = strings->next();
        if (!element)
            return Orvantide::kResultFalse;
        value.setString(element);
        return Orvantide::kResultOk;
    }
    if (!exactly<FObjectList>(list))
        return Orvantide::kResultFalse;
    Orvantide::IPtr<CmObject> element = getNextListObject(name);
    if (!element)
        return Orvantide::kResultFalse;
    if (element->isA(CmString::kClassName)) {
        const char* text = static_cast<CmString*>(element.get())->getText();
        value.setOwnedString(text ? text : "");
    } else {
        value.setOwnedObject(element.get());
    }
    return Orvantide::kResultOk;
}

int32_t FAttributes::getQueueItemCount(const char* name)
{
    return getListCount(name);
}

Orvantide::tresult FAttributes::resetQueue(const char* name)
{
    return rewindList(name) ? Orvantide::kResultOk : Orvantide::kResultFalse;
}

Orvantide::tresult FAttributes::resetAllQueues()
{
    rewindLists();
    return Orvantide::kResultOk;
}

Orvantide::tresult FAttributes::getBinaryData(const char* name, void* data, int32_t size)
{
    return getBinary(name, data, size) ? Orvantide::kResultOk : Orvantide::kResultFalse;
}

int32_t FAttributes::getBinaryDataSize(const char* name)
{
    return getBinarySize(name);
}
