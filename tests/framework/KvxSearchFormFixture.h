#pragma once
// Shared by the search forms' tests: a settings folder of their own with the rights out of the
// way, a data module that records the records it was asked to show, and the set-up on the
// PostgreSQL test database (a company session that is the current connection, scripted modal
// windows and message boxes, a data module on the session).

#include "KvxConnectionFixture.h"
#include "KvxScriptedBoxes.h"
#include "ShowingModule.h"
#include "framework/base/KvxCtrl32Global.h"
#include "framework/data/KvxDBDataModule.h"
#include "framework/data/KvxDBTables.h"
#include "framework/forms/KvxPersistent.h"
#include "framework/grid/KvxDBDataViewInfo.h"
#include "framework/grid/KvxDBSearchBaseForm.h"
#include "framework/grid/KvxGridHooks.h"
#include "framework/grid/KvxSearchForm.h"

#include "platform/rtl/Exceptions.h"

#include <QTemporaryDir>
#include <optional>

// The settings folder (ConfigFolder) of a test, and the views' rights switched off (the test
// views carry no permission names); both put back at the end.
class TSearchFormSettingsScope
{
public:
    TSearchFormSettingsScope()
        : FSaved(ConfigFolder)
    {
        ConfigFolder = Dir.path() + u'/';
        g_UseRights = false;
    }
    ~TSearchFormSettingsScope()
    {
        ConfigFolder = FSaved;
        g_UseRights = true;
    }
    TSearchFormSettingsScope(const TSearchFormSettingsScope &) = delete;
    TSearchFormSettingsScope &operator=(const TSearchFormSettingsScope &) = delete;

    QString Path() const { return Dir.path(); }
    QString FilePath(const QString &name) const { return Dir.filePath(name); }

    QTemporaryDir Dir;

private:
    QString FSaved;
};

// For the scope's time a view's search form is of class T (the plain one or the extended
// browse form), made as the application's start-up makes it (the test binary installs no
// factory of its own).
template<class T>
class TSearchFormsScope
{
public:
    TSearchFormsScope()
        : FSaved(KvxGridHooks::CreateSearchForm.Installed())
    {
        KvxGridHooks::CreateSearchForm.Install(
            [](KvxGridHooks::TSearchFormKind, TComponent *owner) -> TForm * {
                return TForm::Create<T>(owner);
            });
    }
    ~TSearchFormsScope() { KvxGridHooks::CreateSearchForm.Install(FSaved); }
    TSearchFormsScope(const TSearchFormsScope &) = delete;
    TSearchFormsScope &operator=(const TSearchFormsScope &) = delete;

private:
    decltype(KvxGridHooks::CreateSearchForm)::TRoutine FSaved;
};

using TPlainSearchFormsScope = TSearchFormsScope<TKvxSForm>;

// A settings reader that fails on every row, installed for the scope's time: the forms' settings
// could not be read.
class TFailingSettingsReader : public TKvxXMLControlReader
{
public:
    void ReadProperty(const QString &, const QString &, QString &) override
    {
        ++Reads;
        throw EFileError(QStringLiteral("settings unreadable"));
    }
    static inline int Reads = 0;
};

class TFailingSettingsScope
{
public:
    TFailingSettingsScope()
    {
        TFailingSettingsReader::Reads = 0;
        TKvxPersistenceConfig::SetReaderClass(KvxReaderClassOf<TFailingSettingsReader>);
    }
    ~TFailingSettingsScope() { TKvxPersistenceConfig::Finalize(); }
    TFailingSettingsScope(const TFailingSettingsScope &) = delete;
    TFailingSettingsScope &operator=(const TFailingSettingsScope &) = delete;
};

// NVIEW64 (fixtures 060, 061) edited through its work table TMP_NVIEW64 on session (made here)
// and the package PKG_NVIEW64, which gives new records codes from 2^33 + 1.
inline std::unique_ptr<TKvxDBMasterTable> Nview64Master(TKvxSQLConnection *session)
{
    TSQLQuery temps(nullptr);
    temps.SetConnection(session);
    temps.SQL()->SetText(QStringLiteral("CALL firma1.create_nview64_temps()"));
    temps.ExecSQL();
    auto master = std::make_unique<TKvxDBMasterTable>(nullptr);
    master->SetConnection(session);
    master->SetTableName(QStringLiteral("TMP_NVIEW64"));
    return master;
}

// A company session "FIRMA1" as the current connection, the settings scope, scripted boxes and
// a data module on the session (named by the test).
class KvxSearchFormPgFixture : public KvxPgConnectionTest
{
protected:
    void SetUp() override
    {
        KvxPgConnectionTest::SetUp();
        if (IsSkipped())
            return;
        Conn = NewConnection(QStringLiteral("FIRMA1"));
        KvxMent32Global::g_CurrentConnection = Conn.get();
        Settings.emplace();
        ASSERT_TRUE(Settings->Dir.isValid());
        Boxes = std::make_unique<TKvxScriptedBoxes>();
        Module.reset(TDataModule::Create<TShowingModule>(nullptr));
        Module->SetSQLConnection(Conn.get());
    }
    // Descendants free their forms and views first.
    void TearDown() override
    {
        Boxes.reset();
        Module.reset();
        Settings.reset();
        KvxMent32Global::g_CurrentConnection = nullptr;
        Conn.reset();
        KvxPgConnectionTest::TearDown();
    }

    // Runs one statement on the session, or on another connection.
    void Exec(const QString &sql, TSQLConnection *on = nullptr)
    {
        TSQLQuery query(nullptr);
        query.SetConnection(on ? on : Conn.get());
        query.SQL()->SetText(sql);
        query.ExecSQL();
    }

    std::unique_ptr<TKvxSQLConnection> Conn;
    std::optional<TSearchFormSettingsScope> Settings;
    std::unique_ptr<TKvxScriptedBoxes> Boxes;
    std::unique_ptr<TShowingModule> Module;
};
