#include <QApplication>
#include <QWidget>

// The floor the program is measured against: a bare Qt Widgets program
// showing one empty window of the dial-up window's client size.
int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QWidget window;
    window.resize(325, 295);
    window.show();
    return QApplication::exec();
}
