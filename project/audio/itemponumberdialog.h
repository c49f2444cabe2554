#pragma once

#include <atomic>

// The number dialog through which a clip asks the user for the original tempo of its audio. The
// window system installs its implementation at start-up; without one nothing is asked.
// User-interface thread.
class ITempoNumberDialog {
public:
    virtual ~ITempoNumberDialog() = default;

    // Shows prompt under title with value proposed, limited to [minimum, maximum]; false when the
    // user cancels, else value holds the answer.
    virtual bool askNumber(const char* title, const char* prompt, double& value, double minimum,
                           double maximum) = 0;

    // Not owned; null removes. Answers the one installed before.
    static ITempoNumberDialog* install(ITempoNumberDialog* dialog)
    {
        return s_installed.exchange(dialog, std::memory_order_acq_rel);
    }
    static ITempoNumberDialog* installed() { return s_installed.load(std::memory_order_acquire); }

private:
    static inline std::atomic<ITempoNumberDialog*> s_installed{nullptr};
};
