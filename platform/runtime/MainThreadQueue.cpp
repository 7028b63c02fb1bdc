/*
 * Posts from any thread land in an inbox guarded by a mutex; Drain swaps the waiting batch out
 * under that lock and runs it unlocked, so callbacks can post without deadlocking. The queue and
 * its posters share ownership of the inbox, so a poster that outlives the queue still finds valid
 * memory and sees the closed flag.
 */
#include "platform/runtime/MainThreadQueue.h"

#include "platform/app/Log.h"

#include <exception>
#include <string>
#include <utility>

namespace vigil
{

namespace
{
bool PostTo(detail::MainThreadInbox* inbox, std::function<void()>& callback)
{
    if (inbox == nullptr || !callback)
        return false;
    {
        std::lock_guard lock(inbox->mutex);
        // Checked under the same lock as the push, so nothing can enter the list after Close has
        // emptied it.
        if (!inbox->closed)
        {
            inbox->pending.push_back(std::move(callback));
            return true;
        }
    }
    // Refused: the callback (and what it holds) goes here, outside the lock, as its captures may post.
    callback = nullptr;
    return false;
}
} // namespace

bool MainThreadPoster::Post(std::function<void()> callback) const { return PostTo(m_Inbox.get(), callback); }

bool MainThreadPoster::IsOpen() const
{
    if (!m_Inbox)
        return false;
    std::lock_guard lock(m_Inbox->mutex);
    return !m_Inbox->closed;
}

MainThreadQueue::MainThreadQueue(Log* log)
    : m_Inbox(std::make_shared<detail::MainThreadInbox>()), m_MainThread(std::this_thread::get_id()), m_Log(log)
{
}

MainThreadQueue::~MainThreadQueue() { Close(); }

bool MainThreadQueue::Post(std::function<void()> callback) const { return PostTo(m_Inbox.get(), callback); }

std::size_t MainThreadQueue::Drain()
{
    // A nested drain would swap the very vector the outer loop is walking.
    if (m_Draining)
        return 0;
    {
        std::lock_guard lock(m_Inbox->mutex);
        // m_Running is empty here, so the inbox gets an empty vector back and the two buffers take
        // turns.
        m_Running.swap(m_Inbox->pending);
    }
    if (m_Running.empty())
        return 0;
    m_Draining = true;
    std::size_t ran = 0;
    for (std::function<void()>& callback : m_Running)
    {
        // Counted before the call, so a callback that throws still counts in the result and in
        // RunCount.
        ++ran;
        try
        {
            callback();
        }
        catch (const std::exception& e)
        {
            if (m_Log != nullptr)
                m_Log->Error(std::string("[MainThreadQueue] a posted callback stopped with an error: ") + e.what());
        }
        catch (...)
        {
            if (m_Log != nullptr)
                m_Log->Error("[MainThreadQueue] a posted callback stopped with an unknown error");
        }
        // Whatever it holds is released now, on the main thread, in order.
        callback = nullptr;
    }
    m_Running.clear();
    m_RunCount += ran;
    m_Draining = false;
    return ran;
}

std::size_t MainThreadQueue::Pending() const
{
    std::lock_guard lock(m_Inbox->mutex);
    return m_Inbox->pending.size();
}

void MainThreadQueue::Discard()
{
    std::vector<std::function<void()>> dropped;
    {
        std::lock_guard lock(m_Inbox->mutex);
        dropped.swap(m_Inbox->pending);
    }
    // Released outside the lock, since their captures may post (and are refused or kept for later).
}

void MainThreadQueue::Close()
{
    // Declared outside the locked block so the callbacks are destroyed after the mutex is
    // released: a capture whose destructor posts would otherwise lock it twice on one thread.
    std::vector<std::function<void()>> dropped;
    {
        std::lock_guard lock(m_Inbox->mutex);
        m_Inbox->closed = true;
        dropped.swap(m_Inbox->pending);
    }
}

bool MainThreadQueue::IsClosed() const
{
    std::lock_guard lock(m_Inbox->mutex);
    return m_Inbox->closed;
}

} // namespace vigil
