#pragma once
// A small reader of the instance's ini file: "[Section]" lines and "Key=Value" lines, section
// and key names without regard to letter case, blanks around names and values dropped, lines
// starting with ";" ignored. The first occurrence of a key wins.

#include <QHash>
#include <QString>

class TInstanceIni
{
public:
    // Reads the file; a missing or unreadable file leaves the reader empty and returns false.
    bool Load(const QString &fileName);
    void Parse(const QString &text);

    QString ReadString(const QString &section, const QString &key, const QString &fallback) const;
    int ReadInteger(const QString &section, const QString &key, int fallback) const;

private:
    QHash<QString, QString> FValues; // "section\nkey" in lower case -> value
};
