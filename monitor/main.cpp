// Entry point of the monitor. Until the main form lands this shows an empty window with the
// program's title, so that the run script can be tried end to end.
#include <QApplication>
#include <QWidget>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QString title = QStringLiteral("KX Rest Service Monitor");
    QApplication::setApplicationName(title);
    QWidget window;
    window.setWindowTitle(title);
    window.resize(900, 600);
    window.show();
    return QApplication::exec();
}
