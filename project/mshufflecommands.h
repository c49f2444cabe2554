#pragma once

#include <vector>

#include "project/mcommand.h"
#include "project/mmacrocommand.h"

class MDataNode;
class MEvent;

// Sets one object's start without taking it out of its container's order (runs of objects moved by
// one amount keep their order). Executing again swaps back, so undo and redo execute. Holds no
// references: the tree owns object and container while the command is in the history.
class MShiftCommand : public MCommand {
    CM_DECLARE_CLASS(MShiftCommand, MCommand)
public:
    MShiftCommand() = default;
    MShiftCommand(MEvent* event, MDataNode* container, double start)
        : m_event(event), m_container(container), m_start(start) {}
    MShiftCommand(const MShiftCommand& other) = default;

    void collectTargets(CmContainer* containers, CmContainer* objects) const override;
    void execute() override;
    void undo() override { execute(); }

    double getStart() const { return m_start; }

private:
    MEvent* m_event = nullptr;
    MDataNode* m_container = nullptr;
    double m_start = 0.0;
};

// Moves every object of a container that starts at or after the pivot's start by a distance. The
// moves are chosen when the command first executes, so it sees what the commands before it in the
// same macro did; from then on it is a plain macro of those moves. No references held.
class MShuffleMoveCommand : public MMacroCommand {
    CM_DECLARE_CLASS(MShuffleMoveCommand, MMacroCommand)
public:
    MShuffleMoveCommand() = default;
    MShuffleMoveCommand(MDataNode* container, MEvent* pivot, double distance, bool includePivot)
        : m_container(container), m_pivot(pivot), m_distance(distance), m_includePivot(includePivot) {}

    void execute() override;

    MDataNode* getContainer() const { return m_container; }
    MEvent* getPivot() const { return m_pivot; }
    double getDistance() const { return m_distance; }
    bool includesPivot() const { return m_includePivot; }

private:
    MDataNode* m_container = nullptr;
    MEvent* m_pivot = nullptr;
    double m_distance = 0.0;
    bool m_includePivot = false;
};

// The same from a fixed position, leaving out the listed objects (group moves list the objects they
// place themselves).
class MShuffleMoveVCommand : public MMacroCommand {
    CM_DECLARE_CLASS(MShuffleMoveVCommand, MMacroCommand)
public:
    MShuffleMoveVCommand() = default;
    MShuffleMoveVCommand(MDataNode* container, double from, double distance, MEvent* excluded = nullptr)
        : m_container(container), m_from(from), m_distance(distance)
    {
        if (excluded)
            m_excluded.push_back(excluded);
    }

    void exclude(MEvent* event) { m_excluded.push_back(event); }
    const std::vector<MEvent*>& getExcluded() const { return m_excluded; }

    void execute() override;

    MDataNode* getContainer() const { return m_container; }
    double getFrom() const { return m_from; }
    double getDistance() const { return m_distance; }

private:
    MDataNode* m_container = nullptr;
    double m_from = 0.0;
    double m_distance = 0.0;
    std::vector<MEvent*> m_excluded;
};
