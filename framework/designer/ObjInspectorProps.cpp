// The object inspector's property grid: its items' editors (opened from the grid's mouse-up
// in the value cell's first pixels, at the hidden anchor button BMartor), and the change
// notifications that carry an edited value to the inspected control or the selected controls.
// Some changes go to the design surface through its callbacks, the value in HelpContext.

#include "framework/designer/ObjInspectorProps.h"

#include "framework/base/DesignerGlobals.h"
#include "framework/controls/KvxButtons.h"
#include "framework/controls/KvxImageProviders.h"
#include "framework/controls/KvxImageSource1.h"
#include "framework/data/DesignFiles.h"
#include "framework/data/KvxDBRoutines.h"
#include "framework/designer/DesignForm.h"
#include "framework/designer/DesignRoutines.h"
#include "framework/designer/EditMemo.h"
#include "framework/designer/InputAlign.h"
#include "framework/designer/ObjInspector.h"
#include "framework/forms/KvxMessageBox.h"
#include "framework/forms/KvxMessageForm.h"
#include "framework/grid/KvxDBDataView.h"
#include "framework/grid/SelColor.h"
#include "platform/db/Field.h"
#include "platform/db/MemTable.h"
#include "platform/rtl/PropertyAccess.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Updating.h"
#include "platform/toolkit/Buttons.h"
#include "platform/toolkit/PropertyGrid.h"

#include <QMetaEnum>
#include <QMetaProperty>

#include <algorithm>
#include <initializer_list>

namespace {

// The control's Tag holds its kind number, and the functions below choose by it. A null control
// matches no kind, so a caller may pass one without testing it first.
bool KindIn(TControl *c, std::initializer_list<int> kinds)
{
    return c && std::find(kinds.begin(), kinds.end(), int(c->Tag())) != kinds.end();
}

// Tests plain a to z alone, so digits, underscores and accented letters count as not lower and
// begin a new word in KindDisplayName.
bool IsLower(QChar ch)
{
    return ch >= QLatin1Char('a') && ch <= QLatin1Char('z');
}

// The caption index of the action number, a row of its own.
constexpr int ActionIdCaption = 30;

// These two texts are both shown and compared: EditItem reads the bold state back by matching the
// item's text with Yes, so the spelling must stay the same in both places.
const QString Yes = QStringLiteral("Yes");
const QString No = QStringLiteral("No");

// The design fields edited as Yes/No values, each with its value's sign in HelpContext.
constexpr int BooleanFields[] = {dfVisible,        dfCaptionVisible, dfParentColor,
                                 dfTranslateValue, dfCentered,       dfInvertDSState};

// The inverse of AlignOfName, which finds an alignment by comparing these names. A new alignment
// needs its case here, or it is shown as None and read back as alNone.
QString AlignName(int align)
{
    switch (align) {
    case alTop:
        return QStringLiteral("Top");
    case alBottom:
        return QStringLiteral("Bottom");
    case alLeft:
        return QStringLiteral("Left");
    case alRight:
        return QStringLiteral("Right");
    case alClient:
        return QStringLiteral("Client");
    default:
        return QStringLiteral("None");
    }
}

int AlignOfName(const QString &name)
{
    // Relies on the named alignments lying between alTop and alClient in the enumeration. "None"
    // and unknown names match nothing in the loop and end as alNone.
    for (int align = alTop; align <= alClient; ++align)
        if (AlignName(align) == name)
            return align;
    return alNone;
}

// The metadata of c's published enumeration "Kind"; invalid when it has none.
QMetaEnum KindEnum(QObject *c)
{
    // A null control and a class without the property both end as the invalid enumeration, which
    // the three Kind handlers test before they go on.
    const std::optional<QMetaProperty> kind =
        c ? FindProperty(c->metaObject(), u"Kind") : std::nullopt;
    if (!kind)
        return QMetaEnum();
    // A button's kind is an enumeration declared apart from the class.
    return kind->isEnumType() ? kind->enumerator() : QMetaEnum::fromType<TKvxButtonKind>();
}

// The values of an enumeration from the lowest to the highest.
QList<int> SortedValues(const QMetaEnum &e)
{
    // A position in this sorted list is the index of a choice in the Kind item, so KindGetItems,
    // KindGetItemIndex and KindSetItemIndex must all take their order from here.
    QList<int> values;
    for (int i = 0; i < e.keyCount(); ++i)
        values << e.value(i);
    std::sort(values.begin(), values.end());
    return values;
}

// The Kind item's text: the picture name of the button's kind, from the older holder's table
// for the older buttons and from the newer graphics for the others.
QString KindShown(TControl *c)
{
    // A control without a Kind gets -1, which the range test below turns into an empty text. The
    // same test keeps the index within the picture tables.
    const int kind = IsPublishedProp(c, QStringLiteral("Kind"))
                         ? GetPropValue(c, QStringLiteral("Kind")).toInt()
                         : -1;
    if (kind < 0 || kind >= KvxButtonKindCount)
        return {};
    if (KindIn(c, {8, 9}))
        return QString::fromLatin1(ImageNameTable[size_t(kind)]);
    if (KindIn(c, {6, 7, 10, 11}))
        return QString::fromLatin1(GrafImageNameTable[size_t(kind)]);
    return {};
}

// Reads a property by name and gives an empty text where the control does not publish it, so
// callers need not know which class has which property.
QString PropText(TControl *c, const char *name)
{
    const QString prop = QLatin1String(name);
    return IsPublishedProp(c, prop) ? GetPropAsString(c, prop) : QString();
}

// A number property as decimal text; empty when c has no such property.
QString PropNumber(TControl *c, const char *name)
{
    const QString prop = QLatin1String(name);
    return IsPublishedProp(c, prop) ? QString::number(GetPropValue(c, prop).toLongLong())
                                    : QString();
}

// A missing property counts as false, so its row shows No.
bool PropBool(TControl *c, const char *name)
{
    const QString prop = QLatin1String(name);
    return IsPublishedProp(c, prop) && GetPropValue(c, prop).toBool();
}

// Leaves a control without the property untouched. This lets one change run over a mixed selection
// without a test for each class.
void SetProp(TControl *c, const char *name, const QVariant &value)
{
    const QString prop = QLatin1String(name);
    if (IsPublishedProp(c, prop))
        SetPropValue(c, prop, value);
}

// A null source, or one that is no component, gives an empty name, which is how an unbound control
// appears in the grid.
QString SourceName(QObject *source)
{
    auto *component = qobject_cast<TComponent *>(source);
    return component ? component->Name() : QString();
}

QObject *ObjectProp(TControl *c, const char *name)
{
    const QString prop = QLatin1String(name);
    return IsPublishedProp(c, prop) ? GetObjectProp(c, prop) : nullptr;
}

// The lines of a text as the controls keep them; the break after the last line ends it.
QStringList ItemLines(const QString &text)
{
    // Only one empty entry is dropped at the end: "a", "b" and a closing break give two lines,
    // while blank lines further up are kept and still count as items.
    QStringList lines = DesignSplitLines(DesignJoinLines(text)).split(QStringLiteral("\r\n"));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

} // namespace

// Drops the lower-case prefix of an enumeration key and puts a space before each later character
// that is not lower case, except the last. For example "bkSaveAs" becomes "Save As", while
// "bkTypeB" becomes "TypeB". Neighbouring capitals are parted too, so "bkOKCancel" gives "O K
// Cancel".
QString KindDisplayName(const QString &name)
{
    qsizetype start = 0;
    while (start < name.size() && IsLower(name[start]))
        ++start;
    // A key made of lower-case letters alone has nothing left after its prefix and is returned
    // whole, which also covers the empty name before rest[0] is read.
    const QString rest = name.mid(start);
    if (rest.isEmpty())
        return name;
    QString shown(rest[0]);
    for (qsizetype i = 1; i < rest.size(); ++i) {
        if (i < rest.size() - 1 && !IsLower(rest[i]))
            shown += QLatin1Char(' ');
        shown += rest[i];
    }
    return shown;
}

// Some kinds keep their caption in Text and others in Caption; any other kind has none and gives
// an empty text. SetControlCaption carries the same two lists, and a kind added to one must be
// added to the other.
QString GetControlCaption(TControl *c)
{
    if (KindIn(c, {0, 1, 9, 17}))
        return PropText(c, "Text");
    if (KindIn(c, {2, 3, 6, 7, 8, 10, 11, 22}))
        return PropText(c, "Caption");
    return {};
}

// Writes to the property that GetControlCaption reads for the same kind. Kinds in neither list are
// passed over, so a mixed selection can be given one caption.
void SetControlCaption(TControl *c, const QString &text)
{
    if (KindIn(c, {0, 1, 9, 17}))
        SetProp(c, "Text", text);
    else if (KindIn(c, {2, 3, 6, 7, 8, 10, 11, 22}))
        SetProp(c, "Caption", text);
}

// The list of kinds must match the one in SetControlIsBold; otherwise a row would show a state
// that its click cannot change.
bool GetControlIsBold(TControl *c)
{
    return KindIn(c, {2, 4, 5, 6, 7, 10, 11, 14, 15, 16, 17, 18, 19, 20, 21}) &&
           PropBool(c, "IsBold");
}

void SetControlIsBold(TControl *c, bool value)
{
    if (KindIn(c, {2, 4, 5, 6, 7, 10, 11, 14, 15, 16, 17, 18, 19, 20, 21}))
        SetProp(c, "IsBold", value);
}

// Takes the stored, joined form of a list and turns it into lines before it reaches the control.
// Kind 15 pairs each item with a value, so its values may have to be made up here as well.
void SetControlItems(TControl *c, const QString &stored)
{
    const QString text = DesignSplitLines(stored);
    if (KindIn(c, {14, 15})) {
        SetPropAsString(c, QStringLiteral("Items"), text);
        // The group's buttons stay out of reach while the form is designed.
        for (int i = 0; i < c->ComponentCount(); ++i)
            if (auto *button = qobject_cast<TControl *>(c->Components(i)))
                button->SetEnabled(false);
        // A group of kind 15 without values gets its items numbered from 1: three items give the
        // values 1, 2 and 3. Values already present are kept, even if their count differs from
        // that of the items. The count is read back from the control, after Items was set.
        if (KindIn(c, {15}) && PropText(c, "Values").trimmed().isEmpty()) {
            QStringList values;
            const int count = int(ItemLines(PropText(c, "Items")).size());
            for (int i = 1; i <= count; ++i)
                values << QString::number(i);
            SetPropAsString(c, QStringLiteral("Values"), values.join(QStringLiteral("\r\n")));
        }
    } else if (KindIn(c, {18})) {
        SetPropAsString(c, QStringLiteral("Items"), text);
    }
}

// For kinds 3 and 10 the text is an action number held in ImageIndex, which ReadBindings reads
// back; for kind 15 it is the list of values that goes with the items.
void SetControlValues(TControl *c, const QString &stored)
{
    const QString text = DesignSplitLines(stored);
    if (KindIn(c, {3, 10}))
        SetProp(c, "ImageIndex", StrToInt(KvxDBRoutines::TrimText(text)));
    else if (KindIn(c, {15}))
        SetPropAsString(c, QStringLiteral("Values"), text);
}

// Gives null both for a kind outside the list and for a listed control with no source, so callers
// treat the two alike.
QObject *GetControlDataSource(TControl *c)
{
    return KindIn(c, {3, 5, 10, 15, 17, 19, 21, 24}) ? ObjectProp(c, "DataSource") : nullptr;
}

// Reads the number after the prefix, whatever the case of the letters: "DCCUST_12" gives 12 and
// "dcdoc_1500" gives 1500. Another prefix, or a rest that is not wholly a number, gives 0, which
// stands for no code.
qint64 LookupCodeOfName(const QString &name)
{
    const QString upper = name.toUpper();
    QString number;
    if (upper.startsWith(QStringLiteral("DCCUST_")))
        number = name.mid(7);
    else if (upper.startsWith(QStringLiteral("DCDOC_")))
        number = name.mid(6);
    bool ok = false;
    const qint64 code = number.toLongLong(&ok);
    return ok ? code : 0;
}

// Warns but does not refuse: it returns nothing, and its callers assign the field afterwards in
// any case. A closed data set or an unknown field cannot be judged and passes without a message.
void CheckNumericField(TDataSet *set, const QString &name)
{
    if (!set || !set->Active())
        return;
    const TField *field = set->FindField(name);
    if (!field)
        return;
    const TFieldType type = field->DataType();
    if (type != ftSmallint && type != ftInteger && type != ftFloat && type != ftFMTBcd)
        KvxMessageBox::ShowMultiLangMessage(QStringLiteral("Numeric field requested!"), QString(),
                                            mtError, 0, {mbOK}, mbOK, 0);
}

// --- The inspector's side ---------------------------------------------------------------------

void TFrmObjInspector::BuildPropertyGrid()
{
    BufferTbl = new TMemTable(this);
    BufferTbl->SetName(QStringLiteral("BufferTbl"));
    // A memo: a list of many lines goes through the editor whole.
    BufferTbl->FieldDefs().Add(QStringLiteral("Buf"), ftMemo);
    BufferTbl->CreateDataSet();
    // The table holds this one record from the start, so that EditMultiLine can go to it and edit
    // it without adding any.
    BufferTbl->Append();
    BufferTbl->Post();

    ObjectInspector = new TPropertyGrid(this);
    ObjectInspector->SetName(QStringLiteral("ObjectInspector"));
    ObjectInspector->SetParent(PBott);
    ObjectInspector->SetAlign(alClient);
    ObjectInspector->SetParentColor(true);
    ObjectInspector->Font()->SetColor(clBlack);
    ObjectInspector->SetDefaultColWidth(150);
    ObjectInspector->SetOptions(ObjectInspector->Options() | goVertLine | goHorzLine | goColSizing);
    ObjectInspector->OnMouseUp = [this](QObject *sender, TMouseButton button, TShiftState shift,
                                        int x,
                                        int y) { InspectorMouseUp(sender, button, shift, x, y); };
    // The grid fills the panel, so the anchor button has to lie above it to be seen at a cell.
    BMartor->BringToFront();
}

// With several controls selected, a row appears only if every live one supports the field, so that
// an edit has a meaning for each of them. Selected controls that have since been destroyed are
// skipped.
bool TFrmObjInspector::FieldApplies(int field) const
{
    if (DesignSingleSelect)
        return CurrentControl && DesignFieldApplies(int(CurrentControl->Tag()), field);
    // Keeps an empty selection, or one whose controls are all gone, from counting as supporting
    // every field.
    bool any = false;
    for (const QPointer<TControl> &c : SelectedList) {
        if (!c)
            continue;
        if (!DesignFieldApplies(int(c->Tag()), field))
            return false;
        any = true;
    }
    return any;
}

// The controls an edit applies to: the inspected one in single selection, otherwise the live
// selected ones. The result is a separate list, so a callback that changes SelectedList does not
// disturb a loop over it. It holds plain pointers and must not be kept beyond the edit.
QList<TControl *> TFrmObjInspector::Targets() const
{
    QList<TControl *> targets;
    if (DesignSingleSelect) {
        if (CurrentControl)
            targets << CurrentControl.data();
        return targets;
    }
    for (const QPointer<TControl> &c : SelectedList)
        if (c)
            targets << c.data();
    return targets;
}

void TFrmObjInspector::ReadBindings(TControl *c)
{
    // All seven texts are cleared first, since each kind below fills only its own, and the rest
    // would otherwise show the bindings of the control inspected before.
    for (QString *text : {&xDatasource, &xDataField, &xLookupSource, &xLookupField, &xLookupDisplay,
                          &XItemsText, &XValuesText})
        text->clear();
    if (!c)
        return;
    // The pair shared by the kinds bound to a single field of a data source.
    const auto bound = [&] {
        xDataField = PropText(c, "DataField");
        xDatasource = SourceName(ObjectProp(c, "DataSource"));
    };
    switch (int(c->Tag())) {
    case 3:
        bound();
        xLookupDisplay = PropText(c, "LookupDisplay");
        xLookupField = PropText(c, "LookupField");
        xLookupSource = SourceName(ObjectProp(c, "LookupSource"));
        // For this kind and kind 10 the values text is the action number kept in ImageIndex; for
        // kind 15 it is a list joined into one stored text.
        XValuesText = PropNumber(c, "ImageIndex");
        break;
    case 5:
    case 17:
    case 21:
        bound();
        break;
    case 10:
        XValuesText = PropNumber(c, "ImageIndex");
        xDatasource = SourceName(ObjectProp(c, "DataSource"));
        break;
    case 15:
        bound();
        XItemsText = DesignJoinLines(PropText(c, "Items"));
        XValuesText = DesignJoinLines(PropText(c, "Values"));
        break;
    case 19:
        bound();
        XItemsText = DesignJoinLines(PropText(c, "Items"));
        break;
    case 24:
        xDatasource = SourceName(ObjectProp(c, "DataSource"));
        break;
    default:
        break;
    }
}

// The anchor button's Tag carries the lookup code to whoever is handed the button. A name without
// a code stores 0 and so wipes the code of an earlier source.
void TFrmObjInspector::LookupCodeFromName(const QString &name)
{
    BMartor->SetTag(LookupCodeOfName(name));
}

// Opens the row's editor when the mouse is released in a narrow strip at the left of the value
// cell. With the cell starting at 150, x from 151 to 164 opens it; a click further right is left
// to the grid.
void TFrmObjInspector::InspectorMouseUp(QObject *, TMouseButton, TShiftState, int x, int)
{
    const int row = ObjectInspector->Row();
    TPropertyItem *item = ObjectInspector->ItemOfRow(row);
    if (!item)
        return;
    const QRect cell = ObjectInspector->CellRect(1, row);
    if (x <= cell.left() || x >= cell.left() + 15)
        return;
    // The button is placed just below the cell because the editors receive it as their anchor. The
    // cell's position is relative to the grid, hence the grid's own Left and Top are added.
    BMartor->SetBounds(ObjectInspector->Left() + cell.left() + 5,
                       ObjectInspector->Top() + cell.top() + cell.height() + 5, BMartor->Width(),
                       BMartor->Height());
    BMartor->SetVisible(true);
    // Hiding the button is handed over as the restoring step, so it belongs to every editor and
    // none of the branches in EditItem has to do it.
    RunRestoring([&] { EditItem(item); }, [this] { BMartor->SetVisible(false); });
}

// Picks the editor by the row's caption. The usual course is to run a dialog, put its result into
// the item and then call the Apply method that carries it to the controls. That call matters: the
// geometry, colour and align rows are built with ApplyTextItem as their notification, which does
// nothing for their captions.
void TFrmObjInspector::EditItem(TPropertyItem *edited)
{
    // An editor's change may rebuild the grid, which ends the item.
    const QPointer<TPropertyItem> item(edited);
    const QString caption = item->Caption();
    // The surface marks a control with the keyword "New" in HelpKeyword; the Name row opens its
    // editor for such a control alone.
    const bool isNew = CurrentControl && CurrentControl->HelpKeyword() == QStringLiteral("New");
    if (caption == QStringLiteral("IsBold")) {
        // A click flips the shown state, and any text but Yes counts as not bold. All targets then
        // get the same new state, so a selection of mixed controls becomes uniform.
        const bool bold = item->AsString() != Yes;
        for (TControl *c : Targets())
            SetControlIsBold(c, bold);
        if (item)
            item->SetAsString(bold ? Yes : No);
    } else if (caption == QStringLiteral("Visible")) {
        SelectParent();
    } else if (caption == QStringLiteral("Caption")) {
        QString text = item->AsString();
        // The item is tested again after the dialog, here and in the branches below, because it
        // may have ended while the dialog was open.
        if (InputTextDialog(QString(), caption, text, false, false) && item) {
            item->SetAsString(text);
            ApplyTextItem(item);
        }
    } else if (caption == QStringLiteral("Name")) {
        if (!isNew)
            return;
        QString text = item->AsString();
        if (!InputTextDialog(QString(), caption, text, false, false) || !item)
            return;
        item->SetAsString(text);
        TDesignForm *surface = DesignFrm();
        // A name already borne by another component of the surface, compared without regard to
        // case, is not applied. The current control is left out, so changing just the case of its
        // own name is possible.
        for (int i = 0; surface && i < surface->ComponentCount(); ++i) {
            TComponent *other = surface->Components(i);
            if (other != CurrentControl && other->Name().toUpper() == text.toUpper())
                return;
        }
        ApplyTextItem(item);
    } else if (caption == QStringLiteral("Left") || caption == QStringLiteral("Top") ||
               caption == QStringLiteral("Width") || caption == QStringLiteral("Height")) {
        int value = int(item->AsInteger());
        // One range serves all four measures, so a position entered here cannot be negative.
        if (InputIntDialog(QString(), caption, value, 0, 10000) && item) {
            item->SetAsInteger(value);
            ApplyNumericItem(item);
        }
    } else if (caption == QStringLiteral("Align")) {
        TAlign align = TAlign(AlignOfName(item->AsString()));
        if (InputAlignDialog(BMartor, align) && item) {
            item->SetAsString(AlignName(align));
            ApplyAlignItem(item);
        }
    } else if (caption == QStringLiteral("Color") || caption == QStringLiteral("MiddleColor")) {
        // A cancelled picker answers the old colour, which is applied all the same.
        const TColor color = ChooseColor(TColor(item->AsInteger()));
        if (item) {
            item->SetAsInteger(color);
            ApplyColorItem(item);
        }
    } else if (caption == QStringLiteral("Items") || caption == QStringLiteral("Values")) {
        EditMultiLine(item);
    } else if (caption == QStringLiteral("ActionID")) {
        // This is the Values row under its other caption, used for kinds 3 and 10, where a single
        // number replaces the list and a number dialog replaces the memo.
        int value = int(item->AsInteger());
        if (InputIntDialog(QString(), caption, value, 0, 11000) && item) {
            item->SetAsInteger(value);
            ApplyTextItem(item);
        }
    } else if (caption == QStringLiteral("DataSource")) {
        EditDataSource(item);
    } else if (caption == QStringLiteral("DataField")) {
        EditDataField(item);
    } else if (caption == QStringLiteral("LookupSource")) {
        EditLookupSource(item);
    } else if (caption == QStringLiteral("LookupField")) {
        EditLookupColumn(item, false);
    } else if (caption == QStringLiteral("LookupDisplay")) {
        EditLookupColumn(item, true);
    }
}

// Edits a list through the single record of BufferTbl, since the memo editor works on a field and
// not on a string. The item holds the joined form, so the text is split on its way into the buffer
// and joined again on its way out.
void TFrmObjInspector::EditMultiLine(TPropertyItem *edited)
{
    const QPointer<TPropertyItem> item(edited);
    TField *buffer = BufferTbl->FieldByName(QStringLiteral("Buf"));
    BufferTbl->First();
    BufferTbl->Edit();
    buffer->SetAsString(DesignSplitLines(item->AsString()));
    BufferTbl->Post();
    const bool items = item->Caption() == QStringLiteral("Items");
    // Line breaks stay line breaks, so that a list's lines come back whole.
    EditMemoDialog(BMartor, Font(), buffer, false, item->Caption(), items);
    // The editor may leave the record in an edit state. Posting it here lets the next call begin
    // from a settled record.
    if (IsEditState(BufferTbl->State()))
        BufferTbl->Post();
    // The buffer's text is applied whether the editor was confirmed or not.
    if (!item)
        return;
    item->SetAsString(DesignJoinLines(buffer->AsString()));
    ApplyTextItem(item);
}

// Lets the surface choose a source for the inspected control and binds the targets to it. Having
// no new source is a valid result: it unbinds the targets and empties both rows.
void TFrmObjInspector::EditDataSource(TPropertyItem *item)
{
    TDesignForm *surface = DesignFrm();
    TControl *inspected = CurrentControl;
    if (!surface || !inspected)
        return;
    auto *oldSource = qobject_cast<TDataSource *>(GetControlDataSource(inspected));
    TDataSource *newSource =
        surface->SetDatasource(oldSource, item->AsString(), BMartor, inspected->Tag());
    // An inspected control of kind 10 is bound alone, even when several controls are selected.
    const QList<TControl *> targets =
        DesignSingleSelect || KindIn(inspected, {10}) ? QList<TControl *>{inspected} : Targets();
    for (TControl *c : targets)
        SetControlDataSource(c, newSource, oldSource);
    // From here on the rows are reached through the members and not through the item passed in,
    // because binding a control may run DoInspect and replace the items.
    if (iDataSource)
        iDataSource->SetAsString(SourceName(newSource));
    // The field shown belonged to the old source, and SetControlDataSource has cleared it on the
    // controls whenever the source changed.
    if (newSource != oldSource && IField)
        IField->SetAsString(QString());
    if (!newSource) {
        if (iDataSource)
            iDataSource->SetAsString(QString());
        if (IField)
            IField->SetAsString(QString());
    }
}

// The surface offers the fields of the source named in the DataSource row. An empty answer changes
// nothing, so a field cannot be removed through this editor.
void TFrmObjInspector::EditDataField(TPropertyItem *item)
{
    TDesignForm *surface = DesignFrm();
    if (!surface)
        return;
    const QString result = surface->SetField(iDataSource ? iDataSource->AsString() : QString(),
                                             item->AsString(), BMartor);
    if (result.isEmpty())
        return;
    const QList<TControl *> targets = Targets();
    // The check comes before the assignment and concerns kinds 3 and 17. It may show its message
    // once for each such control in the selection.
    for (TControl *c : targets)
        if (KindIn(c, {3, 17}))
            if (auto *source = qobject_cast<TDataSource *>(GetControlDataSource(c)))
                CheckNumericField(source->DataSet(), result);
    for (TControl *c : targets)
        SetControlDataField(c, result);
    if (IField)
        IField->SetAsString(result);
}

// Chooses a lookup source, proposes its key and display columns from the lookup code, and writes
// all three to the targets. The proposals go into the grid rows first, and the controls are then
// set from those rows.
void TFrmObjInspector::EditLookupSource(TPropertyItem *item)
{
    TDesignForm *surface = DesignFrm();
    TControl *inspected = CurrentControl;
    if (!surface || !inspected)
        return;
    auto *oldSource = qobject_cast<TKvxDBDataConnection *>(ObjectProp(inspected, "LookupSource"));
    TKvxDBDataConnection *newSource =
        surface->SetLookupSource(oldSource, item->AsString(), BMartor);
    // Unlike in EditDataSource, having no new source leaves the present binding as it is.
    if (!newSource)
        return;
    if (iLookupSource)
        iLookupSource->SetAsString(newSource->Name());
    if (newSource != oldSource) {
        // Columns of the former source mean nothing in the new one, so both rows are emptied
        // before the code may fill them again.
        if (ILookupField)
            ILookupField->SetAsString(QString());
        if (ILookupDisplay)
            ILookupDisplay->SetAsString(QString());
    }
    // The code is read after SetLookupSource has run with the same button, and it decides where
    // the columns come from. Code 50 fixes both key and display, code 250 asks the surface for the
    // key, and code 1500 takes the key from the dictionary. Zero proposes nothing.
    const qint64 code = BMartor->Tag();
    if (iLookupSource && !iLookupSource->AsString().isEmpty() && code > 0) {
        QString keyField;
        QString display;
        if (code < 100) {
            keyField = LookupSourceKeyField(int(code));
            display = LookupSourceDisplay(int(code));
        } else if (code <= 999) {
            keyField = surface->GetLookupField(BMartor);
        } else {
            keyField = DictionaryLookupKeyField(code);
        }
        // Below 100 the key is taken even when empty. For higher codes an empty key means that
        // none was found, and the row keeps what it shows.
        if (ILookupField && (code < 100 || !keyField.isEmpty()))
            ILookupField->SetAsString(keyField);
        if (ILookupDisplay && code < 100)
            ILookupDisplay->SetAsString(display);
    }
    const QString keyField = ILookupField ? ILookupField->AsString() : QString();
    const QString display = ILookupDisplay ? ILookupDisplay->AsString() : QString();
    for (TControl *c : Targets()) {
        // Both columns are cleared before the source changes, so that no control holds the new
        // source together with column names of the old one. The columns are set last, when the
        // source they belong to is in place.
        SetProp(c, "LookupField", QString());
        SetProp(c, "LookupDisplay", QString());
        SetProp(c, "LookupSource", QVariant::fromValue<QObject *>(newSource));
        SetProp(c, "LookupField", keyField);
        SetProp(c, "LookupDisplay", display);
    }
}

// Serves both lookup columns; the flag chooses the surface's dialog, the property and the row. An
// empty answer leaves everything as it was.
void TFrmObjInspector::EditLookupColumn(TPropertyItem *item, bool display)
{
    TDesignForm *surface = DesignFrm();
    if (!surface)
        return;
    const QString source = iLookupSource ? iLookupSource->AsString() : QString();
    // Must come before the surface's dialogs, which are handed the button and with it the code of
    // the source now shown.
    LookupCodeFromName(source);
    const QString result = display ? surface->SetLookupDisplay(source, item->AsString(), BMartor)
                                   : surface->SetLookupField(source, item->AsString(), BMartor);
    if (result.isEmpty())
        return;
    const QList<TControl *> targets = Targets();
    // The numeric check concerns the key column of kind 3; a display column may have any type.
    if (!display)
        for (TControl *c : targets)
            if (KindIn(c, {3}))
                if (auto *lookup = qobject_cast<TDataSource *>(ObjectProp(c, "LookupSource")))
                    CheckNumericField(lookup->DataSet(), result);
    for (TControl *c : targets)
        SetProp(c, display ? "LookupDisplay" : "LookupField", result);
    if (QPointer<TPropertyItem> shown = display ? ILookupDisplay : ILookupField)
        shown->SetAsString(result);
}

// The field is cleared before the source is replaced, so the control does not look for the old
// field in the new source. With an unchanged source the field stays. Kinds 10 and 24 are bound to
// a source without a field.
void TFrmObjInspector::SetControlDataSource(TControl *c, QObject *newSource, QObject *oldSource)
{
    if (KindIn(c, {3, 5, 15, 17, 19, 21})) {
        if (newSource != oldSource)
            SetProp(c, "DataField", QString());
        SetProp(c, "DataSource", QVariant::fromValue(newSource));
    } else if (KindIn(c, {10, 24})) {
        SetProp(c, "DataSource", QVariant::fromValue(newSource));
    }
    LoadPredefinedValues(c);
}

// Expects the data source to be set already, since LoadPredefinedValues looks up the new field's
// values in it.
void TFrmObjInspector::SetControlDataField(TControl *c, const QString &field)
{
    if (KindIn(c, {3, 5, 15, 17, 19, 21}))
        SetProp(c, "DataField", field);
    LoadPredefinedValues(c);
}

// Takes over the values predefined for the bound field: kind 15 gets them as items with their
// values, kind 17 as its unchecked and checked values. For these kinds and kind 19 the grid is
// inspected again at the end, even if nothing was loaded, so that it shows the new binding.
void TFrmObjInspector::LoadPredefinedValues(TControl *c)
{
    if (!KindIn(c, {15, 17, 19}))
        return;
    auto *source = qobject_cast<TDataSource *>(GetControlDataSource(c));
    const QString field = PropText(c, "DataField");
    if (KindIn(c, {15, 17}) && source && !field.isEmpty()) {
        bool isList = false;
        int readOnly = -1;
        const QString text = FieldPredefinedValues(source, field, isList, readOnly);
        QStringList lines = text.isEmpty() ? QStringList() : ItemLines(text);
        if (KindIn(c, {15})) {
            // Starts from the control's present values, so entries beyond the number of predefined
            // lines are kept; those within it are overwritten below.
            QStringList values =
                PropText(c, "Values").isEmpty() ? QStringList() : ItemLines(PropText(c, "Values"));
            for (int i = 0; i < lines.size(); ++i) {
                while (values.size() < i + 1)
                    values << QString();
                // A line "M==Male" gives the value M and the item Male, which is cut to 255
                // characters. A line without "==" stays whole as the item and takes its position
                // from 0 as value, so the third line gets 2. SetControlItems, in contrast, numbers
                // from 1.
                const qsizetype pair = lines[i].indexOf(QStringLiteral("=="));
                if (pair >= 0) {
                    values[i] = lines[i].left(pair);
                    lines[i] = lines[i].mid(pair + 2).left(255);
                } else {
                    values[i] = QString::number(i);
                }
            }
            SetPropAsString(c, QStringLiteral("Items"), lines.join(QStringLiteral("\r\n")));
            // Values is written after Items and in the same order, since an item and its value are
            // paired by position alone.
            SetPropAsString(c, QStringLiteral("Values"), values.join(QStringLiteral("\r\n")));
        } else if (lines.size() >= 2) {
            // The first line is the unchecked value and the second the checked one. Further lines
            // are ignored, and fewer than two leave the control unchanged.
            SetProp(c, "ValueUnchecked", lines[0]);
            SetProp(c, "ValueChecked", lines[1]);
        }
    }
    DoInspect();
}

// The notification of the text rows, also called directly by EditItem. It acts on the captions
// named here and ignores the others, whose values are applied by their own methods.
void TFrmObjInspector::ApplyTextItem(TPropertyItem *item)
{
    if (!item)
        return;
    const QString caption = item->Caption();
    const QString text = item->AsString();
    if (caption == QStringLiteral("Name")) {
        TControl *c = CurrentControl;
        TDesignForm *surface = DesignFrm();
        // A name belongs to one control, so it is not applied to a multiple selection. Refusing
        // the empty text also makes it possible to read the first character below.
        if (!DesignSingleSelect || text.isEmpty() || !c || !surface)
            return;
        const QString oldName = c->Name();
        // Both must be taken before the renaming: the old name finds the row in ControlsTbl, and a
        // caption still equal to it follows the new name, while one that was set apart is kept.
        const bool captionIsName = GetControlCaption(c) == oldName;
        // Names begin with an x in either case: "Total" becomes "xTotal", while "XRate" stays as
        // it is. UniqueComponentName may change the result further, so the final name can differ
        // from the text entered.
        const QString wanted =
            text.at(0).toUpper() == QLatin1Char('X') ? text : QStringLiteral("x") + text;
        // Unique on the surface and on the form it edits, whose controls without a replica
        // keep their names too.
        const QString name = UniqueComponentName(surface, wanted, surface->SourceFrm.data());
        try {
            c->SetName(name);
        } catch (...) {
            // The refused name leaves the grid showing the name the control kept.
            item->SetAsString(oldName);
            throw;
        }
        TMemTable &controls = *surface->ControlsTbl;
        // The surface's table finds its controls by name, so the row must be renamed along with
        // the control or it would no longer be found.
        if (controls.Locate(QStringLiteral("ControlName"), oldName, {})) {
            controls.Edit();
            controls.FieldByName(QStringLiteral("ControlName"))->SetAsString(name);
            controls.Post();
        }
        if (captionIsName)
            SetControlCaption(c, name);
        // Inspecting again brings the name actually given, and a caption that followed it, into
        // the grid.
        DoInspect();
    } else if (caption == QStringLiteral("Caption")) {
        for (TControl *c : Targets())
            SetControlCaption(c, text);
    } else if (caption == QStringLiteral("Items")) {
        for (TControl *c : Targets())
            SetControlItems(c, text);
    } else if (caption == QStringLiteral("Values") || caption == QStringLiteral("ActionID")) {
        for (TControl *c : Targets())
            SetControlValues(c, text);
    }
}

// Applies the four measures and TipBulina. The Kind row uses this notification too, but its change
// is written by KindSetItemIndex, and here it ends at the caption test without effect.
void TFrmObjInspector::ApplyNumericItem(TPropertyItem *item)
{
    if (!item)
        return;
    const QString caption = item->Caption();
    const int value = int(item->AsInteger());
    TDesignForm *surface = DesignFrm();
    for (TControl *c : Targets()) {
        if (caption == QStringLiteral("TipBulina")) {
            if (auto *button = qobject_cast<TKvxTouchButton *>(c)) {
                button->SetTipBulina(value);
                button->Invalidate();
            }
            continue;
        }
        if (caption != QStringLiteral("Left") && caption != QStringLiteral("Top") &&
            caption != QStringLiteral("Width") && caption != QStringLiteral("Height"))
            return;
        // The control is taken out of the surface's selection while its bounds change and is put
        // back by the restoring step, so each target is switched off and on around its own move.
        if (surface)
            surface->SwitchSelected(false, c);
        RunRestoring(
            [&] {
                if (caption == QStringLiteral("Left"))
                    c->SetLeft(value);
                else if (caption == QStringLiteral("Top"))
                    c->SetTop(value);
                else if (caption == QStringLiteral("Width"))
                    c->SetWidth(value);
                else
                    c->SetHeight(value);
            },
            [&] {
                if (surface)
                    surface->SwitchSelected(true, c);
            });
    }
}

// Sends a Yes/No value to the surface as one signed number in HelpContext: the field's number for
// Yes and its negative for No. The callback thus learns both the field and the value. A field
// listed in BooleanFields needs a number other than 0, or its two states would be the same.
void TFrmObjInspector::ApplyBooleanItem(TPropertyItem *item)
{
    if (!item)
        return;
    // The item does not carry its field's number, so the field is found again by caption. A
    // caption outside the list changes nothing.
    const auto field = std::find_if(std::begin(BooleanFields), std::end(BooleanFields), [&](int f) {
        return DesignFieldCaption(f) == item->Caption();
    });
    if (field == std::end(BooleanFields))
        return;
    const int value = item->AsBoolean() ? *field : -*field;
    // The callback is copied before the loop, so every target is given to the same handler even if
    // the member is changed meanwhile.
    const TNotifyEvent selector = OnBooleanSelector;
    for (TControl *c : Targets()) {
        c->SetHelpContext(value);
        if (selector)
            selector(c);
    }
}

void TFrmObjInspector::ApplyColorItem(TPropertyItem *item)
{
    if (!item)
        return;
    const TNotifyEvent selector = OnColorSelector;
    for (TControl *c : Targets()) {
        c->SetHelpContext(int(item->AsInteger()));
        if (selector)
            selector(c);
    }
    // A control given a colour of its own no longer follows its parent's, so that row is set to
    // match.
    if (IParentColor)
        IParentColor->SetAsBoolean(false);
}

// Works on the inspected control alone, also in a multiple selection. The alignment must be in
// HelpContext before the first callback reads it; the move callback follows because a new
// alignment can change the control's position and size.
void TFrmObjInspector::ApplyAlignItem(TPropertyItem *item)
{
    TControl *c = CurrentControl;
    if (!item || !c)
        return;
    c->SetHelpContext(AlignOfName(item->AsString()));
    if (const TNotifyEvent selector = OnAlignSelector)
        selector(c);
    if (const TNotifyEvent selector = OnMoveSelector)
        selector(c);
}

// Offers the kinds by their display names in ascending order of value. Without an owner that has a
// Kind, the list stays empty.
void TFrmObjInspector::KindGetItems(TPropertyItem *item,
                                    const std::function<void(const QString &)> &add)
{
    const QMetaEnum kinds = KindEnum(item ? item->Owner() : nullptr);
    if (!kinds.isValid())
        return;
    for (int value : SortedValues(kinds))
        add(KindDisplayName(QString::fromLatin1(kinds.valueToKey(value))));
}

// Finds the choice that matches the item's text, which can have three forms: the enumeration's
// key, as KindSetItemIndex leaves it, the display name from the list, or the picture name set when
// the row was built. The index stays -1 if none fits.
void TFrmObjInspector::KindGetItemIndex(TPropertyItem *item, int &index)
{
    index = -1;
    auto *c = item ? qobject_cast<TControl *>(item->Owner()) : nullptr;
    const QMetaEnum kinds = KindEnum(c);
    // This also covers a null control, whose enumeration is invalid, so c can be used below
    // without a further test.
    if (!kinds.isValid())
        return;
    const QString shown = item->AsString();
    const QList<int> values = SortedValues(kinds);
    const int current = GetPropValue(c, QStringLiteral("Kind")).toInt();
    for (int i = 0; i < values.size(); ++i) {
        const QString name = QString::fromLatin1(kinds.valueToKey(values[i]));
        // The item shows the kind's picture name until a kind is chosen in the list.
        if (shown == name || shown == KindDisplayName(name) ||
            (values[i] == current && !shown.isEmpty() && shown == KindShown(c))) {
            index = i;
            return;
        }
    }
}

// Turns the chosen position back into an enumeration value, writes it to the control and redraws
// it. A missing control or Kind gives an empty list, so every index then falls outside it and
// nothing is written.
void TFrmObjInspector::KindSetItemIndex(TPropertyItem *item, int index)
{
    auto *c = item ? qobject_cast<TControl *>(item->Owner()) : nullptr;
    const QMetaEnum kinds = KindEnum(c);
    const QList<int> values = kinds.isValid() ? SortedValues(kinds) : QList<int>();
    if (index < 0 || index >= values.size())
        return;
    SetPropValue(c, QStringLiteral("Kind"), values[index]);
    c->Invalidate();
    item->SetAsString(QString::fromLatin1(kinds.valueToKey(values[index])));
}

// --- Building the items -----------------------------------------------------------------------

void TFrmObjInspector::AddPropertyItems(TControl *s, bool isNew)
{
    // Adds one row whose owner is the inspected control, which the Kind handlers later read back
    // from the item. The caption is the field's own unless another is given.
    const auto add = [&](int field, TPropertyStyle style, const QString &value,
                         void (TFrmObjInspector::*notify)(TPropertyItem *),
                         const QString &caption = QString()) {
        TPropertyItem *item =
            ObjectInspector->Add(caption.isEmpty() ? DesignFieldCaption(field) : caption, style);
        item->SetOwner(s);
        // The value goes in before OnChange is attached, so filling the grid does not send the
        // values back to the controls.
        item->SetAsString(value);
        item->OnChange = [this, notify](TPropertyItem *changed) { (this->*notify)(changed); };
        return item;
    };
    // Gives null for a field that the selection does not support. The members set from it can
    // therefore be null and are tested wherever they are used.
    const auto addIf = [&](int field, TPropertyStyle style, const QString &value,
                           void (TFrmObjInspector::*notify)(TPropertyItem *),
                           const QString &caption = QString()) {
        return FieldApplies(field) ? add(field, style, value, notify, caption) : nullptr;
    };
    const auto yesNo = [](bool value) { return value ? Yes : No; };
    const auto text = &TFrmObjInspector::ApplyTextItem;
    const auto boolean = &TFrmObjInspector::ApplyBooleanItem;
    const auto numeric = &TFrmObjInspector::ApplyNumericItem;

    // The name is offered for a single control only, as ApplyTextItem refuses it for several.
    if (DesignSingleSelect)
        add(dfName, psButton, s->Name(), text);
    addIf(dfCaption, psButton, GetControlCaption(s), text);
    iLeft = addIf(dfLeft, psButton, QString::number(s->Left()), text);
    iTop = addIf(dfTop, psButton, QString::number(s->Top()), text);
    iWidth = addIf(dfWidth, psButton, QString::number(s->Width()), text);
    iHeight = addIf(dfHeight, psButton, QString::number(s->Height()), text);
    // The row is left out while the BInvisible button is down.
    if (!BInvisible->Down())
        addIf(dfVisible, psYesNo, yesNo(PropBool(s, "Visible")), boolean);
    addIf(dfColor, psButton, PropNumber(s, "Color"), text);
    IParentColor = addIf(dfParentColor, psYesNo, yesNo(PropBool(s, "ParentColor")), boolean);
    addIf(dfAlign, psButton, AlignName(s->Align()), text);
    addIf(dfColorSec, psButton, PropNumber(s, "MiddleColor"), text);
    addIf(dfCaptionVisible, psYesNo, yesNo(PropBool(s, "CaptionVisible")), boolean);
    addIf(dfCentered, psYesNo, yesNo(PropBool(s, "Centered")), boolean);
    // This row is a button and not a Yes/No row: EditItem flips it on a click, and no Yes/No
    // choice is offered in the cell.
    addIf(dfTranslateValue, psButton, yesNo(GetControlIsBold(s)), text);
    // Its text is the picture name and not an enumeration key, so the three handlers below are
    // needed to match it with the list and to write a choice back.
    if (TPropertyItem *kind = addIf(dfKind, psSelection, KindShown(s), numeric)) {
        kind->OnGetItems = [this](TPropertyItem *item, const TPropertyItem::TAddChoice &choice) {
            KindGetItems(item, choice);
        };
        kind->OnGetItemIndex = [this](TPropertyItem *item, int &index) {
            KindGetItemIndex(item, index);
        };
        kind->OnSetItemIndex = [this](TPropertyItem *item, int index) {
            KindSetItemIndex(item, index);
        };
    }
    addIf(dfTipBulina, psInteger, PropNumber(s, "TipBulina"), numeric);
    // The binding rows that follow belong to new controls; for any other the grid ends here.
    if (!isNew)
        return;
    // Must run before the rows below are added, as it fills the texts they show.
    ReadBindings(s);
    addIf(dfInvertDSState, psYesNo, yesNo(PropBool(s, "InvertDSState")), boolean);
    iDataSource = addIf(dfDataSource, psButton, xDatasource, text);
    IField = addIf(dfDataField, psButton, xDataField, text);
    iLookupSource = addIf(dfLookupSource, psButton, xLookupSource, text);
    ILookupField = addIf(dfLookupField, psButton, xLookupField, text);
    ILookupDisplay = addIf(dfLookupDisplay, psButton, xLookupDisplay, text);
    addIf(dfItems, psButton, XItemsText, text);
    // A lookup's or a button's values are its action number.
    addIf(dfValues, psButton, XValuesText, text,
          KindIn(s, {3, 10}) ? DesignFieldCaption(ActionIdCaption) : QString());
}
