#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

// One running program per user and class name. The first start listens on a Unix socket named
// after the class name; a second start hands it one text (its argument) and ends.
//
// Wire form: a 32-bit little-endian length, the text's bytes, then one acknowledging byte back
// from the first instance once it has queued the text. The first instance accepts only peers of
// its own user, and reads on a thread of its own with a deadline per peer, so a peer that never
// writes delays nothing else.
//
// Threads: claim, send and the destructor on one thread; takeMessage from any thread; the notify
// callback runs on the listener thread.
namespace platform {

class SingleInstance {
public:
    // The system's limit for a path; a longer text is refused, never cut.
    static constexpr uint32_t kMaxText = 4096;
    // How long the first instance waits for a peer's whole text, and a second one for the answer.
    static constexpr int32_t kPeerDeadlineMs = 2000;

    enum class Claim { First, Running, Failed };

    SingleInstance();
    // Stops listening and removes the socket, when it is still the one this object made.
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // Where the socket of `className` lives: $XDG_RUNTIME_DIR when it is a folder of this user's
    // closed to others, else a folder of this user's under /tmp made 0700. Empty, with the reason
    // in `error`, when neither can be used or the path would be too long for a socket.
    static std::string socketPath(std::string_view className, std::string& error);

    // Makes this process the first instance at `path` (listening from now on), or finds the
    // instance that runs there. A stale socket (nobody listens) is replaced; anything at `path`
    // that is not a socket is left alone and fails the claim.
    [[nodiscard]] Claim claim(const std::string& path, std::string& error);

    // Called on the listener thread after each text is queued (to wake the UI thread). Set it
    // before claim.
    void setNotify(std::function<void()> notify) { m_notify = std::move(notify); }
    // The texts handed over, oldest first.
    [[nodiscard]] bool takeMessage(std::string& text);

    // A second start: hands `text` to the instance at `path` and waits for its answer. False, with
    // the reason in `error`, for a text over kMaxText bytes or holding a NUL, or when the first
    // instance cannot be reached or does not take it.
    [[nodiscard]] static bool send(const std::string& path, std::string_view text, std::string& error);

private:
    void listen();

    int m_socket = -1;
    int m_stop[2] = {-1, -1};   // a pipe: closing the write end ends the listener
    std::string m_path;
    uint64_t m_device = 0;   // of the socket this object bound, to remove only that one
    uint64_t m_inode = 0;
    std::thread m_listener;
    std::function<void()> m_notify;
    std::mutex m_lock;   // guards m_messages
    std::deque<std::string> m_messages;
};

} // namespace platform
