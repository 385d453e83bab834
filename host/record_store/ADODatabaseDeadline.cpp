#include "ADODatabaseDeadline.h"

#include "SystemCalls.h"

namespace Tavrel
{
AnswerDeadline::~AnswerDeadline()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_one();
    if (m_thread.joinable())
        m_thread.join();
}

void AnswerDeadline::Arm(int fd, std::chrono::milliseconds limit)
{
    if (fd < 0 || limit.count() <= 0)
        return;
    bool wake = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_fd = fd;
        m_deadline = std::chrono::steady_clock::now() + limit;
        m_armed = true;
        m_fired = false;
        if (!m_thread.joinable())
            m_thread = std::thread([this] { Watch(); });
        // A watcher already waiting for an earlier deadline wakes then and waits on
        // for this later one: only an idle one, or one waiting for a later deadline
        // (a shorter bound follows a longer one), needs waking, which keeps a round
        // trip free of a thread switch.
        wake = m_idle || m_deadline < m_waitingUntil;
    }
    if (wake)
        m_wake.notify_one();
}

bool AnswerDeadline::Disarm()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_armed = false;
    const bool fired = m_fired;
    m_fired = false;
    return fired;
}

void AnswerDeadline::Watch()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    while (!m_stop)
    {
        if (!m_armed)
        {
            m_idle = true;
            m_wake.wait(lock);
            m_idle = false;
            continue;
        }
        m_waitingUntil = m_deadline;
        m_wake.wait_until(lock, m_waitingUntil);
        if (m_armed && !m_stop && std::chrono::steady_clock::now() >= m_deadline)
        {
            // Shut down, not closed: the descriptor stays libpq's, and its blocked
            // wait wakes with an end of stream.
            Nerova::sys::ShutDownSocket(m_fd);
            m_fired = true;
            m_armed = false;
        }
    }
}
} // namespace Tavrel
