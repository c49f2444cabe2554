#pragma once

#include <cstdint>

#include "foundation/object/cmobject.h"
#include "foundation/object/funknown.h"

class MCommand;
class MMacroCommand;
class MRoot;

// Changes a project with undo on behalf of code outside the model. By its mode the commands it is
// given are collected into one undo step (0), run at once and collected (1), or run at once without
// undo (2); endEdit then performs, records or drops the collected macro. One macro never mixes run
// and unrun commands: switching between 0 and 1 is refused while a macro made in the other exists.
// User-interface thread.
class PProjectEdit : public CmObject {
    CM_DECLARE_CLASS(PProjectEdit, CmObject)
public:
    enum Mode : int32_t { kCollect = 0, kExecuteAndCollect = 1, kExecuteOnly = 2 };

    PProjectEdit() = default;
    // Shares the macro.
    PProjectEdit(const PProjectEdit& other);
    PProjectEdit& operator=(const PProjectEdit&) = delete;
    ~PProjectEdit() override;

    // kInvalidArgument for a mode outside 0 to 2, and for a switch refused while a macro exists.
    Orvantide::tresult setMode(int32_t mode);
    int32_t getMode() const { return m_mode; }
    // Made on first use when create is set, remembering the mode in force; no reference added.
    MMacroCommand* getMacro(bool create);
    // Adopts the caller's reference; kInvalidArgument for null.
    Orvantide::tresult submit(MCommand* command);
    // The project may be null (the command's own history is used then). Nothing without a macro.
    void endEdit(MRoot* project, const char* description);

    // Arguments arrive as interfaces of project objects: the context an MEditContext, the object an
    // MEvent, the track an MTrackEvent. A missing argument or one of another class answers
    // kInvalidArgument and adds nothing. A track needs a context whose container is a track list.
    Orvantide::tresult insertObject(Orvantide::FUnknown* context, Orvantide::FUnknown* object);
    Orvantide::tresult removeObject(Orvantide::FUnknown* context, Orvantide::FUnknown* object);
    Orvantide::tresult moveTrack(Orvantide::FUnknown* context, Orvantide::FUnknown* track, int32_t index);

    // The project object behind an interface when it is of the class named; no reference added.
    static CmObject* objectOf(Orvantide::FUnknown* unknown, const char* className);

private:
    int32_t m_mode = kCollect;
    int32_t m_macroMode = kCollect;
    MMacroCommand* m_macro = nullptr; // one reference
};
