#pragma once

#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QWindow>

#include <deque>
#include <memory>

namespace shell {

// Keeps input in order around the modal loops. A modal loop dispatches one
// event and then looks at its close mark; the toolkit, though, hands out
// every input event it has queued in one go. So while the innermost modal
// window has a close pending, input for the program's windows is held
// here, and given out again one event at a time once that loop and every
// loop it uncovers have seen their marks: mouse input to the window under
// the pointer as the windows then stand, keys to the window that then has
// the keyboard. Nothing is dropped but what arrives after the end request.
class HeldInput : public QObject
{
    Q_OBJECT
public:
    HeldInput();
    ~HeldInput() override;

    bool holding() const { return !m_held.empty(); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool event(QEvent *event) override;

private:
    struct Held
    {
        QPointer<QWindow> window;
        std::unique_ptr<QEvent> event;
    };

    static bool mustWait();
    // Asked again whenever the modal windows change: held input may then
    // be given out.
    void scheduleRelease();
    void releaseOne();
    void deliver(QWindow *window, QEvent *event);

    std::deque<Held> m_held;
    const QEvent *m_delivering = nullptr;  // an event given out again passes the filter
    bool m_releaseQueued = false;
};

} // namespace shell
