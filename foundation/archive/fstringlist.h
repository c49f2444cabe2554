#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/archive/fattrlist.h"

namespace Orvantide {
class String;
}

// A list value of 8-bit texts, either owned copies or the caller's pointers (the caller then keeps
// the texts alive as long as the list refers to them).
class FStringList : public FAttrList {
    CM_DECLARE_CLASS(FStringList, FAttrList)
public:
    explicit FStringList(bool ownsTexts = true) : m_ownsTexts(ownsTexts) {}
    FStringList(const FStringList& other);
    ~FStringList() override = default;
    FStringList& operator=(const FStringList&) = delete;

    int32_t getCount() const override { return static_cast<int32_t>(m_texts.size()); }
    bool ownsTexts() const { return m_ownsTexts; }

    // A null text appends nothing (false).
    bool append(const char* text);
    // Owning lists only: appends a copy of count bytes (no terminator needed in the source).
    bool appendCopy(const char* text, int32_t count);
    // Copies the text at the cursor; false (and rewound) at the end.
    bool next(Orvantide::String& text);
    // The text at the cursor, still the list's; null (and rewound) at the end.
    const char* next();
    // Null when the index is outside 0..count - 1.
    const char* at(int32_t index) const;
    // Replaces borrowed pointers by owned copies, so that the caller's texts may go.
    void makeTextsOwned();

private:
    std::vector<const char*> m_texts;
    std::vector<std::unique_ptr<char[]>> m_owned; // parallel to m_texts while owning
    bool m_ownsTexts = true;
};
