#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "foundation/object/cmobject.h"
#include "platform/sync.h"

namespace platform {
class Display;
}
class UModalDialog;

// What a worker thread asks of the user-interface thread: an alert, or the modal run of a dialog.
// The request is posted through the posted-message queue and the worker waits for the answer. The
// user-interface thread answers one request after another, in the order they came, however many
// workers ask at once.
//
// Mends over a plain wait on an event: a call on the user-interface thread runs directly (it could
// never be answered otherwise); before the window system runs and from its shutdown on, every
// request answers 0 at once and workers still waiting are woken with 0. Texts are copied and the
// check-box byte is written back by the worker itself, so nothing of a woken worker's frame is
// touched afterwards.
//
// Threads: runAlertFromThread, runWarningAlertFromThread and runModalFromThread on any thread;
// openRequests, closeRequests and notify on the user-interface thread. One lock guards the list
// of requests waiting for their turn and the open state; no alert runs under it.

// The parameters of an alert asked from a worker; owns copies of its texts.
class UAlertParams : public CmObject {
    CM_DECLARE_CLASS(UAlertParams, CmObject)
public:
    UAlertParams() = default;
    UAlertParams(int32_t kind, const char* message, const char* button1, const char* button2, const char* button3,
                 bool withCheckBox);

    int32_t kind = 0;   // 0 plain alert, 1 warning alert
    std::string message;
    std::string button1;
    std::string button2;
    std::string button3;
    bool hasButton1 = false;
    bool hasButton2 = false;
    bool hasButton3 = false;
    bool withCheckBox = false;
};

class UThreadRequest : public CmObject {
    CM_DECLARE_CLASS(UThreadRequest, CmObject)
public:
    UThreadRequest();
    ~UThreadRequest() override;
    UThreadRequest(const UThreadRequest&) = delete;
    UThreadRequest& operator=(const UThreadRequest&) = delete;

    // "alert" and "runModal": answers the requests waiting for their turn, then 1. Others: 0.
    int32_t notify(FMessage& message) override;

    // The window system starts taking requests (its display is woken for each).
    static void openRequests(platform::Display* display);
    // From now on requests answer 0 at once; waiting workers are woken with 0.
    static void closeRequests();
    static bool areRequestsOpen();

    // The worker's side: posts the request and waits for the answer.
    static int32_t ask(UAlertParams* params, UModalDialog* dialog, uint8_t* checkTarget);

private:
    friend struct UThreadRequestQueue;
    void answer(int32_t result);

    platform::Event m_event{false};
    std::atomic<int32_t> m_result{0};
    std::atomic<uint8_t> m_check{0};
    std::atomic<bool> m_answered{false};
    UAlertParams* m_params = nullptr;   // one reference
    UModalDialog* m_dialog = nullptr;   // one reference
};

// Run on the user-interface thread; the caller waits for the answer (0 when nobody can answer).
int32_t runAlertFromThread(const char* message, const char* button1, const char* button2, const char* button3,
                           uint8_t* checkTarget);
int32_t runWarningAlertFromThread(const char* message, const char* button1, const char* button2,
                                  const char* button3, uint8_t* checkTarget);
// Nothing for a null dialog; the dialog is held for the run.
void runModalFromThread(UModalDialog* dialog);
