#pragma once
// Form designs: the design record (30 typed fields, addressed by number), the control kinds 0
// to 26 with the fields that apply to each, the inspector's captions, the lookup sources, the
// value-present bitmap, the tree path that orders the records, the "@" form of line lists and
// the two design files of an edit form with their indexes (docs/formats/design.md).

#include "platform/db/DBTypes.h"

#include <QString>
#include <QVariantList>

#include <array>
#include <memory>

class TDataSet;
class TMemTable;

struct TDesignFieldDef
{
    const char *Name;
    TFieldType DataType;
    // Characters of a text field; 0 for the others (memo fields are unbounded).
    int Size;
};

// The field numbers of a design record. 0 to 6 identify the control, 7 to 29 are the design
// properties.
enum TDesignField : int {
    dfCustom,
    dfTip,
    dfTree,
    dfName,
    dfNull,
    dfParentName,
    dfParentOrig,
    dfCaption,
    dfCaptionVisible,
    dfCentered,
    dfKind,
    dfTipBulina,
    dfColor,
    dfColorSec,
    dfParentColor,
    dfVisible,
    dfAlign,
    dfLeft,
    dfTop,
    dfWidth,
    dfHeight,
    dfDataSource,
    dfDataField,
    dfLookupSource,
    dfLookupField,
    dfLookupDisplay,
    dfTranslateValue,
    dfItems,
    dfValues,
    dfInvertDSState,
};
inline constexpr int DesignFieldCount = 30;
inline constexpr int DesignFirstProperty = dfCaption;
inline constexpr int DesignLastProperty = dfInvertDSState;
inline constexpr int DesignPropertyCount = DesignLastProperty - DesignFirstProperty + 1;
// Characters of a tree path.
inline constexpr int DesignTreeSize = 255;

// Caption, Items and Values are memos: a long caption or a list of many lines is kept whole.
// Tree holds deep paths (about 80 levels below the form).
inline constexpr std::array<TDesignFieldDef, DesignFieldCount> DesignFieldTable{{
    {"Custom", ftInteger, 0},
    {"Tip", ftInteger, 0},
    {"Tree", ftString, DesignTreeSize},
    {"Name", ftString, 100},
    {"NULL", ftInteger, 0},
    {"ParentName", ftString, 100},
    {"ParentOrig", ftString, 100},
    {"Caption", ftMemo, 0},
    {"CaptionVisible", ftBoolean, 0},
    {"Centered", ftBoolean, 0},
    {"Kind", ftSmallint, 0},
    {"TipBulina", ftByte, 0},
    {"Color", ftInteger, 0},
    {"ColorSec", ftInteger, 0},
    {"ParentColor", ftBoolean, 0},
    {"Visible", ftBoolean, 0},
    {"Align", ftByte, 0},
    {"Left", ftSmallint, 0},
    {"Top", ftSmallint, 0},
    {"Width", ftSmallint, 0},
    {"Height", ftSmallint, 0},
    {"DataSource", ftString, 30},
    {"DataField", ftString, 30},
    {"LookupSource", ftString, 30},
    {"LookupField", ftString, 30},
    {"LookupDisplay", ftString, 30},
    {"TranslateValue", ftBoolean, 0},
    {"Items", ftMemo, 0},
    {"Values", ftMemo, 0},
    {"InvertDSState", ftBoolean, 0},
}};

// --- Control kinds ----------------------------------------------------------------------------

inline constexpr int DesignKindCount = 27;

// The class of each control kind; kind 0 is the edited form itself. A designable control
// carries its kind in Tag.
inline constexpr std::array<const char *, DesignKindCount> DesignKindClasses{
    "TKvxForm",
    "TKvxPaintedPanel",
    "TKvxActiveLabel",
    "TKvxDBLookup",
    "TKvxActiveEdit",
    "TKvxDBActiveEdit",
    "TKvxGlassButton",
    "TKvxTouchButton",
    "TKvxNiceButton",
    "TKvxButton",
    "TKvxDBGlassButton",
    "TKvxDBTouchButton",
    "TKvxDBNiceButton",
    "TKvxDBButton",
    "TKvxRadioGroup",
    "TKvxDBActiveRadioGroup",
    "TKvxActiveCheckBox",
    "TKvxDBActiveCheckBox",
    "TKvxActiveCombo",
    "TKvxDBActiveCombo",
    "TKvxActiveMemo",
    "TKvxDBActiveMemo",
    "TKvxTabCtrl32",
    "TKvxDBDefNavigatorToolbar",
    "TKvxDBGrid",
    "TKvxTabSheet",
    "TKvxNetscapeToolbar",
};

// Which design properties (fields 7 to 29, column = field - 7) are properties of each kind.
extern const std::array<std::array<quint8, DesignPropertyCount>, DesignKindCount>
    DesignApplicability;

// The tables are indexed only through these: a kind read from a file or a Tag may be anything.
bool IsDesignKind(int tip);
// The kind's class name; empty outside 0 to 26.
QString DesignKindClass(int tip);
// Field is a design property of the kind; false for a kind outside 0 to 26 or a field
// outside 7 to 29.
bool DesignFieldApplies(int tip, int field);
// Containers come in replay's first pass: kinds 1, 22 and 25.
bool IsDesignContainerKind(int tip);

// --- Inspector captions -----------------------------------------------------------------------

inline constexpr int DesignCaptionCount = 28;
// The object inspector's property rows, index = field number - 3; index 27 is "ActionID".
extern const std::array<const char *, DesignCaptionCount> DesignCaptions;
// The caption of a field (3 to 29), or of index 30 ("ActionID"); empty outside.
QString DesignFieldCaption(int field);

// --- Lookup sources ---------------------------------------------------------------------------

inline constexpr int LookupSourceCount = 20;
// Parallel tables; entry i describes lookup source i + 1.
extern const std::array<const char *, LookupSourceCount> LookupSourceNames;
extern const std::array<const char *, LookupSourceCount> LookupSourceKeyFields;
extern const std::array<const char *, LookupSourceCount> LookupSourceDisplayFields;
// The number (1 to 20) of a lookup source name compared without regard to case; 0 when none.
int LookupSourceNumber(const QString &name);
// The entries of source number 1 to 20; empty outside.
QString LookupSourceName(int number);
QString LookupSourceKeyField(int number);
QString LookupSourceDisplay(int number);

// --- Value-present bitmap ---------------------------------------------------------------------

// A record of an added control: every field counts as carrying a value.
inline constexpr qint32 DesignAllFieldsPresent = 0x1FFFFFFF;
// Bit (field - 5) belongs to field; 0 for a field outside 5 to 29.
qint32 DesignFieldBit(int field);
bool DesignFieldPresent(qint32 bitmap, int field);
void SetDesignFieldPresent(qint32 &bitmap, int field, bool present = true);
// What replay applies: the field's bit is set and the field is a property of the kind.
bool DesignFieldApplied(qint32 bitmap, int tip, int field);
// The bitmap a saved record of a form control gets: the replay capture's bits plus a bit for
// each property whose value (before / now, indexed by field number) differs. 0: drop it.
qint32 DesignSavedBitmap(qint32 replayBitmap, const QVariantList &before, const QVariantList &now);

// --- Tree path --------------------------------------------------------------------------------

// The path of the form's own record.
inline constexpr char DesignRootPath[] = "0";
// A child's path: its parent's, ".", its position as at least two digits. A tab control's
// page extends the tab control's path the same way with its page index.
QString DesignTreePath(const QString &parentPath, int position);

// --- Line lists -------------------------------------------------------------------------------

// A list's text as stored: each line break (CR LF, LF or CR) becomes "@".
QString DesignJoinLines(const QString &text);
// A stored list as text: each "@" becomes CR LF.
QString DesignSplitLines(const QString &stored);

// --- Design tables and files ------------------------------------------------------------------

// "<configFolder><saveName>_All.fds": the records of the form's own controls.
QString DesignFileNameAll(const QString &configFolder, const QString &saveName);
// "<configFolder><saveName>_<company>.fds": the records of added controls.
QString DesignFileNameCompany(const QString &configFolder, const QString &saveName,
                              const QString &company);

// Makes table an empty, open design table: closes it, defines the 30 fields, creates it and
// its two indexes, "TreeTip" active.
void MakeDesignTable(TMemTable &table);
// A new empty design table without owner.
std::unique_ptr<TMemTable> NewDesignTable();
// Clears the index definitions and creates "NameTip" (Name case-insensitive) and "TreeTip",
// then makes "TreeTip" active.
void MakeDesignIndexes(TMemTable &table);
// The dataset's fields are the 30 of DesignFieldTable by name and type, in order.
bool HasDesignLayout(const TDataSet &dataSet);
// Loads a design file into table and rebuilds its indexes. Raises EDatabaseError for a
// damaged, truncated or foreign file (one whose fields are not those of DesignFieldTable); the
// table is then left an empty design table.
void LoadDesignFile(TMemTable &table, const QString &fileName);
// LoadDesignFile from raw bytes (what the file would hold).
void LoadDesignBytes(TMemTable &table, const QByteArray &bytes);
// Loads the file when it exists; a missing file gives an empty design table, and a file that
// does not load gives one too, with the failure traced. True when the file's records came.
bool ReadDesignFile(TMemTable &table, const QString &fileName);
// Writes table to fileName, replacing the file atomically.
void SaveDesignFile(const TMemTable &table, const QString &fileName);
// Appends the current record of source to dest field by field (by field number).
void AppendDesignRecord(TMemTable &dest, const TDataSet &source);
// Appends a record with its identity fields set; bitmap DesignAllFieldsPresent when custom,
// else 0. Leaves it in insert state for the caller to fill and post.
void AppendDesignRecord(TMemTable &table, bool custom, int tip, const QString &tree,
                        const QString &name, const QString &parentName);
// Moves to the record of a control name (without regard to case) and kind through "NameTip";
// the active index is kept. False when none.
bool LocateDesignRecord(TMemTable &table, const QString &name, int tip);
