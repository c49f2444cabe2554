#include "ui/skin/uiskinloader.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <vector>

#include "files/archive/fresourcearchive.h"
#include "files/path/fnpath.h"
#include "files/system/fvfilesystem.h"
#include "foundation/stream/fmemorystream.h"
#include "foundation/stream/fstream.h"
#include "foundation/text/fdataresource.h"
#include "foundation/text/ftranslationtable.h"
#include "platform/file.h"
#include "ui/draw/uidescription.h"
#include "ui/skin/ftagnode.h"
#include "ui/skin/uidescriptiontree.h"
#include "ui/skin/uiresourcefiles.h"
#include "ui/view/uscheme.h"

using Orvantide::IPtr;

namespace skinloader_detail {

// The whole file through the skin's files (paths that leave the skin are refused); false when it is
// missing, refused, unreadable or too large.
bool readSkinFile(const UISkinFiles& files, std::string_view name, std::string& text)
{
    IPtr<FStream> stream = files.open(name);
    if (!stream)
        return false;
    text.clear();
    bool ok = true;
    char block[65536];
    for (;;) {
        const int64_t got = stream->read(block, int64_t(sizeof(block)));
        if (got < 0) {
            ok = false;
            break;
        }
        if (got == 0)
            break;
        if (int64_t(text.size()) + got > UISkinLoader::kMaxDescriptionBytes) {
            ok = false;
            break;
        }
        text.append(block, size_t(got));
    }
    files.close(*stream);
    return ok;
}

bool endsWithIgnoringCase(std::string_view text, std::string_view end)
{
    if (text.size() < end.size())
        return false;
    for (size_t i = 0; i < end.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[text.size() - end.size() + i])) !=
            std::tolower(static_cast<unsigned char>(end[i])))
            return false;
    return true;
}

bool startsWithResourceHeader(const std::string& path)
{
    platform::File file;
    if (!file.open(path, platform::OpenMode::Read))
        return false;
    char header[FResourceArchive::kHeaderSize];
    return file.read(header, FResourceArchive::kHeaderSize) == FResourceArchive::kHeaderSize &&
           std::memcmp(header, FResourceArchive::kHeader, size_t(FResourceArchive::kHeaderSize)) == 0;
}

// An empty condition counts as met: only a written one can fail.
bool skinConditionHolds(const char* condition)
{
    if (!condition || !*condition)
        return true;
    return UIWizard::getInstance().evaluateCondition(condition, nullptr);
}

// A document parsed from a text without a source; null with the wizard's error set.
IPtr<UIDescription> parseDescriptionText(UIWizard& wizard, std::string_view text)
{
    auto document = IPtr<UIDescription>::adopt(new UIDescription);
    std::string error;
    if (!readDescriptionTree(text.data(), text.size(), *document->getRoot(), &error)) {
        wizard.setError(error, {});
        return nullptr;
    }
    wizard.setError({}, {});
    return document;
}

// The reader hands each scheme section to the current look as it goes. A skin that replaces the
// current one is read against a copy of that look, so that a read that fails half-way leaves the
// look as it was; a skin read whole is handed to the look afterwards (adoptReadSkin).
class SkinLookScratch {
public:
    SkinLookScratch() : m_scratch(UScheme::currentScheme()), m_previous(UScheme::getTemporaryScheme())
    {
        UScheme::setTemporaryScheme(&m_scratch);
    }
    ~SkinLookScratch() { UScheme::setTemporaryScheme(m_previous); }
    SkinLookScratch(const SkinLookScratch&) = delete;
    SkinLookScratch& operator=(const SkinLookScratch&) = delete;

private:
    UScheme m_scratch;
    UScheme* m_previous;
};

void mergeOrInstall(UIWizard& wizard, UIDescription& document)
{
    if (UIDescription* current = wizard.findDocument())
        current->merge(&document);
    else
        wizard.installDescription(&document);
}

} // namespace skinloader_detail

// Defined here rather than in draw/: installing runs the document's skin-side work.
void UIWizard::installDescription(UIDescription* document)
{
    if (document == m_document)
        return;
    if (document)
        document->addReference();
    if (m_document)
        m_document->releaseReference();
    m_document = document;
    if (!document)
        return;
    document->loadPresets();
    document->runOnLoad();
    if (document->hasScheme())
        document->loadCursors();
}

UISkinLoader& UISkinLoader::instance()
{
    static UISkinLoader s_loader;
    return s_loader;
}

void UISkinLoader::install()
{
    UIWizard::setSkinLoader(&instance());
    FTagNode::setConditionCheck(&skinloader_detail::skinConditionHolds);
}

IPtr<UIDescription> UISkinLoader::readDescription(UIWizard& wizard, FFileSystem* fileSystem, std::string_view path,
                                                  int32_t depth)
{
    if (depth >= kMaxDepth) {
        wizard.setError("Includes are nested too deeply", std::string(path));
        return nullptr;
    }
    // Every file of a skin, the description itself and its includes, is taken only from inside the
    // skin's folder or package.
    const UISkinFiles files(fileSystem, "");
    std::string found;
    std::string text;
    if (!fileSystem || !files.findFile(path, found) || !skinloader_detail::readSkinFile(files, found, text)) {
        if (depth > 0)
            wizard.setError("Include file not found", std::string(path));
        return nullptr;
    }
    auto document = IPtr<UIDescription>::adopt(new UIDescription);
    document->setSource(fileSystem, std::string_view(found));
    std::string error;
    if (!readDescriptionTree(text.data(), text.size(), *document->getRoot(), &error)) {
        wizard.setError(error, std::string(path));
        return nullptr;
    }
    if (UIDescription::getOptions() & UIDescription::kOptionIncludes) {
        std::vector<std::string> includes;
        document->collectIncludes(includes);
        for (const std::string& include : includes) {
            IPtr<UIDescription> included = readDescription(wizard, fileSystem, include, depth + 1);
            // The failing include's error and context stay: they say where the skin went wrong.
            if (!included)
                return nullptr;
            document->merge(included.get());
        }
    }
    wizard.setError({}, {});
    if (depth == 0)
        document->resolveTemplates();
    return document;
}

bool UISkinLoader::loadSkin(UIWizard& wizard, const char* path)
{
    const std::string file = path ? path : "";
    IPtr<FFileSystem> fileSystem;
    std::string description;
    if (!file.empty() && skinloader_detail::startsWithResourceHeader(file)) {
        FResourceArchive::registerFileType();
        fileSystem = IPtr<FFileSystem>::adopt(new FVFileSystem(FNPath(file.c_str(), FPath::kFile), true));
        description = "skin.xml";
    } else if (skinloader_detail::endsWithIgnoringCase(file, ".xml") && platform::fileExists(file)) {
        const std::string folder = platform::parentFolder(file);
        fileSystem = IPtr<FFileSystem>::adopt(new FVFileSystem(FNPath(folder.c_str(), FPath::kFolder), true));
        description = file.substr(folder.size() + (folder.empty() || folder.back() == '/' ? 0 : 1));
    } else {
        wizard.setError(translateText("Invalid Skin File!"), file);
        return false;
    }
    auto* mounted = static_cast<FVFileSystem*>(fileSystem.get());
    if (!mounted->isMounted()) {
        wizard.setError(translateText("Invalid Skin File!"), file);
        return false;
    }
    IPtr<UIDescription> document;
    {
        const skinloader_detail::SkinLookScratch scratch;
        document = readDescription(wizard, fileSystem.get(), description, 0);
    }
    if (!document) {
        if (wizard.getErrorText().empty())
            wizard.setError(translateText("Invalid Skin File!"), file);
        return false;
    }
    adoptReadSkin(wizard, *document);
    return true;
}

bool UISkinLoader::loadArchiveData(UIWizard& wizard, const void* data, int64_t size, const char* context)
{
    const std::string where = context ? context : "";
    if (!data || size < FResourceArchive::kHeaderSize || size > kMaxPackageBytes) {
        wizard.setError(translateText("Invalid Skin File!"), where);
        return false;
    }
    // A copy: the document keeps reading its files (includes, bitmaps, reload) after the caller's
    // bytes may be gone.
    auto bytes = IPtr<FMemoryStream>::adopt(new FMemoryStream);
    if (!bytes->setSize(size)) {
        wizard.setError(translateText("Invalid Skin File!"), where);
        return false;
    }
    std::memcpy(bytes->getData(), data, static_cast<size_t>(size));
    auto archive = IPtr<FResourceArchive>::adopt(new FResourceArchive(bytes.get()));
    if (!archive->open()) {
        wizard.setError(translateText("Invalid Skin File!"), where);
        return false;
    }
    IPtr<UIDescription> document;
    {
        const skinloader_detail::SkinLookScratch scratch;
        document = readDescription(wizard, archive.get(), "skin.xml", 0);
    }
    if (!document) {
        if (wizard.getErrorText().empty())
            wizard.setError(translateText("Invalid Skin File!"), where);
        return false;
    }
    adoptReadSkin(wizard, *document);
    return true;
}

void UISkinLoader::adoptReadSkin(UIWizard& wizard, UIDescription& document)
{
    // Only now: a skin that fails to read leaves the current look and texts as they were.
    // The application's look is the skin's: its scheme section goes over the defaults (into the
    // current look: the default one unless code building for another look set a temporary one).
    if (UIDescription::getOptions() & UIDescription::kOptionResetScheme) {
        (void)UScheme::defaultScheme().reset();
        document.applyScheme(UScheme::currentScheme());
    }
    document.loadTranslations();
    wizard.installDescription(&document);
}

bool UISkinLoader::reload(UIWizard& wizard)
{
    UIDescription* current = wizard.findDocument();
    if (!current || !current->getSourceFileSystem())
        return false;
    IPtr<FFileSystem> fileSystem = IPtr<FFileSystem>::share(current->getSourceFileSystem());
    const std::string path = current->getSourcePath();
    IPtr<UIDescription> document;
    {
        const skinloader_detail::SkinLookScratch scratch;
        document = readDescription(wizard, fileSystem.get(), path, 0);
    }
    if (!document)
        return false;
    adoptReadSkin(wizard, *document);
    prepareAndNotify(wizard);
    return true;
}

bool UISkinLoader::loadFromStream(UIWizard& wizard, const void* module, const char* name, bool merge)
{
    const FDataResource resource(name, module);
    if (!name || !resource.exists())
        return false;
    const std::string_view text(reinterpret_cast<const char*>(resource.getData()), resource.getSize());
    if (merge)
        return loadFromText(wizard, text);
    IPtr<UIDescription> document;
    {
        const skinloader_detail::SkinLookScratch scratch;
        document = skinloader_detail::parseDescriptionText(wizard, text);
    }
    if (!document)
        return false;
    if (UIDescription::getOptions() & UIDescription::kOptionResetScheme) {
        (void)UScheme::defaultScheme().reset();
        document->applyScheme(UScheme::currentScheme());
    }
    wizard.installDescription(document.get());
    return true;
}

bool UISkinLoader::loadFromText(UIWizard& wizard, std::string_view text)
{
    IPtr<UIDescription> document = skinloader_detail::parseDescriptionText(wizard, text);
    if (!document)
        return false;
    skinloader_detail::mergeOrInstall(wizard, *document);
    return true;
}

FTagNode* UISkinLoader::loadTemplateText(UIWizard& wizard, std::string_view text)
{
    IPtr<UIDescription> document = skinloader_detail::parseDescriptionText(wizard, text);
    if (!document)
        return nullptr;
    FTagNode* templates = document->getRoot()->getTemplates();
    if (templates->countChildren() < 1)
        return nullptr;
    // The node stays the same object when it moves into the current document.
    FTagNode* first = templates->getChildNode(0);
    skinloader_detail::mergeOrInstall(wizard, *document);
    return first;
}

IPtr<FTagNode> UISkinLoader::removeTemplate(UIWizard& wizard, FTagNode* templateNode)
{
    UIDescription* current = wizard.findDocument();
    if (!current || !templateNode)
        return nullptr;
    return current->getRoot()->getTemplates()->removeChild(templateNode);
}

void UISkinLoader::prepareAndNotify(UIWizard& wizard)
{
    if (UIDescription* document = wizard.findDocument())
        document->prepareResources();
    wizard.notifySkinDependents();
}
