// Test entry point shared by every test executable: a QApplication exists for the whole run,
// as it does in the program, so event loops, timers and queued calls work in tests.
#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("KX_SOURCE_DIR"))
        qputenv("KX_SOURCE_DIR", KX_DEFAULT_SOURCE_DIR);
    if (qEnvironmentVariableIsEmpty("KX_BIN_DIR"))
        qputenv("KX_BIN_DIR", KX_DEFAULT_BIN_DIR);
    QApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
