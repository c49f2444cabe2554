#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/component/fhostcontext.h"
#include "foundation/object/cmobject.h"
#include "foundation/object/fhostclasses.h"

// What the host services need of the application, the window system, the command manager and
// the menus; the application supplies it (the window layer stands below them). UI thread unless
// said otherwise.
class UHostServices {
public:
    virtual ~UHostServices() = default;

    virtual std::string displayName() = 0;
    virtual std::string versionText() = 0;
    virtual std::string buildText() = 0;
    virtual std::string applicationFolder() = 0;
    // The frame's native handle in the MDI start mode, else 0.
    virtual uint64_t frameWindow() = 0;
    virtual std::string languageName() = 0;
    virtual std::string translate(const char* text) = 0;
    // Any thread.
    virtual bool isUIThread() = 0;
    // The command manager's execute (0 handled, kResultFailed refused, 1 otherwise; off the UI
    // thread it posts "MenuSelect" and answers 0) and check (0 can run, 1 not).
    virtual Orvantide::tresult executeCommand(const char* category, const char* name) = 0;
    virtual Orvantide::tresult checkCommand(const char* category, const char* name) = 0;
    // Posts "ServiceAction" with "Command" "OpenFile", "Path" and, when given, "ProjectDir".
    virtual void postOpenFile(const char* path, const char* projectFolder) = 0;
    // The same with path objects (copies the receiver keeps); any thread.
    virtual void postOpenFile(CmObject* path, CmObject* projectFolder) = 0;
    // The application's own opening; true when done.
    virtual bool openDocument(CmObject* path, CmObject* projectFolder) = 0;
    virtual void setSplashStatus(const char* text) = 0;

    // The menus: null unless the application is the program's and the window system has a menu bar.
    class Menus {
    public:
        virtual ~Menus() = default;
        virtual int32_t menuCount() = 0;
        // Ignoring case; -1 when none.
        virtual int32_t findMenuByTitle(const char* title) = 0;
        virtual int32_t itemCount(int32_t menu) = 0;
        virtual std::string itemTitle(int32_t menu, int32_t item) = 0;
        virtual std::string itemTagText(int32_t menu, int32_t item) = 0;
        virtual void setItemTagText(int32_t menu, int32_t item, const std::string& text) = 0;
        // At the index (-1: the end); the new item's index, or -1 when none was made.
        virtual int32_t insertCommandItem(int32_t menu, const char* category, const char* name, const char* title,
                                          int32_t index) = 0;
        virtual void removeItem(int32_t menu, int32_t item) = 0;
        // The command manager finds or makes the command and clears its flag 0x2.
        virtual void prepareCommand(const char* category, const char* name) = 0;
        // The menu bar's own answer to IHostMenuBar::menuBarIid.
        virtual Orvantide::tresult queryMenuBar(const Orvantide::TUID iid, void** obj) = 0;
    };
    virtual Menus* menus() = 0;
    virtual bool isQuitting() = 0;
};

// The host application services over a UHostServices; without one, texts are empty and the
// operations answer kResultFailed. The concrete class supplies the FUnknown operations.
class UHostApplication : public Orvantide::IHostApplication,
                         public Orvantide::IHostApplication2,
                         public Orvantide::ISplashDisplay {
public:
    void setServices(UHostServices* services) { m_services = services; }
    UHostServices* services() const { return m_services; }

    const char* getApplicationName() override;
    const char* getVersionText() override;
    const char* getBuildText() override;
    Orvantide::tresult getApplicationFolder(char* buffer, uint32_t size) override;
    Orvantide::tresult getFrameWindow(uint64_t* window) override;
    Orvantide::tresult getLanguage(char* buffer, uint32_t size) override;
    Orvantide::tresult translate(const char* text, char* out, uint32_t size) override;
    Orvantide::tresult command(const char* category, const char* name, bool execute) override;
    Orvantide::tresult openDocument(const char* path, const char* projectFolder) override;
    Orvantide::tresult getStoredPath(char* buffer, uint32_t size) override;
    Orvantide::tresult openDocumentPath(Orvantide::FUnknown* path, Orvantide::FUnknown* projectFolder) override;
    Orvantide::tresult displayText(const char* text) override;

protected:
    UHostServices* m_services = nullptr;

private:
    std::string m_name;
    std::string m_version;
    std::string m_build;
};

// The program's one host object: the host application services and the host classes. Never
// destroyed; references are not counted.
class UHostContext final : public UHostApplication, public FHostClasses {
public:
    static UHostContext& instance();
    // Gives the services and installs the object as FHostContext's context.
    static void install(UHostServices* services);

    Orvantide::tresult queryInterface(const Orvantide::TUID iid, void** obj) override;
    uint32_t addRef() override { return 1; }
    uint32_t release() override { return 1; }
    Orvantide::FUnknown* primary() { return static_cast<Orvantide::IHostApplication*>(this); }
};

// Menu items for plug-ins; no state of its own.
class UHostMenuBar : public CmObject, public Orvantide::IHostMenuBar {
    CM_DECLARE_CLASS(UHostMenuBar, CmObject)
public:
    Orvantide::tresult queryInterface(const Orvantide::TUID iid, void** obj) override;
    uint32_t addRef() override { return CmObject::addRef(); }
    uint32_t release() override { return CmObject::release(); }

    Orvantide::tresult insertItem(int32_t tag, const char* menuTitle, const char* itemTitle, int32_t separatorIndex,
                                  const char* category, const char* commandName) override;
    Orvantide::tresult removeItems(int32_t tag) override;
    // The tag as item tag texts hold it: sign-extended to 64 bits, written unsigned.
    static std::string tagText(int32_t tag);
};

class UHostList : public CmObject, public Orvantide::IHostList {
    CM_DECLARE_CLASS(UHostList, CmObject)
public:
    UHostList() = default;
    // Every non-null element of the other list, in order, each with a reference of its own.
    explicit UHostList(Orvantide::IHostList* other);
    UHostList(const UHostList& other);
    UHostList& operator=(const UHostList&) = delete;
    ~UHostList() override;

    Orvantide::tresult queryInterface(const Orvantide::TUID iid, void** obj) override;
    uint32_t addRef() override { return CmObject::addRef(); }
    uint32_t release() override { return CmObject::release(); }

    int32_t count() override { return static_cast<int32_t>(m_elements.size()); }
    Orvantide::FUnknown* at(int32_t index) override;
    void add(Orvantide::FUnknown* element) override;
    void remove(Orvantide::FUnknown* element) override;

private:
    std::vector<Orvantide::FUnknown*> m_elements;
};

// The one comparer; references are not counted.
class UObjectComparer final : public Orvantide::IObjectComparer {
public:
    static UObjectComparer& instance();
    Orvantide::tresult queryInterface(const Orvantide::TUID iid, void** obj) override;
    uint32_t addRef() override { return 1; }
    uint32_t release() override { return 1; }
    int32_t isSameObject(Orvantide::FUnknown* a, Orvantide::FUnknown* b) override;
    Orvantide::tresult compareObjects(Orvantide::FUnknown* a, Orvantide::FUnknown* b, int32_t* result) override;
};
