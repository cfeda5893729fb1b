// Entry point of the tests that need a real window system: they run on their own X display
// with a stacking window manager, started here and stopped when the tests end.
#include "support/XSession.h"

#include <QApplication>
#include <cstdio>
#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("KX_SOURCE_DIR"))
        qputenv("KX_SOURCE_DIR", KX_DEFAULT_SOURCE_DIR);
    if (qEnvironmentVariableIsEmpty("KX_BIN_DIR"))
        qputenv("KX_BIN_DIR", KX_DEFAULT_BIN_DIR);
    testing::InitGoogleTest(&argc, argv);
    // Listing the tests (at build time) needs no display.
    if (GTEST_FLAG_GET(list_tests))
        return RUN_ALL_TESTS();
    std::unique_ptr<TXSession> session;
    try {
        session = std::make_unique<TXSession>();
    } catch (const std::exception &e) {
        std::fprintf(stderr, "No X session for the tests: %s\n", e.what());
        return 1;
    }
    qputenv("DISPLAY", QByteArray::fromStdString(session->Display()));
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
