#include "ui/dialog/uthreadrequest.h"

#include <deque>
#include <mutex>

#include "foundation/message/fmessage.h"
#include "foundation/message/fmessenger.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/value/uvalueproxy.h"
#include "platform/display.h"
#include "ui/dialog/ualert.h"
#include "ui/dialog/umodaldialog.h"

CM_CLASS_WITHOUT_RECORD(UAlertParams)
CM_CLASS_WITHOUT_RECORD(UThreadRequest)

// The requests waiting for their turn, in the order they were posted. Each entry holds a
// reference, so a request the user-interface thread is answering stays alive even when its worker
// was woken by the shutdown and has gone.
struct UThreadRequestQueue {
    std::mutex lock;
    bool open = false;
    platform::Display* display = nullptr;
    std::deque<UThreadRequest*> waiting;   // referenced
    bool draining = false;                 // user-interface thread only

    static UThreadRequestQueue& get()
    {
        static UThreadRequestQueue s_queue;
        return s_queue;
    }

    // The front request, referenced for the caller; null when there is none or requests are closed.
    UThreadRequest* takeTurn()
    {
        std::lock_guard<std::mutex> guard(lock);
        if (!open || waiting.empty())
            return nullptr;
        UThreadRequest* request = waiting.front();
        request->addReference();
        return request;
    }

    // Answers the request unless the shutdown answered it already.
    void finish(UThreadRequest* request, int32_t result, uint8_t check)
    {
        std::lock_guard<std::mutex> guard(lock);
        for (auto it = waiting.begin(); it != waiting.end(); ++it) {
            if (*it != request)
                continue;
            waiting.erase(it);
            request->m_check.store(check, std::memory_order_relaxed);
            request->answer(result);
            request->releaseReference();
            return;
        }
    }
};

UAlertParams::UAlertParams(int32_t kindValue, const char* text, const char* first, const char* second,
                           const char* third, bool checkBox)
    : kind(kindValue), message(text ? text : ""), button1(first ? first : ""), button2(second ? second : ""),
      button3(third ? third : ""), hasButton1(first != nullptr), hasButton2(second != nullptr),
      hasButton3(third != nullptr), withCheckBox(checkBox)
{
}

UThreadRequest::UThreadRequest() = default;

UThreadRequest::~UThreadRequest()
{
    if (m_params)
        m_params->releaseReference();
    if (m_dialog)
        m_dialog->releaseReference();
}

void UThreadRequest::answer(int32_t result)
{
    // The result is stored before the event lets the worker read it.
    m_result.store(result, std::memory_order_release);
    m_answered.store(true, std::memory_order_release);
    m_event.set();
}

void UThreadRequest::openRequests(platform::Display* display)
{
    UThreadRequestQueue& queue = UThreadRequestQueue::get();
    std::lock_guard<std::mutex> guard(queue.lock);
    queue.open = true;
    queue.display = display;
}

void UThreadRequest::closeRequests()
{
    UThreadRequestQueue& queue = UThreadRequestQueue::get();
    std::deque<UThreadRequest*> woken;
    {
        std::lock_guard<std::mutex> guard(queue.lock);
        queue.open = false;
        queue.display = nullptr;
        woken.swap(queue.waiting);
        for (UThreadRequest* request : woken)
            request->answer(0);
    }
    for (UThreadRequest* request : woken)
        request->releaseReference();
}

bool UThreadRequest::areRequestsOpen()
{
    UThreadRequestQueue& queue = UThreadRequestQueue::get();
    std::lock_guard<std::mutex> guard(queue.lock);
    return queue.open;
}

int32_t UThreadRequest::notify(FMessage& message)
{
    if (!message.hasName("alert") && !message.hasName("runModal"))
        return 0;
    UThreadRequestQueue& queue = UThreadRequestQueue::get();
    // A request that comes while one is answered waits its turn in the loop below.
    if (queue.draining)
        return 1;
    queue.draining = true;
    while (UThreadRequest* request = queue.takeTurn()) {
        int32_t result = 0;
        uint8_t check = 0;
        if (UAlertParams* params = request->m_params) {
            const char* b1 = params->hasButton1 ? params->button1.c_str() : nullptr;
            const char* b2 = params->hasButton2 ? params->button2.c_str() : nullptr;
            const char* b3 = params->hasButton3 ? params->button3.c_str() : nullptr;
            uint8_t* checkTarget = params->withCheckBox ? &check : nullptr;
            result = params->kind == 1 ? runWarningAlert(params->message.c_str(), b1, b2, b3, checkTarget)
                                       : runAlert(params->message.c_str(), b1, b2, b3, checkTarget);
        } else if (UModalDialog* dialog = request->m_dialog) {
            (void)dialog->runModal();
            // Let go here, on this thread: the worker's last reference must not end a window.
            request->m_dialog = nullptr;
            dialog->releaseReference();
        }
        queue.finish(request, result, check);
        request->releaseReference();
    }
    queue.draining = false;
    return 1;
}

int32_t UThreadRequest::ask(UAlertParams* params, UModalDialog* dialog, uint8_t* checkTarget)
{
    auto request = Orvantide::IPtr<UThreadRequest>::adopt(new UThreadRequest);
    request->m_params = params;
    request->m_dialog = dialog;
    if (dialog)
        dialog->addReference();
    UThreadRequestQueue& queue = UThreadRequestQueue::get();
    FMessenger* messenger = FMessenger::instance();
    {
        std::lock_guard<std::mutex> guard(queue.lock);
        if (!queue.open || !messenger) {
            if (checkTarget)
                *checkTarget = 0;
            return 0;
        }
        request->addReference();
        queue.waiting.push_back(request.get());
        auto* message = new FMessage(dialog ? "runModal" : "alert");
        if (params)
            message->setObjectArg("params", params);
        if (dialog)
            message->setObjectArg("dlg", dialog);
        messenger->post(request.get(), message);
        // The loop may be waiting for input without limit.
        if (queue.display)
            queue.display->postWakeup();
    }
    (void)request->m_event.wait(-1);
    // Withdraws the request: a delivery of it in progress is waited for.
    messenger->cancelPosted(request.get());
    if (checkTarget)
        *checkTarget = request->m_check.load(std::memory_order_relaxed);
    return request->m_result.load(std::memory_order_acquire);
}

int32_t runAlertFromThread(const char* message, const char* button1, const char* button2, const char* button3,
                           uint8_t* checkTarget)
{
    if (isUserInterfaceThread())
        return runAlert(message, button1, button2, button3, checkTarget);
    return UThreadRequest::ask(new UAlertParams(0, message, button1, button2, button3, checkTarget != nullptr),
                               nullptr, checkTarget);
}

int32_t runWarningAlertFromThread(const char* message, const char* button1, const char* button2,
                                  const char* button3, uint8_t* checkTarget)
{
    if (isUserInterfaceThread())
        return runWarningAlert(message, button1, button2, button3, checkTarget);
    return UThreadRequest::ask(new UAlertParams(1, message, button1, button2, button3, checkTarget != nullptr),
                               nullptr, checkTarget);
}

void runModalFromThread(UModalDialog* dialog)
{
    if (!dialog)
        return;
    if (isUserInterfaceThread()) {
        (void)dialog->runModal();
        return;
    }
    (void)UThreadRequest::ask(nullptr, dialog, nullptr);
}
