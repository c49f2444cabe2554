#pragma once

#include <cstdint>
#include <memory>

#include "foundation/util/cmvariant.h"

// Small infix expressions over values, as parameter descriptions of plug-ins write them
// ("level > 0.5 && mode == 2"). Operators apply strictly from left to right without precedence;
// only brackets group. The parser splits the text into runs of operator characters
// (+ - * / & | = < > ! ~), operand characters (anything else; a double-quoted run, quotes dropped,
// counts as operand characters whatever it holds) and brackets. A token that follows a complete
// operand is taken as an operator whatever its characters, so "a . b" applies the operator ".".
//
// The node types live here too: a tree is owned by its root, and evaluating it changes nothing, so
// one tree may be evaluated on several threads at once when the context allows it.
// The value type supplies getFloat, getInt64, isEqualVariant, compareVariant and assign; the
// library builds the templates for CmVariant only.

// What an evaluation reads its variables from; derived parsers define what it holds.
class FExpressionContext {
public:
    virtual ~FExpressionContext() = default;
};

template <class T> class FExpressionNode {
public:
    virtual ~FExpressionNode() = default;
    virtual void evaluate(T& result, FExpressionContext* context) const = 0;
};

// A constant: evaluating yields a copy of the value.
template <class T> class FDataNode : public FExpressionNode<T> {
public:
    explicit FDataNode(const T& value) : m_value(value) {}
    void evaluate(T& result, FExpressionContext* context) const override;
    const T& getValue() const { return m_value; }

private:
    T m_value;
};

// A binary operation; kind 0 (unknown operator) or a missing operand evaluates to the integer 0.
// Kinds: 1 +, 2 -, 3 *, 4 / (0 when dividing by 0), all on doubles; 5 >, 6 <, 7 ==, 8 !=, 9 &&,
// 10 || giving the integer 1 or 0.
template <class T> class FOperationNode : public FExpressionNode<T> {
public:
    enum Kind : int32_t {
        kNone = 0,
        kAdd = 1,
        kSubtract = 2,
        kMultiply = 3,
        kDivide = 4,
        kGreater = 5,
        kLess = 6,
        kEqual = 7,
        kNotEqual = 8,
        kAnd = 9,
        kOr = 10,
    };

    explicit FOperationNode(int32_t kind) : m_kind(kind) {}
    // Two constant leaves holding copies of the values.
    FOperationNode(const T& left, int32_t kind, const T& right);

    void evaluate(T& result, FExpressionContext* context) const override;

    int32_t getKind() const { return m_kind; }
    void setLeft(std::unique_ptr<FExpressionNode<T>> node) { m_left = std::move(node); }
    void setRight(std::unique_ptr<FExpressionNode<T>> node) { m_right = std::move(node); }
    const FExpressionNode<T>* getLeft() const { return m_left.get(); }
    const FExpressionNode<T>* getRight() const { return m_right.get(); }
    bool hasRight() const { return m_right != nullptr; }

protected:
    int32_t m_kind;
    std::unique_ptr<FExpressionNode<T>> m_left;
    std::unique_ptr<FExpressionNode<T>> m_right;
};

template <class T> class FExpressionParser {
public:
    // Brackets nested deeper than this make the parse fail rather than exhaust the stack.
    static constexpr int32_t kMaxDepth = 256;

    virtual ~FExpressionParser() = default;

    // Parses from the cursor up to the end of the text or the closing bracket of the current level,
    // and leaves the cursor behind what it read. Null for an empty expression, a null text, or
    // brackets nested too deep.
    std::unique_ptr<FExpressionNode<T>> parse(const char*& cursor);

    // The base operators' kinds (see FOperationNode); 0 for any other text.
    virtual int32_t operatorKind(const char* text) const;
    // An operation without operands; the parser attaches them.
    virtual std::unique_ptr<FOperationNode<T>> createOperationNode(int32_t kind) const;
    // The leaf for an operand text (a constant or a variable). Null drops the operand.
    virtual std::unique_ptr<FExpressionNode<T>> createOperandNode(const char* text) const = 0;

private:
    std::unique_ptr<FExpressionNode<T>> parseLevel(const char*& cursor, int32_t depth, bool& failed);
};

extern template class FDataNode<CmVariant>;
extern template class FOperationNode<CmVariant>;
extern template class FExpressionParser<CmVariant>;
