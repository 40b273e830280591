#pragma once

#include "shell/pictures/PictureStore.h"

#include <QString>

#include <optional>

class QWidget;

namespace shell {

// In a web page the largest pictures, which only a later window shows, are
// not part of the module: they lie beside it in the page's folder and are
// fetched once the main window has been painted, so that the first download
// is smaller by their size. The desktop builds keep them built in: there no
// picture is a later one, and no window waits.
bool isLaterPicture(const QString &file);
// A later picture's bytes once they have arrived.
std::optional<BuiltInBytes> laterPictureBytes(const QString &file);
// Starts fetching the later pictures that are not here yet.
void fetchLaterPictures();
// Waits in a local event loop until every picture the images of `window`
// wait for has arrived, and gives the images their pictures. False when
// one could not be fetched, which is reported as a broken resource is (it is
// fetched again at the next wait), or when the program's end came first.
bool awaitLaterPictures(QWidget *window);

} // namespace shell
