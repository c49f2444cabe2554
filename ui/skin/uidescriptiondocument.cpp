// The document operations of UIDescription (declared in ui/draw/uidescription.h): the tree under
// its "skin" root, the named lookups, the objects made from resource nodes, merging and writing.

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "files/image/udibitmap.h"
#include "files/image/ufilmstrip.h"
#include "files/path/fpath.h"
#include "files/system/ffilesystem.h"
#include "foundation/archive/fattributes.h"
#include "foundation/archive/fattributesxmlarchive.h"
#include "foundation/dialog/uprogresshook.h"
#include "foundation/stream/fmemorystream.h"
#include "foundation/text/ftranslationtable.h"
#include "foundation/xml/fxmlwriter.h"
#include "platform/file.h"
#include "studio/pluginhost/fpresetpool.h"
#include "ui/composite/ucustomviewsettings.h"
#include "ui/control/uanimation.h"
#include "ui/control/ufilmstripanimation.h"
#include "ui/control/uieventcollection.h"
#include "ui/draw/ubitmapfont.h"
#include "ui/draw/ubitmapkinds.h"
#include "ui/draw/ucursor.h"
#include "ui/draw/uidescription.h"
#include "ui/draw/uskinbitmap.h"
#include "ui/skin/ftagnode.h"
#include "ui/skin/uidescriptiontree.h"
#include "ui/skin/uiresourcebuilder.h"
#include "ui/skin/uiresourcefiles.h"
#include "ui/skin/uiskincustomsettings.h"
#include "ui/skin/uiskinnodes.h"
#include "ui/skin/uiskinresources.h"
#include "ui/view/uscheme.h"
#include "ui/view/uview.h"
#include "ui/window/uwindowshape.h"

using Orvantide::IPtr;

namespace uidescriptiondocument_detail {

// The sections merge moves, in this order (scripts stay).
constexpr int32_t kMergedSections[] = {UIElement::kHeader, UIElement::kTemplates, UIElement::kResources,
                                       UIElement::kScheme, UIElement::kDefinitions};

bool isSectionKind(int32_t kind)
{
    switch (kind) {
    case UIElement::kHeader:
    case UIElement::kResources:
    case UIElement::kScheme:
    case UIElement::kTemplates:
    case UIElement::kScripts:
    case UIElement::kDefinitions: return true;
    default: return false;
    }
}

bool isIndexedSection(int32_t kind)
{
    return kind == UIElement::kTemplates || kind == UIElement::kResources;
}

// The root's first child of the kind, without making one.
FTagNode* existingSection(const FSkinNode* root, int32_t kind)
{
    if (!root)
        return nullptr;
    for (int32_t i = 0, count = root->countChildren(); i < count; ++i)
        if (FTagNode* child = root->getChildNode(i); child->getKind() == kind)
            return child;
    return nullptr;
}

UISkinFiles filesOf(const UIDescription& description)
{
    return UISkinFiles(description.getSourceFileSystem(), description.getSourcePath());
}

// The objects of bitmap nodes, with references to other bitmap resources of the same document.
UISkinResources resourcesOf(UIDescription& description)
{
    return UISkinResources(filesOf(description),
                           [&description](std::string_view name) { return description.getBitmap(name, 0); });
}

} // namespace uidescriptiondocument_detail

namespace documentdetail = uidescriptiondocument_detail;

UIDescription::~UIDescription()
{
    // A node kept elsewhere must not reach a document that is gone.
    if (m_tree)
        m_tree->setDescription(nullptr);
    if (m_fileSystem)
        m_fileSystem->releaseReference();
}

FSkinNode* UIDescription::getRoot()
{
    if (!m_tree) {
        auto root = IPtr<FSkinNode>::adopt(new FSkinNode(this));
        m_tree = root.get();
        m_root = std::move(root);
    }
    return m_tree;
}

FTagNode* UIDescription::getSection(int32_t sectionKind)
{
    return documentdetail::isSectionKind(sectionKind) ? getRoot()->getSection(sectionKind) : nullptr;
}

FTagNode* UIDescription::findEntry(int32_t sectionKind, std::string_view name, int32_t kind) const
{
    if (name.empty())
        return nullptr;
    const FTagNode* section = documentdetail::existingSection(m_tree, sectionKind);
    if (!section)
        return nullptr;
    if (documentdetail::isIndexedSection(sectionKind) && (getOptions() & kOptionSorted))
        return section->findChildIndexed(name, kind);
    return section->findChild(name, kind);
}

UIDescriptionNode* UIDescription::findTemplate(std::string_view name) const
{
    if (FTagNode* node = findTemplateNode(name))
        return node;
    return name.empty() ? nullptr : findReaderTemplate(name);
}

FTagNode* UIDescription::findTemplateNode(std::string_view name) const
{
    return findEntry(UIElement::kTemplates, name, UIElement::kTemplate);
}

bool UIDescription::getColor(std::string_view name, UColor& out)
{
    // Asking makes the scheme section, as every section lookup of the document does.
    (void)getSection(UIElement::kScheme);
    const auto* entry = static_cast<const FColorNode*>(findEntry(UIElement::kScheme, name, UIElement::kColor));
    if (!entry)
        return false;
    out = entry->getColor();
    return true;
}

void UIDescription::setColor(std::string_view name, const UColor& color)
{
    if (name.empty())
        return;
    auto* entry = static_cast<FColorNode*>(findEntry(UIElement::kScheme, name, UIElement::kColor));
    if (!entry) {
        auto made = IPtr<FColorNode>::adopt(new FColorNode(std::string(name).c_str()));
        getSection(UIElement::kScheme)->addChild(made.get());
        entry = made.get();
    }
    entry->setColor(color);
}

bool UIDescription::hasScheme() const
{
    const FTagNode* scheme = documentdetail::existingSection(m_tree, UIElement::kScheme);
    return scheme && scheme->countChildren() > 0;
}

bool UIDescription::getDefine(std::string_view name, int32_t& out)
{
    const auto* entry = static_cast<const FDefineNode*>(findEntry(UIElement::kDefinitions, name, UIElement::kDefine));
    if (!entry)
        return false;
    out = entry->getValue();
    return true;
}

FTagNode* UIDescription::findBitmapNode(std::string_view name) const
{
    return findEntry(UIElement::kResources, name, UIElement::kBitmap);
}

UBitmap* UIDescription::getBitmap(std::string_view name, int32_t flag)
{
    auto* node = static_cast<FBitmapNode*>(findBitmapNode(name));
    if (!node)
        return nullptr;
    return documentdetail::resourcesOf(*this).createResourceObject(*node, (flag & 1) != 0);
}

bool UIDescription::forgetBitmapObject(UBitmap* object)
{
    FTagNode* resources = documentdetail::existingSection(m_tree, UIElement::kResources);
    if (!object || !resources)
        return false;
    for (int32_t i = 0, count = resources->countChildren(); i < count; ++i) {
        FTagNode* child = resources->getChildNode(i);
        if (!child->isKind(UIElement::kBitmap))
            continue;
        auto* bitmap = static_cast<FBitmapNode*>(child);
        if (bitmap->getPictureObject() == static_cast<CmObject*>(object)) {
            bitmap->setPicture(static_cast<CmObject*>(nullptr));
            return true;
        }
    }
    return false;
}

UBitmapCollection* UIDescription::getCollection(std::string_view name)
{
    auto* node = static_cast<FCollectionNode*>(findEntry(UIElement::kResources, name, UIElement::kCollection));
    if (!node)
        return nullptr;
    if (auto* made = static_cast<UBitmapCollection*>(node->getCollection()))
        return made;
    UISkinResources resources = documentdetail::resourcesOf(*this);
    IPtr<UBitmapCollection> collection;
    for (int32_t i = 0, count = node->countChildren(); i < count; ++i) {
        FTagNode* child = node->getChildNode(i);
        if (!child->isKind(UIElement::kBitmap))
            continue;
        UBitmap* bitmap = resources.createResourceObject(*static_cast<FBitmapNode*>(child), true);
        if (!bitmap)
            continue;
        // The collection takes over a reference of its own; the child keeps its object too.
        bitmap->addReference();
        if (!collection)
            collection = IPtr<UBitmapCollection>::adopt(new UBitmapCollection(bitmap));
        else
            (void)collection->add(bitmap);
    }
    node->setCollection(collection.get());
    return collection.get();
}

UCompositeShape* UIDescription::getShape(std::string_view name)
{
    auto* node = static_cast<FShapeNode*>(findEntry(UIElement::kResources, name, UIElement::kShape));
    if (!node)
        return nullptr;
    if (auto* made = node->getShape())
        return static_cast<UCompositeShape*>(made);
    auto shape = IPtr<UCompositeShape>::adopt(new UCompositeShape);
    for (int32_t i = 0, count = node->countChildren(); i < count; ++i) {
        FTagNode* child = node->getChildNode(i);
        if (child->getKind() != UIElement::kArea)
            continue;
        const auto* area = static_cast<const FAreaNode*>(child);
        auto* bitmapNode = static_cast<FBitmapNode*>(findBitmapNode(area->getBitmapName()));
        UBitmap* bitmap = bitmapNode ? getBitmap(area->getBitmapName(), 0) : nullptr;
        const auto* pixels = dynamic_cast<const UDIBitmap*>(bitmap);
        if (!pixels || !bitmapNode->hasMask())
            continue;
        const UPoint offset = area->getOffset();
        shape->addPart(new URegion(*pixels, bitmapNode->getMask()), area->getAttach(), &offset);
    }
    node->setShape(shape.get());
    return shape.get();
}

UCursor* UIDescription::getCursor(std::string_view name)
{
    auto* node = static_cast<FCursorNode*>(findEntry(UIElement::kResources, name, UIElement::kCursor));
    if (!node) {
        if (name.empty())
            return nullptr;
        // Lookups here lend their cursor: the built-in table keeps its own reference.
        UCursor* builtIn = UCursor::getByName(std::string(name).c_str());
        if (builtIn)
            builtIn->releaseReference();
        return builtIn;
    }
    if (!node->getCursor())
        if (auto cursor = documentdetail::filesOf(*this).openCursor(node->getPath()))
            node->setCursor(cursor.get());
    return static_cast<UCursor*>(node->getCursor());
}

UBitmapFont* UIDescription::getBitmapFont(std::string_view name)
{
    auto* node = static_cast<FBitmapFontNode*>(findEntry(UIElement::kResources, name, UIElement::kBitmapFont));
    if (!node)
        return nullptr;
    if (auto* made = static_cast<UBitmapFont*>(node->getBitmapFont()))
        return made;
    UBitmap* picture = getBitmap(node->getBitmapName(), 1);
    if (!picture)
        return nullptr;
    auto font = UIResourceBuilder::makeBitmapFont(picture, node->getChars(), node->getColumns(), node->getGivenWidth());
    if (!font)
        return nullptr;
    UIResourceBuilder::applyCharWidths(*font, node->getCharWidth());
    node->makeFallbackFont();
    if (const auto* fallback = static_cast<const UFont*>(node->getFallbackFont()))
        font->setFallbackFont(*fallback);
    node->setBitmapFont(font.get());
    return font.get();
}

IPtr<UAnimation> UIDescription::getAnimation(std::string_view name, UView* view, UAnimatedBitmap* bitmap)
{
    const auto* node = static_cast<const FAnimationNode*>(findEntry(UIElement::kResources, name, UIElement::kAnimation));
    std::string bitmapName;
    if (node && node->getBitmapName(bitmapName))
        if (auto* strip = castTo<UFilmStrip>(getBitmap(bitmapName, 1))) {
            auto animation = IPtr<UAnimation>::adopt(new UFilmStripAnimation(view, strip));
            // The entry's mode words are the animation's loop, direction and end-drawing bits.
            animation->setFlags(static_cast<uint16_t>((animation->getFlags() & UAnimation::kStopped) |
                                                      (static_cast<uint16_t>(node->getMode()) & 0x03FF)));
            return animation;
        }
    return createBitmapAnimation(std::string(name).c_str(), view,
                                 bitmap);
}

UIScript* UIDescription::getScript(std::string_view name)
{
    auto* node = static_cast<FScriptNode*>(findEntry(UIElement::kScripts, name, UIElement::kScript));
    if (!node)
        return nullptr;
    if (auto* compiled = static_cast<UIScript*>(node->getCompiled()))
        return compiled;
    if (!s_scriptCompiler)
        return nullptr;
    const std::string sourceName = m_sourcePath + "@" + std::string(name);
    auto script = s_scriptCompiler(node->getContentText(), sourceName);
    // Not compiled: tried again on the next request.
    node->setCompiled(script.get());
    return script.get();
}

IPtr<UCustomViewSettings> UIDescription::getCustomSettings(std::string_view name)
{
    const auto* node =
        static_cast<const FCustomSettingsNode*>(findEntry(UIElement::kResources, name, UIElement::kCustomSettings));
    return node ? makeCustomSettings(*node) : IPtr<UCustomViewSettings>();
}

bool UIDescription::getInfo(std::string_view name, std::string& out) const
{
    if (const FTagNode* entry = findEntry(UIElement::kHeader, name, UIElement::kInfo)) {
        out = static_cast<const FInfoNode*>(entry)->getValue();
        return true;
    }
    if (const FTagNode* entry = findEntry(UIElement::kHeader, name, UIElement::kBitmap)) {
        out = static_cast<const FBitmapNode*>(entry)->getPath();
        return true;
    }
    return false;
}

bool UIDescription::setInfo(std::string_view name, std::string_view text, bool create)
{
    if (name.empty())
        return false;
    auto* entry = static_cast<FInfoNode*>(findEntry(UIElement::kHeader, name, UIElement::kInfo));
    const std::string nameText(name);
    const std::string value(text);
    if (!entry && !create)
        return false;
    auto made = IPtr<FInfoNode>::adopt(new FInfoNode(nameText.c_str(), value.c_str()));
    if (entry) {
        // The value has no setter of its own: the entry is replaced in place.
        FTagNode* header = entry->getParent();
        int32_t index = 0;
        while (header->getChildNode(index) != entry)
            ++index;
        (void)header->removeChild(entry);
        header->insertChild(made.get(), index);
    } else {
        getSection(UIElement::kHeader)->addChild(made.get());
    }
    return true;
}

UBitmap* UIDescription::getPreviewBitmap()
{
    auto* node = static_cast<FBitmapNode*>(findEntry(UIElement::kHeader, "Preview-Bitmap", UIElement::kBitmap));
    return node ? documentdetail::resourcesOf(*this).createResourceObject(*node, true) : nullptr;
}

void UIDescription::setSource(FFileSystem* fileSystem, const FPath* path)
{
    Orvantide::String text;
    if (path && path->getFullPath(text))
        setSource(fileSystem, std::string_view(text.getText()));
    else
        setSource(fileSystem, std::string_view());
}

void UIDescription::setSource(FFileSystem* fileSystem, std::string_view path)
{
    if (fileSystem)
        fileSystem->addReference();
    if (m_fileSystem)
        m_fileSystem->releaseReference();
    m_fileSystem = fileSystem;
    m_sourcePath = path;
}

void UIDescription::resolveTemplates()
{
    FTagNode* templates = documentdetail::existingSection(m_tree, UIElement::kTemplates);
    if (!templates)
        return;
    for (int32_t i = 0, count = templates->countChildren(); i < count; ++i)
        if (FTagNode* child = templates->getChildNode(i); child->getKind() == UIElement::kTemplate)
            child->resolve();
}

void UIDescription::merge(UIDescription* other)
{
    if (!other || other == this || !other->m_tree)
        return;
    for (const int32_t kind : documentdetail::kMergedSections) {
        FTagNode* source = documentdetail::existingSection(other->m_tree, kind);
        if (!source || source->countChildren() == 0)
            continue;
        std::vector<IPtr<FTagNode>> moved;
        moved.reserve(static_cast<size_t>(source->countChildren()));
        while (source->countChildren() > 0)
            moved.push_back(source->removeChild(source->getChildNode(source->countChildren() - 1)));
        std::reverse(moved.begin(), moved.end());
        FTagNode* target = getSection(kind);
        for (auto& node : moved) {
            if (documentdetail::isIndexedSection(kind) && node->getKind() != UIElement::kComment)
                target->addChildSorted(node.get());
            else
                target->addChild(node.get());
        }
    }
}

int32_t UIDescription::collectIncludes(std::vector<std::string>& list) const
{
    if (const FTagNode* header = documentdetail::existingSection(m_tree, UIElement::kHeader))
        for (int32_t i = 0, count = header->countChildren(); i < count; ++i) {
            const FTagNode* child = header->getChildNode(i);
            if (child->getKind() != UIElement::kInclude || child->getNodeName().empty())
                continue;
            const std::string& condition = static_cast<const FIncludeNode*>(child)->getCondition();
            if (condition.empty() || FTagNode::conditionHolds(condition.c_str()))
                list.push_back(child->getNodeName());
        }
    return static_cast<int32_t>(list.size());
}

int32_t UIDescription::collectTranslations(std::vector<std::string>& list) const
{
    if (const FTagNode* header = documentdetail::existingSection(m_tree, UIElement::kHeader))
        for (int32_t i = 0, count = header->countChildren(); i < count; ++i) {
            const FTagNode* child = header->getChildNode(i);
            if (child->getKind() == UIElement::kTranslations && !child->getNodeName().empty())
                list.push_back(child->getNodeName());
        }
    return static_cast<int32_t>(list.size());
}

void UIDescription::loadTranslations()
{
    // Translation tables are small; a file claiming more is not one.
    constexpr int64_t kMaxTranslationBytes = int64_t(64) << 20;
    std::vector<std::string> paths;
    collectTranslations(paths);
    const UISkinFiles files = documentdetail::filesOf(*this);
    for (const std::string& path : paths) {
        auto stream = files.open(path);
        if (!stream)
            continue;
        const int64_t size = stream->seek(0, FStream::kSeekEnd);
        std::string contents;
        if (size > 0 && size <= kMaxTranslationBytes && stream->seek(0, FStream::kSeekSet) == 0) {
            contents.resize(static_cast<size_t>(size));
            if (stream->read(contents.data(), size) != size)
                contents.clear();
        }
        files.close(*stream);
        if (!contents.empty())
            (void)FTranslationTable::instance().loadDocument(contents.data(), static_cast<uint32_t>(contents.size()),
                                                             false);
    }
}

void UIDescription::prepareResources()
{
    FTagNode* resources = documentdetail::existingSection(m_tree, UIElement::kResources);
    if (resources) {
        UISkinResources objects = documentdetail::resourcesOf(*this);
        std::vector<FBitmapNode*> temporary;
        for (int32_t i = 0, count = resources->countChildren(); i < count; ++i) {
            FTagNode* child = resources->getChildNode(i);
            const std::string& name = child->getNodeName();
            if (child->isKind(UIElement::kBitmap)) {
                auto* bitmap = static_cast<FBitmapNode*>(child);
                (void)objects.createResourceObject(*bitmap, true);
                if (bitmap->isTemporary())
                    temporary.push_back(bitmap);
            } else if (child->getKind() == UIElement::kCollection) {
                (void)getCollection(name);
            } else if (child->getKind() == UIElement::kCursor) {
                if (m_fileSystem)
                    (void)getCursor(name);
            } else if (child->getKind() == UIElement::kBitmapFont) {
                (void)getBitmapFont(name);
            }
        }
        // Needed only while the collections and fonts above were built; they keep their own.
        for (FBitmapNode* bitmap : temporary)
            bitmap->setPicture(static_cast<CmObject*>(nullptr));
    }
    if (documentdetail::existingSection(m_tree, UIElement::kHeader))
        (void)getPreviewBitmap();
}

void UIDescription::loadPresets()
{
    FTagNode* resources = documentdetail::existingSection(m_tree, UIElement::kResources);
    if (!resources)
        return;
    const UISkinFiles files = documentdetail::filesOf(*this);
    for (int32_t i = 0, count = resources->countChildren(); i < count; ++i) {
        const FTagNode* child = resources->getChildNode(i);
        if (child->getKind() != UIElement::kPreset)
            continue;
        const auto* preset = static_cast<const FPresetNode*>(child);
        auto stream = files.open(preset->getPath());
        if (!stream)
            continue;
        const std::string category = preset->getNodeText();
        auto attributes = IPtr<FAttributes>::adopt(new FAttributes);
        bool read = false;
        {
            FAttributesXmlArchive archive(stream.get(), false);
            read = archive.readAttributes((category + "Preset").c_str(), *attributes);
        }
        files.close(*stream);
        if (!read || category.empty())
            continue;
        if (auto object = attributes->getObject("Preset"))
            (void)FPresetPool::global().addPreset(category.c_str(), 0, preset->getNodeName().c_str(), object.get(),
                                                  (preset->getFlags() & FPresetNode::kTemporary) == 0);
    }
}

void UIDescription::loadCursors()
{
    FTagNode* scheme = documentdetail::existingSection(m_tree, UIElement::kScheme);
    if (!scheme)
        return;
    const UISkinFiles files = documentdetail::filesOf(*this);
    for (int32_t i = 0, count = scheme->countChildren(); i < count; ++i) {
        FTagNode* child = scheme->getChildNode(i);
        if (child->getKind() != UIElement::kCursor)
            continue;
        auto* entry = static_cast<FCursorNode*>(child);
        if (entry->getPath().empty())
            continue;
        if (auto cursor = files.openCursor(entry->getPath()))
            entry->setCursor(cursor.get());
    }
}

void UIDescription::applyScheme(UScheme& scheme) const
{
    const FTagNode* section = documentdetail::existingSection(m_tree, UIElement::kScheme);
    std::vector<std::pair<std::string, UColor>> items;
    for (int32_t i = 0, count = section ? section->countChildren() : 0; i < count; ++i) {
        const FTagNode* child = section->getChildNode(i);
        const std::string& name = child->getNodeName();
        if (name.empty())
            continue;
        if (child->getKind() == UIElement::kColor) {
            const UColor& color = static_cast<const FColorNode*>(child)->getColor();
            if (UScheme::findColorItem(name) >= 0)
                items.emplace_back("scheme." + name, color);
            else
                scheme.setSkinColor(name.c_str(), color);
        } else if (child->getKind() == UIElement::kSize) {
            if (const int32_t item = UScheme::findMetricItem(name); item >= 0)
                scheme.setMetric(item, static_cast<const FSizeNode*>(child)->getValue());
        } else if (child->getKind() == UIElement::kFont) {
            const int32_t item = UScheme::findFontItem(name);
            if (item < 0)
                continue;
            const auto* entry = static_cast<const FFontNode*>(child);
            UFont font;
            // The first face of a list is the one asked for; the text engine maps faces we lack.
            std::string face = entry->getFace().substr(0, entry->getFace().find(','));
            face.erase(0, face.find_first_not_of(" \t"));
            face.erase(face.find_last_not_of(" \t") + 1);
            if (!face.empty())
                font.setFace(0, face.c_str());
            font.setSize(entry->getFontSize() > 0 ? entry->getFontSize() : 12);
            font.setStyle(static_cast<uint16_t>(entry->getFontStyle()));
            font.setTextMode(entry->getFontMode() ? UFont::kOpaque : int16_t(0));
            font.setColor(entry->getFontColor());
            scheme.setFont(item, font);
        }
    }
    // Colour items take the colour-theme path, which also marks the look as loaded.
    scheme.applyColorTheme(items);
}

void UIDescription::runOnLoad()
{
    if (!s_scriptCompiler)
        return;
    if (UIScript* script = getScript("onLoad"))
        script->runWithContext(nullptr);
}

bool UIDescription::writeXml(FStream& stream, UProgressHook* progress)
{
    if (progress)
        progress->begin();
    FXmlWriter writer(&stream, FXmlWriter::kXmlWriterEscape | FXmlWriter::kXmlWriterSkipEmpty);
    const int32_t level = s_writeLevel;
    bool ok = true;
    const auto lineBreak = [&stream]() { return stream.write("\r\n", 2) == 2; };
    if (level >= 1)
        ok = writer.startElement("skin", nullptr, false);
    if (FSkinNode* root = m_tree)
        for (int32_t i = 0, count = root->countChildren(); ok && i < count; ++i) {
            const FTagNode* section = root->getChildNode(i);
            if (section->getKind() == UIElement::kTemplates && level <= 1) {
                for (int32_t t = 0, templates = section->countChildren(); ok && t < templates; ++t)
                    ok = writeDescriptionNode(writer, *section->getChildNode(t)) && lineBreak();
                continue;
            }
            ok = writeDescriptionNode(writer, *section) && lineBreak();
        }
    if (ok && level >= 1)
        ok = writer.endElement("skin") == Orvantide::kResultOk;
    if (progress)
        progress->end();
    return ok;
}

bool UIDescription::saveToFile(const std::string& path, UProgressHook* progress)
{
    if (path.empty())
        return false;
    // Written in memory first, so that a failed write leaves the file as it was.
    auto memory = IPtr<FMemoryStream>::adopt(new FMemoryStream);
    if (!writeXml(*memory, progress) || !memory->isValid())
        return false;
    return platform::writeFileReplacing(path, memory->getData(), memory->getSize());
}
