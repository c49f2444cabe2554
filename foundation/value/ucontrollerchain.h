#pragma once

#include <cstdint>

#include "foundation/object/cmtlinkedlist.h"
#include "foundation/value/icontroller.h"

// A controller that asks a chain of controllers in turn: the first answer wins (any true answer for
// conditions). With owns set it retains its members and releases them when they leave or it ends.
// Lives by its own reference count (1 after construction): releaseController at the last reference
// destroys it. User-interface thread.
class UControllerChain : public IController {
public:
    explicit UControllerChain(IController* first = nullptr, bool owns = false);
    UControllerChain(const UControllerChain&) = delete;
    UControllerChain& operator=(const UControllerChain&) = delete;

    // Appended (and retained when owning); null is ignored.
    void addController(IController* controller);
    // Removed when present (and released when owning).
    void removeController(IController* controller);
    int32_t countControllers() const { return m_members.count(); }
    int32_t getRefCount() const { return m_refCount; }

    void retain() override;
    void releaseController() override;
    CmObject* getOwner() override;
    int32_t handleMessage(FMessage& message) override;
    UValue* findValue(const char* name) override;
    bool checkCondition(const char* name) override;
    CmObject* findObject(const char* name) override;
    UView* createView(UIDescriptionNode* description, UView* parent) override;
    UView* adjustView(UView* view, UIDescriptionNode* description) override;
    void viewCreated(UView* view, UIDescriptionNode* description) override;

protected:
    // Through releaseController only.
    ~UControllerChain() override;

private:
    int32_t m_refCount = 1;
    bool m_owns;
    CmTLinkedList<IController*> m_members;
};
