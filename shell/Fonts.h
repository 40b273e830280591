#pragma once

#include <QFont>
#include <QString>

namespace shell {

// Starts reading the desktop's font configuration on another thread, where
// the platform has one; the first face registered waits for it. On Windows
// it picks the toolkit's FreeType engine for the built-in faces instead.
// Called first thing in main(), before the toolkit starts.
void readFontConfigurationAhead();

// True when the description may name `face`.
bool isKnownFace(const QString &face);

// The font standing in for `face` with a character height of `pixels`.
// Small text uses the bitmap face at its own size; large text and scaled
// screens use an outline face of the same metrics, unhinted so that widths
// do not follow the desktop's settings. The face built into the executable
// is registered on its first use; throws LoadError naming it if it is
// missing or broken.
QFont faceFont(const QString &face, int pixels);

// The default font of every window.
QFont defaultFont();

} // namespace shell
