#pragma once

#include "shell/input/HeldInput.h"
#include "shell/input/LongPress.h"

#include <QIcon>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace shell {

class TForm;

// The application object as the windows' handlers know it: title, the
// windows' creation, main loop and end request. One exists while the
// program runs.
class TApplication : public QObject
{
    Q_OBJECT
public:
    TApplication();
    ~TApplication() override;

    // Loads the built-in faces and the icon, sets the style and the
    // accessibility of the windows. Throws LoadError on a broken resource.
    void Initialize();

    QString Title;

    // Creates a window hidden; the first one created is the main window.
    template<class T>
    void CreateForm(T *&reference)
    {
        m_forget.push_back([&reference] { reference = nullptr; });
        auto create = [this, &reference] {
            reference = static_cast<T *>(build([] { return new T(); }));
            adopt(reference);
        };
        if (m_deferHidden && mainForm())
            m_pending.push_back(create);
        else
            create();
    }
    // From now on the windows created after the main one are built once the
    // main window has been painted, or at the first input if that comes
    // sooner, so that the main window appears without waiting for them. A
    // broken resource among them still stops the program at start-up.
    void deferHiddenForms() { m_deferHidden = true; }
    // Builds the windows still waiting to be built, in creation order: all
    // of them, or as many as `count`.
    void buildPendingForms(std::size_t count = SIZE_MAX);
    // Takes a window built elsewhere into the window set, in creation order.
    void adopt(TForm *form);
    // Builds a window; the first one is built as the main window.
    TForm *build(const std::function<TForm *()> &make);

    // Shows the main window and runs the main loop until the end request.
    // Returns the program's exit status: 1 if a window could not be built.
    int Run();
    // Destroys every window, last created first.
    void DestroyForms();

    // Queues the end request (handled by every open modal loop and then
    // the main loop).
    static void Terminate();
    static bool terminated();
    static TForm *mainForm();
    // Every window that exists, in the order they were made.
    static QList<TForm *> forms();

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Asks for the next hidden windows to be built from the event loop.
    void requestBuild();

    std::vector<std::function<void()>> m_pending;  // windows still to be built
    bool m_deferHidden = false;
    bool m_buildQueued = false;
    bool m_broken = false;  // a window could not be built: input is dropped until the end

    std::vector<std::function<void()>> m_forget;  // clears the window references
    QList<QPointer<TForm>> m_created;
    bool m_running = false;
    QIcon m_icon;
    HeldInput m_input;
    LongPress m_longPress;
};

extern TApplication *Application;

} // namespace shell
