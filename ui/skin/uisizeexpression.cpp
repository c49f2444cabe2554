#include "ui/skin/uisizeexpression.h"

#include <string>
#include <strings.h>

#include "foundation/object/fstring.h"
#include "ui/skin/ftagnode.h"
#include "ui/skin/uiattributevalue.h"
#include "ui/view/uscheme.h"

namespace {

constexpr int32_t kSizeExpressionMaxDepth = 10;

std::string_view sizeExprTrim(std::string_view text)
{
    const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
    while (!text.empty() && space(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && space(text.back()))
        text.remove_suffix(1);
    return text;
}

bool sizeExprIsOperator(char c)
{
    return c == '+' || c == '-' || c == '*' || c == '/';
}

bool sizeExprIsLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

int64_t sizeExprLeadingNumber(std::string_view text)
{
    int32_t value = 0;
    return uivalue::readDecimal(std::string(text).c_str(), value) ? value : 0;
}

int64_t sizeExprEdge(std::string_view word, int32_t x, int32_t y, int32_t width, int32_t height)
{
    if (word == "left")
        return x;
    if (word == "top")
        return y;
    if (word == "right")
        return int64_t(x) + width;
    if (word == "bottom")
        return int64_t(y) + height;
    if (word == "width")
        return width;
    if (word == "height")
        return height;
    return 0;
}

bool sizeExprTerm(ISizeExpressionScope& scope, std::string_view term, int32_t depth, int64_t& value)
{
    if (!sizeExprIsLetter(term.front())) {
        value = sizeExprLeadingNumber(term);
        return true;
    }
    const size_t dot = term.find('.');
    if (dot == std::string_view::npos) {
        int32_t x = 0, y = 0, width = 0, height = 0;
        scope.getOwnFrame(x, y, width, height);
        value = sizeExprEdge(term, x, y, width, height);
        return true;
    }
    return scope.getReference(term.substr(0, dot), term.substr(dot + 1), depth, value);
}

int64_t sizeExprApply(char op, int64_t running, int64_t term)
{
    switch (op) {
    case '+': return running + term;
    case '-': return running - term;
    case '*': return running * term;
    default: return term == 0 ? running : running / term;
    }
}

bool sizeExprItem(ISizeExpressionScope& scope, std::string_view item, int32_t depth, int32_t& out)
{
    if (item.front() == '-') {
        out = static_cast<int32_t>(sizeExprLeadingNumber(item));
        return true;
    }
    int64_t running = 0;
    char pending = '+';
    size_t start = 0;
    while (start <= item.size()) {
        size_t end = start;
        while (end < item.size() && !sizeExprIsOperator(item[end]))
            ++end;
        const std::string_view term = sizeExprTrim(item.substr(start, end - start));
        const char ender = end < item.size() ? item[end] : 0;
        if (!term.empty()) {
            int64_t value = 0;
            if (!sizeExprTerm(scope, term, depth, value))
                return false;
            // Both sides stay within 32 bits, so no step can overflow 64.
            running = uivalue::saturate(sizeExprApply(pending, running, uivalue::saturate(value)));
            if (ender)
                pending = ender;
        }
        if (end >= item.size())
            break;
        while (end < item.size() && sizeExprIsOperator(item[end]))
            ++end;
        start = end;
    }
    out = static_cast<int32_t>(running);
    return true;
}

bool sizeExprSamePrefix(std::string_view a, const char* b)
{
    const std::string left(a);
    return Orvantide::String::isCaseSensitiveByDefault() ? left == b : strcasecmp(left.c_str(), b) == 0;
}

// A view node's words: its own frame, the look's metrics, the document's definitions and the views
// of its template.
class ViewNodeSizeScope final : public ISizeExpressionScope {
public:
    explicit ViewNodeSizeScope(FViewNode& node) : m_node(node) {}

    void getOwnFrame(int32_t& x, int32_t& y, int32_t& width, int32_t& height) const override
    {
        frameOf(m_node, x, y, width, height);
    }

    bool getReference(std::string_view prefix, std::string_view member, int32_t depth, int64_t& value) override
    {
        value = 0;
        if (sizeExprSamePrefix(prefix, "scheme")) {
            const int32_t item = UScheme::findMetricItem(member);
            if (item >= 0)
                value = UScheme::currentScheme().getMetric(item);
            return true;
        }
        if (sizeExprSamePrefix(prefix, "def")) {
            value = define(member);
            return true;
        }
        FTagNode* scope = m_node.getTemplate();
        FTagNode* found = scope ? scope->findViewByName(prefix) : nullptr;
        auto* view = dynamic_cast<FViewNode*>(found);
        if (!view)
            return true;
        if (view != &m_node && !view->getSizeExpression().empty() && !view->resolveFrame(depth + 1))
            return false;
        int32_t x = 0, y = 0, width = 0, height = 0;
        frameOf(*view, x, y, width, height);
        value = sizeExprEdge(member, x, y, width, height);
        return true;
    }

private:
    static void frameOf(const FViewNode& view, int32_t& x, int32_t& y, int32_t& width, int32_t& height)
    {
        x = view.getPosition().x;
        y = view.getPosition().y;
        width = view.getWidth();
        height = view.getHeight();
    }

    int64_t define(std::string_view name) const
    {
        FTagNode* root = m_node.getRoot();
        if (!root || root->getKind() != UIElement::kSkin)
            return 0;
        for (int32_t i = 0; i < root->countChildren(); ++i) {
            FTagNode* section = root->getChildNode(i);
            if (!section || section->getKind() != UIElement::kDefinitions)
                continue;
            for (int32_t j = 0; j < section->countChildren(); ++j) {
                FTagNode* entry = section->getChildNode(j);
                if (entry && entry->getKind() == UIElement::kDefine && entry->getNodeName() == name) {
                    const std::string& text = entry->getAttribute("value");
                    int32_t value = 0;
                    const bool read = !text.empty() && text[0] == '#' ? uivalue::readHex(text.c_str() + 1, value)
                                                                        : uivalue::readDecimal(text.c_str(), value);
                    return read ? value : 0;
                }
            }
        }
        return 0;
    }

    FViewNode& m_node;
};

} // namespace

bool evaluateSizeExpression(ISizeExpressionScope& scope, std::string_view text, URect& rect, int32_t depth)
{
    if (text.empty() || depth > kSizeExpressionMaxDepth)
        return false;
    int32_t values[4] = {0, 0, 0, 0};
    int32_t used = 0;
    size_t start = 0;
    while (used < 4 && start <= text.size()) {
        size_t comma = text.find(',', start);
        if (comma == std::string_view::npos)
            comma = text.size();
        const std::string_view item = sizeExprTrim(text.substr(start, comma - start));
        if (!item.empty()) {
            if (!sizeExprItem(scope, item, depth, values[used]))
                return false;
            ++used;
        }
        start = comma + 1;
    }
    rect = URect(values[0], values[1], uivalue::saturate(int64_t(values[0]) + values[2]),
                 uivalue::saturate(int64_t(values[1]) + values[3]));
    return true;
}

bool evaluateSizeExpression(FViewNode& node, std::string_view text, URect& rect, int32_t depth)
{
    ViewNodeSizeScope scope(node);
    return evaluateSizeExpression(scope, text, rect, depth);
}

bool evaluateViewFrame(FViewNode& node, int32_t depth)
{
    URect frame;
    // A copy: resolving other views may not touch this text, but the node owns it.
    const std::string expression = node.getSizeExpression();
    if (!evaluateSizeExpression(node, expression, frame, depth))
        return false;
    node.setFrame(frame);
    return true;
}

void installSizeExpressionEvaluator()
{
    FViewNode::setFrameEvaluator(&evaluateViewFrame);
}

namespace {
// Every program that links the description tree evaluates size expressions.
const bool s_sizeExpressionEvaluatorInstalled = (installSizeExpressionEvaluator(), true);
} // namespace
