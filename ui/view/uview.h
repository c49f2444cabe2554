#pragma once

#include <cstdint>

#include "foundation/object/cmobject.h"
#include "ui/view/ukey.h"

// The least view the window system routes keys to and gives idle calls: a node in a window's view
// tree. The view layer completes this class. UI thread.
class UView : public CmObject {
    CM_DECLARE_CLASS(UView, CmObject)
public:
    UView() = default;
    ~UView() override;

    // Called as each view goes, so that the window system's hover, focus and idle references never
    // dangle; the window system installs it. UI thread.
    using DestroyedHook = void (*)(UView* view);
    static void setDestroyedHook(DestroyedHook hook) { s_destroyedHook = hook; }

    UView* parent() const { return m_parent; }
    void setParent(UView* parent) { m_parent = parent; }

    // Whether the view took the key.
    virtual bool keyDown(const UKey& key) { (void)key; return false; }
    virtual bool keyUp(const UKey& key) { (void)key; return false; }
    // Called at every idle step while registered with UController::setIdleView.
    virtual void idle() {}

private:
    static inline DestroyedHook s_destroyedHook = nullptr;
    UView* m_parent = nullptr;
};
