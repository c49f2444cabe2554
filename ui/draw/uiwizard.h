#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "files/image/ucolor.h"
#include "foundation/object/cmobject.h"

class IController;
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
    ~ISkinDependent() = default;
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

// The skin manager as far as its dependents need it: the current description and the list of
// dependents told of every skin change. The skin-loading work completes this class. UI thread.
class UIWizard {
public:
    // Null until made.
    static UIWizard* instance();
    static UIWizard& getOrCreate();
    // Ends the manager (tests and shut-down); dependents that remain are forgotten, not told.
    static void destroy();

    void addSkinDependent(ISkinDependent* dependent);
    void removeSkinDependent(ISkinDependent* dependent);
    size_t countSkinDependents() const { return m_dependents.size(); }

    USkinDescription* getDescription() const { return m_description; }
    // Takes a reference to the new skin (null: none) and tells every dependent.
    void setDescription(USkinDescription* description);

    // Views of named templates, built in code until the skin's templates are read.
    using TemplateBuilder = std::function<UView*(IController* controller)>;
    void registerTemplate(const char* name, TemplateBuilder builder);
    bool hasTemplate(const char* name) const { return name && m_templates.count(name) != 0; }
    // A new view (the caller's reference) built with the controller; null without such a template.
    UView* createViewFromTemplate(const char* name, IController* controller);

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

    UIWizard(const UIWizard&) = delete;
    UIWizard& operator=(const UIWizard&) = delete;

private:
    UIWizard() = default;
    ~UIWizard();

    std::vector<ISkinDependent*> m_dependents;
    USkinDescription* m_description = nullptr;   // one reference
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
