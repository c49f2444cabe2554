#include "foundation/util/zykxmlnodesexpressionparser.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "foundation/object/fstring.h"
#include "foundation/util/fpatternmatch.h"

namespace ZYKXmlNodes {

namespace {

const char* textOf(const CmVariant& value)
{
    const char* text = value.getString();
    return text ? text : "";
}

// A whole-text decimal integer, then a whole-text number; anything else stays a text.
CmVariant constantOf(const char* text)
{
    if (*text && !std::isspace(static_cast<unsigned char>(*text))) {
        char* end = nullptr;
        errno = 0;
        const long long integer = std::strtoll(text, &end, 10);
        if (*end == '\0' && errno == 0)
            return CmVariant(static_cast<int64_t>(integer));
        const double number = std::strtod(text, &end);
        if (*end == '\0')
            return CmVariant(number);
    }
    CmVariant value;
    value.setString(text);
    return value;
}

} // namespace

void ExpressionParser::OperationNode::evaluate(CmVariant& result, FExpressionContext* context) const
{
    if (m_kind == kNone || !m_left || !m_right) {
        result.clear();
        return;
    }
    if (m_kind == kMatch) {
        CmVariant pattern;
        m_right->evaluate(pattern, context);
        CmVariant text;
        m_left->evaluate(text, context);
        result.assign(CmVariant(static_cast<int64_t>(matchPattern(textOf(pattern), textOf(text)) ? 1 : 0)));
        return;
    }
    if (m_kind == kConcatenate) {
        CmVariant left;
        m_left->evaluate(left, context);
        CmVariant right;
        m_right->evaluate(right, context);
        Orvantide::String joined;
        Orvantide::String part;
        if (left.toString(part))
            joined.appendString(part);
        part = "";
        if (right.toString(part))
            joined.appendString(part);
        result.setString(joined.getText() ? joined.getText() : "");
        return;
    }
    FOperationNode<CmVariant>::evaluate(result, context);
}

int32_t ExpressionParser::operatorKind(const char* text) const
{
    const int32_t kind = FExpressionParser<CmVariant>::operatorKind(text);
    if (kind != 0 || !text)
        return kind;
    if (std::strcmp(text, "=~") == 0)
        return kMatch;
    if (std::strcmp(text, ".") == 0)
        return kConcatenate;
    return 0;
}

std::unique_ptr<FOperationNode<CmVariant>> ExpressionParser::createOperationNode(int32_t kind) const
{
    return std::make_unique<OperationNode>(kind);
}

std::unique_ptr<FExpressionNode<CmVariant>> ExpressionParser::createOperandNode(const char* text) const
{
    return std::make_unique<FDataNode<CmVariant>>(constantOf(text ? text : ""));
}

} // namespace ZYKXmlNodes
