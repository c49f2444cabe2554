#pragma once

// Commands and executors that log what they do, for the tests of commands and the undo history.

#include <cstdint>
#include <string>
#include <vector>

#include "project/gexecutor.h"
#include "project/mcommand.h"

// Each step appends "x<id>", "u<id>" or "r<id>" to the shared log. A command may fail, find nothing
// to do, or agree to merge; it reports the objects it was given as targets.
class LogCommand : public MCommand {
    CM_DECLARE_CLASS(LogCommand, MCommand)
public:
    LogCommand(std::vector<std::string>* log = nullptr, int32_t id = 0) : m_log(log), m_id(id) {}

    void collectTargets(CmContainer* containers, CmContainer* objects) const override;
    void execute() override;
    void undo() override;
    void redo() override;
    bool uniteWith(MCommand* later) override;

    bool fails = false;
    bool changesNothing = false;
    bool unites = false;
    int32_t united = 0;
    std::vector<CmObject*> containerTargets;
    std::vector<CmObject*> objectTargets;

private:
    void note(const char* step);

    std::vector<std::string>* m_log;
    int32_t m_id;
};

// Same behaviour, another class: merges only by exact class.
class DerivedLogCommand : public LogCommand {
    CM_DECLARE_CLASS(DerivedLogCommand, LogCommand)
public:
    using LogCommand::LogCommand;
};

class LogExecutor : public GExecutor {
    CM_DECLARE_CLASS(LogExecutor, GExecutor)
public:
    LogExecutor(std::vector<std::string>* log = nullptr, int32_t id = 0) : m_log(log), m_id(id) {}

    void execute() override;
    void undo() override;
    void redo() override;
    bool uniteWith(GExecutor* later) override;

    bool fails = false;
    bool unites = false;
    int32_t united = 0;

private:
    void note(const char* step);

    std::vector<std::string>* m_log;
    int32_t m_id;
};
