// Saves one file through the atomic writer again and again until it is killed: the files test
// kills it during its saves and looks at what is left beside the file.
//   kx_test_atomic_writer <file> <size>
// Every save writes <size> bytes of one letter, the next letter each time, so a reader can tell
// a whole file from a torn one.

#include "platform/rtl/Files.h"

#include <QByteArray>
#include <QString>

int main(int argc, char **argv)
{
    if (argc != 3)
        return 2;
    const QString target = QString::fromLocal8Bit(argv[1]);
    const qsizetype size = QByteArray(argv[2]).toLongLong();
    for (char letter = 'a';; letter = letter == 'z' ? 'a' : char(letter + 1))
        AtomicWriteFile(target, QByteArray(size, letter));
}
