#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QResource>
#include <QStyleFactory>
#include <QWidget>

#ifdef BENCH_HAVE_FONTCONFIG
#include <fontconfig/fontconfig.h>

// As in the program, fontconfig starts with an empty configuration of the
// program's own instead of the desktop's.
static void startWithOwnConfiguration()
{
    if (FcConfig *own = FcConfigCreate()) {
        FcConfigSetCurrent(own);
        FcConfigDestroy(own);
    }
}
Q_COREAPP_STARTUP_FUNCTION(startWithOwnConfiguration)
#endif

// A second reference for the benchmark: the dial-up window's components
// written out by hand in plain Qt, with the least the program's look needs
// (its bitmap face, built in, and the Fusion style), and none of what the
// program adds around them: no description, no decoded pictures (plain
// squares stand in for the two icons), no window icon, translations or
// placement by frame. What the program takes beyond this is its own.
int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const QResource face(QStringLiteral(":/fonts/ms_sans_serif.ttf"));
    const int id = QFontDatabase::addApplicationFontFromData(
        QByteArray::fromRawData(reinterpret_cast<const char *>(face.data()), face.size()));
    QFont font(QFontDatabase::applicationFontFamilies(id).value(0));
    font.setPixelSize(11);
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setStyleStrategy(QFont::PreferMatch);
    QApplication::setFont(font);
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));

    QWidget window;
    window.setWindowTitle(QStringLiteral("Заход к провайдеру в сети..."));
    window.setFixedSize(325, 295);
    auto label = [&](QRect place, const QString &text, bool visible = true) {
        auto *label = new QLabel(text, &window);
        label->setGeometry(place);
        label->setVisible(visible);
    };
    label({8, 8, 207, 13}, QStringLiteral("Выберете сеть через которую вы будете"));
    label({8, 24, 218, 13}, QStringLiteral("входить к провайдеру для предоставления"));
    label({8, 40, 179, 13}, QStringLiteral("линка на ваше мыло с валпапером"));
    label({24, 67, 68, 13}, QStringLiteral("Выбери сеть:"));
    label({59, 92, 32, 13}, QStringLiteral("Login :"));
    label({24, 117, 69, 13}, QStringLiteral("Адрес сайта :"));
    auto *bevel = new QFrame(&window);
    bevel->setGeometry(8, 224, 313, 65);
    bevel->setFrameStyle(QFrame::Box | QFrame::Sunken);
    QPixmap square(32, 32);
    square.fill(Qt::darkCyan);
    for (const QRect &place : {QRect(32, 144, 33, 33), QRect(272, 16, 33, 33)}) {
        auto *picture = new QLabel(&window);
        picture->setGeometry(place);
        picture->setPixmap(square);
    }
    label({16, 232, 274, 13}, QStringLiteral("Не удалось начать вызов из-за неполадок на линии..."), false);
    label({16, 232, 283, 13}, QStringLiteral("Ошибка! Проверте действительно ли ваш модем имеет"), false);
    label({16, 248, 161, 13}, QStringLiteral("интерфейс типа 'TCP/IP - ADSL'"), false);
    auto *networks = new QComboBox(&window);
    networks->setGeometry(96, 64, 225, 21);
    networks->addItems({QStringLiteral("Выбери из: .net ,www ,http:// ,LAN"), QStringLiteral(".net"),
                        QStringLiteral("www"), QStringLiteral("http://"), QStringLiteral("LAN"), QStringLiteral("ICQ")});
    for (const QRect &place : {QRect(96, 88, 225, 21), QRect(96, 112, 225, 21)})
        (new QLineEdit(&window))->setGeometry(place);
    auto *site = new QCheckBox(QStringLiteral("Создать свой сайт в интернете"), &window);
    site->setGeometry(96, 144, 225, 17);
    auto *viruses = new QCheckBox(QStringLiteral("Не закачивать вирусы!"), &window);
    viruses->setGeometry(96, 163, 225, 17);
    viruses->setChecked(true);
    (new QPushButton(QStringLiteral("Выключить"), &window))->setGeometry(8, 192, 89, 25);
    (new QPushButton(QStringLiteral("ADSL связь"), &window))->setGeometry(112, 192, 75, 25);
    (new QPushButton(QStringLiteral("Зайти к провайдеру!"), &window))->setGeometry(200, 192, 121, 25);
    window.show();
    return QApplication::exec();
}
