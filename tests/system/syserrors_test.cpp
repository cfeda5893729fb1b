/*
 * Checks how the Sys layer reports errors: each listed code has a distinct text, the last error is
 * kept per thread, and handle calls fail with ERROR_INVALID_HANDLE for a handle that is bogus,
 * closed or of another kind. Most checks make a call and then read the last error, so no other Sys
 * call may come between the two.
 */
#include "SystemFixture.h"
#include "platform/system/EventLog.h"
#include "platform/system/Handles.h"
#include "platform/system/Processes.h"
#include "platform/system/Registry.h"
#include "platform/system/Services.h"
#include "platform/system/SysErrors.h"

#include <gtest/gtest.h>
#include <thread>

TEST(SysErrors, EveryCodeOfTheLayerHasItsOwnText)
{
    const unsigned codes[] = {
        Sys::ERROR_FILE_NOT_FOUND,
        Sys::ERROR_ACCESS_DENIED,
        Sys::ERROR_INVALID_HANDLE,
        Sys::ERROR_SERVICE_DOES_NOT_EXIST,
        Sys::ERROR_SERVICE_NOT_ACTIVE,
        Sys::ERROR_SERVICE_ALREADY_RUNNING,
        Sys::ERROR_SERVICE_EXISTS,
        Sys::ERROR_SERVICE_MARKED_FOR_DELETE,
        Sys::ERROR_SERVICE_REQUEST_TIMEOUT,
        Sys::ERROR_SERVICE_CANNOT_ACCEPT_CTRL,
        Sys::ERROR_INVALID_DATA,
        Sys::RPC_S_SERVER_UNAVAILABLE,
        Sys::ERROR_DATABASE_FAILURE,
        Sys::ERROR_DIRECTORY,
    };
    QStringList texts;
    for (const unsigned code : codes) {
        const QString text = Sys::SysErrorMessage(code);
        EXPECT_FALSE(text.contains(QStringLiteral("Unknown"))) << code;
        // The texts gathered so far are searched, so two codes that share a wording fail at the
        // second of them.
        EXPECT_FALSE(texts.contains(text)) << code;
        texts << text;
    }
    EXPECT_EQ(Sys::SysErrorMessage(Sys::ERROR_SERVICE_NOT_ACTIVE),
              QStringLiteral("The service is not running"));
    // A code outside the table must still show its number in the message.
    EXPECT_TRUE(Sys::SysErrorMessage(99999).contains(QStringLiteral("99999")));
}

TEST(SysErrors, LastErrorBelongsToTheThread)
{
    Sys::SetLastError(Sys::ERROR_ACCESS_DENIED);
    // Starts at 1 because ERROR_SUCCESS is 0: the check below passes only if the thread stored
    // what it read.
    unsigned seenByOther = 1;
    std::thread other([&] {
        seenByOther = Sys::GetLastError();
        Sys::SetLastError(Sys::ERROR_INVALID_HANDLE);
    });
    // The join comes before both checks, so the other thread has already set its own error when
    // this one is read.
    other.join();
    EXPECT_EQ(seenByOther, Sys::ERROR_SUCCESS);
    EXPECT_EQ(Sys::GetLastError(), Sys::ERROR_ACCESS_DENIED);
}

class Handles : public SystemFixture
{
};

TEST_F(Handles, BogusClosedAndWrongKindHandlesAreInvalid)
{
    const Sys::HANDLE bogus = 0x7777770;
    const std::function<bool(Sys::HANDLE)> closers[] = {
        Sys::CloseHandle, Sys::CloseServiceHandle, Sys::RegCloseKey, Sys::DeregisterEventSource};
    for (const auto &close : closers) {
        // Clears the code left by the previous closer, which would otherwise pass for this one's.
        Sys::SetLastError(0);
        EXPECT_FALSE(close(bogus));
        EXPECT_EQ(Sys::GetLastError(), Sys::ERROR_INVALID_HANDLE);
    }

    const Sys::HANDLE source = Sys::RegisterEventSource(QStringLiteral("HandleTest"));
    ASSERT_NE(source, 0u);
    EXPECT_FALSE(Sys::CloseHandle(source)); // an event source is not a process or pipe
    EXPECT_EQ(Sys::GetLastError(), Sys::ERROR_INVALID_HANDLE);
    EXPECT_TRUE(Sys::DeregisterEventSource(source));
    EXPECT_FALSE(Sys::DeregisterEventSource(source));
    EXPECT_EQ(Sys::GetLastError(), Sys::ERROR_INVALID_HANDLE);
    EXPECT_FALSE(Sys::ReportEvent(source, Sys::EVENTLOG_INFORMATION_TYPE, 1, {}));
    EXPECT_EQ(Sys::GetLastError(), Sys::ERROR_INVALID_HANDLE);
}

TEST_F(Handles, OwnerKeepsTheErrorOfAnExplicitClose)
{
    {
        Sys::THandle owner(Sys::RegisterEventSource(QStringLiteral("HandleTest")));
        ASSERT_TRUE(owner);
        EXPECT_TRUE(Sys::DeregisterEventSource(owner.Get()));
        // Set after the explicit close and before owner leaves its scope, so the destructor,
        // holding a handle already closed, must leave this value alone.
        Sys::SetLastError(Sys::ERROR_SERVICE_NOT_ACTIVE);
    }
    EXPECT_EQ(Sys::GetLastError(), Sys::ERROR_SERVICE_NOT_ACTIVE);
}
