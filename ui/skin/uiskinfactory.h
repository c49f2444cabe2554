#pragma once

#include <array>
#include <cstdint>

#include "ui/skin/ftagnode.h"

// The element table: per kind its element name and the factory of its node class (null for
// "fontresource", "brush" and "pen").
struct FElementRow {
    const char* name;
    FTagNode* (*create)();
};
extern const std::array<FElementRow, UIElement::kKindCount> kElementTable;

// While one lives, the description reader makes the tree's node classes instead of its plain
// elements; the creators it replaced come back when it ends. UI thread; nest them freely.
class SkinNodeFactories {
public:
    SkinNodeFactories();
    ~SkinNodeFactories();
    SkinNodeFactories(const SkinNodeFactories&) = delete;
    SkinNodeFactories& operator=(const SkinNodeFactories&) = delete;

private:
    std::array<UIElementFactory::Creator, UIElement::kKindCount> m_previous{};
};
