#pragma once

#include "ui/draw/uhostcontext.h"

class UApplication;

// The host services as the running application answers them: its texts and folder, the frame, the
// translation table, the command manager, and document opening and splash texts through the
// application. The menus are answered only by the program's own application (none here). Made and
// installed by UApplication while its window system runs. UI thread, except isUIThread and the
// posting calls.
class UApplicationHostServices final : public UHostServices {
public:
    explicit UApplicationHostServices(UApplication& application) : m_application(application) {}

    std::string displayName() override;
    std::string versionText() override;
    std::string buildText() override;
    std::string applicationFolder() override;
    // The frame's X11 window, or its display identifier on a backend without one.
    uint64_t frameWindow() override;
    std::string languageName() override;
    std::string translate(const char* text) override;
    bool isUIThread() override;
    Orvantide::tresult executeCommand(const char* category, const char* name) override;
    Orvantide::tresult checkCommand(const char* category, const char* name) override;
    void postOpenFile(const char* path, const char* projectFolder) override;
    void postOpenFile(CmObject* path, CmObject* projectFolder) override;
    bool openDocument(CmObject* path, CmObject* projectFolder) override;
    void setSplashStatus(const char* text) override;
    Menus* menus() override { return nullptr; }
    bool isQuitting() override;

private:
    void post(Orvantide::IPtr<CmObject> path, Orvantide::IPtr<CmObject> projectFolder);

    UApplication& m_application;
};
