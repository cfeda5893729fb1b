#include "testbed/sampledb/SampleEditForms.h"

#include "framework/controls/KvxActiveLabel.h"
#include "framework/controls/KvxPanels.h"
#include "framework/controls/KvxPlainButton.h"
#include "framework/data/KvxDBDataSource.h"
#include "framework/data/KvxDBTables.h"
#include "framework/forms/KvxTitleBar.h"
#include "framework/grid/KvxDBActiveChoice.h"
#include "framework/grid/KvxDBActiveCombo.h"
#include "framework/grid/KvxDBActiveEdit.h"
#include "framework/grid/KvxDBDataView.h"
#include "framework/grid/KvxDBDataViewInfo.h"
#include "framework/grid/KvxDBGrids.h"
#include "framework/grid/KvxDBLookup.h"
#include "framework/grid/KvxDBNavigatorToolBar.h"
#include "platform/db/DataSource.h"
#include "testbed/sampledb/SampleModule.h"

namespace {

constexpr int LabelLeft = 12;
constexpr int LabelWidth = 130;
constexpr int FieldLeft = LabelLeft + LabelWidth + 8;

} // namespace

void TSampleEditForm::BuildFrame(const QString &name, const QString &caption, int width, int height)
{
    SetName(name);
    SetCaption(caption);
    SetBounds(0, 0, width, height);
    FWidth = width;
    FHeight = height;
    // The title bar first, so that it stays above the panels aligned to the top.
    auto *titleBar = new TKvxTitleBar(this);
    titleBar->SetName(QStringLiteral("KvxTitleBar1"));
    titleBar->SetParent(this);
    titleBar->SetAlign(alTop);
    // The form draws its own frame: its strip names it, so stacked forms can be told apart.
    titleBar->SetCaption(caption);
    // An odd tag draws the caption dark, readable on the form's light strip.
    titleBar->SetTag(1);
    // The containers, labels and buttons are the framework's own classes, which the run-time
    // designer replicates: a plain toolkit panel would get no replica, and neither would
    // anything on it, so the surface would show an empty form and a control dropped there
    // would land on the form, under the field panel.
    // The navigator at the top right, over the fields, as the framework's forms have it.
    PTop = new TKvxPaintedPanel(this);
    PTop->SetName(QStringLiteral("PTop"));
    PTop->SetParent(this);
    PTop->SetAlign(alTop);
    PTop->SetHeight(78);
    PTop->SetBevelOuter(bvNone);
    PTop->SetCaption(QString());
    Navigator = new TKvxDBDefNavigatorToolbar(this);
    // Named, so that the designer lists it and shows it in its place.
    Navigator->SetName(QStringLiteral("Navigator"));
    Navigator->SetParent(PTop);
    Navigator->SetBounds(width - 2 * FrameWidth - 162, 6, 152, 66);
    Navigator->SetDataSource(MainSource);
    // The run-time designer over this form: the host chooses to offer it here.
    auto *design = new TKvxButton(this);
    design->SetName(QStringLiteral("BDesign"));
    design->SetParent(PTop);
    design->SetBounds(LabelLeft, 6, 90, 25);
    design->SetCaption(QStringLiteral("Design"));
    // A face that always shows: a light button draws one only under the mouse and reads as a
    // label until then.
    design->SetLightButton(false);
    design->SetStyle(bsWin31);
    // Focus starts on the first field, as before: the button is reached by the mouse.
    design->SetTabStop(false);
    design->OnClick = [this](QObject *) { SwitchHideMode(); };
    PFields = new TKvxPaintedPanel(this);
    PFields->SetName(QStringLiteral("PFields"));
    PFields->SetParent(this);
    PFields->SetAlign(alClient);
    PFields->SetBevelOuter(bvNone);
    PFields->SetCaption(QString());
}

int TSampleEditForm::NextRow(const QString &name, const QString &caption, int height)
{
    const int top = FNextTop;
    FNextTop += height + 10;
    auto *label = new TKvxActiveLabel(this);
    label->SetName(QStringLiteral("L") + name);
    label->SetParent(PFields);
    label->SetCaption(caption);
    label->SetBounds(LabelLeft, top + 3, LabelWidth, 18);
    return top;
}

TKvxDBActiveEdit *TSampleEditForm::AddEdit(const QString &field, const QString &caption, int width)
{
    const int top = NextRow(field, caption);
    auto *edit = new TKvxDBActiveEdit(this);
    edit->SetName(QStringLiteral("E") + field);
    edit->SetParent(PFields);
    edit->SetBounds(FieldLeft, top, width, 24);
    edit->SetDataSource(MainSource);
    edit->SetDataField(field);
    // The label names the edit: the pads that edit it take its caption, not the field's name.
    if (auto *label = qobject_cast<TKvxActiveLabel *>(FindComponent(QStringLiteral("L") + field)))
        label->SetFocusControl(edit);
    return edit;
}

TKvxDBActiveCombo *TSampleEditForm::AddCombo(const QString &field, const QString &caption,
                                             const QStringList &items)
{
    const int top = NextRow(field, caption);
    auto *combo = new TKvxDBActiveCombo(this);
    combo->SetName(QStringLiteral("CB") + field);
    combo->SetParent(PFields);
    combo->SetBounds(FieldLeft, top, 180, 24);
    combo->SetStyle(csDropDownList);
    for (const QString &item : items)
        combo->Items()->Add(item);
    combo->SetTranslateValue(true);
    combo->SetDataSource(MainSource);
    combo->SetDataField(field);
    return combo;
}

TKvxDBActiveCheckBox *TSampleEditForm::AddCheck(const QString &field, const QString &caption)
{
    const int top = NextRow(field, QString());
    auto *box = new TKvxDBActiveCheckBox(this);
    box->SetName(QStringLiteral("C") + field);
    box->SetParent(PFields);
    box->SetBounds(FieldLeft, top, 180, 22);
    box->SetCaption(caption);
    box->SetValueChecked(QStringLiteral("1"));
    box->SetValueUnchecked(QStringLiteral("0"));
    box->SetDataSource(MainSource);
    box->SetDataField(field);
    return box;
}

TKvxDBGrid *TSampleEditForm::AddLines(TDataSet *lines, const QString &caption,
                                      const QStringList &columns)
{
    const int top = NextRow(QStringLiteral("Linii"), caption, 18);
    auto *source = new TDataSource(this);
    source->SetName(QStringLiteral("DSLinii"));
    source->SetDataSet(lines);
    auto *grid = new TKvxDBGrid(this);
    grid->SetName(QStringLiteral("GLinii"));
    grid->SetParent(PFields);
    // The grid fills the field panel's width and reaches the form's bottom edge.
    const int fieldsTop = PTop->Top() + PTop->Height();
    grid->SetBounds(LabelLeft, top + 24, FWidth - 2 * FrameWidth - 2 * LabelLeft,
                    FHeight - fieldsTop - top - 24 - LabelLeft - 2 * FrameWidth);
    grid->SetAnchors(TAnchors{akLeft, akTop, akRight, akBottom});
    grid->SetOptions(TDBGridOptions{dgEditing, dgAlwaysShowEditor, dgTitles, dgIndicator,
                                    dgColumnResize, dgColLines, dgRowLines, dgTabs,
                                    dgAlwaysShowSelection});
    // Insert adds a line, Ctrl+Delete deletes one unasked (Renunt brings it back), Down on the
    // last line adds one as well; the lines change only while the document is edited.
    grid->SetAllowedOps(aoInsert | aoDelete);
    grid->SetAutoAppendOnMove(true);
    grid->SetUseFilter(false);
    grid->SetHasRefreshButton(false);
    grid->SetDataSource(source);
    for (const QString &column : columns) {
        const QStringList parts = column.split(QStringLiteral("=="));
        TKvxDBColumn *added = grid->AddColumn(parts.value(0));
        added->Title()->SetCaption(parts.value(1));
        added->SetWidth(parts.value(2).toInt());
    }
    return grid;
}

void TSampleEditForm::AddLookup(const QString &field, const QString &caption,
                                const QString &viewName, int viewIdent, const QString &lookupField,
                                const QString &display)
{
    const int top = NextRow(field, caption, 28);
    // A plain view is made for the picker alone; its connection frees it and releases the
    // module it holds here once.
    SampleModule::Hold();
    auto *source = new TKvxDBDataConnection(this);
    source->SetName(QStringLiteral("DC") + field);
    TKvxDBDataViewInfo *info = SampleModule::View(viewName);
    std::unique_ptr<TDataSet> view(info ? info->GetView(viewIdent) : nullptr);
    source->SetDataSet(view.get());
    if (source->DataSet())
        view.release();
    else
        TKvxDBModule::ReleaseModule(SampleModule::g_Shared);
    auto *lookup = new TKvxDBLookup(this);
    lookup->SetName(QStringLiteral("LK") + field);
    lookup->SetParent(PFields);
    lookup->SetBounds(FieldLeft, top, 320, 28);
    lookup->SetLookupShowOptions(lsoShowText | lsoTextOnButton);
    lookup->SetDataSource(MainSource);
    lookup->SetDataField(field);
    lookup->SetLookupField(lookupField);
    lookup->SetLookupDisplay(display);
    lookup->SetLookupSource(source);
}

void TFrmClient::BuildComponents()
{
    BuildFrame(QStringLiteral("FrmClient"), QStringLiteral("Client"), 520, 400);
    // The designer edits the form actions of the document type the form's source carries.
    if (auto *source = qobject_cast<TKvxDBDataSource *>(MainSource.data()))
        source->TipDocDS = TSampleModule::ClientDocType;
    AddEdit(QStringLiteral("CODCLIENT"), QStringLiteral("Cod"), 120)->SetReadOnly(true);
    AddEdit(QStringLiteral("DENUMIRE"), QStringLiteral("Denumire"), 300);
    AddEdit(QStringLiteral("DATAINREG"), QStringLiteral("Data inregistrarii"), 120);
    AddEdit(QStringLiteral("PLAFON"), QStringLiteral("Plafon"), 120);
    AddCombo(QStringLiteral("CATEGORIE"), QStringLiteral("Categorie"),
             SampleModule::CategoryItems());
    AddCheck(QStringLiteral("ACTIV"), QStringLiteral("Client activ"));
    AddLookup(QStringLiteral("CODCOMANDA"), QStringLiteral("Comanda"),
              QStringLiteral("VAlegereComanda"), TSampleModule::IdentAlegere,
              QStringLiteral("CODCOMANDA"), QStringLiteral("NRDOC"));
}

void TFrmComanda::BuildComponents()
{
    BuildFrame(QStringLiteral("FrmComanda"), QStringLiteral("Comanda"), 520, 620);
    AddEdit(QStringLiteral("CODCOMANDA"), QStringLiteral("Cod"), 120)->SetReadOnly(true);
    AddEdit(QStringLiteral("NRDOC"), QStringLiteral("Numar"), 160);
    AddEdit(QStringLiteral("DATADOC"), QStringLiteral("Data"), 120);
    AddEdit(QStringLiteral("VALOARE"), QStringLiteral("Valoare"), 120);
    AddCombo(QStringLiteral("STARE"), QStringLiteral("Stare"), SampleModule::StateItems());
    AddCheck(QStringLiteral("URGENT"), QStringLiteral("Urgenta"));
    AddLookup(QStringLiteral("CODCLIENT"), QStringLiteral("Client"), QStringLiteral("VClienti"),
              TSampleModule::IdentClienti, QStringLiteral("CODCLIENT"), QStringLiteral("DENUMIRE"));
    auto *module = static_cast<TSampleModule *>(SampleModule::g_Shared);
    GLinii =
        AddLines(module ? module->LiniiComenzi : nullptr, QStringLiteral("Linii"),
                 {QStringLiteral("NRCRT==Nr.==40"), QStringLiteral("PRODUS==Produs==200"),
                  QStringLiteral("CANTITATE==Cantitate==90"), QStringLiteral("PRET==Pret==90")});
    // The lines take typing only while the order is edited: a line of an order in browse
    // would be refused by the lines' table in its programmers' words. The navigator starts and
    // ends the edit; the form's source tells the state the order came in (a new one edits).
    const auto sync = [this] {
        auto *order =
            MainSource ? qobject_cast<TKvxDBMasterTable *>(MainSource->DataSet()) : nullptr;
        if (GLinii)
            GLinii->SetReadOnly(
                !order || (order->NetState() != dsNetEdit && order->NetState() != dsNetInsert));
    };
    sync();
    SetOnStateChange([sync](QObject *) { sync(); });
    Navigator->SetAfterOperation([sync](QObject *, TKvxDBNavigatorOperation) { sync(); });
}
