#pragma once

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QTimer>

class QMouseEvent;
class QWidget;

namespace shell {

// A finger held still on a window asks for the context menu, as a right
// click does: a touch screen has no right button. The toolkit, and the web
// page's platform, give a finger to the windows as the mouse's left button,
// marked as synthesized; a real mouse is left as it is. When the finger has
// been held long enough, the press is taken back, so that nothing is left
// pressed down or clicked later, and the component under the finger gets the
// same menu request a right click would send it. The release of that finger
// is then dropped, so the menu just opened does not take it as a choice.
class LongPress : public QObject
{
    Q_OBJECT
public:
    // How long the finger is held: phones wait about as long.
    static constexpr int DelayMs = 500;

    LongPress();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void start(QWidget *widget, const QMouseEvent *press);
    void cancel();
    void fire();

    QTimer m_timer;
    QPointer<QWidget> m_widget;  // the component the press reached first
    QPoint m_global;             // where the finger came down
    bool m_dropRelease = false;  // the menu has been asked for: the finger's release goes nowhere
    bool m_sending = false;      // the filter's own release passes untouched
};

} // namespace shell
