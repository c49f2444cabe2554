#pragma once

#include <string>
#include <string_view>

#include "files/util/cmilink.h"

class FTagNode;
class IController;
class UScheme;
class UView;

// A program-specific control that descriptions name in a "control" element's "class": its creator
// makes the view for the element. Registered at start-up by the subsystem that owns the control.
class UControlClass : public CmILink {
    CM_DECLARE_CLASS(UControlClass, CmILink)
public:
    // A new view (the caller's reference) for the element, or null.
    using Creator = UView* (*)(FTagNode* node, IController* controller);

    UControlClass() = default;
    UControlClass(std::string_view name, Creator creator) : m_name(name), m_creator(creator) {}
    UControlClass(const UControlClass& other) : CmILink(other), m_name(other.m_name), m_creator(other.m_creator) {}

    const std::string& getName() const { return m_name; }
    Creator getCreator() const { return m_creator; }

private:
    std::string m_name;
    Creator m_creator = nullptr;
};

// A look scheme that templates name in their "scheme" attribute. The scheme stays owned by whoever
// registered it.
class USchemeClass : public CmILink {
    CM_DECLARE_CLASS(USchemeClass, CmILink)
public:
    USchemeClass() = default;
    USchemeClass(std::string_view name, UScheme* scheme) : m_name(name), m_scheme(scheme) {}
    USchemeClass(const USchemeClass& other) : CmILink(other), m_name(other.m_name), m_scheme(other.m_scheme) {}

    const std::string& getName() const { return m_name; }
    UScheme* getScheme() const { return m_scheme; }

private:
    std::string m_name;
    UScheme* m_scheme = nullptr;
};

// The two program-wide registries. Records are appended in registration order and kept until exit;
// a name registered twice keeps both records and lookups take the first. UI thread, unlocked.
namespace uiclassregistry {

// An empty name or a null creator or scheme is not registered (false).
bool registerControlClass(const char* name, UControlClass::Creator creator);
bool registerSchemeClass(const char* name, UScheme* scheme);

// The first record of that name, or null.
const UControlClass* findControlClass(std::string_view name);
// A record, or a view maker that a folder below this one registered (registerDescriptionView of
// ui/control/udescriptionviews.h: "uoffsetview", "ustretchview", "ExpansionBox", "colorcell").
bool isControlClassRegistered(std::string_view name);
// The scheme of the first record of that name; null for an empty name or none.
UScheme* findSchemeClass(std::string_view name);

// The view for a "control" element of that class: the first record's creator, else the view maker
// of that name with the node's frame; the node's attachment is applied to what is made. Null when
// neither exists or nothing is made.
UView* createControl(std::string_view className, FTagNode* node, IController* controller);

int32_t countControlClasses();
int32_t countSchemeClasses();

} // namespace uiclassregistry

// Start-up code registers through these (the names the rest of the program uses).
inline bool registerControlClass(const char* name, UControlClass::Creator creator)
{
    return uiclassregistry::registerControlClass(name, creator);
}
inline bool registerSchemeClass(const char* name, UScheme* scheme)
{
    return uiclassregistry::registerSchemeClass(name, scheme);
}
