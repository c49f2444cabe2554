#pragma once

#include <cstdint>

#include "project/melementcommands.h"
#include "project/mevent.h"

// Colours an object by colour index ('Farb') or by RGB value ('Colr', 0x00RRGGBB), or takes its
// colour away; the object carries at most one of the two. Executing stores what was there, so undo
// and redo execute again. Without a container the node that holds the object is told of the change.
// Unites with a later colour command of the same object and container.
class MColorCommand : public MElementCommand {
    CM_DECLARE_CLASS(MColorCommand, MElementCommand)
public:
    static constexpr uint16_t kRemove = 0x0008;
    static constexpr uint16_t kByIndex = 0x0010;
    static constexpr uint32_t kIndexKey = MEvent::fourCC('F', 'a', 'r', 'b');
    static constexpr uint32_t kColorKey = MEvent::kColorKey;

    MColorCommand() = default;
    // A negative index takes the colour away.
    MColorCommand(MEvent* object, MDataNode* container, int64_t index);
    MColorCommand(MEvent* object, MDataNode* container, uint32_t rgb);
    MColorCommand(const MColorCommand& other) = default;

    void execute() override;
    bool uniteWith(MCommand* later) override { return sameTarget(later); }

    // -1 and false when the object has none.
    static bool colorIndexOf(const MEvent& object, int64_t& index);
    static bool colorOf(const MEvent& object, uint32_t& rgb);

private:
    int64_t m_index = -1;
    uint32_t m_rgb = 0;
};
