#pragma once

#include "foundation/value/icontroller.h"

// A controller that passes every question to another one (the delegate, not owned, may be null) and
// answers the defaults without one. Subclasses answer some questions themselves and leave the rest
// to the delegate. User-interface thread.
class UDelegatingController : public IController {
public:
    explicit UDelegatingController(IController* delegate = nullptr) : m_delegate(delegate) {}
    ~UDelegatingController() override = default;

    IController* getDelegate() const { return m_delegate; }
    void setDelegate(IController* delegate) { m_delegate = delegate; }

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

private:
    IController* m_delegate;
};
