/*
 * Checks the in-memory table of instances and its list file: the columns, the rules that run while
 * a row is edited, and the round trip through saving and loading. TInstanceTable supplies a table
 * for a test to fill with Add and to read through Value, which takes a cell of the current row.
 * The password rule is reached through the field's SetText, the suffix rule by calling
 * InstancesDataChange directly. The file tests save from one table and load into another, so what
 * they compare has really passed through the file.
 */
#include "MonitorFixture.h"

#include "InstanceTableFixture.h"
#include "monitor/RestInstances.h"
#include "platform/rtl/Exceptions.h"

#include <QFile>

using namespace RestInstances;

using InstanceTable = MonitorFixture;

TEST_F(InstanceTable, FieldsInOrder)
{
    TInstanceTable instances;
    const QStringList names = {"Sufix", "Folder",   "Service",  "Port", "HTTPS",
                               "AUTH",  "AuthUser", "AuthPass", "Stare"};
    // A size of 0 marks an integer column, so this array gives both the type and the size
    // expected. AuthPass is far wider than the 1024 characters a password may have because the
    // cell holds the protected form.
    const int sizes[] = {60, 4096, 80, 0, 0, 0, 100, 4400, 60};
    ASSERT_EQ(instances.Table.FieldCount(), names.size());
    for (int i = 0; i < names.size(); ++i) {
        const TField *field = instances.Table.Fields()[i];
        EXPECT_EQ(field->FieldName(), names[i]);
        EXPECT_EQ(field->DataType(), sizes[i] ? ftString : ftInteger) << qPrintable(names[i]);
        EXPECT_EQ(field->Size(), sizes[i]) << qPrintable(names[i]);
    }
    EXPECT_TRUE(instances.Table.Active());
    EXPECT_TRUE(instances.Table.IsEmpty());
    // The lookup ignores letter case: both spellings must give the same field object.
    EXPECT_EQ(instances.Table.FieldByName(QStringLiteral("Auth")),
              instances.Table.FieldByName(QStringLiteral("AUTH")));
}

TEST_F(InstanceTable, PasswordCellAndSuffixRules)
{
    TInstanceTable instances;
    instances.Add(QStringLiteral("/a"), {}, QStringLiteral("secret"));
    TField *pass = instances.Table.FieldByName(QStringLiteral("AuthPass"));
    const QString stored = pass->AsString();
    EXPECT_EQ(UnprotectSecret(stored), "secret");
    EXPECT_EQ(pass->DisplayText(), "********");
    EXPECT_EQ(pass->Text(), "********");

    instances.Table.Edit();
    // Eight asterisks are the mask the cell displays, so getting them back means the password was
    // not touched and the stored text stays. Seven asterisks are an ordinary new password.
    pass->SetText(QStringLiteral("********"));
    EXPECT_EQ(pass->AsString(), stored);
    pass->SetText(QStringLiteral("*******"));
    EXPECT_EQ(UnprotectSecret(pass->AsString()), "*******");
    pass->SetText(QString());
    EXPECT_EQ(pass->AsString(), QString());
    EXPECT_EQ(pass->DisplayText(), QString());

    TField *suffix = instances.Table.FieldByName(QStringLiteral("Sufix"));
    // The blanks are trimmed before the name is derived: " 3 " gives KXQService_3.
    suffix->SetAsString(QStringLiteral(" 3 "));
    InstancesDataChange(&instances.Table, suffix);
    EXPECT_EQ(instances.Value("Service"), "KXQService_3");
    InstancesDataChange(&instances.Table, instances.Table.FieldByName(QStringLiteral("Folder")));
    InstancesDataChange(&instances.Table, nullptr);
    EXPECT_EQ(instances.Value("Service"), "KXQService_3");
    // A name the rule would not derive from suffix 3, so a rule that ran after the post would
    // show.
    instances.Table.FieldByName(QStringLiteral("Service"))->SetAsString(QStringLiteral("X"));
    instances.Table.Post();
    // Outside editing the rule leaves the row alone.
    InstancesDataChange(&instances.Table, suffix);
    EXPECT_EQ(instances.Value("Service"), "X");
}

TEST_F(InstanceTable, SaveAndLoad)
{
    const QString file = Root() + QStringLiteral("-list.fds");
    {
        TInstanceTable instances;
        instances.Add(QStringLiteral("/a"), QStringLiteral("1"), QStringLiteral("pa"));
        // The row added last is the current one, so the edit below puts port 8081 into /b.
        instances.Add(QStringLiteral("/b"), {});
        // A pending edit is posted by the save.
        instances.Table.Edit();
        instances.Table.FieldByName(QStringLiteral("Port"))->SetAsInteger(8081);
        SaveInstances(&instances.Table, file);
    }
    TInstanceTable loaded;
    // A list file that does not exist loads as an empty list without raising.
    LoadInstances(&loaded.Table, QStringLiteral("/no/such/file.fds"));
    EXPECT_TRUE(loaded.Table.IsEmpty());
    LoadInstances(&loaded.Table, file);
    ASSERT_EQ(loaded.Table.RecordCount(), 2);
    loaded.Table.First();
    EXPECT_EQ(loaded.Value("Folder"), "/a");
    EXPECT_EQ(UnprotectSecret(loaded.Value("AuthPass")), "pa");
    loaded.Table.Next();
    EXPECT_EQ(loaded.Value("Folder"), "/b");
    EXPECT_EQ(loaded.Table.FieldByName(QStringLiteral("Port"))->AsInteger(), 8081);

    // A damaged file raises and adds nothing.
    QFile damaged(file);
    // ReadWrite does not truncate, so the eight bytes land in the middle of an otherwise intact
    // file.
    ASSERT_TRUE(damaged.open(QIODevice::ReadWrite));
    damaged.seek(damaged.size() / 2);
    damaged.write("garbage!");
    damaged.close();
    EXPECT_THROW(LoadInstances(&loaded.Table, file), Exception);
    // The two rows of the good load are still there: a failed load neither clears nor extends the
    // table.
    EXPECT_EQ(loaded.Table.RecordCount(), 2);
}

TEST_F(InstanceTable, ListFileOfAnotherShape)
{
    const QString file = Root() + QStringLiteral("-other.fds");
    {
        TKvxDBMemTable other(nullptr);
        other.FieldDefs().Add(QStringLiteral("Folder"), ftString, 260);
        other.FieldDefs().Add(QStringLiteral("Extra"), ftString, 10);
        // Fields are matched by name without regard to case and converted to the table's type: the
        // text "9000" in "port" becomes the integer 9000 in Port. Extra has no counterpart and is
        // dropped.
        other.FieldDefs().Add(QStringLiteral("port"), ftString, 10);
        other.FieldDefs().Add(QStringLiteral("AUTH"), ftString, 10);
        other.CreateDataSet();
        other.AppendRecord({QStringLiteral("/x"), QStringLiteral("extra"), QStringLiteral("9000"),
                            QStringLiteral("not a number")});
        other.SaveToFile(file);
    }
    TInstanceTable loaded;
    LoadInstances(&loaded.Table, file);
    ASSERT_EQ(loaded.Table.RecordCount(), 1);
    EXPECT_EQ(loaded.Value("Folder"), "/x");
    EXPECT_EQ(loaded.Table.FieldByName(QStringLiteral("Port"))->AsInteger(), 9000);
    // A value that does not convert stays empty; the rest of the row is kept.
    EXPECT_TRUE(loaded.Table.FieldByName(QStringLiteral("AUTH"))->IsNull());
    EXPECT_TRUE(loaded.Table.FieldByName(QStringLiteral("Stare"))->IsNull());
}

TEST_F(InstanceTable, LongestFolderAndPasswordKeptWholeLongerOnesRefused)
{
    TInstanceTable instances;
    // The slash counts too: 1 + (kMaxFolderLength - 1) characters is exactly the limit, and one
    // more is refused.
    const QString folder = QLatin1Char('/') + QString(kMaxFolderLength - 1, QLatin1Char('f'));
    EXPECT_EQ(FolderTooLong(folder), QString());
    EXPECT_EQ(FolderTooLong(folder + QLatin1Char('g')),
              "Calea folderului (Folder) poate avea cel mult 4096 caractere.");
    // Three UTF-8 bytes per character: the largest protected form a password can take.
    const QString password(kMaxPasswordLength, QChar(0x20AC));
    instances.Add(folder, {}, password);
    EXPECT_EQ(instances.Value("Folder"), folder);
    EXPECT_EQ(UnprotectSecret(instances.Value("AuthPass")), password);

    const QString stored = instances.Value("AuthPass");
    instances.Table.Edit();
    // Caught by hand because the message is compared as well as the throw. The refusal must leave
    // the cell as it was, though the row is still being edited.
    try {
        instances.Table.FieldByName(QStringLiteral("AuthPass"))
            ->SetText(password + QLatin1Char('x'));
        ADD_FAILURE() << "a password longer than the limit was taken";
    } catch (const Exception &error) {
        EXPECT_EQ(error.Message(), "Parola (PassAuth) poate avea cel mult 1024 caractere.");
    }
    EXPECT_EQ(instances.Value("AuthPass"), stored);
    instances.Table.Cancel();
}

TEST_F(InstanceTable, ListSavedWithTheOldSizesLoadsUnchanged)
{
    const QString file = Root() + QStringLiteral("-old.fds");
    // One slash and 259 letters fill the old Folder width of 260 exactly.
    const QString folder = QLatin1Char('/') + QString(259, QLatin1Char('o'));
    const QString stored = ProtectSecret(QString(600, QLatin1Char('p')));
    {
        TKvxDBMemTable old(nullptr);
        old.FieldDefs().Add(QStringLiteral("Sufix"), ftString, 60);
        old.FieldDefs().Add(QStringLiteral("Folder"), ftString, 260);
        old.FieldDefs().Add(QStringLiteral("AuthPass"), ftString, 1024);
        old.CreateDataSet();
        old.AppendRecord({QStringLiteral("s"), folder, stored});
        old.SaveToFile(file);
    }
    TInstanceTable loaded;
    LoadInstances(&loaded.Table, file);
    ASSERT_EQ(loaded.Table.RecordCount(), 1);
    EXPECT_EQ(loaded.Value("Sufix"), "s");
    EXPECT_EQ(loaded.Value("Folder"), folder);
    // The protected text is compared as it stands: loading copies it and does not protect it
    // afresh.
    EXPECT_EQ(loaded.Value("AuthPass"), stored);
    EXPECT_EQ(UnprotectSecret(loaded.Value("AuthPass")), QString(600, QLatin1Char('p')));
}
