#include "Fonts.h"

#include "Description.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QResource>
#include <QStringList>

namespace shell {

namespace {

struct Faces
{
    QString bitmapSans;   // the small dialog face, bitmap strikes only
    QString outlineSans;  // same metrics, any size
    QString wideSans;     // the wide screen face
};

Faces &faces()
{
    static Faces f;
    return f;
}

QString registerFace(const char *resource)
{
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

} // namespace

void loadFonts()
{
    if (!faces().bitmapSans.isEmpty())
        return;
    Faces loaded;
    loaded.bitmapSans = registerFace(":/fonts/ms_sans_serif.ttf");
    loaded.outlineSans = registerFace(":/fonts/LiberationSans-Regular.ttf");
    loaded.wideSans = registerFace(":/fonts/DejaVuSans.ttf");
    faces() = loaded;
}

bool isKnownFace(const QString &face)
{
    return face == QLatin1String("MS Sans Serif") || face == QLatin1String("Verdana");
}

QFont faceFont(const QString &face, int pixels)
{
    loadFonts();
    const bool scaled = qApp && qApp->devicePixelRatio() != 1.0;
    QString family;
    if (face == QLatin1String("Verdana"))
        family = faces().wideSans;
    else if (pixels == 11 && !scaled)
        family = faces().bitmapSans;
    else
        family = faces().outlineSans;
    QFont font(family);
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
