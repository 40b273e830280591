#pragma once

#include "shell/base/LoadError.h"

#include <QString>
#include <QStringList>

#include <stdexcept>
#include <vector>

// A window description is a small declarative text:
//
//   object Form2: TForm2
//     Caption = "Title"
//     object Label1: TLabel
//       Left = 8
//     end
//   end
//
// Values are integers, "strings" (continued on lines that start with +),
// identifiers and [sets, of, identifiers]. Lines starting with # are comments.

namespace shell {

struct Value
{
    enum Kind { Integer, String, Identifier, Set };
    Kind kind = Integer;
    int integer = 0;
    QString text;     // String and Identifier
    QStringList set;  // Set
    int line = 0;
};

struct Setting
{
    QString key;
    Value value;
};

struct Node
{
    QString name;
    QString kind;
    int line = 0;
    std::vector<Setting> settings;
    std::vector<Node> children;
};

// Parses a whole description; throws LoadError on any syntax fault.
Node parseDescription(const QString &resource, const QString &text);

} // namespace shell
