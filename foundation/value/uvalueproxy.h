#pragma once

#include <cstdint>

#include "foundation/value/ivalueproxy.h"
#include "foundation/value/uvalue.h"

// Whether the calling thread is the user-interface thread. The window system installs the query at
// start-up; without one every thread counts as the user-interface thread (a program without windows,
// or a test).
using FUserInterfaceThreadQuery = bool (*)();
void setUserInterfaceThreadQuery(FUserInterfaceThreadQuery query);
bool isUserInterfaceThread();

// A value that stands for another value and can be re-pointed at run time, so that a control built
// once follows whichever object is current. State, range, text, stepping and edits go to the proxied
// value; the proxy adopts its target and tag and passes its changes on to the proxy's own
// dependents. Without a proxied value it answers neutral defaults and setters do nothing. A value
// that would close a loop of proxies (itself, or a proxy that leads back to it) is refused.
//
// Holds a reference to the proxied value and is its dependent. When the proxied value is destroyed
// while proxied (message 2), the proxy lets go of it and is empty. Components see
// Orvantide::IValueProxy, and through queryInterface every interface of the proxied value.
// User-interface thread; a proxy re-pointed on another thread defers its notice.
class UValueProxy : public UValue {
    CM_DECLARE_CLASS(UValueProxy, UValue)
public:
    // Tag −1, no target.
    explicit UValueProxy(UValue* value = nullptr);
    // Proxies the same value.
    UValueProxy(const UValueProxy& other);
    ~UValueProxy() override;

    Orvantide::tresult queryInterface(const Orvantide::TUID iid, void** obj) override;
    // Follows the proxied value: ignores other senders; message 2 empties the proxy.
    void update(CmObject* sender, int32_t message) override;

    // --- proxy operations
    virtual void setProxiedValue(UValue* value);
    // Target and tag (not owned) for the proxy and the proxied value; dependents hear at once.
    virtual void setProxyTarget(CmObject* target, int32_t tag);
    virtual UValue* getProxiedValue() const { return m_value; }
    // The end of a chain of proxies.
    virtual UValue* getRootValue() const;

    // --- forwarded to the proxied value
    void setValue(int32_t value) override;
    int32_t getValue() const override;
    int32_t getMin() const override;
    void setMin(int32_t minimum) override;
    int32_t getMax() const override;
    void setMax(int32_t maximum) override;
    int32_t clamp(int32_t value) const override;
    void setNormalized(float x) override;
    void decrement() override;
    void increment() override;
    void copyValue(UValue* other) override;
    bool getDefault(int32_t* value) const override;
    bool setDefault(int32_t value) override;
    void sendChange() override;
    void beginEdit() override;
    void endEdit() override;
    bool getFlagBit13() const override;
    void setFlagBit13(bool on) override;
    bool getFlagBit15() const override;
    void setFlagBit15(bool on) override;
    bool isEditing() const override;
    void setEditingFlag(bool editing) override;
    void toString(Orvantide::String& text) const override;
    void toShortString(Orvantide::String& text, int32_t maxLength) const override;
    void setMode(int32_t mode) override;
    int32_t getMode() const override;
    // Applied to the proxied value and to the proxy.
    void setNotify(bool notify) override;
    void setFlagBit12(bool immediate) override;
    void setTag(int32_t tag) override;

    // --- the component interface, forwarded to the proxied value's
    void setString(const char* text) override;
    // Also sends to the proxy's own target when the proxied value has none.
    void setValueAndSend(int32_t value) override;
    int32_t getValueType() override;
    void setEnabled(bool enabled) override;
    bool isEnabled() const override;
    float getValueFloat() override;
    void setValueFloat(float value, bool send) override;
    float getMinFloat() override;
    float getMaxFloat() override;
    void setMinFloat(float minimum) override;
    void setMaxFloat(float maximum) override;
    float getNormalized() override;
    void setNormalizedAndSend(float x, bool send) override;
    bool resetToDefault() override;

    // The embedded Orvantide::IValueProxy part; no reference added.
    Orvantide::IValueProxy* getProxyInterface() { return &m_proxyInterface; }

protected:
    struct Unlinked {};
    // Copies the value part only; the derived class links the proxied value its own way.
    UValueProxy(const UValueProxy& other, Unlinked);

    // Dependents hear at once on the user-interface thread, deferred elsewhere.
    void announceRepointed();
    // The proxied value is going away: forget it without touching its count.
    void dropDyingValue();
    // True when proxying the value would close a loop of proxies back to this one.
    bool wouldLoop(const UValue* value) const;

    UValue* m_value = nullptr;

private:
    class ProxyInterface final : public Orvantide::InnerInterface<Orvantide::IValueProxy> {
    public:
        explicit ProxyInterface(UValueProxy* owner) : InnerInterface(*owner), m_owner(owner) {}
        void setProxiedUnknown(Orvantide::FUnknown* object) override;
        Orvantide::IValue2* getProxiedInterface() override;
        Orvantide::IValue2* getRootInterface() override;

    private:
        UValueProxy* m_owner;
    };

    ProxyInterface m_proxyInterface{this};
};
