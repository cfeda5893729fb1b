// Entry point of the benchmarks that paint: a QApplication on the offscreen platform exists
// for the whole run, as it does in the program.
#include "PeerRatios.h"

#include <QApplication>

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    bench::RunBenchmarks(argc, argv);
    return 0;
}
