#pragma once

#include <cstdint>
#include <string_view>

#include "files/image/urect.h"

class FViewNode;

// What a size expression's words stand for: the edges of the view being evaluated, and the values
// behind "prefix.member" references (other views, definitions, metrics of the look).
class ISizeExpressionScope {
public:
    // The view's own frame as x, y, width, height, before the expression is stored.
    virtual void getOwnFrame(int32_t& x, int32_t& y, int32_t& width, int32_t& height) const = 0;
    // The value of a "prefix.member" reference: true with the value (0 when nothing is known by
    // that name); false only when a referenced view cannot be resolved, failing the evaluation.
    [[nodiscard]] virtual bool getReference(std::string_view prefix, std::string_view member, int32_t depth,
                                            int64_t& value) = 0;

protected:
    ~ISizeExpressionScope() = default;
};

// Evaluates up to four comma-separated items (x, y, width, height; missing ones 0). An item starting
// with "-" is one decimal number; any other is a chain of terms joined by + - * /, strictly from left
// to right. Terms are numbers (their leading digits) or words: "left", "top", "right", "bottom",
// "width", "height" of the view itself, or "prefix.member" references. Arithmetic is done in 64 bits
// and each step saturates to 32 bits; division by 0 leaves the running value. The rectangle is
// (x, y, x + width, y + height), saturated. False for an empty text, a depth above 10, or a
// reference that fails.
[[nodiscard]] bool evaluateSizeExpression(ISizeExpressionScope& scope, std::string_view text, URect& rect,
                                          int32_t depth);

// The same for a view node of a description tree: "scheme.<metric>" of the current look,
// "def.<name>" of the document's definitions, and "<view>.<edge>" of a view of the node's own
// template, resolved first (one level deeper) when it is another node.
[[nodiscard]] bool evaluateSizeExpression(FViewNode& node, std::string_view text, URect& rect, int32_t depth);

// Evaluates the node's pending expression into its frame; installed as the view nodes' evaluator.
bool evaluateViewFrame(FViewNode& node, int32_t depth);
void installSizeExpressionEvaluator();
