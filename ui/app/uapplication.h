#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/object/cmobject.h"
#include "foundation/object/funknown.h"
#include "ui/view/ukey.h"
#include "ui/window/iuiapplication.h"
#include "ui/window/ucontroller.h"
#include "ui/window/uwindowsizer.h"

class UMenu;
class UMenuBar;
class UHostServices;

// The framework's application: the program-wide texts (display name, company, version, build,
// settings name), the window system, and the run: schemes, splash, initialisers, menu bar, splash
// wait, message loop. It opens the document named on the command line or handed over by a second
// start, answers Quit and About, and gives the default File and Edit menus. The program derives
// from it and overrides the hooks; exactly one exists. UI thread.
class UApplication : public CmObject, public IUIApplication {
    CM_DECLARE_CLASS(UApplication, CmObject)
public:
    // The menu commands of the default menus.
    enum Tag : int32_t {
        kNew = 1, kOpen, kClose, kSave, kSaveAs, kRevert, kQuit,
        kUndo, kRedo, kCut, kCopy, kPaste, kDelete, kSelectAll, kSelectNone,
        kAbout,
    };

    struct Setup {
        int32_t startMode = UController::kMdi;
        std::string displayName;  // empty: the translated "Application"
        bool deferFrameShow = false;
        platform::Settings* store = nullptr;  // the frame placement's store; null: none
        bool singleInstance = false;
        std::vector<std::string> arguments;   // the command line, without the program
    };

    // Makes the window system over the display (which must outlive the application) and starts it;
    // when that fails the application is aborted and run does nothing.
    UApplication(platform::Display& display, const Setup& setup);
    ~UApplication() override;
    static UApplication* instance();

    bool isAborted() const { return m_aborted; }
    UController& controller() { return *m_controller; }

    // The run; returns when the program quits.
    virtual void run();
    // Before the first message: the splash closes, the menu bar goes up, a deferred frame shows, and
    // the document of the command line opens.
    void lateStartup() override;
    virtual bool runPreInitializers() { return true; }
    virtual bool runInitializers() { return true; }
    virtual bool installSchemes() { return true; }
    virtual void createMenuBar();
    virtual UMenu* getFileMenu() const { return m_fileMenu; }
    virtual UMenu* getEditMenu() const { return m_editMenu; }
    bool canQuit() override { return true; }
    // With true the program shows its splash here; with false an alert with the display name.
    virtual void showAbout(bool asSplash);
    virtual void closeSplash() { m_splashShown = false; }
    bool isSplashShown() const { return m_splashShown; }
    // A status line for the splash screen: kept, and pending messages run so that it shows; nothing
    // while no splash screen is up.
    virtual void setSplashStatus(const char* text);
    const std::string& splashStatus() const { return m_splashStatus; }
    virtual bool openDocument(const std::string& path, int32_t flags);
    bool openDocumentFile(const std::string& text) { return openDocument(text, 0); }
    // A key with a character goes to the menu bar's shortcuts, then to the key commands.
    bool handleKey(const UKey& key) override;
    // The key commands' turn (the application shell's key command table); false here.
    virtual bool handleKeyCommand(const UKey& key) { (void)key; return false; }
    void setActive(bool active) override { m_active = active; }
    virtual bool isActive() const { return m_active; }

    int32_t notify(FMessage& message) override;

    // The splash stays until a mouse button or a modifier key is held, or the splash time has
    // passed since `start`; it polls every 20 ms through the sleeper.
    void waitForSplash(int64_t startMs);
    static void setSplashTime(int32_t ms) { s_splashTime = ms; }

    // Program-wide texts.
    static const std::string& displayName() { return s_displayName; }
    static const std::string& companyName() { return s_companyName; }
    static const std::string& settingsName() { return s_settingsName.empty() ? s_displayName : s_settingsName; }
    static const std::string& version() { return s_version; }
    static const std::string& build() { return s_build; }
    static void setVersion(const std::string& version, const std::string& build);
    static void setCompanyName(const std::string& name);
    static void setSettingsName(const std::string& name);

    // The first document of a command line: a leading quoted path is taken alone; otherwise the
    // first argument. Never cut short.
    static std::string documentOfCommandLine(const std::vector<std::string>& arguments);
    // What a second start hands over: its document made absolute (symbolic links resolved where it
    // exists).
    static std::string handOverText(const std::vector<std::string>& arguments);
    // Strictly increasing within a run: seconds since 1970 × 1000 plus the milliseconds.
    static uint32_t makeUniqueTimeId();

    // --- skins: candidates in order, each path tried once
    // What loadSkin needs of the skin manager and the reader (the skins issue fills it).
    struct SkinSource {
        std::function<bool(const std::string& path)> isSkinFile; // a skin file of this application
        std::function<bool(const std::string& path)> exists;
        std::function<std::string()> defaultSkinPath;
        std::function<std::string()> firstSkinPath;
        // Reads and applies; false with the reader's error and context.
        std::function<bool(const std::string& path, std::string& error, std::string& context)> read;
        std::function<std::string()> lastSkinFile;            // "UApplication" / "LastSkinfile"
        std::function<void(const std::string& path)> setLastSkinFile;
    };
    bool loadSkin(const SkinSource& source, bool report);
    bool loadSkinFile(const SkinSource& source, const std::string& path, bool report);
    virtual bool acceptSkin() { return true; }

protected:
    // The program's splash screen marks itself shown here.
    void setSplashShown(bool shown) { m_splashShown = shown; }

    std::function<void(int32_t ms)> m_sleeper;

private:
    // While the window system runs: the host services plug-ins see, the screen port's buffers
    // and the program icon on the frame and the document windows.
    void installHostParts();
    void removeHostParts();

    std::unique_ptr<UController> m_controller;
    std::unique_ptr<UHostServices> m_hostServices;
    Orvantide::IPtr<UWindowSizer> m_windowSizer;   // installed while this application runs
    std::string m_splashStatus;
    Setup m_setup;
    bool m_aborted = false;
    bool m_active = false;
    bool m_splashShown = false;
    UMenu* m_fileMenu = nullptr; // held by the menu bar
    UMenu* m_editMenu = nullptr;

    static inline std::string s_displayName = "Uninitialized";
    static inline std::string s_version = "Uninitialized";
    static inline std::string s_build;
    static inline std::string s_companyName = "Orvantide";
    static inline std::string s_settingsName;
    static inline int32_t s_splashTime = 8000;
};
