#pragma once

#include <cstdint>
#include <memory>

#include "foundation/object/fstring.h"
#include "foundation/value/imodifierhandler.h"
#include "foundation/value/uintvalue.h"
#include "foundation/value/uvalue.h"
#include "foundation/value/uvalueproxy.h"
#include "studio/devices/pchannel.h"

class PMixerGroup;
class UDelegatingController;

namespace Orvantide {

// The program-wide selection mode of the mixers: 1 single, 2 range, 3 toggle; 0 "none pending".
class IMixerSelection : public FUnknown {
public:
    virtual void setSelectionMode(int32_t mode) = 0;
    virtual int32_t getSelectionMode() = 0;
    // Back to 1.
    virtual void resetSelectionMode() = 0;

    static const TUID iid; // 36C8B07D 0D654899 AE42C42D 68C65420
};

// A channel that can carry one extra controller, for example a plug-in's, under the prefix
// "qozcontroller".
class ISubControllerHandler : public FUnknown {
public:
    // 1 when one existed already (kept), else 0.
    virtual int32_t addSubController(IController* object) = 0;
    // 1 when there was none.
    virtual int32_t removeSubController() = 0;
    virtual IController* getSubController() = 0;

    static const TUID iid; // A6CBAB53 D4C04CF0 AC57A0BA 249FFCB1
};

// What a mixer channel knows of the track that owns it: the controller the track hands out for the
// prefix "track".
class IMixerTrack : public FUnknown {
public:
    virtual IController* getTrackController() = 0;

    static const TUID iid; // 7E41A9C2 6D0B4A35 9F28C1E7 B4D05A63
};

} // namespace Orvantide

// The base of every channel that lives in a mixer: a channel node with membership in a mixer group
// (grouped parameters, value flag kOption2, move with the group), a selection state under the
// mixers' selection rules, the solo-mode choice by modifier keys, an order index that keeps the
// mixer's channels sorted, slots for an extra controller, the owning track and a sub-controller, and
// named values for user-interface descriptions. Abstract: concrete channels decide how they mute and
// make their own copies.
//
// Reference counted like every device node; its device's channel folder holds it. The group is not
// owned (the group list owns groups). User-interface thread only.
class PMixerChannel : public PChannel,
                      public IModifierHandler,
                      public Orvantide::ISubControllerHandler,
                      public Orvantide::IMixerSelection {
    CM_DECLARE_CLASS(PMixerChannel, PChannel)
public:
    static constexpr int32_t kTagSelected = 4000;
    static constexpr int32_t kMaxGroupNumber = 63;

    // Name "NoID", display name "Noname", no parent.
    PMixerChannel();
    PMixerChannel(const char* name, const char* displayName, FNode* parent, int32_t orderIndex = 0);
    PMixerChannel(const PMixerChannel&) = delete;
    PMixerChannel& operator=(const PMixerChannel&) = delete;
    // Leaves the group, tells the settings view, lets go of the controllers and the track.
    ~PMixerChannel() override;

    // --- FUnknown: the two interfaces above, else the node's.
    Orvantide::tresult queryInterface(const Orvantide::TUID iid, void** obj) override;
    uint32_t addRef() override { return CmObject::addRef(); }
    uint32_t release() override { return CmObject::release(); }

    // --- the channel's own operations
    // Hands a parameter change to the group: -1 means the group took it over and the channel must
    // not act on it; 0 without group.
    virtual int32_t groupParameterChange(UValue* value, const IAutomationContext* position, bool bypassGroup,
                                         const char* classFilter);
    // Marks the mixer device's channel order as changed when the index differs.
    virtual void setOrderIndex(int32_t index);
    virtual void clearSettingsView();
    virtual void setSettingsView(CmObject* view);

    int32_t getOrderIndex() const { return m_orderIndex; }
    CmObject* getSettingsView() const { return m_settingsView; }

    // Leaves the old group first (unless it is the same); takes the group's name and its number
    // ("Group n" gives n + 1, any other name 1) into "usedInGroup"; null leaves the group.
    void setGroup(PMixerGroup* group);
    PMixerGroup* getGroup() const { return m_group; }
    const FString& getGroupName() const { return m_groupName; }

    // Announces change 1 when the state changes.
    void setSelected(bool selected);
    bool isSelected() const { return m_selected.getValue() > 0; }
    UValue& getSelectedValue() { return m_selected; }
    UIntValue& getMixerIndexValue() { return m_mixerIndex; }
    UIntValue& getGroupNumberValue() { return m_usedInGroup; }
    UValueProxy& getAutomationDiffValue() { return m_automationDiff; }

    // The owning track, held while it is active; null lets it go.
    void setTrack(Orvantide::IMixerTrack* track);
    Orvantide::IMixerTrack* getTrack() const { return m_track; }
    IController* getExtraController() const { return m_extraController; }

    // --- PDeviceNode
    // 1024 the name value, 4013 and 4014 the automation switches, each bound to (channel, tag).
    UValue* getParameter(int32_t tag) override;
    // A grouped value (kOption2) goes to the group first, alone while Alt is held.
    bool writeAutomationAt(const IAutomationContext* context, UValue* value) override;
    // Exchanges the retained extra controller.
    void onChannelChange(IController* controller) override;
    // The mixer index is enabled exactly while it is above 0.
    void update(CmObject* sender, int32_t message) override;

    // --- IController
    // "track:..." and "qozcontroller:..." (or with '/'), then the extra controller, then
    // "mixerIndex", "automationDiff", "usedInGroup", then the node's names.
    UValue* findValue(const char* name) override;
    CmObject* findObject(const char* name) override;
    // "hasQOZController".
    bool checkCondition(const char* name) override;
    // The extra controller first.
    UView* createView(UIDescriptionNode* description, UView* parent) override;

    // --- IModifierHandler: the solo mode for the solo value, the selection mode for the selected one.
    void setClickModifiers(UValue* value, int32_t modifiers) override;

    // --- Orvantide::ISubControllerHandler
    int32_t addSubController(IController* object) override;
    int32_t removeSubController() override;
    IController* getSubController() override;

    // --- Orvantide::IMixerSelection (the one program-wide mode)
    void setSelectionMode(int32_t mode) override { setProgramSelectionMode(mode); }
    int32_t getSelectionMode() override { return programSelectionMode(); }
    void resetSelectionMode() override { setProgramSelectionMode(1); }

    static int32_t programSelectionMode();
    static void setProgramSelectionMode(int32_t mode);

    // The name user-interface descriptions and control surfaces use for a channel control tag;
    // "" for tags outside the table.
    static const char* channelControlName(int32_t tag);

private:
    // Marks the device changed and tells it (posted) that a sub-controller came or went.
    void subControllerChanged();
    IController* controllerForPrefix(const char* prefix, int32_t length);

    CmObject* m_settingsView = nullptr; // not owned
    int32_t m_orderIndex = 0;
    PMixerGroup* m_group = nullptr; // not owned
    FString m_groupName;
    UIntValue m_mixerIndex{0, 100000};
    UValueProxy m_automationDiff;
    UIntValue m_usedInGroup{0, kMaxGroupNumber};
    UValue m_selected;
    IController* m_extraController = nullptr;   // retained
    Orvantide::IMixerTrack* m_track = nullptr; // one reference
    std::unique_ptr<UDelegatingController> m_subController;
};
