#include "ui/draw/uidescription.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "files/image/udibitmap.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/object/cmcontainer.h"
#include "foundation/stream/fmemorystream.h"
#include "foundation/util/pzlibengine.h"
#include "foundation/xml/fxmlattribute.h"
#include "foundation/xml/fxmlparser.h"
#include "platform/file.h"

CM_REGISTER_CLASS(UIDescriptionNode, 0)
CM_REGISTER_CLASS(UIDescription, 0)

namespace {

const std::string s_uiDescriptionNoText;

// Deeper trees than this are taken for hostile data: reading and parsing recurse.
constexpr int32_t kUIDescriptionMaxDepth = 256;

bool uiDescriptionTreesEqual(const std::vector<Orvantide::IPtr<UIDescriptionNode>>& a,
                             const std::vector<Orvantide::IPtr<UIDescriptionNode>>& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (!a[i]->equals(*b[i]))
            return false;
    return true;
}

bool uiDescriptionNodesEqual(const UIDescriptionNode* a, const UIDescriptionNode* b)
{
    return (!a && !b) || (a && b && a->equals(*b));
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Writer and reader

void UIDescriptionWriter::writeInt32(int32_t value)
{
    const auto u = static_cast<uint32_t>(value);
    const char bytes[4] = {char(u & 0xff), char((u >> 8) & 0xff), char((u >> 16) & 0xff), char((u >> 24) & 0xff)};
    m_bytes.append(bytes, 4);
}

void UIDescriptionWriter::writeTag(const char tag[4])
{
    m_bytes.append(tag, 4);
}

void UIDescriptionWriter::writeString(std::string_view text)
{
    writeInt32(static_cast<int32_t>(text.size()));
    m_bytes.append(text.data(), text.size());
}

void UIDescriptionWriter::writeBytes(const void* data, size_t count)
{
    m_bytes.append(static_cast<const char*>(data), count);
}

void UIDescriptionWriter::writeColor(const UColor& color)
{
    for (uint16_t channel : {color.red, color.green, color.blue}) {
        const char bytes[2] = {char(channel & 0xff), char(channel >> 8)};
        m_bytes.append(bytes, 2);
    }
}

void UIDescriptionWriter::writeRect(const URect& rect)
{
    writeInt32(rect.left);
    writeInt32(rect.top);
    writeInt32(rect.right);
    writeInt32(rect.bottom);
}

void UIDescriptionWriter::writePoint(const UPoint& point)
{
    writeInt32(point.x);
    writeInt32(point.y);
}

void UIDescriptionWriter::writeBitmap(int32_t width, int32_t height, int32_t depth, const std::vector<uint8_t>& rows)
{
    writeInt32(width);
    writeInt32(height);
    writeInt32(depth);
    if (m_compression > 0.0f && !rows.empty() && rows.size() <= 0x7fffffff) {
        PZlibEngine engine;
        auto compressor = engine.createCompressor();
        auto packed = Orvantide::IPtr<FMemoryStream>::adopt(new FMemoryStream);
        if (compressor && compressor->open(*packed, std::min(m_compression, 1.0f)) &&
            compressor->write(rows.data(), static_cast<int32_t>(rows.size())) && compressor->finish() &&
            packed->getSize() < 0x7fffffff) {
            writeInt32(static_cast<int32_t>(packed->getSize()));
            m_bytes.push_back(1);
            writeBytes(packed->getData(), static_cast<size_t>(packed->getSize()));
            return;
        }
    }
    writeInt32(static_cast<int32_t>(rows.size()));
    m_bytes.push_back(0);
    writeBytes(rows.data(), rows.size());
}

bool UIDescriptionReader::readTag(const char tag[4])
{
    const uint8_t* at = nullptr;
    if (!take(4, at))
        return false;
    if (std::memcmp(at, tag, 4) != 0)
        m_failed = true;
    return !m_failed;
}

bool UIDescriptionReader::readColor(UColor& color)
{
    const uint8_t* at = nullptr;
    if (!take(6, at))
        return false;
    color.red = uint16_t(at[0] | at[1] << 8);
    color.green = uint16_t(at[2] | at[3] << 8);
    color.blue = uint16_t(at[4] | at[5] << 8);
    return true;
}

bool UIDescriptionReader::readRect(URect& rect)
{
    return readInt32(rect.left) && readInt32(rect.top) && readInt32(rect.right) && readInt32(rect.bottom);
}

bool UIDescriptionReader::readPoint(UPoint& point)
{
    return readInt32(point.x) && readInt32(point.y);
}

bool UIDescriptionReader::readBitmap(int32_t& width, int32_t& height, int32_t& depth, std::vector<uint8_t>& rows)
{
    int32_t size = 0;
    const uint8_t* flag = nullptr;
    const uint8_t* data = nullptr;
    if (!readInt32(width) || !readInt32(height) || !readInt32(depth) || !readInt32(size) || !take(1, flag))
        return false;
    const int64_t stride = UDIBitmap::rowStride(width, depth);
    const int64_t expected = stride * (height > 0 ? height : 0);
    if (width <= 0 || height <= 0 || stride <= 0 || expected > kMaxPictureBytes || size <= 0 ||
        (*flag != 0 && *flag != 1) || !take(static_cast<size_t>(size), data)) {
        m_failed = true;
        return false;
    }
    if (*flag == 0) {
        if (size != expected) {
            m_failed = true;
            return false;
        }
        rows.assign(data, data + size);
        return true;
    }
    // Unpacked in steps, so that a false size cannot make us allocate what the data does not hold.
    PZlibEngine engine;
    auto decompressor = engine.createDecompressor();
    auto source = Orvantide::IPtr<FMemoryStream>::adopt(new FMemoryStream);
    source->constructOnMemory(const_cast<uint8_t*>(data), size);
    if (!decompressor || !decompressor->open(*source)) {
        m_failed = true;
        return false;
    }
    rows.clear();
    uint8_t chunk[16384];
    for (;;) {
        const int32_t got = decompressor->read(chunk, sizeof(chunk));
        if (got < 0 || int64_t(rows.size()) + got > expected) {
            m_failed = true;
            break;
        }
        if (got == 0)
            break;
        rows.insert(rows.end(), chunk, chunk + got);
    }
    if (!decompressor->close() || rows.empty())
        m_failed = true;
    if (m_failed)
        rows.clear();
    return !m_failed;
}

// ---------------------------------------------------------------------------------------------
// Nodes

UIDescriptionNode::UIDescriptionNode(const UIDescriptionNode& other)
    : CmObject(other), m_type(other.m_type), m_name(other.m_name), m_attributes(other.m_attributes),
      m_width(other.m_width), m_height(other.m_height), m_depth(other.m_depth), m_rows(other.m_rows)
{
    for (const auto& child : other.m_children)
        m_children.push_back(Orvantide::IPtr<UIDescriptionNode>::adopt(new UIDescriptionNode(*child)));
}

UIDescriptionNode::~UIDescriptionNode()
{
    // Children held only here are emptied before they go, so each destructor sees no children.
    std::vector<Orvantide::IPtr<UIDescriptionNode>> pending = std::move(m_children);
    while (!pending.empty()) {
        Orvantide::IPtr<UIDescriptionNode> node = std::move(pending.back());
        pending.pop_back();
        if (node && node->getRefCount() == 1) {
            for (auto& child : node->m_children)
                pending.push_back(std::move(child));
            node->m_children.clear();
        }
    }
}

Orvantide::IPtr<UIDescriptionNode> UIDescriptionNode::create(int32_t type)
{
    switch (type) {
    case kElement:
    case kScheme:
    case kTemplate:
    case kShared:
    case kFileResource:
    case kPicture: return Orvantide::IPtr<UIDescriptionNode>::adopt(new UIDescriptionNode(type, {}));
    default: return nullptr;
    }
}

const std::string& UIDescriptionNode::getAttribute(std::string_view name) const
{
    for (const auto& [key, value] : m_attributes)
        if (key == name)
            return value;
    return s_uiDescriptionNoText;
}

void UIDescriptionNode::setAttribute(std::string_view name, std::string_view value)
{
    for (auto& [key, old] : m_attributes)
        if (key == name) {
            old = value;
            return;
        }
    m_attributes.emplace_back(name, value);
}

void UIDescriptionNode::setPicture(int32_t width, int32_t height, int32_t depth, std::vector<uint8_t> rows)
{
    m_width = width;
    m_height = height;
    m_depth = depth;
    m_rows = std::move(rows);
}

void UIDescriptionNode::addChild(UIDescriptionNode* child)
{
    if (child)
        m_children.push_back(Orvantide::IPtr<UIDescriptionNode>::share(child));
}

UIDescriptionNode* UIDescriptionNode::getChild(int32_t index) const
{
    return index >= 0 && index < countChildren() ? m_children[static_cast<size_t>(index)].get() : nullptr;
}

UIDescriptionNode* UIDescriptionNode::findChild(std::string_view name) const
{
    for (const auto& child : m_children)
        if (child->getAttribute("name") == name)
            return child.get();
    return nullptr;
}

void UIDescriptionNode::writePayload(UIDescriptionWriter& writer) const
{
    writer.writeString(m_name);
    writer.writeInt32(static_cast<int32_t>(m_attributes.size()));
    for (const auto& [key, value] : m_attributes) {
        writer.writeString(key);
        writer.writeString(value);
    }
    if (m_type == kPicture)
        writer.writeBitmap(m_width, m_height, m_depth, m_rows);
}

bool UIDescriptionNode::readPayload(UIDescriptionReader& reader)
{
    int32_t count = 0;
    if (!reader.readString(m_name) || !reader.readInt32(count) || count < 0 ||
        static_cast<size_t>(count) > reader.remaining() / 8)
        return false;
    m_attributes.clear();
    m_attributes.reserve(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        auto& [key, value] = m_attributes.emplace_back();
        if (!reader.readString(key) || !reader.readString(value))
            return false;
    }
    if (m_type == kPicture)
        return reader.readBitmap(m_width, m_height, m_depth, m_rows);
    return true;
}

bool UIDescriptionNode::equals(const UIDescriptionNode& other) const
{
    return m_type == other.m_type && m_name == other.m_name && m_attributes == other.m_attributes &&
           m_width == other.m_width && m_height == other.m_height && m_depth == other.m_depth &&
           m_rows == other.m_rows && uiDescriptionTreesEqual(m_children, other.m_children);
}

// ---------------------------------------------------------------------------------------------
// Descriptions

void UIDescription::addResource(UIDescriptionNode* node)
{
    if (node)
        m_resources.push_back(Orvantide::IPtr<UIDescriptionNode>::share(node));
}

void UIDescription::addTemplate(UIDescriptionNode* node)
{
    if (node)
        m_templates.push_back(Orvantide::IPtr<UIDescriptionNode>::share(node));
}

UIDescriptionNode* UIDescription::findReaderTemplate(std::string_view name) const
{
    for (const auto& node : m_templates)
        if (node->getAttribute("name") == name)
            return node.get();
    return nullptr;
}

std::vector<Orvantide::IPtr<UIDescriptionNode>>* UIDescription::sectionList(int32_t section)
{
    return const_cast<std::vector<Orvantide::IPtr<UIDescriptionNode>>*>(std::as_const(*this).sectionList(section));
}

const std::vector<Orvantide::IPtr<UIDescriptionNode>>* UIDescription::sectionList(int32_t section) const
{
    switch (section) {
    case kSectionHeader: return &m_header;
    case kSectionResources: return &m_resources;
    case kSectionTemplates: return &m_templates;
    case kSectionScripts: return &m_scripts;
    case kSectionDefinitions: return &m_definitions;
    default: return nullptr;
    }
}

bool UIDescription::appendToSection(int32_t section, UIDescriptionNode* node)
{
    if (!node)
        return false;
    if (section == kSectionScheme) {
        if (!m_scheme)
            m_scheme = Orvantide::IPtr<UIDescriptionNode>::adopt(new UIDescriptionNode(UIDescriptionNode::kScheme, "scheme"));
        m_scheme->addChild(node);
        return true;
    }
    auto* list = sectionList(section);
    if (!list)
        return false;
    list->push_back(Orvantide::IPtr<UIDescriptionNode>::share(node));
    return true;
}

bool UIDescription::addToSection(int32_t section, UIDescriptionNode* node)
{
    auto* list = sectionList(section);
    if (!node || !list || !(s_options & kOptionSorted))
        return appendToSection(section, node);
    const std::string& name = node->getAttribute("name");
    const auto at = std::upper_bound(list->begin(), list->end(), name,
                                     [](const std::string& key, const Orvantide::IPtr<UIDescriptionNode>& entry) {
                                         return key < entry->getAttribute("name");
                                     });
    list->insert(at, Orvantide::IPtr<UIDescriptionNode>::share(node));
    return true;
}

int32_t UIDescription::countSection(int32_t section) const
{
    if (section == kSectionScheme)
        return m_scheme ? m_scheme->countChildren() : 0;
    const auto* list = sectionList(section);
    return list ? static_cast<int32_t>(list->size()) : 0;
}

UIDescriptionNode* UIDescription::getSectionEntry(int32_t section, int32_t index) const
{
    if (section == kSectionScheme)
        return m_scheme ? m_scheme->getChild(index) : nullptr;
    const auto* list = sectionList(section);
    if (!list || index < 0 || index >= static_cast<int32_t>(list->size()))
        return nullptr;
    return (*list)[static_cast<size_t>(index)].get();
}

bool UIDescription::equals(const UIDescription& other) const
{
    return uiDescriptionNodesEqual(m_shared.get(), other.m_shared.get()) &&
           uiDescriptionNodesEqual(m_scheme.get(), other.m_scheme.get()) &&
           uiDescriptionTreesEqual(m_resources, other.m_resources) &&
           uiDescriptionTreesEqual(m_templates, other.m_templates);
}

namespace {

// Builds a description from skin XML: "scheme" is the scheme node, "template" elements (also
// inside "templates") the templates, the children of "resources" the resources (those naming a
// "file" are file resources), everything else under the shared node.
class UIDescriptionXmlBuilder : public FXmlParser {
public:
    UIDescriptionXmlBuilder(FStream* stream, UIDescription& description) : FXmlParser(stream), m_description(description)
    {
    }

protected:
    bool startElement(const char* name, CmContainer& attributes, bool isEmpty, void* context) override
    {
        (void)context;
        if (m_stack.size() >= size_t(kUIDescriptionMaxDepth))
            return false;
        const std::string element = name;
        const Role parent = m_stack.empty() ? Role::kNone : m_stack.back().role;
        Role role = Role::kNode;
        int32_t type = UIDescriptionNode::kElement;
        if (parent == Role::kNone)
            role = Role::kRoot;
        else if (parent == Role::kRoot && element == "scheme")
            type = UIDescriptionNode::kScheme;
        else if (parent == Role::kRoot && (element == "templates" || element == "resources"))
            role = element == "templates" ? Role::kTemplates : Role::kResources;
        else if ((parent == Role::kRoot || parent == Role::kTemplates) && element == "template")
            type = UIDescriptionNode::kTemplate;
        auto node = Orvantide::IPtr<UIDescriptionNode>::adopt(new UIDescriptionNode(type, element));
        for (int32_t i = 0; i < attributes.count(); ++i) {
            auto* attribute = static_cast<FXmlAttribute*>(attributes.at(i));
            node->setAttribute(attribute->getName(), attribute->getValue());
        }
        if (parent == Role::kResources && !node->getAttribute("file").empty())
            node = Orvantide::IPtr<UIDescriptionNode>::adopt(copyAs(*node, UIDescriptionNode::kFileResource));

        if (type == UIDescriptionNode::kScheme)
            m_description.setScheme(node.get());
        else if (type == UIDescriptionNode::kTemplate)
            m_description.addTemplate(node.get());
        else if (parent == Role::kResources)
            m_description.addResource(node.get());
        else if (parent == Role::kRoot && role == Role::kNode)
            sharedNode()->addChild(node.get());
        else if (parent == Role::kNode || parent == Role::kTemplates)
            m_stack.back().node->addChild(node.get());
        if (!isEmpty)
            m_stack.push_back({node, role});
        return true;
    }

    bool endElement(const char* name, void* context) override
    {
        (void)name;
        (void)context;
        if (!m_stack.empty())
            m_stack.pop_back();
        return true;
    }

private:
    enum class Role { kNone, kRoot, kTemplates, kResources, kNode };
    struct Open {
        Orvantide::IPtr<UIDescriptionNode> node;
        Role role;
    };

    static UIDescriptionNode* copyAs(const UIDescriptionNode& node, int32_t type)
    {
        auto* copy = new UIDescriptionNode(type, node.getName());
        for (const auto& [key, value] : node.getAttributes())
            copy->setAttribute(key, value);
        return copy;
    }

    UIDescriptionNode* sharedNode()
    {
        if (!m_description.getShared()) {
            auto shared =
                Orvantide::IPtr<UIDescriptionNode>::adopt(new UIDescriptionNode(UIDescriptionNode::kShared, "shared"));
            m_description.setShared(shared.get());
        }
        return m_description.getShared();
    }

    UIDescription& m_description;
    std::vector<Open> m_stack;
};

} // namespace

Orvantide::IPtr<UIDescription> UIDescription::parseXml(std::string_view text)
{
    auto stream = Orvantide::IPtr<FMemoryStream>::adopt(new FMemoryStream);
    if (!text.empty() && stream->write(text.data(), static_cast<int64_t>(text.size())) != int64_t(text.size()))
        return nullptr;
    stream->rewind();
    auto description = Orvantide::IPtr<UIDescription>::adopt(new UIDescription);
    UIDescriptionXmlBuilder builder(stream.get(), *description);
    if (!builder.parse(nullptr))
        return nullptr;
    return description;
}

Orvantide::IPtr<UIDescription> UIDescription::readXml(const std::string& path)
{
    std::string text;
    if (!platform::readWholeFile(path, text, 64 << 20))
        return nullptr;
    return parseXml(text);
}
