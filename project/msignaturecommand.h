#pragma once

#include <cstdint>
#include <optional>

#include "project/mcommand.h"
#include "project/mtimesignatureevent.h"

class MDataNode;

// Changes numerator and denominator (and, when given, the subdivision) of one signature in place and
// moves every later signature so that it stays at its bar. Executing swaps the stored values with the
// event's, so undo and redo execute again. A signature that gives no bar is never stored: such a
// command changes nothing and clears its undoable flag. Quick successive changes of one event unite.
// Holds a reference to the event and the node. User-interface thread.
class MTimeSignatureCommand : public MCommand {
    CM_DECLARE_CLASS(MTimeSignatureCommand, MCommand)
public:
    MTimeSignatureCommand() = default;
    // The subdivision is kept only when given and different from the event's.
    MTimeSignatureCommand(MTimeSignatureEvent* event, MDataNode* container, int16_t numerator,
                          int16_t denominator, const SignatureSubdivision* subdivision = nullptr);
    MTimeSignatureCommand(const MTimeSignatureCommand& other);
    MTimeSignatureCommand& operator=(const MTimeSignatureCommand&) = delete;
    ~MTimeSignatureCommand() override;

    void collectTargets(CmContainer* containers, CmContainer* objects) const override;
    void execute() override;
    void undo() override { execute(); }
    bool uniteWith(MCommand* later) override;

    MTimeSignatureEvent* getEvent() const { return m_event; }
    // Before execution the new values, after it the previous ones.
    int16_t getNumerator() const { return m_numerator; }
    int16_t getDenominator() const { return m_denominator; }

private:
    MTimeSignatureEvent* m_event = nullptr; // one reference
    MDataNode* m_container = nullptr;       // one reference
    int16_t m_numerator = 4;
    int16_t m_denominator = 4;
    std::optional<SignatureSubdivision> m_subdivision;
};
