/*
 * Checks the registry calls against a database of the test's own: values keep their type, handles
 * keep the rights they were opened with, and a service's key appears and goes with the service.
 * Keys are opened under a root, used through the returned handle, and a failed call is judged by
 * the last error read right after it. Names of keys and values are compared without regard to
 * case.
 */
#include "SystemFixture.h"
#include "platform/system/Registry.h"
#include "platform/system/Services.h"
#include "platform/system/SysErrors.h"

class Registry : public SystemFixture
{
};

TEST_F(Registry, ValuesRoundTripWithTheirTypes)
{
    Sys::HKEY key = 0;
    ASSERT_TRUE(Sys::RegCreateKeyEx(Sys::HKEY_LOCAL_MACHINE, QStringLiteral("SOFTWARE\\Kx\\Test"),
                                    Sys::KEY_ALL_ACCESS, key));
    const Sys::THandle owner(key);
    EXPECT_TRUE(Sys::RegSetStringValue(key, QStringLiteral("Name"), QStringLiteral("ăîș text")));
    // The text between percent signs must come back as written: the type only marks it as
    // expandable, and the read below does not expand it.
    EXPECT_TRUE(
        Sys::RegSetExpandStringValue(key, QStringLiteral("Path"), QStringLiteral("%X%\\y")));
    // Written first so that the next line has something to replace: were the two spellings
    // separate values, Count would still read -5 below.
    EXPECT_TRUE(Sys::RegSetIntegerValue(key, QStringLiteral("Count"), -5));
    EXPECT_TRUE(Sys::RegSetIntegerValue(key, QStringLiteral("count"), 42)); // same value name

    // A second handle, opened by another spelling of the path, reads what the first wrote.
    Sys::HKEY reader = 0;
    // Differs from the path created above in case and by a backslash at each end, yet must reach
    // the same key.
    ASSERT_TRUE(Sys::RegOpenKeyEx(Sys::HKEY_LOCAL_MACHINE, QStringLiteral("\\software\\KX\\test\\"),
                                  Sys::KEY_READ, reader));
    QString text;
    unsigned type = 0;
    EXPECT_TRUE(Sys::RegQueryStringValue(reader, QStringLiteral("NAME"), text, &type));
    EXPECT_EQ(text, QStringLiteral("ăîș text"));
    EXPECT_EQ(type, Sys::REG_SZ);
    EXPECT_TRUE(Sys::RegQueryStringValue(reader, QStringLiteral("Path"), text, &type));
    EXPECT_EQ(text, QStringLiteral("%X%\\y"));
    EXPECT_EQ(type, Sys::REG_EXPAND_SZ);
    qint32 number = 0;
    EXPECT_TRUE(Sys::RegQueryIntegerValue(reader, QStringLiteral("Count"), number));
    EXPECT_EQ(number, 42);

    // The value exists but holds an integer, so the error is about its type; a name that is not
    // there gives file not found instead.
    EXPECT_FALSE(Sys::RegQueryStringValue(reader, QStringLiteral("Count"), text));
    EXPECT_EQ(Sys::GetLastError(), Sys::ERROR_INVALID_DATATYPE);
    EXPECT_FALSE(Sys::RegQueryStringValue(reader, QStringLiteral("Missing"), text));
    EXPECT_EQ(Sys::GetLastError(), Sys::ERROR_FILE_NOT_FOUND);
    // The reader was opened with KEY_READ only, so it may not write, even though the other handle
    // to this key may.
    EXPECT_FALSE(Sys::RegSetStringValue(reader, QStringLiteral("Name"), QStringLiteral("x")));
    EXPECT_EQ(Sys::GetLastError(), Sys::ERROR_ACCESS_DENIED);
    EXPECT_TRUE(Sys::RegCloseKey(reader));
}

// Asking for write access does not make the key either; only RegCreateKeyEx does.
TEST_F(Registry, MissingKeyIsNotCreatedByOpen)
{
    Sys::HKEY key = 0;
    EXPECT_FALSE(Sys::RegOpenKeyEx(Sys::HKEY_LOCAL_MACHINE,
                                   QStringLiteral("SYSTEM\\CurrentControlSet\\Services\\Nope"),
                                   Sys::KEY_READ | Sys::KEY_WRITE, key));
    EXPECT_EQ(Sys::GetLastError(), Sys::ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(key, 0u);
    // A second open fails too, so the first one left no key behind.
    EXPECT_FALSE(Sys::RegOpenKeyEx(Sys::HKEY_LOCAL_MACHINE,
                                   QStringLiteral("SYSTEM\\CurrentControlSet\\Services\\Nope"),
                                   Sys::KEY_READ, key));
    // The parent is neither a root nor an open key, and that is reported before any path matters.
    EXPECT_FALSE(Sys::RegOpenKeyEx(0x1234, QStringLiteral("x"), Sys::KEY_READ, key));
    EXPECT_EQ(Sys::GetLastError(), Sys::ERROR_INVALID_HANDLE);
}

TEST_F(Registry, ServiceKeyLivesExactlyAsLongAsItsService)
{
    const QString name = QStringLiteral("Kx_Reg_1");
    const QString keyPath = QStringLiteral("SYSTEM\\CurrentControlSet\\Services\\") + name;
    const Sys::THandle manager(Sys::OpenSCManager({}, Sys::SC_MANAGER_ALL_ACCESS));
    // Creating the service also makes its key, with the command line as ImagePath. The quotes are
    // part of the value and must survive.
    const Sys::THandle service(Sys::CreateService(manager.Get(), name, {}, Sys::SERVICE_ALL_ACCESS,
                                                  QStringLiteral("\"/bin/true\"")));
    ASSERT_TRUE(service);
    // A sibling whose name starts the same way must survive the deletion below.
    const Sys::THandle sibling(Sys::CreateService(manager.Get(), name + QStringLiteral("0"), {},
                                                  Sys::SERVICE_ALL_ACCESS,
                                                  QStringLiteral("/bin/true")));

    Sys::HKEY key = 0;
    ASSERT_TRUE(Sys::RegOpenKeyEx(Sys::HKEY_LOCAL_MACHINE, keyPath, Sys::KEY_ALL_ACCESS, key));
    const Sys::THandle keyOwner(key);
    QString imagePath;
    EXPECT_TRUE(Sys::RegQueryStringValue(key, QStringLiteral("ImagePath"), imagePath));
    EXPECT_EQ(imagePath, QStringLiteral("\"/bin/true\""));

    ASSERT_TRUE(Sys::DeleteService(service.Get()));
    Sys::HKEY gone = 0;
    EXPECT_FALSE(Sys::RegOpenKeyEx(Sys::HKEY_LOCAL_MACHINE, keyPath, Sys::KEY_READ, gone));
    // This handle was opened before the service was deleted. Writing through it must fail with its
    // own code and must not bring the key back.
    EXPECT_FALSE(
        Sys::RegSetExpandStringValue(key, QStringLiteral("ImagePath"), QStringLiteral("x")));
    EXPECT_EQ(Sys::GetLastError(), Sys::ERROR_KEY_DELETED);
    Sys::HKEY siblingKey = 0;
    // The names are Kx_Reg_1 and Kx_Reg_10, so a deletion that matched by prefix would take both.
    EXPECT_TRUE(Sys::RegOpenKeyEx(Sys::HKEY_LOCAL_MACHINE, keyPath + QStringLiteral("0"),
                                  Sys::KEY_READ, siblingKey));
    Sys::RegCloseKey(siblingKey);
}
