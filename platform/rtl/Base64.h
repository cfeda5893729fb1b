#pragma once
// Base64 with the standard alphabet and "=" padding. The platform's encoder breaks its output
// into lines of 76 characters separated by CR LF; the one-line form has no breaks. The decoder
// skips CR and LF and raises EConvertError on anything else that is not Base64.

#include <QByteArray>
#include <QString>

QString Base64Encode(const QByteArray &bytes);
QString Base64EncodeOneLine(const QByteArray &bytes);
QByteArray Base64Decode(const QString &text);
