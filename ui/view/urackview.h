#pragma once

#include <cstdint>
#include <vector>

#include "ui/view/urowcolumn.h"

class CmBitSet;
class UExpandView;
class UValue;

// A column of expandable sections of which several or exactly one are open. The open states are
// stored with the window's state (view flag 0x1000), one integer attribute per section named by the
// section. A change of a section's state sets the rack's value, when it has one, to 0. UI thread.
class URackView : public URowColumn {
    CM_DECLARE_CLASS(URackView, URowColumn)
public:
    URackView() : URowColumn(URect(), 2) { setStoreState(); }
    // The value is retained.
    URackView(const URect& frame, UValue* value);
    URackView(const URackView& other);
    ~URackView() override;

    // An expand view joins the sections.
    bool addView(UView* view) override;
    // A section that leaves the rack leaves the sections too.
    bool removeView(UView* view) override;

    const std::vector<UExpandView*>& getSections() const { return m_sections; }
    // The index of the first open section, or -1.
    int32_t openSectionIndex() const;
    bool allClosed() const { return openSectionIndex() < 0; }
    // Open: only `section` stays open. Closed: only `section` closes. Null: nothing.
    void openSection(UExpandView* section, bool open);
    void setAllOpen(bool open);
    // Exclusively the section after (before) the first open one, wrapping; with none open the
    // first (last).
    void openNext();
    void openPrevious();
    UExpandView* findSection(const char* name) const;
    // False when there is no section of that name.
    bool setSectionOpen(const char* name, bool open, bool exclusive);
    bool isSectionOpen(const char* name) const;
    // Section i is open exactly when bit i is set.
    void openByBits(const CmBitSet& bits);
    void openFirstSection();

    bool storeAttributes(FAttributes& attributes) override;
    bool restoreAttributes(FAttributes& attributes) override;
    // "UExpandViewAware" 1; "expandStateChanged" sets the value to 0 and answers 1; others 0.
    int32_t notify(FMessage& message) override;

private:
    void setStoreState();
    void openOnly(int32_t index);

    std::vector<UExpandView*> m_sections; // subviews; the tree holds them
    UValue* m_value = nullptr;            // retained
};
