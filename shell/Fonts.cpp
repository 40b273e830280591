#include "Fonts.h"

#include "Description.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QResource>
#include <QStringList>

#ifdef ZAKHOD_HAVE_FONTCONFIG
#include <fontconfig/fontconfig.h>

#include <thread>
#endif

namespace shell {

namespace {

#ifdef ZAKHOD_HAVE_FONTCONFIG
// Reads the desktop's font configuration, the largest single piece of work
// before the first window can be drawn, beside the toolkit's own start.
struct ConfigurationReader
{
    std::thread thread;
    void start()
    {
        if (!thread.joinable())
            thread = std::thread([] { FcInit(); });
    }
    void await()
    {
        if (thread.joinable())
            thread.join();
    }
    ~ConfigurationReader() { await(); }
};
ConfigurationReader configurationReader;
#endif

QString registerFace(const char *resource)
{
#ifdef ZAKHOD_HAVE_FONTCONFIG
    configurationReader.await();
#endif
    const QResource file(QString::fromLatin1(resource));
    if (!file.isValid())
        throw LoadError(QString::fromLatin1(resource), 0, QString(), QStringLiteral("font missing from the executable"));
    // The font database keeps what it is given for as long as the program
    // runs: a face stored as it is stays in the executable, not in a copy.
    const QByteArray data = file.compressionAlgorithm() == QResource::NoCompression
        ? QByteArray::fromRawData(reinterpret_cast<const char *>(file.data()), file.size())
        : file.uncompressedData();
    const int id = QFontDatabase::addApplicationFontFromData(data);
    const QStringList families = QFontDatabase::applicationFontFamilies(id);
    if (id < 0 || families.isEmpty())
        throw LoadError(QString::fromLatin1(resource), 0, QString(), QStringLiteral("font cannot be read"));
    return families.first();
}

// Each face is registered when a window first needs it: reading a face
// costs more than the dial-up window's own text does, and the large faces
// are only needed by windows the user may never open.
struct Face
{
    const char *resource;
    QString family;

    const QString &load()
    {
        if (family.isEmpty())
            family = registerFace(resource);
        return family;
    }
};

Face bitmapSans{":/fonts/ms_sans_serif.ttf", {}};        // the small dialog face, bitmap strikes only
Face outlineSans{":/fonts/LiberationSans-Regular.ttf", {}};  // same metrics, any size
Face wideSans{":/fonts/DejaVuSans.ttf", {}};             // the wide screen face

} // namespace

void readFontConfigurationAhead()
{
#ifdef ZAKHOD_HAVE_FONTCONFIG
    configurationReader.start();
#endif
#ifdef Q_OS_WIN
    // On Windows the faces built into the executable are drawn by FreeType,
    // as they are on Linux, not by the system's font engine: Wine's GDI
    // refuses its own bitmap dialog face when it comes from memory, and the
    // toolkit's GDI engine cannot read that face's character map. FreeType
    // reads the faces as they are, so every window keeps its look. A
    // platform the user chose is left alone.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "windows:fontengine=freetype");
#endif
}

bool isKnownFace(const QString &face)
{
    return face == QLatin1String("MS Sans Serif") || face == QLatin1String("Verdana");
}

QFont faceFont(const QString &face, int pixels)
{
    const bool scaled = qApp && qApp->devicePixelRatio() != 1.0;
    Face &standIn = face == QLatin1String("Verdana") ? wideSans : pixels == 11 && !scaled ? bitmapSans : outlineSans;
    QFont font(standIn.load());
    font.setPixelSize(pixels);
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setStyleStrategy(QFont::PreferMatch);
    return font;
}

QFont defaultFont()
{
    return faceFont(QStringLiteral("MS Sans Serif"), 11);
}

} // namespace shell
