#pragma once

#include <cstdint>
#include <string>

#include "foundation/object/funknown.h"
#include "project/mcommand.h"

class PMediaDescriptor;

// An offline edit of a clip's audio: it writes new frames over [start, start + frames) of the clip
// and changes the clip's length by its inserted frames. The clip's edit history keeps these
// commands; how each kind computes and undoes its audio belongs to the audio edit functions, which
// derive the concrete commands. The clip link is not counted: the clip owns its history, and the
// history owns the commands. User-interface thread.
class PAudioCommand : public MCommand {
    CM_DECLARE_CLASS(PAudioCommand, MCommand)
public:
    enum Flag : uint16_t {
        kLengthChangeOff = 0x1, // the inserted frames are not in effect
        kInactive = 0x2,        // deactivated in the edit history
    };

    PAudioCommand() = default;
    PAudioCommand(PMediaDescriptor* clip, int32_t startFrame, int32_t frames, int32_t insertedFrames);
    PAudioCommand(const PAudioCommand& other) = default;

    PMediaDescriptor* getClip() const { return m_clip; }
    void setClip(PMediaDescriptor* clip) { m_clip = clip; }
    int32_t getStartFrame() const { return m_startFrame; }
    int32_t getFrames() const { return m_frames; }
    int32_t getInsertedFrames() const { return m_insertedFrames; }
    void setInsertedFrames(int32_t frames) { m_insertedFrames = frames; }
    uint16_t getEditFlags() const { return m_editFlags; }
    bool hasEditFlag(uint16_t flag) const { return (m_editFlags & flag) != 0; }
    void setEditFlag(uint16_t flag, bool on) { m_editFlags = on ? (m_editFlags | flag) : (m_editFlags & ~flag); }
    const std::string& getName() const { return m_name; }
    void setName(const char* name) { m_name = name ? name : ""; }
    bool getDescription(Orvantide::String& text) const override;

    // What the edit history asks of every kind.
    virtual bool canModifyAlone() const { return false; }
    virtual bool canReconstruct() const { return false; }
    virtual void undoSilently() { undo(); }
    // Drops the undo data.
    virtual void reset() {}

    void collectTargets(CmContainer* containers, CmContainer* objects) const override;

    // Start, frames, inserted frames (int32 each), flags (int16), name.
    // Attributes: "Start Frame", "Frames", "Inserted Frames", "Flags", "Name".
    bool writeObject(FObjectArchiveBase& archive) override;
    bool readObject(FObjectArchiveBase& archive) override;
    bool storeAttributes(FAttributes& attributes) override;
    bool restoreAttributes(FAttributes& attributes) override;

private:
    PMediaDescriptor* m_clip = nullptr;
    int32_t m_startFrame = 0;
    int32_t m_frames = 0;
    int32_t m_insertedFrames = 0;
    uint16_t m_editFlags = 0;
    std::string m_name;
};

// The edit made by an audio process; it keeps the process to run it again or edit its parameters.
class PAudioProcessCommand : public PAudioCommand {
    CM_DECLARE_CLASS(PAudioProcessCommand, PAudioCommand)
public:
    PAudioProcessCommand() = default;
    using PAudioCommand::PAudioCommand;
    PAudioProcessCommand(const PAudioProcessCommand& other) = default;

    CmObject* getProcess() const { return m_process.get(); }
    void setProcess(CmObject* process) { m_process = Orvantide::IPtr<CmObject>::share(process); }

private:
    Orvantide::IPtr<CmObject> m_process;
};

// The edit that put another stream's frames in place of a range (pasting, recording over, a plug-in's
// replaceRange).
class PAudioReplaceCommand : public PAudioCommand {
    CM_DECLARE_CLASS(PAudioReplaceCommand, PAudioCommand)
public:
    PAudioReplaceCommand() = default;
    using PAudioCommand::PAudioCommand;
    PAudioReplaceCommand(const PAudioReplaceCommand& other) = default;
};
