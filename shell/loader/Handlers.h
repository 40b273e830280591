#pragma once

#include <QString>

#include <functional>
#include <utility>
#include <vector>

namespace shell {

// The event handlers of a window class, each under the name its
// description binds it by.
using Handler = std::function<void()>;
using HandlerTable = std::vector<std::pair<QString, Handler>>;

// Binds a member function of a window class under its own name, so that a
// description naming a handler the class lacks fails at load time.
#define SHELL_HANDLER(Name) std::pair<QString, shell::Handler>(QStringLiteral(#Name), [this] { Name(); })

} // namespace shell
