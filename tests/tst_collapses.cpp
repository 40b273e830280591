// The reinstall chain opened and collapsed by its last "Отмена" many times
// in a row, each window closed the moment it is drawn: on a compositor that
// answers every frame, hiding a window must never meet that answer in the
// toolkit, and every window must come back at each opening and go at each
// collapse. ZAKHOD_COLLAPSES sets how many times (50 unless told).

#include "Probes.h"
#include "Steps.h"

#include "shell/components/Components.h"
#include "windows/Unit10.h"
#include "windows/Unit11.h"
#include "windows/Unit2.h"
#include "windows/Unit3.h"
#include "windows/Unit9.h"

#include <QWindow>
#include <QtTest>

using namespace shell;

namespace {

int collapseCount()
{
    bool ok = false;
    const int count = qEnvironmentVariableIntValue("ZAKHOD_COLLAPSES", &ok);
    return ok && count > 0 ? count : 50;
}

// Shown by the program and by the platform (on Wayland: the compositor has
// configured its surface).
bool onDisplay(const TForm *form)
{
    return form->isVisible() && form->windowHandle() && form->windowHandle()->isExposed();
}

// Those of `forms` that the program or the platform still shows.
QString stillShown(const QList<TForm *> &forms)
{
    QStringList names;
    for (const TForm *form : forms)
        if (form->isVisible() || (form->windowHandle() && form->windowHandle()->isExposed()))
            names << form->objectName();
    return names.join(QLatin1Char(' '));
}

} // namespace

class CollapsesTest : public QObject
{
    Q_OBJECT

private slots:
    void init() { m_app = startProgram(); }
    void cleanup() { m_app.reset(); }

    void reinstallChainCollapsesAgainAndAgain()
    {
        const int count = collapseCount();
        const QList<TForm *> chain{Form3, Form9, Form10, Form11};
        for (int round = 1; round <= count; ++round) {
            QString allOpen;
            Steps steps{
                {active(Form3), [&] { QTest::keyClick(keyFocus(Form3), Qt::Key_Return); }},    // "Переустановить"
                {active(Form9), [&] { QTest::keyClick(keyFocus(Form9), Qt::Key_Return); }},    // "Отмена"
                {active(Form10), [&] { QTest::keyClick(keyFocus(Form10), Qt::Key_Return); }},  // "Продолжить"
                {active(Form11), [&] {
                    QStringList missing;
                    for (const TForm *form : QList<TForm *>{Form2, Form3, Form9, Form10, Form11})
                        if (!onDisplay(form))
                            missing << form->objectName();
                    allOpen = missing.isEmpty() ? QStringLiteral("all") : missing.join(QLatin1Char(' '));
                    QTest::mouseClick(part<TButton>(Form11, "Button1"), Qt::LeftButton);  // "Отмена"
                }},
            };
            QTest::mouseClick(part<TButton>(Form2, "Button3"), Qt::LeftButton);  // "Зайти к провайдеру!"
            if (QTest::currentTestFailed())
                QFAIL(qPrintable(QStringLiteral("round %1 of %2 failed").arg(round).arg(count)));
            QVERIFY2(allOpen == QLatin1String("all"),
                     qPrintable(QStringLiteral("round %1: not on display with the chain open: %2").arg(round).arg(allOpen)));
            // The platform hears of a hidden window's end of exposure as an event of its own.
            const bool allGone = QTest::qWaitFor([&] { return stillShown(chain).isEmpty(); }, StepPatienceMs);
            QVERIFY2(allGone,
                     qPrintable(QStringLiteral("round %1: still shown after the collapse: %2").arg(round).arg(stillShown(chain))));
            QVERIFY2(onDisplay(Form2) && Form2->isEnabled(),
                     qPrintable(QStringLiteral("round %1: the dial-up window is not back in use").arg(round)));
            checkOnlyTheDialupWindowLeft();
            if (QTest::currentTestFailed())
                return;
        }
        qInfo("%d collapses", count);
    }

private:
    std::unique_ptr<TApplication> m_app;
};

QTEST_MAIN(CollapsesTest)
#include "tst_collapses.moc"
