#pragma once

#include <cstdint>
#include <vector>

#include "ui/control/ucontrol.h"

// Ties on/off controls to one selection value, the index (from 0, in the order they joined) of the
// member that is on. Members join as subviews through addView; the group holds a reference to each
// member's value and observes it. Turning a member on turns the others off (their targets are not
// told) and sends the new index to the selection's target; a change of the selection turns its
// member on (sent) and the others off. Disabling the selection disables every member.
// UI thread.
class URadioGroup : public UControl {
    CM_DECLARE_CLASS(URadioGroup, UControl)
public:
    // Option bit: the selection's maximum becomes (members - 1) when the group is attached;
    // without it the maximum grows as members join.
    static constexpr int32_t kFixMaximumOnAttach = 0x1;

    URadioGroup() = default;
    URadioGroup(const URect& frame, const char* title, UValue* selection, int32_t groupOptions);
    URadioGroup(const URadioGroup&) = delete;
    URadioGroup& operator=(const URadioGroup&) = delete;
    ~URadioGroup() override;

    int32_t getGroupOptions() const { return m_groupOptions; }
    int32_t countMembers() const { return static_cast<int32_t>(m_members.size()); }
    // Null outside 0..count - 1.
    UValue* getMember(int32_t index) const;
    int32_t indexOfMember(const UValue* value) const;

    // A control whose value is not yet a member joins (and is aligned with the selection) before
    // it is added as subview; other views are only added.
    bool addView(UView* view) override;
    void attached(UView* to) override;
    void update(CmObject* sender, int32_t message) override;

private:
    std::vector<UValue*> m_members; // one reference each; observed
    int32_t m_groupOptions = 0;
};

// The n-th subview (from 0) that is-a "UControl", and the first subview control with that tag;
// null when there is none.
UControl* findNthControl(const UView& parent, int32_t n);
UControl* findControlByTag(const UView& parent, int32_t tag);
