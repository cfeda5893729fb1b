/*
 * Moves design properties between a form's controls and design records, one record per control, in
 * either direction. When capturing, the properties of a control are read into the destination
 * table; when replaying, a stored record is applied to the control while the destination records a
 * starting state to compare with later. InitKind picks the method for a kind, which runs
 * ApplyFields, then any extra steps of that kind, then Finish, which closes the record.
 * PrepareDOrig must open the destination record before a field is written, and it also yields
 * IsCustom, which the later steps read. The X members carry the current control's replayed values
 * between those steps.
 */
#include "framework/designer/DesignTool.h"

#include "framework/data/DesignFiles.h"
#include "framework/designer/CachedProperty.h"
#include "framework/designer/ControlProps.h"
#include "framework/designer/DesignRoutines.h"
#include "framework/forms/KvxDBEditForm.h"
#include "framework/grid/KvxDBDataView.h"
#include "framework/grid/KvxDBLookup.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/db/MemTable.h"
#include "platform/rtl/PropertyAccess.h"
#include "platform/rtl/Strings.h"
#include "platform/toolkit/Messages.h"

#include <QHash>
#include <QMetaEnum>
#include <QVarLengthArray>

namespace {

// Mask bit of field j, numbered by the field itself. The bitmap stored in field 4 of a record is
// shifted by five instead: Caption, field 7, is bit 7 in the masks here but bit 2 in the stored
// bitmap. Don't mix the two.
constexpr std::uint32_t Bit(int j)
{
    // The one is unsigned, so the masks combine and complement without sign trouble up to the
    // highest field used, 29.
    return std::uint32_t(1) << j;
}

// These numbers are also column positions: the Put and XAs functions use them directly to reach
// the fields of the design tables. Renumbering one breaks both the masks and the stored records.
constexpr int FCaption = 7, FCaptionVisible = 8, FCentered = 9, FKind = 10, FTipBulina = 11,
              FColor = 12, FColorSec = 13, FParentColor = 14, FVisible = 15, FAlign = 16,
              FLeft = 17, FTop = 18, FWidth = 19, FHeight = 20, FDataSource = 21, FDataField = 22,
              FLookupSource = 23, FLookupField = 24, FLookupDisplay = 25, FTranslateValue = 26,
              FItems = 27, FValues = 28, FInvertDSState = 29;

// Building blocks for the HandledFields rows. A kind that lacks one of the fields removes its bit
// from the block, as kinds 22 to 24 do with Visible.
constexpr std::uint32_t Geometry =
    Bit(FVisible) | Bit(FAlign) | Bit(FLeft) | Bit(FTop) | Bit(FWidth) | Bit(FHeight);
constexpr std::uint32_t Panel = Bit(FCaption) | Bit(FColor) | Bit(FParentColor) | Geometry;
constexpr std::uint32_t Edit = Bit(FColor) | Bit(FParentColor) | Geometry | Bit(FTranslateValue);
// A control bound to data. These two bits are also in AddedOnly, so a form's own bound control
// keeps its source and field on replay.
constexpr std::uint32_t Bound = Bit(FDataSource) | Bit(FDataField);
constexpr std::uint32_t Glass = Bit(FCaption) | Bit(FCaptionVisible) | Bit(FCentered) | Bit(FKind) |
                                Bit(FTipBulina) | Geometry | Bit(FTranslateValue);
constexpr std::uint32_t Plain =
    Bit(FCaption) | Bit(FCaptionVisible) | Bit(FColor) | Geometry | Bit(FTranslateValue);
constexpr std::uint32_t Radio = Edit | Bit(FItems);
// Written out rather than built from Geometry because it has no Align. That missing bit also makes
// RePositionAlignedControl return early for kinds 16 and 17.
constexpr std::uint32_t Check = Bit(FCaption) | Bit(FColor) | Bit(FParentColor) | Bit(FVisible) |
                                Bit(FLeft) | Bit(FTop) | Bit(FWidth) | Bit(FHeight) |
                                Bit(FTranslateValue);

// What each Init method handles: the applicability row less the cells no method takes.
constexpr std::array<std::uint32_t, 27> HandledFields{
    0,                            // 0 form
    Panel,                        // 1
    Panel | Bit(FTranslateValue), // 2
    Bit(FCaption) | Geometry | Bound | Bit(FLookupSource) | Bit(FLookupField) |
        Bit(FLookupDisplay) | Bit(FValues),                                           // 3
    Edit,                                                                             // 4
    Edit | Bound,                                                                     // 5
    Glass,                                                                            // 6
    Glass,                                                                            // 7
    Plain | Bit(FKind),                                                               // 8
    Plain,                                                                            // 9
    Glass | Bit(FDataSource) | Bit(FValues) | Bit(FInvertDSState),                    // 10
    Glass | Bit(FInvertDSState),                                                      // 11
    (Plain | Bit(FKind) | Bit(FInvertDSState)) & ~Bit(FAlign),                        // 12
    Plain | Bit(FInvertDSState),                                                      // 13
    Radio,                                                                            // 14
    Radio | Bound | Bit(FValues),                                                     // 15
    Check,                                                                            // 16
    Check | Bound,                                                                    // 17
    Radio,                                                                            // 18
    Edit | Bound,                                                                     // 19
    Edit,                                                                             // 20
    Edit | Bound,                                                                     // 21
    Bit(FColorSec) | (Geometry & ~Bit(FVisible)),                                     // 22
    Bit(FColor) | Bit(FParentColor) | (Geometry & ~Bit(FVisible)),                    // 23
    Bit(FColor) | Bit(FParentColor) | (Geometry & ~Bit(FVisible)) | Bit(FDataSource), // 24
    Bit(FCaption),                                                                    // 25
    0, // 26: no method
};

// Fields that only a record of an added control carries.
constexpr std::uint32_t AddedOnly =
    Bound | Bit(FLookupSource) | Bit(FLookupField) | Bit(FLookupDisplay) | Bit(FInvertDSState);

// The kinds whose field 7 is the control's text rather than its caption.
bool CaptionIsText(int i)
{
    // ApplyField and DesignPropertyName both ask here, so the property that is read and written
    // stays the one whose name is given out.
    switch (i) {
    case 1:
    case 2:
    case 9:
    case 13:
    case 16:
    case 17:
    case 25:
        return true;
    default:
        return false;
    }
}

// The kinds whose Values field is the control's ImageIndex.
bool ValuesIsImageIndex(int i)
{
    // For these two kinds field 28 holds a decimal number instead of lines of text, and
    // ApplyFields treats it as a field of added controls.
    return i == 3 || i == 10;
}

// The kinds whose records re-position aligned added controls.
bool Repositions(int i)
{
    // Kind 12 is left out and has no Align bit in HandledFields either. Kinds 16 and 17 pass this
    // test but are stopped later by their missing Align bit.
    return i >= 1 && i <= 24 && i != 12;
}

// The property a design field (7 to 29) reads and writes: the name its inspector row shows;
// nullptr outside the properties.
const char *PropertyName(int field)
{
    // The captions start at field 3, hence the offset: field 7 takes entry 4 and field 29 entry
    // 26.
    return field >= DesignFirstProperty && field <= DesignLastProperty
               ? DesignCaptions[size_t(field - 3)]
               : nullptr;
}

// The readers take the property found on obj's class, or its name.
QVariant ReadProp(QObject *obj, const TCachedProperty &property)
{
    // A class without the property gives an invalid variant, which the callers then read as empty
    // text, 0, false or a null object.
    return property ? ReadProperty(obj, property) : QVariant();
}

QVariant ReadProp(QObject *obj, const char *name)
{
    return ReadProp(obj, CachedProperty(obj->metaObject(), name));
}

// A number-like property (an integer, a colour, a flag, an enumeration) as an integer, as
// IntegerOf gives it from ReadProp's answer; TControl's own are read through their getters,
// without a variant between.
int ReadInteger(QObject *obj, const TCachedProperty &property)
{
    // A missing property counts as 0, so a kind may list a field that some class of control
    // doesn't publish.
    if (!property)
        return 0;
    // The cast relies on Access being set just for properties that belong to TControl itself; obj
    // must then be a TControl.
    if (property.Access && property.Access->ReadInteger)
        return property.Access->ReadInteger(*static_cast<const TControl *>(obj));
    return IntegerOf(ReadProperty(obj, property));
}

bool ReadBoolean(QObject *obj, const TCachedProperty &property)
{
    // Same route as ReadInteger: a missing property is false, and a getter's integer counts as
    // true when it isn't 0.
    if (!property)
        return false;
    if (property.Access && property.Access->ReadInteger)
        return property.Access->ReadInteger(*static_cast<const TControl *>(obj)) != 0;
    return ReadProperty(obj, property).toBool();
}

bool HasProp(QObject *obj, const char *name)
{
    return CachedProperty(obj->metaObject(), name).has_value();
}

void WriteProp(QObject *obj, const char *name, const QVariant &value)
{
    // A property that is missing or read-only is passed over without a word, but a value the
    // property refuses raises. That exception reaches InitKind, which drops the open record and
    // passes it on.
    const auto &property = CachedProperty(obj->metaObject(), name);
    if (!property || !property->isWritable())
        return;
    if (!property->write(obj, value))
        throw EPropertyError(
            QStringLiteral("Invalid value for property %1 of %2")
                .arg(QLatin1StringView(name), QLatin1StringView(obj->metaObject()->className())));
}

// The enumeration of a property's type, also where the property names the type by an alias.
QMetaEnum EnumerationOf(const QMetaProperty &property)
{
    // The direct answer fails when the property names its type by an alias. The enumeration is
    // then looked up through the type's own meta-object.
    if (property.isEnumType())
        return property.enumerator();
    const QMetaType type = property.metaType();
    const QMetaObject *scope = type.metaObject();
    if (!(type.flags() & QMetaType::IsEnumeration) || !scope)
        return {};
    // The type name may carry its scope: "Scope::TKind" becomes "TKind". Without a colon
    // lastIndexOf gives -1, so mid starts at 0 and keeps the whole name.
    QByteArray name(type.name());
    name = name.mid(name.lastIndexOf(':') + 1);
    const int index = scope->indexOfEnumerator(name.constData());
    return index >= 0 ? scope->enumerator(index) : QMetaEnum();
}

// An enumeration set by ordinal; an ordinal the enumeration does not name is not applied.
void WriteOrdinal(QObject *obj, const char *name, int ordinal)
{
    const auto &property = CachedProperty(obj->metaObject(), name);
    if (!property || !property->isWritable())
        return;
    // An enumeration that can't be found doesn't block the write; the conversion below then
    // decides whether the number can be applied.
    const QMetaEnum enumerator = EnumerationOf(*property);
    if (enumerator.isValid() && !enumerator.valueToKey(ordinal))
        return;
    // The setter expects the enumeration's own type, so the plain integer is converted first.
    // Unlike WriteProp, a failed conversion or write here doesn't raise.
    QVariant value(ordinal);
    if (!value.convert(property->metaType()))
        return;
    property->write(obj, value);
}

TStrings *StringsProp(QObject *obj, const char *name)
{
    // Null when the property is missing, holds no object or holds an object that is no string
    // list; callers test for it.
    return qobject_cast<TStrings *>(ReadProp(obj, name).value<QObject *>());
}

QString ReadText(QObject *obj, const TCachedProperty &property)
{
    // Items and Values may be a string list on one class and plain text on another. The list is
    // tried first, and the variant's text serves for the rest.
    const QVariant value = ReadProp(obj, property);
    if (auto *strings = qobject_cast<TStrings *>(value.value<QObject *>()))
        return strings->Text();
    return value.toString();
}

void WriteText(QObject *obj, const char *name, const QString &text)
{
    // For a list the content is replaced and the property itself isn't assigned, so it works for a
    // read-only list property too.
    if (auto *strings = StringsProp(obj, name))
        strings->SetText(text);
    else
        WriteProp(obj, name, text);
}

TDataSource *DataSourceProp(QObject *obj, const char *name)
{
    return qobject_cast<TDataSource *>(ReadProp(obj, name).value<QObject *>());
}

void WriteObjectProp(QObject *obj, const char *name, QObject *target)
{
    // Sets a property that points to an object; a null target clears it.
    const auto &property = CachedProperty(obj->metaObject(), name);
    if (!property || !property->isWritable())
        return;
    // A target of another class than the property's type is ignored, leaving the present object in
    // place.
    const QMetaObject *type = property->metaType().metaObject();
    if (target && type && !target->metaObject()->inherits(type))
        return;
    // Clearing needs a null pointer of the property's own type; a variant built from the type with
    // no value gives exactly that.
    property->write(obj,
                    target ? QVariant::fromValue(target) : QVariant(property->metaType(), nullptr));
}

} // namespace

// A kind outside the table handles nothing, so callers can test bits without checking the range
// first.
std::uint32_t DesignHandledFields(int i)
{
    return i >= 0 && i < int(HandledFields.size()) ? HandledFields[size_t(i)] : 0;
}

QString DesignPropertyName(int i, int j)
{
    // Fields 0 to 6 are no properties of a control and have no name here.
    if (j < 7 || j > 29)
        return {};
    // The two exceptions come before the general name because the caption table knows one name per
    // field, whatever the kind.
    if (j == FCaption && CaptionIsText(i))
        return QStringLiteral("Text");
    if (j == FValues && ValuesIsImageIndex(i))
        return QStringLiteral("ImageIndex");
    return QString::fromLatin1(PropertyName(j));
}

// Loading fixes the direction for the life of the tool: true applies records from aSursaTbl to
// controls, false captures controls into aDestTbl and doesn't read aSursaTbl.
TDesignTool::TDesignTool(TKvxDBEditForm *aFrm, TMemTable *aCTbl, TMemTable *aSursaTbl,
                         TMemTable *aDestTbl, bool Loading)
    : isLoadingFromDisk(Loading)
    , SourceFrm(aFrm)
    , CTbl(aCTbl)
    , SursaTbl(aSursaTbl)
    , DestTbl(aDestTbl)
{
    // Names are tracked just for a table that starts open and empty, since then FDestNames can
    // know each record in it. For a table with earlier rows PrepareDOrig searches the table each
    // time.
    if (aDestTbl && aDestTbl->Active() && aDestTbl->IsEmpty())
        FNamedTbl = aDestTbl;
}

TDesignTool::~TDesignTool() = default;

// Lets the records that follow be built in an appender instead of through Append and Post. It
// takes effect when capturing into a table whose names are tracked. The caller must end it with
// EndBulkCapture, also after an exception, so that the rows built so far are finished.
void TDesignTool::BeginBulkCapture()
{
    FBulk = !isLoadingFromDisk && DestTbl && FNamedTbl == DestTbl;
    // A record per component of the form, about.
    if (FBulk && SourceFrm)
        FDestNames.reserve(size_t(SourceFrm->ComponentCount()) + 1);
}

void TDesignTool::EndBulkCapture()
{
    // Cleared before the rows are finished, so later records take the ordinary Append and Post
    // path.
    FBulk = false;
    FinishBulkRows();
}

// Hands the rows built so far to the table and drops the appender with its cached fields. FBulk is
// left as it is: when PrepareDOrig calls this for a look-up, the next new record starts another
// appender and the bulk capture goes on.
void TDesignTool::FinishBulkRows()
{
    FBulkRowOpen = false;
    FBulkFields.clear();
    // The appender is moved out first, so FBulkRows is already null if Finish raises and a second
    // call finds nothing to finish.
    if (const std::unique_ptr<TMemTableAppender> rows = std::move(FBulkRows))
        rows->Finish();
}

// Opens a new record. Outside a bulk capture the table itself goes into insert state until Finish
// posts it; within one, the table isn't touched and FBulkRowOpen tells the Put functions where to
// write.
void TDesignTool::StartDestRecord()
{
    if (!FBulk) {
        DestTbl->Append();
        return;
    }
    // The appender is made with the first record that needs it, and the table's fields are cached
    // by position so that each Put avoids a look-up.
    if (!FBulkRows) {
        FBulkRows = std::make_unique<TMemTableAppender>(*DestTbl);
        const TFields &fields = DestTbl->Fields();
        FBulkFields.resize(size_t(fields.Count()));
        for (int j = 0; j < fields.Count(); ++j)
            FBulkFields[size_t(j)] = fields.Fields(j);
    }
    FBulkRowOpen = true;
}

// Writes to the open bulk row or to the table's current record. A position the table doesn't have
// is skipped.
void TDesignTool::PutInteger(int j, int value)
{
    TField *dest = FBulkRowOpen ? BulkField(j) : DestField(j);
    if (!dest)
        return;
    if (!FBulkRowOpen) {
        dest->SetAsInteger(value);
        return;
    }
    // The value goes to the appender and not through the field's setter, so the field's range
    // check is called here explicitly.
    dest->CheckIntegerRange(value);
    FBulkRows->SetInteger(j, value);
}

void TDesignTool::PutBoolean(int j, bool value)
{
    TField *dest = FBulkRowOpen ? BulkField(j) : DestField(j);
    if (!dest)
        return;
    if (FBulkRowOpen)
        FBulkRows->SetBoolean(j, value);
    else
        dest->SetAsBoolean(value);
}

// Same choice of target as PutInteger. In a bulk row the text is fitted to the field here, because
// the field's own setter isn't used.
void TDesignTool::PutString(int j, const QString &value)
{
    TField *dest = FBulkRowOpen ? BulkField(j) : DestField(j);
    if (!dest)
        return;
    if (!FBulkRowOpen) {
        dest->SetAsString(value);
        return;
    }
    // A text that fits goes as it is, without a copy of it.
    if (dest->TextFits(value))
        FBulkRows->SetString(j, value);
    else
        FBulkRows->SetString(j, dest->FittedText(value));
}

// --- Value functions -------------------------------------------------------------------

TField *TDesignTool::DestField(int j) const
{
    // Tolerates a missing table and a position outside the layout; the Put functions rely on the
    // null result to skip a field.
    const TMemTable *table = DestTbl.data();
    if (!table)
        return nullptr;
    const TFields &fields = table->Fields();
    return j >= 0 && j < fields.Count() ? fields.Fields(j) : nullptr;
}

TField *TDesignTool::BulkField(int j) const
{
    // The conversion to an unsigned size makes a negative j huge, so one comparison covers both
    // ends. Outside a bulk capture the cache is empty and the answer is null.
    return size_t(j) < FBulkFields.size() ? FBulkFields[size_t(j)] : nullptr;
}

TField *TDesignTool::SursaField(int j) const
{
    // Only the missing table is checked here; j must be a position that the source layout has.
    return SursaTbl ? SursaTbl->Fields().Fields(j) : nullptr;
}

// Tells whether the record carries field j. A capture takes each field; a replay asks the bitmap
// in field 4, where field 7 is bit 2 and field 29 bit 24. Without a source table nothing is
// carried.
bool TDesignTool::NotNullFlag(int j) const
{
    if (!isLoadingFromDisk)
        return true;
    TField *flags = SursaField(4);
    return flags && (quint32(flags->AsInteger()) & Bit(j - 5)) != 0;
}

// Despite its name this sets the bit that marks field j as present in the destination record. It
// acts on replay alone: a capture leaves the bitmap as PrepareDOrig wrote it, and ReduceToChanges
// works out the final one.
void TDesignTool::DestMakeNull(int j)
{
    if (!isLoadingFromDisk)
        return;
    if (TField *flags = DestField(4))
        flags->SetAsInteger(int(quint32(flags->AsInteger()) | Bit(j - 5)));
}

// The two directions cross here. On replay the stored value is returned for the control, while
// Value, what the control has now, goes to the destination. With Left at 10 and 50 stored, the
// result is 50, the destination gets 10 and bit 12 is set. On capture Value is written and the
// result is 0, so the X members mean nothing then.
int TDesignTool::XAsInteger(int Value, int j)
{
    int result = 0;
    if (isLoadingFromDisk)
        if (TField *stored = SursaField(j))
            result = stored->AsInteger();
    PutInteger(j, Value);
    DestMakeNull(j);
    return result;
}

// Works as XAsInteger does, with false as the result of a capture.
bool TDesignTool::XAsBoolean(bool Value, int j)
{
    bool result = false;
    if (isLoadingFromDisk)
        if (TField *stored = SursaField(j))
            result = stored->AsBoolean();
    PutBoolean(j, Value);
    DestMakeNull(j);
    return result;
}

// Both the stored and the written value are cut to their low byte, so a stored 261 comes back as
// 5.
int TDesignTool::XAsAlign(int Value, int j)
{
    int result = 0;
    if (isLoadingFromDisk)
        if (TField *stored = SursaField(j))
            result = stored->AsInteger() & 0xFF;
    PutInteger(j, Value & 0xFF);
    DestMakeNull(j);
    return result;
}

// Both values pass through 16 signed bits, so a stored 65535 comes back as -1, an ordinal that
// WriteOrdinal then checks against the enumeration.
int TDesignTool::XAsKind(int Value, int j)
{
    int result = 0;
    if (isLoadingFromDisk)
        if (TField *stored = SursaField(j))
            result = qint16(stored->AsInteger());
    PutInteger(j, qint16(Value));
    DestMakeNull(j);
    return result;
}

// Differs from XAsInteger in two ways. On replay the destination gets the stored text too, not the
// text the control had; and on capture the result is Value itself instead of an empty one.
QString TDesignTool::XAsString(const QString &Value, int j)
{
    QString result = Value;
    if (isLoadingFromDisk) {
        TField *stored = SursaField(j);
        result = stored ? stored->AsString() : QString();
    }
    PutString(j, result);
    DestMakeNull(j);
    return result;
}

// Lists travel as a single text with "@" between the lines. A replay copies the stored text to the
// destination unchanged and returns it split into lines; a capture writes the joined text and
// returns an empty string.
QString TDesignTool::XAsText(const QString &Value, int j)
{
    QString result;
    if (isLoadingFromDisk) {
        TField *stored = SursaField(j);
        const QString text = stored ? stored->AsString() : QString();
        PutString(j, text);
        result = DesignSplitLines(text);
    } else if (DestField(j)) {
        // A list's text ends with a line break; only the breaks between lines become "@".
        QString text = Value;
        // The pair is tested first, since removing just its last character would leave a stray
        // carriage return. "A", "B" arrives as "A\r\nB\r\n" and is stored as "A@B". One break is
        // removed, so an empty last line isn't lost.
        if (text.endsWith(QStringLiteral("\r\n")))
            text.chop(2);
        else if (text.endsWith(u'\n') || text.endsWith(u'\r'))
            text.chop(1);
        PutString(j, DesignJoinLines(text));
    }
    DestMakeNull(j);
    return result;
}

bool TDesignTool::XAsInvertDSState(TControl *X, int i, int j)
{
    // Kinds outside 10 to 13 count as not inverted, without reading the property.
    const bool current = i >= 10 && i <= 13 && X ? ReadProp(X, "InvertDSState").toBool() : false;
    return XAsBoolean(current, j);
}

// --- Records ---------------------------------------------------------------------------

namespace {

// The hash of the name case-folded, as QString::toCaseFolded folds it: equal for names that
// fold alike. A name of ASCII letters, digits and underscores (a component's name is one) folds
// by lowering its letters, on the stack, without the look-ups the full folding makes for each
// character.
size_t FoldedNameHash(const QString &name)
{
    // Names up to 64 characters stay on the stack; a longer one makes the array allocate. Both
    // ways of hashing must agree, because a name with a character beyond ASCII can fold to a plain
    // ASCII one: the Kelvin sign folds to "k".
    QVarLengthArray<char16_t, 64> folded(name.size());
    char16_t *out = folded.data();
    for (const QChar c : name) {
        const char16_t unit = c.unicode();
        if (unit >= 0x80)
            return qHash(name.toCaseFolded());
        *out++ = unit >= u'A' && unit <= u'Z' ? char16_t(unit + (u'a' - u'A')) : unit;
    }
    return qHash(QStringView(folded.data(), folded.size()));
}

} // namespace

// Opens the destination record for X, new or existing, and returns whether it is that of an added
// control. On replay it also notes the control in CTbl. Finish, or InitKind after an exception,
// must close the record.
bool TDesignTool::PrepareDOrig(TControl *X, int i)
{
    if (isLoadingFromDisk && CTbl && SursaTbl) {
        // CTbl is keyed by the control's identity, not its name. The search needs the "Control"
        // index, so the one in use is saved and put back afterwards.
        const qint64 id = ObjectToId(X);
        const QString saved = CTbl->IndexName();
        CTbl->SetIndexName(QStringLiteral("Control"));
        // A control met before keeps its name and Custom mark; just its visibility is refreshed
        // below.
        if (CTbl->FindKey({QVariant::fromValue(id)})) {
            CTbl->Edit();
        } else {
            CTbl->Append();
            CTbl->FieldByName(QStringLiteral("Control"))->SetValue(QVariant::fromValue(id));
            CTbl->FieldByName(QStringLiteral("ControlName"))
                ->SetAsString(SursaTbl->FieldByName(QStringLiteral("Name"))->AsString());
            CTbl->FieldByName(QStringLiteral("Custom"))
                ->SetAsInteger(SursaTbl->FieldByName(QStringLiteral("Custom"))->AsInteger());
        }
        // Taken from the source record directly, whether or not that record's bitmap marks Visible
        // as present.
        CTbl->FieldByName(QStringLiteral("Visible"))
            ->SetAsInteger(SursaTbl->FieldByName(QStringLiteral("Visible"))->AsBoolean() ? 1 : 0);
        CTbl->Post();
        CTbl->SetIndexName(saved);
    }
    // Without a destination the control counts as one of the form's own, so the fields of added
    // controls aren't applied.
    if (!DestTbl)
        return false;
    const QString name = X->Name();
    // When names aren't tracked, the test below short-circuits: the set isn't touched and each
    // name is searched in the table.
    const bool tracked = FNamedTbl == DestTbl;
    // A name whose hash the tool has not seen is new, and is recorded as seen in the same
    // look-up; a hash seen before (the same name, or rarely another) takes the look-up.
    if (!tracked || !FDestNames.insert(FoldedNameHash(name)).second) {
        // The look-up meets the rows built in bulk too.
        FinishBulkRows();
        // A hit reopens the record as it stands, so its Custom mark decides and a further replay
        // adds its bits to the bitmap. A miss means that two different names shared a hash, and a
        // new record follows.
        if (DestTbl->Locate(QStringLiteral("Name"), name, {loCaseInsensitive})) {
            DestTbl->Edit();
            return DestField(0)->AsInteger() == 1;
        }
    }
    StartDestRecord();
    // In a bulk row this field isn't written through; it serves for its size and for cutting the
    // name.
    TField *nameField = DestField(3);
    if (isLoadingFromDisk && SursaTbl) {
        // Copies the identifying fields from the source record but not field 4, since the bitmap
        // must describe what this destination record holds.
        for (int f = 0; f <= 5; ++f)
            if (f != 4)
                DestField(f)->SetValue(SursaField(f)->Value());
        // 0x1FFFFFFF sets bits 0 to 28, which stand for fields 5 to 33 and so cover each property.
        // A form's own control starts at 0 and gains a bit in DestMakeNull for each field
        // replayed.
        DestField(4)->SetAsInteger(SursaField(0)->AsInteger() == 1 ? 0x1FFFFFFF : 0);
        // A replayed record keeps its own name, which the look-ups then meet.
        if (tracked)
            FDestNames.insert(FoldedNameHash(nameField->AsString()));
        return DestField(0)->AsInteger() == 1;
    }
    // The help keyword "New" is what marks a control as added in the designer; a control without
    // it is recorded as the form's own.
    const int custom = X->HelpKeyword() == QStringLiteral("New") ? 1 : 0;
    PutInteger(0, custom);
    PutInteger(1, i);
    PutString(2, ParentTree);
    PutString(3, name);
    // The form, kind 0, gets no parent name, nor does a control without a parent.
    if (i != 0 && X->Parent())
        PutString(5, X->Parent()->Name());
    // For a form's own control the bitmap stays 0 through the whole capture; the bits of what
    // changed are set when the capture is compared with the starting state.
    PutInteger(4, custom == 1 ? 0x1FFFFFFF : 0);
    // A name longer than the field is kept cut, which the look-ups then meet.
    if (tracked && name.size() > nameField->Size())
        FDestNames.insert(FoldedNameHash(nameField->FittedText(name)));
    return custom == 1;
}

// Runs from Finish, after the fields, because it needs XLeft and XTop as replayed for this
// control. It concerns added, visible controls whose record carries Align.
void TDesignTool::RePositionAlignedControl(TControl *X, int i, bool isCustom)
{
    if (!isLoadingFromDisk || !isCustom || !X->Visible() ||
        !(DesignHandledFields(i) & Bit(FAlign)) || !NotNullFlag(FAlign))
        return;
    // Hidden and shown again at its stored place, the control takes its stored turn among
    // the parent's aligned controls, which the align pass orders by position.
    X->SetVisible(false);
    // The position is written again because aligning may already have moved the control since
    // ApplyField set it.
    X->SetLeft(XLeft);
    X->SetTop(XTop);
    X->SetVisible(true);
}

// --- The generic step ------------------------------------------------------------------

namespace {

// The fields kind i handles that its design records carry (DesignFieldApplies), worked out once
// per kind: every control's step walks them.
std::uint32_t AppliedFields(int i)
{
    // A field must pass both tests: a method handles it and the records of the kind carry it. The
    // static is filled at the first call and then just read.
    static const std::array<std::uint32_t, HandledFields.size()> applied = [] {
        std::array<std::uint32_t, HandledFields.size()> masks{};
        for (int kind = 0; kind < int(masks.size()); ++kind)
            for (int j = 7; j <= 29; ++j)
                if ((HandledFields[size_t(kind)] & Bit(j)) && DesignFieldApplies(kind, j))
                    masks[size_t(kind)] |= Bit(j);
        return masks;
    }();
    return i >= 0 && i < int(applied.size()) ? applied[size_t(i)] : 0;
}

} // namespace

// Walks the fields of one control. The record is opened first, since the Put functions write to
// the open one, and IsCustom stays set for the kind's extra steps and for Finish.
void TDesignTool::ApplyFields(TControl *X, int i)
{
    IsCustom = PrepareDOrig(X, i);
    // Every field reads a property of X's class.
    TClassPropertyCache &props = ClassProperties(X->metaObject());
    const std::uint32_t applied = AppliedFields(i);
    // The ascending order matters: DataSource (21) is in place before DataField (22), and
    // InvertDSState (29) reads the data source that field 21 has set.
    for (int j = 7; j <= 29; ++j) {
        if (!(applied & Bit(j)) || !NotNullFlag(j))
            continue;
        // ImageIndex shares field 28 with Values but belongs to added controls alone, so it can't
        // simply be a bit in AddedOnly: for kind 15 the same field is applied to a form's own
        // controls too.
        const bool addedOnly = (AddedOnly & Bit(j)) || (j == FValues && ValuesIsImageIndex(i));
        if (addedOnly && !IsCustom)
            continue;
        ApplyField(X, i, j, props);
    }
}

// Each case reads the present value, passes it through the matching XAs function, which writes the
// record, keeps the result in an X member and, on replay, writes that result to the control. A
// capture leaves the control's properties alone here.
void TDesignTool::ApplyField(TControl *X, int i, int j, TClassPropertyCache &props)
{
    const bool replay = isLoadingFromDisk;
    switch (j) {
    case FCaption: {
        const char *name = CaptionIsText(i) ? "Text" : "Caption";
        XCaption = XAsString(ReadProp(X, props.Find(name)).toString(), j);
        if (replay)
            WriteProp(X, name, XCaption);
        break;
    }
    case FCaptionVisible:
    case FCentered:
    case FParentColor:
    case FVisible:
    case FTranslateValue: {
        const char *name = PropertyName(j);
        const bool value = XAsBoolean(ReadBoolean(X, props.Find(name)), j);
        // Five flags share one case and differ in the member that keeps them; TranslateValue ends
        // up in XBold.
        if (j == FCaptionVisible)
            XCaptionVisible = value;
        else if (j == FCentered)
            XCentered = value;
        else if (j == FParentColor)
            XParentColor = value;
        else if (j == FVisible)
            XVisible = value;
        else
            XBold = value;
        if (replay)
            WriteProp(X, name, value);
        break;
    }
    case FKind:
        // On replay an ordinal that the control's enumeration doesn't name leaves Kind unchanged.
        XKind = XAsKind(ReadInteger(X, props.Find("Kind")), j);
        if (replay)
            WriteOrdinal(X, "Kind", XKind);
        break;
    case FAlign:
        XAlign = XAsAlign(ReadInteger(X, props.Find("Align")), j);
        // Ordinals above 6 are recorded but not applied. Align comes before the position and size
        // fields, so those are written to a control that is already aligned.
        if (replay && XAlign <= 6)
            WriteOrdinal(X, "Align", XAlign);
        break;
    case FTipBulina:
    case FColor:
    case FColorSec:
    case FLeft:
    case FTop:
    case FWidth:
    case FHeight: {
        const char *name = PropertyName(j);
        int value = XAsInteger(ReadInteger(X, props.Find(name)), j);
        // Positions and sizes are narrowed to 16 signed bits after the record is written, so the
        // narrowing touches the control and the X members but not the destination. A stored width
        // of 40000 turns into -25536 and then 0.
        if (j == FLeft || j == FTop || j == FWidth || j == FHeight)
            value = qint16(value);
        if ((j == FWidth || j == FHeight) && value < 0)
            value = 0;
        // XLeft and XTop are read again by RePositionAlignedControl.
        switch (j) {
        case FTipBulina:
            XTipBulina = value;
            break;
        case FColor:
            XColor = value;
            break;
        case FColorSec:
            XMiddleColor = value;
            break;
        case FLeft:
            XLeft = value;
            break;
        case FTop:
            XTop = value;
            break;
        case FWidth:
            XWidth = value;
            break;
        default:
            XHeight = value;
            break;
        }
        if (replay)
            WriteProp(X, name, value);
        break;
    }
    case FDataSource:
        ApplyDataSourceField(X, i, j, "DataSource", false);
        break;
    case FLookupSource:
        ApplyDataSourceField(X, i, j, "LookupSource", true);
        break;
    case FDataField: {
        const QString current = ReadProp(X, props.Find("DataField")).toString();
        // For kind 19 ComboSteps gets the stored field name before DataField is written, while the
        // data source of field 21 is already handled. The present name was read beforehand, so
        // that step can't alter it.
        if (replay && i == 19) {
            const QString stored = SursaField(j) ? SursaField(j)->AsString() : QString();
            ComboSteps(X, stored);
        }
        XDatafield = XAsString(current, j);
        if (replay)
            WriteProp(X, "DataField", XDatafield);
        break;
    }
    case FLookupField:
    case FLookupDisplay: {
        const char *name = PropertyName(j);
        const QString value = XAsString(ReadProp(X, props.Find(name)).toString(), j);
        (j == FLookupField ? XLookupField : XLookupDisplay) = value;
        if (replay)
            WriteProp(X, name, value);
        break;
    }
    case FItems:
        // The list is read as one text; XAsText turns its line breaks to "@" on capture and back
        // on replay.
        XItemsText = XAsText(ReadText(X, props.Find("Items")), j);
        if (replay)
            WriteText(X, "Items", XItemsText);
        break;
    case FValues:
        if (ValuesIsImageIndex(i)) {
            // The image index travels as decimal text.
            const int current = ReadProp(X, props.Find("ImageIndex")).toInt();
            // An index of 3 is stored as "3". On replay the result is the stored text instead of
            // the present index.
            XValuesText = XAsString(QString::number(current), j);
            bool ok = false;
            // Stored text that is no number, an empty one included, leaves the control's image as
            // it is.
            const int index = XValuesText.trimmed().toInt(&ok);
            if (replay && ok)
                WriteProp(X, "ImageIndex", index);
        } else {
            XValuesText = XAsText(ReadText(X, props.Find("Values")), j);
            if (replay)
                WriteText(X, "Values", XValuesText);
        }
        break;
    case FInvertDSState:
        XInvertDSState = XAsInvertDSState(X, i, j);
        if (replay) {
            WriteProp(X, "InvertDSState", XInvertDSState);
            if (i == 10)
                if (TDataSource *ds = DataSourceProp(X, "DataSource"))
                    if (TDataSet *set = ds->DataSet()) {
                        // The button gets its initial state from the dataset: with InvertDSState
                        // off it is enabled while editing, with it on while not editing. Without a
                        // data source or dataset the enabled state isn't touched.
                        const TDataSetState state = set->State();
                        const bool editing =
                            state == dsEdit || state == dsInsert || state == dsSetKey;
                        // The comparison acts as an exclusive or: a browsing dataset with
                        // inversion on gives false != true, so the button is enabled.
                        X->SetEnabled(editing != XInvertDSState);
                    }
        }
        break;
    default:
        break;
    }
}

// Data sources are stored by name. A replay resolves the stored name and sets the property to the
// result; a capture writes the name and calls the same resolver without using its answer. A
// capture without a data source writes nothing to the field.
void TDesignTool::ApplyDataSourceField(TControl *X, int i, int j, const char *propName, bool lookup)
{
    TDataSource *current = DataSourceProp(X, propName);
    if (isLoadingFromDisk) {
        const QString stored = XAsString(current ? current->Name() : QString(), j);
        // Kind 24 turns the option off for the source named DSEXTDETAIL, in whatever case, and on
        // for each other name.
        if (i == 24)
            X->setProperty("AutoAppendOnMove", stored.toUpper() != QStringLiteral("DSEXTDETAIL"));
        TDataSource *source = lookup ? static_cast<TDataSource *>(LookupDatasource(j, stored))
                                     : ExtDatasource(j, stored);
        // A name that resolves to null clears the property, while a source of an unsuitable class
        // leaves the former one.
        WriteObjectProp(X, propName, source);
    } else if (current) {
        const QString name = XAsString(current->Name(), j);
        if (lookup)
            LookupDatasource(j, name);
        else
            ExtDatasource(j, name);
    }
}

// Closes the record that PrepareDOrig opened. Extra steps that belong to the record must come
// before it; repositioning happens here, after the fields are applied.
void TDesignTool::Finish(TControl *X, int i, bool reposition)
{
    if (reposition && Repositions(i))
        RePositionAlignedControl(X, i, IsCustom);
    if (FBulkRowOpen) {
        // Cleared before the row is added, so an exception from AddRow doesn't make InitKind clear
        // the row as well.
        FBulkRowOpen = false;
        FBulkRows->AddRow();
        return;
    }
    // Without a destination, or with its record already closed, there is nothing to post.
    if (DestTbl && (DestTbl->State() == dsEdit || DestTbl->State() == dsInsert))
        DestTbl->Post();
}

// --- Per kind ------------------------------------------------------------------------

void TDesignTool::InitTKvxForm(TControl *X)
{
    // Kind 0 handles no property, so this yields a record with just the identifying fields of the
    // form.
    ApplyFields(X, 0);
    Finish(X, 0, false);
}

void TDesignTool::InitTKvxPaintedPanel(TControl *X)
{
    ApplyFields(X, 1);
    Finish(X, 1, true);
}

void TDesignTool::InitTKvxActiveLabel(TControl *X)
{
    ApplyFields(X, 2);
    Finish(X, 2, true);
}

void TDesignTool::InitTKvxDBLookup(TControl *X)
{
    ApplyFields(X, 3);
    // Runs after the fields, since it reads the image index, sources and names that they have just
    // set. It is called for a form's own lookups too, which leave it early.
    if (isLoadingFromDisk)
        LookupSteps(X);
    Finish(X, 3, true);
}

void TDesignTool::InitTKvxActiveEdit(TControl *X)
{
    ApplyFields(X, 4);
    Finish(X, 4, true);
}

void TDesignTool::InitTKvxDBActiveEdit(TControl *X)
{
    ApplyFields(X, 5);
    // An added edit gets its remaining set-up from its data source and field, which are in place
    // by now. A true answer from SetUsedField makes it read-only; the kinds without that property,
    // such as 17 and 19, are disabled instead.
    if (IsCustom) {
        TDataSource *ds = DataSourceProp(X, "DataSource");
        const QString field = ReadProp(X, "DataField").toString();
        if (isLoadingFromDisk) {
            WriteProp(X, "ReadOnly", SetUsedField(ds, field));
            SetDisplayFormat(ds, field, ZECIMALE);
            SetFlatBorder(X);
        } else {
            ClearEditMask(ds, field);
        }
    }
    Finish(X, 5, true);
}

void TDesignTool::InitTKvxGlassButton(TControl *X)
{
    ApplyFields(X, 6);
    Finish(X, 6, true);
}

void TDesignTool::InitTKvxTouchButton(TControl *X)
{
    ApplyFields(X, 7);
    Finish(X, 7, true);
}

void TDesignTool::InitTKvxNiceButton(TControl *X)
{
    ApplyFields(X, 8);
    Finish(X, 8, true);
}

void TDesignTool::InitTKvxButton(TControl *X)
{
    ApplyFields(X, 9);
    Finish(X, 9, true);
}

void TDesignTool::InitTKvxDBGlassButton(TControl *X)
{
    ApplyFields(X, 10);
    if (isLoadingFromDisk)
        GlassButtonSteps(X);
    Finish(X, 10, true);
}

void TDesignTool::InitTKvxDBTouchButton(TControl *X)
{
    ApplyFields(X, 11);
    Finish(X, 11, true);
}

void TDesignTool::InitTKvxDBNiceButton(TControl *X)
{
    ApplyFields(X, 12);
    // No repositioning for this kind, in line with Repositions and with its missing Align bit.
    Finish(X, 12, false);
}

void TDesignTool::InitTKvxDBButton(TControl *X)
{
    ApplyFields(X, 13);
    Finish(X, 13, true);
}

void TDesignTool::InitTKvxRadioGroup(TControl *X)
{
    ApplyFields(X, 14);
    Finish(X, 14, true);
}

void TDesignTool::InitTKvxDBActiveRadioGroup(TControl *X)
{
    ApplyFields(X, 15);
    // Done in both directions, because filling missing values and reading the field again also
    // serve a control being captured.
    if (IsCustom)
        RadioGroupSteps(X);
    Finish(X, 15, true);
}

void TDesignTool::InitTKvxActiveCheckBox(TControl *X)
{
    ApplyFields(X, 16);
    Finish(X, 16, true);
}

void TDesignTool::InitTKvxDBActiveCheckBox(TControl *X)
{
    // The data source and field are read back from the control, so this must follow ApplyFields,
    // which has just written them.
    ApplyFields(X, 17);
    if (IsCustom && isLoadingFromDisk)
        X->SetEnabled(
            !SetUsedField(DataSourceProp(X, "DataSource"), ReadProp(X, "DataField").toString()));
    Finish(X, 17, true);
}

void TDesignTool::InitTKvxActiveCombo(TControl *X)
{
    ApplyFields(X, 18);
    Finish(X, 18, true);
}

void TDesignTool::InitTKvxDBActiveCombo(TControl *X)
{
    ApplyFields(X, 19);
    if (IsCustom && isLoadingFromDisk)
        X->SetEnabled(
            !SetUsedField(DataSourceProp(X, "DataSource"), ReadProp(X, "DataField").toString()));
    Finish(X, 19, true);
}

void TDesignTool::InitTKvxActiveMemo(TControl *X)
{
    ApplyFields(X, 20);
    Finish(X, 20, true);
}

void TDesignTool::InitTKvxDBActiveMemo(TControl *X)
{
    ApplyFields(X, 21);
    if (IsCustom && isLoadingFromDisk) {
        // As for kind 5, the control becomes read-only and isn't disabled.
        WriteProp(
            X, "ReadOnly",
            SetUsedField(DataSourceProp(X, "DataSource"), ReadProp(X, "DataField").toString()));
        SetFlatBorder(X);
    }
    Finish(X, 21, true);
}

void TDesignTool::InitTKvxTabCtrl32(TControl *X)
{
    ApplyFields(X, 22);
    Finish(X, 22, true);
}

void TDesignTool::InitTKvxDBDefNavigatorToolbar(TControl *X)
{
    ApplyFields(X, 23);
    Finish(X, 23, true);
}

void TDesignTool::InitTKvxDBGrid(TControl *X)
{
    ApplyFields(X, 24);
    if (IsCustom && isLoadingFromDisk)
        SetUsedGridFields(DataSourceProp(X, "DataSource"));
    Finish(X, 24, true);
    // Called after the record is closed, since it changes the form's panels and not the record. It
    // runs for added grids in both directions.
    if (IsCustom)
        GridAfterPost(X);
}

void TDesignTool::InitTKvxTabSheet(TControl *X)
{
    ApplyFields(X, 25);
    // Captions are the one property recorded for a page, and a page has no place of its own to
    // restore.
    Finish(X, 25, false);
}

// Entry point for one control: false for a null control or an unknown kind, with no table touched.
// An exception from a step is passed on after the open records are dropped.
bool TDesignTool::InitKind(TControl *X, int i)
{
    using TInit = void (TDesignTool::*)(TControl *);
    // The position in this array is the kind number, 0 to 25, so the order must match the kinds
    // passed to ApplyFields and the rows of HandledFields.
    static constexpr std::array<TInit, 26> inits{
        &TDesignTool::InitTKvxForm,           &TDesignTool::InitTKvxPaintedPanel,
        &TDesignTool::InitTKvxActiveLabel,    &TDesignTool::InitTKvxDBLookup,
        &TDesignTool::InitTKvxActiveEdit,     &TDesignTool::InitTKvxDBActiveEdit,
        &TDesignTool::InitTKvxGlassButton,    &TDesignTool::InitTKvxTouchButton,
        &TDesignTool::InitTKvxNiceButton,     &TDesignTool::InitTKvxButton,
        &TDesignTool::InitTKvxDBGlassButton,  &TDesignTool::InitTKvxDBTouchButton,
        &TDesignTool::InitTKvxDBNiceButton,   &TDesignTool::InitTKvxDBButton,
        &TDesignTool::InitTKvxRadioGroup,     &TDesignTool::InitTKvxDBActiveRadioGroup,
        &TDesignTool::InitTKvxActiveCheckBox, &TDesignTool::InitTKvxDBActiveCheckBox,
        &TDesignTool::InitTKvxActiveCombo,    &TDesignTool::InitTKvxDBActiveCombo,
        &TDesignTool::InitTKvxActiveMemo,     &TDesignTool::InitTKvxDBActiveMemo,
        &TDesignTool::InitTKvxTabCtrl32,      &TDesignTool::InitTKvxDBDefNavigatorToolbar,
        &TDesignTool::InitTKvxDBGrid,         &TDesignTool::InitTKvxTabSheet,
    };
    if (!X || i < 0 || i >= int(inits.size()))
        return false;
    try {
        (this->*inits[size_t(i)])(X);
    } catch (...) {
        // A setter that raised leaves no half-written record behind; the caller decides what
        // becomes of the control.
        if (FBulkRowOpen) {
            // The unfinished row is emptied so that the next control doesn't inherit its values;
            // the rows added earlier remain.
            FBulkRowOpen = false;
            FBulkRows->ClearRow();
        }
        // PrepareDOrig may fail while CTbl is still being edited, so both tables are checked and
        // whichever is open is cancelled.
        for (TMemTable *table : {DestTbl.data(), CTbl.data()})
            if (table && (table->State() == dsEdit || table->State() == dsInsert))
                table->Cancel();
        throw;
    }
    return true;
}

// --- Extra steps -----------------------------------------------------------------------

void TDesignTool::SetFlatBorder(TControl *X)
{
    // Each property is tested first because SetFlatBorder serves different classes, and those that
    // lack one of the four just skip it.
    for (const auto &[name, value] :
         {std::pair{"BevelInner", "bvNone"}, std::pair{"BevelOuter", "bvSpace"},
          std::pair{"BevelKind", "bkFlat"}, std::pair{"BorderStyle", "bsNone"}})
        if (HasProp(X, name))
            SetPropValue(X, QString::fromLatin1(name), QString::fromLatin1(value));
}

void TDesignTool::LookupSteps(TControl *X)
{
    // A height below 30 counts as a single-line lookup, whose text is shown beside it.
    const bool small = X->Height() < 30;
    if (SourceFrm && SourceFrm->IsTECfgEditor && small) {
        SetPropValue(X, QStringLiteral("LookupShowOptions"),
                     QStringLiteral("lsoShowCaption,lsoShowText,lsoTextRight"));
        WriteProp(X, "TextToRightWidth", 10);
    }
    // The steps from here on are for added lookups; a form's own one keeps its events, enabled
    // state and columns.
    if (!IsCustom)
        return;
    // Events are no properties: they are wired on the lookup itself (a replica has none).
    auto *lookup = qobject_cast<TKvxDBLookup *>(X);
    // The handler holds a guarded pointer, so a call after the form is destroyed does nothing.
    if (lookup && SourceFrm && ReadProp(X, "ImageIndex").toInt() > 0) {
        QPointer<TKvxDBEditForm> form = SourceFrm;
        lookup->OnComeback = [form](QObject *sender) {
            if (form)
                form->Design_LookupComeback(sender);
        };
    }
    X->SetEnabled(
        !SetUsedField(DataSourceProp(X, "DataSource"), ReadProp(X, "DataField").toString()));
    // The first branch wins: a source tagged 101 to 999 gets the click hook alone, even when the
    // field is CODPART.
    if (TDataSource *source = DataSourceProp(X, "LookupSource"); source && lookup) {
        const QString field = ReadProp(X, "LookupField").toString().toUpper();
        // An unset host hook clears the handler.
        if ((source->Tag() >= 101 && source->Tag() <= 999) || field == QStringLiteral("CODPERS") ||
            field == QStringLiteral("CODAGENDA")) {
            lookup->OnClick = KvxDBLookup::g_LookupClickHook;
        } else if (field == QStringLiteral("CODPART")) {
            // For CODPART the hook also replaces a comeback handler set above for an image index
            // over 0.
            lookup->OnClick = KvxDBLookup::g_LookupClickHook;
            lookup->OnComeback = KvxDBLookup::g_LookupComebackHook;
        }
    }
    // Applied after the fields, so it rewrites the display columns that the replay has just
    // written.
    WriteProp(X, "LookupDisplay",
              AddressBookColumns(ReadProp(X, "LookupField").toString(),
                                 ReadProp(X, "LookupDisplay").toString()));
    if (small) {
        SetPropValue(X, QStringLiteral("LookupShowOptions"),
                     QStringLiteral("lsoShowCaption,lsoShowText,lsoTextRight"));
        // Replaces the width of 10 set at the top: a lookup 200 wide gives 190 to the text at its
        // right.
        WriteProp(X, "TextToRightWidth", X->Width() - 10);
    }
}

// For a lookup by CODAGENDA, in whatever case, the column names are upper-cased and three of them
// replaced: "Localitate" gives "IDSEDIU", "Adresa" and "DenSediu" give "OBS". Other lookups get
// their text back untouched, case included.
QString TDesignTool::AddressBookColumns(const QString &lookupField, const QString &display)
{
    if (lookupField.toUpper() != QStringLiteral("CODAGENDA"))
        return display;
    QString result = display.toUpper();
    result.replace(QStringLiteral("LOCALITATE"), QStringLiteral("IDSEDIU"));
    result.replace(QStringLiteral("ADRESA"), QStringLiteral("OBS"));
    result.replace(QStringLiteral("DENSEDIU"), QStringLiteral("OBS"));
    return result;
}

void TDesignTool::GlassButtonSteps(TControl *X)
{
    // Applies to a form's own buttons as well as added ones. An image index of 0 or less leaves
    // the button's present handler in place.
    if (SourceFrm && ReadProp(X, "ImageIndex").toInt() > 0) {
        QPointer<TKvxDBEditForm> form = SourceFrm;
        X->OnClick = [form](QObject *sender) {
            if (form)
                form->Design_GlassButtonClick(sender);
        };
    }
}

void TDesignTool::RadioGroupSteps(TControl *X)
{
    TStrings *items = StringsProp(X, "Items");
    TStrings *values = StringsProp(X, "Values");
    // Items without values get their positions, counted from 1: three items give "1", "2" and "3".
    // Values already present are kept, even if there are fewer of them than items.
    if (items && values && values->Count() == 0 && items->Count() > 0) {
        QStringList lines;
        for (int n = 1; n <= items->Count(); ++n)
            lines << QString::number(n);
        values->SetText(lines.join(QStringLiteral("\r\n")));
    }
    // Set to none and back, the data link reads the field again with the new values.
    TDataSource *ds = DataSourceProp(X, "DataSource");
    // The source was read before it is cleared; without that the second write would have nothing
    // to restore.
    WriteObjectProp(X, "DataSource", nullptr);
    WriteObjectProp(X, "DataSource", ds);
    X->Invalidate();
    if (isLoadingFromDisk)
        X->SetEnabled(!SetUsedField(ds, ReadProp(X, "DataField").toString()));
}

// Registers an added grid with the form and brings the matching panel to it. Nothing happens on a
// form that has no such panel at all.
void TDesignTool::GridAfterPost(TControl *X)
{
    if (!SourceFrm)
        return;
    bool anyPanel = false;
    for (const auto &panel : SourceFrm->PanelAddDel)
        anyPanel = anyPanel || panel;
    int n = -1;
    // IndexOfDSDesign reports through n which of three places the grid's source has. The count
    // starts at 1, so the arrays below are read at n - 1.
    if (!anyPanel || !IndexOfDSDesign(DataSourceProp(X, "DataSource"), n) || n < 1 || n > 3)
        return;
    SourceFrm->CustomGrids[size_t(n - 1)] = X;
    // The grid is registered even when its own panel is missing; a panel that exists is shown and
    // moved to the grid's parent, so that both sit in the same container.
    if (TWinControl *panel = SourceFrm->PanelAddDel[size_t(n - 1)]) {
        panel->SetVisible(true);
        panel->SetParent(X->Parent());
    }
}

// Builds the tool in its replay direction: records come from the form's DesignTbl and the starting
// state goes to its OrigDesignTbl. The caller owns the tool, while the tables stay with the form.
std::unique_ptr<IKvxDesignReplayTool> NewReplayTool(TKvxDBEditForm &form)
{
    return std::make_unique<TDesignTool>(&form, form.ControlsTbl.get(), form.DesignTbl.get(),
                                         form.OrigDesignTbl.get(), true);
}
