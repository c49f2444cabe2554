#pragma once

#include <cstdint>
#include <memory>

#include "foundation/util/fexpressionparser.h"

// The expression parser of plug-in parameter descriptions: the base operators plus "=~" (the left
// text matches the right text as a wildcard pattern, ignoring case: 1 or 0) and "." (the two
// operands' texts joined). The plug-in host derives from it to resolve variable references; this
// one reads every operand as a constant: an integer, a number, or else a text.
// Stateless: one parser may serve several threads.
namespace ZYKXmlNodes {

class ExpressionParser : public FExpressionParser<CmVariant> {
public:
    enum Kind : int32_t {
        kMatch = 11,
        kConcatenate = 12,
    };

    // Unlike the base, kind 0 or a missing operand evaluates to the empty variant.
    class OperationNode : public FOperationNode<CmVariant> {
    public:
        explicit OperationNode(int32_t kind) : FOperationNode<CmVariant>(kind) {}
        void evaluate(CmVariant& result, FExpressionContext* context) const override;
    };

    int32_t operatorKind(const char* text) const override;
    std::unique_ptr<FOperationNode<CmVariant>> createOperationNode(int32_t kind) const override;
    std::unique_ptr<FExpressionNode<CmVariant>> createOperandNode(const char* text) const override;
};

} // namespace ZYKXmlNodes
