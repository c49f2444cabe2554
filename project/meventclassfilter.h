#pragma once

#include <string>

#include "project/meventfilter.h"

// Accepts the objects whose class is exactly the named one (not classes derived from it).
class MEventClassFilter : public MEventFilter {
    CM_DECLARE_CLASS(MEventClassFilter, MEventFilter)
public:
    explicit MEventClassFilter(const char* className = nullptr) : m_className(className ? className : "") {}
    MEventClassFilter(const MEventClassFilter& other) = default;

    bool accept(MEvent* event) override;

private:
    std::string m_className;
};
