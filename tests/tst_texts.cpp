// Every text a user can read in the program's windows, word for word: titles,
// labels, buttons, check boxes, options, hints, menu entries and the network
// list, with the misspellings, spacing and punctuation the windows are meant
// to have. A corrected spelling is as much a fault as a broken one.

#include "Probes.h"

#include "shell/app/Application.h"
#include "shell/components/Components.h"
#include "shell/window/Form.h"

#include <QAbstractButton>
#include <QRegularExpression>
#include <QtTest>

#include <algorithm>
#include <memory>

using namespace shell;

namespace {

// "ОК" in Cyrillic letters and "OK" in Latin ones look alike on screen; the
// windows use both, so each is spelt out by its letters.
const QString CyrillicOk = QStringLiteral("\u041E\u041A");
const QString LatinOk = QStringLiteral("OK");

// The text a button or menu entry shows: "&&" shows one ampersand, and an
// ampersand before a letter only underlines that letter.
QString withoutAccelerators(const QString &text)
{
    QString seen;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('&') && i + 1 < text.size())
            ++i;
        seen += text[i];
    }
    return seen;
}

TForm *window(const QString &name)
{
    for (TForm *form : TApplication::forms())
        if (form->objectName() == name)
            return form;
    return nullptr;
}

// What the user reads of one text of a window; a null string where the
// component or the list entry does not exist.
QString shownText(TForm *form, const QString &component, const QString &what)
{
    if (what == QLatin1String("title"))
        return form->windowTitle();
    QObject *object = form->findChild<QObject *>(component);
    if (what == QLatin1String("caption")) {
        if (auto *label = qobject_cast<TLabel *>(object))
            return label->text();
        if (auto *button = qobject_cast<QAbstractButton *>(object))
            return withoutAccelerators(button->text());
    } else if (what == QLatin1String("hint")) {
        if (auto *box = qobject_cast<TCheckBox *>(object))
            return box->hint();
    } else if (what == QLatin1String("menu entry")) {
        if (auto *item = qobject_cast<TMenuItem *>(object))
            return item->isSeparator() ? QStringLiteral("-") : withoutAccelerators(item->text());
    } else if (what.startsWith(QLatin1String("list entry "))) {
        const int index = what.section(QLatin1Char(' '), 2).toInt() - 1;
        if (auto *list = qobject_cast<TFilterComboBox *>(object); list && index < list->count())
            return list->itemText(index);
    }
    return QString();
}

QString quoted(const QString &text)
{
    return text.isNull() ? QStringLiteral("nothing") : QLatin1Char('"') + text + QLatin1Char('"');
}

// Where the shown text stops reading as it should: the length of the longest
// start of it that is the start of the expected text, or that the pattern
// could still complete.
qsizetype firstDifference(const QString &shown, const QString &expected, bool pattern)
{
    qsizetype same = 0;
    if (!pattern) {
        while (same < shown.size() && same < expected.size() && shown[same] == expected[same])
            ++same;
        return same;
    }
    const QRegularExpression re(expected);
    while (same < shown.size()
           && re.match(shown.left(same + 1), 0, QRegularExpression::PartialPreferFirstMatch).hasPartialMatch())
        ++same;
    return same;
}

// A failure names the window, the component and both texts; a long text is
// quoted from a little before its first difference, so that the difference
// survives the test log's limit on the length of a message.
QString mismatch(const QString &where, const QString &shown, const QString &expected, bool pattern)
{
    if (shown.size() + expected.size() < 200)
        return QStringLiteral("%1 shows %2, but should read %3%4")
            .arg(where, quoted(shown), pattern ? QStringLiteral("text matching ") : QString(), quoted(expected));
    const qsizetype at = firstDifference(shown, expected, pattern);
    const qsizetype from = std::max<qsizetype>(0, at - 30);
    const auto excerpt = [from](const QString &text) {
        return QStringLiteral("\"%1%2%3\"").arg(from ? QStringLiteral("...") : QString(), text.mid(from, 60),
                                                 from + 60 < text.size() ? QStringLiteral("...") : QString());
    };
    if (pattern)
        return QStringLiteral("%1 stops matching its pattern at character %2: shows %3; the pattern: %4")
            .arg(where, QString::number(at), excerpt(shown), expected);
    return QStringLiteral("%1 differs from character %2 on: shows %3, but should read %4")
        .arg(where, QString::number(at), excerpt(shown), excerpt(expected));
}

// The hint of "Создать свой сайт в интернете": its words are fixed; the
// maker's domain (capitalised), the address on the maker's server and the
// 36-character tail after "id=value" may be any that fit.
QString siteHintPattern()
{
    // Only the pattern's own signs are escaped, so that a failure quotes it
    // readably.
    const auto literal = [](const QString &text) {
        QString escaped;
        for (QChar c : text) {
            if (QStringView(u"\\^$.|?*+()[]{}").contains(c))
                escaped += QLatin1Char('\\');
            escaped += c;
        }
        return escaped;
    };
    return QRegularExpression::anchoredPattern(
        literal(QStringLiteral("Опция позволяющая создавать специальную страницу Интернет с отчетами о работе вашего ПК. "
                                 "Данная страница будет автоматически сгенерированна и проиндексированна системой "))
        + QStringLiteral("([A-Z][a-z0-9-]*(?:\\.[a-z0-9-]+)+)")
        + literal(QStringLiteral(". Для просмотра вашей страницы воспользуйтесь ссылкой - "))
        + QStringLiteral("https?://(?:[a-z0-9-]+\\.)*(?i:\\1)")
        + literal(QStringLiteral("/userpage.php#name=YOURPCNAME&login=YOURLOGIN?id=value"))
        + QStringLiteral("%[0-9A-Fa-f]{2}[A-Za-z0-9]{33}"));
}

void row(const char *window, const char *component, const char *what, const QString &expected, bool pattern = false)
{
    QTest::addRow("%s %s %s", window, *component ? component : "window", what)
        << QString::fromLatin1(window) << QString::fromLatin1(component) << QString::fromLatin1(what) << expected
        << pattern;
}

} // namespace

class TextsTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { m_app = startProgram(); }
    void cleanupTestCase() { m_app.reset(); }

    void readsAsWritten_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("component");
        QTest::addColumn<QString>("what");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<bool>("pattern");  // expected is a regular expression

        // The dial-up window.
        row("Form2", "", "title", QStringLiteral("Заход к провайдеру в сети..."));
        row("Form2", "Label1", "caption", QStringLiteral("Выберете сеть через которую вы будете"));
        row("Form2", "Label2", "caption", QStringLiteral("входить к провайдеру для предоставления"));
        row("Form2", "Label3", "caption", QStringLiteral("линка на ваше мыло с валпапером"));
        row("Form2", "Label4", "caption", QStringLiteral("Выбери сеть:"));
        row("Form2", "Label5", "caption", QStringLiteral("Login :"));
        row("Form2", "Label6", "caption", QStringLiteral("Адрес сайта :"));
        row("Form2", "Label7", "caption", QStringLiteral("Не удалось начать вызов из-за неполадок на линии..."));
        row("Form2", "Label8", "caption", QStringLiteral("Ошибка! Проверте действительно ли ваш модем имеет"));
        row("Form2", "Label9", "caption", QStringLiteral("интерфейс типа 'TCP/IP - ADSL'"));
        row("Form2", "FilterComboBox1", "list entry 1", QStringLiteral("Выбери из: .net ,www ,http:// ,LAN"));
        row("Form2", "FilterComboBox1", "list entry 2", QStringLiteral(".net "));
        row("Form2", "FilterComboBox1", "list entry 3", QStringLiteral("www"));
        row("Form2", "FilterComboBox1", "list entry 4", QStringLiteral("http://"));
        row("Form2", "FilterComboBox1", "list entry 5", QStringLiteral("LAN"));
        row("Form2", "FilterComboBox1", "list entry 6", QString());  // "ICQ" has no bar after it
        row("Form2", "CheckBox1", "caption", QStringLiteral("Создать свой сайт в интернете"));
        row("Form2", "CheckBox1", "hint", siteHintPattern(), true);
        row("Form2", "CheckBox2", "caption", QStringLiteral("Не закачивать вирусы!"));
        row("Form2", "CheckBox2", "hint",
            QStringLiteral("Автоматическое включение антивирусной защиты путём запуска динамических библиотек Windows "
                           "для дальнейше очистки кэша от системных файлов поврежденных в следствии загрузки отчетов "
                           "'cookies' в системные разделы оперативной памяти на вашем ПК. Во избежания "
                           "преждевремменной деинсталляции операционной системы советуем перезагрузить ваш ПК в "
                           "режиме MS-DOS для удаления системных фалов поврежденных или пораженных вирусами. Для "
                           "запуска режима MS-DOS воспользуйтесь BOOT загрузкой"));
        row("Form2", "Button1", "caption", QStringLiteral("Выключить"));
        row("Form2", "Button2", "caption", QStringLiteral("ADSL связь"));
        row("Form2", "Button3", "caption", QStringLiteral("Зайти к провайдеру!"));
        row("Form2", "N2", "menu entry", QStringLiteral("Если ты поверил..."));
        row("Form2", "N4", "menu entry", QStringLiteral("Кто придумал эту хрень?!"));
        row("Form2", "N5", "menu entry", QStringLiteral("Так что это не работает?"));
        row("Form2", "N3", "menu entry", QStringLiteral("-"));
        row("Form2", "N1", "menu entry", QStringLiteral("Выход"));

        // "Fatal Error!".
        row("Form3", "", "title", QStringLiteral("Fatal Error!"));
        row("Form3", "Label1", "caption", QStringLiteral("Вы не были подключены к"));
        row("Form3", "Label2", "caption", QStringLiteral(" телефонной линии и пытались"));
        row("Form3", "Label3", "caption", QStringLiteral("подключиться к провайдеру!"));
        row("Form3", "Label4", "caption", QStringLiteral("Во избижания стирания всех файлов"));
        row("Form3", "Label5", "caption", QStringLiteral("переустановите вашу операционную"));
        row("Form3", "Label6", "caption", QStringLiteral("систему!"));
        row("Form3", "Button1", "caption", QStringLiteral("Переустановить"));

        // The login window the program creates and never shows.
        row("Form1", "", "title", QStringLiteral("Скажи мне доступ в инет!"));
        row("Form1", "Label1", "caption", QStringLiteral("Логин"));
        row("Form1", "Label2", "caption", QStringLiteral("Пароль"));
        row("Form1", "Button1", "caption", QStringLiteral("Выход"));
        row("Form1", "Button2", "caption", CyrillicOk);

        // The switch-off error: its message is a picture, only the button is text.
        row("Form4", "", "title", QStringLiteral("Error!"));
        row("Form4", "Button1", "caption", CyrillicOk);

        // The picture window has no title bar, yet it carries a title.
        row("Form5", "", "title", QStringLiteral("LAMER!!!"));
        row("Form5", "Label1", "caption", QStringLiteral("ЕСЛИ ТЫ ПОВЕРИЛ, ЗАЧИТ"));
        row("Form5", "Label2", "caption", QStringLiteral("ТЫ"));
        row("Form5", "Label3", "caption", QStringLiteral("ЛАМЕР!!!"));
        row("Form5", "N1", "menu entry", QStringLiteral("б... блин!!!"));

        // The author window with its quiz, and the verdict.
        row("Form6", "", "title", QStringLiteral("Эту хрень придумал - Я!!!"));
        row("Form6", "Label1", "caption", QStringLiteral("Эта фигня была сделанна для тех, кто хочет прикольнуться над"));
        row("Form6", "Label2", "caption", QStringLiteral("ЛАМЕРАМИ!!!"));
        row("Form6", "Label3", "caption", QStringLiteral("Если ты не ламер, докажи это - ответь на вопрос:"));
        row("Form6", "Label4", "caption", QStringLiteral("Звуковая дорожка длиться 2:54 мин., что больше"));
        row("Form6", "RadioButton1", "caption", QStringLiteral("File.wav"));
        row("Form6", "RadioButton2", "caption", QStringLiteral("File.mp3"));
        row("Form6", "RadioButton3", "caption", QStringLiteral("File.avi"));
        row("Form6", "RadioButton4", "caption", QStringLiteral("File.amr"));
        row("Form6", "RadioButton5", "caption", QStringLiteral("File.aif"));
        row("Form6", "RadioButton6", "caption", QStringLiteral("File.mid"));
        row("Form6", "RadioButton7", "caption", QStringLiteral("File.yes"));
        row("Form6", "RadioButton8", "caption", QStringLiteral("File.not"));
        row("Form6", "Button1", "caption", LatinOk);
        row("Form7", "", "title", QStringLiteral("LAMER!!!"));
        row("Form7", "Label1", "caption", QStringLiteral("НЕПРАВИЛЬНО!!!"));
        row("Form7", "Button1", "caption", QStringLiteral("Ладно... я ламер :("));

        // The admission that nothing works.
        row("Form8", "", "title", QStringLiteral("Неумный, да?"));
        row("Form8", "Label1", "caption", QStringLiteral("ВСЁ ЭТО"));
        row("Form8", "Label2", "caption", QStringLiteral("НЕ РАБОТАЕТ!!!"));
        row("Form8", "Button1", "caption", CyrillicOk);

        // The reinstall chain: both progress windows read the same.
        for (const char *progress : {"Form9", "Form11"}) {
            row(progress, "", "title", QStringLiteral("Переустановка Windows"));
            row(progress, "Label1", "caption", QStringLiteral("Форматирование системного диска"));
            row(progress, "Label2", "caption", QStringLiteral("Удаление: explorer.exe"));
            row(progress, "Button1", "caption", QStringLiteral("Отмена"));
        }
        row("Form10", "", "title", QStringLiteral("Error!"));
        row("Form10", "Label1", "caption", QStringLiteral("Вы отменили форматирование системного диска"));
        row("Form10", "Label2", "caption", QStringLiteral("вследствии чего нормальная работа операционной"));
        row("Form10", "Label3", "caption", QStringLiteral("системы не гарантируется, возможно вам не"));
        row("Form10", "Label4", "caption", QStringLiteral("удастся запустить компьютер заново, если не"));
        row("Form10", "Label5", "caption", QStringLiteral("продолжить переустановку."));
        row("Form10", "Button1", "caption", QStringLiteral("Продолжить"));
    }

    void readsAsWritten()
    {
        QFETCH(QString, window);
        QFETCH(QString, component);
        QFETCH(QString, what);
        QFETCH(QString, expected);
        QFETCH(bool, pattern);
        TForm *form = ::window(window);
        QVERIFY2(form, qPrintable(window + QStringLiteral(" does not exist")));
        const QString shown = shownText(form, component, what);
        const bool same = pattern ? QRegularExpression(expected).match(shown).hasMatch()
                                  : shown == expected && shown.isNull() == expected.isNull();
        const QString where = window + QLatin1Char(' ') + (component.isEmpty() ? QStringLiteral("window") : component)
                            + QLatin1Char(' ') + what;
        QVERIFY2(same, qPrintable(mismatch(where, shown, expected, pattern)));
    }

private:
    std::unique_ptr<TApplication> m_app;
};

QTEST_MAIN(TextsTest)
#include "tst_texts.moc"
