#include "ui/skin/uidescriptiontree.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <utility>
#include <vector>

#include "foundation/object/cmarray.h"
#include "foundation/xml/fxmlattribute.h"
#include "foundation/xml/fxmlwriter.h"
#include "ui/description/uidescriptionxmlparser.h"
#include "ui/draw/uidescription.h"
#include "ui/skin/ftagnode.h"
#include "ui/skin/uiskinfactory.h"

using Orvantide::IPtr;

namespace uidescriptiontree_detail {

// Standard XML: the five markup characters by their predefined names, bytes from 0x80 by number,
// so that any XML reader takes the text back byte for byte.
void escapeStandard(std::string& out, std::string_view text)
{
    static const char kHex[] = "0123456789ABCDEF";
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&apos;"; break;
        default:
            if (byte >= 0x80) {
                out += "&#x";
                out += kHex[byte >> 4];
                out += kHex[byte & 0xF];
                out += ';';
            } else {
                out += c;
            }
        }
    }
}

bool writeContentLines(FXmlWriter& writer, const char* text)
{
    const std::string_view content(text);
    std::string escaped;
    size_t at = 0;
    while (at <= content.size()) {
        size_t end = content.find('\n', at);
        if (end == std::string_view::npos)
            end = content.size();
        std::string_view line = content.substr(at, end - at);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        escaped.clear();
        escapeStandard(escaped, line);
        if (!escaped.empty() && !writer.writeLine(escaped.c_str(), writer.getOpenElementCount()))
            return false;
        at = end + 1;
    }
    return true;
}

bool writeNodeAt(FXmlWriter& writer, const FTagNode& node, int32_t depth, bool escape)
{
    if (depth > FTagNode::kMaxDepth)
        return false;
    if (node.getKind() == UIElement::kComment)
        return writer.writeComment(node.getNodeName().c_str());
    const char* name = node.getElementName();
    if (!name)
        return false;

    auto attributes = IPtr<CmArray>::adopt(new CmArray);
    node.writeAttributes(*attributes);
    if (escape)
        for (int32_t i = 0, count = attributes->count(); i < count; ++i) {
            auto* attribute = static_cast<FXmlAttribute*>(attributes->at(i));
            std::string escaped;
            escapeStandard(escaped, attribute->getValue());
            attribute->setValue(escaped.c_str());
        }

    const char* content = node.getContentText();
    const bool hasContent = content && *content;
    const bool isEmpty = node.countChildren() == 0 && !hasContent;
    if (!writer.startElement(name, attributes.get(), isEmpty))
        return false;
    if (isEmpty)
        return true;
    if (hasContent && !writeContentLines(writer, content))
        return false;
    for (int32_t i = 0, count = node.countChildren(); i < count; ++i)
        if (!writeNodeAt(writer, *node.getChildNode(i), depth + 1, escape))
            return false;
    return writer.endElement(name) == Orvantide::kResultOk;
}

} // namespace uidescriptiontree_detail

namespace uidescriptiontree_detail {

// Script text read back from the written layout (the reader drops the blanks before the first line):
// CR LF as LF, as XML readers do, without the line break after the start tag, the indentation line
// before the end tag and the indentation the following lines got.
std::string scriptTextAsWritten(std::string text)
{
    std::erase(text, '\r');
    if (!text.empty() && text.front() == '\n')
        text.erase(0, 1);
    const size_t lastBreak = text.rfind('\n');
    if (lastBreak != std::string::npos && text.find_first_not_of("\t ", lastBreak + 1) == std::string::npos)
        text.erase(lastBreak);
    std::vector<std::string> lines;
    for (size_t at = 0;;) {
        const size_t end = text.find('\n', at);
        lines.push_back(text.substr(at, end == std::string::npos ? std::string::npos : end - at));
        if (end == std::string::npos)
            break;
        at = end + 1;
    }
    size_t common = std::string::npos;
    for (size_t i = 1; i < lines.size(); ++i)
        if (!lines[i].empty())
            common = std::min(common, std::min(lines[i].find_first_not_of('\t'), lines[i].size()));
    std::string out;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i > 0) {
            out += '\n';
            if (common != std::string::npos && !lines[i].empty())
                lines[i].erase(0, common);
        }
        out += lines[i];
    }
    return out;
}

} // namespace uidescriptiontree_detail

bool writeDescriptionNode(FXmlWriter& writer, const FTagNode& node)
{
    // Values are escaped here, in the standard form; the writer takes them as they are.
    const int32_t options = writer.getOptions();
    writer.setOptions(options & ~FXmlWriter::kXmlWriterEscape);
    const bool written =
        uidescriptiontree_detail::writeNodeAt(writer, node, 0, (options & FXmlWriter::kXmlWriterEscape) != 0);
    writer.setOptions(options);
    return written;
}

bool readDescriptionTree(const char* text, size_t length, FSkinNode& root, std::string* error,
                         IController* controller, uint32_t sectionMask)
{
    const SkinNodeFactories factories;
    UIDescriptionXmlParser reader(text, length);
    reader.setSectionMask(sectionMask);
    if (!reader.read(controller)) {
        if (error)
            *error = reader.errorMessage();
        return false;
    }
    if (error)
        error->clear();
    const auto description = reader.takeDescription();

    // Comments outside the sections first: the sections are made after them.
    if (const UIDescriptionNode* shared = description->getShared())
        for (int32_t i = 0, count = shared->countChildren(); i < count; ++i)
            root.addChild(shared->getChild(i));
    // The reader's sections become the root's; entries keep their order.
    static constexpr std::pair<int32_t, int32_t> kSections[] = {
        {UIDescription::kSectionHeader, UIElement::kHeader},
        {UIDescription::kSectionResources, UIElement::kResources},
        {UIDescription::kSectionTemplates, UIElement::kTemplates},
        {UIDescription::kSectionScripts, UIElement::kScripts},
        {UIDescription::kSectionDefinitions, UIElement::kDefinitions},
        {UIDescription::kSectionScheme, UIElement::kScheme},
    };
    for (const auto& [section, kind] : kSections) {
        const int32_t count = description->countSection(section);
        if (count == 0)
            continue;
        FTagNode* target = root.getSection(kind);
        const bool sorted = kind == UIElement::kResources || kind == UIElement::kTemplates;
        for (int32_t i = 0; i < count; ++i) {
            FTagNode* const entry = FTagNode::cast(description->getSectionEntry(section, i));
            if (entry && sorted && entry->getKind() != UIElement::kComment)
                target->addChildSorted(entry);
            else
                target->addChild(entry);
        }
    }
    for (int32_t s = 0, sections = root.countChildren(); s < sections; ++s) {
        FTagNode* scripts = root.getChildNode(s);
        if (scripts->getKind() != UIElement::kScripts)
            continue;
        for (int32_t i = 0, count = scripts->countChildren(); i < count; ++i) {
            FTagNode* script = scripts->getChildNode(i);
            if (const char* text = script->getContentText(); text && std::strstr(text, "\r\n"))
                script->setContentText(uidescriptiontree_detail::scriptTextAsWritten(text).c_str());
        }
    }
    return true;
}
