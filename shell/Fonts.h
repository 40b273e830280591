#pragma once

#include <QFont>
#include <QString>

namespace shell {

// Registers the faces built into the executable; once per process.
// Throws LoadError naming a face that is missing or broken.
void loadFonts();

// True when the description may name `face`.
bool isKnownFace(const QString &face);

// The font standing in for `face` with a character height of `pixels`.
// Small text uses the bitmap face at its own size; large text and scaled
// screens use an outline face of the same metrics, unhinted so that widths
// do not follow the desktop's settings.
QFont faceFont(const QString &face, int pixels);

// The default font of every window.
QFont defaultFont();

} // namespace shell
