#include "shell/pictures/LaterPictures.h"

#include "shell/base/LoadError.h"
#include "shell/base/ErrorReport.h"
#include "shell/components/ImageComponent.h"
#include "shell/window/WindowRegistry.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QList>
#include <QStringList>

#include <emscripten.h>

#include <vector>

namespace shell {

namespace {

struct LaterPicture
{
    enum State { Waiting, Fetching, Arrived, Failed };
    QString file;
    State state = Waiting;
    QByteArray bytes;  // the picture once arrived, or the reason it failed (UTF-16)
};

std::vector<LaterPicture> &laterPictures()
{
    static std::vector<LaterPicture> pictures = [] {
        std::vector<LaterPicture> list;
        for (const QString &file : QStringLiteral(ZAKHOD_LATER_PICTURES).split(QLatin1Char(','), Qt::SkipEmptyParts))
            list.push_back({file, LaterPicture::Waiting, {}});
        return list;
    }();
    return pictures;
}

LaterPicture *find(const QString &file)
{
    for (LaterPicture &picture : laterPictures())
        if (picture.file == file)
            return &picture;
    return nullptr;
}

// The file is asked for beside the page; what arrives is handed to the
// program through the buffer it gives for it, and a failure's reason too.
EM_JS(void, zakhod_fetch_later_picture, (int index, const char *file), {
    const failed = (reason) => {
        const text = String(reason);
        const size = (text.length + 1) * 2;
        stringToUTF16(text, Module._zakhod_later_picture_buffer(index, size), size);
        Module._zakhod_later_picture_failed(index);
    };
    fetch(UTF8ToString(file)).then((response) => {
        if (!response.ok)
            throw new Error('the server answered ' + response.status + ' ' + response.statusText);
        return response.arrayBuffer();
    }).then((buffer) => {
        const bytes = new Uint8Array(buffer);
        HEAPU8.set(bytes, Module._zakhod_later_picture_buffer(index, bytes.length));
        Module._zakhod_later_picture_arrived(index);
    }).catch(failed);
});

void wakeWaitingLoop()
{
    if (auto *dispatcher = QAbstractEventDispatcher::instance())
        dispatcher->wakeUp();
}

} // namespace

bool isLaterPicture(const QString &file)
{
    return find(file) != nullptr;
}

std::optional<BuiltInBytes> laterPictureBytes(const QString &file)
{
    const LaterPicture *picture = find(file);
    if (!picture || picture->state != LaterPicture::Arrived)
        return std::nullopt;
    // Kept for as long as the program runs, as a resource would be, so a
    // bitmap is drawn from where it lies.
    return BuiltInBytes{picture->bytes, reinterpret_cast<const uchar *>(picture->bytes.constData())};
}

void fetchLaterPictures()
{
    for (std::size_t index = 0; index < laterPictures().size(); ++index) {
        LaterPicture &picture = laterPictures()[index];
        if (picture.state != LaterPicture::Waiting && picture.state != LaterPicture::Failed)
            continue;
        picture.state = LaterPicture::Fetching;
        picture.bytes.clear();
        zakhod_fetch_later_picture(int(index), picture.file.toUtf8().constData());
    }
}

bool awaitLaterPictures(QWidget *window)
{
    QList<TImage *> waiting;
    for (TImage *image : window->findChildren<TImage *>())
        if (image->waitsForPicture())
            waiting.append(image);
    if (waiting.isEmpty())
        return true;
    fetchLaterPictures();
    const auto unsettled = [&waiting] {
        for (const TImage *image : waiting)
            if (find(image->pictureFile())->state == LaterPicture::Fetching)
                return true;
        return false;
    };
    while (unsettled() && !WindowRegistry::instance().endRequested())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    if (WindowRegistry::instance().endRequested())
        return false;
    // Reported, not thrown: the web build cannot catch an exception.
    for (const TImage *image : waiting) {
        const LaterPicture *picture = find(image->pictureFile());
        if (picture->state == LaterPicture::Failed) {
            const QString reason = QString::fromUtf16(reinterpret_cast<const char16_t *>(picture->bytes.constData()));
            reportLoadError(LoadError(picture->file, 0, QString(), QStringLiteral("picture could not be fetched: ") + reason));
            return false;
        }
    }
    // FIXME: a picture that arrives but cannot be decoded (a server that
    // answers with something else) throws PictureError here, which the web
    // build cannot catch: the page then says the program has failed,
    // rather than the program's own report.
    for (TImage *image : waiting)
        image->takeArrivedPicture();
    return true;
}

} // namespace shell

extern "C" EMSCRIPTEN_KEEPALIVE char *zakhod_later_picture_buffer(int index, int size)
{
    QByteArray &bytes = shell::laterPictures().at(index).bytes;
    bytes.resize(size);
    return bytes.data();
}

extern "C" EMSCRIPTEN_KEEPALIVE void zakhod_later_picture_arrived(int index)
{
    shell::laterPictures().at(index).state = shell::LaterPicture::Arrived;
    shell::wakeWaitingLoop();
}

extern "C" EMSCRIPTEN_KEEPALIVE void zakhod_later_picture_failed(int index)
{
    shell::laterPictures().at(index).state = shell::LaterPicture::Failed;
    shell::wakeWaitingLoop();
}
