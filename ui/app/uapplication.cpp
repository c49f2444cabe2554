#include "ui/app/uapplication.h"

#include <chrono>
#include <filesystem>
#include <thread>

#include "foundation/dialog/ialerthandler.h"
#include "foundation/message/fmessage.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/startup/fapplicationidentity.h"
#include "foundation/text/ftranslationtable.h"
#include "ui/app/uapplicationhostservices.h"
#include "ui/app/ucrashhandler.h"
#include "ui/draw/udrawportonscreen.h"
#include "ui/draw/uprogramicon.h"
#include "ui/window/udesktop.h"
#include "ui/window/umdiclient.h"
#include "ui/menu/umenu.h"
#include "ui/window/umenubar.h"
#include "ui/window/uwindowsizer.h"
#include "studio/engine/wexil/pwexilmanager.h"
#include "ui/window/iperiodiccallback.h"

CM_REGISTER_ABSTRACT_CLASS(UApplication, 0)

namespace {

UApplication* s_application = nullptr;

// The audio device manager's idle step: its driver's removal and arrival notices arrive here.
class UApplicationWexilIdle : public IPeriodicCallback {
public:
    void onPeriodic() override
    {
        if (PWexilManager* manager = PWexilManager::instance())
            (void)manager->idle();
    }
};
UApplicationWexilIdle s_applicationWexilIdle;

// The text with its blanks at both ends cut and every double quote removed.
std::string trimmedWithoutQuotes(const std::string& text)
{
    std::string out;
    for (char c : text)
        if (c != '"')
            out += c;
    const size_t first = out.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    const size_t last = out.find_last_not_of(" \t\r\n");
    return out.substr(first, last - first + 1);
}

// The back buffers of the application's shown windows, for drawing across them in screen
// coordinates; a document window's pixels are its frame's.
std::vector<UScreenBuffer> applicationWindowBuffers()
{
    std::vector<UScreenBuffer> buffers;
    if (!s_application)
        return buffers;
    platform::Display& display = s_application->controller().display();
    for (platform::WindowId window : display.stackingOrder()) {
        platform::Surface* buffer = display.backBuffer(window);
        if (!buffer || buffer->isEmpty() || display.showState(window) == platform::ShowState::Minimized)
            continue;
        const platform::Rect rect = display.windowRect(window);
        buffers.push_back({platform::PixelView(*buffer), {rect.x, rect.y}});
    }
    return buffers;
}

void presentApplicationWindows()
{
    if (!s_application)
        return;
    platform::Display& display = s_application->controller().display();
    for (platform::WindowId window : display.stackingOrder())
        (void)display.present(window);
}

} // namespace

UApplication::UApplication(platform::Display& display, const Setup& setup) : m_setup(setup)
{
    s_displayName = setup.displayName.empty() ? translateText("Application") : setup.displayName;
    s_application = this;
    m_sleeper = [](int32_t ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); };
    // Before other threads start: they may read the identity at once.
    FApplicationIdentity::setCompanyName(s_companyName);
    FApplicationIdentity::setProductName(settingsName());

    m_controller = std::make_unique<UController>(display, setup.startMode);
    m_controller->setApplication(this);
    UController::Setup window;
    window.displayName = s_displayName;
    window.companyName = s_companyName;
    window.store = setup.store;
    window.deferFrameShow = setup.deferFrameShow;
    if (setup.singleInstance) {
        window.frameClassName = s_displayName + "FrameWindowClass";
        window.handOverText = handOverText(setup.arguments);
    }
    if (!m_controller->initWindowSystem(window))
        m_aborted = true;
    else
        installHostParts();
}

UApplication::~UApplication()
{
    if (m_windowSizer) {
        UWindowSizer::install(nullptr);
        m_windowSizer = {};
    }
    removeHostParts();
    m_controller.reset();
    if (s_application == this)
        s_application = nullptr;
}

void UApplication::installHostParts()
{
    m_hostServices = std::make_unique<UApplicationHostServices>(*this);
    UHostContext::install(m_hostServices.get());
    UScreenDrawDevice::setBufferProvider(&applicationWindowBuffers, &presentApplicationWindows);
    platform::Surface icon;
    if (!UProgramIcon::load(icon))
        return;
    if (const platform::WindowId frame = m_controller->getFrameWindow())
        (void)m_controller->display().setWindowIcon(frame, icon);
    if (UMdiClient* mdi = m_controller->desktop().existingMdiClient())
        mdi->layer().setIcon(icon);
}

void UApplication::removeHostParts()
{
    if (!m_hostServices)
        return;
    if (UHostContext::instance().services() == m_hostServices.get())
        UHostContext::install(nullptr);
    UScreenDrawDevice::setBufferProvider(nullptr, nullptr);
    m_hostServices.reset();
}

void UApplication::setSplashStatus(const char* text)
{
    if (!m_splashShown)
        return;
    m_splashStatus = text ? text : "";
    m_controller->flushMessages();
}

UApplication* UApplication::instance()
{
    return s_application;
}

void UApplication::setVersion(const std::string& version, const std::string& build)
{
    s_version = version;
    s_build = build;
}

void UApplication::setCompanyName(const std::string& name)
{
    s_companyName = name;
    FApplicationIdentity::setCompanyName(name);
}

void UApplication::setSettingsName(const std::string& name)
{
    s_settingsName = name;
    FApplicationIdentity::setProductName(settingsName());
}

void UApplication::run()
{
    if (m_controller->isQuitRequested() || m_aborted) {
        m_aborted = true;
        return;
    }
    (void)installSchemes();
    // Frameless windows move and resize through the one sizer while the application runs.
    if (!UWindowSizer::get()) {
        m_windowSizer = Orvantide::IPtr<UWindowSizer>::adopt(new UWindowSizer);
        UWindowSizer::install(m_windowSizer.get());
    }
    const int64_t start = m_controller->ticks();
    showAbout(true);
    if (m_splashShown)
        m_controller->flushMessages();
    if (!runPreInitializers()) {
        closeSplash();
        m_aborted = true;
        return;
    }
    if (!runInitializers()) {
        closeSplash();
        m_aborted = true;
        return;
    }
    createMenuBar();
    waitForSplash(start);
    (void)m_controller->addPeriodicCallback(&s_applicationWexilIdle);
    m_controller->run(this);
    (void)m_controller->removePeriodicCallback(&s_applicationWexilIdle);
}

void UApplication::waitForSplash(int64_t startMs)
{
    platform::Display& display = m_controller->display();
    while (m_splashShown && display.modifiers() == 0 && m_controller->ticks() - startMs <= s_splashTime)
        m_sleeper(20);
}

void UApplication::lateStartup()
{
    closeSplash();
    // The user learns of a crash of an earlier run once.
    if (m_setup.store && !UCrashHandler::logPath().empty())
        (void)UCrashHandler::tellAboutNewReports(*m_setup.store, m_controller->placementKey());
    if (m_setup.deferFrameShow && m_setup.startMode == UController::kMdi)
        m_controller->showFrameWindow();
    const std::string document = documentOfCommandLine(m_setup.arguments);
    if (!document.empty())
        (void)openDocumentFile(document);
}

void UApplication::createMenuBar()
{
    constexpr uint8_t ctrl = 4;
    auto add = [this](UMenu* menu, int32_t tag, const char* title, uint8_t key, uint8_t modifiers) {
        UCommandMenuItem* item = menu->addNewItem(translateText(title), tag, this);
        if (item && key != 0)
            item->setKeyCommand(UKeyCode{0, key >= 'A' && key <= 'Z' ? uint8_t(key + 80) : key, modifiers});
        return item;
    };
    auto* file = new UMenu(translateText("File"));
    add(file, kNew, "New", 'N', ctrl);
    add(file, kOpen, "Open...", 'O', ctrl);
    add(file, kClose, "Close", 'W', ctrl);
    file->addSeparator();
    add(file, kSave, "Save", 'S', ctrl);
    add(file, kSaveAs, "Save As...", 0, 0);
    add(file, kRevert, "Revert", 0, 0);
    file->addSeparator();
    if (UCommandMenuItem* quit = add(file, kQuit, "Quit", 'Q', ctrl))
        quit->setName("quit item");
    auto* edit = new UMenu(translateText("Edit"), 0x80);
    add(edit, kUndo, "Undo", 'Z', ctrl);
    add(edit, kRedo, "Redo", 'Y', ctrl);
    edit->addSeparator();
    add(edit, kCut, "Cut", 'X', ctrl);
    add(edit, kCopy, "Copy", 'C', ctrl);
    add(edit, kPaste, "Paste", 'V', ctrl);
    add(edit, kDelete, "Delete", UKeyCode::kDelete, 0);
    edit->addSeparator();
    add(edit, kSelectAll, "Select All", 'A', ctrl);
    add(edit, kSelectNone, "Select None", 0, 0);
    m_fileMenu = file;
    m_editMenu = edit;
    auto* bar = new UMenuBar;
    bar->addMenu(file);
    bar->addMenu(edit);
    (void)m_controller->setMenuBar(bar);
    bar->releaseReference();
}

void UApplication::showAbout(bool asSplash)
{
    if (!asSplash)
        runWarningAlert(s_displayName.c_str());
}

bool UApplication::openDocument(const std::string& path, int32_t flags)
{
    (void)path;
    (void)flags;
    return false;
}

bool UApplication::handleKey(const UKey& key)
{
    if (key.character != 0 || key.keyIndex == UKeyCode::kDelete) {
        UMenuBar* bar = m_controller->getMenuBar();
        if (bar && bar->handleShortcut(key))
            return true;
    }
    return handleKeyCommand(key);
}

int32_t UApplication::notify(FMessage& message)
{
    if (message.hasName("MenuSelect")) {
        const int64_t tag = message.getInt64Arg("Tag");
        if (tag == kQuit) {
            if (canQuit())
                m_controller->quit();
            return 1;
        }
        if (tag == kAbout) {
            showAbout(false);
            return 1;
        }
        return 0;
    }
    if (message.hasName("MenuCanSelect")) {
        const int64_t tag = message.getInt64Arg("Tag");
        return tag == kQuit || tag == kAbout ? 1 : 0;
    }
    if (message.hasName("AppStartedTwice")) {
        const char* text = message.getStringArg("CommandLine");
        if (!text)
            return 1;
        UController& controller = *m_controller;
        if (controller.startMode() == UController::kMdi && controller.getFrameWindow()) {
            (void)controller.display().showWindow(controller.getFrameWindow(), platform::ShowState::Normal);
            (void)controller.display().raiseWindow(controller.getFrameWindow());
        }
        const std::string path = trimmedWithoutQuotes(text);
        if (!path.empty())
            (void)openDocumentFile(path);
        return 1;
    }
    return 0;
}

std::string UApplication::documentOfCommandLine(const std::vector<std::string>& arguments)
{
    if (arguments.empty())
        return {};
    const std::string& first = arguments.front();
    // A command line given as one text: a leading quoted path stands alone.
    if (!first.empty() && first.front() == '"') {
        const size_t end = first.find('"', 1);
        return first.substr(1, end == std::string::npos ? std::string::npos : end - 1);
    }
    return first;
}

std::string UApplication::handOverText(const std::vector<std::string>& arguments)
{
    const std::string document = documentOfCommandLine(arguments);
    if (document.empty())
        return {};
    std::error_code error;
    std::filesystem::path path = std::filesystem::weakly_canonical(std::filesystem::absolute(document, error), error);
    if (error)
        return document;
    return path.string();
}

uint32_t UApplication::makeUniqueTimeId()
{
    static uint32_t s_last = 0;
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now).count();
    // Seconds × 1000 plus the milliseconds, in 32 bits as stored.
    uint32_t id = static_cast<uint32_t>(static_cast<uint64_t>(ms / 1000) * 1000u + static_cast<uint64_t>(ms % 1000));
    if (id <= s_last)
        id = s_last + 1;
    s_last = id;
    return id;
}

bool UApplication::loadSkin(const SkinSource& source, bool report)
{
    std::vector<std::string> tried;
    auto tryPath = [&](const std::string& path) {
        if (path.empty() || std::find(tried.begin(), tried.end(), path) != tried.end())
            return false;
        tried.push_back(path);
        return loadSkinFile(source, path, report);
    };
    if (source.lastSkinFile) {
        const std::string last = source.lastSkinFile();
        const bool usable = !last.empty() && (!source.isSkinFile || source.isSkinFile(last)) &&
                            (!source.exists || source.exists(last));
        if (usable && tryPath(last))
            return true;
        // A stored path that failed is not tried again as a later candidate.
        if (!last.empty() && std::find(tried.begin(), tried.end(), last) == tried.end())
            tried.push_back(last);
    }
    if (source.defaultSkinPath && tryPath(source.defaultSkinPath()))
        return true;
    return source.firstSkinPath && tryPath(source.firstSkinPath());
}

bool UApplication::loadSkinFile(const SkinSource& source, const std::string& path, bool report)
{
    if (source.exists && !source.exists(path)) {
        if (report)
            runWarningAlert(("Skin file '" + path + "' not found!").c_str());
        return false;
    }
    if (source.isSkinFile && !source.isSkinFile(path)) {
        if (report) {
            const std::string name = std::filesystem::path(path).filename().string();
            runWarningAlert(("'" + name + "' is no valid skin file for this application!").c_str());
        }
        return false;
    }
    std::string error;
    std::string context;
    if (!source.read || !source.read(path, error, context)) {
        if (report) {
            std::string text = "Skin parsing failed";
            if (!error.empty())
                text += ": " + error;
            if (!context.empty())
                text += "\nContext: " + context;
            runWarningAlert(text.c_str());
        }
        return false;
    }
    if (acceptSkin() && source.setLastSkinFile)
        source.setLastSkinFile(path);
    return true;
}
