/*
 * Describes form designs kept as rows of a memory table: which properties each control kind
 * accepts, which of them a row carries, and how such tables are made, filled, searched, loaded and
 * saved. Kinds, fields and lookup sources are plain numbers that index constant arrays, so array
 * order is part of the meaning. A presence bitmap tells which fields a row holds, and
 * DesignFieldApplied combines it with the kind's applicability. Loads from a file or from bytes
 * meet in LoadDesign, which leaves either a checked, indexed design or an empty one and an
 * EDatabaseError.
 */
#include "framework/data/DesignFiles.h"

#include "framework/data/KvxHolder.h"
#include "platform/db/Field.h"
#include "platform/db/MemTable.h"
#include "platform/rtl/Exceptions.h"

#include <QBuffer>
#include <QFileInfo>

namespace {

// Columns Caption .. InvertDSState.
using TDesignRow = std::array<quint8, DesignPropertyCount>;

// A row with the given fields added to base.
constexpr TDesignRow Plus(TDesignRow base, std::initializer_list<int> fields)
{
    // The column is the field's distance from DesignFirstProperty. The base row was passed by
    // value, so the shared groups built from it stay unchanged.
    for (int field : fields)
        base[static_cast<size_t>(field - DesignFirstProperty)] = 1;
    return base;
}

constexpr TDesignRow Applies(std::initializer_list<int> fields)
{
    return Plus(TDesignRow{}, fields);
}

// The rows share these groups: position and visibility, then colour, then bold text.
constexpr TDesignRow Placed = Applies({dfVisible, dfAlign, dfLeft, dfTop, dfWidth, dfHeight});
constexpr TDesignRow Input = Plus(Placed, {dfColor, dfParentColor, dfTranslateValue});
constexpr TDesignRow BoundInput = Plus(Input, {dfDataSource, dfDataField});
constexpr TDesignRow ListInput = Plus(Input, {dfItems});
constexpr TDesignRow Button = Plus(Placed, {dfCaption, dfCaptionVisible, dfTranslateValue});
constexpr TDesignRow TouchButton = Plus(Button, {dfCentered, dfKind, dfTipBulina});

// Plus can add columns but not remove them, and the shared groups bring dfAlign in through Placed;
// this takes it out again.
constexpr TDesignRow Unaligned(TDesignRow row)
{
    row[static_cast<size_t>(dfAlign - DesignFirstProperty)] = 0;
    return row;
}

} // namespace

// The row number is the control kind, so a row inserted in the middle would shift the meaning of
// those after it. Kind 0 accepts no property; kinds 16 and 17 are the two unaligned rows.
const std::array<std::array<quint8, DesignPropertyCount>, DesignKindCount> DesignApplicability{{
    Applies({}),
    Plus(Placed, {dfCaption, dfColor, dfParentColor}),
    Plus(Input, {dfCaption}),
    Plus(Placed, {dfCaption, dfDataSource, dfDataField, dfLookupSource, dfLookupField,
                  dfLookupDisplay, dfValues}),
    Input,
    BoundInput,
    TouchButton,
    TouchButton,
    Plus(Button, {dfKind, dfColor}),
    Plus(Button, {dfColor, dfParentColor}),
    Plus(TouchButton, {dfDataSource, dfValues, dfInvertDSState}),
    Plus(TouchButton, {dfDataSource, dfDataField, dfInvertDSState}),
    Plus(Button, {dfKind, dfColor, dfDataSource, dfDataField, dfInvertDSState}),
    Plus(Button, {dfColor, dfParentColor, dfDataSource, dfDataField, dfInvertDSState}),
    ListInput,
    Plus(ListInput, {dfDataSource, dfDataField, dfValues}),
    // Check boxes are never aligned.
    Unaligned(Plus(Input, {dfCaption})),
    Unaligned(Plus(Input, {dfCaption, dfDataSource, dfDataField})),
    ListInput,
    BoundInput,
    Input,
    BoundInput,
    Applies({dfCaption, dfColorSec, dfAlign, dfLeft, dfTop, dfWidth, dfHeight}),
    Applies({dfColor, dfParentColor, dfAlign, dfLeft, dfTop, dfWidth, dfHeight}),
    Plus(Placed, {dfColor, dfParentColor, dfDataSource}),
    Applies({dfCaption}),
    Applies({dfAlign, dfLeft, dfTop, dfWidth, dfHeight}),
}};

// Indexed by field number less dfName: entry 0 is the caption of dfName and entry 4, "Caption",
// that of field dfName + 4.
const std::array<const char *, DesignCaptionCount> DesignCaptions{
    "Name",
    "?",
    "?",
    "?",
    "Caption",
    "CaptionVisible",
    "Centered",
    "Kind",
    "TipBulina",
    "Color",
    "MiddleColor",
    "ParentColor",
    "Visible",
    "Align",
    "Left",
    "Top",
    "Width",
    "Height",
    "DataSource",
    "DataField",
    "LookupSource",
    "LookupField",
    "LookupDisplay",
    "IsBold",
    "Items",
    "Values",
    "InvertDSState",
    "ActionID",
};

// This array and the two after it run in parallel: entry i of each belongs to source number i + 1.
// Number 3, for example, is "DcPers" with key "CodPers" and display "Nume;Prenume". A new source
// needs an entry at the same place in all three.
const std::array<const char *, LookupSourceCount> LookupSourceNames{
    "DcNArtObj", "DcPart",     "DcPers",     "DcContractF", "DcAgenda",   "DcParcAuto",  "DcGest",
    "DcLocalit", "DcJudete",   "DcTari",     "DcMonede",    "DcUtilaje",  "DcAgent",     "DcSedii",
    "DcSubunit", "DcLocatiiG", "DcClaseCar", "DcClaseStat", "DcClaseWeb", "DcClasePart",
};
const std::array<const char *, LookupSourceCount> LookupSourceKeyFields{
    "CodObiect",   "CodPart",   "CodPers",    "CodContract", "CodAgenda",
    "CodNParcAut", "CodGest",   "CodLocalit", "CodJudet",    "CodTara",
    "CodMoneda",   "CodUtilaj", "CodPers",    "CodAgenda",   "CodSubunit",
    "CODLOCATIE",  "CodClaseA", "CodClaseAS", "CodClaseAS",  "CodClaseP",
};
const std::array<const char *, LookupSourceCount> LookupSourceDisplayFields{
    "DenObiect", "Den_Part",   "Nume;Prenume", "NrDoc;Datadoc",    "DenSediu;IDSediu",
    "NrInreg",   "Den_Gest",   "Den_Localit",  "Den_Judet",        "Den_Tara",
    "Simbol",    "NrInventar", "Nume;Prenume", "DenSediu;IDSediu", "Den_Subunit",
    "Dennumire", "Den_ClaseA", "Den_ClaseAS",  "Den_ClaseAS",      "Den_ClaseP",
};

bool IsDesignKind(int tip)
{
    return tip >= 0 && tip < DesignKindCount;
}

QString DesignKindClass(int tip)
{
    // An unknown kind gives an empty string, and the check also keeps a negative number from
    // becoming a huge subscript in the cast.
    return IsDesignKind(tip) ? QString::fromLatin1(DesignKindClasses[static_cast<size_t>(tip)])
                             : QString();
}

bool DesignFieldApplies(int tip, int field)
{
    // Fields outside the property range, dfName among them, answer false for all kinds instead of
    // reading past the row.
    if (!IsDesignKind(tip) || field < DesignFirstProperty || field > DesignLastProperty)
        return false;
    return DesignApplicability[static_cast<size_t>(tip)]
                              [static_cast<size_t>(field - DesignFirstProperty)] != 0;
}

bool IsDesignContainerKind(int tip)
{
    return tip == 1 || tip == 22 || tip == 25;
}

QString DesignFieldCaption(int field)
{
    const int index = field - dfName;
    if (index < 0 || index >= DesignCaptionCount)
        return {};
    return QString::fromLatin1(DesignCaptions[static_cast<size_t>(index)]);
}

int LookupSourceNumber(const QString &name)
{
    for (int i = 0; i < LookupSourceCount; ++i)
        if (name.compare(QLatin1String(LookupSourceNames[static_cast<size_t>(i)]),
                         Qt::CaseInsensitive) == 0)
            return i + 1;
    return 0;
}

namespace {

QString LookupEntry(const std::array<const char *, LookupSourceCount> &table, int number)
{
    // Takes the numbers LookupSourceNumber returns: 2 reads entry 1, while 0, its answer for an
    // unknown name, gives an empty string.
    if (number < 1 || number > LookupSourceCount)
        return {};
    return QString::fromLatin1(table[static_cast<size_t>(number - 1)]);
}

} // namespace

QString LookupSourceName(int number)
{
    return LookupEntry(LookupSourceNames, number);
}

QString LookupSourceKeyField(int number)
{
    return LookupEntry(LookupSourceKeyFields, number);
}

QString LookupSourceDisplay(int number)
{
    return LookupEntry(LookupSourceDisplayFields, number);
}

// --- Bitmap ------------------------------------------------------------------------------------

qint32 DesignFieldBit(int field)
{
    // Fields outside the bitmap get the mask 0, so DesignFieldPresent answers false for them and
    // SetDesignFieldPresent changes nothing. Inside it, dfParentName is bit 0 and the field after
    // it bit 1, value 2.
    if (field < dfParentName || field > DesignLastProperty)
        return 0;
    return qint32(1) << (field - dfParentName);
}

bool DesignFieldPresent(qint32 bitmap, int field)
{
    return (bitmap & DesignFieldBit(field)) != 0;
}

void SetDesignFieldPresent(qint32 &bitmap, int field, bool present)
{
    if (present)
        bitmap |= DesignFieldBit(field);
    else
        bitmap &= ~DesignFieldBit(field);
}

bool DesignFieldApplied(qint32 bitmap, int tip, int field)
{
    // A bit alone is not enough: a field marked present still counts as not applied when the row's
    // kind does not accept it.
    return DesignFieldPresent(bitmap, field) && DesignFieldApplies(tip, field);
}

qint32 DesignSavedBitmap(qint32 replayBitmap, const QVariantList &before, const QVariantList &now)
{
    // Starts from the replayed bits and adds to them, so a field replayed earlier stays marked
    // even if its value has not changed since.
    qint32 bitmap = replayBitmap;
    for (int field = DesignFirstProperty; field <= DesignLastProperty; ++field) {
        // A list too short for the field counts as holding null there.
        const QVariant a = field < before.size() ? before[field] : QVariant();
        const QVariant b = field < now.size() ? now[field] : QVariant();
        // Null differs from any real value, so null before and 0 now marks the field, while two
        // nulls do not. Values are compared with each other only when both are present.
        if (a.isNull() != b.isNull() || (!a.isNull() && a != b))
            SetDesignFieldPresent(bitmap, field);
    }
    return bitmap;
}

// --- Tree path and line lists ------------------------------------------------------------------

QString DesignTreePath(const QString &parentPath, int position)
{
    // Two digits at least, zero-padded: a capture makes one path per control.
    QString path;
    // Room for the dot and three digits, so the usual path is built in one allocation.
    path.reserve(parentPath.size() + 4);
    path += parentPath;
    path += u'.';
    // Position 7 under ".01" gives ".01.07" and position 12 gives ".01.12". The padding keeps
    // these in numeric order when the TreeTip index compares them as text.
    if (position >= 0 && position < 100) {
        path += QChar(u'0' + position / 10);
        path += QChar(u'0' + position % 10);
    } else {
        path += QString::number(position);
    }
    return path;
}

QString DesignJoinLines(const QString &text)
{
    QString result = text;
    // The pair must go first; replacing the single characters before it would turn one Windows
    // line end into two marks.
    result.replace(QStringLiteral("\r\n"), QStringLiteral("@"));
    result.replace(QLatin1Char('\n'), QLatin1Char('@'));
    result.replace(QLatin1Char('\r'), QLatin1Char('@'));
    return result;
}

QString DesignSplitLines(const QString &stored)
{
    QString result = stored;
    // Each mark becomes CR LF whatever line end it came from, so "a", LF, "b" is stored as "a@b"
    // and comes back with CR LF.
    result.replace(QLatin1Char('@'), QStringLiteral("\r\n"));
    return result;
}

// --- Tables and files --------------------------------------------------------------------------

QString DesignFileNameAll(const QString &configFolder, const QString &saveName)
{
    // The parts are simply joined, so configFolder must end with its own separator.
    return configFolder + saveName + QStringLiteral("_All.fds");
}

QString DesignFileNameCompany(const QString &configFolder, const QString &saveName,
                              const QString &company)
{
    return configFolder + saveName + QLatin1Char('_') + company + QStringLiteral(".fds");
}

void MakeDesignIndexes(TMemTable &table)
{
    // No index may be in use while the definitions are cleared.
    table.SetIndexName({});
    table.IndexDefs().Clear();
    // Covers the two fields LocateDesignRecord searches by.
    table.AddIndex(QStringLiteral("NameTip"), QStringLiteral("Name;Tip"), {}, {},
                   QStringLiteral("Name"));
    table.AddIndex(QStringLiteral("TreeTip"), QStringLiteral("Tree;Tip"));
    // Left active, so rows are read in path order and a parent comes before its children: ".01"
    // sorts ahead of ".01.02".
    table.SetIndexName(QStringLiteral("TreeTip"));
}

void MakeDesignTable(TMemTable &table)
{
    // Discards whatever the table held; the field definitions can be replaced only while it is
    // closed.
    table.Close();
    table.SetIndexName({});
    table.FieldDefs().Clear();
    // Fields are created in the order of DesignFieldTable, which is what lets the record functions
    // address them by number, as in Fields(dfTip).
    for (const TDesignFieldDef &field : DesignFieldTable)
        table.FieldDefs().Add(QString::fromLatin1(field.Name), field.DataType, field.Size);
    table.IndexDefs().Clear();
    table.CreateDataSet();
    MakeDesignIndexes(table);
}

std::unique_ptr<TMemTable> NewDesignTable()
{
    // Created without an owner component, so the returned pointer alone decides when the table is
    // freed.
    auto table = std::make_unique<TMemTable>(nullptr);
    MakeDesignTable(*table);
    return table;
}

bool HasDesignLayout(const TDataSet &dataSet)
{
    // Checked first, so the loop below can read each field by its position.
    if (dataSet.FieldCount() != DesignFieldCount)
        return false;
    for (int i = 0; i < DesignFieldCount; ++i) {
        const TField *field = dataSet.Fields().Fields(i);
        const TDesignFieldDef &def = DesignFieldTable[static_cast<size_t>(i)];
        // Order, name and type must match; letter case and field size are not compared.
        if (field->FieldName().compare(QLatin1String(def.Name), Qt::CaseInsensitive) != 0 ||
            field->DataType() != def.DataType)
            return false;
    }
    return true;
}

namespace {

// Takes over what load left in the table: a design with its own indexes, or an empty design
// and the layer's error.
void AcceptLoaded(TMemTable &table, const QString &source)
{
    if (!HasDesignLayout(table)) {
        MakeDesignTable(table);
        throw EDatabaseError(
            QStringLiteral("Cannot load %1: the fields are not those of a form design")
                .arg(source));
    }
    // Replaces any index definitions the load brought along.
    MakeDesignIndexes(table);
}

// The source of the data comes in as a callable, so files and byte arrays share the same error
// handling; source is just the text shown in the message.
template<typename Load>
void LoadDesign(TMemTable &table, const QString &source, Load load)
{
    try {
        load();
    } catch (const EDatabaseError &) {
        // The table is reset before the error goes on, so a caller that catches it finds an empty
        // design, not a half-loaded one.
        MakeDesignTable(table);
        throw;
    } catch (const Exception &error) {
        MakeDesignTable(table);
        // Other toolkit errors become EDatabaseError, so callers such as ReadDesignFile need to
        // catch a single type.
        throw EDatabaseError(QStringLiteral("Cannot load %1: %2").arg(source, error.Message()));
    }
    // Stands outside the try block because it resets the table and throws by itself.
    AcceptLoaded(table, source);
}

} // namespace

void LoadDesignFile(TMemTable &table, const QString &fileName)
{
    LoadDesign(table, QStringLiteral("\"%1\"").arg(fileName),
               [&] { table.LoadFromFile(fileName); });
}

void LoadDesignBytes(TMemTable &table, const QByteArray &bytes)
{
    // QBuffer wants a pointer to a non-const array; this local copy outlives the load.
    QByteArray data = bytes;
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    LoadDesign(table, QStringLiteral("the design"), [&] { table.LoadFromStream(buffer); });
}

bool ReadDesignFile(TMemTable &table, const QString &fileName)
{
    if (!QFileInfo::exists(fileName)) {
        // A missing file is an ordinary case: an empty design and false, without a trace message.
        MakeDesignTable(table);
        return false;
    }
    try {
        LoadDesignFile(table, fileName);
        return true;
    } catch (const EDatabaseError &error) {
        TraceMessage(QStringLiteral("Design: "), error.Message());
        // LoadDesign has already emptied the table, so false means an empty design here too.
        return false;
    }
}

void SaveDesignFile(const TMemTable &table, const QString &fileName)
{
    table.SaveToFile(fileName);
}

void AppendDesignRecord(TMemTable &dest, const TDataSet &source)
{
    dest.Append();
    // Values are copied by position, not by name, up to the shorter of the two layouts; further
    // fields of dest keep what Append gave them.
    const int count = std::min(dest.FieldCount(), source.FieldCount());
    for (int i = 0; i < count; ++i)
        dest.Fields().Fields(i)->SetValue(source.Fields().Fields(i)->Value());
    dest.Post();
}

void AppendDesignRecord(TMemTable &table, bool custom, int tip, const QString &tree,
                        const QString &name, const QString &parentName)
{
    // Unlike the copying overload, this one does not post: the caller can still fill in properties
    // and must post the row itself.
    table.Append();
    table.Fields().Fields(dfCustom)->SetAsInteger(custom ? 1 : 0);
    table.Fields().Fields(dfTip)->SetAsInteger(tip);
    table.Fields().Fields(dfTree)->SetValue(tree);
    table.Fields().Fields(dfName)->SetValue(name);
    // A custom control starts with all fields marked present, any other with none marked.
    table.Fields().Fields(dfNull)->SetAsInteger(custom ? DesignAllFieldsPresent : 0);
    table.Fields().Fields(dfParentName)->SetValue(parentName);
}

bool LocateDesignRecord(TMemTable &table, const QString &name, int tip)
{
    // Both fields must match, the name without regard to case; on success the found row becomes
    // the current one.
    return table.Locate(QStringLiteral("Name;Tip"), QVariantList{name, tip}, loCaseInsensitive);
}
