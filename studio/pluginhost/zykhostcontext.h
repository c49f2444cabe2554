#pragma once

#include <cstdint>

#include "studio/pluginhost/sdk/zykinterfaces.h"

// The host object every plug-in receives in initialize: it names the program and makes messages.
// One static object; its count counts nothing and it is never destroyed. Installed through
// FHostContext at start-up, it keeps the context installed before it as its predecessor and asks
// that one first.
class ZykHostContext final : public Orvantide::Zyk::IHostApplication {
public:
    static ZykHostContext& instance();
    // Installs the host context through FHostContext, remembering the one installed now; a second
    // call while installed changes nothing. uninstall puts the predecessor back.
    static void install();
    static void uninstall();
    static bool isInstalled();
    Orvantide::FUnknown* getPredecessor() const { return m_predecessor; }

    // The program-wide knob mode the host's own knobs follow, filled in by the application shell;
    // plug-in editors that take a knob mode get the same. 0 until a hook is set.
    using KnobModeHook = int16_t (*)();
    static void setKnobModeHook(KnobModeHook hook);
    static int32_t getKnobMode();

    Orvantide::tresult queryInterface(const Orvantide::TUID iid, void** obj) override;
    uint32_t addRef() override { return 1; }
    uint32_t release() override { return 1; }
    // The product name, cut to 127 characters; always 0.
    Orvantide::tresult getName(char16_t* name) override;
    // Only messages can be made; 1 for any other class, the out pointer untouched.
    Orvantide::tresult createInstance(const uint8_t* classId, const uint8_t* interfaceId, void** obj) override;

private:
    ZykHostContext() = default;

    Orvantide::FUnknown* m_predecessor = nullptr;
    bool m_installed = false;
};
