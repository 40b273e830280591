#include "shell/pictures/PictureStore.h"

#include <QTest>

#include <dlfcn.h>

using namespace shell;

// A shared libjpeg is not among the libraries the program starts with; it
// is loaded for the first JPEG picture, and where it cannot be, decoding
// fails with the library's name, which the window's load then reports.
class JpegLibraryTest : public QObject
{
    Q_OBJECT

    static bool loaded() { return dlopen(ZAKHOD_JPEG_LIBRARY, RTLD_NOW | RTLD_NOLOAD) != nullptr; }
    static bool unloadable() { return qEnvironmentVariableIsSet("ZAKHOD_TEST_UNLOADABLE_JPEG"); }

private slots:
    void loadedForTheFirstJpegPicture()
    {
        if (unloadable())
            QSKIP("run where libjpeg cannot be loaded");
        QVERIFY2(!loaded(), ZAKHOD_JPEG_LIBRARY " was loaded before any JPEG picture was decoded");
        QCOMPARE(resourcePicture(QStringLiteral("error-sign.jpg")).image().size(), QSize(37, 37));
        QVERIFY2(loaded(), ZAKHOD_JPEG_LIBRARY " is not what decoded the picture");
    }

    void aLibraryThatCannotBeLoadedIsNamed()
    {
        if (!unloadable())
            QSKIP("run with a broken " ZAKHOD_JPEG_LIBRARY " first on the library path");
        for (int attempt = 0; attempt < 2; ++attempt) {
            try {
                resourcePicture(QStringLiteral("error-sign.jpg"));
                QFAIL("a JPEG picture was decoded without libjpeg");
            } catch (const PictureError &error) {
                QVERIFY2(QByteArray(error.what()).contains("cannot load " ZAKHOD_JPEG_LIBRARY), error.what());
            }
        }
    }
};

QTEST_GUILESS_MAIN(JpegLibraryTest)
#include "tst_jpeglibrary.moc"
