#include "ui/draw/ucompiledskin.h"

#include <cstdio>

#include "foundation/settings/fsettingsfile.h"
#include "foundation/text/ulanguageinfo.h"
#include "platform/file.h"
#include "ui/draw/uidescription.h"

namespace {

constexpr char kCompiledMagic[4] = {'U', 'I', 'D', 'C'};
constexpr char kCompiledShared[4] = {'S', 'H', 'D', 'R'};
constexpr char kCompiledResources[4] = {'R', 'S', 'R', 'C'};
constexpr char kCompiledScheme[4] = {'S', 'C', 'H', 'M'};
constexpr char kCompiledTemplates[4] = {'T', 'M', 'P', 'L'};
constexpr char kCompiledNode[4] = {'N', 'O', 'D', 'E'};
// Tag, type, name length, attribute count, child count.
constexpr size_t kCompiledMinNodeBytes = 20;
// Reading recurses; deeper trees are taken for hostile data.
constexpr int32_t kCompiledMaxDepth = 256;

int32_t compiledTagValue(const char tag[4])
{
    return static_cast<int32_t>(uint32_t(uint8_t(tag[0])) | uint32_t(uint8_t(tag[1])) << 8 |
                                uint32_t(uint8_t(tag[2])) << 16 | uint32_t(uint8_t(tag[3])) << 24);
}

void writeCompiledNode(UIDescriptionWriter& writer, const UIDescriptionNode& node)
{
    writer.writeTag(kCompiledNode);
    writer.writeInt32(node.getType());
    node.writePayload(writer);
    writer.writeInt32(node.countChildren());
    for (int32_t i = 0; i < node.countChildren(); ++i)
        writeCompiledNode(writer, *node.getChild(i));
}

Orvantide::IPtr<UIDescriptionNode> readCompiledNode(UIDescriptionReader& reader, int32_t depth)
{
    int32_t type = 0;
    if (depth > kCompiledMaxDepth || !reader.readTag(kCompiledNode) || !reader.readInt32(type))
        return nullptr;
    auto node = UIDescriptionNode::create(type);
    if (!node || !node->readPayload(reader))
        return nullptr;
    int32_t count = 0;
    if (!reader.readInt32(count) || count < 0 || size_t(count) > reader.remaining() / kCompiledMinNodeBytes)
        return nullptr;
    node->reserveChildren(count);
    for (int32_t i = 0; i < count; ++i) {
        auto child = readCompiledNode(reader, depth + 1);
        if (!child)
            return nullptr;
        node->adoptChild(std::move(child));
    }
    return node;
}

// A section of nodes: its tag and count, or 0 for none.
void writeCompiledList(UIDescriptionWriter& writer, const char tag[4],
                       const std::vector<Orvantide::IPtr<UIDescriptionNode>>& nodes)
{
    if (nodes.empty()) {
        writer.writeInt32(0);
        return;
    }
    writer.writeTag(tag);
    writer.writeInt32(static_cast<int32_t>(nodes.size()));
    for (const auto& node : nodes)
        writeCompiledNode(writer, *node);
}

// False on a damaged section; `present` says whether the section was there.
bool readCompiledSectionStart(UIDescriptionReader& reader, const char tag[4], bool& present)
{
    int32_t value = 0;
    if (!reader.readInt32(value))
        return false;
    present = value != 0;
    return !present || value == compiledTagValue(tag);
}

bool readCompiledList(UIDescriptionReader& reader, const char tag[4],
                      std::vector<Orvantide::IPtr<UIDescriptionNode>>& nodes)
{
    bool present = false;
    if (!readCompiledSectionStart(reader, tag, present))
        return false;
    if (!present)
        return true;
    int32_t count = 0;
    if (!reader.readInt32(count) || count < 0 || size_t(count) > reader.remaining() / kCompiledMinNodeBytes)
        return false;
    for (int32_t i = 0; i < count; ++i) {
        auto node = readCompiledNode(reader, 0);
        if (!node)
            return false;
        nodes.push_back(node);
    }
    return true;
}

bool readCompiledSingle(UIDescriptionReader& reader, const char tag[4], Orvantide::IPtr<UIDescriptionNode>& node)
{
    bool present = false;
    if (!readCompiledSectionStart(reader, tag, present))
        return false;
    if (present)
        node = readCompiledNode(reader, 0);
    return !present || node;
}

std::string compiledSkinFolderOf(std::string_view skinPath)
{
    const size_t slash = skinPath.find_last_of('/');
    return slash == std::string_view::npos ? std::string(".") : std::string(skinPath.substr(0, slash));
}

} // namespace

namespace ucompiledskin {

uint32_t pathHash(std::string_view skinPath)
{
    uint32_t h = 0;
    for (char c : skinPath)
        h = static_cast<uint32_t>(static_cast<int32_t>(static_cast<int8_t>(c))) + 4u * h + 5000u;
    return h;
}

std::string compiledSkinPath(const std::string& skinPath)
{
    const size_t slash = skinPath.find_last_of('/');
    const std::string name = slash == std::string::npos ? skinPath : skinPath.substr(slash + 1);
    char prefix[16];
    std::snprintf(prefix, sizeof(prefix), "%08X_", static_cast<unsigned>(pathHash(skinPath)));
    return userSettingsFolder() + "/Compiled Skins/" + prefix + name + ".compiled";
}

std::string currentLanguageName()
{
    return ULanguageInfo::getName(ULanguageInfo::getLanguage());
}

std::string write(const UIDescription& description, std::string_view skinPath, std::string_view language,
                  float compression)
{
    UIDescriptionWriter writer(compression);
    writer.writeTag(kCompiledMagic);
    writer.writeInt32(kVersion);
    writer.writeString(language);
    writer.writeString(skinPath);
    if (description.getShared()) {
        writer.writeTag(kCompiledShared);
        writeCompiledNode(writer, *description.getShared());
    } else {
        writer.writeInt32(0);
    }
    writeCompiledList(writer, kCompiledResources, description.getResources());
    if (description.getScheme()) {
        writer.writeTag(kCompiledScheme);
        writeCompiledNode(writer, *description.getScheme());
    } else {
        writer.writeInt32(0);
    }
    writeCompiledList(writer, kCompiledTemplates, description.getTemplates());
    return writer.bytes();
}

Orvantide::IPtr<UIDescription> read(const void* data, size_t size, std::string_view skinPath,
                                    std::string_view language, int64_t compiledTime, bool headerOnly)
{
    UIDescriptionReader reader(data, size);
    int32_t version = 0;
    std::string fileLanguage, filePath;
    if (!reader.readTag(kCompiledMagic) || !reader.readInt32(version) || version != kVersion ||
        !reader.readString(fileLanguage) || fileLanguage != language || !reader.readString(filePath) ||
        filePath != skinPath)
        return nullptr;
    auto description = Orvantide::IPtr<UIDescription>::adopt(new UIDescription);
    Orvantide::IPtr<UIDescriptionNode> shared;
    if (!readCompiledSingle(reader, kCompiledShared, shared))
        return nullptr;
    description->setShared(shared.get());

    std::vector<Orvantide::IPtr<UIDescriptionNode>> resources;
    if (!readCompiledList(reader, kCompiledResources, resources))
        return nullptr;
    const std::string folder = compiledSkinFolderOf(skinPath);
    for (const auto& node : resources) {
        if (node->getType() != UIDescriptionNode::kFileResource)
            continue;
        const std::string& file = node->getAttribute("file");
        if (!file.empty() && platform::modificationTime(folder + "/" + file) > compiledTime)
            return nullptr;
    }
    Orvantide::IPtr<UIDescriptionNode> scheme;
    std::vector<Orvantide::IPtr<UIDescriptionNode>> templates;
    if (!readCompiledSingle(reader, kCompiledScheme, scheme) ||
        !readCompiledList(reader, kCompiledTemplates, templates) || reader.remaining() != 0)
        return nullptr;
    if (!headerOnly) {
        for (const auto& node : resources)
            description->addResource(node.get());
        description->setScheme(scheme.get());
        for (const auto& node : templates)
            description->addTemplate(node.get());
    }
    return description;
}

} // namespace ucompiledskin

Orvantide::IPtr<UIDescription> loadCompiledSkin(const std::string& skinPath, bool headerOnly)
{
    const std::string compiled = ucompiledskin::compiledSkinPath(skinPath);
    const int64_t skinTime = platform::modificationTime(skinPath);
    const int64_t compiledTime = platform::modificationTime(compiled);
    if (skinTime < 0 || compiledTime < 0 || compiledTime < skinTime)
        return nullptr;
    std::string bytes;
    if (!platform::readWholeFile(compiled, bytes, 256 << 20))
        return nullptr;
    return ucompiledskin::read(bytes.data(), bytes.size(), skinPath, ucompiledskin::currentLanguageName(),
                               compiledTime, headerOnly);
}

bool saveCompiledSkin(const UIDescription& description, const std::string& skinPath, float compression)
{
    const std::string compiled = ucompiledskin::compiledSkinPath(skinPath);
    const std::string bytes =
        ucompiledskin::write(description, skinPath, ucompiledskin::currentLanguageName(), compression);
    return platform::makeFolders(compiledSkinFolderOf(compiled)) &&
           platform::writeFileReplacing(compiled, bytes.data(), static_cast<int64_t>(bytes.size()));
}
