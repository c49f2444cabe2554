#pragma once

#include <cstdint>

#include "project/iautomationnode.h"
#include "project/mlistnode.h"

// Every automatable track's set of automation lanes, made by tracks through its class name. Holds
// no lanes yet: it keeps its display flags and expanded switch, stores and restores them, and
// remembers the channel it is bound to. The automation subsystem completes it.
// User-interface thread.
class MAutomationNode : public MListNode, public IAutomationNode {
    CM_DECLARE_CLASS(MAutomationNode, MListNode)
public:
    MAutomationNode() = default;
    MAutomationNode(const MAutomationNode& other) = default;

    void bindChannel(CmObject* channel) override { m_channel = channel; }
    CmObject* getBoundChannel() const { return m_channel; }
    bool activateAutomation() override { return true; }
    bool deactivateAutomation() override { return true; }
    int32_t getDisplayFlags() const override { return m_displayFlags; }
    void setDisplayFlags(int32_t flags) override { m_displayFlags = flags; }
    bool isExpanded() const override { return m_expanded; }
    bool setExpanded(bool on) override;

    // After the list form: int32 display flags, a byte for the expanded switch.
    bool writeObject(FObjectArchiveBase& archive) override;
    bool readObject(FObjectArchiveBase& archive) override;
    // "Display Flags" (when not -1) and "Expanded" (when set) beside the list's keys.
    bool storeAttributes(FAttributes& attributes) override;
    bool restoreAttributes(FAttributes& attributes) override;

private:
    CmObject* m_channel = nullptr; // not held: the track unbinds before its channel goes
    int32_t m_displayFlags = -1;
    bool m_expanded = false;
};
