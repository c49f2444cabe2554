#pragma once

#include <cstdint>

#include "project/melementcommands.h"

class MDataNode;
class MEvent;

// Sets an event's start, length and offset, as its component flags choose (kStart, kLength, kOffset,
// which are also its command flags). Executing swaps the stored values with the event's, so undo and
// redo execute again; a later command of the same event, node and components unites with it (the
// earlier one's undo then takes both back). Nothing that would change records nothing. With a node,
// an event whose start changes leaves the node and comes back, so that the node stays sorted.
class MSizeCommand : public MElementCommand {
    CM_DECLARE_CLASS(MSizeCommand, MElementCommand)
public:
    enum Change : uint32_t { kStart = 0x08, kLength = 0x10, kOffset = 0x20 };

    MSizeCommand() = default;
    MSizeCommand(MEvent* event, MDataNode* node, double start, double length, double offset, uint32_t changes);
    MSizeCommand(const MSizeCommand& other) = default;

    void execute() override;
    bool uniteWith(MCommand* later) override;

    // While undone, a move of the start is also handed to the event's setEndTime.
    void setShiftContent(bool shift) { m_shiftContent = shift; }
    MEvent* getEvent() const { return getObject(); }
    uint32_t getChanges() const { return getFlags() & (kStart | kLength | kOffset); }
    double getStart() const { return m_start; }
    double getLength() const { return m_length; }
    double getOffset() const { return m_offset; }

protected:
    void setComponents(uint32_t changes);

    double m_start = 0.0;
    double m_length = 0.0;
    double m_offset = 0.0;
    bool m_shiftContent = false;
};

// Only the offset.
class MOffsetCommand : public MSizeCommand {
    CM_DECLARE_CLASS(MOffsetCommand, MSizeCommand)
public:
    MOffsetCommand() = default;
    MOffsetCommand(MEvent* event, MDataNode* node, double offset);
    MOffsetCommand(const MOffsetCommand& other) = default;
};

// Only the length.
class MLengthCommand : public MSizeCommand {
    CM_DECLARE_CLASS(MLengthCommand, MSizeCommand)
public:
    MLengthCommand() = default;
    MLengthCommand(MEvent* event, MDataNode* node, double length);
    MLengthCommand(const MLengthCommand& other) = default;
};

class MContext;

// The start edge moves to a position of the context; the end and the content stay where they are.
class MSizeStartCommand : public MSizeCommand {
    CM_DECLARE_CLASS(MSizeStartCommand, MSizeCommand)
public:
    MSizeStartCommand() = default;
    MSizeStartCommand(MEvent* event, MContext* context, double start);
    MSizeStartCommand(const MSizeStartCommand& other) = default;

protected:
    MSizeStartCommand(MEvent* event, MContext* context, double start, bool keepContent);
};

// The start edge moves and the content moves with it; the end stays.
class MMoveStartCommand : public MSizeStartCommand {
    CM_DECLARE_CLASS(MMoveStartCommand, MSizeStartCommand)
public:
    MMoveStartCommand() = default;
    MMoveStartCommand(MEvent* event, MContext* context, double start);
    MMoveStartCommand(const MMoveStartCommand& other) = default;
};

// The end edge moves to a position of the context. The length is measured from startSeconds (absolute
// seconds) when given, otherwise from the event's start.
class MSizeEndCommand : public MSizeCommand {
    CM_DECLARE_CLASS(MSizeEndCommand, MSizeCommand)
public:
    MSizeEndCommand() = default;
    MSizeEndCommand(MEvent* event, MContext* context, double end, const double* startSeconds = nullptr);
    MSizeEndCommand(const MSizeEndCommand& other) = default;

protected:
    MSizeEndCommand(MEvent* event, MContext* context, double end, const double* startSeconds, bool moveContent);
};

// The end edge moves and the content moves with it.
class MMoveEndCommand : public MSizeEndCommand {
    CM_DECLARE_CLASS(MMoveEndCommand, MSizeEndCommand)
public:
    MMoveEndCommand() = default;
    MMoveEndCommand(MEvent* event, MContext* context, double end);
    MMoveEndCommand(const MMoveEndCommand& other) = default;
};
