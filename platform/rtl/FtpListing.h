#pragma once
// Parses the detailed directory listing that an FTP server sends for LIST: the Unix "ls -l"
// format ("drwxr-xr-x 2 owner group 4096 Jan 15 10:30 name") and the DOS format
// ("01-15-24  10:30AM  <DIR>  name"). Lines of neither format ("total 8", blank lines, notes
// of the server) give no entry. Names keep their inner blanks; a link's " -> target" is cut.

#include <QList>
#include <QString>

enum TFtpItemType { ditFile, ditDirectory, ditSymbolicLink };

struct TFtpListItem
{
    QString FileName;
    TFtpItemType ItemType = ditFile;
    qint64 Size = -1; // -1 when the line gives none
};

namespace FtpListing {

QList<TFtpListItem> ParseListing(const QString &listing);
// One line; false when it is of neither format.
bool ParseListingLine(const QString &line, TFtpListItem &item);

} // namespace FtpListing
