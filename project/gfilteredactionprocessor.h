#pragma once

#include <cstdint>
#include <memory>

#include "project/gactionprocessorbase.h"

class GActionIdentifier;

// A view of another processor's history that shows only the actions an identifier accepts: its
// undo takes back the most recent accepted action even below newer ones that it does not accept.
// An older action is not taken back while a newer one above it touches the same containers or
// objects: undoing beneath that edit would swap values it has changed since. Recording, clearing,
// searching and the editing state act on the inner history itself. User-interface thread.
class GFilteredActionProcessor : public GActionProcessorBase {
    CM_DECLARE_CLASS(GFilteredActionProcessor, GActionProcessorBase)
public:
    // Takes a reference to the inner processor and becomes its dependent; owns the identifier.
    GFilteredActionProcessor(GActionProcessorBase* inner = nullptr, GActionIdentifier* identifier = nullptr);
    GFilteredActionProcessor(const GFilteredActionProcessor&) = delete;
    ~GFilteredActionProcessor() override;

    void record(GAction* action) override;
    void undo() override;
    void redo() override;
    void clearHistory() override;
    bool removeActionsOf(CmObject* target) override;
    bool removeAction(GAction* action) override;
    GAction* findAction(GActionIdentifier& identifier) const override;
    GAction* findTopLevelAction(GActionIdentifier& identifier) const override;
    GAction* topUndo() const override;
    GAction* topRedo() const override;
    void setEditing(bool on) override;
    bool isEditing() const override;
    bool setActive(bool active, bool updateMenus) override;

    // The inner processor's notices, passed on while active (-1 never).
    void update(CmObject* sender, int32_t message) override;

    GActionProcessorBase* getInner() const { return m_inner; }

private:
    GAction* findTop(bool undoStack) const;
    void step(bool undoStack);

    GActionProcessorBase* m_inner = nullptr; // one reference
    std::unique_ptr<GActionIdentifier> m_identifier;
    uint8_t m_ignoreNextNotice = 0;
};
