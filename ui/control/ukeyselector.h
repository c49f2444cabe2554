#pragma once

#include <cstdint>
#include <string>

#include "foundation/object/cmobject.h"
#include "ui/view/ukey.h"

// What a type-ahead finder reads of a list: the texts of its items and a way to choose one.
class IKeySelectorSource {
public:
    virtual ~IKeySelectorSource() = default;
    // The current item's text (index: the current item, 0 when none); null when there are no items.
    virtual const char* currentItemText(int32_t& index) = 0;
    // Advances index by one, wrapping after the last item, and answers that item's text.
    virtual const char* nextItemText(int32_t& index) = 0;
    virtual void selectItem(int32_t index) = 0;
};

// Type-ahead: typed characters gather into a prefix (a pause starts a new one) and the first item
// from the current one whose text begins with it, ignoring case, is chosen. Typing the same letter
// again steps to the next item that begins with it. UI thread.
class UKeySelector : public CmObject {
    CM_DECLARE_CLASS(UKeySelector, CmObject)
public:
    static constexpr int64_t kPauseMs = 1000;

    UKeySelector() = default;
    // The source is borrowed: it outlives the finder.
    explicit UKeySelector(IKeySelectorSource* source) : m_source(source) {}
    UKeySelector(const UKeySelector& other) = default;

    // A typed character (no Ctrl or Alt) at `nowMs`; false for anything else, for a space that
    // would begin a prefix, and when the source has no items.
    bool keyDown(const UKey& key, int64_t nowMs);
    void reset() { m_prefix.clear(); }
    const std::string& getPrefix() const { return m_prefix; }

private:
    IKeySelectorSource* m_source = nullptr;
    std::string m_prefix;
    int64_t m_lastKey = 0;
};
