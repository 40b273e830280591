// The windows of the context menu: the picture, the author's quiz with its
// verdict, the admission that nothing works; and the window never shown.

#include "Probes.h"
#include "Steps.h"

#include "shell/app/Application.h"
#include "shell/components/Components.h"
#include "windows/Unit1.h"
#include "windows/Unit2.h"
#include "windows/Unit5.h"
#include "windows/Unit6.h"
#include "windows/Unit7.h"
#include "windows/Unit8.h"
#include "windows/WindowSet.h"

#include <QApplication>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QScreen>
#include <QtTest>

#include <memory>

using namespace shell;

namespace {

void rightClick(QWidget *widget, QPoint at)
{
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, widget->mapToGlobal(at));
    QApplication::sendEvent(widget, &event);
}

} // namespace

class MockeryTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { m_app = startProgram(); }

    void cleanup()
    {
        checkOnlyTheDialupWindowLeft();
    }

    void cleanupTestCase() { m_app.reset(); }

    void windowSetInCreationOrder()
    {
        QStringList order;
        for (TForm *form : TApplication::forms())
            order << form->objectName();
        QCOMPARE(order, QStringList({"Form2", "Form3", "Form1", "Form4", "Form5", "Form6", "Form7", "Form8", "Form9",
                                     "Form10", "Form11"}));
        QVERIFY(!Form1->isVisible());
        QCOMPARE(Form1->windowTitle(), QStringLiteral("Скажи мне доступ в инет!"));
        QCOMPARE(Form1->size(), QSize(474, 420));
        QVERIFY(Form1->windowFlags() & Qt::Tool);
        QVERIFY(!Form1->hasCloseBox());
        // Its picture is the old screenshot, centred in a larger frame.
        auto *image = part<TImage>(Form1, "Image1");
        QCOMPARE(image->picture().kind, Picture::Jpeg);
        QCOMPARE(image->picture().image().size(), QSize(336, 334));
        QCOMPARE(image->pictureOffset(), QPoint((457 - 336) / 2, 0));
        QVERIFY(Form1->findChild<TXPManifest *>(QStringLiteral("XPManifest1")));
        QCOMPARE(part<TEdit>(Form1, "Edit2")->echoMode(), QLineEdit::Normal);
    }

    void unseenWindowsExitCloses()
    {
        // Nothing in the program shows it; shown here, its "Выход" hides it.
        Form1->showPlaced();
        QVERIFY(Form1->isVisible());
        QTest::mouseClick(part<TButton>(Form1, "Button1"), Qt::LeftButton);
        QVERIFY(!Form1->isVisible());
        QVERIFY(!TApplication::terminated());
        QTest::mouseClick(part<TButton>(Form1, "Button2"), Qt::LeftButton);  // "ОК" does nothing
        QVERIFY(!TApplication::terminated());
    }

    void pictureWindow()
    {
        QSize size;
        bool leftClickKeptIt = false, keysKeptIt = false;
        QWidget *focus = reinterpret_cast<QWidget *>(1);
        QStringList entries;
        auto *menu = part<TPopupMenu>(Form5, "PopupMenu1");
        Steps steps{
            {active(Form5), [&] {
                size = Form5->size();
                focus = keyFocus(Form5);
                QTest::mouseClick(Form5, Qt::LeftButton, {}, QPoint(200, 300));
                QTest::mouseClick(part<TLabel>(Form5, "Label3"), Qt::LeftButton);
                leftClickKeptIt = Form5->isVisible() && !Form5->closePending();
                for (Qt::Key key : {Qt::Key_Escape, Qt::Key_Return, Qt::Key_Space, Qt::Key_Tab, Qt::Key_A})
                    QTest::keyClick(Form5, key);
                keysKeptIt = Form5->isVisible() && !Form5->closePending();
                rightClick(part<TLabel>(Form5, "Label2"), QPoint(5, 5));
            }},
            {[&] { return menu->isVisible(); }, [&] {
                for (QAction *action : menu->actions())
                    entries << action->text();
                menu->actions().first()->trigger();
                menu->hide();
            }},
        };
        part<TMenuItem>(Form2, "N2")->trigger();
        QVERIFY(Form5->windowFlags() & Qt::FramelessWindowHint);
        QCOMPARE(size, QSize(400, 591));
        QVERIFY(leftClickKeptIt);
        QVERIFY(keysKeptIt);
        QCOMPARE(focus, nullptr);
        QCOMPARE(entries, QStringList{QStringLiteral("б... блин!!!")});
        QCOMPARE(part<TImage>(Form5, "Image1")->geometry(), QRect(0, 0, 404, 595));
    }

    void pictureWindowCentredEveryTime()
    {
        if (onWayland())
            QSKIP("the compositor places windows on Wayland");
        QList<QRect> places;
        for (int round = 0; round < 2; ++round) {
            Steps steps{{shown(Form5), [&] {
                places << Form5->geometry();
                Form5->Close();
            }}};
            part<TMenuItem>(Form2, "N2")->trigger();
        }
        QCOMPARE(places.size(), 2);
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        QCOMPARE(places[0], QRect(QPoint((screen.width() - 400) / 2, std::max(0, (screen.height() - 591) / 2)),
                                  QSize(400, 591)));
        QCOMPARE(places[1], places[0]);  // unchanged, where it was first centred
    }

    void pictureCaptions_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("pixels");
        QTest::addColumn<QColor>("colour");
        QTest::newRow("Label1") << "Label1" << "ЕСЛИ ТЫ ПОВЕРИЛ, ЗАЧИТ" << 24 << QColor(Qt::white);
        QTest::newRow("Label2") << "Label2" << "ТЫ" << 64 << QColor(Qt::red);
        QTest::newRow("Label3") << "Label3" << "ЛАМЕР!!!" << 80 << QColor(Qt::blue);
    }

    void pictureCaptions()
    {
        QFETCH(QString, label);
        QFETCH(QString, text);
        QFETCH(int, pixels);
        QFETCH(QColor, colour);
        auto *caption = Form5->findChild<TLabel *>(label);
        QCOMPARE(caption->text(), text);
        QCOMPARE(caption->font().pixelSize(), pixels);
        QCOMPARE(caption->palette().color(QPalette::WindowText), colour);
        QVERIFY(!caption->autoFillBackground());  // it stands on the picture
        QVERIFY(Form5->rect().contains(caption->geometry()));
    }

    void quiz_data()
    {
        QTest::addColumn<int>("choice");  // 0: none
        QTest::newRow("none") << 0;
        QTest::newRow("File.wav") << 1;
        QTest::newRow("File.not") << 8;
    }

    void quiz()
    {
        QFETCH(int, choice);
        QString verdict;
        QStringList both;
        QWidget *focus = nullptr;
        Steps steps{
            {active(Form6), [&] {
                focus = keyFocus(Form6);
                if (choice)
                    QTest::mouseClick(Form6->findChild<TRadioButton *>(QStringLiteral("RadioButton%1").arg(choice)),
                                      Qt::LeftButton);
                // No close box and Esc does nothing.
                QCloseEvent close;
                QApplication::sendEvent(Form6, &close);
                QTest::keyClick(Form6, Qt::Key_Escape);
                QVERIFY(!Form6->closePending());
                QTest::mouseClick(part<TButton>(Form6, "Button1"), Qt::LeftButton);
            }},
            {active(Form7), [&] {
                verdict = part<TLabel>(Form7, "Label1")->text();
                both = onScreen();
                QCloseEvent close;
                QApplication::sendEvent(Form7, &close);
                QVERIFY(!Form7->closePending());
                QTest::mouseClick(part<TButton>(Form7, "Button1"), Qt::LeftButton);
            }},
        };
        part<TMenuItem>(Form2, "N4")->trigger();
        QCOMPARE(verdict, QStringLiteral("НЕПРАВИЛЬНО!!!"));
        QCOMPARE(both, QStringList({"Form2", "Form6", "Form7"}));
        QCOMPARE(onScreen(), QStringList({"Form2"}));  // one click removed both
        if (choice)
            QVERIFY(Form6->findChild<TRadioButton *>(QStringLiteral("RadioButton%1").arg(choice))->isChecked());
        else
            QCOMPARE(focus, part<TButton>(Form6, "Button1"));
    }

    void quizKeepsTheChoiceAndItsTabStop()
    {
        // An option chosen at one opening is still checked at the next, and
        // it is then the only option Tab reaches.
        auto *checked = part<TRadioButton>(Form6, "RadioButton8");
        Steps choose{
            {active(Form6), [&] {
                QTest::mouseClick(checked, Qt::LeftButton);
                QTest::mouseClick(part<TButton>(Form6, "Button1"), Qt::LeftButton);
            }},
            {active(Form7), [&] { QTest::mouseClick(part<TButton>(Form7, "Button1"), Qt::LeftButton); }},
        };
        part<TMenuItem>(Form2, "N4")->trigger();
        QStringList tabs;
        Steps steps{
            {active(Form6), [&] {
                QVERIFY(checked->isChecked());
                QWidget *w = keyFocus(Form6);
                for (int i = 0; i < 3; ++i) {
                    tabs << w->objectName();
                    QTest::keyClick(w, Qt::Key_Tab);
                    w = keyFocus(Form6);
                }
                // Enter on "OK" opens the verdict at once.
                part<TButton>(Form6, "Button1")->setFocus();
                QTest::keyClick(part<TButton>(Form6, "Button1"), Qt::Key_Return);
            }},
            {active(Form7), [&] { QTest::keyClick(part<TButton>(Form7, "Button1"), Qt::Key_Return); }},
        };
        part<TMenuItem>(Form2, "N4")->trigger();
        // The focus comes back to "OK", which held it last.
        QCOMPARE(tabs, QStringList({"Button1", "RadioButton8", "Button1"}));
    }

    void notWorkingWindowOpensAndClosesAnyNumberOfTimes()
    {
        QStringList seen;
        for (int round = 0; round < 3; ++round) {
            Steps steps{{shown(Form8), [&] {
                seen << Form8->windowTitle() + QLatin1Char('|') + part<TLabel>(Form8, "Label1")->text()
                            + QLatin1Char('|') + part<TLabel>(Form8, "Label2")->text();
                QCOMPARE(Form8->focusWidget(), part<TButton>(Form8, "Button1"));
                if (round % 2)
                    QTest::keyClick(Form8->focusWidget(), Qt::Key_Return);
                else
                    QTest::mouseClick(part<TButton>(Form8, "Button1"), Qt::LeftButton);
            }}};
            part<TMenuItem>(Form2, "N5")->trigger();
            QCOMPARE(onScreen(), QStringList({"Form2"}));
        }
        QCOMPARE(seen, QStringList(3, QStringLiteral("Неумный, да?|ВСЁ ЭТО|НЕ РАБОТАЕТ!!!")));
        QCOMPARE(Form8->size(), QSize(268, 128));
    }

    void labelsFitTheirWindows_data()
    {
        QTest::addColumn<QString>("window");
        for (const char *name : {"Form1", "Form3", "Form5", "Form6", "Form7", "Form8", "Form9", "Form10", "Form11"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }

    void labelsFitTheirWindows()
    {
        QFETCH(QString, window);
        TForm *form = nullptr;
        for (TForm *f : TApplication::forms())
            if (f->objectName() == window)
                form = f;
        QVERIFY(form);
        const QList<TLabel *> labels = form->findChildren<TLabel *>();
        for (TLabel *a : labels) {
            QVERIFY2(form->rect().contains(a->geometry()), qPrintable(a->objectName() + QStringLiteral(" runs past the edge")));
            for (TLabel *b : labels)
                if (a != b)
                    QVERIFY2(!a->geometry().intersects(b->geometry()),
                             qPrintable(a->objectName() + QStringLiteral(" overlaps ") + b->objectName()));
        }
    }

private:
    std::unique_ptr<TApplication> m_app;
};

QTEST_MAIN(MockeryTest)
#include "tst_mockery.moc"
