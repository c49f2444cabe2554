#pragma once

#include <string>

#include "foundation/object/funknown.h"
#include "project/melementcommands.h"

class MAudioEvent;
class MContext;
class PAudioClip;

// The undoable changes of one audio event's own values that plug-ins and controllers ask for. Each
// swaps the value it holds with the event's, so undo and redo execute again; a command that finds
// nothing to change (or a value the event refuses) clears kUndoable. Each holds the event and its
// container, and marks the event's range changed in the container.

class MAudioVolumeCommand : public MElementCommand {
    CM_DECLARE_CLASS(MAudioVolumeCommand, MElementCommand)
public:
    MAudioVolumeCommand() = default;
    MAudioVolumeCommand(MEvent* event, MDataNode* container, float gain);
    MAudioVolumeCommand(const MAudioVolumeCommand& other) = default;
    void execute() override;

private:
    float m_gain = 1.0f;
};

class MAEDescriptionCommand : public MElementCommand {
    CM_DECLARE_CLASS(MAEDescriptionCommand, MElementCommand)
public:
    MAEDescriptionCommand() = default;
    // A null text clears the description.
    MAEDescriptionCommand(MEvent* event, MDataNode* container, const char* text);
    MAEDescriptionCommand(const MAEDescriptionCommand& other) = default;
    void execute() override;

private:
    std::string m_text;
};

// A fade length in the event's data domain; lengths the event refuses (negative, beyond the event)
// change nothing.
class MFadeInLengthCommand : public MElementCommand {
    CM_DECLARE_CLASS(MFadeInLengthCommand, MElementCommand)
public:
    MFadeInLengthCommand() = default;
    MFadeInLengthCommand(MEvent* event, MDataNode* container, double length);
    MFadeInLengthCommand(const MFadeInLengthCommand& other) = default;
    void execute() override;
    double getLength() const { return m_length; }

private:
    double m_length = 0.0;
};

class MFadeOutLengthCommand : public MElementCommand {
    CM_DECLARE_CLASS(MFadeOutLengthCommand, MElementCommand)
public:
    MFadeOutLengthCommand() = default;
    MFadeOutLengthCommand(MEvent* event, MDataNode* container, double length);
    MFadeOutLengthCommand(const MFadeOutLengthCommand& other) = default;
    void execute() override;
    double getLength() const { return m_length; }

private:
    double m_length = 0.0;
};

// The event's pitch factor; factors that are not finite and above 0 change nothing.
class PAudioPitchCommand : public MElementCommand {
    CM_DECLARE_CLASS(PAudioPitchCommand, MElementCommand)
public:
    PAudioPitchCommand() = default;
    PAudioPitchCommand(MEvent* event, MDataNode* container, double factor);
    PAudioPitchCommand(const PAudioPitchCommand& other) = default;
    void execute() override;
    double getFactor() const { return m_factor; }

private:
    double m_factor = 1.0;
};

// Locks a clip's transposition (it no longer follows the global transposition) or unlocks it.
// Executing swaps the stored state with the clip's. Holds the clip.
class PAudioClipTransposeLockCommand : public MCommand {
    CM_DECLARE_CLASS(PAudioClipTransposeLockCommand, MCommand)
public:
    PAudioClipTransposeLockCommand() = default;
    PAudioClipTransposeLockCommand(PAudioClip* clip, bool lock);
    PAudioClipTransposeLockCommand(const PAudioClipTransposeLockCommand& other);
    PAudioClipTransposeLockCommand& operator=(const PAudioClipTransposeLockCommand&) = delete;
    ~PAudioClipTransposeLockCommand() override;
    void execute() override;
    void undo() override { execute(); }
    void collectTargets(CmContainer* containers, CmContainer* objects) const override;

private:
    PAudioClip* m_clip = nullptr; // one reference
    bool m_lock = true;
};

// Gives a clip another root key (-1 for none). Executing swaps the stored key with the clip's. Holds
// the clip.
class PAudioRootKeyCommand : public MCommand {
    CM_DECLARE_CLASS(PAudioRootKeyCommand, MCommand)
public:
    PAudioRootKeyCommand() = default;
    PAudioRootKeyCommand(PAudioClip* clip, int32_t key);
    PAudioRootKeyCommand(const PAudioRootKeyCommand& other);
    PAudioRootKeyCommand& operator=(const PAudioRootKeyCommand&) = delete;
    ~PAudioRootKeyCommand() override;
    void execute() override;
    void undo() override { execute(); }
    void collectTargets(CmContainer* containers, CmContainer* objects) const override;
    int32_t getKey() const { return m_key; }

private:
    PAudioClip* m_clip = nullptr; // one reference
    int32_t m_key = -1;
};

// Puts another clip (or none) under the event. Holds one reference to the clip it will attach.
class MAudioClipReplaceCommand : public MElementCommand {
    CM_DECLARE_CLASS(MAudioClipReplaceCommand, MElementCommand)
public:
    MAudioClipReplaceCommand() = default;
    MAudioClipReplaceCommand(MEvent* event, MDataNode* container, PAudioClip* clip, int32_t mode);
    MAudioClipReplaceCommand(const MAudioClipReplaceCommand& other);
    ~MAudioClipReplaceCommand() override;
    void execute() override;

private:
    PAudioClip* m_clip = nullptr; // one reference, or null
    int32_t m_mode = 1;
};

// Links the event's crossfade into the other event; undo restores both events' earlier partners.
class MCrossfadeCommand : public MElementCommand {
    CM_DECLARE_CLASS(MCrossfadeCommand, MElementCommand)
public:
    MCrossfadeCommand() = default;
    MCrossfadeCommand(MEvent* event, MEvent* other, MContext* context, int32_t mode);
    MCrossfadeCommand(const MCrossfadeCommand& other) = default;
    void execute() override;
    void undo() override;
    void redo() override { execute(); }

protected:
    Orvantide::IPtr<MEvent> m_other;
    Orvantide::IPtr<MEvent> m_oldNext;     // the event's partner before
    Orvantide::IPtr<MEvent> m_oldPrevious; // the other event's earlier partner before
    int32_t m_mode = 1;
};

// Unlinks the event's crossfade into its next event; undo links it again.
class MCrossFadeRemoveCommand : public MElementCommand {
    CM_DECLARE_CLASS(MCrossFadeRemoveCommand, MElementCommand)
public:
    MCrossFadeRemoveCommand() = default;
    MCrossFadeRemoveCommand(MEvent* event, MDataNode* container);
    MCrossFadeRemoveCommand(const MCrossFadeRemoveCommand& other) = default;
    void execute() override;
    void undo() override;
    void redo() override { execute(); }

private:
    Orvantide::IPtr<MEvent> m_oldNext;
};
