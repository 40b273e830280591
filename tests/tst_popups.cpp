// The toolkit's own windows over the dial-up window (the network list, a
// check box's hint, the context menu and the error report's message box)
// opened and closed many times in a row by each way a user closes them,
// each closed the moment the compositor shows it: on a compositor that
// answers every frame, hiding or deleting one must never meet that answer
// in the toolkit. ZAKHOD_POPUP_CLOSES sets how many times each way (20
// unless told).

#include "Probes.h"
#include "Steps.h"

#include "shell/components/Components.h"
#include "shell/base/ErrorReport.h"
#include "windows/Unit2.h"
#include "windows/Unit8.h"

#include <QAbstractItemView>
#include <QDeadlineTimer>
#include <QApplication>
#include <QCloseEvent>
#include <QMessageBox>
#include <QPointer>
#include <QToolTip>
#include <QWindow>
#include <QtTest>

#include <atomic>

#include <dlfcn.h>

using namespace shell;

namespace {

int closeCount()
{
    bool ok = false;
    const int count = qEnvironmentVariableIntValue("ZAKHOD_POPUP_CLOSES", &ok);
    return ok && count > 0 ? count : 20;
}

const QPoint Background(300, 140);  // a spot of the dial-up window with no component
const QPoint Outside(10, 100);      // one left of the fields, beside where the list and the menu open

// Shown by the program and by the platform (on Wayland: the compositor has
// configured its surface).
bool onDisplay(const QWidget *window)
{
    return window && window->isVisible() && window->windowHandle() && window->windowHandle()->isExposed();
}

bool offDisplay(const QWidget *window)
{
    return !window || (!window->isVisible() && !(window->windowHandle() && window->windowHandle()->isExposed()));
}

// With tests/slow_frame_thread.cpp preloaded, the number of frame answers
// the toolkit's frame thread has begun to take in.
const std::atomic<int> *frameAnswersTaken()
{
    static const auto *taken = static_cast<const std::atomic<int> *>(dlsym(RTLD_DEFAULT, "zakhod_frame_thread_destroys"));
    return taken;
}

// Waits for the moment to close `window` at. With the slow frame thread,
// that is right as the frame thread takes the compositor's answer to a
// frame the window has just drawn, where a hide that did not wait for the
// answer would meet it; without it, at once.
bool answerArriving(QWidget *window)
{
    const std::atomic<int> *taken = frameAnswersTaken();
    if (!taken)
        return true;
    const int before = taken->load();
    window->repaint();
    QDeadlineTimer deadline(StepPatienceMs);
    while (taken->load() == before) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents();
    }
    return true;
}

// The hint shown now, if any.
QWidget *shownHint()
{
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (widget->windowType() == Qt::ToolTip && widget->isVisible())
            return widget;
    return nullptr;
}

// Every hint window the toolkit has made and not yet deleted.
int hintWindows()
{
    int count = 0;
    for (QWidget *widget : QApplication::topLevelWidgets())
        count += widget->windowType() == Qt::ToolTip;
    return count;
}

// A compositor dismisses a pop-up, or asks a window to close, with an event
// the toolkit turns into this one.
void closeFromTheCompositor(QWidget *window)
{
    QCloseEvent close;
    QCoreApplication::sendEvent(window->windowHandle(), &close);
}

TFilterComboBox *networkList()
{
    return part<TFilterComboBox>(Form2, "FilterComboBox1");
}

TPopupMenu *menu()
{
    return part<TPopupMenu>(Form2, "PopupMenu1");
}

} // namespace

class PopupsTest : public QObject
{
    Q_OBJECT

private slots:
    void init() { m_app = startProgram(); }
    void cleanup() { m_app.reset(); }

    void networkListClosesAgainAndAgain_data()
    {
        QTest::addColumn<QString>("way");
        QTest::newRow("Escape") << "Escape";
        QTest::newRow("a click outside") << "click outside";
        QTest::newRow("dismissed by the compositor") << "compositor";
        QTest::newRow("Return") << "Return";
        QTest::newRow("a click on an entry") << "click entry";
    }
    void networkListClosesAgainAndAgain()
    {
        QFETCH(QString, way);
        TFilterComboBox *list = networkList();
        const int count = closeCount();
        for (int round = 1; round <= count; ++round) {
            const QString at = QStringLiteral("%1, round %2 of %3: ").arg(way).arg(round).arg(count);
            // The entry the keys or the click choose: the next one, or at the
            // end of the list the one above.
            const int before = list->currentIndex();
            const bool atTheEnd = before + 1 == list->count();
            const int next = atTheEnd ? before - 1 : before + 1;
            QTest::keyClick(list, Qt::Key_F4);
            QWidget *popup = list->view()->window();
            QVERIFY2(QTest::qWaitFor([&] { return onDisplay(popup); }, StepPatienceMs),
                     qPrintable(at + QStringLiteral("the list never came on display")));
            QVERIFY2(answerArriving(popup), qPrintable(at + QStringLiteral("no frame of the list was answered")));
            int chosen = before;
            if (way == QLatin1String("Escape")) {
                QTest::keyClick(list->view(), Qt::Key_Escape);
            } else if (way == QLatin1String("click outside")) {
                QTest::mouseClick(Form2->windowHandle(), Qt::LeftButton, {}, Outside);
            } else if (way == QLatin1String("compositor")) {
                closeFromTheCompositor(popup);
            } else if (way == QLatin1String("Return")) {
                QTest::keyClick(list->view(), atTheEnd ? Qt::Key_Up : Qt::Key_Down);
                QTest::keyClick(list->view(), Qt::Key_Return);
                chosen = next;
            } else {
                const QRect entry = list->view()->visualRect(list->model()->index(next, 0));
                QTest::mouseClick(popup->windowHandle(), Qt::LeftButton, {},
                                  list->view()->viewport()->mapTo(popup, entry.center()));
                chosen = next;
            }
            QVERIFY2(QTest::qWaitFor([&] { return offDisplay(popup); }, StepPatienceMs),
                     qPrintable(at + QStringLiteral("the list stayed on display")));
            QVERIFY2(list->currentIndex() == chosen,
                     qPrintable(at + QStringLiteral("entry %1 chosen, not %2").arg(list->currentIndex()).arg(chosen)));
            QVERIFY2(onDisplay(Form2) && Form2->isEnabled(), qPrintable(at + QStringLiteral("the dial-up window is not in use")));
        }
        qInfo("%d closes of the network list", count);
    }

    void hintClosesAgainAndAgain_data()
    {
        QTest::addColumn<QString>("way");
        QTest::newRow("the pointer leaving") << "leave";
        QTest::newRow("a click on the background") << "click background";
        QTest::newRow("a click on the hint") << "click hint";
    }
    void hintClosesAgainAndAgain()
    {
        QFETCH(QString, way);
        auto *box = part<TCheckBox>(Form2, "CheckBox1");
        const QPoint onBox = box->mapTo(Form2, QPoint(20, 8));
        const bool checked = box->isChecked();
        const int count = closeCount();
        for (int round = 1; round <= count; ++round) {
            const QString at = QStringLiteral("%1, round %2 of %3: ").arg(way).arg(round).arg(count);
            // The pointer comes to rest on the check box; the toolkit asks for
            // its hint then, which the test asks for at once.
            QTest::mouseMove(Form2->windowHandle(), onBox);
            QHelpEvent rest(QEvent::ToolTip, box->mapFrom(Form2, onBox), Form2->mapToGlobal(onBox));
            QCoreApplication::sendEvent(box, &rest);
            QPointer<QWidget> hint = shownHint();
            QVERIFY2(hint, qPrintable(at + QStringLiteral("no hint")));
            QVERIFY2(QTest::qWaitFor([&] { return onDisplay(hint); }, StepPatienceMs),
                     qPrintable(at + QStringLiteral("the hint never came on display")));
            QVERIFY2(answerArriving(hint), qPrintable(at + QStringLiteral("no frame of the hint was answered")));
            if (way == QLatin1String("leave"))
                QTest::mouseMove(Form2->windowHandle(), Background);
            else if (way == QLatin1String("click background"))
                QTest::mouseClick(Form2->windowHandle(), Qt::LeftButton, {}, Background);
            else
                QTest::mouseClick(hint->windowHandle(), Qt::LeftButton, {}, QPoint(4, 4));
            // The toolkit deletes a hint it has hidden. The pointer leaving
            // hides it a while later, by a timer of the toolkit's own; until
            // then it is drawn again and again, so that a frame answer is
            // nearly always on its way when the timer comes.
            QDeadlineTimer patience(StepPatienceMs);
            while (hint && !patience.hasExpired()) {
                if (way == QLatin1String("leave") && hint->isVisible())
                    hint->repaint();
                QCoreApplication::processEvents();
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            }
            QVERIFY2(hint.isNull(), qPrintable(at + QStringLiteral("the hint was never taken away")));
            QVERIFY2(hintWindows() == 0, qPrintable(at + QStringLiteral("%1 hints left").arg(hintWindows())));
            QVERIFY2(box->isChecked() == checked, qPrintable(at + QStringLiteral("the check box changed")));
            QVERIFY2(onDisplay(Form2) && Form2->isEnabled(), qPrintable(at + QStringLiteral("the dial-up window is not in use")));
        }
        qInfo("%d closes of the hint", count);
    }

    void menuClosesAgainAndAgain_data()
    {
        QTest::addColumn<QString>("way");
        QTest::newRow("Escape") << "Escape";
        QTest::newRow("a click outside") << "click outside";
        QTest::newRow("dismissed by the compositor") << "compositor";
        QTest::newRow("Return on an entry") << "Return";
        QTest::newRow("a click on an entry") << "click entry";
    }
    void menuClosesAgainAndAgain()
    {
        QFETCH(QString, way);
        TPopupMenu *popup = menu();
        QAction *notWorking = popup->actions().at(2);  // "Так что это не работает?", which opens Form8
        const bool chooses = way == QLatin1String("Return") || way == QLatin1String("click entry");
        const int count = closeCount();
        for (int round = 1; round <= count; ++round) {
            const QString at = QStringLiteral("%1, round %2 of %3: ").arg(way).arg(round).arg(count);
            // Every other menu opens 10 pixels to the right, so that two
            // right clicks never make a double click.
            QTest::mouseClick(Form2->windowHandle(), Qt::RightButton, {}, Background - QPoint(10 * (round % 2), 0));
            QVERIFY2(QTest::qWaitFor([&] { return onDisplay(popup); }, StepPatienceMs),
                     qPrintable(at + QStringLiteral("the menu never came on display")));
            QVERIFY2(answerArriving(popup), qPrintable(at + QStringLiteral("no frame of the menu was answered")));
            bool admitted = false;
            if (!chooses) {
                if (way == QLatin1String("Escape"))
                    QTest::keyClick(popup, Qt::Key_Escape);
                else if (way == QLatin1String("click outside"))
                    QTest::mouseClick(Form2->windowHandle(), Qt::LeftButton, {}, Outside);
                else
                    closeFromTheCompositor(popup);
            } else {
                Steps steps{
                    {active(Form8), [&] {
                        admitted = true;
                        QTest::keyClick(keyFocus(Form8), Qt::Key_Return);  // "ОК"
                    }},
                };
                if (way == QLatin1String("Return")) {
                    popup->setActiveAction(notWorking);
                    QTest::keyClick(popup, Qt::Key_Return);
                } else {
                    QTest::mouseClick(popup->windowHandle(), Qt::LeftButton, {},
                                      popup->actionGeometry(notWorking).center());
                }
                QVERIFY2(QTest::qWaitFor([&] { return admitted && !Form8->isVisible(); }, StepPatienceMs),
                         qPrintable(at + QStringLiteral("the choice did not open and close Form8")));
            }
            QVERIFY2(QTest::qWaitFor([&] { return offDisplay(popup); }, StepPatienceMs),
                     qPrintable(at + QStringLiteral("the menu stayed on display")));
            QVERIFY2(admitted == chooses, qPrintable(at + QStringLiteral("Form8 opened without a choice")));
            QVERIFY2(onDisplay(Form2) && Form2->isEnabled(), qPrintable(at + QStringLiteral("the dial-up window is not in use")));
            checkOnlyTheDialupWindowLeft();
            if (QTest::currentTestFailed())
                return;
        }
        qInfo("%d closes of the menu", count);
    }

    void errorReportClosesAgainAndAgain_data()
    {
        QTest::addColumn<QString>("way");
        QTest::newRow("Return") << "Return";
        QTest::newRow("Escape") << "Escape";
        QTest::newRow("its close box") << "compositor";
    }
    void errorReportClosesAgainAndAgain()
    {
        QFETCH(QString, way);
        const int count = closeCount();
        for (int round = 1; round <= count; ++round) {
            const QString at = QStringLiteral("%1, round %2 of %3: ").arg(way).arg(round).arg(count);
            QPointer<QMessageBox> report;
            Steps steps{
                {{[&] {
                      report = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
                      return onDisplay(report);
                  }, QStringLiteral("the message box on display")},
                 [&] {
                     QVERIFY2(answerArriving(report), qPrintable(at + QStringLiteral("no frame of the message box was answered")));
                     QWidget *keys = report->focusWidget() ? report->focusWidget() : report.data();
                     if (way == QLatin1String("Return"))
                         QTest::keyClick(keys, Qt::Key_Return);
                     else if (way == QLatin1String("Escape"))
                         QTest::keyClick(keys, Qt::Key_Escape);
                     else
                         closeFromTheCompositor(report);
                 }},
            };
            ShowException(QStringLiteral("Access violation at address 00000000"));
            if (QTest::currentTestFailed())
                QFAIL(qPrintable(at + QStringLiteral("failed")));
            // ShowException's box is gone with its call.
            QVERIFY2(report.isNull(), qPrintable(at + QStringLiteral("the message box outlived its report")));
            QVERIFY2(QApplication::activeModalWidget() == nullptr, qPrintable(at + QStringLiteral("a modal window is left")));
            QVERIFY2(onDisplay(Form2) && Form2->isEnabled(), qPrintable(at + QStringLiteral("the dial-up window is not in use")));
        }
        qInfo("%d closes of the message box", count);
    }

    // The program ends (the dial-up window taken down and every window
    // deleted) while a pop-up of its window is open.
    void popupOpenAtTheEnd_data()
    {
        QTest::addColumn<QString>("popup");
        QTest::newRow("the network list") << "list";
        QTest::newRow("a hint") << "hint";
        QTest::newRow("the menu") << "menu";
    }
    void popupOpenAtTheEnd()
    {
        QFETCH(QString, popup);
        const int count = closeCount();
        for (int round = 1; round <= count; ++round) {
            const QString at = QStringLiteral("%1, round %2 of %3: ").arg(popup).arg(round).arg(count);
            QPointer<QWidget> open;
            if (popup == QLatin1String("list")) {
                QTest::keyClick(networkList(), Qt::Key_F4);
                open = networkList()->view()->window();
            } else if (popup == QLatin1String("hint")) {
                auto *box = part<TCheckBox>(Form2, "CheckBox2");
                QHelpEvent rest(QEvent::ToolTip, QPoint(20, 8), box->mapToGlobal(QPoint(20, 8)));
                QCoreApplication::sendEvent(box, &rest);
                open = shownHint();
            } else {
                QTest::mouseClick(Form2->windowHandle(), Qt::RightButton, {}, Background);
                open = menu();
            }
            QVERIFY2(QTest::qWaitFor([&] { return onDisplay(open); }, StepPatienceMs),
                     qPrintable(at + QStringLiteral("it never came on display")));
            QVERIFY2(answerArriving(open), qPrintable(at + QStringLiteral("no frame of it was answered")));
            QPointer<QWidget> dialup = Form2;
            m_app.reset();
            QVERIFY2(dialup.isNull(), qPrintable(at + QStringLiteral("the dial-up window outlived the program")));
            QVERIFY2(offDisplay(open), qPrintable(at + QStringLiteral("it stayed on display")));
            // What is left, the hint, goes with the events the toolkit has posted.
            QVERIFY2(QTest::qWaitFor([] { return QApplication::topLevelWidgets().isEmpty(); }, StepPatienceMs),
                     qPrintable(at + QStringLiteral("%1 windows left").arg(QApplication::topLevelWidgets().size())));
            m_app = startProgram();
        }
        qInfo("%d ends with the pop-up open", count);
    }

private:
    std::unique_ptr<TApplication> m_app;
};

QTEST_MAIN(PopupsTest)
#include "tst_popups.moc"
