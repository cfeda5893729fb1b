// The FTP client against a real FTP server on the loopback interface: its limits on downloads
// and listings, and errors that name what was asked for with the server's answer.

#include "LoopbackFtpServer.h"

#include "platform/rtl/FtpClient.h"
#include "support/qt_printers.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

namespace {

// Gives each test its own server and a connected client. The served folder and the local one are
// siblings in one temporary folder, so whatever a failed download leaves behind can be seen apart
// from the server's files.
class FtpClientTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(FDir.isValid());
        ASSERT_TRUE(QDir().mkpath(ServerRoot()));
        ASSERT_TRUE(QDir().mkpath(LocalFolder()));
        FServer = std::make_unique<TLoopbackFtpServer>(ServerRoot(),
                                                       FDir.filePath(QStringLiteral("ftpd.log")));
        ASSERT_TRUE(FServer->Start());
        Ftp.Host = QStringLiteral("127.0.0.1");
        // The port is read after Start and set before Connect, which needs it.
        Ftp.Port = FServer->Port();
        ASSERT_NO_THROW(Ftp.Connect());
    }

    QString ServerRoot() const { return FDir.filePath(QStringLiteral("server")); }
    QString LocalFolder() const { return FDir.filePath(QStringLiteral("local")); }
    // Hidden entries are listed too, so a temporary file with a leading dot would not go
    // unnoticed.
    QStringList LocalFiles() const
    {
        return QDir(LocalFolder())
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }

    // The message of the EFtpError that `call` raises; empty (after a failure) when none.
    static QString FtpError(const std::function<void()> &call)
    {
        try {
            call();
            // Records the failure without leaving, so the empty text returned below fails the
            // caller's comparison as well. An exception of another type is not caught here.
            ADD_FAILURE() << "no error";
        } catch (const EFtpError &error) {
            return error.Message();
        }
        return {};
    }

    TFtpClient Ftp{nullptr};

private:
    // Members are destroyed in reverse order, so the server object goes before the folder that it
    // serves and logs into.
    QTemporaryDir FDir;
    std::unique_ptr<TLoopbackFtpServer> FServer;
};

} // namespace

TEST_F(FtpClientTest, DownloadsAndListingsStopAtTheirLimits)
{
    WriteTestFile(ServerRoot() + QStringLiteral("/kit/big.zip"), QByteArray(5000, 'x'));
    // Exactly as long as the download limit set below: 1000 bytes still pass, so the limit itself
    // is allowed.
    WriteTestFile(ServerRoot() + QStringLiteral("/kit/small.zip"), QByteArray(1000, 'x'));
    const QString local = LocalFolder() + QStringLiteral("/big.zip");
    Ftp.MaxDownloadSize = 1000;
    // Small enough that the listing of just two files goes over it.
    Ftp.MaxListingSize = 100;

    EXPECT_EQ(FtpError([&] { Ftp.Get(QStringLiteral("kit/big.zip"), local); }),
              QStringLiteral("Cannot download \"kit/big.zip\": it is larger than the limit of "
                             "1000 bytes"));
    EXPECT_EQ(LocalFiles(), QStringList()) << "neither the file nor a temporary one is left";
    EXPECT_EQ(FtpError([&] { Ftp.List(QStringLiteral("kit")); }),
              QStringLiteral("Cannot list the folder \"kit\": it is larger than the limit of 100 "
                             "bytes"));

    // At the limit the transfer is whole, and the connection still serves.
    Ftp.Get(QStringLiteral("kit/small.zip"), local);
    // This transfer follows two refusals on the same connection, so it also shows that an aborted
    // transfer leaves no stray data or answers behind.
    EXPECT_EQ(ReadTestFile(local), QByteArray(1000, 'x'));
    // 16 MiB. The limit of 100 would refuse this same folder again.
    Ftp.MaxListingSize = 16 << 20;
    Ftp.List(QStringLiteral("kit"));
    EXPECT_EQ(Ftp.ListResult.size(), 2);
}

TEST_F(FtpClientTest, ADownloadAbove1GiBIsRefused)
{
    // Sparse: the server holds one byte more than the limit without the disk holding it.
    QFile huge(ServerRoot() + QStringLiteral("/huge.zip"));
    ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
    // 1073741825 bytes. No limit is set in this test, so it is the client's own default that
    // refuses the file.
    ASSERT_TRUE(huge.resize((qint64(1) << 30) + 1));
    huge.close();

    EXPECT_EQ(FtpError([&] {
                  Ftp.Get(QStringLiteral("huge.zip"), LocalFolder() + QStringLiteral("/huge.zip"));
              }),
              QStringLiteral("Cannot download \"huge.zip\": it is larger than the limit of 1 GiB"));
    EXPECT_EQ(LocalFiles(), QStringList());
}

TEST_F(FtpClientTest, RefusalsNameThePathAndTheServersAnswer)
{
    const QString list = FtpError([&] { Ftp.List(QStringLiteral("KXQSuite/Versiuni KXQ/")); });
    // Only the beginning is compared, because the words after the code 550 are the server's own.
    // The path keeps its blank and its trailing slash as they were asked for.
    EXPECT_TRUE(list.startsWith(QStringLiteral(
        "Cannot list the folder \"KXQSuite/Versiuni KXQ/\": the server answered \"550 ")))
        << qPrintable(list);
    const QString get = FtpError([&] {
        Ftp.Get(QStringLiteral("a b/kit.zip"), LocalFolder() + QStringLiteral("/kit.zip"));
    });
    EXPECT_TRUE(get.startsWith(
        QStringLiteral("Cannot download \"a b/kit.zip\": the server answered \"550 ")))
        << qPrintable(get);
    // The refused download must not leave an empty file behind either.
    EXPECT_EQ(LocalFiles(), QStringList());
}
