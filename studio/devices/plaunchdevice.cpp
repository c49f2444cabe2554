#include "studio/devices/plaunchdevice.h"

#include <atomic>
#include <string>
#include <vector>

#include "files/path/fnpath.h"
#include "files/system/ffileiterator.h"
#include "files/system/fnfilesystem.h"
#include "files/system/fnlaunchpath.h"
#include "foundation/archive/fattributes.h"
#include "foundation/archive/fattributesxmlarchive.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/stream/fstream.h"
#include "platform/file.h"
#include "platform/folders.h"
#include "studio/devices/pdevicelist.h"

CM_REGISTER_CLASS(PLaunchDevice, 0)

namespace {

std::atomic<PLaunchDevice::MenuRegistrar> s_menuRegistrar{nullptr};

// The parts of a folder text, without empty ones; "/a/b/" gives a, b.
std::vector<std::string> splitPath(const std::string& text)
{
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('/', start);
        if (end == std::string::npos)
            end = text.size();
        if (end > start)
            parts.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

std::string withoutTrailingSlashes(std::string text)
{
    while (text.size() > 1 && text.back() == '/')
        text.pop_back();
    return text;
}

} // namespace

void PLaunchDevice::setMenuRegistrar(MenuRegistrar registrar)
{
    s_menuRegistrar.store(registrar, std::memory_order_release);
}

PLaunchDevice::PLaunchDevice()
    : PDevice(kNodeName, nullptr), m_itemName(kDefaultName), m_itemPath(kDefaultPath),
      m_program(std::make_unique<FNLaunchPath>())
{
}

PLaunchDevice::PLaunchDevice(const PLaunchDevice& other)
    : PDevice(other), m_itemName(other.m_itemName), m_itemPath(other.m_itemPath),
      m_program(std::make_unique<FNLaunchPath>(other.m_program->program()))
{
}

PLaunchDevice::~PLaunchDevice() = default;

bool PLaunchDevice::storeAttributes(FAttributes& attributes)
{
    return attributes.storeObject("name", &m_itemName) && attributes.storeObject("path", &m_itemPath);
}

bool PLaunchDevice::restoreAttributes(FAttributes& attributes)
{
    // Each text restores into a scratch copy, so that a malformed entry leaves the current text.
    bool any = false;
    CmString text;
    if (attributes.restoreObject("name", &text)) {
        m_itemName.assign(text.getText());
        any = true;
    }
    if (attributes.restoreObject("path", &text)) {
        m_itemPath.assign(text.getText());
        any = true;
    }
    return any;
}

CmObject* PLaunchDevice::createNodeView(int32_t kind)
{
    if (kind != 100)
        (void)openProgram();
    return nullptr;
}

bool PLaunchDevice::openProgram()
{
    return m_program->activateOrLaunch(nullptr);
}

bool PLaunchDevice::loadItem(const FPath& file, PLaunchDevice& device, const char* rootName)
{
    FNFileSystem& fileSystem = FNFileSystem::global();
    int32_t error = 0;
    Orvantide::IPtr<FStream> stream = fileSystem.openFile(file, FFileSystem::kInternalRead, &error);
    if (!stream)
        return false;
    FAttributes attributes;
    bool read = false;
    {
        FAttributesXmlArchive archive(stream.get(), false);
        read = archive.readAttributes(rootName, attributes);
    }
    (void)fileSystem.closeStream(*stream); // read only: nothing to lose
    if (!read)
        return false;
    (void)device.restoreAttributes(attributes);
    return true;
}

bool PLaunchDevice::resolvePath()
{
    return resolvePath(platform::programFolder().c_str());
}

bool PLaunchDevice::resolvePath(const char* programFolder)
{
    std::string text = m_itemPath.getText() ? m_itemPath.getText() : "";
    for (char& c : text)
        if (c == '\\')
            c = '/';
    FNPath& program = m_program->program();
    std::string full;
    if (!text.empty() && text[0] == '.') {
        std::vector<std::string> folders = splitPath(programFolder ? programFolder : "");
        const std::vector<std::string> parts = splitPath(text);
        std::string name;
        for (size_t i = 0; i < parts.size(); ++i) {
            const std::string& part = parts[i];
            const bool last = i + 1 == parts.size();
            if (part == "..") {
                if (!folders.empty())
                    folders.pop_back();
            } else if (part != ".") {
                if (last)
                    name = part;
                else
                    folders.push_back(part);
            }
        }
        // A text ending in "." or ".." names a folder, never a program.
        if (name.empty())
            return false;
        for (const std::string& folder : folders)
            full += "/" + folder;
        full += "/" + name;
    } else {
        full = text;
    }
    program.setNativeText(full.c_str());
    program.setKind(FPath::kFile);
    const std::string systemText = program.getSystemText();
    return !systemText.empty() && platform::targetType(systemText) == platform::EntryType::File;
}

int32_t PLaunchDevice::installLaunchItems(PDeviceList& studio)
{
    const FString settings = FNPath::locationFolder(FNPath::kSettingsLocation);
    return installLaunchItems(studio, platform::programFolder().c_str(), settings.getText());
}

int32_t PLaunchDevice::installLaunchItems(PDeviceList& studio, const char* programFolder, const char* settingsFolder)
{
    int32_t added = installFrom(studio, programFolder, programFolder);
    // The same folder twice would make every item twice.
    if (settingsFolder && programFolder &&
        withoutTrailingSlashes(settingsFolder) == withoutTrailingSlashes(programFolder))
        return added;
    added += installFrom(studio, settingsFolder, programFolder);
    return added;
}

int32_t PLaunchDevice::installFrom(PDeviceList& studio, const char* folder, const char* programFolder)
{
    if (!folder || !*folder)
        return 0;
    FNPath items(FPath::kFolder);
    items.setNativeText((withoutTrailingSlashes(folder) + "/" + kFolderName).c_str());
    items.setKind(FPath::kFolder);
    FNFileSystem& fileSystem = FNFileSystem::global();
    Orvantide::IPtr<FFileIterator> iterator = fileSystem.newIterator(items, 0);
    if (!iterator)
        return 0;
    int32_t added = 0;
    while (FPath* entry = iterator->next()) {
        if (!entry->isFile())
            continue;
        auto device = Orvantide::IPtr<PLaunchDevice>::adopt(new PLaunchDevice);
        if (!loadItem(*entry, *device, kRootElement) || !device->resolvePath(programFolder))
            continue;
        if (!studio.addDevice(device.get(), kDeviceFlags))
            continue;
        PLaunchDevice* listed = device.take(); // the studio holds it now
        if (MenuRegistrar registrar = s_menuRegistrar.load(std::memory_order_acquire))
            (void)registrar(listed->getItemName().getText(), listed);
        ++added;
    }
    return added;
}
