#pragma once

#include <cstdint>

#include "project/gcommandmanager.h"

class FMessage;
class TransportDevice;

// The commands of the category "Transport": their default keys, and the transport device's answers
// to "CanInterpret" (may it be done; toggles refresh their menu check marks) and "Interpret" (do
// it). Most commands set a device parameter as a control does, so that the device reacts; resets
// written "then 0" are plain. Names compare exactly.
// User-interface thread.
class TransportCommands {
public:
    static constexpr int32_t kRowCount = 95;
    static constexpr const char* kCategory = "Transport";
    // The menu item identifier of "Panel"'s check mark.
    static constexpr int32_t kPanelMenuTag = 5015;

    // What the commands ask of the window system and of subsystems above the transport, which fill
    // these in when they start; a missing hook does nothing (answers false or 0).
    struct Hooks {
        // Whether a window registered under the name is open.
        bool (*isWindowOpen)(const char* name) = nullptr;
        // In every menu bar, the first item with the identifier (submenus too) takes the state,
        // unless it carries a command of another name.
        void (*setMenuCheck)(int32_t tag, bool on, const char* commandName) = nullptr;
        // Forgets the held modifier keys, so that a reaction does not see a Ctrl still down.
        void (*clearKeyModifiers)() = nullptr;
        // Runs the window system until the key (packed as the command carried it) is released.
        void (*waitForKeyRelease)(int64_t packedKey) = nullptr;
        // The MIDI recording's retrospective record: asked (interpret false) or done.
        int32_t (*retrospectiveRecord)(bool interpret) = nullptr;
        // The application object's answer to the message; 0 when it does not handle it.
        int32_t (*offerToApplication)(FMessage& message) = nullptr;
    };
    // Null: none. The hooks are copied.
    static void setHooks(const Hooks* hooks);
    static const Hooks& hooks();

    // The 95 rows in order; their category is "Transport".
    static const GCommandManager::DefaultKey* defaultKeys();
    static void registerDefaultKeys(GCommandManager& manager);
    // Whether the name is one of the rows.
    static bool isRow(const char* name);

    // "CanInterpret" and "Interpret" with the command under "Action": the answer (0: not handled).
    static int32_t notify(TransportDevice& device, FMessage& message);
};
