#include "ui/draw/uhostcontext.h"

#include <algorithm>
#include <cstring>

#include "foundation/object/cmclassinfo.h"
#include "foundation/object/cminterfaces.h"

CM_REGISTER_CLASS(UHostMenuBar, 0)
CM_REGISTER_CLASS(UHostList, 0)

using Orvantide::kInvalidArgument;
using Orvantide::kResultFailed;
using Orvantide::kResultFalse;
using Orvantide::kResultOk;
using Orvantide::tresult;

namespace {

// At most size - 1 bytes and a zero; a text that does not fit leaves an empty text.
tresult hostCopyText(const std::string& text, char* buffer, uint32_t size)
{
    if (!buffer)
        return kResultOk;
    if (size == 0)
        return kInvalidArgument;
    if (text.size() >= size) {
        buffer[0] = 0;
        return kInvalidArgument;
    }
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    return kResultOk;
}

CmObject* hostPathObject(Orvantide::FUnknown* unknown)
{
    CmObject* object = cmObjectOf(unknown);
    return object && object->isA("FPath") ? object : nullptr;
}

Orvantide::FUnknown* createHostMenuBar()
{
    return static_cast<Orvantide::IHostMenuBar*>(new UHostMenuBar);
}

Orvantide::FUnknown* createHostList()
{
    return static_cast<Orvantide::IHostList*>(new UHostList);
}

Orvantide::FUnknown* createObjectComparer()
{
    return &UObjectComparer::instance();
}

void registerHostServiceClasses()
{
    (void)registerHostClass(FUID(Orvantide::IHostMenuBar::iid), &createHostMenuBar);
    (void)registerHostClass(FUID(Orvantide::IHostList::iid), &createHostList);
    (void)registerHostClass(FUID(Orvantide::IObjectComparer::iid), &createObjectComparer);
}

const int32_t s_hostServiceClasses = registerStartupFunction(0, &registerHostServiceClasses);

} // namespace

// --- UHostApplication

const char* UHostApplication::getApplicationName()
{
    m_name = m_services ? m_services->displayName() : std::string();
    return m_name.c_str();
}

const char* UHostApplication::getVersionText()
{
    m_version = m_services ? m_services->versionText() : std::string();
    return m_version.c_str();
}

const char* UHostApplication::getBuildText()
{
    m_build = m_services ? m_services->buildText() : std::string();
    return m_build.c_str();
}

tresult UHostApplication::getApplicationFolder(char* buffer, uint32_t size)
{
    return hostCopyText(m_services ? m_services->applicationFolder() : std::string(), buffer, size);
}

tresult UHostApplication::getFrameWindow(uint64_t* window)
{
    if (window)
        *window = m_services ? m_services->frameWindow() : 0;
    return kResultOk;
}

tresult UHostApplication::getLanguage(char* buffer, uint32_t size)
{
    return hostCopyText(m_services ? m_services->languageName() : std::string(), buffer, size);
}

tresult UHostApplication::translate(const char* text, char* out, uint32_t size)
{
    if (!text || !out || size == 0)
        return kInvalidArgument;
    const std::string translated = m_services ? m_services->translate(text) : std::string(text);
    if (translated.size() < size)
        std::memcpy(out, translated.c_str(), translated.size() + 1);
    else
        out[0] = 0;
    return kResultOk;
}

tresult UHostApplication::command(const char* category, const char* name, bool execute)
{
    if (!m_services)
        return kResultFailed;
    if (!category || !name)
        return kInvalidArgument;
    return execute ? m_services->executeCommand(category, name) : m_services->checkCommand(category, name);
}

tresult UHostApplication::openDocument(const char* path, const char* projectFolder)
{
    if (m_services && path)
        m_services->postOpenFile(path, projectFolder);
    return kResultOk;
}

tresult UHostApplication::getStoredPath(char* buffer, uint32_t size)
{
    (void)buffer;
    (void)size;
    return kResultFalse;
}

tresult UHostApplication::openDocumentPath(Orvantide::FUnknown* path, Orvantide::FUnknown* projectFolder)
{
    CmObject* file = hostPathObject(path);
    if (!file || !m_services)
        return kResultFalse;
    CmObject* folder = hostPathObject(projectFolder);
    if (m_services->isUIThread())
        return m_services->openDocument(file, folder) ? kResultOk : kResultFalse;
    m_services->postOpenFile(file, folder);
    return kResultOk;
}

tresult UHostApplication::displayText(const char* text)
{
    if (m_services && text)
        m_services->setSplashStatus(text);
    return kResultOk;
}

// --- UHostContext

UHostContext& UHostContext::instance()
{
    static UHostContext s_context;
    return s_context;
}

void UHostContext::install(UHostServices* services)
{
    UHostContext& context = instance();
    context.setServices(services);
    (void)FHostContext::set(services ? context.primary() : nullptr);
}

tresult UHostContext::queryInterface(const Orvantide::TUID iid, void** obj)
{
    auto* primary = static_cast<Orvantide::IHostApplication*>(this);
    return Orvantide::answerInterface(iid, obj, Orvantide::kUncounted,
                                      {{Orvantide::FUnknown::iid, primary},
                                       {Orvantide::IHostApplication::iid, primary},
                                       {Orvantide::IHostApplication::obsoleteIid, primary},
                                       {Orvantide::IHostApplication2::iid, static_cast<Orvantide::IHostApplication2*>(this)},
                                       {Orvantide::ISplashDisplay::iid, static_cast<Orvantide::ISplashDisplay*>(this)},
                                       {Orvantide::IHostClasses::iid, static_cast<Orvantide::IHostClasses*>(this)}});
}

// --- UHostMenuBar

tresult UHostMenuBar::queryInterface(const Orvantide::TUID iid, void** obj)
{
    if (Orvantide::offerInterface(iid, obj, this, {{Orvantide::IHostMenuBar::iid, static_cast<Orvantide::IHostMenuBar*>(this)}}))
        return kResultOk;
    if (iid && obj && Orvantide::sameIid(iid, Orvantide::IHostMenuBar::menuBarIid)) {
        UHostServices* services = UHostContext::instance().services();
        UHostServices::Menus* menus = services ? services->menus() : nullptr;
        if (menus)
            return menus->queryMenuBar(iid, obj);
        *obj = nullptr;
        return Orvantide::kNoInterface;
    }
    return CmObject::queryInterface(iid, obj);
}

std::string UHostMenuBar::tagText(int32_t tag)
{
    return std::to_string(static_cast<uint64_t>(static_cast<int64_t>(tag)));
}

tresult UHostMenuBar::insertItem(int32_t tag, const char* menuTitle, const char* itemTitle, int32_t separatorIndex,
                                 const char* category, const char* commandName)
{
    UHostServices* services = UHostContext::instance().services();
    UHostServices::Menus* menus = services ? services->menus() : nullptr;
    if (!menus)
        return kResultFailed;
    const int32_t menu = menuTitle ? menus->findMenuByTitle(menuTitle) : -1;
    if (menu < 0)
        return kInvalidArgument;
    int32_t index = -1;
    int32_t separators = 0;
    for (int32_t i = 0, n = menus->itemCount(menu); i < n; ++i)
        if (menus->itemTitle(menu, i) == "~-~") {
            if (separators == separatorIndex) {
                index = i;
                break;
            }
            ++separators;
        }
    if (!category || !commandName)
        return kInvalidArgument;
    menus->prepareCommand(category, commandName);
    const int32_t item = menus->insertCommandItem(menu, category, commandName, itemTitle ? itemTitle : "", index);
    if (item >= 0)
        menus->setItemTagText(menu, item, tagText(tag));
    return kResultOk;
}

tresult UHostMenuBar::removeItems(int32_t tag)
{
    UHostServices* services = UHostContext::instance().services();
    if (services && services->isQuitting())
        return kResultOk;
    UHostServices::Menus* menus = services ? services->menus() : nullptr;
    if (!menus)
        return kResultFailed;
    const std::string text = tagText(tag);
    for (int32_t menu = 0, n = menus->menuCount(); menu < n; ++menu)
        for (int32_t item = menus->itemCount(menu) - 1; item >= 0; --item)
            if (menus->itemTagText(menu, item) == text)
                menus->removeItem(menu, item);
    return kResultOk;
}

// --- UHostList

UHostList::UHostList(Orvantide::IHostList* other)
{
    if (!other)
        return;
    for (int32_t i = 0, n = other->count(); i < n; ++i)
        add(other->at(i));
}

UHostList::UHostList(const UHostList& other) : CmObject(other), Orvantide::IHostList()
{
    for (Orvantide::FUnknown* element : other.m_elements)
        add(element);
}

UHostList::~UHostList()
{
    for (Orvantide::FUnknown* element : m_elements)
        element->release();
}

tresult UHostList::queryInterface(const Orvantide::TUID iid, void** obj)
{
    if (Orvantide::offerInterface(iid, obj, this, {{Orvantide::IHostList::iid, static_cast<Orvantide::IHostList*>(this)}}))
        return kResultOk;
    return CmObject::queryInterface(iid, obj);
}

Orvantide::FUnknown* UHostList::at(int32_t index)
{
    return index >= 0 && index < count() ? m_elements[static_cast<size_t>(index)] : nullptr;
}

void UHostList::add(Orvantide::FUnknown* element)
{
    if (!element)
        return;
    element->addRef();
    m_elements.push_back(element);
}

void UHostList::remove(Orvantide::FUnknown* element)
{
    const auto found = std::find(m_elements.begin(), m_elements.end(), element);
    if (found == m_elements.end())
        return;
    m_elements.erase(found);
    element->release();
}

// --- UObjectComparer

UObjectComparer& UObjectComparer::instance()
{
    static UObjectComparer s_comparer;
    return s_comparer;
}

tresult UObjectComparer::queryInterface(const Orvantide::TUID iid, void** obj)
{
    return Orvantide::answerInterface(iid, obj, Orvantide::kUncounted,
                                      {{Orvantide::FUnknown::iid, this}, {Orvantide::IObjectComparer::iid, this}});
}

int32_t UObjectComparer::isSameObject(Orvantide::FUnknown* a, Orvantide::FUnknown* b)
{
    CmObject* objectA = cmObjectOf(a);
    CmObject* objectB = cmObjectOf(b);
    if (objectA && objectB)
        return objectA == objectB ? 0 : 1;
    Orvantide::FUnknown* unknownA = nullptr;
    Orvantide::FUnknown* unknownB = nullptr;
    if (a)
        (void)a->queryInterface(Orvantide::FUnknown::iid, reinterpret_cast<void**>(&unknownA));
    if (b)
        (void)b->queryInterface(Orvantide::FUnknown::iid, reinterpret_cast<void**>(&unknownB));
    const bool same = unknownA && unknownA == unknownB;
    if (unknownA)
        unknownA->release();
    if (unknownB)
        unknownB->release();
    return same ? 0 : 1;
}

tresult UObjectComparer::compareObjects(Orvantide::FUnknown* a, Orvantide::FUnknown* b, int32_t* result)
{
    CmObject* objectA = cmObjectOf(a);
    CmObject* objectB = cmObjectOf(b);
    if (!result || !objectA || !objectB)
        return kInvalidArgument;
    *result = objectA->compare(objectB);
    return kResultOk;
}
