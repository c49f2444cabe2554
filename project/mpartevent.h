#pragma once

#include <cstdint>

#include "project/mevent.h"

// An event that owns a content node: the base of parts, groups and the root. It keeps its own start,
// length and offset in its parent node's domain, a stacking priority and a vertical position, and
// splits with its content (children across the split position are split too).
// A copy (CmObject::clone) starts without content: clone(2) shares it, Part code copies it.
class MPartEvent : public MEvent {
    CM_DECLARE_CLASS(MPartEvent, MEvent)
public:
    MPartEvent() = default;
    // Attaches the node (a reference of its own) when one is given.
    explicit MPartEvent(MDataNode* node);
    MPartEvent(const MPartEvent& other);
    ~MPartEvent() override;

    void setStart(double position) override { m_start = position; }
    double getStart() const override { return m_start; }
    void setLength(double length) override { m_length = length; }
    double getLength() const override { return m_length; }
    void setOffset(double offset) override { m_offset = offset; }
    double getOffset() const override { return m_offset; }
    void setPriority(int32_t value) override { m_priority = value; }
    int32_t getPriority() const override { return m_priority; }
    void setVerticalPosition(int32_t value) override { m_verticalPosition = value; }
    int32_t getVerticalPosition() const override { return m_verticalPosition; }
    bool isPart() const override { return true; }

    // Stores the node, references it and becomes its owner (leaving the old node first).
    bool attach(MDataNode* node) override;
    MDataNode* getNode() const override { return m_node; }
    MDataNode* getParentNode() const override { return m_parentNode; }
    void setParentNode(MDataNode* node) override { m_parentNode = node; }
    bool split(MContext& context, double position, Orvantide::IPtr<MEvent>& left,
               Orvantide::IPtr<MEvent>& right) override;
    // One new part from this and other (same class, both with content), spanning both, in the
    // context's seconds: the earlier part's content up to its end, then the later part's content from
    // its start. Unless the context's event (the track) has flag 0x1, children are cut at the seam.
    // Null otherwise; the caller puts the result in place of both.
    [[nodiscard]] Orvantide::IPtr<MEvent> glue(MContext& context, MEvent* other) override;

    // The MEvent form, which carries start, length, offset and the content node; the vertical
    // position rides in the attribute list under "Vert" for the length of the call.
    bool readObject(FObjectArchiveBase& archive) override;
    bool writeObject(FObjectArchiveBase& archive) override;
    // The MEvent form and "Vertical" when it is not 0.
    bool storeAttributes(FAttributes& attributes) override;
    bool restoreAttributes(FAttributes& attributes) override;

    static constexpr uint32_t kVerticalKey = fourCC('V', 'e', 'r', 't'); // 0x74726556

private:
    double m_start = 0.0;
    double m_length = 0.0;
    double m_offset = 0.0;
    int32_t m_priority = 0;
    int32_t m_verticalPosition = 0;
    MDataNode* m_node = nullptr;       // one reference; this event is among its owners
    MDataNode* m_parentNode = nullptr; // not referenced
};
