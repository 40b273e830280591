#pragma once

#include <QString>

namespace shell {

// The application title is kept in code page 1251, as the program has
// always kept it; this turns such text into Unicode.
QString fromCp1251(const char *text);

} // namespace shell
