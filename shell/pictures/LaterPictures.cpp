#include "shell/pictures/LaterPictures.h"

// Where every picture is built in (the desktop builds), none is a later one
// and no window waits for one. A web page fetches them instead
// (platform/web/FetchedPictures.cpp).

namespace shell {

bool isLaterPicture(const QString &) { return false; }
std::optional<BuiltInBytes> laterPictureBytes(const QString &) { return std::nullopt; }
void fetchLaterPictures() {}
bool awaitLaterPictures(QWidget *) { return true; }

} // namespace shell
