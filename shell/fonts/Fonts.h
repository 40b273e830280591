#pragma once

#include <QFont>
#include <QString>

namespace shell {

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

// Where fontconfig is used, the program starts knowing only its built-in
// faces. This brings in the desktop's fonts, once, when `text` has a
// character that the face `font` is drawn in lacks, so that the toolkit
// can draw it from them as it would in any other program. True if they
// came in just now: text laid out before is laid out again to use them.
bool bringInFontsFor(const QString &text, const QFont &font);

} // namespace shell
