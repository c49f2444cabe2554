#pragma once

#include <cstdint>

#include "platform/menu.h"

class UScheme;

// The menu engine's painter: every size and pixel comes from the scheme's menu-item look
// (measureMenuItem, drawMenuItem), the menu's frame from its brush 34 and thin frame. Without a
// scheme of its own it asks the main scheme each time, so a restyled main scheme shows at once.
// UI thread.
class UMenuItemPainter : public platform::MenuPainter {
public:
    explicit UMenuItemPainter(UScheme* scheme = nullptr) : m_scheme(scheme) {}

    platform::Size measureEntry(const platform::MenuEntry& entry) override;
    void drawEntry(platform::Surface& target, const platform::MenuEntry& entry, const platform::Rect& rect,
                   uint32_t state) override;
    void drawFrame(platform::Surface& target, const platform::Rect& rect) override;

private:
    UScheme& scheme() const;

    UScheme* m_scheme; // not held
};
