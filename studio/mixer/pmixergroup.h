#pragma once

#include <cstdint>
#include <vector>

#include "foundation/object/cmobject.h"
#include "foundation/object/fstring.h"

class IAutomationContext;
class PMixerChannel;
class PMixerDevice;
class UValue;

// A named set of mixer channels whose grouped parameters move together. Level parameters
// (PMixerGroupdBValue) move by the same change in dB, each member keeping its offset, and no member
// passes the top of its range; other grouped parameters are copied. A move made with bypass (Alt)
// moves one member alone and re-anchors the group.
//
// The program-wide group list owns groups (PMixerGroupList); members and device are not owned:
// a member leaves its group before it goes away. User-interface thread only.
class PMixerGroup : public CmObject {
    CM_DECLARE_CLASS(PMixerGroup, CmObject)
public:
    static constexpr int32_t kModifierAlt = 2;
    static constexpr int32_t kModifierCtrl = 4;

    PMixerGroup() = default;
    // Takes the name, made unique against the group list, and adds every channel given.
    PMixerGroup(PMixerDevice* device, const char* name, const std::vector<PMixerChannel*>& channels);
    // Device, leader, name and both lists; the members do not learn of the copy.
    PMixerGroup(const PMixerGroup& other) = default;
    // Dissolves first.
    ~PMixerGroup() override;

    // Every member takes the group again, so its group number follows the name.
    void rename(const char* name);
    // Appends the channel (once) and makes this its group.
    void addChannel(PMixerChannel* channel);
    // Removes the channel and takes it out of the group.
    void removeChannel(PMixerChannel* channel);
    // Removes members from the front until none is left.
    void dissolve();
    // 0 for a member, -1 otherwise.
    int32_t isMember(const PMixerChannel* channel) const;
    // Every member's level parameter with that tag captures its anchor.
    void reanchor(int32_t tag);
    // Moves the counterparts of a member's changed value (the other members' parameters with its tag,
    // of the exact class classFilter when one is given). -1 when the change comes from a member the
    // leader is moving and must be ignored, else 0.
    int32_t applyChange(PMixerChannel* channel, UValue* value, const IAutomationContext* position, bool bypass,
                        const char* classFilter);

    const FString& getName() const { return m_name; }
    // Only the name; PMixerGroupList::makeGroupNameUnique and rename keep the rest in step.
    void setName(const char* name) { m_name = name; }
    PMixerDevice* getDevice() const { return m_device; }
    PMixerChannel* getLeader() const { return m_leader; }
    int32_t countMembers() const { return static_cast<int32_t>(m_members.size()); }
    PMixerChannel* getMember(int32_t index) const;

private:
    int32_t applyLevelChange(PMixerChannel* channel, UValue* value, const IAutomationContext* position, bool bypass,
                             const std::vector<PMixerChannel*>& members);

    PMixerDevice* m_device = nullptr;
    PMixerChannel* m_leader = nullptr;
    FString m_name;
    std::vector<PMixerChannel*> m_members;
};
