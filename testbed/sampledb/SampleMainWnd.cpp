#include "testbed/sampledb/SampleMainWnd.h"

#include "framework/data/KvxDBCtrl32Global.h"
#include "framework/data/KvxMent32Global.h"
#include "framework/data/KvxSQLConnection.h"
#include "framework/grid/KvxDBDataViewInfo.h"
#include "framework/grid/KvxDBDataViewProps.h"
#include "framework/shell/KvxActionMainMenu.h"
#include "platform/toolkit/ActnMan.h"
#include "platform/toolkit/ExtCtrlsPanels.h"
#include "testbed/sampledb/SampleModule.h"

TSampleMainWnd::TSampleMainWnd(TComponent *owner)
    : TKvxMainWnd(owner)
{}

TSampleMainWnd::~TSampleMainWnd()
{
    // The program ends with its main window: every holder's count goes, and the module with
    // them (the detailed views it owns would otherwise keep it to the application's end).
    while (SampleModule::g_Shared)
        TKvxDBModule::ReleaseModule(SampleModule::g_Shared);
}

void TSampleMainWnd::BuildComponents()
{
    SetName(QStringLiteral("SampleMainWnd"));
    SetCaption(QStringLiteral("Exemplu de aplicatie cu baza de date"));
    SetKind(mDate);
    SetBounds(0, 0, 1000, 720);
    // A person works at this program: the framework's message box shows what it is given
    // (a refused save, a record another user holds) instead of returning unseen.
    KvxDBCtrl32Global::g_Interactive = true;

    PMenu = new TPanel(this);
    PMenu->SetName(QStringLiteral("PMenu"));
    PMenu->SetParent(this);
    PMenu->SetAlign(alTop);
    PMenu->SetHeight(26);
    PMenu->SetBevelOuter(bvNone);
    PMenu->SetCaption(QString());

    auto *manager = new TActionManager(this);
    manager->SetName(QStringLiteral("ActionManager"));
    MainMenu = new TKvxActionMainMenuBar(this);
    MainMenu->SetName(QStringLiteral("MainMenu"));
    MainMenu->SetParent(PMenu);
    MainMenu->SetAlign(alClient);
    TActionBarItem *bar = manager->AddActionBar(MainMenu);
    const auto action = [&](const QString &name, const QString &caption,
                            std::function<void()> run) {
        auto *a = new TAction(this);
        a->SetName(name);
        a->SetCaption(caption);
        a->SetActionList(manager);
        a->OnExecute = [run = std::move(run)](QObject *) { run(); };
        return a;
    };
    QPointer<TSampleMainWnd> self(this);
    AClienti = action(QStringLiteral("AClienti"), QStringLiteral("&Clienti"), [self] {
        if (self)
            self->OpenClienti();
    });
    AComenzi = action(QStringLiteral("AComenzi"), QStringLiteral("C&omenzi"), [self] {
        if (self)
            self->OpenComenzi();
    });
    AIesire = action(QStringLiteral("AIesire"), QStringLiteral("&Iesire"), [self] {
        if (self)
            self->Close();
    });
    TActionClientItem *data = bar->Items()->Add();
    data->SetCaption(QStringLiteral("&Date"));
    data->Items()->Add()->SetAction(AClienti);
    data->Items()->Add()->SetAction(AComenzi);
    data->Items()->Add()->SetCaption(QStringLiteral("-"));
    data->Items()->Add()->SetAction(AIesire);

    SampleModule::Hold();
}

void TSampleMainWnd::InitVariables()
{
    TKvxMainWnd::InitVariables();
    // The children open below the menu.
    PSpeedBtns = PMenu;
}

void TSampleMainWnd::DoShow()
{
    TKvxMainWnd::DoShow();
    TKvxSQLConnection *connection = KvxMent32Global::g_CurrentConnection;
    if (connection)
        SetFirma(connection->VS.SysNumeFirma);
    // A session without a working month says so in the selector, rather than a bare "?".
    const bool month = connection && connection->VS.AnLucru > 0 && connection->VS.LunaLucru >= 1 &&
                       connection->VS.LunaLucru <= 12;
    SetLuna(month ? QStringLiteral("%1.%2")
                        .arg(connection->VS.LunaLucru, 2, 10, QLatin1Char('0'))
                        .arg(connection->VS.AnLucru)
                  : QStringLiteral("nestabilita"));
}

void TSampleMainWnd::OpenClienti()
{
    auto *module = static_cast<TSampleModule *>(SampleModule::g_Shared);
    // A plain view is made afresh for each search and freed with it (and its search form).
    std::unique_ptr<TDataSet> view(module->VClienti->GetView(TSampleModule::IdentClienti));
    if (TKvxDBDataViewProps *props = GetDataViewProps(view.get())) {
        QChar key = QChar(13);
        props->ShowSearch(key, PMenu, 0, 0);
    }
}

void TSampleMainWnd::OpenComenzi()
{
    auto *module = static_cast<TSampleModule *>(SampleModule::g_Shared);
    TKvxDBDataViewInfo *info = module->VComenzi;
    // The detailed view stays in the description's list while its browse form is open; a view
    // that goes releases the module once, so each new one holds it once more.
    if (!info->FindView(TSampleModule::IdentComenzi))
        SampleModule::Hold();
    TKvxDBDataViewProps *props = GetDataViewProps(info->GetView(TSampleModule::IdentComenzi));
    if (!props)
        return;
    if (TForm *open = props->SearchForm(); open && open->Visible()) {
        open->SetFocus();
        return;
    }
    QChar key = QChar(13);
    props->ShowSearch(key, this, 0, 0);
}
