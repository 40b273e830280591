#pragma once

#include <QTimer>

#include <deque>
#include <functional>
#include <memory>

// Runs user actions one event after another, so that an action can act
// inside the modal loop a previous action opened. Each step is queued
// before the previous one runs; a step that opens a modal window therefore
// finds the next step waiting in that window's loop.
class Steps
{
public:
    explicit Steps(std::initializer_list<std::function<void()>> steps)
        : m_steps(std::make_shared<std::deque<std::function<void()>>>(steps))
    {
        schedule(m_steps);
    }
    // Steps not yet run when the test is done are dropped.
    ~Steps() { m_steps->clear(); }
    Steps(const Steps &) = delete;
    Steps &operator=(const Steps &) = delete;

private:
    static void schedule(std::shared_ptr<std::deque<std::function<void()>>> steps)
    {
        if (steps->empty())
            return;
        QTimer::singleShot(0, [steps] {
            if (steps->empty())
                return;
            std::function<void()> step = std::move(steps->front());
            steps->pop_front();
            schedule(steps);
            step();
        });
    }

    std::shared_ptr<std::deque<std::function<void()>>> m_steps;
};
