#include "ui/app/uapplicationhostservices.h"

#include "files/path/fnpath.h"
#include "foundation/message/fmessage.h"
#include "foundation/message/fmessenger.h"
#include "foundation/text/ftranslationtable.h"
#include "platform/folders.h"
#include "project/gcommand.h"
#include "project/gcommandmanager.h"
#include "ui/app/uapplication.h"

using Orvantide::tresult;

namespace {

// The path's text when the object is a path.
bool pathText(CmObject* object, std::string& text)
{
    auto* path = castTo<FPath>(object);
    if (!path)
        return false;
    Orvantide::String full;
    if (!path->getFullPath(full))
        return false;
    text = full.getText();
    return true;
}

} // namespace

std::string UApplicationHostServices::displayName()
{
    return UApplication::displayName();
}

std::string UApplicationHostServices::versionText()
{
    return UApplication::version();
}

std::string UApplicationHostServices::buildText()
{
    return UApplication::build();
}

std::string UApplicationHostServices::applicationFolder()
{
    return platform::programFolder();
}

uint64_t UApplicationHostServices::frameWindow()
{
    UController& controller = m_application.controller();
    const platform::WindowId frame = controller.getFrameWindow();
    if (controller.startMode() != UController::kMdi || frame == 0)
        return 0;
    const platform::Display::X11Handles handles = controller.display().x11Handles(frame);
    return handles.window != 0 ? uint64_t{handles.window} : uint64_t{frame};
}

std::string UApplicationHostServices::languageName()
{
    const char* code = FTranslationTable::instance().getLanguage();
    return code ? code : "";
}

std::string UApplicationHostServices::translate(const char* text)
{
    const char* translated = translateText(text);
    return translated ? translated : "";
}

bool UApplicationHostServices::isUIThread()
{
    return m_application.controller().isUIThread();
}

tresult UApplicationHostServices::executeCommand(const char* category, const char* name)
{
    GCommandManager& manager = GCommandManager::instance();
    if (!isUIThread()) {
        // A request for a command nobody registered has no receiver and is dropped.
        (void)manager.postToCommand(category, name, new FMessage("MenuSelect"));
        return Orvantide::kResultOk;
    }
    int32_t result = 0;
    if (GCommand* command = manager.findCommand(category, name)) {
        result = command->fire(0);
    } else {
        auto temporary = Orvantide::IPtr<GCommand>::adopt(new GCommand(category, name));
        result = temporary->fire(0);
    }
    return result == 1 ? Orvantide::kResultOk : result == -1 ? Orvantide::kResultFailed : Orvantide::kResultFalse;
}

tresult UApplicationHostServices::checkCommand(const char* category, const char* name)
{
    GCommandManager& manager = GCommandManager::instance();
    if (GCommand* command = manager.findCommand(category, name))
        return command->canFire(nullptr) ? Orvantide::kResultOk : Orvantide::kResultFalse;
    auto temporary = Orvantide::IPtr<GCommand>::adopt(new GCommand(category, name));
    return temporary->canFire(nullptr) ? Orvantide::kResultOk : Orvantide::kResultFalse;
}

void UApplicationHostServices::post(Orvantide::IPtr<CmObject> path, Orvantide::IPtr<CmObject> projectFolder)
{
    FMessenger* messenger = FMessenger::instance();
    if (!messenger)
        return;
    auto* message = new FMessage("ServiceAction");
    message->setStringArg("Command", "OpenFile");
    message->setOwnedObjectArg("Path", std::move(path));
    if (projectFolder)
        message->setOwnedObjectArg("ProjectDir", std::move(projectFolder));
    messenger->post(&m_application, message);
}

void UApplicationHostServices::postOpenFile(const char* path, const char* projectFolder)
{
    if (!path)
        return;
    Orvantide::IPtr<CmObject> folder;
    if (projectFolder)
        folder = Orvantide::IPtr<CmObject>::adopt(new FNPath(projectFolder, FPath::kFolder));
    post(Orvantide::IPtr<CmObject>::adopt(new FNPath(path, FPath::kFile)), std::move(folder));
}

void UApplicationHostServices::postOpenFile(CmObject* path, CmObject* projectFolder)
{
    if (!path)
        return;
    post(Orvantide::IPtr<CmObject>::adopt(path->clone()),
         projectFolder ? Orvantide::IPtr<CmObject>::adopt(projectFolder->clone()) : Orvantide::IPtr<CmObject>());
}

bool UApplicationHostServices::openDocument(CmObject* path, CmObject* projectFolder)
{
    (void)projectFolder;   // the plain application opens documents without a project folder
    std::string text;
    return pathText(path, text) && m_application.openDocument(text, 0);
}

void UApplicationHostServices::setSplashStatus(const char* text)
{
    m_application.setSplashStatus(text);
}

bool UApplicationHostServices::isQuitting()
{
    return m_application.controller().isQuitRequested();
}
