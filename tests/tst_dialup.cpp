// The dial-up window as a user meets it: its start-up state, the status
// buttons, the menu (by a right click, the keys or a finger held still), the
// hints, its layout and what a screen reader reads.

#include "Fixture.h"
#include "Probes.h"
#include "Steps.h"

#include "shell/app/Application.h"
#include "shell/components/Components.h"
#include "shell/input/LongPress.h"
#include "windows/Unit2.h"
#include "windows/Unit3.h"
#include "windows/Unit5.h"
#include "windows/Unit8.h"
#include "windows/WindowSet.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QMenu>
#include <QScreen>
#include <QStyleHints>
#include <QToolTip>
#include <QtTest>

#include <memory>
#include <optional>

using namespace shell;

namespace {

template<class T>
T *part(const char *name)
{
    T *found = Form2->findChild<T *>(QString::fromLatin1(name));
    if (!found)
        qFatal("no %s in the dial-up window", name);
    return found;
}

QStringList shownStatus()
{
    QStringList shown;
    for (const char *name : {"Label7", "Label8", "Label9"})
        if (part<TLabel>(name)->isVisible())
            shown << part<TLabel>(name)->text();
    return shown;
}

QAccessibleInterface *childNamed(QAccessibleInterface *parent, const QString &name)
{
    for (int i = 0; i < parent->childCount(); ++i)
        if (QAccessibleInterface *child = parent->child(i); child && child->text(QAccessible::Name) == name)
            return child;
    return nullptr;
}

// What presses the screen: a finger on a touch screen, of which the toolkit
// makes a mouse; a finger in the web page, which the page's platform gives
// the window as the mouse's left button, synthesized by the system; or a
// mouse.
enum class Pointer { Touch, Page, Mouse };

// What a finger does once down: held still, held on the second press of a
// double tap, held trembling as far as it may without starting a drag, slid
// just past that, or lifted at once (a tap).
enum class Motion { Still, AfterATap, Trembling, SlidAway, Lifted };

// The two kinds of finger, as the rows of a test's table.
void fingerRows()
{
    QTest::addColumn<Pointer>("pointer");
    QTest::newRow("touch") << Pointer::Touch;
    QTest::newRow("web page") << Pointer::Page;
}

class Finger
{
public:
    explicit Finger(Pointer pointer) : m_pointer(pointer) {}

    void press(QWindow *window, QPoint at)
    {
        m_window = window;
        m_at = at;
        switch (m_pointer) {
        case Pointer::Touch:
            QTest::touchEvent(window, touchScreen()).press(0, at);
            break;
        case Pointer::Page:
            send(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton);
            break;
        case Pointer::Mouse:
            QTest::mousePress(window, Qt::LeftButton, {}, at);
            break;
        }
    }

    // Still down, to a point of the screen.
    void slideTo(QPoint global)
    {
        m_at = m_window->mapFromGlobal(global);
        switch (m_pointer) {
        case Pointer::Touch:
            QTest::touchEvent(m_window, touchScreen()).move(0, m_at);
            break;
        case Pointer::Page:
            send(QEvent::MouseMove, Qt::NoButton, Qt::LeftButton);
            break;
        case Pointer::Mouse:
            QTest::mouseMove(m_window, m_at);
            break;
        }
    }

    void lift()
    {
        switch (m_pointer) {
        case Pointer::Touch:
            QTest::touchEvent(m_window, touchScreen()).release(0, m_at);
            break;
        case Pointer::Page:
            send(QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton);
            break;
        case Pointer::Mouse:
            QTest::mouseRelease(m_window, Qt::LeftButton, {}, m_at);
            break;
        }
    }

    void tap(QWindow *window, QPoint at)
    {
        press(window, at);
        lift();
    }

private:
    static QPointingDevice *touchScreen()
    {
        static QPointingDevice *device = QTest::createTouchDevice();
        return device;
    }

    void send(QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons buttons)
    {
        QMouseEvent event(type, m_at, m_at, m_window->mapToGlobal(QPointF(m_at)), button, buttons, Qt::NoModifier,
                          Qt::MouseEventSynthesizedBySystem);
        QCoreApplication::sendEvent(m_window, &event);
    }

    Pointer m_pointer;
    QWindow *m_window = nullptr;
    QPoint m_at;  // in m_window
};

QAction *entryNamed(QMenu *menu, const QString &text)
{
    for (QAction *action : menu->actions())
        if (action->text().section(QLatin1Char('\t'), 0, 0).remove(QLatin1Char('&')) == text)
            return action;
    return nullptr;
}

const QString Title = QStringLiteral("Заход к провайдеру в сети");
const QString Adsl1 = QStringLiteral("Ошибка! Проверте действительно ли ваш модем имеет");
const QString Adsl2 = QStringLiteral("интерфейс типа 'TCP/IP - ADSL'");
const QString Line = QStringLiteral("Не удалось начать вызов из-за неполадок на линии...");

} // namespace

Q_DECLARE_METATYPE(Pointer)
Q_DECLARE_METATYPE(Motion)

class DialupTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        m_app = std::make_unique<TApplication>();
        m_app->Initialize();
        m_app->Title = Title;
        createWindows(*m_app);
        Form2->showPlaced();
        QVERIFY(QTest::qWaitForWindowExposed(Form2));
    }

    void cleanup()
    {
        // A menu left open would take the next test's input: it is closed,
        // and the test that left it fails.
        QByteArray popup;
        if (QWidget *open = QApplication::activePopupWidget()) {
            popup = open->metaObject()->className();
            open->close();
        }
        QVERIFY2(popup.isEmpty(), popup.constData());
        checkOnlyTheDialupWindowLeft();
    }

    void cleanupTestCase()
    {
        m_app.reset();
        QVERIFY(!Form2);
    }

    void startsAsDescribed()
    {
        QCOMPARE(Form2->windowTitle(), Title + QStringLiteral("..."));
        QCOMPARE(Form2->size(), QSize(325, 295));
        QCOMPARE(Form2->minimumSize(), Form2->maximumSize());
        QCOMPARE(TApplication::mainForm(), Form2);
        auto *list = part<TFilterComboBox>("FilterComboBox1");
        QStringList entries;
        for (int i = 0; i < list->count(); ++i)
            entries << list->itemText(i);
        QCOMPARE(entries, QStringList({QStringLiteral("Выбери из: .net ,www ,http:// ,LAN"), QStringLiteral(".net "),
                                       QStringLiteral("www"), QStringLiteral("http://"), QStringLiteral("LAN")}));
        QCOMPARE(list->currentIndex(), 0);
        QVERIFY(!list->isEditable());
        QVERIFY(part<TEdit>("Edit1")->text().isEmpty());
        QVERIFY(part<TEdit>("Edit2")->text().isEmpty());
        QCOMPARE(part<TEdit>("Edit1")->echoMode(), QLineEdit::Normal);
        QVERIFY(!part<TCheckBox>("CheckBox1")->isChecked());
        QVERIFY(part<TCheckBox>("CheckBox2")->isChecked());
        QVERIFY(shownStatus().isEmpty());
        QTRY_COMPARE(keyFocus(Form2), list);
        // Tab walks the controls in their order and comes back round.
        QStringList order;
        for (int i = 0; i < 9; ++i) {
            order << keyFocus(Form2)->objectName();
            QTest::keyClick(keyFocus(Form2), Qt::Key_Tab);
        }
        QCOMPARE(order, QStringList({"FilterComboBox1", "Edit1", "Edit2", "CheckBox1", "CheckBox2", "Button1",
                                     "Button2", "Button3", "FilterComboBox1"}));
    }

    void statusButtons_data()
    {
        QTest::addColumn<QStringList>("presses");
        QTest::addColumn<QStringList>("status");
        QTest::newRow("ADSL") << QStringList{"Button2"} << QStringList{Adsl1, Adsl2};
        QTest::newRow("ADSL twice") << QStringList{"Button2", "Button2"} << QStringList{Adsl1, Adsl2};
        QTest::newRow("provider") << QStringList{"Button3"} << QStringList{Line};
        QTest::newRow("ADSL then provider") << QStringList{"Button2", "Button3"} << QStringList{Line};
        QTest::newRow("provider then ADSL") << QStringList{"Button3", "Button2"} << QStringList{Adsl1, Adsl2};
    }

    void statusButtons()
    {
        QFETCH(QStringList, presses);
        QFETCH(QStringList, status);
        for (const QString &name : presses) {
            auto *button = part<TButton>(name.toLatin1().constData());
            if (name != QLatin1String("Button3")) {
                QTest::mouseClick(button, Qt::LeftButton);
                continue;
            }
            // "Зайти к провайдеру!" sets its line, then opens "Fatal Error!" over the window.
            QStringList whileOpen;
            Steps close{{shown(Form3), [&] {
                whileOpen = shownStatus();
                QVERIFY(Form3->isModal() && !Form2->isEnabled());
                Form3->Close();
            }}};
            QTest::mouseClick(button, Qt::LeftButton);
            QCOMPARE(whileOpen, QStringList{Line});
        }
        QCOMPARE(shownStatus(), status);
        QVERIFY(Form2->isEnabled());
    }

    void menuOpensOverBoundComponents_data()
    {
        QTest::addColumn<QString>("component");
        for (const char *name : {"Label1", "Label5", "Image1", "Image2", "CheckBox1", "CheckBox2", ""})
            QTest::newRow(*name ? name : "background") << QString::fromLatin1(name);
    }

    void menuOpensOverBoundComponents()
    {
        QFETCH(QString, component);
        QWidget *target = component.isEmpty() ? static_cast<QWidget *>(Form2) : Form2->findChild<QWidget *>(component);
        QVERIFY(target);
        const QPoint at = component.isEmpty() ? QPoint(310, 140) : QPoint(3, 3);
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, target->mapToGlobal(at));
        QApplication::sendEvent(target, &event);
        auto *menu = part<TPopupMenu>("PopupMenu1");
        QTRY_VERIFY(menu->isVisible());
        QStringList entries;
        for (QAction *action : menu->actions())
            entries << (action->isSeparator() ? QStringLiteral("-") : action->text());
        QCOMPARE(entries, QStringList({QStringLiteral("Если ты поверил..."), QStringLiteral("Кто придумал эту хрень?!"),
                                       QStringLiteral("Так что это не работает?"), QStringLiteral("-"),
                                       QStringLiteral("Выход")}));
        menu->hide();
    }

    void hints()
    {
        const QString a = part<TCheckBox>("CheckBox1")->hint();
        QVERIFY(a.startsWith(QStringLiteral("Опция позволяющая создавать специальную страницу Интернет с отчетами о "
                                            "работе вашего ПК. Данная страница будет автоматически сгенерированна и "
                                            "проиндексированна системой ")));
        const QString tail = QStringLiteral("/userpage.php#name=YOURPCNAME&login=YOURLOGIN?id=value");
        QVERIFY(a.contains(QStringLiteral(". Для просмотра вашей страницы воспользуйтесь ссылкой - ")));
        QVERIFY(a.contains(tail));
        QCOMPARE(a.size() - a.indexOf(tail) - tail.size(), 36);
        QVERIFY(a.at(a.indexOf(tail) + tail.size()) == QLatin1Char('%'));
        QCOMPARE(part<TCheckBox>("CheckBox2")->hint(),
                 QStringLiteral("Автоматическое включение антивирусной защиты путём запуска динамических библиотек "
                                "Windows для дальнейше очистки кэша от системных файлов поврежденных в следствии "
                                "загрузки отчетов 'cookies' в системные разделы оперативной памяти на вашем ПК. Во "
                                "избежания преждевремменной деинсталляции операционной системы советуем перезагрузить "
                                "ваш ПК в режиме MS-DOS для удаления системных фалов поврежденных или пораженных "
                                "вирусами. Для запуска режима MS-DOS воспользуйтесь BOOT загрузкой"));
        // The button has no hint: a rest over it shows no tooltip.
        QVERIFY(part<TButton>("Button1")->toolTip().isEmpty());
    }

    void noHintBeneathAModalWindow()
    {
        // A hint showing goes when a modal window opens, and the pointer
        // resting on the check box beneath it brings none back.
        auto *box = part<TCheckBox>("CheckBox1");
        const QPoint at = box->mapTo(Form2, QPoint(20, 8));
        QTest::mouseMove(Form2->windowHandle(), QPoint(300, 140));
        QTest::mouseMove(Form2->windowHandle(), at);
        QTRY_VERIFY_WITH_TIMEOUT(QToolTip::isVisible(), 3000);
        bool shownBeneath = true;
        qint64 goneAfter = -1;
        QElapsedTimer opened, rested;
        Steps steps{
            {shown(Form8), [&] { opened.start(); }},
            {[&] { return !QToolTip::isVisible() || opened.elapsed() > 2000; }, [&] {
                goneAfter = opened.elapsed();
                QTest::mouseMove(Form2->windowHandle(), at + QPoint(10, 0));
                rested.start();
            }},
            {[&] { return rested.isValid() && rested.elapsed() > 1200; }, [&] {
                shownBeneath = QToolTip::isVisible();
                Form8->Close();
            }},
        };
        part<TMenuItem>("N5")->trigger();  // "Так что это не работает?"
        QVERIFY2(goneAfter >= 0 && goneAfter < 500, qPrintable(QString::number(goneAfter)));
        QVERIFY(!shownBeneath);
    }

    void fieldMenuSpeaksRussian()
    {
        // A right click on a field opens the toolkit's own edit menu, in the
        // program's language.
        auto *field = part<TEdit>("Edit1");
        QStringList texts;
        Steps steps{{[] { return QApplication::activePopupWidget() != nullptr; }, [&texts] {
                         QWidget *popup = QApplication::activePopupWidget();
                         for (QAction *action : popup->actions())
                             if (!action->isSeparator())
                                 texts << action->text().section(QLatin1Char('\t'), 0, 0).remove(QLatin1Char('&'));
                         popup->close();
                     }}};
        const QPoint at = field->mapTo(Form2, QPoint(10, 5));
        QTest::mouseClick(Form2->windowHandle(), Qt::RightButton, {}, at);
        QTRY_VERIFY(!texts.isEmpty());
        for (const QString &entry : {QStringLiteral("Отменить действие"), QStringLiteral("Вырезать"), QStringLiteral("Копировать"),
                                     QStringLiteral("Вставить"), QStringLiteral("Удалить"), QStringLiteral("Выделить всё")})
            QVERIFY2(texts.contains(entry), qPrintable(entry + QStringLiteral(" not in ") + texts.join(QLatin1Char('|'))));
        QTRY_VERIFY(!QApplication::activePopupWidget());
    }

    void clickRightAfterAModalWindowCloses_data()
    {
        QTest::addColumn<QString>("at");
        QTest::addColumn<bool>("whereItWas");
        QTest::addColumn<bool>("right");
        QTest::newRow("right-click beside it") << "background" << false << true;
        QTest::newRow("right-click where it was") << "background" << true << true;
        QTest::newRow("left click where it was") << "Button2" << true << false;
    }

    void clickRightAfterAModalWindowCloses()
    {
        // Enter closes "Неумный, да?", and a click follows at once, before
        // the window's loop has seen its close mark: the display server sent
        // it to the dial-up window, still disabled then, or to the closing
        // window where it lay over the dial-up window. Either way the click
        // waits and takes effect on the dial-up window.
        if (onWayland())
            QSKIP("no screen positions on Wayland");
        QFETCH(QString, at);
        QFETCH(bool, whereItWas);
        QFETCH(bool, right);
        Steps close{{active(Form3), [] { Form3->Close(); }}};
        part<TButton>("Button3")->click();  // "Зайти к провайдеру!" writes one status line...
        auto *menu = part<TPopupMenu>("PopupMenu1");
        bool clickedWhileClosing = false;
        bool pointFound = false;
        Steps steps{{active(Form8), [&] {
            // ...and a point of the dial-up window that the closing window
            // covers, or one beside it.
            QPoint point = at == QLatin1String("Button2") ? part<TButton>("Button2")->geometry().center() : QPoint(240, 30);
            const QRect covered(Form2->mapFromGlobal(Form8->geometry().topLeft()), Form8->size());
            if (whereItWas && at == QLatin1String("background")) {
                for (int y = covered.top(); y < covered.bottom() && !pointFound; ++y)
                    for (int x = covered.left(); x < covered.right() && !pointFound; ++x)
                        if (Form2->rect().contains(QPoint(x, y)) && !Form2->childAt(QPoint(x, y)))
                            point = QPoint(x, y), pointFound = true;
            } else {
                pointFound = covered.contains(point) == whereItWas;
            }
            if (!pointFound) {
                Form8->Close();
                return;
            }
            const QPoint global = Form2->mapToGlobal(point);
            QTest::keyClick(Form8->windowHandle(), Qt::Key_Return);  // "ОК"
            clickedWhileClosing = Form8->closePending();
            QWindow *sentTo = whereItWas ? Form8->windowHandle() : Form2->windowHandle();
            QTest::mouseClick(sentTo, right ? Qt::RightButton : Qt::LeftButton, {}, sentTo->mapFromGlobal(global));
        }}};
        part<TMenuItem>("N5")->trigger();
        QVERIFY(pointFound);
        QVERIFY(clickedWhileClosing);
        if (right) {
            QTRY_VERIFY(menu->isVisible());
            menu->hide();
        } else {
            QTRY_COMPARE(shownStatus(), QStringList({Adsl1, Adsl2}));
        }
    }

    void menuKeysOpenTheMenuAtTheFocus_data()
    {
        QTest::addColumn<QString>("focus");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("fieldMenu");
        QTest::newRow("menu key on a button") << "Button3" << int(Qt::Key_Menu) << int(Qt::NoModifier) << false;
        QTest::newRow("Shift+F10 on the list") << "FilterComboBox1" << int(Qt::Key_F10) << int(Qt::ShiftModifier) << false;
        QTest::newRow("menu key on a check box") << "CheckBox1" << int(Qt::Key_Menu) << int(Qt::NoModifier) << false;
        QTest::newRow("Shift+F10 in a field") << "Edit1" << int(Qt::Key_F10) << int(Qt::ShiftModifier) << true;
        QTest::newRow("menu key in a field") << "Edit2" << int(Qt::Key_Menu) << int(Qt::NoModifier) << true;
    }

    void menuKeysOpenTheMenuAtTheFocus()
    {
        QFETCH(QString, focus);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(bool, fieldMenu);
        auto *focused = Form2->findChild<QWidget *>(focus);
        QVERIFY(focused);
        auto *menu = part<TPopupMenu>("PopupMenu1");
        // Beneath a modal window the keys open nothing.
        bool openedBeneath = true;
        Steps steps{{shown(Form8), [&] {
            QTest::keyClick(focused, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
            openedBeneath = QApplication::activePopupWidget() != nullptr;
            Form8->Close();
        }}};
        focused->setFocus();
        part<TMenuItem>("N5")->trigger();
        QVERIFY(!openedBeneath);

        focused->setFocus();
        QTest::keyClick(focused, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QTRY_VERIFY(QApplication::activePopupWidget());
        QWidget *popup = QApplication::activePopupWidget();
        QCOMPARE(popup == menu, !fieldMenu);
        if (!fieldMenu)
            QCOMPARE(menu->pos(), focused->mapToGlobal(focused->rect().center()));
        else
            QVERIFY(popup->actions().size() > 3);  // the field's own edit menu
        popup->close();
        QTRY_VERIFY(!QApplication::activePopupWidget());
    }

    void labelsFitAndDoNotOverlap()
    {
        // Measured widths of the texts in the window's face; the face must
        // not make them wider, or labels that share a line collide.
        const QList<QPair<const char *, int>> widths = {
            {"Label1", 207}, {"Label2", 218}, {"Label3", 179}, {"Label4", 68}, {"Label5", 32},
            {"Label6", 69},  {"Label7", 274}, {"Label8", 283}, {"Label9", 161}};
        for (const auto &[name, width] : widths) {
            auto *label = part<TLabel>(name);
            QVERIFY2(qAbs(label->width() - width) <= 3, qPrintable(QStringLiteral("%1 is %2 wide").arg(name).arg(label->width())));
            QCOMPARE(label->height(), 13);
            QVERIFY2(Form2->rect().contains(label->geometry()), name);
        }
        // Labels that can be on screen together.
        const QList<QStringList> together = {{"Label1", "Label2", "Label3", "Label4", "Label5", "Label6", "Label7"},
                                             {"Label1", "Label2", "Label3", "Label4", "Label5", "Label6", "Label8", "Label9"}};
        for (const QStringList &group : together)
            for (int i = 0; i < group.size(); ++i)
                for (int j = i + 1; j < group.size(); ++j) {
                    const QRect a = Form2->findChild<TLabel *>(group[i])->geometry();
                    const QRect b = Form2->findChild<TLabel *>(group[j])->geometry();
                    QVERIFY2(!a.intersects(b), qPrintable(group[i] + QStringLiteral(" overlaps ") + group[j]));
                }
    }

    void networkListDropsDownBelowTheField_data()
    {
        QTest::addColumn<bool>("roomBelow");
        QTest::newRow("room below") << true;
        QTest::newRow("no room below") << false;
    }

    void networkListDropsDownBelowTheField()
    {
        if (onWayland())
            QSKIP("the compositor places pop-ups on Wayland");
        QFETCH(bool, roomBelow);
        const QPoint home = Form2->pos();
        const QRect screen = Form2->screen()->availableGeometry();
        auto *list = part<TFilterComboBox>("FilterComboBox1");
        if (!roomBelow)  // the field a few pixels above the bottom of the screen
            Form2->move(home.x(), screen.bottom() - 4 - list->mapTo(Form2, QPoint(0, list->height())).y());
        const QRect field(list->mapToGlobal(QPoint(0, 0)), list->size());
        list->showPopup();
        QWidget *popup = list->view()->window();
        QTRY_VERIFY(popup->isVisible());
        const QRect dropped = popup->frameGeometry();
        list->hidePopup();
        Form2->move(home);
        QCOMPARE(dropped.left(), field.left());
        QVERIFY2(dropped.height() >= 5 * 13, qPrintable(QString::number(dropped.height())));
        if (roomBelow)
            QCOMPARE(dropped.top(), field.bottom() + 1);
        else
            QCOMPARE(dropped.bottom() + 1, field.top());
    }

    void statusAreaIsFramedByOneLoweredLine()
    {
        // One line on each side: the shadow colour along the top and the left,
        // the highlight colour along the bottom and the right, and the face
        // right inside it.
        auto *bevel = part<TBevel>("Bevel1");
        QCOMPARE(bevel->geometry(), QRect(8, 224, 313, 65));
        const QImage frame = bevel->grab().toImage();
        const QRgb shadow = bevel->palette().color(QPalette::Dark).rgb();
        const QRgb highlight = bevel->palette().color(QPalette::Light).rgb();
        const QRgb face = Form2->palette().color(QPalette::Window).rgb();
        QVERIFY(shadow != highlight && shadow != face && highlight != face);
        const int w = frame.width(), h = frame.height();
        for (int x = 1; x < w - 1; ++x) {
            QCOMPARE(frame.pixel(x, 0), shadow);
            QCOMPARE(frame.pixel(x, h - 1), highlight);
        }
        for (int y = 1; y < h - 1; ++y) {
            QCOMPARE(frame.pixel(0, y), shadow);
            QCOMPARE(frame.pixel(w - 1, y), highlight);
        }
        for (int x = 2; x < w - 2; ++x) {
            QCOMPARE(frame.pixel(x, 1), face);
            QCOMPARE(frame.pixel(x, h - 2), face);
        }
        for (int y = 2; y < h - 2; ++y) {
            QCOMPARE(frame.pixel(1, y), face);
            QCOMPARE(frame.pixel(w - 2, y), face);
        }
    }

    void readsAsADialogToAScreenReader()
    {
        QAccessibleInterface *window = QAccessible::queryAccessibleInterface(Form2);
        QVERIFY(window);
        QCOMPARE(window->role(), QAccessible::Dialog);
        QCOMPARE(window->text(QAccessible::Name), Title + QStringLiteral("..."));
        QAccessibleInterface *label = childNamed(window, QStringLiteral("Выбери сеть:"));
        QVERIFY(label);
        QCOMPARE(label->role(), QAccessible::StaticText);
        QAccessibleInterface *box = childNamed(window, QStringLiteral("Не закачивать вирусы!"));
        QVERIFY(box);
        QCOMPARE(box->role(), QAccessible::CheckBox);
        QVERIFY(box->state().checked);
        QVERIFY(box->text(QAccessible::Description).startsWith(QStringLiteral("Автоматическое включение")));
        QAccessibleInterface *button = childNamed(window, QStringLiteral("Зайти к провайдеру!"));
        QVERIFY(button);
        QCOMPARE(button->role(), QAccessible::Button);
        QAccessibleInterface *list = QAccessible::queryAccessibleInterface(part<TFilterComboBox>("FilterComboBox1"));
        QCOMPARE(list->role(), QAccessible::ComboBox);
        QCOMPARE(list->text(QAccessible::Value), QStringLiteral("Выбери из: .net ,www ,http:// ,LAN"));
        QCOMPARE(QAccessible::queryAccessibleInterface(part<TImage>("Image1"))->role(), QAccessible::Graphic);

        // Beneath a modal window the whole window reads as disabled.
        Fixture *modal = nullptr;
        modal = new Fixture(QStringLiteral("TMODAL"),
                            QStringLiteral("object Modal: TModal\n  ClientWidth = 50\n  ClientHeight = 50\nend\n"));
        m_app->adopt(modal);
        bool disabled = false;
        Steps steps{[&] {
            disabled = window->state().disabled && box->state().disabled;
            modal->Close();
        }};
        modal->ShowModal();
        QVERIFY(disabled);
        QVERIFY(!window->state().disabled);
    }

    void readingOrder()
    {
        using Mode = TForm::BiDiMode;
        QVERIFY(TForm::readsRightToLeft(Mode::RightToLeftNoAlign, QLocale(QLocale::Arabic)));
        QVERIFY(TForm::readsRightToLeft(Mode::RightToLeftNoAlign, QLocale(QLocale::Hebrew)));
        QVERIFY(!TForm::readsRightToLeft(Mode::RightToLeftNoAlign, QLocale(QLocale::Russian)));
        QVERIFY(!TForm::readsRightToLeft(Mode::LeftToRight, QLocale(QLocale::Arabic)));
        QCOMPARE(Form2->layoutDirection(), Qt::LeftToRight);  // the tests run in a left-to-right locale
    }

    void readsRightToLeftWithoutMirroring()
    {
        // In a right-to-left locale the window's texts read right to left;
        // nothing is mirrored. Each component draws exactly as the same kind
        // of component in a left-to-right window showing its text in the
        // order a right-to-left reading puts it: the neutral characters at
        // either end of a line of Cyrillic or Latin words move to the other
        // end.
        if (QLocale::system().textDirection() != Qt::RightToLeft) {
            // Run for the locale, the test must not pass by checking nothing.
            if (qEnvironmentVariableIsSet("ZAKHOD_RIGHT_TO_LEFT_LOCALE"))
                QFAIL(qPrintable(QStringLiteral("the locale %1 (LC_ALL=%2) does not read right to left")
                                     .arg(QLocale::system().name(), qEnvironmentVariable("LC_ALL"))));
            QSKIP("for a right-to-left locale: the test tst_dialup_right_to_left");
        }
        QCOMPARE(Form2->layoutDirection(), Qt::LeftToRight);
        QVERIFY(Form2->windowTitle().endsWith(Title + QStringLiteral("...")));
        const QList<QPair<QString, QString>> seen = {
            {"Label5", ": Login"},
            {"Label6", ": Адрес сайта"},
            {"CheckBox1", "Создать свой сайт в интернете"},
            {"CheckBox2", "!Не закачивать вирусы"},
            {"Button3", "!Зайти к провайдеру"},
            {"FilterComboBox1", "Выбери из: .net ,www ,http:// ,LAN|| net.||www||//:http||LAN|"},
        };
        QString components;
        for (const auto &[name, text] : seen) {
            auto *original = Form2->findChild<QWidget *>(name);
            QVERIFY(original);
            const QString kind = QString::fromLatin1(original->metaObject()->className()).mid(7);
            components += QStringLiteral("  object %1: %2\n    Left = %3\n    Top = %4\n    Width = %5\n    Height = %6\n"
                                         "    %7 = \"%8\"\n  end\n")
                              .arg(name, kind).arg(original->x()).arg(original->y()).arg(original->width())
                              .arg(original->height())
                              .arg(kind == QLatin1String("TFilterComboBox") ? "Filter" : "Caption", text);
        }
        Fixture reference(QStringLiteral("TREFERENCE"),
                          QStringLiteral("object Reference: TReference\n  ClientWidth = 325\n  ClientHeight = 295\n%1end\n")
                              .arg(components));
        QVERIFY(!reference.readsRightToLeftText());
        for (const char *name : {"CheckBox1", "CheckBox2"})
            reference.findChild<TCheckBox *>(QLatin1String(name))->setChecked(part<TCheckBox>(name)->isChecked());
        if (QWidget *focused = Form2->focusWidget())
            focused->clearFocus();
        for (const auto &[name, text] : seen) {
            const QImage drawn = Form2->findChild<QWidget *>(name)->grab().toImage();
            const QImage expected = reference.findChild<QWidget *>(name)->grab().toImage();
            QVERIFY2(drawn == expected, qPrintable(name));
        }

        // The drop-down's entries read right to left and stay on the left.
        auto *list = part<TFilterComboBox>("FilterComboBox1");
        auto *referenceList = reference.findChild<TFilterComboBox *>(QStringLiteral("FilterComboBox1"));
        reference.showPlaced();
        QVERIFY(QTest::qWaitForWindowExposed(&reference));
        QImage entries[2];
        int i = 0;
        for (TFilterComboBox *combo : {list, referenceList}) {
            combo->showPopup();
            QTRY_VERIFY(combo->view()->isVisible());
            entries[i++] = combo->view()->viewport()->grab().toImage();
            combo->hidePopup();
        }
        reference.hide();
        QVERIFY(entries[0] == entries[1]);
    }

    void longPressAsksForTheMenu_data()
    {
        QTest::addColumn<QString>("component");  // empty: the window's background
        QTest::addColumn<Pointer>("pointer");
        QTest::addColumn<Motion>("motion");
        QTest::addColumn<bool>("fieldMenu");  // the field's own edit menu, else the window's
        QTest::newRow("background, touch") << "" << Pointer::Touch << Motion::Still << false;
        QTest::newRow("background, web page") << "" << Pointer::Page << Motion::Still << false;
        QTest::newRow("background, trembling") << "" << Pointer::Touch << Motion::Trembling << false;
        QTest::newRow("label, touch") << "Label5" << Pointer::Touch << Motion::Still << false;
        QTest::newRow("check box, touch") << "CheckBox1" << Pointer::Touch << Motion::Still << false;
        QTest::newRow("check box, double tap") << "CheckBox1" << Pointer::Touch << Motion::AfterATap << false;
        QTest::newRow("login field, touch") << "Edit1" << Pointer::Touch << Motion::Still << true;
        QTest::newRow("login field, web page") << "Edit1" << Pointer::Page << Motion::Still << true;
    }

    void longPressAsksForTheMenu()
    {
        // A finger held still opens the menu a right click opens there, and
        // a tap then chooses an entry of it.
        QFETCH(QString, component);
        QFETCH(Pointer, pointer);
        QFETCH(Motion, motion);
        QFETCH(bool, fieldMenu);
        QWidget *target = component.isEmpty() ? static_cast<QWidget *>(Form2) : Form2->findChild<QWidget *>(component);
        QVERIFY(target);
        auto *field = part<TEdit>("Edit1");
        field->setText(QStringLiteral("ламер"));
        field->deselect();
        auto *button = qobject_cast<QAbstractButton *>(target);
        const QPoint at = component.isEmpty() ? QPoint(310, 140) : target->mapTo(Form2, QPoint(5, 5));
        const bool before = button && button->isChecked();
        Finger finger(pointer);
        if (motion == Motion::AfterATap)
            finger.tap(Form2->windowHandle(), at);
        const bool checked = button && button->isChecked();
        finger.press(Form2->windowHandle(), at);
        if (motion == Motion::Trembling)
            finger.slideTo(Form2->mapToGlobal(at) + QPoint(QGuiApplication::styleHints()->startDragDistance(), 0));
        QTRY_VERIFY(QApplication::activePopupWidget());
        const QPointer<QMenu> menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        QVERIFY(menu);
        QCOMPARE(menu == part<TPopupMenu>("PopupMenu1"), !fieldMenu);
        QCOMPARE(menu->pos(), Form2->mapToGlobal(at));
        // A check box pressed is up again, and was not clicked.
        if (button) {
            QVERIFY(!button->isDown());
            QCOMPARE(button->isChecked(), checked);
        }

        // The finger slides onto an entry and lifts there: the menu takes
        // none of it as a choice.
        QAction *entry = entryNamed(menu, fieldMenu ? QStringLiteral("Выделить всё") : QStringLiteral("Так что это не работает?"));
        QVERIFY(entry);
        const QPoint onEntry = menu->actionGeometry(entry).center();
        finger.slideTo(menu->mapToGlobal(onEntry));
        finger.lift();
        QVERIFY(menu && menu->isVisible());

        // A tap on the entry chooses it.
        bool opened = false;
        std::optional<Steps> close;
        if (!fieldMenu)
            close.emplace(std::initializer_list<Step>{{shown(Form8), [&] {
                opened = true;
                Form8->Close();
            }}});
        finger.tap(menu->windowHandle(), onEntry);
        if (fieldMenu)
            QCOMPARE(field->selectedText(), field->text());
        else
            QVERIFY(opened);
        QTRY_VERIFY(!QApplication::activePopupWidget());
        if (button)
            button->setChecked(before);
        field->clear();
    }

    void longPressOnThePictureAsksForItsMenu_data()
    {
        fingerRows();
    }

    void longPressOnThePictureAsksForItsMenu()
    {
        // The picture window's only way out is its menu.
        QFETCH(Pointer, pointer);
        auto *menu = Form5->findChild<TPopupMenu *>(QStringLiteral("PopupMenu1"));
        QVERIFY(menu);
        Finger finger(pointer);
        bool chosen = false;
        Steps steps{
            {active(Form5), [&] { finger.press(Form5->windowHandle(), QPoint(200, 300)); }},
            {Condition([&] { return QApplication::activePopupWidget() == menu; }, QStringLiteral("the picture's menu")),
             [&] {
                 finger.lift();
                 finger.tap(menu->windowHandle(), menu->actionGeometry(menu->actions().first()).center());
                 chosen = Form5->closePending();
             }},
        };
        part<TMenuItem>("N2")->trigger();  // "Если ты поверил..."
        QVERIFY(chosen);
    }

    void buttonUnderAFinger_data()
    {
        QTest::addColumn<Pointer>("pointer");
        QTest::addColumn<bool>("held");  // past the long press's delay
        QTest::addColumn<bool>("clicks");
        QTest::newRow("tapped, touch") << Pointer::Touch << false << true;
        QTest::newRow("tapped, web page") << Pointer::Page << false << true;
        QTest::newRow("held, touch") << Pointer::Touch << true << false;
        QTest::newRow("held, web page") << Pointer::Page << true << false;
        QTest::newRow("held, mouse") << Pointer::Mouse << true << true;
    }

    void buttonUnderAFinger()
    {
        // A tap clicks "Зайти к провайдеру!", which opens "Fatal Error!". A
        // finger held on it asks for a menu, of which the button has none: it
        // comes up unclicked. A mouse held on it clicks when let go, as ever.
        QFETCH(Pointer, pointer);
        QFETCH(bool, held);
        QFETCH(bool, clicks);
        auto *button = part<TButton>("Button3");
        bool opened = false;
        std::optional<Steps> close;
        if (clicks)
            close.emplace(std::initializer_list<Step>{{shown(Form3), [&] {
                opened = true;
                Form3->Close();
            }}});
        Finger finger(pointer);
        finger.press(Form2->windowHandle(), button->geometry().center());
        if (held) {
            // Waits past the long press's delay: what comes of it comes then.
            QVERIFY(holdsFor(2 * LongPress::DelayMs,
                             [] { return !QApplication::activePopupWidget() && !Form3->isVisible(); }));
            QCOMPARE(button->isDown(), clicks);
        }
        finger.lift();
        QCOMPARE(opened, clicks);
        QVERIFY(!button->isDown());
    }

    void listHeldKeepsItsDropDown_data()
    {
        fingerRows();
    }

    void listHeldKeepsItsDropDown()
    {
        // The network list opens its drop-down on the press, and the
        // drop-down has the finger from then on: held still, then slid onto
        // an entry, the finger chooses the entry it lifts on.
        QFETCH(Pointer, pointer);
        auto *list = part<TFilterComboBox>("FilterComboBox1");
        Finger finger(pointer);
        finger.press(Form2->windowHandle(), list->mapTo(Form2, QPoint(20, list->height() / 2)));
        QWidget *dropDown = list->view()->window();
        QTRY_VERIFY(dropDown->isVisible());
        // Held past the long press's delay, to see that nothing comes of it.
        QVERIFY(holdsFor(2 * LongPress::DelayMs, [&] { return QApplication::activePopupWidget() == dropDown; }));
        const QRect www = list->view()->visualRect(list->model()->index(2, 0));
        finger.slideTo(list->view()->viewport()->mapToGlobal(www.center()));
        finger.lift();
        QTRY_VERIFY(!dropDown->isVisible());
        QCOMPARE(list->currentIndex(), 2);
        list->setCurrentIndex(0);
    }

    void heldWithoutAMenu_data()
    {
        QTest::addColumn<Pointer>("pointer");
        QTest::addColumn<Motion>("motion");
        QTest::addColumn<bool>("beneathModal");
        QTest::newRow("finger slid away, touch") << Pointer::Touch << Motion::SlidAway << false;
        QTest::newRow("finger slid away, web page") << Pointer::Page << Motion::SlidAway << false;
        QTest::newRow("tapped, touch") << Pointer::Touch << Motion::Lifted << false;
        QTest::newRow("mouse held still") << Pointer::Mouse << Motion::Still << false;
        QTest::newRow("beneath a modal window, touch") << Pointer::Touch << Motion::Still << true;
    }

    void heldWithoutAMenu()
    {
        QFETCH(Pointer, pointer);
        QFETCH(Motion, motion);
        QFETCH(bool, beneathModal);
        const QPoint at(310, 140);
        bool noMenu = false;
        auto hold = [&] {
            Finger finger(pointer);
            finger.press(Form2->windowHandle(), at);
            if (motion == Motion::SlidAway)
                finger.slideTo(Form2->mapToGlobal(at) + QPoint(QGuiApplication::styleHints()->startDragDistance() + 1, 0));
            if (motion == Motion::Lifted)
                finger.lift();
            // Waits past the long press's delay, to see that no menu comes.
            noMenu = holdsFor(2 * LongPress::DelayMs, [] { return !QApplication::activePopupWidget(); });
            if (motion != Motion::Lifted)
                finger.lift();
        };
        if (beneathModal) {
            Steps steps{{shown(Form8), [&] {
                hold();
                Form8->Close();
            }}};
            part<TMenuItem>("N5")->trigger();  // "Так что это не работает?"
        } else {
            hold();
        }
        QVERIFY(noMenu);
    }

    void closeBoxEndsTheProgram()
    {
        QCloseEvent close;
        QApplication::sendEvent(Form2, &close);
        QTRY_VERIFY(TApplication::terminated());
        QVERIFY(Form2->isVisible());  // the main window is not hidden first
    }

private:
    std::unique_ptr<TApplication> m_app;
};

QTEST_MAIN(DialupTest)
#include "tst_dialup.moc"
