// kxq-parser-agent [--folder DIR] [--mode normal|silent|late|error|empty]
// Serves the translator's parse requests in the exchange folder (default: "OraToPGServer" under
// the platform root) until it is stopped. Prints "ready" once it listens.

#include "testbed/ParserAgent.h"

#include "platform/system/PlatformRoot.h"

#include <QCoreApplication>
#include <QStringList>
#include <cstdio>

int main(int argc, char **argv)
{
    ParserAgent::KeepFreedMemory();
    QCoreApplication app(argc, argv);
    QString folder = Sys::PlatformRoot() + QStringLiteral("/OraToPGServer");
    ParserAgent::TMode mode = ParserAgent::TMode::Normal;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == u"--folder" && i + 1 < args.size()) {
            folder = args[++i];
        } else if (args[i] == u"--mode" && i + 1 < args.size() &&
                   ParserAgent::ParseMode(args[i + 1], mode)) {
            ++i;
        } else {
            std::fprintf(stderr, "usage: kxq-parser-agent [--folder DIR] "
                                 "[--mode normal|silent|late|error|empty]\n");
            return 2;
        }
    }
    // The platform root is made as the system layer makes it (mode 0700) when the agent's
    // folder lies in it.
    if (folder.startsWith(Sys::PlatformRoot() + u'/'))
        Sys::EnsurePlatformFolder();
    QString error;
    const bool served = ParserAgent::Serve(
        folder, mode,
        [] {
            std::printf("ready\n");
            std::fflush(stdout);
        },
        error);
    if (!served)
        std::fprintf(stderr, "kxq-parser-agent: %s\n", qPrintable(error));
    return served ? 0 : 1;
}
