#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "files/image/ucolor.h"
#include "foundation/object/cmobject.h"
#include "foundation/util/cmvariant.h"

class FMessage;
class IController;
class UIDescription;
class UIWizard;
class UScheme;
class UBitmap;
class UBitmapCollection;
class UView;

// What follows skin changes: after a skin is loaded or reloaded the skin manager calls skinChanged
// of every registered dependent.
class ISkinDependent {
public:
    virtual void skinChanged() = 0;
    // The second skin notification; nothing for most dependents.
    virtual void skinNotified() {}

protected:
    // Leaves every skin manager's list: a dependent never outlives its registration.
    ~ISkinDependent();
};

// The pictures, picture collections and colours of one skin, by name. The least description: the
// skin reader fills it (and completes this class). UI thread.
class USkinDescription : public CmObject {
    CM_DECLARE_CLASS(USkinDescription, CmObject)
public:
    USkinDescription() = default;
    USkinDescription(const USkinDescription&) = delete;
    ~USkinDescription() override;

    // The description keeps a reference of its own.
    void addBitmap(const char* name, UBitmap* bitmap);
    void addBitmapCollection(const char* name, UBitmapCollection* collection);
    void setColor(const char* name, const UColor& color);

    // Null when the skin has no such picture (an empty name finds nothing). No reference is added.
    UBitmap* getBitmap(const char* name, bool create);
    UBitmapCollection* getBitmapCollection(const char* name);
    // The colour of that name, or `fallback`.
    UColor getColor(const char* name, const UColor& fallback) const;
    // The description's variables ("Skin-Name"); empty for an unknown name.
    void setVariable(const char* name, const char* value);
    std::string getVariable(const char* name) const;

private:
    std::map<std::string, UBitmap*> m_bitmaps;
    std::map<std::string, UBitmapCollection*> m_collections;
    std::map<std::string, UColor> m_colors;
    std::map<std::string, std::string> m_variables;
};

// A variable in force while a subtree of a template is built ("for", "mutable"): its name, borrowed
// from the description node that declares it, and its value (an integer while a "for" runs, a text
// for "mutable"). Copies copy both.
class UIWizardVariable : public CmObject {
    CM_DECLARE_CLASS(UIWizardVariable, CmObject)
public:
    UIWizardVariable() = default;
    UIWizardVariable(const char* name, const CmVariant& value) : m_name(name), m_value(value) {}
    UIWizardVariable(const UIWizardVariable& other) : CmObject(other), m_name(other.m_name), m_value(other.m_value) {}
    UIWizardVariable& operator=(const UIWizardVariable& other);

    const char* getName() const { return m_name; }
    void setName(const char* name) { m_name = name; }
    const CmVariant& getValue() const { return m_value; }
    CmVariant& getValue() { return m_value; }
    // Integers in decimal, texts as they are, doubles with two decimals; empty for anything else.
    std::string valueText() const;

private:
    const char* m_name = nullptr;   // borrowed
    CmVariant m_value;
};

// How a skin is read and installed: the skin folder fills it (the reader lives above this folder).
class ISkinLoader {
public:
    // Reads the skin file or package at the path and installs it; false with the wizard's error
    // text and context set, the current skin kept.
    virtual bool loadSkin(UIWizard& wizard, const char* path) = 0;
    // Reads the current document again from its source; false when it has none or the read fails.
    virtual bool reload(UIWizard& wizard) = 0;
    // Reads a resource archive held in memory (its "skin.xml") and installs it; false with the
    // error set and the current skin kept. The bytes are copied; the context names them in errors.
    virtual bool loadArchiveData(UIWizard& wizard, const void* data, int64_t size, const char* context) = 0;

protected:
    ~ISkinLoader() = default;
};

// The skin manager: the current description, the list of dependents told of every skin change, the
// defined symbols, conditions and variables that make templates adapt to their controllers, and the
// error of the last read. UI thread.
class UIWizard {
public:
    // Null until made.
    static UIWizard* instance();
    static UIWizard& getOrCreate();
    static UIWizard& getInstance() { return getOrCreate(); }
    // Ends the manager (tests and shut-down); dependents that remain are forgotten, not told.
    static void destroy();

    void addSkinDependent(ISkinDependent* dependent);
    void removeSkinDependent(ISkinDependent* dependent);
    size_t countSkinDependents() const { return m_dependents.size(); }

    // A second builder, not made current (the description service's); deleted with deleteSeparate.
    static UIWizard* createSeparate();
    static void deleteSeparate(UIWizard* wizard);
    // Makes the builder the one instance() answers; answers the previous one (null: none made).
    static UIWizard* setCurrent(UIWizard* wizard);

    // Tells every dependent, twice over (skinChanged, then skinNotified).
    void notifySkinDependents();

    // The current document (the skin read from XML); an empty one is made on first request.
    UIDescription* getDocument();
    // Null while no document was made or installed.
    UIDescription* findDocument() const { return m_document; }
    // Makes the document current with a reference of its own (null: none) and runs its presets,
    // its "onLoad" script and, with a scheme, its scheme cursors. Dependents are told by the
    // caller once the resources are prepared.
    void installDescription(UIDescription* document);

    // Filled by the class registries of the skin folder.
    static bool isControlClassRegistered(const char* name);
    static UScheme* findSchemeClass(const char* name);

    USkinDescription* getDescription() const { return m_description; }
    // Takes a reference to the new skin (null: none) and tells every dependent.
    void setDescription(USkinDescription* description);

    // Views of named templates, built in code until the skin's templates are read.
    using TemplateBuilder = std::function<UView*(IController* controller)>;
    void registerTemplate(const char* name, TemplateBuilder builder);
    // A code-built template or one of the loaded skin document.
    bool hasTemplate(const char* name) const;
    // A new view (the caller's reference) built with the controller; null without such a template.
    UView* createViewFromTemplate(const char* name, IController* controller);
    // The same into an existing base view (null: a new one); the code-built templates first, then
    // the skin's through the hook the view builder installs.
    UView* createViewFromTemplate(const char* name, IController* controller, UView* base);
    using TemplateBuildHook = UView* (*)(const char* name, IController* controller, UView* base);
    static void setTemplateBuildHook(TemplateBuildHook hook);

    // Settings of configurable views by description name, built in code until the skin reader
    // makes them. The builder answers a new object (the caller's reference) or null.
    using SettingsBuilder = std::function<CmObject*()>;
    void registerCustomViewSettings(const char* name, SettingsBuilder builder);
    // Null for an unknown name or a builder that builds nothing.
    CmObject* createCustomViewSettings(const char* name);
    // The layouts of a panel: UCustomLayoutItem objects, in order, under the panel's name.
    void registerCustomViewLayouts(const char* name, std::vector<Orvantide::IPtr<CmObject>> layouts);
    // Null when no layouts of that name were registered.
    const std::vector<Orvantide::IPtr<CmObject>>* findCustomViewLayouts(const char* name) const;

    // --- loading (through the loader the skin folder installs)
    static void setSkinLoader(ISkinLoader* loader);
    static ISkinLoader* getSkinLoader();
    // False with "No skin reader!" when no loader is installed.
    bool loadSkin(const char* path);
    bool reload();
    // A packed skin stored as a module's data resource (null module: the program), read from
    // memory; false with the error set ("Resource not found" when missing), the current skin kept.
    bool loadFromResourceArchive(const void* module, const char* resourceName);
    bool loadResourceArchiveData(const void* data, int64_t size, const char* context);
    // "ReloadDescription" reloads and answers 1; every other message 0.
    int32_t notify(FMessage& message);

    // The message and context of the last read (empty after a read that succeeded).
    const std::string& getErrorText() const { return m_errorText; }
    const std::string& getErrorContext() const { return m_errorContext; }
    void setError(std::string text, std::string context);
    // The warning alert "Skin validation failed: " with the error text, a line break and the context.
    void reportValidationError() const;

    // --- defined symbols and conditions
    // "WINDOWS" counts as defined without a definition.
    bool isDefined(const char* name) const;
    // No duplicates; an empty name is ignored.
    void define(const char* name);
    // Removes the first equal entry.
    void undefine(const char* name);
    // Words evaluated left to right without precedence: "NOT" inverts the next symbol, "AND", "OR"
    // and "XOR" join it to the result so far; a symbol (variables substituted) is true when the
    // controller's condition of that name is, else when it is defined. Empty: false.
    bool evaluateCondition(const char* condition, IController* controller);

    // --- variables
    // The name stays borrowed: the declaring node outlives the build of its subtree.
    void pushVariable(const char* name, const CmVariant& value);
    void popVariable();
    int32_t countVariables() const { return static_cast<int32_t>(m_variables.size()); }
    // The innermost variable, or null.
    UIWizardVariable* topVariable() { return m_variables.empty() ? nullptr : &m_variables.back(); }
    // Every occurrence of each variable's name replaced by its value, innermost variable first;
    // the search resumes after an inserted value, and empty names are skipped. The result stays
    // valid until the next call.
    const std::string& substituteVariables(std::string_view text);

    UIWizard(const UIWizard&) = delete;
    UIWizard& operator=(const UIWizard&) = delete;

private:
    UIWizard() = default;
    ~UIWizard();

    std::string m_errorText;
    std::string m_errorContext;
    std::vector<std::string> m_defined;
    std::vector<UIWizardVariable> m_variables;
    std::string m_substituted;

    std::vector<ISkinDependent*> m_dependents;
    USkinDescription* m_description = nullptr;   // one reference
    UIDescription* m_document = nullptr;          // one reference
    UIWizard* m_nextLive = nullptr;               // the list of live builders
    void linkLive();
    void unlinkLive();
    friend class ISkinDependent;
    std::map<std::string, TemplateBuilder> m_templates;
    std::map<std::string, SettingsBuilder> m_settings;
    std::map<std::string, std::vector<Orvantide::IPtr<CmObject>>> m_layouts;
};

// One layout of a panel: the name of its settings description, its title and its flags.
class UCustomLayoutItem : public CmObject {
    CM_DECLARE_CLASS(UCustomLayoutItem, CmObject)
public:
    // The layout chosen when nothing was stored.
    static constexpr uint32_t kDefault = 0x2;

    UCustomLayoutItem(const char* name = nullptr, const char* title = nullptr, uint32_t flags = 0)
        : m_name(name ? name : ""), m_title(title ? title : ""), m_flags(flags)
    {
    }
    const std::string& getName() const { return m_name; }
    const std::string& getTitle() const { return m_title; }
    uint32_t getFlags() const { return m_flags; }
    bool isDefault() const { return (m_flags & kDefault) != 0; }

private:
    std::string m_name;
    std::string m_title;
    uint32_t m_flags;
};
