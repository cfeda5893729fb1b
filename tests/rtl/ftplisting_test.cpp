// The directory-listing parser: the Unix and DOS formats that FTP servers send, and the lines
// that are neither.

#include "platform/rtl/FtpListing.h"

#include <gtest/gtest.h>

namespace {

// One row of the table: a line as a server sends it and what the parser must make of it. Where
// Parses is false the last three fields are not compared, so those rows just fill them.
struct TLineCase
{
    const char *Name;
    QString Line;
    bool Parses;
    QString FileName;
    TFtpItemType Type;
    // The folder row in DOS format expects -1, as such a line has a DIR mark where the number
    // would be.
    qint64 Size;
};

} // namespace

TEST(FtpListingTest, ParsesUnixAndDosLines)
{
    // With owner Jan and group Feb the date has to be found at Apr 30, not at the first month
    // name, which leaves 4096 as the size. Without a group the size 512 stands one column earlier.
    // A link's name ends before the arrow, and a trailing CR is no part of a name.
    const TLineCase cases[] = {
        {"unix folder with blanks",
         QStringLiteral(
             "drwxr-xr-x   2 root     root         4096 Jan 15 10:30 Versiunea 1.2 build 7"),
         true, QStringLiteral("Versiunea 1.2 build 7"), ditDirectory, 4096},
        {"unix file with year",
         QStringLiteral("-rw-r--r--   1 ftp ftp  123456 Dec  1  2023 KXQRestService.exe.zip\r"),
         true, QStringLiteral("KXQRestService.exe.zip"), ditFile, 123456},
        {"unix without group", QStringLiteral("drwxr-xr-x 3 owner 512 Mar 3 09:00 Versiunea 2"),
         true, QStringLiteral("Versiunea 2"), ditDirectory, 512},
        {"unix link", QStringLiteral("lrwxrwxrwx 1 a b 11 May 5 12:00 Versiunea 3 -> Versiunea 2"),
         true, QStringLiteral("Versiunea 3"), ditSymbolicLink, 11},
        {"unix access-list mark", QStringLiteral("drwxr-xr-x+ 2 a b 4096 Feb 29 23:59 x"), true,
         QStringLiteral("x"), ditDirectory, 4096},
        {"unix owner named like a month",
         QStringLiteral("drwxr-xr-x 2 Jan Feb 4096 Apr 30 08:15 Versiunea Mai"), true,
         QStringLiteral("Versiunea Mai"), ditDirectory, 4096},
        {"dos folder, 12-hour clock",
         QStringLiteral("01-15-24  10:30AM       <DIR>          Versiunea 1.2"), true,
         QStringLiteral("Versiunea 1.2"), ditDirectory, -1},
        {"dos file, 24-hour clock and long year",
         QStringLiteral("12-31-2023  23:05   987 KXRuviDudadu.exe.zip"), true,
         QStringLiteral("KXRuviDudadu.exe.zip"), ditFile, 987},
        {"summary line", QStringLiteral("total 12"), false, {}, ditFile, -1},
        {"empty line", QString(), false, {}, ditFile, -1},
        {"unix line without a name",
         QStringLiteral("drwxr-xr-x 2 a b 4096 Jan 15 10:30"),
         false,
         {},
         ditFile,
         -1},
        {"bad mode",
         QStringLiteral("dqwerty--- 2 a b 4096 Jan 15 10:30 x"),
         false,
         {},
         ditFile,
         -1},
        {"bad day", QStringLiteral("drwxr-xr-x 2 a b 4096 Jan 32 10:30 x"), false, {}, ditFile, -1},
        {"dos without a name",
         QStringLiteral("01-15-24  10:30AM       <DIR>"),
         false,
         {},
         ditFile,
         -1},
        {"server note", QStringLiteral("226 Transfer complete."), false, {}, ditFile, -1},
    };
    for (const TLineCase &c : cases) {
        // A fresh item for each row, so that no field left by the row before can pass for a parsed
        // one.
        TFtpListItem item;
        // A wrong verdict ends the test here, since the fields below mean something just after a
        // successful parse.
        ASSERT_EQ(FtpListing::ParseListingLine(c.Line, item), c.Parses) << c.Name;
        if (!c.Parses)
            continue;
        EXPECT_EQ(item.FileName, c.FileName) << c.Name;
        EXPECT_EQ(item.ItemType, c.Type) << c.Name;
        EXPECT_EQ(item.Size, c.Size) << c.Name;
    }
}

TEST(FtpListingTest, ParsesAWholeListingInOrder)
{
    const QString listing = QStringLiteral("total 8\r\n"
                                           "drwxr-xr-x 2 a b 4096 Jan 15 10:30 B\r\n"
                                           "garbage\r\n"
                                           "01-15-24  10:30AM  <DIR>  A\r\n"
                                           "\r\n");
    const QList<TFtpListItem> items = FtpListing::ParseListing(listing);
    // Of five lines the summary, the garbage and the blank one are dropped without ending the
    // parse. The size is asserted because the indexes below need both items. B before A shows that
    // nothing is sorted.
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items[0].FileName, QStringLiteral("B"));
    EXPECT_EQ(items[1].FileName, QStringLiteral("A"));
}
