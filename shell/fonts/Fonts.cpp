#include "shell/fonts/Fonts.h"

#include "shell/base/LoadError.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QLineEdit>
#include <QRawFont>
#include <QResource>
#include <QStringList>

#ifdef ZAKHOD_HAVE_FONTCONFIG
#include <fontconfig/fontconfig.h>
#endif

namespace shell {

namespace {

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

struct Face
{
    const char *resource;
    QString family;
};

Face faces[] = {
    {":/fonts/ms_sans_serif.ttf", {}},          // the small dialog face, bitmap strikes only
    {":/fonts/LiberationSans-Regular.ttf", {}},  // same metrics, any size
    {":/fonts/DejaVuSans.ttf", {}},             // the wide screen face
};
Face &bitmapSans = faces[0];
Face &outlineSans = faces[1];
Face &wideSans = faces[2];

// The faces are registered in this order, each with those before it, when
// it is first asked for: the dial-up window at its own scale needs the
// bitmap face alone, and fontconfig's study of a face (which characters and
// languages it covers) takes longer than building that window. The toolkit
// knows a face from memory by its place in that order.
const QString &family(Face &face)
{
    for (Face &each : faces) {
        if (each.family.isEmpty())
            each.family = registerFace(each.resource);
        if (&each == &face)
            break;
    }
    return face.family;
}

#ifdef ZAKHOD_HAVE_FONTCONFIG
bool desktopFontsIn = false;

// A copy of `font` that shares nothing with it, the toolkit's choice of face
// included.
QFont detached(const QFont &font)
{
    QFont copy = font;
    if (font.pixelSize() > 0)
        copy.setPixelSize(font.pixelSize());
    else
        copy.setPointSizeF(font.pointSizeF());
    return copy;
}

// The toolkit reads fontconfig's configuration at its first font and lists
// every font that configuration names: reading the desktop's configuration
// files and that list take half the work before the first window is drawn,
// and every text of the program is in the faces built into it. So the
// program starts with a configuration of its own that names no file and no
// font, and knows only the faces it is given; the desktop's comes in with
// the first character those faces lack. It is made current as the
// application object is made, before any font is used, in every program
// built on the window model, its tests included.
void startWithOwnConfiguration()
{
    static bool started = false;
    if (started || desktopFontsIn)
        return;
    started = true;
    if (FcConfig *own = FcConfigCreate()) {
        FcConfigSetCurrent(own);
        FcConfigDestroy(own);  // fontconfig keeps it while it is current
    }
}

// FIXME: until the desktop's configuration comes in, the built-in outline
// faces are drawn with fontconfig's defaults (antialiased, no subpixel
// order); a desktop configuration that changes either for all fonts applies
// to them only from then on, so they change when it comes in.
void bringInDesktopFonts()
{
    desktopFontsIn = true;
    FcConfig *desktop = FcInitLoadConfigAndFonts();
    if (!desktop)
        return;
    FcConfigSetCurrent(desktop);
    FcConfigDestroy(desktop);
    // Forgetting its faces makes the toolkit build its list of fonts afresh
    // from the new configuration at its next font, and choose afresh for
    // every font it still holds in its cache. They are given again in the
    // same order: the toolkit knows a face from memory by that place, and
    // text laid out before keeps what it has.
    family(bitmapSans);  // there must be faces to forget
    QFontDatabase::removeAllApplicationFonts();
    for (Face &face : faces)
        if (!face.family.isEmpty())
            registerFace(face.resource);
    // A face registered after the first windows were built dropped their
    // fonts from that cache, out of the reach of this choice, and a field
    // would go on drawing typed text from the built-in faces alone. The
    // fields, where a user's text is drawn, and the fonts of windows yet to
    // come are given fonts of their own, which the toolkit chooses afresh.
    // It takes a font equal to the one a widget has as no change at all, so
    // a field is given another for a moment first.
    QApplication::setFont(detached(QApplication::font()));
    for (QWidget *widget : QApplication::allWidgets()) {
        if (!qobject_cast<QLineEdit *>(widget))
            continue;
        const QFont font = widget->font();
        QFont other = font;
        other.setLetterSpacing(QFont::AbsoluteSpacing, font.letterSpacing() + 1);
        widget->setFont(other);
        widget->setFont(detached(font));
    }
}
#endif

} // namespace

#ifdef ZAKHOD_HAVE_FONTCONFIG
Q_COREAPP_STARTUP_FUNCTION(startWithOwnConfiguration)
#endif

bool isKnownFace(const QString &face)
{
    return face == QLatin1String("MS Sans Serif") || face == QLatin1String("Verdana");
}

QFont faceFont(const QString &face, int pixels)
{
    const bool scaled = qApp && qApp->devicePixelRatio() != 1.0;
    Face &standIn = face == QLatin1String("Verdana") ? wideSans : pixels == 11 && !scaled ? bitmapSans : outlineSans;
    QFont font(family(standIn));
    font.setPixelSize(pixels);
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setStyleStrategy(QFont::PreferMatch);
    return font;
}

QFont defaultFont()
{
    return faceFont(QStringLiteral("MS Sans Serif"), 11);
}

bool bringInFontsFor(const QString &text, const QFont &font)
{
#ifdef ZAKHOD_HAVE_FONTCONFIG
    if (desktopFontsIn || text.isEmpty())
        return false;
    // The toolkit looks beyond the face of the font only for a character
    // that face lacks, and never for a line end.
    const QRawFont face = QRawFont::fromFont(font);
    for (const char32_t c : QStringView(text).toUcs4()) {
        if (c < 0x20 || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            continue;
        if (!face.isValid() || !face.supportsCharacter(c)) {
            bringInDesktopFonts();
            return true;
        }
    }
#else
    Q_UNUSED(text);
    Q_UNUSED(font);
#endif
    return false;
}

} // namespace shell
