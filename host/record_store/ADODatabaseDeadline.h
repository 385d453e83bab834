#pragma once
// A client-side bound on how long one round trip to the database server may take.
// The server's own lock and statement timeouts do nothing when the server itself is
// stuck (a frozen backend, a peer that stopped forwarding): libpq would wait on the
// socket for ever. While armed, a watcher thread shuts the connection's socket down
// once the deadline passes; libpq's wait then returns with an error at once, and the
// caller reports that the server did not answer.

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace Tavrel
{
class AnswerDeadline
{
public:
    AnswerDeadline() = default;
    ~AnswerDeadline();
    AnswerDeadline(const AnswerDeadline&) = delete;
    AnswerDeadline& operator=(const AnswerDeadline&) = delete;

    // Starts the clock for one round trip on socket fd; a limit of 0 or less, or no
    // socket, leaves it unarmed.
    void Arm(int fd, std::chrono::milliseconds limit);
    // Stops the clock. True when the deadline had passed and the socket was shut down.
    // After it returns the watcher no longer touches the socket.
    bool Disarm();

private:
    void Watch();

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::thread m_thread;
    std::chrono::steady_clock::time_point m_deadline;
    std::chrono::steady_clock::time_point m_waitingUntil; // what the watcher waits for
    int m_fd = -1;
    bool m_armed = false;
    bool m_idle = false; // the watcher waits for the next Arm
    bool m_fired = false;
    bool m_stop = false;
};
} // namespace Tavrel
