// Feeds arbitrary text to the window description parser and, where it
// parses, to the loader that builds a window from it. Every input must either
// build a window or end in the loader's own error.
#include "shell/app/Application.h"
#include "shell/description/Description.h"
#include "shell/window/Form.h"
#include "shell/loader/FormLoader.h"

#include <QApplication>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <memory>

namespace {

// A few handler names, so that descriptions binding events get past the
// check that a handler exists.
shell::HandlerTable handlers()
{
    shell::HandlerTable table;
    for (const char *name : {"Button1Click", "Button2Click", "N1Click", "FormCreate", "Image1Click"})
        table.emplace_back(QString::fromLatin1(name), [] {});
    return table;
}

class Window : public shell::TForm
{
public:
    Window(const QString &text, const shell::HandlerTable &table)
        : TForm(QStringLiteral("TFORMFUZZ"))
    {
        shell::loadForm(this, text, table);
    }
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication qt(*argc, *argv);
    static shell::TApplication application;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const shell::HandlerTable table = handlers();
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    try {
        shell::parseDescription(QStringLiteral("TFORMFUZZ"), text);
    } catch (const shell::LoadError &) {
        return 0;
    }
    try {
        Window window(text, table);
    } catch (const shell::LoadError &) {
    }
    return 0;
}
