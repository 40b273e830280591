#pragma once

#include <QList>
#include <QObject>

class QWidget;

namespace shell {

// The program's windows as they stand: every window that exists, the main
// window, the modal windows open over it innermost last, and the end
// request. It knows them as widgets only. There is one for the whole run;
// windows join it as they are made and leave it as they are destroyed.
class WindowRegistry : public QObject
{
    Q_OBJECT
public:
    static WindowRegistry &instance();

    void add(QWidget *window);
    void remove(QWidget *window);
    const QList<QWidget *> &windows() const { return m_windows; }
    void setMainWindow(QWidget *window) { m_main = window; }
    QWidget *mainWindow() const { return m_main; }
    // Whether the window being built is to be the main one, so that it is
    // built as that kind of window from the start.
    void setBuildingMainWindow(bool building) { m_buildingMain = building; }
    bool buildingMainWindow() const { return m_buildingMain; }

    void pushModal(QWidget *window);
    void popModal(QWidget *window);
    // The innermost modal window, else the main window.
    QWidget *topWindow() const;
    // The windows on screen, topmost first.
    QList<QWidget *> stacking() const;
    void raiseTopModal();

    // Queues the end request: every open modal loop unwinds when it comes,
    // innermost first, and then the main loop ends.
    void requestEnd();
    // Marks the program as ending at once, without ending the main loop:
    // input is then dropped and modal loops unwind.
    void markEnded() { m_endRequested = true; }
    bool endRequested() const { return m_endRequested; }
    // Forgets the end request, one still queued included, so that windows
    // made afterwards run afresh.
    void forgetEndRequest();

signals:
    void modalStackChanged();
    // The end request has come: the main loop is to end.
    void ending();

protected:
    bool event(QEvent *event) override;

private:
    WindowRegistry() = default;

    QList<QWidget *> m_windows;
    QList<QWidget *> m_modal;
    QWidget *m_main = nullptr;
    bool m_buildingMain = false;
    bool m_endRequested = false;
};

} // namespace shell
