#pragma once
// Data protection in the user's scope: blobs sealed with a secret box (XSalsa20-Poly1305) under a
// 32-byte key that lives in the platform root as protect.key, mode 0600, made on first use.
// Only a process with the same root (the same user, normally) can open them again; a blob made
// under another key, or damaged, fails with 13. Format: docs/formats/platform-root.md.

#include <QByteArray>

namespace Sys {

bool CryptProtectData(const QByteArray &plain, QByteArray &blob);
bool CryptUnprotectData(const QByteArray &blob, QByteArray &plain);

} // namespace Sys
