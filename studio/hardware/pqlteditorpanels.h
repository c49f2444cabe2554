#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "foundation/archive/fattributes.h"
#include "foundation/object/funknown.h"

// The editor windows the studio-manager host asks for. The windows themselves belong to the window
// system, which installs IQLTEditorPanels; until it does, every request finds no panel. The window
// state of a closed editor stays remembered per property page until the host asks for it once.
//
// A window-state record, as handed to the host: int32 0, then an "FAttributes" object, in the
// object archive's form in a memory stream. User-interface thread only.

// What the window system offers for the host's property pages (pages are opaque here).
class IQLTEditorPanels {
public:
    // Opens an editor panel for the page, restoring the window from the state record when it holds
    // one. True when a panel opened.
    virtual bool open(Orvantide::FUnknown* page, const uint8_t* state, uint32_t size) = 0;
    // The page's open panel: brought to the front (restored when minimised), closed, or its title
    // taken from the page again. False without an open panel (or when the page gives no title).
    virtual bool activate(Orvantide::FUnknown* page) = 0;
    virtual bool close(Orvantide::FUnknown* page) = 0;
    virtual bool updateTitle(Orvantide::FUnknown* page) = 0;
    // The open panel's window state into attributes; false without an open panel.
    virtual bool storeState(Orvantide::FUnknown* page, FAttributes& attributes) = 0;

protected:
    ~IQLTEditorPanels() = default;
};

class PQLTEditorPanels {
public:
    static IQLTEditorPanels* install(IQLTEditorPanels* panels);
    static IQLTEditorPanels* installed();

    // --- the window-state record
    [[nodiscard]] static bool writeState(FAttributes& attributes, std::vector<uint8_t>& bytes);
    // Null for a record cut short, of another version or holding no "FAttributes".
    static Orvantide::IPtr<FAttributes> readState(const uint8_t* bytes, uint32_t size);

    // --- the states of closed editors, by page
    // Kept unless the page has one already; the dictionary takes a reference. False when kept before.
    static bool remember(Orvantide::FUnknown* page, FAttributes* attributes);
    static bool hasState(Orvantide::FUnknown* page);
    static void forgetAll();

    // The page's state as a record in a new block (Orvantide::mpAllocBlock, freed by the caller): the
    // open panel's state, else the remembered one, which is then forgotten; an empty attributes
    // object when there is neither. False only when no block could be made.
    [[nodiscard]] static bool getWindowState(Orvantide::FUnknown* page, uint32_t& size, void*& block);
};
