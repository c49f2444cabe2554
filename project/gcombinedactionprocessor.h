#pragma once

#include <cstdint>
#include <vector>

#include "project/gactionprocessorbase.h"

// Several histories as one Edit menu: new actions go to the current processor; undo and redo go to
// whichever processor made the most recent step, as the processors' notices tell. It announces no
// changes of its own. User-interface thread.
class GCombinedActionProcessor : public GActionProcessorBase {
    CM_DECLARE_CLASS(GCombinedActionProcessor, GActionProcessorBase)
public:
    GCombinedActionProcessor() = default;
    GCombinedActionProcessor(const GCombinedActionProcessor&) = delete;
    ~GCombinedActionProcessor() override;

    // Takes a reference and becomes its dependent.
    void addProcessor(GActionProcessorBase* processor);
    // Where record sends new actions; null: the program-wide default processor.
    void setCurrentProcessor(GActionProcessorBase* processor) { m_current = processor; }
    GActionProcessorBase* getCurrentProcessor() const { return m_current; }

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

    // 1000 to 1003 from the processors keep the undo and redo orders.
    void update(CmObject* sender, int32_t message) override;

private:
    static void removeTopmost(std::vector<GActionProcessorBase*>& order, GActionProcessorBase* processor);

    std::vector<GActionProcessorBase*> m_processors; // one reference each
    std::vector<GActionProcessorBase*> m_undoOrder;  // top last
    std::vector<GActionProcessorBase*> m_redoOrder;  // top last
    GActionProcessorBase* m_current = nullptr;
};
