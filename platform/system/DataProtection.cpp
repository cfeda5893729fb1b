/*
 * Seals byte strings under a key file and opens them again. Both directions load the key from disk
 * on each call, creating it first if the file is missing, and wipe their copy once the box has
 * been made or opened. A blob is the magic, a random nonce and then the authenticated ciphertext.
 * Outputs are assigned last, so a failed call leaves the caller's variable as it was.
 */
#include "platform/system/DataProtection.h"

#include "platform/system/PlatformRoot.h"
#include "platform/system/SysErrors.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Sys {

namespace {

const QByteArray kMagic("KXDP\x01", 5);
// With a 24-byte nonce the header takes 29 bytes. The 16-byte authentication tag follows, so 10
// bytes of plain text make a blob of 55.
constexpr qsizetype kHeaderSize = 5 + crypto_secretbox_NONCEBYTES;

QString KeyPath()
{
    return PlatformRoot() + QStringLiteral("/protect.key");
}

bool ReadKey(const QString &path, QByteArray &key)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Fail(ERROR_ACCESS_DENIED);
    // Asks for one byte more than a key holds, so a file that is too long is rejected like one
    // that is too short.
    key = file.read(crypto_secretbox_KEYBYTES + 1);
    if (key.size() != crypto_secretbox_KEYBYTES)
        return Fail(ERROR_FILE_CORRUPT);
    return true;
}

// Writes a new key to a private temporary file and links it in place, so that of two processes
// making a key at once exactly one wins and both use its key.
bool CreateKey(const QString &path)
{
    const QByteArray target = QFile::encodeName(path);
    QByteArray temporary = target + ".XXXXXX";
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0)
        return FailWithErrno(errno);
    unsigned char key[crypto_secretbox_KEYBYTES];
    crypto_secretbox_keygen(key);
    const bool written = ::fchmod(fd, 0600) == 0 &&
                         ::write(fd, key, sizeof key) == ssize_t(sizeof key) && ::fsync(fd) == 0;
    sodium_memzero(key, sizeof key);
    ::close(fd);
    // A link refuses an existing target where a rename would replace it, so EEXIST means another
    // process's key is in place and counts as success. The target name appears only after the key
    // is written and synced.
    const bool linked =
        written && (::link(temporary.constData(), target.constData()) == 0 || errno == EEXIST);
    const int error = errno;
    ::unlink(temporary.constData());
    return linked || FailWithErrno(error);
}

bool LoadKey(QByteArray &key)
{
    // sodium_init gives 1 when it has already run, so only a negative result is a failure.
    if (sodium_init() < 0 || !EnsurePlatformFolder())
        return Fail(ERROR_GEN_FAILURE);
    const QString path = KeyPath();
    if (!QFile::exists(path) && !CreateKey(path))
        return false;
    // The key is read back from the file even after creating it, since another process's key may
    // be the one that was linked.
    return ReadKey(path, key);
}

const unsigned char *Bytes(const QByteArray &data)
{
    return reinterpret_cast<const unsigned char *>(data.constData());
}

} // namespace

bool CryptProtectData(const QByteArray &plain, QByteArray &blob)
{
    QByteArray key;
    if (!LoadKey(key))
        return false;
    QByteArray sealed(kHeaderSize + crypto_secretbox_MACBYTES + plain.size(), Qt::Uninitialized);
    memcpy(sealed.data(), kMagic.constData(), kMagic.size());
    auto *nonce = reinterpret_cast<unsigned char *>(sealed.data() + kMagic.size());
    // A nonce must not repeat under one key, so each blob gets a fresh one; sealing the same text
    // twice gives different blobs.
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    auto *cipher = reinterpret_cast<unsigned char *>(sealed.data() + kHeaderSize);
    crypto_secretbox_easy(cipher, Bytes(plain), plain.size(), nonce, Bytes(key));
    sodium_memzero(key.data(), key.size());
    blob = sealed;
    return true;
}

bool CryptUnprotectData(const QByteArray &blob, QByteArray &plain)
{
    // This check comes before the key is loaded, so a malformed blob creates no key file, and the
    // sizes computed below cannot go negative.
    if (blob.size() < kHeaderSize + crypto_secretbox_MACBYTES || !blob.startsWith(kMagic))
        return Fail(ERROR_INVALID_DATA);
    QByteArray key;
    if (!LoadKey(key))
        return false;
    const auto *nonce = Bytes(blob) + kMagic.size();
    const auto *cipher = Bytes(blob) + kHeaderSize;
    const qsizetype cipherSize = blob.size() - kHeaderSize;
    QByteArray opened(cipherSize - crypto_secretbox_MACBYTES, Qt::Uninitialized);
    const int rc = crypto_secretbox_open_easy(reinterpret_cast<unsigned char *>(opened.data()),
                                              cipher, cipherSize, nonce, Bytes(key));
    sodium_memzero(key.data(), key.size());
    if (rc != 0)
        return Fail(ERROR_INVALID_DATA);
    plain = opened;
    return true;
}

} // namespace Sys
