#include "foundation/util/fexpressionparser.h"

#include <cstring>
#include <iterator>
#include <string>
#include "platform/ascii.h"

namespace {

bool isOperatorChar(char c)
{
    return c != '\0' && std::strchr("+-*/&|=<>!~", c) != nullptr;
}

bool isOpeningBracket(char c)
{
    return c == '(' || c == '[' || c == '{';
}

bool isClosingBracket(char c)
{
    return c == ')' || c == ']' || c == '}';
}

bool isSpace(char c)
{
    return platform::asciiIsSpace(c);
}

} // namespace

template <class T> void FDataNode<T>::evaluate(T& result, FExpressionContext* context) const
{
    (void)context;
    result.assign(m_value);
}

template <class T>
FOperationNode<T>::FOperationNode(const T& left, int32_t kind, const T& right)
    : m_kind(kind), m_left(std::make_unique<FDataNode<T>>(left)),
      m_right(std::make_unique<FDataNode<T>>(right))
{
}

template <class T> void FOperationNode<T>::evaluate(T& result, FExpressionContext* context) const
{
    if (m_kind == kNone || !m_left || !m_right || m_kind > kOr || m_kind < kNone) {
        result.assign(T(static_cast<int64_t>(0)));
        return;
    }
    T left;
    m_left->evaluate(left, context);
    if (m_kind == kOr && left.getInt64() != 0) {
        result.assign(T(static_cast<int64_t>(1)));
        return;
    }
    T right;
    m_right->evaluate(right, context);
    bool truth = false;
    switch (m_kind) {
    case kAdd:
        result.assign(T(left.getFloat() + right.getFloat()));
        return;
    case kSubtract:
        result.assign(T(left.getFloat() - right.getFloat()));
        return;
    case kMultiply:
        result.assign(T(left.getFloat() * right.getFloat()));
        return;
    case kDivide: {
        const double divisor = right.getFloat();
        result.assign(T(divisor == 0.0 ? 0.0 : left.getFloat() / divisor));
        return;
    }
    case kGreater:
        truth = left.compareVariant(right) == 1;
        break;
    case kLess:
        truth = left.compareVariant(right) == -1;
        break;
    case kEqual:
        truth = left.isEqualVariant(right);
        break;
    case kNotEqual:
        truth = !left.isEqualVariant(right);
        break;
    case kAnd:
        truth = left.getInt64() != 0 && right.getInt64() != 0;
        break;
    case kOr:
        truth = right.getInt64() != 0;
        break;
    default:
        break;
    }
    result.assign(T(static_cast<int64_t>(truth ? 1 : 0)));
}

template <class T> std::unique_ptr<FExpressionNode<T>> FExpressionParser<T>::parse(const char*& cursor)
{
    if (!cursor)
        return nullptr;
    bool failed = false;
    auto root = parseLevel(cursor, 0, failed);
    return failed ? nullptr : std::move(root);
}

template <class T> int32_t FExpressionParser<T>::operatorKind(const char* text) const
{
    static const char* const operators[] = {"+", "-", "*", "/", ">", "<", "==", "!=", "&&", "||"};
    if (!text)
        return 0;
    for (int32_t i = 0; i < static_cast<int32_t>(std::size(operators)); ++i) {
        if (std::strcmp(text, operators[i]) == 0)
            return i + 1;
    }
    return 0;
}

template <class T>
std::unique_ptr<FOperationNode<T>> FExpressionParser<T>::createOperationNode(int32_t kind) const
{
    return std::make_unique<FOperationNode<T>>(kind);
}

template <class T>
std::unique_ptr<FExpressionNode<T>> FExpressionParser<T>::parseLevel(const char*& cursor, int32_t depth,
                                                                     bool& failed)
{
    std::unique_ptr<FExpressionNode<T>> result;
    FOperationNode<T>* pending = nullptr; // inside result, waiting for its right operand

    // An operand completes the pending operation or starts the expression; one that follows a
    // complete operand has nowhere to go and is dropped.
    auto attach = [&](std::unique_ptr<FExpressionNode<T>> operand) {
        if (!operand)
            return;
        if (pending) {
            pending->setRight(std::move(operand));
            pending = nullptr;
        } else if (!result) {
            result = std::move(operand);
        }
    };

    std::string token;
    while (*cursor) {
        const char c = *cursor;
        if (isSpace(c)) {
            ++cursor;
            continue;
        }
        if (isClosingBracket(c)) {
            ++cursor;
            break;
        }
        if (isOpeningBracket(c)) {
            ++cursor;
            if (depth + 1 >= kMaxDepth) {
                failed = true;
                return nullptr;
            }
            auto nested = parseLevel(cursor, depth + 1, failed);
            if (failed)
                return nullptr;
            attach(std::move(nested));
            continue;
        }

        token.clear();
        const bool operatorRun = isOperatorChar(c);
        if (operatorRun) {
            while (isOperatorChar(*cursor))
                token += *cursor++;
        } else {
            bool quoted = false;
            while (*cursor) {
                const char d = *cursor;
                if (d == '"') {
                    quoted = !quoted;
                    ++cursor;
                } else if (d == '\\' && cursor[1] == '"') {
                    token += '"';
                    cursor += 2;
                } else if (quoted ||
                           !(isSpace(d) || isOperatorChar(d) || isOpeningBracket(d) || isClosingBracket(d))) {
                    token += d;
                    ++cursor;
                } else {
                    break;
                }
            }
        }

        if (!operatorRun && (!result || pending)) {
            attach(createOperandNode(token.c_str()));
        } else {
            auto operation = createOperationNode(operatorKind(token.c_str()));
            if (!operation)
                continue;
            operation->setLeft(std::move(result));
            pending = operation.get();
            result = std::move(operation);
        }
    }
    return result;
}

template class FDataNode<CmVariant>;
template class FOperationNode<CmVariant>;
template class FExpressionParser<CmVariant>;
