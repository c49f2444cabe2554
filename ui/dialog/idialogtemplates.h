#pragma once

#include <cstdint>
#include <string>

#include "platform/window.h"

class CmObject;
class IController;
class UView;

// Where dialogs get views built from named templates of the skin. The skin manager installs its
// builder once it reads descriptions; until then (and in tests without one) no template exists and
// dialogs and alerts use their built-in layouts. UI thread.
class IDialogTemplates {
public:
    struct TemplateInfo {
        uint32_t windowFlags = 0;
        bool hasCancel = false;          // the template's flag bit 2
        std::string title;
        std::string helpTopic;           // empty: none
        platform::Rect sizeLimits{};     // x, y minimum, width, height maximum; all 0: none
    };

    virtual ~IDialogTemplates() = default;
    // False when the skin has no template of that name.
    virtual bool findTemplate(const char* name, TemplateInfo& info) = 0;
    // The object the template holds for the windows that show it; null for none.
    virtual CmObject* findWindowObject(const char* name)
    {
        (void)name;
        return nullptr;
    }
    // A new view (the caller's reference) built with the controller; null when none was built.
    virtual UView* createView(const char* name, IController* controller) = 0;
    // The same from a skin file of its own; null when the file or the template is missing.
    virtual UView* createViewFromFile(const char* skinFile, const char* name, IController* controller)
    {
        (void)skinFile;
        (void)name;
        (void)controller;
        return nullptr;
    }
};

// The installed builder (null: none); the caller keeps it alive while installed.
void setDialogTemplates(IDialogTemplates* templates);
IDialogTemplates* dialogTemplates();
