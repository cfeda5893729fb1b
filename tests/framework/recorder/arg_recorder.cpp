// A program that the desktop-utility tests open. It writes its name and arguments, one a line, to
// the file that KX_ARG_RECORD names (complete or not at all, through a rename). With
// KX_ARG_RECORDER_STAY set it then stays until killed; with KX_ARG_RECORDER_WINDOW set it shows
// a window with that title and stays.
#include <QApplication>
#include <QByteArray>
#include <QWidget>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

void Record(int argc, char **argv)
{
    const char *target = std::getenv("KX_ARG_RECORD");
    if (!target || !*target)
        return;
    const std::string temporary = std::string(target) + ".tmp";
    FILE *file = std::fopen(temporary.c_str(), "w");
    if (!file)
        return;
    for (int i = 0; i < argc; ++i)
        std::fprintf(file, "%s\n", argv[i]);
    if (std::fclose(file) == 0)
        std::rename(temporary.c_str(), target);
}

} // namespace

int main(int argc, char **argv)
{
    Record(argc, argv);
    const QByteArray title = qgetenv("KX_ARG_RECORDER_WINDOW");
    if (!title.isEmpty()) {
        QApplication app(argc, argv);
        QWidget window;
        window.setWindowTitle(QString::fromUtf8(title));
        window.setGeometry(200, 200, 240, 160);
        window.show();
        return app.exec();
    }
    if (std::getenv("KX_ARG_RECORDER_STAY"))
        for (;;)
            ::pause();
    return 0;
}
