#pragma once

namespace shell {

// Makes every window read as a dialog named by its title, and the
// components the program draws itself (pictures, bevels) read with their
// own roles.
void installAccessibility();

} // namespace shell
