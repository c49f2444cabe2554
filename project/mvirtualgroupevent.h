#pragma once

#include "project/mpartevent.h"

class MVirtualGroup;

// A virtual group of a group event: an event whose content lists member events that are edited
// together. Bound to the project root it belongs to without binding its members (they are bound
// where they live). User-interface thread.
class MVirtualGroupEvent : public MPartEvent {
    CM_DECLARE_CLASS(MVirtualGroupEvent, MPartEvent)
public:
    // Content left to the archive.
    MVirtualGroupEvent() = default;
    // A new, empty member set named name as content.
    explicit MVirtualGroupEvent(const char* name);
    MVirtualGroupEvent(const MVirtualGroupEvent& other);

    // The member set, or null.
    MVirtualGroup* getGroup() const;
    // Keeps the root without handing it to the members.
    void setRoot(MRoot* root) override { m_root = root; }
    MRoot* getBoundRoot() const { return m_root; }

private:
    MRoot* m_root = nullptr; // not referenced
};
