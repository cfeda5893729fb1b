// Dropping new controls on the design surface: the kind the palette armed is made where the
// user clicked, or, for bound fields, a labelled input control for each field the user ticks
// among those of a data source's master table that no control shows yet.

#include "framework/base/DesignerGlobals.h"
#include "framework/data/DesignFiles.h"
#include "framework/data/KvxDBDataSource.h"
#include "framework/data/KvxDBTables.h"
#include "framework/designer/ChooseFrm.h"
#include "framework/designer/DesignForm.h"
#include "framework/designer/DesignRoutines.h"
#include "framework/designer/DesignTool.h"
#include "framework/designer/ObjInspector.h"
#include "framework/grid/KvxDBDataView.h"
#include "platform/db/Field.h"
#include "platform/db/MemTable.h"
#include "platform/rtl/PropertyAccess.h"
#include "platform/rtl/Updating.h"
#include "platform/toolkit/ComCtrls.h"
#include "platform/toolkit/Screen.h"
#include "platform/toolkit/StdCtrls.h"

#include <QRegularExpression>

#include <memory>

namespace {

// The dictionary's columns, by position.
constexpr int kDictCode = 0;
constexpr int kDictField = 6;
constexpr int kDictCaption = 7;
constexpr int kDictMemo = 8;
constexpr int kDictLookup = 14;
constexpr int kDictDisplay = 15;
// Read in AddBoundField after checking that the row is long enough to have this column.
constexpr int kDictPredefined = 22;

// The kinds whose controls show a data field.
bool KindHasDataField(qint64 kind)
{
    // These are the same kinds for which TDesignForm::Replicate copies DataField. A new bound kind
    // belongs in both places, or AddBoundFields would offer its field again although a control
    // shows it.
    return kind == 3 || kind == 5 || kind == 15 || kind == 17 || kind == 19 || kind == 21;
}

// A component name from a dictionary caption: its ASCII letters, digits and "_" after prefix.
QString BoundName(const char *prefix, const QString &text)
{
    // Spaces, punctuation and letters with diacritics drop out: "xE" with "Nr. factură" gives
    // "xENrfactur". Different captions can end in the same name, and one without usable characters
    // leaves the bare prefix, so MakeBound still has to make the result unique.
    QString name = QString::fromLatin1(prefix);
    for (const QChar ch : text)
        if (ch.unicode() < 128 && (ch.isLetterOrNumber() || ch == u'_'))
            name += ch;
    return name;
}

// The hidden button a chooser or pick list is shown under.
std::unique_ptr<TButton> AnchorAt(TWinControl *parent, int x, int y)
{
    // Created without an owner, so the returned pointer alone keeps it alive and it does not add
    // to the form's component count, which DropNewObject compares. It is hidden before it gets a
    // parent, so it does not flash up on the surface.
    auto anchor = std::make_unique<TButton>(nullptr);
    anchor->SetVisible(false);
    anchor->SetParent(parent);
    anchor->SetBounds(x, y, 200, anchor->Height());
    return anchor;
}

} // namespace

// One drop of bound fields: the surface's factory, the chosen data source and the place of
// the next field, which moves down a row with each one.
struct TDesignForm::TFieldDrop
{
    TDesignTool &Tool;
    TWinControl *Parinte;
    TDataSource *Source;
    int X;
    // Advanced by AddBoundField, which takes the drop by reference; X stays where the user
    // clicked.
    int Y;
};

bool TDesignForm::DropNewObject(TForm *frm, TWinControl *parinte, int x, int y)
{
    auto *form = qobject_cast<TKvxDBEditForm *>(frm);
    // The work sits in the first function and the disarming in the second, so an early return for
    // a missing form or parent still ends the armed drop.
    RunRestoring(
        [&] {
            if (!form || !parinte)
                return;
            TDesignTool tool(form, nullptr, nullptr, nullptr, false);
            // Names stay unique on the edited form too, whose controls the saved design names.
            tool.OtherNames = SourceFrm.data();
            tool.DesignFormOnMouseDown = [this](QObject *sender, TMouseButton button,
                                                TShiftState shift, int mx, int my) {
                MouseDown(sender, button, shift, mx, my);
            };
            tool.DesignFrmAddNewControl = [this](QObject *c) {
                if (FInspector)
                    FInspector->AddNewControl(qobject_cast<TControl *>(c));
            };
            tool.DesignFormSetObjSelected = [this](QObject *c) { SetObjSelected(c); };
            if (DesignDropKind != DesignDropBoundFields) {
                CreateControlOfKind(tool, DesignDropKind, parinte, x, y);
                if (FInspector)
                    FInspector->DoInspect();
            } else {
                // AddBoundFields answers true once a data source is chosen, even if the user then
                // cancels the list of fields. Comparing the count tells whether a control was
                // really added. Salvat matters beyond the inspector: CloseQuery hands it on as
                // Modificat, which makes LaunchDesigner reread the dictionary.
                const int before = form->ComponentCount();
                if (AddBoundFields(tool, parinte, x, y) && FInspector) {
                    // Only fields put on the form count as a change to reload for.
                    if (form->ComponentCount() != before)
                        FInspector->Salvat = true;
                    FInspector->DoInspect();
                }
            }
        },
        [] {
            // MouseDown drops while this is above 0, so one arming gives one drop. It is cleared
            // last because the work above still reads it, AddBoundFields included.
            DesignDropKind = 0;
            Screen->SetCursor(crDefault);
        });
    // False whether or not something was made; the answer cannot be used to tell a successful
    // drop.
    return false;
}

TControl *TDesignForm::CreateControlOfKind(TDesignTool &tool, int kind, TWinControl *parinte, int x,
                                           int y)
{
    TWinControl *parent = parinte;
    // A tab sheet (25) can go only into a tab control (22). A click on an existing sheet is taken
    // as one on the tab control around it; anywhere else nothing is made.
    if (kind == 25) {
        if (parent && parent->Tag() == 25)
            parent = parent->Parent();
        if (!parent || parent->Tag() != 22)
            return nullptr;
    } else if (parent && parent->Tag() == 22) {
        // Other kinds dropped on a tab control go onto its active page, not beside the pages.
        // Without an active page the parent becomes null and the drop makes nothing.
        auto *tabs = qobject_cast<TPageControl *>(parent);
        parent = tabs ? tabs->ActivePage() : nullptr;
    }
    if (!parent)
        return nullptr;
    TControl *made = nullptr;
    if (kind == 2) {
        made = tool.NewLabel(parent);
    } else if ((kind >= 1 && kind <= 11) || (kind >= 14 && kind <= 21) || kind == 24) {
        // Kinds 12, 13, 23 and 26 match no branch here, so made stays null for them; 23 and 26
        // exist on the surface only as replicas.
        made = tool.NewKind(kind, parent);
    } else if (kind == 22) {
        // The first sheet comes with the tab control: with no page at all, later drops on it would
        // find no parent.
        made = tool.NewTKvxTabSheet(tool.NewTKvxTabCtrl32(parent));
    } else if (kind == 25) {
        made = tool.NewTKvxTabSheet(parent);
    }
    if (!made)
        return nullptr;
    // The selection mark is taken off for the move and set again afterwards, as RedrawSelected
    // does for a moved control.
    SwitchSelected(false, made);
    made->SetLeft(x);
    made->SetTop(y);
    SwitchSelected(true, made);
    return made;
}

bool TDesignForm::AddBoundFields(TDesignTool &tool, TWinControl *parinte, int x, int y)
{
    const std::unique_ptr<TButton> sourceAnchor = AnchorAt(parinte, x, y);
    TDataSource *source =
        SetDatasource(nullptr, QString(), sourceAnchor.get(), DesignDropBoundFields);
    // With no source there is nothing to bind to, and false tells DropNewObject to leave the
    // inspector alone.
    if (!source)
        return false;
    TMemTable *dict = KvxDBTables::GetFieldsDictionary(false);
    auto *kvxSource = qobject_cast<TKvxDBDataSource *>(source);
    const QString master = kvxSource ? kvxSource->NumeTablaMaster() : QString();
    OpenChooseForm(QStringLiteral("Add objects:"));
    RunRestoring(
        [&] {
            if (!dict || !ChooserForm)
                return;
            // Equal start and end keys narrow the dictionary to the master table's rows. The range
            // stays on while the ticked fields are added, which works because their codes come
            // from those same rows.
            dict->SetRange({master}, {master});
            // The fields a control of the surface shows already are not offered again.
            QStringList shown;
            // Goes by ownership, not by parent: the surface owns its replicas at every depth, so
            // fields shown inside panels and tab sheets are found too.
            for (int i = 0; i < ComponentCount(); ++i)
                if (auto *c = qobject_cast<TControl *>(Components(i));
                    c && KindHasDataField(c->Tag()))
                    shown << GetPropAsString(c, QStringLiteral("DataField")).toUpper();
            for (dict->First(); !dict->Eof(); dict->Next()) {
                const TFields &row = dict->Fields();
                // The comparison is case-sensitive and shown holds capitals, so it relies on the
                // dictionary's field names being in capitals.
                if (shown.contains(row.Fields(kDictField)->AsString()))
                    continue;
                // The row's code travels with the line and comes back as Cod1 for each ticked
                // line.
                ChooserForm->NewLine(row.Fields(kDictCaption)->AsString(), false,
                                     row.Fields(kDictCode)->AsLargeInt(), -1, -1, -1, -1);
            }
            const std::unique_ptr<TButton> anchor = AnchorAt(parinte, x, y);
            if (!ShowChooseForm(anchor.get(), true))
                return;
            TFieldDrop drop{tool, parinte, source, x, y};
            // Controls are made after the dictionary loop has ended, since AddBoundField moves the
            // dictionary's cursor with Locate.
            for (int i = 0; i < ChooserForm->Count(); ++i)
                if (ChooserForm->Selectat(i))
                    AddBoundField(drop, ChooserForm->Optiunea(i)->Cod1);
        },
        [&] {
            // The dictionary is used elsewhere too; a range left on would hide the other tables'
            // rows from the next look-up.
            if (dict)
                dict->CancelRange();
            CloseChooseForm();
        });
    return true;
}

TControl *TDesignForm::MakeBound(TFieldDrop &drop, int kind, const QString &name, int x, int y)
{
    TControl *c = CreateControlOfKind(drop.Tool, kind, drop.Parinte, x, y);
    if (!c)
        return nullptr;
    c->SetName(UniqueComponentName(this, name, SourceFrm.data()));
    // The control list's row the factory added names the control by its final name.
    if (ControlsTbl->Locate(QStringLiteral("Control"), QVariant::fromValue<qint64>(ObjectToId(c)),
                            {})) {
        // BooleanSelected finds a control's row by ControlName, so a row left with the factory's
        // name would miss later changes of visibility.
        ControlsTbl->Edit();
        ControlsTbl->FieldByName(QStringLiteral("ControlName"))->SetAsString(c->Name());
        ControlsTbl->Post();
    }
    return c;
}

// Picks the control from the dictionary row, first match first: a lookup, then a labelled edit or
// memo when there are no predefined values, then a check box for exactly 0 and 1, else a labelled
// combo. Each path moves drop.Y below the control it made: one 21 high at 100 puts the next field
// at 131. If the control cannot be made, the path ends before that step.
void TDesignForm::AddBoundField(TFieldDrop &drop, qint64 code)
{
    TMemTable *dict = KvxDBTables::GetFieldsDictionary(false);
    if (!dict || !dict->Locate(QStringLiteral("CodCfgTable1"), QVariant::fromValue(code), {}))
        return;
    const TFields &row = dict->Fields();
    const QString field = row.Fields(kDictField)->AsString();
    const QString caption = row.Fields(kDictCaption)->AsString();
    const qint64 lookup = row.Fields(kDictLookup)->AsLargeInt();
    const QVariant dataSource = QVariant::fromValue<QObject *>(drop.Source);
    const auto bind = [&](TControl *c) {
        SetPropValue(c, QStringLiteral("DataSource"), dataSource);
        SetPropAsString(c, QStringLiteral("DataField"), field);
    };
    const auto label = [&] {
        TControl *l = MakeBound(drop, 2, BoundName("xL", caption), drop.X, drop.Y);
        if (l)
            SetPropAsString(l, QStringLiteral("Caption"), caption);
        return l;
    };
    if (lookup > 0) {
        // No separate label here: the lookup shows the caption itself, as the check box below
        // does.
        TControl *c = MakeBound(drop, 3, BoundName("xLk", field), drop.X, drop.Y);
        if (!c)
            return;
        bind(c);
        SetPropAsString(c, QStringLiteral("Caption"), caption);
        // Numbers up to LookupSourceCount take their key field from the built-in sources, those
        // from 1000 on from the dictionary. A number in between, or an empty key field, leaves
        // LookupField unset.
        if (lookup <= LookupSourceCount) {
            SetPropAsString(c, QStringLiteral("LookupField"), LookupSourceKeyField(lookup));
        } else if (lookup >= 1000) {
            const QString keyField = DictionaryLookupKeyField(lookup);
            if (!keyField.isEmpty())
                SetPropAsString(c, QStringLiteral("LookupField"), keyField);
        }
        SetPropAsString(c, QStringLiteral("LookupDisplay"), row.Fields(kDictDisplay)->AsString());
        SetPropValue(
            c, QStringLiteral("LookupSource"),
            QVariant::fromValue<QObject *>(KvxDBDataView::CallDataConnectionProvider(lookup)));
        drop.Y += c->Height() + 10;
        return;
    }
    // A dictionary row with 22 columns or fewer has no such column; 0 then leads to the plain edit
    // or memo.
    const int predefined =
        row.Count() > kDictPredefined ? row.Fields(kDictPredefined)->AsInteger() : 0;
    if (predefined <= 0) {
        TControl *l = label();
        const bool memo = row.Fields(kDictMemo)->AsString() == QStringLiteral("M");
        // The input starts 20 to the right of its label: a label at 10 and 80 wide puts it at 110.
        // Without a label it takes the drop's own X.
        TControl *c = MakeBound(drop, memo ? 21 : 5, BoundName(memo ? "xM" : "xE", caption),
                                l ? l->Left() + l->Width() + 20 : drop.X, drop.Y);
        if (!c)
            return;
        bind(c);
        drop.Y += c->Height() + 10;
        return;
    }
    bool isList = false;
    int readOnly = -1;
    // Either line ending is accepted and empty lines are dropped, so "0\r\n1\r\n" gives exactly 0
    // and 1 and becomes a check box. The order counts: 1 before 0 becomes a combo.
    const QStringList values =
        FieldPredefinedValues(drop.Source, field, isList, readOnly)
            .split(QRegularExpression(QStringLiteral("\r?\n")), Qt::SkipEmptyParts);
    if (values == QStringList{QStringLiteral("0"), QStringLiteral("1")}) {
        TControl *c = MakeBound(drop, 17, BoundName("xCk", caption), drop.X, drop.Y);
        if (!c)
            return;
        SetPropAsString(c, QStringLiteral("Caption"), caption);
        bind(c);
        SetPropAsString(c, QStringLiteral("ValueUnchecked"), QStringLiteral("0"));
        SetPropAsString(c, QStringLiteral("ValueChecked"), QStringLiteral("1"));
        drop.Y += c->Height() + 10;
        return;
    }
    TControl *l = label();
    // Raises the combo 2 above its label, and the shift carries on into the next row: a label at
    // 100 and a combo 21 high put the next field at 129.
    drop.Y -= 2;
    TControl *c = MakeBound(drop, 19, BoundName("xCmb", caption),
                            l ? l->Left() + l->Width() + 20 : drop.X, drop.Y);
    if (!c)
        return;
    bind(c);
    SetPropValue(c, QStringLiteral("TranslateValue"), isList);
    SetPropAsString(c, QStringLiteral("Style"),
                    readOnly == 1 ? QStringLiteral("csDropDown")
                                  : QStringLiteral("csDropDownList"));
    SetPropAsString(c, QStringLiteral("Items"), values.join(QStringLiteral("\r\n")));
    drop.Y += c->Height() + 10;
}

bool DesignDropNewObject(TForm *frm, TWinControl *parinte, int x, int y)
{
    // With no surface open nothing is made and the palette stays armed, since the disarming
    // happens inside DropNewObject.
    TDesignForm *surface = OpenDesignForm();
    return surface && surface->DropNewObject(frm, parinte, x, y);
}
