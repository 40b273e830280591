// Random user actions against the reference model: clicks, keys, menus,
// close boxes and moves on every window, compared with the model after each
// action. A difference is shrunk to the shortest sequence that shows it.
//
// MODEL_ACTIONS=N sets the actions per seed, MODEL_SEEDS=a,b,c the seeds,
// MODEL_REPLAY=file replays one action a line (as printed on a failure).

#include "Driver.h"
#include "Model.h"

#include "shell/app/Application.h"
#include "shell/window/Form.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QtTest>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

using model::Action;
using model::Key;

namespace {

Action click(const std::string &window, const std::string &target, int choice = -1)
{
    Action a;
    a.type = Action::LeftClick;
    a.window = window;
    a.target = target;
    a.choice = choice;
    return a;
}

Action rightClick(const std::string &window, const std::string &target, int choice)
{
    Action a = click(window, target, choice);
    a.type = Action::RightClick;
    return a;
}

Action key(Key k, char letter = 'a')
{
    Action a;
    a.type = Action::KeyPress;
    a.key = k;
    a.letter = letter;
    return a;
}

Action closeBox(const std::string &window)
{
    Action a;
    a.type = Action::CloseBox;
    a.window = window;
    return a;
}

model::Model after(std::initializer_list<Action> actions)
{
    model::Model m;
    for (const Action &a : actions)
        m.apply(a);
    return m;
}

std::vector<std::string> names(std::initializer_list<const char *> list)
{
    return std::vector<std::string>(list.begin(), list.end());
}

QString sequence(const std::vector<Action> &actions)
{
    QString text;
    for (const Action &a : actions)
        text += QString::fromStdString(a.text()) + QLatin1Char('\n');
    return text;
}

// Ends the run, with the actions so far, if the program stops taking events.
class Watchdog
{
public:
    explicit Watchdog(const Driver &driver) : m_thread([this, &driver] {
        long last = -1;
        int still = 0;
        while (!m_done) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            const long now = driver.progress();
            still = now == last ? still + 1 : 0;
            last = now;
            if (still > 600) {
                std::fprintf(stderr, "the program stopped taking events (hang); its actions:\n%s",
                             qPrintable(sequence(driver.currentLog())));
                std::_Exit(2);
            }
        }
    })
    {
    }
    ~Watchdog()
    {
        m_done = true;
        m_thread.join();
    }

private:
    std::atomic<bool> m_done{false};
    std::thread m_thread;
};

} // namespace

// The offscreen platform says, each time a window is raised or a menu
// opens, that it cannot raise windows or grab the keyboard; the driver
// does not rely on either.
QtMessageHandler previousHandler = nullptr;
void quietHandler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (message.startsWith(QLatin1String("This plugin does not support")))
        return;
    previousHandler(type, context, message);
}

class ModelTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { previousHandler = qInstallMessageHandler(quietHandler); }

    // The model itself, on roads the description spells out.
    void modelFollowsTheDescription()
    {
        model::Model start;
        QCOMPARE(start.stack(), names({"Form2"}));
        QCOMPARE(start.observe().focus, std::string("FilterComboBox1"));

        // "Зайти к провайдеру!" through the reinstall chain: the last Отмена
        // collapses four windows in one click.
        model::Model chain = after({click("Form2", "Button3"), click("Form3", "Button1"), click("Form9", "Button1")});
        QCOMPARE(chain.stack(), names({"Form2", "Form3", "Form9", "Form10"}));
        QCOMPARE(chain.observe().pending, std::set<std::string>{"Form3"});
        QCOMPARE(chain.observe().disabled, (std::set<std::string>{"Form2", "Form3", "Form9"}));
        chain.apply(click("Form10", "Button1"));
        QCOMPARE(chain.stack(), names({"Form2", "Form3", "Form9", "Form10", "Form11"}));
        QCOMPARE(chain.observe().pending, (std::set<std::string>{"Form3", "Form9", "Form10"}));
        chain.apply(click("Form2", "Button2"));  // beneath: nothing
        chain.apply(closeBox("Form11"));          // no close box: nothing
        QCOMPARE(chain.stack().size(), size_t(5));
        chain.apply(key(Key::Enter));             // "Отмена" has the focus
        QCOMPARE(chain.stack(), names({"Form2"}));
        QVERIFY(chain.observe().label7 && !chain.observe().label8 && !chain.observe().label9);
        QCOMPARE(chain.observe().focus, std::string("Button3"));

        // The warning's close box gives control back to the first progress window.
        model::Model warning = after({click("Form2", "Button3"), key(Key::Enter), key(Key::Enter), closeBox("Form10")});
        QCOMPARE(warning.stack(), names({"Form2", "Form3", "Form9"}));
        QCOMPARE(warning.observe().pending, std::set<std::string>{"Form3"});

        // Error!: its close box dismisses it, its ОК ends the program.
        QCOMPARE(after({click("Form2", "Button1"), closeBox("Form4")}).stack(), names({"Form2"}));
        QVERIFY(after({rightClick("Form2", "Label1", 4), key(Key::Space)}).ended());
        QVERIFY(after({closeBox("Form2")}).ended());
        QVERIFY(!after({click("Form2", "Button1"), closeBox("Form2")}).ended());  // disabled beneath Error!

        // The quiz: the choice stays, the verdict closes both windows.
        model::Model quiz = after({rightClick("Form2", "", 1), click("Form6", "RadioButton3"), key(Key::Down)});
        QCOMPARE(quiz.observe().radio, 4);
        QCOMPARE(quiz.observe().focus, std::string("RadioButton4"));
        quiz.apply(key(Key::Tab));
        QCOMPARE(quiz.observe().focus, std::string("Button1"));
        quiz.apply(key(Key::Tab));
        QCOMPARE(quiz.observe().focus, std::string("RadioButton4"));  // the only option Tab reaches
        quiz.apply(click("Form6", "Button1"));
        quiz.apply(key(Key::Escape));
        QCOMPARE(quiz.stack(), names({"Form2", "Form6", "Form7"}));
        quiz.apply(click("Form7", "Button1"));
        QCOMPARE(quiz.stack(), names({"Form2"}));
        QCOMPARE(quiz.observe().radio, 4);

        // The picture: left clicks and keys do nothing, its own menu closes it.
        model::Model picture = after({rightClick("Form2", "Image2", 0), click("Form5", "Label3"), key(Key::Enter)});
        QCOMPARE(picture.stack(), names({"Form2", "Form5"}));
        QCOMPARE(picture.observe().focus, std::string());
        picture.apply(rightClick("Form5", "", 0));
        QCOMPARE(picture.stack(), names({"Form2"}));

        // Typed text stays; a separator does nothing; buttons have no menu.
        model::Model typing = after({click("Form2", "Edit2"), key(Key::Letter, 'q'), key(Key::Space), key(Key::Left),
                                     key(Key::Letter, 'z'), rightClick("Form2", "Label4", 3),
                                     rightClick("Form2", "Button2", 0)});
        QCOMPARE(typing.observe().edit2, std::string("qz "));
        QCOMPARE(typing.stack(), names({"Form2"}));
        QCOMPARE(typing.observe().focus, std::string("Button2"));
    }

    void actionsReadBackFromTheirText()
    {
        for (const Action &a : {click("Form2", "FilterComboBox1", 3), rightClick("Form5", "", 0), key(Key::Letter, 'x'),
                                key(Key::Backtab), closeBox("Form10")}) {
            Action back;
            QVERIFY(Action::parse(a.text(), back));
            QCOMPARE(back.text(), a.text());
        }
    }

    // The comparison catches a program that is not what the model says:
    // a check mark flipped behind the model's back is reported.
    void damageIsReported()
    {
        Driver driver;
        std::vector<Action> actions;
        for (int i = 0; i < 6; ++i)
            actions.push_back(key(Key::Tab));
        driver.beforeAction = [](long n) {
            if (n == 3)
                if (auto *box = shell::TApplication::mainForm()->findChild<QAbstractButton *>(QStringLiteral("CheckBox1")))
                    box->setChecked(!box->isChecked());
        };
        const std::string difference = driver.replay(actions);
        QVERIFY2(difference.rfind("check marks", 0) == 0, difference.c_str());
        driver.beforeAction = nullptr;
        QCOMPARE(driver.replay(actions), std::string());
    }

    void randomActions_data()
    {
        QTest::addColumn<quint64>("seed");
        QList<quint64> seeds = {1, 2, 3, 4, 5, 6, 7, 8};
        if (qEnvironmentVariableIsSet("MODEL_SEEDS")) {
            seeds.clear();
            for (const QString &s : qEnvironmentVariable("MODEL_SEEDS").split(QLatin1Char(',')))
                seeds << s.toULongLong();
        }
        for (quint64 seed : seeds)
            QTest::newRow(qPrintable(QStringLiteral("seed %1").arg(seed))) << seed;
    }

    void randomActions()
    {
        QFETCH(quint64, seed);
        const long budget = qEnvironmentVariableIsSet("MODEL_ACTIONS") ? qEnvironmentVariable("MODEL_ACTIONS").toLong()
                                                                         : 2600;
        Driver driver;
        Watchdog watchdog(driver);
        QElapsedTimer clock;
        clock.start();
        const auto failure = driver.random(seed, budget);
        const double seconds = clock.nsecsElapsed() / 1e9;
        qInfo("seed %llu: %ld actions on %ld fresh programs in %.2f s, %.0f actions a second", seed,
              driver.actionsMade(), driver.programsStarted(), seconds, driver.actionsMade() / seconds);
        if (failure) {
            const auto shortest = driver.shrink(failure->actions, failure->difference);
            const std::string again = driver.replay(shortest);
            QFAIL(qPrintable(QStringLiteral("seed %1: %2\nshortest sequence (%3 actions, replayed: %4):\n%5")
                                 .arg(seed)
                                 .arg(QString::fromStdString(failure->difference))
                                 .arg(shortest.size())
                                 .arg(QString::fromStdString(again.empty() ? std::string("no difference") : again))
                                 .arg(sequence(shortest))));
        }
    }

    void replayFromFile()
    {
        const QString file = qEnvironmentVariable("MODEL_REPLAY");
        if (file.isEmpty())
            QSKIP("MODEL_REPLAY names no file of actions");
        QFile in(file);
        QVERIFY(in.open(QIODevice::ReadOnly | QIODevice::Text));
        std::vector<Action> actions;
        for (const QByteArray &line : in.readAll().split('\n')) {
            Action a;
            if (!line.trimmed().isEmpty()) {
                QVERIFY2(Action::parse(line.trimmed().toStdString(), a), line.constData());
                actions.push_back(a);
            }
        }
        Driver driver;
        const std::string difference = driver.replay(actions);
        QVERIFY2(difference.empty(), difference.c_str());
    }
};

QTEST_MAIN(ModelTest)
#include "tst_model.moc"
