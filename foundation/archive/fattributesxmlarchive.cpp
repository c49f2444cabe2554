#include "foundation/archive/fattributesxmlarchive.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <unordered_map>

#include "foundation/archive/fattrbuffer.h"
#include "foundation/archive/fattributeforms.h"
#include "foundation/archive/fattributes.h"
#include "foundation/archive/ffloatlist.h"
#include "foundation/archive/fintlist.h"
#include "foundation/archive/fobjectlist.h"
#include "foundation/archive/fstringidattribute.h"
#include "foundation/archive/fstringlist.h"
#include "foundation/archive/fsublist.h"
#include "foundation/archive/fxmlinstance.h"
#include "foundation/archive/fxmlinstancetable.h"
#include "foundation/archive/fxmlreference.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/object/funknown.h"
#include "foundation/object/cmcontainer.h"
#include "foundation/object/fstring.h"
#include "foundation/stream/fmemorystream.h"
#include "foundation/stream/fstream.h"
#include "foundation/text/cmbuffer.h"
#include "foundation/text/cmbufferpool.h"
#include "foundation/xml/fxmlattribute.h"
#include "foundation/xml/fxmlparser.h"
#include "foundation/xml/fxmlwriter.h"
#include "platform/ascii.h"

namespace {

using attributeforms::exactly;
using attributeforms::storedClassName;

using Kind = FAttributeValue::Flags;

// Objects nested this deep are written after the tree, so object nesting never deepens a document.
constexpr int32_t kObjectInPlaceDepth = 8;
constexpr int32_t kIndentWidth = 3;
constexpr int32_t kHexDigitsPerLine = 64;
// Output is gathered and handed to the stream in pieces of about this size.
constexpr size_t kFlushSize = 64 * 1024;



bool isBinary(CmObject* object)
{
    return exactly<FMemoryStream>(object) || exactly<CmBuffer>(object) || exactly<FAttrBuffer>(object);
}

void appendInt(std::string& out, int64_t value)
{
    char digits[24];
    const auto result = std::to_chars(digits, digits + sizeof digits, value);
    out.append(digits, result.ptr);
}

// As "%.50g" in the C locale, whatever locale the program runs in.
void appendDouble(std::string& out, double value)
{
    if (std::isnan(value)) {
        out += std::signbit(value) ? "-nan" : "nan";
        return;
    }
    char digits[128];
    const auto result = std::to_chars(digits, digits + sizeof digits, value, std::chars_format::general, 50);
    out.append(digits, result.ptr);
}

const char* skipBlanks(const char* text)
{
    while (*text == ' ' || *text == '\t' || *text == '\r' || *text == '\n')
        ++text;
    return text;
}

// Leading decimal digits with an optional sign; 0 when there are none. Clamps like strtoll.
int64_t parseInt64(const char* text)
{
    if (!text)
        return 0;
    return std::strtoll(skipBlanks(text), nullptr, 10);
}

// As "%lf" reads a number, in the C locale; 0.0 when nothing can be read.
double parseDouble(const char* text)
{
    if (!text)
        return 0.0;
    const char* begin = skipBlanks(text);
    const char* end = begin + std::strlen(begin);
    bool negative = false;
    if (*begin == '+' || *begin == '-') {
        negative = *begin == '-';
        ++begin;
    }
    if (*begin == '+' || *begin == '-')
        return 0.0;
    double value = 0.0;
    const auto result = std::from_chars(begin, end, value, std::chars_format::general);
    if (result.ec == std::errc::result_out_of_range) {
        // Beyond the range: infinity, or zero below the smallest value, as the C library answers.
        value = std::strtod(begin, nullptr);
    } else if (result.ec != std::errc()) {
        return 0.0;
    }
    return negative ? -value : value;
}


} // namespace

// ---------------------------------------------------------------- writing

// The writer's output block: taken from the shared pool when a writer starts and given back when it
// ends, so that successive documents reuse one block. A failed append marks the output lost.
class PooledXmlOutput {
public:
    static constexpr uint32_t kStartSize = 1024;

    PooledXmlOutput()
    {
        m_failed = !CmBufferPool::shared().take(m_block, kStartSize);
        m_block.getBuffer().clear();
    }
    ~PooledXmlOutput() { CmBufferPool::shared().give(m_block); }
    PooledXmlOutput(const PooledXmlOutput&) = delete;
    PooledXmlOutput& operator=(const PooledXmlOutput&) = delete;

    void append(const char* bytes, size_t count)
    {
        if (count > 0 && !m_block.getBuffer().append(bytes, static_cast<uint32_t>(count)))
            m_failed = true;
    }
    void append(size_t count, char c)
    {
        for (size_t i = 0; i < count; ++i)
            *this += c;
    }
    PooledXmlOutput& operator+=(char c)
    {
        if (!m_block.getBuffer().putChar(static_cast<uint8_t>(c)))
            m_failed = true;
        return *this;
    }
    PooledXmlOutput& operator+=(const std::string& text)
    {
        append(text.data(), text.size());
        return *this;
    }
    size_t size() const { return m_block.getBuffer().getLength(); }
    bool empty() const { return size() == 0; }
    const uint8_t* data() const { return m_block.getBuffer().getData(); }
    void clear() { m_block.getBuffer().clear(); }
    bool failed() const { return m_failed; }

private:
    CmBuffer m_block;
    bool m_failed = false;
};

class FAttributesXmlArchive::Writer {
public:
    explicit Writer(FStream& stream) : m_stream(stream) { m_line.reserve(1024); }

    ~Writer()
    {
        for (CmObject* object : m_pending)
            object->releaseReference();
    }

    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    bool document(const char* rootName, const FAttributes& attributes)
    {
        return startTag(rootName, 0) && values(attributes, 1) && pending() && endTag(rootName, 0) && flush();
    }

    bool roots(const char* rootName, FAttributes* objects, FAttributes* attributes)
    {
        if (!startTag(rootName, 0) || !startTag("rootObjects", 1))
            return false;
        for (int32_t i = 0; objects && i < objects->countValues(); ++i) {
            FStringIDAttribute* entry = objects->valueAt(i);
            CmObject* object = (entry->getKind() == Kind::kObject) ? resolved(entry->getObject()) : nullptr;
            if (!object)
                return false;
            m_line.clear();
            m_line.append("<root");
            if (!addAttribute("name", keyOf(*entry)))
                return false;
            m_line += " ID=\"";
            appendInt(m_line, idOf(object));
            m_line += "\"/>";
            if (!line(2))
                return false;
            if (!isUnresolved(object) && m_written.add(object)) {
                object->addReference();
                m_pending.push_back(object);
            }
        }
        for (int32_t i = 0; attributes && i < attributes->countValues(); ++i) {
            FStringIDAttribute* entry = attributes->valueAt(i);
            CmObject* object = entry->getKind() == Kind::kObject ? entry->getObject() : nullptr;
            if (!object)
                return false;
            auto* stored = new FAttributes;
            const auto hold = Orvantide::IPtr<CmObject>::adopt(stored);
            m_line.clear();
            m_line.append("<root");
            if (!object->storeAttributes(*stored) || !addAttribute("name", keyOf(*entry)))
                return false;
            m_line += '>';
            if (!line(2) || !values(*stored, 3) || !endTag("root", 2))
                return false;
        }
        return endTag("rootObjects", 1) && pending() && endTag(rootName, 0) && flush();
    }

private:
    static const char* keyOf(const FStringIDAttribute& entry)
    {
        const char* key = entry.getKey().getText();
        return key ? key : "";
    }

    // A reference stands for its instance; one without an instance stays as it is.
    static CmObject* resolved(CmObject* object)
    {
        if (auto* reference = exactly<FXmlReference>(object)) {
            if (reference->getInstance())
                return reference->getInstance();
        }
        return object;
    }

    static bool isUnresolved(CmObject* object)
    {
        auto* reference = exactly<FXmlReference>(object);
        return reference && !reference->getInstance();
    }

    int64_t idOf(const CmObject* object) const
    {
        const auto alias = m_aliases.find(object);
        if (alias != m_aliases.end())
            return alias->second;
        if (object->isA(FXmlObject::kClassName))
            return static_cast<const FXmlObject*>(object)->getId();
        return FXmlObject::idOf(object);
    }

    // ---- output ----

    bool emit(const char* bytes, size_t count)
    {
        m_out.append(bytes, count);
        return m_out.size() < kFlushSize || flush();
    }

    bool flush()
    {
        if (m_out.failed())
            return false;
        if (m_out.empty())
            return true;
        const auto size = static_cast<int64_t>(m_out.size());
        const bool ok = m_stream.write(m_out.data(), size) == size;
        m_out.clear();
        return ok;
    }

    // The line buffer at the depth, ended by CR LF; an empty buffer writes nothing.
    bool line(int32_t depth)
    {
        if (m_line.empty())
            return true;
        if (depth > FAttributesXmlArchive::kMaxDepth)
            return false; // could not be read back
        m_out.append(static_cast<size_t>(depth * kIndentWidth), ' ');
        m_out += m_line;
        return emit("\r\n", 2);
    }

    bool emptyLine() { return emit("\r\n", 2); }

    bool startTag(const char* name, int32_t depth)
    {
        m_line.clear();
        m_line.append("<").append(name).append(">");
        return line(depth);
    }

    bool endTag(const char* name, int32_t depth)
    {
        m_line.clear();
        m_line.append("</").append(name).append(">");
        return line(depth);
    }

    // ' name="escaped value"'. A value whose escaped form the parser would refuse is not written:
    // the document would be lost as a whole when read.
    bool addAttribute(const char* name, const char* value)
    {
        m_escaped.clear();
        escapeXmlText(m_escaped, value ? value : "");
        if (m_escaped.size() > static_cast<size_t>(FXmlParser::kMaxAttributeValueLength))
            return false;
        m_line.append(" ").append(name).append("=\"").append(m_escaped).append("\"");
        return true;
    }

    bool addNumber(const char* name, int64_t value)
    {
        m_line.append(" ").append(name).append("=\"");
        appendInt(m_line, value);
        m_line += '"';
        return true;
    }

    bool addNumber(const char* name, double value)
    {
        m_line.append(" ").append(name).append("=\"");
        appendDouble(m_line, value);
        m_line += '"';
        return true;
    }

    // ---- values ----

    bool values(const FAttributes& attributes, int32_t depth)
    {
        const int32_t count = attributes.countValues();
        for (int32_t i = 0; i < count; ++i) {
            if (!value(*attributes.valueAt(i), depth))
                return false;
        }
        return true;
    }

    bool value(const FStringIDAttribute& entry, int32_t depth)
    {
        const char* name = keyOf(entry);
        switch (entry.getFlags() & FAttributeValue::kKindMask) {
        case Kind::kInteger:
            m_line.clear();
            m_line.append("<int");
            return addAttribute("name", name) && addNumber("value", entry.getInt64()) && closeEmpty(depth);
        case Kind::kDouble:
            m_line.clear();
            m_line.append("<float");
            return addAttribute("name", name) && addNumber("value", entry.getDouble()) && closeEmpty(depth);
        case Kind::kText:
            // A text kept as a null pointer is written as an empty text.
            m_line.clear();
            m_line.append("<string");
            return addAttribute("name", name) && addAttribute("value", entry.getText()) && closeEmpty(depth);
        case Kind::kObject:
            return object(name, entry.getObject(), depth);
        default:
            return true; // raw pointers and interfaces are never archived
        }
    }

    bool closeEmpty(int32_t depth)
    {
        m_line += "/>";
        return line(depth);
    }

    bool open(const char* element, const char* name, int32_t depth, const char* type = nullptr)
    {
        m_line.clear();
        m_line.append("<").append(element);
        if (!addAttribute("name", name) || (type && !addAttribute("type", type)))
            return false;
        m_line += '>';
        return line(depth);
    }

    bool object(const char* name, CmObject* object, int32_t depth)
    {
        if (!object)
            return true;
        if (auto* nested = exactly<FAttributes>(object))
            return open("member", name, depth) && values(*nested, depth + 1) && endTag("member", depth);
        if (auto* ints = exactly<FIntList>(object)) {
            ints->rewind();
            if (ints->getCount() == 0)
                return true;
            if (!open("list", name, depth, "int"))
                return false;
            for (int32_t i = 0; i < ints->getCount(); ++i) {
                m_line.clear();
                m_line.append("<item");
                if (!addNumber("value", ints->at(i)) || !closeEmpty(depth + 1))
                    return false;
            }
            return endTag("list", depth);
        }
        if (auto* floats = exactly<FFloatList>(object)) {
            floats->rewind();
            if (floats->getCount() == 0)
                return true;
            if (!open("list", name, depth, "float"))
                return false;
            for (int32_t i = 0; i < floats->getCount(); ++i) {
                m_line.clear();
                m_line.append("<item");
                if (!addNumber("value", floats->at(i)) || !closeEmpty(depth + 1))
                    return false;
            }
            return endTag("list", depth);
        }
        if (auto* strings = exactly<FStringList>(object)) {
            strings->rewind();
            if (strings->getCount() == 0)
                return true;
            if (!open("list", name, depth, "string"))
                return false;
            for (int32_t i = 0; i < strings->getCount(); ++i) {
                m_line.clear();
                m_line.append("<item");
                if (!addAttribute("value", strings->at(i)) || !closeEmpty(depth + 1))
                    return false;
            }
            return endTag("list", depth);
        }
        if (auto* sub = exactly<FSubList>(object)) {
            sub->rewind();
            if (sub->getCount() == 0)
                return true;
            if (!open("list", name, depth, "list"))
                return false;
            for (int32_t i = 0; i < sub->getCount(); ++i) {
                // Each element is stored as a tree: anything else cannot be written in its place.
                auto* element = castTo<FAttributes>(sub->at(i));
                if (!element || !startTag("item", depth + 1) || !values(*element, depth + 2) ||
                    !endTag("item", depth + 1))
                    return false;
            }
            return endTag("list", depth);
        }
        if (auto* list = exactly<FObjectList>(object)) {
            list->rewind();
            if (list->getCount() == 0)
                return true;
            if (!open("list", name, depth, "obj"))
                return false;
            for (int32_t i = 0; i < list->getCount(); ++i) {
                if (!listElement(list->at(i), depth + 1))
                    return false;
            }
            return endTag("list", depth);
        }
        if (isBinary(object))
            return binary(name, object, depth);
        return objectValue(name, object, depth);
    }

    bool binary(const char* name, CmObject* object, int32_t depth)
    {
        const uint8_t* data = nullptr;
        int64_t size = 0;
        if (auto* stream = exactly<FMemoryStream>(object)) {
            data = stream->getData();
            size = stream->getSize();
        } else if (auto* buffer = exactly<CmBuffer>(object)) {
            data = buffer->getBuffer().getData();
            size = buffer->getBuffer().getCapacity();
        } else {
            auto* block = static_cast<FAttrBuffer*>(object);
            data = static_cast<const uint8_t*>(block->getData());
            size = block->getSize();
        }
        if (!data)
            size = 0;
        if (!open("bin", name, depth))
            return false;
        if (depth + 1 > FAttributesXmlArchive::kMaxDepth)
            return false;
        static const char kDigits[] = "0123456789ABCDEF";
        const auto tabs = static_cast<size_t>(depth + 1);
        for (int64_t done = 0; done < size;) {
            const int64_t n = std::min<int64_t>(kHexDigitsPerLine / 2, size - done);
            m_out.append(tabs, '\t');
            for (int64_t i = 0; i < n; ++i) {
                const uint8_t byte = data[done + i];
                m_out += kDigits[byte >> 4];
                m_out += kDigits[byte & 15];
            }
            if (!emit("\r\n", 2))
                return false;
            done += n;
        }
        return endTag("bin", depth);
    }

    bool reference(const char* element, const char* attribute, const char* name, CmObject* object,
                   int32_t depth)
    {
        m_line.clear();
        m_line.append("<").append(element);
        if (name && !addAttribute("name", name))
            return false;
        return addNumber(attribute, idOf(object)) && closeEmpty(depth);
    }

    bool objectValue(const char* name, CmObject* object, int32_t depth)
    {
        object = resolved(object);
        if (isUnresolved(object) || m_written.contains(object))
            return reference("obj", "ID", name, object, depth);
        m_written.add(object);
        if (depth < kObjectInPlaceDepth)
            return objectElement(object, name, depth);
        object->addReference();
        m_pending.push_back(object);
        return reference("obj", "ID", name, object, depth);
    }

    bool listElement(CmObject* object, int32_t depth)
    {
        if (!object)
            return false;
        object = resolved(object);
        if (isUnresolved(object) || m_written.contains(object))
            return reference("item", "value", nullptr, object, depth);
        m_written.add(object);
        return objectElement(object, nullptr, depth);
    }

    bool objectElement(CmObject* object, const char* name, int32_t depth)
    {
        const int64_t id = idOf(object);
        const char* className = nullptr;
        FAttributes* attributes = nullptr;
        FAttributes* stored = nullptr;
        if (auto* instance = exactly<FXmlInstance>(object)) {
            attributes = instance->getAttributes();
            className = instance->getStoredClassName();
            if (!attributes) {
                object = instance->getCreatedObject();
                if (!object)
                    return false;
                // The object keeps the instance's ID: references elsewhere in the tree carry it.
                m_aliases.emplace(object, id);
                m_written.add(object);
            }
        }
        if (!attributes) {
            stored = new FAttributes;
            if (!object->storeAttributes(*stored)) {
                stored->releaseReference();
                return false;
            }
            attributes = stored;
            className = storedClassName(object);
        }
        const auto hold = Orvantide::IPtr<CmObject>::adopt(stored);
        m_line.clear();
        m_line.append("<obj class=\"").append(className ? className : "").append("\"");
        if (name && !addAttribute("name", name))
            return false;
        addNumber("ID", id);
        m_line += '>';
        return line(depth) && values(*attributes, depth + 1) && endTag("obj", depth);
    }

    bool pending()
    {
        if (m_pending.empty())
            return true;
        if (!emptyLine())
            return false;
        while (!m_pending.empty()) {
            CmObject* object = m_pending.front();
            m_pending.pop_front();
            const auto hold = Orvantide::IPtr<CmObject>::adopt(object);
            if (!objectElement(object, nullptr, 1) || !emptyLine())
                return false;
        }
        return true;
    }

    FStream& m_stream;
    PooledXmlOutput m_out;
    std::string m_line;
    std::string m_escaped;
    FAttrWrittenSet m_written;
    std::deque<CmObject*> m_pending; // one reference each
    // Objects made from instances, written under the instance's ID.
    std::unordered_map<const CmObject*, int64_t> m_aliases;
};

// ---------------------------------------------------------------- reading

class FAttributesXmlArchive::Reader : public FXmlParser {
public:
    enum State : int32_t {
        kRoot,
        kMember,
        kBinary,
        kObjectList,
        kSubList,
        kIntList,
        kFloatList,
        kStringList,
        kSubListItem,
        kObject,
        kRootContent,
    };

    struct Context {
        State state = kRoot;
        CmObject* object = nullptr;
        int32_t pendingDigits = 0;
        uint8_t digits[2] = {0, 0};
        int32_t depth = 0;
    };

    Reader(FStream* stream, FAttributesXmlArchive& archive, const char* rootName, FAttributes* target,
           bool roots)
        : FXmlParser(stream, true), m_archive(archive), m_rootName(rootName ? rootName : ""),
          m_target(target), m_roots(roots)
    {
    }

    bool run()
    {
        Context root;
        const bool ok = parse(&root);
        m_instances.resolveReferences();
        return ok;
    }

protected:
    bool startElement(const char* name, CmContainer& attributes, bool isEmpty, void* contextPointer) override
    {
        Context& context = *static_cast<Context*>(contextPointer);
        m_attributes = &attributes;
        FAttributes* target = targetOf(context);

        if (std::strcmp(name, "int") == 0) {
            if (!target)
                return false;
            const char* key = attribute("name");
            if (key)
                target->setInt64(key, parseInt64(attribute("value")));
            return true;
        }
        if (std::strcmp(name, "float") == 0) {
            if (!target)
                return false;
            const char* key = attribute("name");
            if (key)
                target->setDouble(key, parseDouble(attribute("value")));
            return true;
        }
        if (std::strcmp(name, "string") == 0) {
            if (!target)
                return false;
            const char* key = attribute("name");
            const char* text = attribute("value");
            if (key && text)
                target->setText(key, text);
            return true;
        }
        if (std::strcmp(name, "member") == 0) {
            const char* key = attribute("name");
            if (!target || !key)
                return false;
            auto* nested = new FAttributes;
            target->setObject(key, Orvantide::IPtr<CmObject>::adopt(nested));
            return nestedParse(context, kMember, nested);
        }
        if (std::strcmp(name, "bin") == 0) {
            const char* key = attribute("name");
            if (!target || !key)
                return false;
            auto* block = new FMemoryStream;
            target->setObject(key, Orvantide::IPtr<CmObject>::adopt(block));
            return nestedParse(context, kBinary, block);
        }
        if (std::strcmp(name, "list") == 0)
            return list(context, target);
        if (std::strcmp(name, "item") == 0)
            return item(context, isEmpty);
        if (std::strcmp(name, "obj") == 0)
            return object(context, target);
        if (std::strcmp(name, "rootObjects") == 0)
            return true;
        if (std::strcmp(name, "root") == 0)
            return root(context, isEmpty);
        if (context.state == kRoot) {
            if (std::strcmp(name, m_rootName) == 0)
                return true;
            setErrorState(kXmlMalformed);
        }
        return false;
    }

    void characters(const char* text, int32_t length, void* contextPointer) override
    {
        Context& context = *static_cast<Context*>(contextPointer);
        if (context.state != kBinary)
            return;
        auto* block = static_cast<FMemoryStream*>(context.object);
        if (length == 0) {
            block->shrinkToFit();
            block->rewind();
            context.pendingDigits = 0;
            return;
        }
        m_bytes.clear();
        for (int32_t i = 0; i < length; ++i) {
            const int value = platform::asciiHexValue(text[i]);
            if (value < 0)
                continue;
            context.digits[context.pendingDigits++] = static_cast<uint8_t>(value);
            if (context.pendingDigits == 2) {
                m_bytes.push_back(static_cast<char>((context.digits[0] << 4) | context.digits[1]));
                context.pendingDigits = 0;
            }
        }
        if (!m_bytes.empty() && block->write(m_bytes.data(), static_cast<int64_t>(m_bytes.size())) !=
                                    static_cast<int64_t>(m_bytes.size()))
            setErrorState(kXmlMalformed); // out of memory: the block would be silently short
    }

private:
    // The attribute of the element being handled, compared as names are by default; null when absent.
    const char* attribute(const char* name) const
    {
        const int32_t count = m_attributes->count();
        for (int32_t i = 0; i < count; ++i) {
            auto* entry = castTo<FXmlAttribute>(m_attributes->at(i));
            if (entry && std::strcmp(entry->getName(), name) == 0)
                return entry->getValue();
        }
        return nullptr;
    }

    FAttributes* targetOf(const Context& context) const
    {
        if (context.state == kRoot)
            return m_target;
        return context.object && context.object->isClass(FAttributes::kClassName)
                   ? static_cast<FAttributes*>(context.object)
                   : nullptr;
    }

    bool nestedParse(const Context& parent, State state, CmObject* object)
    {
        Context context;
        context.state = state;
        context.object = object;
        context.depth = parent.depth + 1;
        // Every element with content costs a level of recursion, and so does one written empty.
        if (context.depth > FAttributesXmlArchive::kMaxDepth) {
            setErrorState(kXmlMalformed);
            return false;
        }
        return parse(&context);
    }

    bool list(const Context& context, FAttributes* target)
    {
        const char* key = attribute("name");
        const char* type = attribute("type");
        if (!target || !key || !type)
            return false;
        CmObject* made = nullptr;
        State state = kRoot;
        if (std::strcmp(type, "obj") == 0) {
            made = new FObjectList(true);
            state = kObjectList;
        } else if (std::strcmp(type, "list") == 0) {
            made = new FSubList;
            state = kSubList;
        } else if (std::strcmp(type, "int") == 0) {
            made = new FIntList;
            state = kIntList;
        } else if (std::strcmp(type, "float") == 0) {
            made = new FFloatList;
            state = kFloatList;
        } else if (std::strcmp(type, "string") == 0) {
            made = new FStringList(true);
            state = kStringList;
        } else {
            return true; // its elements count as the enclosing element's
        }
        target->setObject(key, Orvantide::IPtr<CmObject>::adopt(made));
        return nestedParse(context, state, made);
    }

    bool item(const Context& context, bool isEmpty)
    {
        switch (context.state) {
        case kIntList:
            if (!isEmpty)
                return false;
            static_cast<FIntList*>(context.object)->append(parseInt64(attribute("value")));
            return true;
        case kFloatList:
            if (!isEmpty)
                return false;
            static_cast<FFloatList*>(context.object)->append(parseDouble(attribute("value")));
            return true;
        case kStringList:
            if (!isEmpty)
                return false;
            if (const char* text = attribute("value"))
                static_cast<FStringList*>(context.object)->append(text);
            return true;
        case kObjectList: {
            const char* value = attribute("value");
            const int64_t id = parseInt64(value);
            if (!isEmpty || !value || id == 0)
                return false;
            auto* reference = new FXmlReference(id);
            m_instances.addReference(reference);
            static_cast<FObjectList*>(context.object)->append(reference);
            return true;
        }
        case kSubList: {
            if (isEmpty)
                return false;
            auto* element = new FAttributes;
            static_cast<FSubList*>(context.object)->append(Orvantide::IPtr<CmObject>::adopt(element));
            return nestedParse(context, kSubListItem, element);
        }
        default:
            return true;
        }
    }

    bool object(const Context& context, FAttributes* target)
    {
        if (m_attributes->count() == 0)
            return false;
        const char* className = attribute("class");
        const char* key = attribute("name");
        const char* idText = attribute("ID");
        const int64_t id = parseInt64(idText);
        if (!idText || id == 0)
            return false;
        FObjectList* list =
            context.state == kObjectList ? static_cast<FObjectList*>(context.object) : nullptr;
        if (!className) {
            if (target && !key)
                return false;
            if (!target && !list)
                return false;
            auto* reference = new FXmlReference(id);
            m_instances.addReference(reference);
            if (target)
                target->setObject(key, Orvantide::IPtr<CmObject>::adopt(reference));
            else
                list->append(reference);
            return true;
        }
        // A second instance under one ID would be held by nothing while its content is parsed.
        if (m_instances.findInstance(id))
            return false;
        auto* stored = new FAttributes;
        auto* instance = new FXmlInstance(id, className, stored);
        m_instances.addInstance(instance);
        if (target && key)
            target->setObject(key, Orvantide::IPtr<CmObject>::adopt(instance));
        else if (list)
            list->append(instance);
        else
            instance->releaseReference(); // kept by the instance table alone
        return nestedParse(context, kObject, stored);
    }

    bool root(const Context& context, bool isEmpty)
    {
        if (!m_roots)
            return false;
        const char* key = attribute("name");
        if (!key)
            return false;
        if (isEmpty) {
            const char* idText = attribute("ID");
            const int64_t id = parseInt64(idText);
            if (!idText || id == 0)
                return false;
            auto* reference = new FXmlReference(id);
            m_instances.addReference(reference);
            m_archive.rootObjects().setObject(key, Orvantide::IPtr<CmObject>::adopt(reference));
            return true;
        }
        auto* stored = new FAttributes;
        m_archive.rootAttributes().setObject(key, Orvantide::IPtr<CmObject>::adopt(stored));
        return nestedParse(context, kRootContent, stored);
    }

    FAttributesXmlArchive& m_archive;
    const char* m_rootName;
    FAttributes* m_target;
    bool m_roots;
    FXmlInstanceTable m_instances;
    CmContainer* m_attributes = nullptr; // of the element being handled
    std::string m_bytes;
};

// ---------------------------------------------------------------- archive

FAttributesXmlArchive::FAttributesXmlArchive(FStream* stream, bool writing)
    : m_stream(stream), m_writing(writing)
{
    if (m_stream)
        m_stream->addReference();
}

FAttributesXmlArchive::~FAttributesXmlArchive()
{
    CmBufferPool::shared().trim(0);
    if (m_rootObjects)
        m_rootObjects->releaseReference();
    if (m_rootAttributes)
        m_rootAttributes->releaseReference();
    if (m_stream)
        m_stream->releaseReference();
}

FAttributes& FAttributesXmlArchive::rootObjects()
{
    if (!m_rootObjects)
        m_rootObjects = new FAttributes;
    return *m_rootObjects;
}

FAttributes& FAttributesXmlArchive::rootAttributes()
{
    if (!m_rootAttributes)
        m_rootAttributes = new FAttributes;
    return *m_rootAttributes;
}

bool FAttributesXmlArchive::writeAttributes(const char* rootName, const FAttributes& attributes)
{
    if (!m_writing || !m_stream || !rootName)
        return false;
    Writer writer(*m_stream);
    return writer.document(rootName, attributes);
}

bool FAttributesXmlArchive::readAttributes(const char* rootName, FAttributes& target)
{
    return read(rootName, &target, false);
}

bool FAttributesXmlArchive::addRootObject(const char* name, CmObject* object)
{
    return rootObjects().setPlainObject(name, object);
}

bool FAttributesXmlArchive::addRootAttributes(const char* name, CmObject* object)
{
    return rootAttributes().setPlainObject(name, object);
}

bool FAttributesXmlArchive::writeRoots(const char* rootName)
{
    if (!m_writing || !m_stream || !rootName)
        return false;
    Writer writer(*m_stream);
    return writer.roots(rootName, m_rootObjects, m_rootAttributes);
}

bool FAttributesXmlArchive::readRoots(const char* rootName)
{
    return read(rootName, nullptr, true);
}

bool FAttributesXmlArchive::read(const char* rootName, FAttributes* target, bool roots)
{
    m_errorText.clear();
    m_errorLine.clear();
    if (m_writing || !m_stream || !rootName)
        return false;
    Reader reader(m_stream, *this, rootName, target, roots);
    const bool ok = reader.run();
    if (!ok) {
        m_errorText = reader.getErrorText();
        Orvantide::String line;
        reader.getLineText(line);
        m_errorLine = line.getText() ? line.getText() : "";
    }
    return ok;
}

Orvantide::IPtr<CmObject> FAttributesXmlArchive::getRootObject(const char* name, const char* className) const
{
    return m_rootObjects ? m_rootObjects->getObject(name, className) : nullptr;
}

bool FAttributesXmlArchive::restoreRoot(const char* name, CmObject* object) const
{
    FAttributes* stored = m_rootAttributes ? m_rootAttributes->getAttributes(name) : nullptr;
    return stored && object && object->restoreAttributes(*stored);
}
