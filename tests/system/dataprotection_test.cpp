/*
 * Checks that protected data can be read back only with the key of the platform root it was made
 * under. The key is the file protect.key in that root, present once something has been protected
 * there, so changing KX_PLATFORM_ROOT changes the key. The fixture gives each test a fresh root,
 * and with it a key of its own.
 */
#include "SystemFixture.h"
#include "platform/system/DataProtection.h"
#include "platform/system/SysErrors.h"

#include <QFile>
#include <sys/stat.h>

class DataProtection : public SystemFixture
{
};

TEST_F(DataProtection, RoundTripsUnderAPrivateKey)
{
    for (const QByteArray &plain :
         {QByteArray(), QByteArray("parola ăîș"), QByteArray(5000, 'x')}) {
        QByteArray blob;
        ASSERT_TRUE(Sys::CryptProtectData(plain, blob));
        // An empty array is contained in every array, so the empty sample is left out of this
        // check.
        EXPECT_FALSE(blob.contains(plain) && !plain.isEmpty());
        QByteArray back;
        ASSERT_TRUE(Sys::CryptUnprotectData(blob, back));
        EXPECT_EQ(back, plain);
    }
    struct stat info;
    ASSERT_EQ(::stat(QFile::encodeName(Root() + QStringLiteral("/protect.key")).constData(), &info),
              0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(info.st_size, 32);
}

TEST_F(DataProtection, DamagedOrForeignBlobsFail)
{
    QByteArray blob;
    ASSERT_TRUE(Sys::CryptProtectData("secret", blob));

    QByteArray plain = "untouched";
    QByteArray flipped = blob;
    // One flipped bit in the last byte keeps the length, so only a check of the content can notice
    // it.
    flipped[flipped.size() - 1] = char(flipped.back() ^ 1);
    for (const QByteArray &bad :
         {flipped, blob.left(blob.size() - 1), QByteArray("KXDP"), QByteArray()}) {
        Sys::SetLastError(0);
        EXPECT_FALSE(Sys::CryptUnprotectData(bad, plain));
        EXPECT_EQ(Sys::GetLastError(), Sys::ERROR_INVALID_DATA);
        // A failed call must leave the caller's output as it was.
        EXPECT_EQ(plain, QByteArray("untouched"));
    }

    // Another root holds another key: the blob cannot be opened there.
    qputenv("KX_PLATFORM_ROOT", QFile::encodeName(Root() + QStringLiteral("-other")));
    // Nothing has been protected under this root yet; the blob made there below covers the case
    // where a different key exists.
    EXPECT_FALSE(Sys::CryptUnprotectData(blob, plain));
    EXPECT_EQ(Sys::GetLastError(), Sys::ERROR_INVALID_DATA);
    QByteArray otherBlob;
    ASSERT_TRUE(Sys::CryptProtectData("secret", otherBlob));
    qputenv("KX_PLATFORM_ROOT", QFile::encodeName(Root()));
    EXPECT_FALSE(Sys::CryptUnprotectData(otherBlob, plain));
    EXPECT_TRUE(Sys::CryptUnprotectData(blob, plain));
    EXPECT_EQ(plain, QByteArray("secret"));
}

TEST_F(DataProtection, DamagedKeyIsReportedAndKept)
{
    QByteArray blob;
    ASSERT_TRUE(Sys::CryptProtectData("secret", blob));
    QFile key(Root() + QStringLiteral("/protect.key"));
    ASSERT_TRUE(key.resize(10));
    QByteArray plain;
    EXPECT_FALSE(Sys::CryptUnprotectData(blob, plain));
    EXPECT_EQ(Sys::GetLastError(), Sys::ERROR_FILE_CORRUPT);
    // Protecting must fail too instead of writing a new key over the damaged one: blobs made with
    // the old key could then never be opened, even if the file were restored. The size of 10 shows
    // that it was left alone.
    EXPECT_FALSE(Sys::CryptProtectData("more", blob));
    EXPECT_EQ(QFile(key.fileName()).size(), 10);
}
