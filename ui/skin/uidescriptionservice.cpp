#include "ui/skin/uidescriptionservice.h"

#include <algorithm>
#include <string>

#include "files/image/ubitmap.h"
#include "files/path/fnpath.h"
#include "foundation/component/ipluginfactory.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/object/fhostclasses.h"
#include "foundation/text/fdataresource.h"
#include "ui/composite/ubaseview.h"
#include "ui/draw/uidescription.h"
#include "ui/draw/uiwizard.h"
#include "ui/plugin/uplugincontroller.h"
#include "ui/skin/uidescriptiontree.h"
#include "ui/skin/uiskinloader.h"
#include "ui/skin/uiviewbuilder.h"
#include "ui/view/uview.h"
#include "ui/window/uplugview.h"
#include "ui/window/uplugviewobsolete.h"
#include "ui/window/ucontroller.h"
#include "ui/window/uwindow.h"

using Orvantide::FUnknown;
using Orvantide::IPtr;
using Orvantide::tresult;

CM_CLASS_WITHOUT_RECORD(UIDescriptionService)

namespace uidescriptionservice_detail {

// The service's builder is the current one while an operation runs; the one before comes back on
// every return.
class CurrentBuilder {
public:
    explicit CurrentBuilder(UIWizard* builder) : m_previous(UIWizard::setCurrent(builder)) {}
    ~CurrentBuilder() { (void)UIWizard::setCurrent(m_previous); }
    CurrentBuilder(const CurrentBuilder&) = delete;
    CurrentBuilder& operator=(const CurrentBuilder&) = delete;

private:
    UIWizard* m_previous;
};

// Loads leave the default look as it is: description flag 0x1 is off while they run.
class KeepDefaultScheme {
public:
    KeepDefaultScheme() : m_options(UIDescription::getOptions())
    {
        UIDescription::setOptions(m_options & ~uint32_t(UIDescription::kOptionResetScheme));
    }
    ~KeepDefaultScheme() { UIDescription::setOptions(UIDescription::getOptions() | UIDescription::kOptionResetScheme); }
    KeepDefaultScheme(const KeepDefaultScheme&) = delete;
    KeepDefaultScheme& operator=(const KeepDefaultScheme&) = delete;

private:
    uint32_t m_options;
};

CmObject* hostObjectOf(FUnknown* object)
{
    void* found = nullptr;
    if (!object || object->queryInterface(CmObject::cmObjectIid, &found) != Orvantide::kResultOk)
        return nullptr;
    return static_cast<CmObject*>(found);
}

FUnknown* createService()
{
    auto* service = new UIDescriptionService;
    return static_cast<Orvantide::IUIDescriptionService*>(service);
}

tresult resultOf(bool done)
{
    return done ? Orvantide::kResultOk : Orvantide::kResultFalse;
}

[[maybe_unused]] const int32_t s_descriptionServiceClasses =
    registerStartupFunction(0, &UIDescriptionService::registerHostClasses);

} // namespace uidescriptionservice_detail

namespace servicedetail = uidescriptionservice_detail;

UIDescriptionService::UIDescriptionService() : m_builder(UIWizard::createSeparate()) {}

UIDescriptionService::~UIDescriptionService()
{
    UIWizard::deleteSeparate(m_builder);
    m_builder = nullptr;
    // Each window forgets this service first, so that closing it does not come back here.
    const std::vector<Opened> windows = std::move(m_windows);
    m_windows.clear();
    for (const Opened& opened : windows) {
        opened.window->setCloseListener(nullptr);
        (void)opened.window->close();
        release(opened);
    }
}

void UIDescriptionService::release(const Opened& opened)
{
    // The view leaves its window (which then goes at the next idle step) and comes back to us.
    if (opened.view->getParent() == opened.window)
        (void)opened.view->setWindowMode(UBaseView::kInParent, false, false);
    opened.view->releaseReference();
    if (UController* controller = UController::instance())
        controller->deferRelease(opened.window);
    else
        opened.window->releaseReference();
}

void UIDescriptionService::registerHostClasses()
{
    static bool s_registered = false;
    if (s_registered)
        return;
    s_registered = true;
    for (const Orvantide::TUID* id : {&IUIDescriptionService::classId1, &IUIDescriptionService::classId2,
                                      &IUIDescriptionService::classId3})
        (void)::registerHostClass(FUID(*id), &servicedetail::createService);
}

tresult UIDescriptionService::queryInterface(const Orvantide::TUID iid, void** obj)
{
    if (!obj)
        return Orvantide::kInvalidArgument;
    for (const Orvantide::TUID* id : {&IUIDescriptionService::iid, &IUIDescriptionService::classId1,
                                      &IUIDescriptionService::classId2, &IUIDescriptionService::classId3})
        if (Orvantide::sameIid(iid, *id)) {
            addRef();
            *obj = static_cast<Orvantide::IUIDescriptionService*>(this);
            return Orvantide::kResultOk;
        }
    if (Orvantide::sameIid(iid, ICloseWindowNotification::iid)) {
        addRef();
        *obj = static_cast<Orvantide::ICloseWindowNotification*>(this);
        return Orvantide::kResultOk;
    }
    return CmObject::queryInterface(iid, obj);
}

tresult UIDescriptionService::loadSkinFromPath(FUnknown* path)
{
    auto* native = castTo<FNPath>(servicedetail::hostObjectOf(path));
    if (!native)
        return Orvantide::kInvalidArgument;
    Orvantide::String text;
    if (!native->getFullPath(text))
        return Orvantide::kInvalidArgument;
    const servicedetail::CurrentBuilder current(m_builder);
    const servicedetail::KeepDefaultScheme keep;
    const bool loaded = m_builder->loadSkin(text.getText());
    if (!loaded)
        m_builder->reportValidationError();
    return servicedetail::resultOf(loaded);
}

tresult UIDescriptionService::loadSkinFromResource(const void* module, const char* resourceName)
{
    if (!resourceName || !*resourceName)
        return Orvantide::kInvalidArgument;
    const FDataResource resource(resourceName, module);
    const servicedetail::CurrentBuilder current(m_builder);
    const servicedetail::KeepDefaultScheme keep;
    // A new document in place of the current one, not merged into it.
    auto document = IPtr<UIDescription>::adopt(new UIDescription);
    std::string error;
    const bool read = resource.exists() &&
                      readDescriptionTree(reinterpret_cast<const char*>(resource.getData()), resource.getSize(),
                                          *document->getRoot(), &error);
    if (!read) {
        m_builder->setError(resource.exists() ? error : "Resource not found", resourceName);
        m_builder->reportValidationError();
        return Orvantide::kResultFalse;
    }
    document->resolveTemplates();
    m_builder->installDescription(document.get());
    UISkinLoader::prepareAndNotify(*m_builder);
    return Orvantide::kResultOk;
}

tresult UIDescriptionService::loadSkinPackageFromResource(const void* module, const char* resourceName)
{
    if (!resourceName || !*resourceName)
        return Orvantide::kInvalidArgument;
    const servicedetail::CurrentBuilder current(m_builder);
    const servicedetail::KeepDefaultScheme keep;
    if (!m_builder->loadFromResourceArchive(module, resourceName)) {
        m_builder->reportValidationError();
        return Orvantide::kResultFalse;
    }
    UISkinLoader::prepareAndNotify(*m_builder);
    return Orvantide::kResultOk;
}

tresult UIDescriptionService::loadDescriptionText(const char* text)
{
    const servicedetail::CurrentBuilder current(m_builder);
    const servicedetail::KeepDefaultScheme keep;
    if (text)
        (void)UISkinLoader::loadFromText(*m_builder, text);
    return Orvantide::kResultOk;
}

tresult UIDescriptionService::showTemplateDialog(const char* templateName, FUnknown* controller)
{
    if (!templateName)
        return Orvantide::kInvalidArgument;
    auto wrapped = IPtr<UPluginController>::adopt(new UPluginController(controller));
    const servicedetail::CurrentBuilder current(m_builder);
    return servicedetail::resultOf(UIViewBuilder::runTemplateModal(templateName, wrapped.get(), 0, nullptr, -1));
}

tresult UIDescriptionService::openWindow(const char* templateName, FUnknown* controller, FUnknown** window,
                                         int32_t mode)
{
    if (window)
        *window = nullptr;
    if (!templateName)
        return Orvantide::kInvalidArgument;
    auto wrapped = IPtr<UPluginController>::adopt(new UPluginController(controller));
    IPtr<UView> view;
    {
        const servicedetail::CurrentBuilder current(m_builder);
        view = IPtr<UView>::adopt(UIViewBuilder::createViewFromTemplate(templateName, wrapped.get(), nullptr));
    }
    auto* base = castTo<UBaseView>(view.get());
    if (!base)
        return Orvantide::kResultFalse;
    base->setName(templateName);
    UWindow* made = base->setWindowMode(mode, true, true);
    if (!made)
        return Orvantide::kResultFalse;
    made->addReference();
    base->addReference();
    m_windows.push_back({made, base});
    made->setCloseListener(this);
    if (window) {
        made->addReference();
        *window = made;
    }
    return Orvantide::kResultOk;
}

tresult UIDescriptionService::openTemplateWindow(const char* templateName, FUnknown* controller, FUnknown** window)
{
    return openWindow(templateName, controller, window, UBaseView::kDocumentWindow);
}

tresult UIDescriptionService::openTemplatePanel(const char* templateName, FUnknown* controller, FUnknown** window)
{
    return openWindow(templateName, controller, window, UBaseView::kPanel);
}

tresult UIDescriptionService::createTemplateView(const char* templateName, FUnknown* controller, FUnknown** view)
{
    if (!view)
        return Orvantide::kInvalidArgument;
    *view = nullptr;
    if (!templateName)
        return Orvantide::kInvalidArgument;
    auto wrapped = IPtr<UPluginController>::adopt(new UPluginController(controller));
    const servicedetail::CurrentBuilder current(m_builder);
    UView* made = UIViewBuilder::createViewFromTemplate(templateName, wrapped.get(), nullptr);
    *view = made;
    return servicedetail::resultOf(made != nullptr);
}

tresult UIDescriptionService::getSkinBitmap(const char* name, FUnknown** bitmap)
{
    if (!bitmap)
        return Orvantide::kInvalidArgument;
    *bitmap = nullptr;
    if (!name)
        return Orvantide::kInvalidArgument;
    UIDescription* document = m_builder ? m_builder->findDocument() : nullptr;
    UBitmap* found = document ? document->getBitmap(name, 1) : nullptr;
    *bitmap = found;
    return servicedetail::resultOf(found != nullptr);
}

tresult UIDescriptionService::createPlugViewObsolete(Orvantide::IPluginFactory* factory,
                                                     const Orvantide::TUID classId, const Orvantide::TUID interfaceId,
                                                     FUnknown** view)
{
    if (!view || !factory)
        return Orvantide::kInvalidArgument;
    *view = nullptr;
    void* object = nullptr;
    if (factory->createInstance(classId, interfaceId, &object) != Orvantide::kResultOk || !object)
        return Orvantide::kResultFalse;
    auto made = IPtr<FUnknown>::adopt(static_cast<FUnknown*>(object));
    auto* hostView = castTo<UView>(servicedetail::hostObjectOf(made.get()));
    if (!hostView)
        return Orvantide::kResultFalse;
    auto* wrapper = new UHostPlugViewObsolete(hostView);
    *view = wrapper->plugView();
    return Orvantide::kResultOk;
}

tresult UIDescriptionService::createPlugView(Orvantide::IPluginFactory* factory, const Orvantide::TUID classId,
                                             const Orvantide::TUID interfaceId, FUnknown** view)
{
    if (!view || !factory)
        return Orvantide::kInvalidArgument;
    *view = nullptr;
    void* object = nullptr;
    if (factory->createInstance(classId, interfaceId, &object) != Orvantide::kResultOk || !object)
        return Orvantide::kResultFalse;
    auto made = IPtr<FUnknown>::adopt(static_cast<FUnknown*>(object));
    auto* hostView = castTo<UView>(servicedetail::hostObjectOf(made.get()));
    if (!hostView)
        return Orvantide::kResultFalse;
    auto* wrapper = new UHostPlugView(hostView);
    *view = wrapper->plugView();
    return Orvantide::kResultOk;
}

void UIDescriptionService::windowClosed(FUnknown* window)
{
    auto* closed = castTo<UWindow>(servicedetail::hostObjectOf(window));
    const auto it = std::find_if(m_windows.begin(), m_windows.end(),
                                 [closed](const Opened& opened) { return opened.window == closed; });
    if (!closed || it == m_windows.end())
        return;
    const Opened opened = *it;
    m_windows.erase(it);
    release(opened);
}
