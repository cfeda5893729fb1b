// Writes every picture of both picture holders as a PNG of the same size, with a resource list
// naming them, for the picture benchmark's reference set.
#include "framework/controls/KvxImageSource.h"
#include "framework/controls/KvxImageSource1.h"
#include "platform/toolkit/Bitmap.h"
#include "platform/toolkit/ExtCtrlsPanels.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTextStream>
#include <cstdio>

// Renders the framework's pictures to disk: it makes the folder, starts the image source, walks
// the components of both holders and saves each non-empty TImage as a PNG while adding its name to
// pictures.qrc. The list's /pictures prefix is the path that BM_LoadResourcePngs enumerates. The
// exit code is 2 for wrong usage, 1 for a failed open, a failed save or a caught exception, and 0
// otherwise.
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: kx_dump_pictures <folder>\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(folder);
    try {
        InitKvxImageSource();
        QFile qrc(folder + QStringLiteral("/pictures.qrc"));
        if (!qrc.open(QIODevice::WriteOnly | QIODevice::Text))
            return 1;
        QTextStream out(&qrc);
        out << "<RCC><qresource prefix=\"/pictures\">\n";
        int written = 0;
        for (const TComponent *holder :
             {static_cast<TComponent *>(GlobalImageSource),
              static_cast<TComponent *>(GlobalImageSource->GrafSource())}) {
            for (int i = 0; i < holder->ComponentCount(); ++i) {
                auto *image = qobject_cast<TImage *>(holder->Components(i));
                if (!image || !image->Picture()->Graphic() || image->Picture()->Graphic()->Empty())
                    continue;
                // The running number keeps names unique when both holders own a component of the
                // same name. It rises only for images that pass the test above, so the total
                // printed matches the entries in the list.
                const QString name = QStringLiteral("%1_%2.png").arg(written++).arg(image->Name());
                if (!image->Picture()->Graphic()->ToImage().save(folder + QLatin1Char('/') + name,
                                                                 "PNG"))
                    return 1;
                out << "<file>" << name << "</file>\n";
            }
        }
        out << "</qresource></RCC>\n";
        DoneKvxImageSource();
        std::printf("%d pictures\n", written);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
