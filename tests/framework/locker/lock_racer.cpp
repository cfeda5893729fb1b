// A process of the lock race: "kx_lock_racer FILE USER" waits for a line on its standard input,
// then tries to lock FILE for USER with AcquireFileLock and prints "won" or "lost". A winner
// waits for another line (or the input's end), releases the lock and prints "released". No box
// is ever shown: a lock held by another user answers as if the question was cancelled.
#include "framework/base/KvxCtrl32Global.h"
#include "framework/base/MLCtrl32.h"

#include <QCoreApplication>

#include <iostream>
#include <string>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 3)
        return 2;
    const QString fileName = QString::fromLocal8Bit(argv[1]);
    CurrentUserName = QString::fromLocal8Bit(argv[2]);
    MLCtrl32Init();
    std::string line;
    std::getline(std::cin, line);
    const bool won = AcquireFileLock(fileName);
    std::cout << (won ? "won" : "lost") << std::endl;
    if (won) {
        std::getline(std::cin, line);
        ReleaseFileLock(fileName);
        std::cout << "released" << std::endl;
    }
    MLCtrl32Done();
    return 0;
}
