// Entry point of the sample database application: the framework's modules, the sign-in on the
// sample company, the main window and the message loop.
#include "framework/base/KvxCtrl32Global.h"
#include "framework/data/KvxDBSQLTable.h"
#include "framework/data/KvxDBTables.h"
#include "framework/data/KvxSQLConnection.h"
#include "framework/startup/KvxFrameworkModules.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/ProgramFolder.h"
#include "platform/toolkit/Application.h"
#include "platform/toolkit/Dialogs.h"
#include "platform/toolkit/FrameworkInit.h"
#include "testbed/sampledb/SampleLayout.h"
#include "testbed/sampledb/SampleMainWnd.h"
#include "testbed/sampledb/SampleModule.h"
#include "testbed/sampledb/SampleSignIn.h"

#include <QApplication>
#include <QDir>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    AddKvxFrameworkModules();
    AddFrameworkModule({QStringLiteral("SampleModule"), SampleModule::RegisterClasses, {}});
    FrameworkInit();
    Application->Initialize();
    Application->SetTitle(QStringLiteral("Exemplu KX"));
    // The forms and grids keep their settings beside the program.
    ConfigFolder = WritableProgramFolder() + QStringLiteral("SampleConfig/");
    QDir().mkpath(ConfigFolder);

    int status = 0;
    std::unique_ptr<TKvxSQLConnection> connection;
    const QMap<QString, QString> params = SampleSignIn::ServerParams();
    if (params.isEmpty()) {
        ShowMessage(QStringLiteral("Nu este configurat serverul: setati KX_PG_DSN sau sectiunea "
                                   "[Server] din SampleDB.ini."));
        status = 2;
    } else {
        try {
            connection = SampleSignIn::Connect(params);
        } catch (const std::exception &e) {
            ShowMessage(QStringLiteral("Conectarea la server a esuat:\n") +
                        QString::fromUtf8(e.what()));
            status = 1;
        }
    }
    // The form actions of the document types (the customers' queries and validations), read
    // once, on first use: a designed button runs its action from them.
    std::unique_ptr<TKvxDBSQLTable> actions;
    if (connection) {
        actions = std::make_unique<TKvxDBSQLTable>(nullptr);
        actions->SetConnection(connection.get());
        actions->SQL()->SetText(QStringLiteral(
            "SELECT * FROM vurevero.cfgactions ORDER BY tipdoc, tipsql, tip, codcfgactions"));
        KvxDBTables::SetActionsDictionaryProvider([table = actions.get()](bool) {
            if (!table->Active()) {
                table->Open();
                table->FetchAll();
            }
            return table;
        });
        // Set before the main window, which takes its shadows from it.
        TouchMode = SampleSignIn::TouchModeSetting();
        Application->CreateForm<TSampleMainWnd>();
        SampleLayout::Start();
        Application->Run();
    }
    FrameworkDone();
    KvxDBTables::SetActionsDictionaryProvider(nullptr);
    actions.reset();
    connection.reset();
    return status;
}
