#pragma once

#include <string>

#include "foundation/value/fcontroller.h"

// The controller of a dialog built from a named template: the template's name and the object the
// dialog works for (not owned; may be null). Least form: the dialogs that need more complete it.
// UI thread.
class UDialogController : public FController {
    CM_DECLARE_CLASS(UDialogController, FController)
public:
    UDialogController(const char* name, CmObject* owner) : m_name(name ? name : ""), m_owner(owner) {}
    ~UDialogController() override = default;

    const std::string& getName() const { return m_name; }
    CmObject* getOwner() override { return m_owner; }

private:
    std::string m_name;
    CmObject* m_owner;
};
