#pragma once

#include <cstdint>

class CmObject;
class FMessage;
class UValue;
class UView;             // the user-interface library's view
class UIDescriptionNode; // an element of a user-interface description

// What user-interface descriptions ask of the objects they show: named values, named yes/no
// conditions and named sub-objects; they may also let it build or adjust special views, and pass it
// messages. Every editor, dialog, panel and plug-in window hands one to the view builder.
//
// Either the second base of a CmObject class or the only base of a controller class. The slot order
// is fixed. The defaults below answer "nothing here"; only findValue must be given.
// User-interface thread.
class IController {
public:
    // Destroys and frees the object. Reference-counted controllers call it when their count ends;
    // CmObject-based ones override it to release instead.
    virtual void destroyAndDelete();
    // Reference counting for controllers that have one; nothing by default.
    virtual void retain() {}
    virtual void releaseController() {}
    virtual CmObject* getOwner() { return nullptr; }
    // 0 not handled, 1 handled (stop), 2 handled and others may act too.
    virtual int32_t handleMessage(FMessage& message);
    // Null when there is no value of that name.
    virtual UValue* findValue(const char* name) = 0;
    virtual bool checkCondition(const char* name);
    virtual CmObject* findObject(const char* name);
    // A view the controller builds itself; null lets the builder build it.
    virtual UView* createView(UIDescriptionNode* description, UView* parent);
    // The view the builder adds in place of the one it made; null adds none.
    virtual UView* adjustView(UView* view, UIDescriptionNode* description);
    // Told after the builder finished a view bound to this controller.
    virtual void viewCreated(UView* view, UIDescriptionNode* description);
    virtual void* getSecondInterface() { return nullptr; }

protected:
    IController() = default;
    IController(const IController&) = default;
    IController& operator=(const IController&) = default;
    virtual ~IController() = default;
};
