#include "ui/tests/skinmanifest.h"

#include <sstream>

#include "foundation/object/funknown.h"
#include "platform/file.h"
#include "ui/description/uielement.h"
#include "ui/skin/ftagnode.h"
#include "ui/skin/uidescriptiontree.h"
#include "ui/skin/uiskinnodes.h"
#include "ui/view/uscheme.h"

namespace skinmanifest {

const std::string& Row::field(const std::string& key) const
{
    static const std::string kNone;
    const auto found = fields.find(key);
    return found == fields.end() ? kNone : found->second;
}

std::vector<std::string> Row::list(const std::string& key) const
{
    std::vector<std::string> items;
    std::istringstream text(field(key));
    std::string item;
    while (std::getline(text, item, ','))
        if (!item.empty())
            items.push_back(item);
    return items;
}

bool readManifest(std::vector<Row>& rows, std::string& error)
{
    std::string text;
    if (!platform::readWholeFile(std::string(WS_SOURCE_DIR) + "/resources/skinmanifest.txt", text, 1 << 20)) {
        error = "the manifest does not read";
        return false;
    }
    std::istringstream lines(text);
    std::string line;
    int32_t number = 0;
    while (std::getline(lines, line)) {
        ++number;
        std::istringstream words(line);
        Row row;
        if (!(words >> row.kind) || row.kind[0] == '#')
            continue;
        row.line = number;
        std::string word;
        if (!(words >> row.name)) {
            error = "line " + std::to_string(number) + " has no name";
            return false;
        }
        while (words >> word) {
            const size_t eq = word.find('=');
            if (eq == std::string::npos || eq == 0) {
                error = "line " + std::to_string(number) + ": " + word + " is no field";
                return false;
            }
            row.fields[word.substr(0, eq)] = word.substr(eq + 1);
        }
        rows.push_back(std::move(row));
    }
    return true;
}

const Row* findRow(const std::vector<Row>& rows, const std::string& kind, const std::string& name)
{
    for (const Row& row : rows)
        if (row.kind == kind && row.name == name)
            return &row;
    return nullptr;
}

std::string sourceSkinFolder()
{
    return std::string(WS_SOURCE_DIR) + "/resources/Skins/skin";
}

std::string builtSkinFolder()
{
#ifdef WS_SHIPPED_SKIN_DIR
    return WS_SHIPPED_SKIN_DIR;
#else
    return {};
#endif
}

std::string fileOfPath(const std::string& stored)
{
    std::string file = stored;
    for (char& c : file)
        if (c == '\\')
            c = '/';
    return file;
}

void collectKind(const FTagNode& node, int32_t kind, std::vector<FTagNode*>& out)
{
    for (int32_t i = 0; i < node.countChildren(); ++i) {
        FTagNode* child = node.getChildNode(i);
        if (!child)
            continue;
        if (child->isKind(kind))
            out.push_back(child);
        collectKind(*child, kind, out);
    }
}

namespace {

bool skinManifestReadOne(const std::string& folder, const std::string& file, FSkinNode& root, int32_t depth,
                         std::string& error)
{
    if (depth >= 3) {
        error = file + ": included more than two levels deep";
        return false;
    }
    if (file.empty() || file[0] == '/' || file.find("..") != std::string::npos) {
        error = file + ": outside the skin's folder";
        return false;
    }
    std::string text;
    if (!platform::readWholeFile(folder + "/" + file, text, 16 << 20)) {
        error = file + ": does not read";
        return false;
    }
    // The file's own includes, before its header joins the others.
    auto part = Orvantide::IPtr<FSkinNode>::adopt(new FSkinNode);
    std::string readError;
    if (!readDescriptionTree(text.data(), text.size(), *part, &readError) ||
        !readDescriptionTree(text.data(), text.size(), root, &readError)) {
        error = file + ": " + readError;
        return false;
    }
    std::vector<FTagNode*> includes;
    if (FTagNode* header = part->getHeader())
        for (int32_t i = 0; i < header->countChildren(); ++i)
            if (FTagNode* child = header->getChildNode(i); child && child->getKind() == UIElement::kInclude)
                includes.push_back(child);
    for (FTagNode* include : includes)
        if (!skinManifestReadOne(folder, fileOfPath(include->getNodeName()), root, depth + 1, error))
            return false;
    return true;
}

} // namespace

bool readSkinTree(const std::string& folder, FSkinNode& root, std::string& error)
{
    UScheme look;
    UScheme* saved = UScheme::getTemporaryScheme();
    UScheme::setTemporaryScheme(&look);
    const bool ok = skinManifestReadOne(folder, "skin.xml", root, 0, error);
    UScheme::setTemporaryScheme(saved);
    return ok;
}

} // namespace skinmanifest
