#pragma once

#include <cstdint>

#include "foundation/component/ipluginfactory.h"
#include "foundation/object/cmobject.h"
#include "foundation/object/funknown.h"

class UDocWindow;
class UStringList;

// What a component sees of a document window holding a string list: open it, show or hide it,
// add rows, clear, count. Results: 0 for success; kUnexpected before open (the count answers 0);
// open answers 1 when the window is open already. UI thread.
class IStringListWindow : public Orvantide::FUnknown {
public:
    static constexpr Orvantide::tresult kUnexpected = static_cast<Orvantide::tresult>(0x8000FFFFu);

    virtual Orvantide::tresult open(const char* title) = 0;
    virtual Orvantide::tresult show(bool visible) = 0;
    virtual Orvantide::tresult addString(const char* text) = 0;
    virtual Orvantide::tresult clear() = 0;
    virtual int32_t getCount() = 0;

    // Also the host class's identifier.
    static constexpr Orvantide::TUID iid = WS_IID_BYTES(0x5C1B7A40u, 0x2E9D4F16u, 0x9A3C61E8u, 0x7D0B24F5u);
};

// The host object behind IStringListWindow, made through the host classes.
class UStringListWindow : public CmObject, public IStringListWindow {
    CM_DECLARE_CLASS(UStringListWindow, CmObject)
public:
    UStringListWindow() = default;
    UStringListWindow(const UStringListWindow&) = delete;
    UStringListWindow& operator=(const UStringListWindow&) = delete;
    // A window that is not shown is closed; a shown one stays open.
    ~UStringListWindow() override;

    Orvantide::tresult queryInterface(const Orvantide::TUID iid, void** obj) override;
    uint32_t addRef() override { return CmObject::addRef(); }
    uint32_t release() override { return CmObject::release(); }

    // A 500 x 500 document window centred on the screen with a string list filling it (margins of
    // the scheme's metric 0, frame and both scroll bars).
    Orvantide::tresult open(const char* title) override;
    Orvantide::tresult show(bool visible) override;
    Orvantide::tresult addString(const char* text) override;
    Orvantide::tresult clear() override;
    int32_t getCount() override;

    UStringList* getList() const { return m_list; }
    UDocWindow* getWindow() const { return m_window; }

private:
    UStringList* m_list = nullptr;  // a subview of the window
    UDocWindow* m_window = nullptr; // one reference
};
