// The texts editor (TKvxTradTextFrm): every text of a form, a main window or a message module
// as one row of a memory table, the base language beside the translation.

#include "framework/base/KvxMainWindowFace.h"
#include "framework/base/MLCtrl32.h"
#include "framework/base/Ml.h"
#include "framework/base/Ml0.h"
#include "framework/base/Ml1.h"
#include "framework/base/Ml2.h"
#include "framework/base/Ml3.h"
#include "framework/base/Ml4.h"
#include "framework/base/Ml5.h"
#include "framework/base/MlText.h"
#include "framework/controls/KvxButtons.h"
#include "framework/controls/KvxCheckBoxes.h"
#include "framework/controls/KvxPanels.h"
#include "framework/controls/KvxTabCtrl32.h"
#include "framework/forms/KvxPersistent.h"
#include "framework/forms/KvxProgres.h"
#include "framework/forms/KvxTranslate.h"
#include "framework/grid/KvxDBActiveEdit.h"
#include "framework/grid/KvxDBGrids.h"
#include "framework/grid/KvxTradEditors.h"
#include "framework/grid/KvxTradEditorsStore.h"

#include "platform/db/DataSource.h"
#include "platform/db/Field.h"
#include "platform/db/MemTable.h"
#include "platform/rtl/DataModule.h"
#include "platform/toolkit/ActnList.h"
#include "platform/toolkit/ExtCtrlsPanels.h"
#include "platform/toolkit/Menus.h"
#include "platform/toolkit/Messages.h"
#include "platform/toolkit/StdCtrls.h"
#include "platform/toolkit/StdLists.h"

#include <QScopeGuard>

namespace {

constexpr int TypeGrid = 4;
constexpr int TypeModule = 6;
const QString PressToTranslate = QStringLiteral("Press to translate");

QString FieldText(TDataSet &table, const char *field)
{
    return table.FieldByName(QLatin1String(field))->AsString();
}

void SetFieldText(TDataSet &table, const char *field, const QString &text)
{
    table.FieldByName(QLatin1String(field))->SetAsString(text);
}

void PostPending(TDataSet &table)
{
    if (table.State() == dsEdit || table.State() == dsInsert)
        table.Post();
}

TKvxDBActiveMemo *NewBoundMemo(TKvxTradTextFrm *form, TWinControl *parent, const char *name,
                               const char *field)
{
    auto *m = new TKvxDBActiveMemo(form);
    m->SetName(QLatin1String(name));
    m->SetParent(parent);
    m->SetAlign(alClient);
    m->SetWordWrap(false);
    m->SetDataSource(form->DataSource1);
    m->SetDataField(QLatin1String(field));
    return m;
}

// The message modules a main window's texts editor offers, in this order.
std::vector<TComponent *> MessageModules()
{
    return {MLCtrl32, Ml, Ml0, Ml1, Ml2, Ml3, Ml4, Ml5};
}

bool IsMessageModuleName(const QString &name)
{
    return name.startsWith(QStringLiteral("ML"), Qt::CaseInsensitive);
}

} // namespace

TKvxTradTextFrm::TKvxTradTextFrm(TComponent *owner)
    : TKvxDBEditForm(owner)
{}

TKvxTradTextFrm::~TKvxTradTextFrm()
{
    // The grid and the memos let go of the table before it goes.
    if (DataSource1)
        DataSource1->SetDataSet(nullptr);
}

int TKvxTradTextFrm::Execute(bool before, QString &aFPath, QString &aFName)
{
    std::unique_ptr<TKvxTradTextFrm> editor(TForm::Create<TKvxTradTextFrm>(nullptr));
    editor->FNAme = aFName;
    editor->FPath = aFPath;
    editor->Modificat = !before;
    const int result = editor->ShowModal();
    aFName = editor->FNAme;
    aFPath = editor->FPath;
    return result;
}

void TKvxTradTextFrm::BuildComponents()
{
    SetName(QStringLiteral("KvxTradTextFrm"));
    SetCaption(QStringLiteral("Traducere texte"));
    SetClientWidth(972);
    SetClientHeight(518);
    SetKeyPreview(true);

    DataSource1 = new TDataSource(this);
    DataSource1->SetName(QStringLiteral("DataSource1"));
    CD = new TMemTable(this);
    CD->SetName(QStringLiteral("CD"));
    CD1 = new TMemTable(this);
    CD1->SetName(QStringLiteral("CD1"));

    PName = NewBarePanel(this, this, QStringLiteral("PName"), alBottom);
    PName->SetHeight(160);
    KvxTradForms::PlaceTradBar(this, PName,
                               QStringLiteral("Textul de baza si traducerea randului curent"));
    P1 = NewBarePanel(this, PName, QStringLiteral("P1"), alLeft);
    P1->SetWidth(486);
    P2 = NewBarePanel(this, PName, QStringLiteral("P2"), alClient);
    Memo = NewBoundMemo(this, P1, "Memo", "Text");
    Memo->SetReadOnly(true);
    MemoT = NewBoundMemo(this, P2, "MemoT", "Trad");

    Splitter1 = new TSplitter(this);
    Splitter1->SetName(QStringLiteral("Splitter1"));
    Splitter1->SetParent(this);
    Splitter1->SetAlign(alBottom);
    // A splitter is made tall and thin, for a left edge: lying along the bottom it would
    // otherwise take 100 pixels of the height from the control above it.
    Splitter1->SetHeight(3);
    Splitter1->SetCursor(crVSplit);

    PFiltter = NewBarePanel(this, this, QStringLiteral("PFiltter"), alTop);
    PFiltter->SetHeight(22);
    GFilter = new TKvxStringGrid(this);
    GFilter->SetName(QStringLiteral("GFilter"));
    GFilter->SetParent(PFiltter);
    GFilter->SetAlign(alClient);
    Grid = new TKvxDBGrid(this);
    Grid->SetName(QStringLiteral("Grid"));
    Grid->SetParent(this);
    Grid->SetAlign(alClient);
    Grid->SetDataSource(DataSource1);
    Grid->SetAllowedOps({});
    Grid->SetAutoAppendOnMove(false);
    Grid->SetFilterGrid(GFilter);
    Grid->OnEditButtonClick = [this](QObject *sender) { GridEditButtonClick(sender); };
    const auto column = [this](const char *field, const char *title, int width, bool readOnly) {
        TKvxDBColumn *c = Grid->AddColumn(QLatin1String(field));
        c->Title()->SetCaption(QLatin1String(title));
        c->SetWidth(width);
        c->SetReadOnly(readOnly);
        return c;
    };
    column("", "NrCrt", 40, true)->SetIsAutonumbering(true);
    column("Name", "Nume obiect", 160, true);
    column("Type", "Tip", 60, true)
        ->PickList()
        ->SetText(QStringLiteral("Caption\r\nHint\r\nText\r\nGrid\r\nPicklist\r\nMesaje"));
    // The text's button opens the editor of a grid or message module row.
    column("Text", "Text", 330, false)->SetButtonStyle(cbsLookupEdit);
    column("Trad", "Traducere", 330, false);

    OnShow = [this](QObject *sender) { KvxTitleFormShow(sender); };
    OnCloseQuery = [this](QObject *sender, bool &canClose) {
        KvxDBEditFormCloseQuery(sender, canClose);
    };
}

void TKvxTradTextFrm::AddRow(TComponent *obj, const QString &name, int type, const QString &text)
{
    if (name.isEmpty() || IsUntranslatedText(text))
        return;
    CD->AppendRecord({name, QVariant::fromValue<qint64>(obj ? ObjectToId(obj) : 0), QString(),
                      QString(), type, text, QString()});
}

void TKvxTradTextFrm::CollectRows()
{
    TComponent *owner = FormOwner.data();
    if (auto *form = qobject_cast<TCustomForm *>(owner))
        AddRow(nullptr, FormaName, 1, form->Caption());
    const int count = owner->ComponentCount();
    ShowProgress(QStringLiteral("Parcurgere componente"), 0, count, QStringLiteral(" "));
    for (int i = 0; i < count; ++i) {
        TComponent *c = owner->Components(i);
        const QString name = c->Name();
        // A cancelled walk still lists every text: the window offers no cancel here.
        StepProgress(QStringLiteral(" "));
        if (auto *text = qobject_cast<TmlText *>(c)) {
            AddRow(c, name, 3, text->Text());
        } else if (auto *combo = qobject_cast<TCustomComboBox *>(c)) {
            AddRow(c, name + QStringLiteral(".PickList"), 3, combo->Items()->Text());
        } else if (auto *box = qobject_cast<TKvxCustomCheckBox *>(c)) {
            AddRow(c, name, 1, box->Text());
        } else if (auto *group = qobject_cast<TKvxCustomRadioGroup *>(c)) {
            AddRow(c, name, 3, group->Items()->Text());
        } else if (auto *item = qobject_cast<TMenuItem *>(c)) {
            AddRow(c, name, 1, item->Caption());
        } else if (auto *label = qobject_cast<TLabel *>(c)) {
            AddRow(c, name, 1, label->Caption());
        } else if (qobject_cast<TKvxDBCustomGrid *>(c)) {
            AddRow(c, name, TypeGrid, name);
        } else if (auto *button = qobject_cast<TButton *>(c)) {
            AddRow(c, name, 1, button->Caption());
            AddRow(c, name, 2, button->Hint());
        } else if (auto *sheet = qobject_cast<TKvxTabSheet *>(c)) {
            AddRow(c, name, 1, sheet->Caption());
        } else if (auto *action = qobject_cast<TAction *>(c)) {
            AddRow(c, name, 1, action->Caption());
        }
    }
    if (KvxMainWindowOf(owner) && !IsMessageModuleName(owner->Name())) {
        for (TComponent *module : MessageModules()) {
            if (module)
                AddRow(module, module->Name(), TypeModule, QStringLiteral("Mess"));
        }
    }
}

void TKvxTradTextFrm::LoadTexts()
{
    const auto each = [this](const std::function<void()> &visit) {
        for (CD->First(); !CD->Eof(); CD->Next()) {
            CD->Edit();
            visit();
            CD->Post();
        }
    };
    const auto type = [this] { return CD->FieldByName(QStringLiteral("Type"))->AsInteger(); };
    KvxTradStore::ReadIn(KvxTradStore::BaseLanguage(), FormaName, [&](IKvxReader &reader) {
        each([&] {
            QString text = FieldText(*CD, "TextOrig");
            if (type() == TypeGrid || type() == TypeModule) {
                text = PressToTranslate;
            } else {
                const QString stored = reader.ReadValue(FieldText(*CD, "Name"), type(), QString());
                if (!stored.isEmpty())
                    text = stored;
            }
            SetFieldText(*CD, "Text", text);
        });
    });
    KvxTradStore::ReadIn(CurrentLanguage, FormaName, [&](IKvxReader &reader) {
        each([&] {
            const QString trad = type() == TypeGrid || type() == TypeModule
                                     ? QString()
                                     : reader.ReadValue(FieldText(*CD, "Name"), type(), QString());
            SetFieldText(*CD, "Trad", trad);
            SetFieldText(*CD, "TradOrig", trad);
        });
    });
}

void TKvxTradTextFrm::KvxTitleFormShow(QObject *)
{
    if (Initializat || !FormOwner)
        return;
    Initializat = true;
    FormaName = KvxTradStore::TranslationFileOf(FormOwner.data());
    CD->FieldDefs().Add(QStringLiteral("Name"), ftString, 100);
    CD->FieldDefs().Add(QStringLiteral("Obj"), ftLargeint);
    CD->FieldDefs().Add(QStringLiteral("Text"), ftWideString, 3000);
    CD->FieldDefs().Add(QStringLiteral("Trad"), ftWideString, 3000);
    CD->FieldDefs().Add(QStringLiteral("Type"), ftInteger);
    CD->FieldDefs().Add(QStringLiteral("TextOrig"), ftWideString, 3000);
    CD->FieldDefs().Add(QStringLiteral("TradOrig"), ftWideString, 3000);
    CD->CreateDataSet();
    CD->AddIndex(QStringLiteral("Name"), QStringLiteral("Name"));
    CD->SetIndexName(QStringLiteral("Name"));

    InitProgress(this, nullptr, nullptr, QStringLiteral("Pregatesc forma pentru traducere texte"),
                 false);
    {
        const auto end = qScopeGuard([] { EndProgress(); });
        CollectRows();
        LoadTexts();
    }
    CD->First();
    DataSource1->SetDataSet(CD);
    Grid->InitConfig(Name(), QString(), QStringLiteral("?"));
}

void TKvxTradTextFrm::GridEditButtonClick(QObject *)
{
    if (!CD->Active() || CD->IsEmpty())
        return;
    const int type = CD->FieldByName(QStringLiteral("Type"))->AsInteger();
    auto *obj = ObjectFromId<TComponent>(
        static_cast<LPARAM>(CD->FieldByName(QStringLiteral("Obj"))->AsLargeInt()));
    if (type == TypeGrid && obj) {
        TranslateObject(obj);
    } else if (type == TypeModule && obj) {
        std::unique_ptr<TKvxTradTextFrm> editor(TForm::Create<TKvxTradTextFrm>(this));
        editor->FormOwner = obj;
        editor->ShowModal();
    } else if (MemoT->CanFocus()) {
        MemoT->SetFocus();
    }
}

void TKvxTradTextFrm::BTradClick(QObject *)
{
    if (!CD->Active())
        return;
    WithBaseLexicon(
        [this](QObject *, TMemTable &lexicon) {
            PostPending(*CD);
            CD->DisableControls();
            const auto thaw = qScopeGuard([this] {
                CD->First();
                CD->EnableControls();
            });
            for (CD->First(); !CD->Eof(); CD->Next()) {
                const QString key = NormalizeLexiconKey(FieldText(*CD, "Text"));
                if (key.isEmpty() || !lexicon.FindKey({key}))
                    continue;
                CD->Edit();
                SetFieldText(*CD, "Trad", FieldText(lexicon, "Text"));
                CD->Post();
            }
        },
        this);
}

void TKvxTradTextFrm::BGenLexClick(QObject *sender)
{
    GenerateLexicon(sender);
}

void TKvxTradTextFrm::KvxDBEditFormCloseQuery(QObject *, bool &)
{
    if (ModalResult() != mrOk || !FormOwner || !CD->Active())
        return;
    WriteTranslations();
    if (qobject_cast<TDataModule *>(FormOwner.data()) && IsMessageModuleName(FormOwner->Name()))
        TranslateMessageModule(FormOwner.data());
}

void TKvxTradTextFrm::WriteTranslations()
{
    PostPending(*CD);
    CD->DisableControls();
    const auto thaw = qScopeGuard([this] { CD->EnableControls(); });
    KvxTradStore::WriteIn(FormaName, [this](IKvxWriter &writer) {
        for (CD->First(); !CD->Eof(); CD->Next()) {
            const QString trad = FieldText(*CD, "Trad");
            writer.WriteProperty(FieldText(*CD, "Name"),
                                 CD->FieldByName(QStringLiteral("Type"))->AsInteger(), trad);
            if (CurrentLexicon && trad != FieldText(*CD, "TradOrig"))
                CurrentLexicon->Write(FieldText(*CD, "Text"), trad);
        }
    });
}
