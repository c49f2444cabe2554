#pragma once

#include <cstdint>

#include "midi/events/mmidievent.h"
#include "project/melementcommands.h"

class MDataNode;
class MRoot;

// Undoable changes of one byte of a MIDI event (channel, data1, data2, data3), as the editors, the
// logical editor and plug-ins through a project edit make them. Executing sets the new value and
// keeps the old one, so undo and redo execute again; a value equal to the present one records
// nothing. The container (the event's own node when null) hears of the change. User-interface thread.
class MMidiDataCommand : public MElementCommand {
    CM_DECLARE_CLASS(MMidiDataCommand, MElementCommand)
public:
    MMidiDataCommand() = default;
    MMidiDataCommand(MMidiEvent* event, MDataNode* container, MMidiEvent::Field field, int32_t value);
    // The project form: the event's own node hears of the change.
    MMidiDataCommand(MMidiEvent* event, MRoot* project, MMidiEvent::Field field, int32_t value);
    MMidiDataCommand(const MMidiDataCommand& other) = default;

    void execute() override;
    MMidiEvent::Field getField() const { return m_field; }
    int32_t getValue() const { return m_value; }

private:
    MMidiEvent::Field m_field = MMidiEvent::Field::kData1;
    int32_t m_value = 0;
    bool m_executed = false;
};

class MMidiChannelCommand : public MMidiDataCommand {
    CM_DECLARE_CLASS(MMidiChannelCommand, MMidiDataCommand)
public:
    MMidiChannelCommand() = default;
    MMidiChannelCommand(MMidiEvent* event, MDataNode* container, int32_t value)
        : MMidiDataCommand(event, container, MMidiEvent::Field::kChannel, value) {}
    MMidiChannelCommand(MMidiEvent* event, MRoot* project, int32_t value)
        : MMidiDataCommand(event, project, MMidiEvent::Field::kChannel, value) {}
    MMidiChannelCommand(const MMidiChannelCommand& other) = default;
};

class MMidiData1Command : public MMidiDataCommand {
    CM_DECLARE_CLASS(MMidiData1Command, MMidiDataCommand)
public:
    MMidiData1Command() = default;
    MMidiData1Command(MMidiEvent* event, MDataNode* container, int32_t value)
        : MMidiDataCommand(event, container, MMidiEvent::Field::kData1, value) {}
    MMidiData1Command(MMidiEvent* event, MRoot* project, int32_t value)
        : MMidiDataCommand(event, project, MMidiEvent::Field::kData1, value) {}
    MMidiData1Command(const MMidiData1Command& other) = default;
};

class MMidiData2Command : public MMidiDataCommand {
    CM_DECLARE_CLASS(MMidiData2Command, MMidiDataCommand)
public:
    MMidiData2Command() = default;
    MMidiData2Command(MMidiEvent* event, MDataNode* container, int32_t value)
        : MMidiDataCommand(event, container, MMidiEvent::Field::kData2, value) {}
    MMidiData2Command(MMidiEvent* event, MRoot* project, int32_t value)
        : MMidiDataCommand(event, project, MMidiEvent::Field::kData2, value) {}
    MMidiData2Command(const MMidiData2Command& other) = default;
};

class MMidiData3Command : public MMidiDataCommand {
    CM_DECLARE_CLASS(MMidiData3Command, MMidiDataCommand)
public:
    MMidiData3Command() = default;
    MMidiData3Command(MMidiEvent* event, MDataNode* container, int32_t value)
        : MMidiDataCommand(event, container, MMidiEvent::Field::kData3, value) {}
    MMidiData3Command(MMidiEvent* event, MRoot* project, int32_t value)
        : MMidiDataCommand(event, project, MMidiEvent::Field::kData3, value) {}
    MMidiData3Command(const MMidiData3Command& other) = default;
};
