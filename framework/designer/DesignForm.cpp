#include "framework/designer/DesignForm.h"

#include "framework/base/DesignerGlobals.h"
#include "framework/base/MLCtrl32.h"
#include "framework/controls/KvxActiveInputs.h"
#include "framework/controls/KvxButtons.h"
#include "framework/controls/KvxCheckBoxes.h"
#include "framework/controls/KvxColors.h"
#include "framework/controls/KvxPanels.h"
#include "framework/controls/KvxTabCtrl32.h"
#include "framework/data/KvxDBSQLTable.h"
#include "framework/data/KvxDBTables.h"
#include "framework/data/KvxMent32Global.h"
#include "framework/designer/CachedProperty.h"
#include "framework/designer/ControlProps.h"
#include "framework/designer/DesignTool.h"
#include "framework/designer/EditMemo.h"
#include "framework/designer/InputAlign.h"
#include "framework/designer/KvxAccel.h"
#include "framework/designer/ObjInspector.h"
#include "framework/designer/SelAndMove.h"
#include "framework/forms/KvxMessageBox.h"
#include "framework/forms/KvxTitleBar.h"
#include "framework/grid/KvxDBActiveCombo.h"
#include "framework/grid/KvxDBActiveEdit.h"
#include "framework/grid/KvxDBButtons.h"
#include "framework/grid/KvxDBGrids.h"
#include "framework/grid/KvxDBNavigatorToolBar.h"
#include "platform/db/MemTable.h"
#include "platform/db/PackedRow.h"
#include "platform/rtl/ClassRegistry.h"
#include "platform/rtl/PropertyAccess.h"
#include "platform/rtl/Updating.h"
#include "platform/toolkit/Application.h"
#include "platform/toolkit/ButtonClick.h"
#include "platform/toolkit/Buttons.h"
#include "platform/toolkit/Menus.h"
#include "platform/toolkit/Messages.h"
#include "platform/toolkit/PropertyGrid.h"
#include "platform/toolkit/Screen.h"
#include "platform/toolkit/StdCtrls.h"

#include <QHash>
#include <QMetaEnum>

#include <array>
#include <memory>
#include <tuple>
#include <unordered_map>
#include <vector>

namespace {

// What a replica takes of its source beyond the common part, by published name: a name either
// side does not publish is passed over, so one list serves every class of a family.
using TPropNames = std::initializer_list<const char *>;

const TPropNames kBevels{"BevelOuter", "BevelInner", "BevelKind"};
const TPropNames kButtonSet{"Caption", "Font"};
const TPropNames kTouchSet{"IsBold",       "Margin",         "Spacing",         "CaptionVisible",
                           "ButtonLayout", "UseBorderColor", "UsedBorderColor", "TipBulina",
                           "CaptionOver",  "Centered",       "ImageIndex",      "Caption",
                           "Kind",         "Glyph"};

bool IsObjectType(const QMetaProperty &property)
{
    return property.metaType().flags() & QMetaType::PointerToQObject;
}

// What copying the property of one name from one class to another takes, found once per pair
// of classes and name: the replica copies the same few names between a few classes hundreds of
// times.
struct TCopyPlan
{
    const TCachedProperty *From = nullptr;
    const TCachedProperty *To = nullptr;
    bool FromObject = false;
    bool ToObject = false;
    // A value of the same type goes across as it is: what the text form would carry, without
    // the way through it. An enumeration does so only with a named value, the only kind the
    // text form carries; flags and values of other types take the text form.
    bool SameType = false;
    bool EitherEnum = false;
    bool BothPlainEnums = false;
    QMetaEnum ToEnum;
    // Both are TControl's own font, copied by its Assign.
    bool Fonts = false;
    // Both are TControl's own property of a plain type: from getter to setter.
    void (*Copy)(const TControl &from, TControl &to) = nullptr;

    bool CopiesAsItIs(const QVariant &value) const
    {
        if (!SameType)
            return false;
        if (!EitherEnum)
            return true;
        return BothPlainEnums && ToEnum.valueToKey(IntegerOf(value)) != nullptr;
    }
};

TCopyPlan MakeCopyPlan(const QMetaObject *from, const QMetaObject *to, const char *name)
{
    TCopyPlan plan;
    const TCachedProperty &source = CachedProperty(from, name);
    const TCachedProperty &replica = CachedProperty(to, name);
    if (source && replica) {
        plan.From = &source;
        plan.To = &replica;
        plan.FromObject = IsObjectType(*source);
        plan.ToObject = IsObjectType(*replica);
        plan.SameType = source->metaType() == replica->metaType() && !plan.FromObject;
        plan.EitherEnum = source->isEnumType() || replica->isEnumType();
        if (replica->isEnumType())
            plan.ToEnum = replica->enumerator();
        plan.BothPlainEnums =
            source->isEnumType() && replica->isEnumType() && !plan.ToEnum.isFlag();
        static const int font = TControl::staticMetaObject.indexOfProperty("Font");
        plan.Fonts =
            source.Access && source.Access == replica.Access && source.Access->Index == font;
        if (source.Access && source.Access == replica.Access && plan.SameType && !plan.EitherEnum)
            plan.Copy = source.Access->Copy;
    }
    return plan;
}

// The plans of one pair of classes, by the address of the name: a replica copies a dozen names
// or so from its source, one after another, so a look through them beats hashing.
using TPairPlans = std::vector<std::pair<const char *, std::unique_ptr<TCopyPlan>>>;

const TCopyPlan &CopyPlanOf(const QMetaObject *from, const QMetaObject *to, const char *name)
{
    using TPair = std::tuple<const QMetaObject *, const QMetaObject *>;
    static std::unordered_map<TPair, TPairPlans, TAddressKeyHash> pairs;
    static TPair lastPair;
    static TPairPlans *lastPlans = nullptr;
    const TPair pair(from, to);
    if (!lastPlans || pair != lastPair) {
        lastPlans = &pairs[pair];
        lastPair = pair;
    }
    for (const auto &[known, plan] : *lastPlans)
        if (known == name)
            return *plan;
    // The plans stay in place, so the reference handed out stays valid.
    lastPlans->emplace_back(name, std::make_unique<TCopyPlan>(MakeCopyPlan(from, to, name)));
    return *lastPlans->back().second;
}

// A value its setter refuses keeps the replica's own, as through the text form.
void WriteAsItIs(const TCachedProperty &to, QObject *replica, const QVariant &value)
{
    if (!to->isWritable())
        return;
    try {
        WriteProperty(replica, to, value);
    } catch (const Exception &) {
    }
}

void CopyProp(QObject *source, QObject *replica, const char *name)
{
    const TCopyPlan &plan = CopyPlanOf(source->metaObject(), replica->metaObject(), name);
    if (!plan.From)
        return;
    try {
        if (plan.Copy) {
            // A value the replica's setter refuses keeps the replica's own, as WriteAsItIs.
            try {
                plan.Copy(*static_cast<TControl *>(source), *static_cast<TControl *>(replica));
            } catch (const Exception &) {
            }
            return;
        }
        if (plan.Fonts) {
            // An equal font is left as it is, as Assign would leave it, without Assign's look
            // at what kind of object it was given: most replicas keep their sources' font.
            TFont *to = static_cast<TControl *>(replica)->Font();
            TFont *from = static_cast<TControl *>(source)->Font();
            if (!to->Equals(*from))
                to->Assign(from);
            return;
        }
        if (QObject *object =
                plan.FromObject ? ReadProperty(source, *plan.From).value<QObject *>() : nullptr) {
            // A component is referred to; anything else (a font, a picture) is copied. A
            // replica whose property holds no object keeps its own.
            if (!plan.ToObject)
                return;
            auto *persistent = qobject_cast<TPersistent *>(object);
            auto *target =
                qobject_cast<TPersistent *>(ReadProperty(replica, *plan.To).value<QObject *>());
            if (qobject_cast<TComponent *>(object) || !persistent || !target)
                SetPropValue(replica, QLatin1String(name), QVariant::fromValue(object));
            else
                target->Assign(persistent);
            return;
        }
        if (!plan.FromObject) {
            const QVariant value = ReadProperty(source, *plan.From);
            if (plan.CopiesAsItIs(value)) {
                WriteAsItIs(*plan.To, replica, value);
                return;
            }
        }
        const QString text = QLatin1String(name);
        SetPropValue(replica, text, GetPropValue(source, text));
    } catch (const EPropertyError &) {
        // The families share names, not always types: a value the replica's type does not
        // name (a navigator's border style on a panel) keeps the replica's own.
    }
}

void CopyProps(QObject *source, QObject *replica, TPropNames names)
{
    for (const char *name : names)
        CopyProp(source, replica, name);
}

// The value as the property's own type, where it is at hand: a value of that type other than a
// text, or the exact name of one of its enumeration's values. Anything else, texts above all,
// takes the text form's conversions.
std::optional<QVariant> OwnTypeValue(const QMetaProperty &property, const QVariant &value)
{
    const bool text = value.metaType() == QMetaType::fromType<QString>();
    if (!text && value.metaType() == property.metaType())
        return value;
    if (!text || !property.isEnumType() || property.enumerator().isFlag())
        return std::nullopt;
    bool named = false;
    const int number = property.enumerator().keyToValue(value.toString().toLatin1(), &named);
    QVariant typed(number);
    if (!named || !typed.convert(property.metaType()))
        return std::nullopt;
    return typed;
}

// OwnTypeValue of a text, found once per property and text: the replicas are given the same few
// enumeration names (bvNone, taLeftJustify...) by the hundred.
std::optional<QVariant> OwnTypeValueOfText(const TCachedProperty &property, const QString &text)
{
    struct TKnown
    {
        const TCachedProperty *Property;
        QString Text;
        std::optional<QVariant> Value;
    };
    static std::vector<TKnown> known;
    for (const TKnown &k : known)
        if (k.Property == &property && k.Text == text)
            return k.Value;
    std::optional<QVariant> value = OwnTypeValue(*property, text);
    // Bounded, in case texts other than the replica's own names come this way.
    if (known.size() < 64)
        known.push_back({&property, text, value});
    return value;
}

void SetProp(QObject *replica, const char *name, const QVariant &value)
{
    const TCachedProperty &property = CachedProperty(replica->metaObject(), name);
    if (!property)
        return;
    const bool text = value.metaType() == QMetaType::fromType<QString>();
    // The replica's setters take these values; one that does not goes the text form's way,
    // which reports it as before.
    if (const std::optional<QVariant> own =
            text ? OwnTypeValueOfText(property, value.toString()) : OwnTypeValue(*property, value);
        own && property->isWritable()) {
        try {
            if (WriteProperty(replica, property, *own))
                return;
        } catch (const EPropertyError &) {
            throw;
        } catch (const Exception &) {
        }
    }
    SetPropValue(replica, QLatin1String(name), value);
}

// One row of the replica table: the first row whose class the source control belongs to
// decides the replica's class and kind.
struct TReplicaRow
{
    const char *SourceClass;
    const char *ReplicaClass;
    int Kind;
};

constexpr TReplicaRow kReplicaRows[] = {
    {"TKvxDBDefNavigatorToolbar", "TKvxPaintedPanel", 23},
    {"TKvxNetscapeToolbar", "TKvxPaintedPanel", 26},
    {"TKvxPaintedPanel", "TKvxPaintedPanel", 1},
    {"TKvxDBGrid", "TKvxDBGrid", 24},
    {"TKvxRadioGroup", "TKvxRadioGroup", 14},
    {"TKvxDBActiveRadioGroup", "TKvxDBActiveRadioGroup", 15},
    {"TKvxDBLookup", "TKvxDBLookup", 3},
    {"TKvxDBGlassButton", "TKvxDBGlassButton", 10},
    {"TKvxGlassButton", "TKvxGlassButton", 6},
    {"TKvxTouchButton", "TKvxTouchButton", 7},
    {"TKvxNiceButton", "TKvxNiceButton", 8},
    {"TKvxButton", "TKvxButton", 9},
    {"TKvxActiveLabel", "TKvxActiveMemo", 2},
    {"TKvxActiveEdit", "TKvxActiveEdit", 4},
    {"TKvxDBActiveEdit", "TKvxDBActiveEdit", 5},
    {"TKvxActiveMemo", "TKvxActiveMemo", 20},
    {"TKvxDBActiveMemo", "TKvxDBActiveMemo", 21},
    {"TKvxActiveCheckBox", "TKvxActiveCheckBox", 16},
    {"TKvxDBActiveCheckBox", "TKvxDBActiveCheckBox", 17},
    {"TKvxActiveCombo", "TKvxActiveCombo", 18},
    {"TKvxDBActiveCombo", "TKvxDBActiveCombo", 19},
    {"TKvxTabCtrl32", "TKvxTabCtrl32", 22},
};

// The row follows from the class alone: found once per class.
const TReplicaRow *ReplicaRowOf(const TControl *source)
{
    static QHash<const QMetaObject *, const TReplicaRow *> rows;
    const auto found = rows.constFind(source->metaObject());
    if (found != rows.constEnd())
        return *found;
    const TReplicaRow *match = nullptr;
    for (const TReplicaRow &row : kReplicaRows)
        if (source->InheritsFrom(QLatin1String(row.SourceClass))) {
            match = &row;
            break;
        }
    rows.insert(source->metaObject(), match);
    return match;
}

// The class a row makes its replicas of, found once: the registry keeps its classes for the
// whole run.
const TComponentClass *ReplicaClassOf(const TReplicaRow &row)
{
    static std::array<const TComponentClass *, std::size(kReplicaRows)> found{};
    const TComponentClass *&cls = found[size_t(&row - kReplicaRows)];
    if (!cls)
        cls = GetClass(QLatin1String(row.ReplicaClass));
    return cls;
}

// Whether the surface shows each control of a form's control list, by id: a row with Custom or
// Visible set. The rows are read in place, in the list's order, so that of two rows of one
// control the first decides, as a look-up by key finds it.
QHash<qint64, bool> ShownControls(const TMemTable &controls)
{
    QHash<qint64, bool> shown;
    const TRowLayout *layout = controls.PackedLayout();
    if (!layout)
        return shown;
    const int id = controls.FieldByName(QStringLiteral("Control"))->FieldNo() - 1;
    const int custom = controls.FieldByName(QStringLiteral("Custom"))->FieldNo() - 1;
    const int visible = controls.FieldByName(QStringLiteral("Visible"))->FieldNo() - 1;
    const auto number = [layout](const char *row, int field) {
        return TRowLayout::IsNull(row, field) ? 0 : layout->Integer(row, field);
    };
    for (int position = 0; position < controls.PackedRowCount(); ++position) {
        const char *const row = controls.PackedRow(position);
        const qint64 control = number(row, id);
        if (!shown.contains(control))
            shown.insert(control, number(row, custom) + number(row, visible) > 0);
    }
    return shown;
}

// The grid's configuration button sits in the grid's corner and belongs to the grid: it has no
// replica of its own.
bool IsGridConfigButton(TControl *source)
{
    auto *button = qobject_cast<TKvxTouchButton *>(source);
    return button && button->Kind() == mkSagRight && !button->TabStop() &&
           button->Caption() == MLCtrl32Text(&TMLCtrl32::mlConfigurareGrila, "Configurare grila");
}

// A glass button's back colour: its parent's, when that is a panel or a form, else the
// surface's (a tab sheet draws no colour of its own under it).
TColor BackColorFor(TControl *source, TWinControl *surface)
{
    TWinControl *parent = source->Parent();
    if (parent && (qobject_cast<TPanel *>(parent) || qobject_cast<TCustomForm *>(parent)))
        return parent->Color();
    return surface->Color();
}

} // namespace

TDesignForm::TDesignForm(TComponent *owner)
    : TKvxDBEditForm(owner)
{}

TDesignForm::~TDesignForm()
{
    FResizeCursor.reset();
    FInspector.reset();
    TblActions.reset();
}

void TDesignForm::BuildComponents()
{
    SetName(QStringLiteral("DesignForm"));
    SetClientWidth(1062);
    SetClientHeight(608);
    SetColor(clPaper);
    SetKeyPreview(true);
    Constraints()->MaxWidth = 1936;
    Constraints()->MaxHeight = 1096;
    Font()->SetName(QStringLiteral("Tahoma"));
    Font()->SetHeight(-11);

    PopupMenu1 = new TPopupMenu(this);
    PopupMenu1->SetName(QStringLiteral("PopupMenu1"));
    const auto item = [this](const char *name, const QString &caption) {
        auto *menuItem = new TMenuItem(this);
        if (name)
            menuItem->SetName(QLatin1String(name));
        menuItem->SetCaption(caption);
        PopupMenu1->Items()->Add(menuItem);
        return menuItem;
    };
    Sigleselect1 = item("Sigleselect1", QStringLiteral("Sigle select"));
    Multiselect1 = item("Multiselect1", QStringLiteral("Multi select"));
    item("Multiselect2", QStringLiteral("-"));
    SelectAll1 = item("SelectAll1", QStringLiteral("Select All objects"));
    Selectoverboard1 = item("Selectoverboard1", QStringLiteral("Select Overboard"));
    item("N1", QStringLiteral("-"));
    Save1 = item("Save1", QStringLiteral("Save design"));
    item("N2", QStringLiteral("-"));
    Sigleselect1->OnClick = [this](QObject *) {
        if (!FInspector)
            return;
        FInspector->BSingle->SetDown(true);
        FInspector->BSingleClick(FInspector->BSingle);
    };
    Multiselect1->OnClick = [this](QObject *) {
        if (!FInspector)
            return;
        FInspector->BMulti->SetDown(true);
        FInspector->BSingleClick(FInspector->BSingle);
    };
    SelectAll1->OnClick = [this](QObject *) { SelectInContainer(false); };
    Selectoverboard1->OnClick = [this](QObject *) { SelectInContainer(true); };
    Save1->OnClick = [this](QObject *) {
        if (FInspector)
            FInspector->BSaveClick(FInspector->BSave);
    };
}

void TDesignForm::DoCreate()
{
    SkipSQLParams = true;
    DesignInspector = nullptr;
    TblActions = std::make_unique<TKvxDBSQLTable>(nullptr);
    TblActions->SetName(QStringLiteral("TblActions"));
    TblActions->SetConnection(KvxMent32Global::g_CurrentConnection.data());
    TblActions->UpdateOptions().KeyFields = QStringLiteral("CODCFGACTIONS");
    TblActions->SetCachedUpdates(true);
    TblActions->OnNewRecord = [this](TDataSet *) { TblActionsNewRecord(); };
    // Cancelling an action's edit asks nothing and leaves the other rows as they are.
    TblActions->BeforeCancel = [](TDataSet *) {};
    TKvxDBEditForm::DoCreate();
}

void TDesignForm::InitDesign(TKvxDBEditForm *f)
{
    SourceFrm = f;
    SetName(f->Name());
    SetCaption(QString());
    if (TLabel *info = LabelInfo())
        info->SetCaption(QStringLiteral(
            "@0[Move selectate: @6Ctrl+Sageti@0] [Resize selectate: @6Shift+Sageti@0] [Sterge "
            "selectate: @6Delete@0] [In multiselect, selecteaza obiecte: @6Ctrl+MouseMove@0 sau "
            "@6Shift+MouseClick@0] [NewObjects = @6Click a button+Click on form to drop!@0] "
            "[Arata invizibile: @6Buton [!]@0]"));
    SetTag(0);
    SetHeight(f->Height());
    SetWidth(f->Width());
    SetColor(f->Color());
    if (TKvxTitleBar *bar = TitleBar()) {
        bar->Special = true;
        bar->FontColor = 0;
        bar->FontSize = 8;
    }
    SetBorderWidth(f->BorderWidth());
    SetBorderStyle(bsSizeable);
    f->ControlsTbl->SetIndexName(QStringLiteral("Control"));
    OnMouseDown = [this](QObject *sender, TMouseButton button, TShiftState shift, int x, int y) {
        if (sender == this)
            MouseDown(sender, button, shift, x, y);
    };
    Navigator = nullptr;
    FListed = ShownControls(*f->ControlsTbl);
    DoPanels(f, this);
    FListed.clear();
    SetBounds(f->Left(), f->Top(), f->Width(), f->Height());
}

bool TDesignForm::Listed(TControl *control) const
{
    const auto found = FListed.constFind(ObjectToId(control));
    return found != FListed.constEnd() && *found;
}

void TDesignForm::DoPanels(TWinControl *sursa, TWinControl *dest)
{
    auto *titled = qobject_cast<TKvxTitleForm *>(sursa);
    const bool isForm = sursa == SourceFrm.data();
    // A snapshot: replicating does not change the source's children, but stays safe if it did.
    std::vector<QPointer<TControl>> children;
    children.reserve(size_t(sursa->ControlCount()));
    for (int i = 0; i < sursa->ControlCount(); ++i)
        children.emplace_back(sursa->Controls(i));
    for (const QPointer<TControl> &child : children) {
        if (!child)
            continue;
        if (isForm && titled &&
            (child == titled->TitleBar() || child == static_cast<TControl *>(titled->LabelInfo())))
            continue;
        if (!Listed(child))
            continue;
        Replicate(child, dest);
    }
}

TControl *TDesignForm::Replicate(TControl *source, TWinControl *dest)
{
    const TReplicaRow *row = ReplicaRowOf(source);
    if (!row || (row->Kind == 7 && IsGridConfigButton(source)))
        return nullptr;
    const TComponentClass *cls = ReplicaClassOf(*row);
    if (!cls)
        return nullptr;
    auto *replica = qobject_cast<TControl *>(cls->Create(this));
    if (!replica)
        return nullptr;
    const int kind = row->Kind;
    replica->SetParent(dest);
    const auto mouseDown = [this](QObject *sender, TMouseButton button, TShiftState shift, int x,
                                  int y) { MouseDown(sender, button, shift, x, y); };
    if (kind == 22)
        replica->OnMouseUp = mouseDown;
    else if (kind != 14 && kind != 15 && kind != 18)
        replica->OnMouseDown = mouseDown;
    if (kind == 14 || kind == 15 || kind == 18 || kind == 19)
        replica->OnClick = [this](QObject *sender) { SetObjSelected(sender); };
    replica->SetName(source->Name());
    replica->SetVisible(source->Visible());
    replica->SetBounds(source->Left(), source->Top(), source->Width(), source->Height());
    replica->SetAlign(source->Align());

    switch (kind) {
    case 23:
    case 26:
    case 1: {
        auto *panel = static_cast<TKvxPaintedPanel *>(replica);
        SetProp(panel, "ParentBackground", false);
        SetProp(panel, "Ctl3D", false);
        CopyProps(source, panel, kBevels);
        CopyProps(source, panel,
                  {"BorderStyle", "BorderWidth", "Caption", "Color", "ParentColor",
                   "AlignWithMargins", "Font"});
        panel->SetVisible(source->Visible());
        if (kind == 1) {
            DoPanels(static_cast<TWinControl *>(source), panel);
            break;
        }
        if (kind == 23)
            Navigator = qobject_cast<TKvxDBDefNavigatorToolbar *>(source);
        SetProp(panel, "BorderStyle", QStringLiteral("bsSingle"));
        if (kind == 26)
            panel->SetAlignWithMargins(true);
        panel->SetCaption(kind == 23 ? QStringLiteral("Navigator") : source->Name());
        panel->Original = source;
        panel->CustomAdded = false;
        panel->VisibleInForm = kind == 23 ? source->Visible() : true;
        panel->SetVisible(source->Visible());
        break;
    }
    case 24:
        SetProp(replica, "Ctl3D", false);
        CopyProps(source, replica,
                  {"BorderStyle", "Color", "ParentColor", "AlignWithMargins", "Font", "TitleFont",
                   "DataSource"});
        SetProp(replica, "ReadOnly", true);
        SetProp(replica, "Options",
                QStringLiteral("dgTitles|dgIndicator|dgColLines|dgRowLines|dgRowSelect"));
        break;
    case 14:
    case 15: {
        CopyProps(source, replica, {"AlignWithMargins"});
        if (kind == 14)
            SetProp(replica, "CustomAdded", false);
        CopyProps(source, replica, {"Color", "ParentColor", "Font", "IsBold", "Columns"});
        replica->SetVisible(source->Visible());
        if (kind == 15)
            CopyProps(source, replica, {"DataSource", "DataField", "Values"});
        CopyProps(source, replica, {"Items"});
        // The user picks the group, never one of its answers.
        for (TControl *button : replica->findChildren<TControl *>())
            button->SetEnabled(false);
        break;
    }
    case 3:
        CopyProps(source, replica,
                  {"Caption", "LookupShowOptions", "Separator", "TextToRightWidth"});
        SetProp(replica, "CustomAdded", false);
        CopyProps(source, replica,
                  {"DataSource", "DataField", "LookupSource", "LookupField", "LookupDisplay",
                   "ImageIndex"});
        break;
    case 10:
    case 6:
    case 7:
        CopyProps(source, replica, kButtonSet);
        CopyProps(source, replica, kTouchSet);
        SetProp(replica, "ModalResult", 0);
        if (kind == 10)
            CopyProps(source, replica, {"DataSource", "InvertDSState"});
        if (kind != 7)
            SetProp(replica, "BackColor", QVariant::fromValue<TColor>(BackColorFor(source, this)));
        break;
    case 8:
        CopyProps(source, replica, kButtonSet);
        CopyProps(source, replica, {"IsBold", "CaptionVisible", "Kind"});
        break;
    case 9:
        CopyProps(source, replica, kButtonSet);
        CopyProps(source, replica,
                  {"IsBold", "Margin", "Spacing", "ButtonLayout", "CaptionVisible"});
        break;
    case 2: {
        auto *memo = static_cast<TKvxActiveMemo *>(replica);
        CopyProps(source, memo, {"AlignWithMargins"});
        const TCachedProperty &caption = CachedProperty(source->metaObject(), "Caption");
        memo->SetCaption(caption ? ReadProperty(source, caption).toString() : QString());
        SetProp(memo, "Alignment", QStringLiteral("taLeftJustify"));
        memo->SetReadOnly(true);
        SetProp(memo, "Ctl3D", false);
        SetProp(memo, "BevelOuter", QStringLiteral("bvNone"));
        SetProp(memo, "BevelInner", QStringLiteral("bvNone"));
        SetProp(memo, "BevelKind", QStringLiteral("bkNone"));
        SetProp(memo, "BorderStyle", QStringLiteral("bsNone"));
        SetProp(memo, "ParentColor", true);
        CopyProps(source, memo, {"Color", "Font", "IsBold"});
        SetProp(memo, "CustomAdded", false);
        break;
    }
    case 4:
    case 5:
        CopyProps(source, replica, {"AlignWithMargins", "Text"});
        CopyProps(source, replica, kBevels);
        CopyProps(source, replica, {"BorderStyle", "Color", "ParentColor", "Font", "IsBold"});
        if (kind == 5)
            CopyProps(source, replica, {"DataSource", "DataField"});
        break;
    case 20:
    case 21:
        CopyProps(source, replica, {"AlignWithMargins", "Color", "ParentColor", "Font", "IsBold"});
        if (kind == 21)
            CopyProps(source, replica, {"DataSource", "DataField"});
        break;
    case 16:
    case 17:
        CopyProps(source, replica,
                  {"AlignWithMargins", "Caption", "Color", "ParentColor", "Font", "IsBold"});
        if (kind == 17)
            CopyProps(source, replica, {"DataSource", "DataField"});
        break;
    case 18:
    case 19:
        CopyProps(source, replica, {"AlignWithMargins"});
        if (auto *combo = qobject_cast<TKvxActiveCombo *>(replica))
            combo->SkipDrop = true;
        if (auto *combo = qobject_cast<TKvxDBActiveCombo *>(replica))
            combo->SkipDrop = true;
        CopyProps(source, replica, {"Color", "ParentColor", "Font", "IsBold"});
        CopyProps(source, replica, kBevels);
        SetProp(replica, "Style", QStringLiteral("csDropDownList"));
        CopyProps(source, replica,
                  kind == 18 ? TPropNames{"Items"}
                             : TPropNames{"DataSource", "DataField", "TranslateValue"});
        break;
    case 22:
        CopyProps(source, replica, {"AlignWithMargins", "MiddleColor", "MisterColor"});
        SetProp(replica, "CustomAdded", false);
        CopyProps(source, replica, {"Font", "TitleFont"});
        ReplicateTabs(source, replica);
        break;
    default:
        break;
    }
    replica->SetHelpKeyword(source->HelpKeyword());
    replica->SetTag(kind);
    return replica;
}

void TDesignForm::ReplicateTabs(TControl *source, TControl *replica)
{
    auto *pages = static_cast<TPageControl *>(source);
    auto *tabs = static_cast<TPageControl *>(replica);
    for (int i = 0; i < pages->PageCount(); ++i) {
        TTabSheet *page = pages->Pages(i);
        if (!page->TabVisible())
            continue;
        std::unique_ptr<TKvxTabSheet> sheet(new TKvxTabSheet(this));
        sheet->SetParent(tabs);
        sheet->SetPageControl(tabs);
        sheet->OnMouseDown = [this](QObject *sender, TMouseButton button, TShiftState shift, int x,
                                    int y) { MouseDown(sender, button, shift, x, y); };
        sheet->SetName(page->Name());
        sheet->SetCaption(page->Caption());
        sheet->SetHelpKeyword(page->HelpKeyword());
        sheet->SetTag(25);
        DoPanels(page, sheet.get());
        sheet.release();
    }
}

namespace {

// The kinds whose controls show a selection mark; the mark is their "Selectat" property. A new
// control of kind 11 shows none.
bool KindHasMark(qint64 kind)
{
    switch (kind) {
    case 1:
    case 2:
    case 3:
    case 4:
    case 5:
    case 6:
    case 7:
    case 8:
    case 9:
    case 10:
    case 14:
    case 15:
    case 16:
    case 17:
    case 18:
    case 19:
    case 20:
    case 21:
    case 22:
    case 23:
    case 24:
    case 26:
        return true;
    default:
        return false;
    }
}

bool KindIn(qint64 kind, std::initializer_list<int> kinds)
{
    return std::find(kinds.begin(), kinds.end(), int(kind)) != kinds.end();
}

// The value the inspector passed in the control's HelpContext.
int PassedValue(const TControl *c)
{
    return c->HelpContext();
}

// The handle and marker panels around a selected control: never selected nor counted.
constexpr qint64 kHandleTag = 99999999;

} // namespace

bool TDesignForm::SwitchSelected(bool how, QObject *sender)
{
    auto *control = qobject_cast<TControl *>(sender);
    if (!control)
        return false;
    if (KindHasMark(control->Tag()) && IsPublishedProp(control, QStringLiteral("Selectat")))
        control->setProperty("Selectat", how);
    return control->Tag() != 0;
}

void TDesignForm::RedrawSelected(QObject *sender)
{
    SwitchSelected(false, sender);
    SwitchSelected(true, sender);
}

void TDesignForm::SetObjSelected(QObject *sender)
{
    TFrmObjInspector *inspector = FInspector.get();
    auto *c = qobject_cast<TControl *>(sender);
    if (!inspector || !c)
        return;
    QList<QPointer<TControl>> &list = inspector->SelectedList;
    const auto unmarkAll = [&] {
        for (const QPointer<TControl> &selected : list)
            if (selected)
                SwitchSelected(false, selected);
        list.clear();
    };
    if (c == this) {
        if (DesignSingleSelect) {
            SwitchSelected(false, inspector->CurrentControl);
            inspector->InspectObj(this);
            SwitchSelected(true, inspector->CurrentControl);
        } else {
            unmarkAll();
            list.append(this);
            inspector->InspectObj(this);
            SwitchSelected(true, this);
        }
        return;
    }
    if (c->Tag() == 0 || !c->Parent())
        return;
    if (DesignSingleSelect) {
        if (inspector->CurrentControl == c)
            return;
        SwitchSelected(false, inspector->CurrentControl);
        inspector->InspectObj(c);
        SwitchSelected(true, c);
        return;
    }
    TControl *current = inspector->CurrentControl;
    if (!current || !current->Parent() || current->Parent() != c->Parent()) {
        unmarkAll();
        list.append(c);
        inspector->InspectObj(c);
        SwitchSelected(true, c);
        return;
    }
    const qsizetype at = list.indexOf(QPointer<TControl>(c));
    if (at >= 0) {
        SwitchSelected(false, c);
        list.removeAt(at);
        if (!list.isEmpty()) {
            inspector->InspectObj(list.first());
        } else {
            TWinControl *parent = c->Parent();
            list.append(parent);
            inspector->InspectObj(parent);
            SwitchSelected(true, parent);
        }
        return;
    }
    list.append(c);
    inspector->InspectObj(c);
    SwitchSelected(true, c);
}

void TDesignForm::SelectItems(TWinControl *parinte, int aL, int aT, int aW, int aH, bool mess)
{
    TFrmObjInspector *inspector = FInspector.get();
    if (!inspector || !parinte)
        return;
    for (const QPointer<TControl> &selected : inspector->SelectedList)
        if (selected)
            SwitchSelected(false, selected);
    inspector->SelectedList.clear();
    if (aW < 0) {
        aL += aW;
        aW = -aW;
    }
    if (aH < 0) {
        aT += aH;
        aH = -aH;
    }
    const QRect band(aL, aT, aW, aH);
    int counted = 0;
    int selected = 0;
    for (int i = 0; i < parinte->ControlCount(); ++i) {
        TControl *child = parinte->Controls(i);
        if (child->Tag() == kHandleTag)
            continue;
        ++counted;
        if (!child->BoundsRect().intersects(band))
            continue;
        ++selected;
        inspector->SelectedList.append(child);
        inspector->InspectObj(child);
        SwitchSelected(true, child);
    }
    if (mess)
        KvxMessageBox::ShowMultiLangMessage(
            QStringLiteral("<UNICSelDESIGNUNIC>Selectate in ") + parinte->Name() +
                QStringLiteral(":#") + QString::number(selected) + QStringLiteral(" din ") +
                QString::number(counted) + QStringLiteral("#"),
            QString(), mtInformation, 0, TMsgDlgButtons{mbOK}, mbOK, 0);
}

TWinControl *TDesignForm::MenuContainer() const
{
    if (!FInspector || !FInspector->CurrentControl)
        return nullptr;
    TControl *current = FInspector->CurrentControl;
    const auto isContainer = [this](TControl *c) {
        return c == this || qobject_cast<TKvxTabSheet *>(c) || qobject_cast<TKvxPaintedPanel *>(c);
    };
    TControl *container = isContainer(current) ? current : current->Parent();
    return container && isContainer(container) ? static_cast<TWinControl *>(container) : nullptr;
}

void TDesignForm::SelectInContainer(bool overboard)
{
    TWinControl *container = MenuContainer();
    if (!container)
        return;
    FInspector->SwitchToMultiSelect();
    const int top = overboard ? container->Height() : 0;
    SelectItems(container, 0, top, 10000, 10000, true);
}

void TDesignForm::MouseDown(QObject *sender, TMouseButton button, TShiftState shift, int x, int y)
{
    auto *control = qobject_cast<TControl *>(sender);
    if (button == mbRight) {
        if (control) {
            const QPoint at = control->ClientToScreen(QPoint(x, y));
            PopupMenu1->Popup(at.x(), at.y());
        }
        return;
    }
    if ((shift & (ssCtrl | ssShift)) && FInspector)
        FInspector->SwitchToMultiSelect();
    if (sender == this && !FDblClick && button == mbLeft && (shift & ssCtrl)) {
        FResizeCursor.reset();
        if (DesignerActive && !DesignSingleSelect)
            FResizeCursor = std::make_unique<TKvxResizePanels>(this, x, y);
    }
    FDblClick = false;
    const auto selected = [this](QObject *c) {
        return FInspector &&
               (FInspector->CurrentControl == c ||
                FInspector->SelectedList.contains(QPointer<TControl>(qobject_cast<TControl *>(c))));
    };
    if (qobject_cast<TKvxTabCtrl32 *>(sender) && selected(sender))
        return;
    if (auto *sheet = qobject_cast<TKvxTabSheet *>(sender)) {
        sender = sheet->PageControl();
        if (selected(sender))
            return;
    }
    SetObjSelected(sender);
    if (DesignDropKind > 0 && control)
        DropNewObject(this, qobject_cast<TWinControl *>(control), x, y);
}

void TDesignForm::MouseMove(TShiftState shift, int x, int y)
{
    TKvxDBEditForm::MouseMove(shift, x, y);
    if (FResizeCursor)
        FResizeCursor->PaintAt(x, y);
}

void TDesignForm::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    TKvxDBEditForm::MouseUp(button, shift, x, y);
    if (!FResizeCursor)
        return;
    std::unique_ptr<TKvxResizePanels> band = std::move(FResizeCursor);
    SelectItems(this, band->LastLeft, band->LastTop, band->Width, band->Height, false);
}

void TDesignForm::DblClick()
{
    FDblClick = true;
    TKvxDBEditForm::DblClick();
}

void TDesignForm::AlignSelected(QObject *sender)
{
    auto *c = qobject_cast<TControl *>(sender);
    if (!c)
        return;
    const qint64 kind = c->Tag();
    if ((kind >= 1 && kind <= 10) || (kind >= 14 && kind <= 24) || kind == 26)
        c->SetAlign(TAlign(PassedValue(c) & 0xFF));
}

void TDesignForm::ColorSelected(QObject *sender)
{
    auto *c = qobject_cast<TControl *>(sender);
    if (!c)
        return;
    const qint64 kind = c->Tag();
    const TColor color = TColor(PassedValue(c));
    if (KindIn(kind, {1, 2, 4, 5, 14, 15, 16, 17, 18, 19, 20, 21, 23, 24})) {
        c->SetColor(color);
        SetProp(c, "ParentColor", false);
    } else if (kind == 9) {
        c->SetColor(color);
    } else if (kind == 22) {
        SetProp(c, "MiddleColor", QVariant::fromValue<TColor>(color));
    }
}

void TDesignForm::BooleanSelected(QObject *sender)
{
    auto *c = qobject_cast<TControl *>(sender);
    if (!c)
        return;
    const qint64 kind = c->Tag();
    const int field = std::abs(PassedValue(c));
    const bool value = PassedValue(c) > 0;
    switch (field) {
    case 8:
    case 9:
        if (KindIn(kind, {6, 7, 10, 11}))
            SetProp(c, field == 8 ? "CaptionVisible" : "Centered", value);
        break;
    case 14:
        if (KindIn(kind, {1, 2, 4, 5, 14, 15, 16, 17, 18, 19, 20, 21, 23, 24}))
            SetProp(c, "ParentColor", value);
        break;
    case 15: {
        if (!FInspector)
            break;
        FInspector->Grid->CalcelAllFilters();
        const QString name = c->Name();
        FInspector->ResolveInvisible(c, value);
        if (ControlsTbl->Locate(QStringLiteral("ControlName"), name, {})) {
            ControlsTbl->Edit();
            ControlsTbl->FieldByName(QStringLiteral("Visible"))->SetAsInteger(value ? 1 : 0);
            ControlsTbl->Post();
        }
        break;
    }
    case 29:
        if (kind == 10 || kind == 11)
            SetProp(c, "InvertDSState", value);
        break;
    default:
        break;
    }
}

void TDesignForm::DoShow()
{
    LoadActions();
    FInspector.reset(TForm::Create<TFrmObjInspector>(nullptr));
    DesignInspector = FInspector.get();
    TFrmObjInspector &inspector = *FInspector;
    inspector.OnAlignSelector = [this](QObject *c) { AlignSelected(c); };
    inspector.OnMoveSelector = [this](QObject *c) { RedrawSelected(c); };
    inspector.OnColorSelector = [this](QObject *c) { ColorSelected(c); };
    inspector.OnBooleanSelector = [this](QObject *c) { BooleanSelected(c); };
    inspector.DesignForm = this;
    inspector.SetPosition(poDesigned);
    inspector.CurrentControl = this;
    inspector.SetDesignFrm(this);
    TKvxDBEditForm::DoShow();
    ControlsTbl->SetTag(9999);
    inspector.DsSelect->SetDataSet(ControlsTbl.get());
    inspector.Grid->ExpandToGridWidth();
    inspector.DSActions->SetDataSet(TblActions.get());
    const QRect besideTheSurface(Screen->Width() - inspector.Width(), 0, inspector.Width(),
                                 Screen->Height() - 40);
    inspector.SetBounds(besideTheSurface.left(), besideTheSurface.top(), besideTheSurface.width(),
                        besideTheSurface.height());
    inspector.Show();
    // An edit form's first show centres it on the main form when it has no stored place; the
    // inspector belongs at the screen's right edge, beside the surface, not over it.
    inspector.SetBounds(besideTheSurface.left(), besideTheSurface.top(), besideTheSurface.width(),
                        besideTheSurface.height());
    inspector.InspectObj(inspector.CurrentControl);
    if (SourceFrm) {
        SetBounds(SourceFrm->Left(), SourceFrm->Top(), Width(), Height());
        // The starting state, before the user changes anything: a save writes what differs.
        CaptureStartState();
    }
}

void TDesignForm::Activate()
{
    TKvxDBEditForm::Activate();
    if (RecPanel)
        RecPanel->BringToFront();
}

void TDesignForm::Resize()
{
    TKvxDBEditForm::Resize();
    if (!FInspector || InResize || FInspector->CurrentControl != this)
        return;
    InResize = true;
    // The inspector shows the surface's own size while the surface is inspected.
    try {
        if (FInspector->iWidth)
            FInspector->iWidth->SetAsString(QString::number(Width()));
        if (FInspector->iHeight)
            FInspector->iHeight->SetAsString(QString::number(Height()));
    } catch (const std::exception &) {
        // A size the grid cannot show leaves the items as they were.
    }
    InResize = false;
}

void TDesignForm::FreeInspector()
{
    if (!FInspector)
        return;
    std::unique_ptr<TFrmObjInspector> inspector = std::move(FInspector);
    DesignInspector = nullptr;
    inspector->SelectedList.clear();
}

bool TDesignForm::CloseQuery()
{
    DesignerActive = false;
    if (FInspector)
        Modificat = FInspector->Salvat;
    FreeInspector();
    return true;
}

void TDesignForm::WndProc(TMessage &message)
{
    TKvxDBEditForm::WndProc(message);
    if (message.Msg == DesignSyncMessage && FInspector && !(ComponentState() & csDestroying))
        FInspector->SincronInspect(FInspector->CurrentControl);
}

void TDesignForm::KeyDown(WORD &key, TShiftState shift)
{
    if (FInspector)
        FInspector->KvxDBEditFormKeyDown(this, key, shift);
    if (key != 0)
        TKvxDBEditForm::KeyDown(key, shift);
}

void TDesignForm::KeyPress(QChar &key)
{
    // The inspector's keys work on the surface as well: Escape among them.
    if (FInspector)
        FInspector->KvxDBEditFormKeyPress(key);
    if (!key.isNull())
        TKvxDBEditForm::KeyPress(key);
}

void TDesignForm::FreeResizeCursor()
{
    FResizeCursor.reset();
}

TDesignForm *OpenDesignForm()
{
    return qobject_cast<TDesignForm *>(DesignForm.data());
}

void DesignFormInit()
{
    RegisterClass<TDesignForm>();
    RegisterClass<TFrmObjInspector>();
    RegisterClass<TESelAndMove>();
    RegisterClass<TEInputAlign>();
    RegisterClass<TEditMemo>();
    KvxAccel::RegisterClasses();
}

void DesignFormDone() {}

// ---------------------------------------------------------------------------------------------
// The designer's entry points

namespace {

// A form that offers adding is designed only over a new record: the surface saves what a new
// record's form shows.
bool InsertingNewRecord(TKvxDBEditForm &form)
{
    TDataSet *data = form.MainSource ? form.MainSource->DataSet() : nullptr;
    if (!data)
        return true;
    if (auto *table = qobject_cast<TKvxDBTable *>(data))
        return table->NetState() == dsNetInsert;
    return data->State() == dsInsert;
}

TKvxDBMasterTable *MainMaster(TKvxDBEditForm &form)
{
    return qobject_cast<TKvxDBMasterTable *>(form.MainSource ? form.MainSource->DataSet()
                                                             : nullptr);
}

// A saved design shows at the form's next opening, for which the new record is cancelled. What
// the user typed into it is not dropped unasked: "Nu" keeps the record and the form.
bool MayDropTypedRecord()
{
    return KvxMessageBox::ShowMultiLangMessage(
               QStringLiteral("Inregistrarea noua are date introduse care nu sunt salvate!##"
                              "Designul salvat se vede la redeschiderea formei.##"
                              "Renunti la inregistrare si inchizi forma?"),
               QString(), mtConfirmation, 0, {mbYes, mbNo}, mbNo, 0) == mrYes;
}

} // namespace

void ShowRecordValues(const QList<QObject *> &controls)
{
    try {
        for (QObject *control : controls) {
            auto *edit = qobject_cast<TKvxDBActiveEdit *>(control);
            auto *memo = qobject_cast<TKvxDBActiveMemo *>(control);
            // An emptied text would be taken for the user's: the next save would write it over
            // the record's values (the new record's code and defaults among them). A text the
            // user typed and that is not in its field yet stays, as the user's.
            if (edit && edit->Field()) {
                if (!edit->DataLink()->Modified())
                    edit->DataLink()->Reset();
            } else if (edit) {
                edit->SetText(QString());
            } else if (memo && memo->Field()) {
                if (!memo->DataLink()->Modified())
                    memo->DataLink()->Reset();
            } else if (memo)
                memo->Lines()->Clear();
        }
    } catch (...) {
        // Only tidying: the form is put back all the same.
    }
}

void LaunchDesigner(TForm *target)
{
    auto *form = qobject_cast<TKvxDBEditForm *>(target);
    if (!form || DesignForm)
        return;
    const bool hasAdd = form->HasBtnAdd();
    if (hasAdd && !InsertingNewRecord(*form)) {
        KvxMessageBox::ShowMultiLangMessage(
            QStringLiteral("Forma trebuie sa fie in stare de INSERT!# (adaugare inregistrare noua "
                           "in loc de editare).##Nu pot lansa maketa de DESIGN!"),
            QString(), mtError, 0, TMsgDlgButtons{mbOK}, mbOK, 0);
        return;
    }
    // Without its file names the design could not be saved: the form was shown without a
    // connection.
    if (form->DesignTblName.isEmpty()) {
        KvxMessageBox::ShowMultiLangMessage(
            QStringLiteral("Forma nu are fisier de design!##Nu pot lansa maketa de DESIGN!"),
            QString(), mtError, 0, TMsgDlgButtons{mbOK}, mbOK, 0);
        return;
    }
    const QPointer<TKvxDBEditForm> guard(form);
    // Asked before the designer opens: its replicas are bound to the same record.
    const bool typed = hasAdd && KvxDBTables::TypedIntoRecord(MainMaster(*form));
    DesignerActive = true;
    QPointer<TDesignForm> surface;
    QPointer<TKvxGlassButton> cancelButton;
    bool modified = false;
    RunRestoring(
        [&] {
            surface = TForm::Create<TDesignForm>(form);
            DesignForm = surface.data();
            surface->BringToFront();
            const QString className = QString::fromLatin1(form->metaObject()->className());
            surface->IsEditorExtensii = className == QStringLiteral("TECfgEditor");
            surface->IsTVPosXFrm = className == QStringLiteral("TVPosXFrm");
            surface->InitDesign(form);
            surface->ShowModal();
            QList<QObject *> owned;
            for (int i = 0; i < form->ComponentCount(); ++i)
                owned << form->Components(i);
            ShowRecordValues(owned);
            modified = surface->Modificat;
            if (surface->Navigator)
                cancelButton = surface->Navigator->BtnRenunt();
            if (modified) {
                try {
                    KvxDBTables::GetFieldsDictionary(true);
                    if (TKvxDBMasterTable *master = MainMaster(*form))
                        master->ResetReplaceFldList();
                } catch (...) {
                    // The dictionary and the replace list are read again when next needed.
                }
            }
        },
        [&] {
            DesignerActive = false;
            // A drop armed when the surface closed has nothing left to drop on.
            DesignDropKind = 0;
            Screen->SetCursor(crDefault);
            if (surface && guard)
                form->SetBounds(form->Left(), form->Top(), surface->Width(), surface->Height());
            DesignForm = nullptr;
            delete surface.data();
        });
    if (!guard)
        return;
    // A saved design shows at the form's next opening: the new record is cancelled, without the
    // cancel's question, which would only ask about the designer's own changes; a record the
    // user typed into is cancelled only when the user agrees.
    if (hasAdd && modified && cancelButton && (!typed || MayDropTypedRecord()) && guard &&
        cancelButton) {
        if (TKvxDBMasterTable *master = MainMaster(*form))
            master->SkipCancelMess = true;
        PostMessage(cancelButton, BM_CLICK, 0, 0);
    }
    if (Application->MainForm())
        Application->MainForm()->BringToFront();
    if (form->Visible() && form->Enabled())
        form->SetFocus();
}

void DesignSelectItems(TWinControl *parinte, int aL, int aT, int aW, int aH, bool mess)
{
    if (TDesignForm *surface = OpenDesignForm())
        surface->SelectItems(parinte, aL, aT, aW, aH, mess);
}
