#pragma once
// Text in the legacy code page of the framework's Romanian files: Windows-1250, without a
// byte-order mark. Reading takes a byte-order mark (UTF-8, UTF-16 LE or BE) as the encoding
// and skips it; bytes the code page leaves undefined, and broken sequences of an encoding a
// mark chose, read as U+FFFD. Writing turns the comma-below letters "ș ț Ș Ț",
// which the code page lacks, into the cedilla letters it holds; every other character it
// cannot hold becomes "?".

#include <QByteArray>
#include <QString>

class TStrings;

QString DecodeLegacyText(const QByteArray &bytes);
QByteArray EncodeLegacyText(const QString &text);

// The bytes read in the code page alone, whatever their first bytes look like; false (text
// then holds U+FFFD there) when a byte is one the code page leaves undefined.
bool DecodeCodePageBytes(QByteArrayView bytes, QString &text);
// True when EncodeLegacyText writes every character of the text as itself (the comma-below
// letters count, as their cedilla letters), so that nothing becomes "?".
bool LegacyCanHold(const QString &text);

// Fills lines from the file, split at CR LF, LF or a lone CR (a final break ends the last
// line). Raises EFileError when the file cannot be read; lines then stay as they were.
void LoadLegacyTextFile(TStrings *lines, const QString &fileName);
// The bytes of the lines in the code page, each ended by CR LF.
QByteArray LegacyTextBytes(const TStrings *lines);
// Writes those bytes, replacing the file atomically.
void SaveLegacyTextFile(const TStrings *lines, const QString &fileName);
