#pragma once

#include <cstdint>

#include "foundation/component/ipluginfactory.h"
#include "foundation/object/funknown.h"

namespace Orvantide {

class IProject2;

// The older face of a project edit; an edit answers it with its IProjectEdit2.
class IProjectEdit : public FUnknown {
public:
    static constexpr TUID iid = WS_IID_BYTES(0xDA9BBA54u, 0x198A41C5u, 0x85287F0Eu, 0x33E4A73Cu);
};

// Changes a project with undo on behalf of plug-ins and edit listeners. Project objects arrive as
// their interfaces; an argument of the wrong class answers kInvalidArgument and adds nothing. The
// slot order is fixed, as plug-ins call it. Results: kResultOk, kInvalidArgument, kResultFailed.
// User-interface thread.
class IProjectEdit2 : public IProjectEdit {
public:
    // 0 collect into one undo step, 1 run at once and collect, 2 run at once without undo.
    virtual tresult setMode(int32_t mode) = 0;
    // Performs (0), records (1) or drops (2) what was collected; project is the root's interface.
    virtual tresult endEdit(FUnknown* project, const char* description) = 0;
    virtual tresult insertObject(FUnknown* context, FUnknown* object) = 0;
    virtual tresult removeObject(FUnknown* context, FUnknown* object) = 0;
    virtual tresult moveObject(FUnknown* fromContext, FUnknown* toContext, FUnknown* object) = 0;
    virtual tresult moveTrack(FUnknown* context, FUnknown* track, int32_t index) = 0;
    // The caller holds the one reference of the transfer handed out.
    virtual tresult createTransfer(FUnknown* project, double start, double end, FUnknown** transfer) = 0;
    virtual tresult insertTransfer(FUnknown* project, FUnknown* transfer, double position,
                                   uint8_t options) = 0;
    virtual tresult insertProjectTime(FUnknown* project, double start, double length) = 0;
    virtual tresult deleteProjectTime(FUnknown* project, double start, double end, bool removeTime) = 0;
    // The command's first four operations after the three above: execute, undo, redo and
    // collect-targets (into an IHostList); execute answers 0 when it succeeded.
    virtual tresult addKernelCommand(FUnknown* command) = 0;

    // Answered alike: the pair names one interface.
    static constexpr TUID iid = WS_IID_BYTES(0x47D7526Cu, 0xB3834067u, 0x9156B42Au, 0x8B1FDC48u);
};

// The second face of a project's storage listener: told after every executed command and every
// recorded take, it may add its own edits, which join that step. User-interface thread.
class IProjectEditListener : public FUnknown {
public:
    virtual void projectEdited(IProject2* project, IProjectEdit2* edit) = 0;

    static constexpr TUID iid = WS_IID_BYTES(0xA72B32D0u, 0xA3794BF3u, 0x81D5FCD3u, 0xD8C97D2Eu);
};

} // namespace Orvantide
