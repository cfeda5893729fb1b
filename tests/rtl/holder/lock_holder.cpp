// A second process for the lock tests. "kx_lock_holder mutex NAME" or "kx_lock_holder file
// PATH" tries to take the lock once and prints "held" or "busy". Holding, it waits for a line
// on its standard input (or its end), releases, prints "released" and ends.
#include "platform/rtl/LockFiles.h"

#include <QFile>
#include <cstdio>
#include <iostream>
#include <string>

int main(int argc, char **argv)
{
    if (argc != 3)
        return 2;
    const std::string kind = argv[1];
    const QString name = QString::fromLocal8Bit(argv[2]);
    TNamedMutex mutex(name);
    const bool held =
        kind == "mutex" ? mutex.TryAcquire() : CreateLockFile(name, QByteArrayLiteral("holder\n"));
    std::cout << (held ? "held" : "busy") << std::endl;
    if (!held)
        return 0;
    std::string line;
    std::getline(std::cin, line);
    if (kind == "mutex")
        mutex.Release();
    else
        QFile::remove(name);
    std::cout << "released" << std::endl;
    return 0;
}
