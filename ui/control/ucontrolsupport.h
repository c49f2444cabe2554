#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "foundation/graphics/ufont.h"
#include "foundation/graphics/upoint.h"

class UView;

// Small services the framework-drawn controls share. UI thread.

// The width in pixels of a one-line text in a font, as a fresh drawing device realises it: controls
// size themselves with it before they have a port (a font without a face name measures in the
// device's default face, as it draws).
int32_t measureControlText(const UFont& font, std::string_view text);

// Widens the view to `wanted` pixels when it is narrower, on the side its left or right attachment
// names (both or neither: around its centre), through its parent when it has one.
void widenControlTo(UView& view, int32_t wanted);

// Tracks a press that began at `click` (view coordinates) until the mouse buttons are let go:
// `show` hears true whenever the mouse moves into the view and false when it leaves, starting
// with true. Answers whether the buttons were let go inside the view. When no button is held any
// more (the press already ended) the click point decides.
bool trackControlPress(UView& view, const Orvantide::Point& click,
                       const std::function<void(bool inside)>& show);
