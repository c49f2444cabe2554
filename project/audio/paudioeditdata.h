#pragma once

#include <cstdint>

#include "foundation/object/cmobject.h"
#include "project/audio/paudiocommand.h"

// One entry of a clip's edit history: an offline edit's command and where its range lies in the
// clip's present audio (recomputed by the clip whenever later edits change the length).
// User-interface thread.
class PAudioEditData : public CmObject {
    CM_DECLARE_CLASS(PAudioEditData, CmObject)
public:
    PAudioEditData() = default;
    // A reference to the command is taken; the position is its start frame.
    explicit PAudioEditData(PAudioCommand* command);
    PAudioEditData(const PAudioEditData& other);

    PAudioCommand* getCommand() const { return m_command.get(); }
    int64_t getPosition() const { return m_position; }
    void setPosition(int64_t position) { m_position = position; }

    // Has a command whose inactive flag is clear.
    bool isActive() const;
    void setActive(bool active);
    // 0 without command. A replacement that shortened the audio answers its (negative) inserted
    // frames, other replacements their frames; other edits frames plus inserted frames.
    int64_t getAffectedLength(bool clampNegative) const;
    // Null without command.
    const char* getName() const;

    // The same entry, or another entry holding the same command.
    bool isEqual(const CmObject* other) const override;

    // "Command" (a "PAudioCommand"); the binary form is the command object alone.
    bool writeObject(FObjectArchiveBase& archive) override;
    bool readObject(FObjectArchiveBase& archive) override;
    bool storeAttributes(FAttributes& attributes) override;
    bool restoreAttributes(FAttributes& attributes) override;

private:
    int64_t m_position = 0;
    Orvantide::IPtr<PAudioCommand> m_command;
};
