// The action board: construction on its owner form, its editing commands, loading and saving
// (local file or the database), the action plan and the running of a clicked tile.

#include "framework/shell/KvxGraphTools.h"

#include "framework/controls/KvxDesign.h"
#include "framework/data/KvxDBSQLTable.h"
#include "framework/data/KvxDBTables.h"
#include "framework/data/KvxHolder.h"
#include "framework/data/KvxMent32Global.h"
#include "framework/data/KvxSQLConnection.h"
#include "framework/forms/WinOpenDlg.h"
#include "framework/shell/ActiveBrd.h"
#include "framework/shell/KvxABOEdit.h"
#include "framework/shell/KvxWindows.h"
#include "framework/shell/ShellHelpers.h"
#include "platform/db/Field.h"
#include "platform/db/MemTable.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/IniFiles.h"
#include "platform/rtl/ProgramFolder.h"
#include "platform/toolkit/ActnList.h"
#include "platform/toolkit/Application.h"
#include "platform/toolkit/Forms.h"
#include "platform/toolkit/Menus.h"
#include "platform/toolkit/Screen.h"

#include <QCursor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// The names stand in the order of the af constants, which serve as positions into this list, into
// the board record set and into rows copied by position. Moving one entry changes how stored
// boards are read, and the names are also the column names SaveToDatabase writes to.
const char *const kFieldNames[afFieldCount] = {
    "IndexLocal", "ActionName", "Text",   "Command",   "Left",        "Color",
    "Top",        "Width",      "Height", "FONTNAME",  "FONTSTYLE",   "FONTSIZE",
    "FONTCOLOR",  "Is3D",       "Shape",  "TxtShadow", "IsTxtBottom", "IsTxtTop"};

// Decides between a string field of limited length and an integer field. CreateAboStruct,
// HasBoardLayout and CopyByPosition share this answer, so a new text field has to be listed here
// for all three to agree.
bool IsTextField(int field)
{
    return field == afActionName || field == afText || field == afCommand || field == afFontName;
}

const QString kDesignSection = QStringLiteral("KXQ_ACTION");
const QString kExportQuestion =
    QStringLiteral("Export ActiveBoard curent la grupul din care faci parte.#Continui?");

// Stored positions and sizes are kept within these bounds, so that a damaged or foreign file
// cannot overflow the arithmetic of scaling and placing.
constexpr double kMaxCoordinate = 100000;
// Upper end of the range a stored font size is forced into on loading; the lower end is 1.
constexpr int kMaxFontSize = 200;
// Stacking orders are kept within this bound, so that new ones can always be counted on.
constexpr int kMaxIndex = 1000000000;

// Turns a stored length into screen pixels. The bounds are applied while the value is still a
// double, so the cast to int cannot overflow. Positions pass -100000 as low because a tile may lie
// left of or above the origin, sizes pass 0. With a factor of 1.25, a stored 81 gives 101.25 and
// so 101.
int Scaled(double value, double factor, double low)
{
    return static_cast<int>(std::clamp(std::nearbyint(value * factor), low, kMaxCoordinate));
}

// A slot of the action plan whose tag is 0 or has 179 in its low 16 bits is empty.
bool EmptySlot(int tag)
{
    // Only the low 16 bits are compared with 179, so higher bits do not make a slot count as
    // filled: 65715 is 65536 + 179 and is empty too.
    return tag == 0 || (tag & 0xFFFF) == 179;
}

// The rename table of the board's owners: per suite module the main form's name and, for
// modules 1, 4, 5 and 6, the list form's name that keeps its own.
struct TOwnerName
{
    const char *Main;
    const char *List;
};
const TOwnerName kOwnerNames[8] = {
    {"KxMainModule1", "KxListModule1"}, {"KxMainModule2", nullptr},
    {"KxMainModule3", nullptr},         {"KxMainModule4", "KxListModule4"},
    {"KxMainModule5", "KxListModule5"}, {"KxMainModule6", "KxListModule6"},
    {"KxMainModule7", nullptr},         {"KxMainModule8", nullptr}};
const char *const kServiceMainName = "KxServiceMain";

} // namespace

QString AboFieldName(int field)
{
    return field >= 0 && field < afFieldCount ? QString::fromLatin1(kFieldNames[field]) : QString();
}

// Gives the name the owner form is to take, or an empty string when it should keep its own. That
// covers a module outside 1 to 8, a list form named in the table, and the service main form, which
// is exempt in module 1 alone.
QString AboOwnerName(int module, const QString &ownerName)
{
    if (module < 1 || module > 8)
        return QString();
    // Modules count from 1 and the table from 0, so module 4 reads entry 3.
    const TOwnerName &entry = kOwnerNames[module - 1];
    if (entry.List && ownerName == QLatin1String(entry.List))
        return QString();
    if (module == 1 && ownerName == QLatin1String(kServiceMainName))
        return QString();
    return QString::fromLatin1(entry.Main);
}

// --- Construction ------------------------------------------------------------------------------

TABO_Obj::TABO_Obj(TForm *aOwner, TPopupMenu *aDesignMenu, bool WithLoad, bool aABOLocalStored)
    : Popup(std::make_unique<TPopupMenu>(nullptr))
    , LastFont(std::make_unique<TFont>())
    , FOwner(aOwner)
{
    // The renaming has to come first: DesignIniKey returns the owner's name, and the ini entry,
    // the default file name and LocalName below are all built from it.
    if (aOwner) {
        const QString name = AboOwnerName(g_SuiteModule, aOwner->Name());
        if (!name.isEmpty())
            aOwner->SetName(name);
    }
    ABOLocalStored = aABOLocalStored;
    if (aDesignMenu) {
        // Each entry is inserted at position 0, so the menu reads in the reverse of the order of
        // these calls: the edit switch added last ends up on top. A null handler makes a plain
        // separator.
        const auto add = [&](const QString &caption, void (TABO_Obj::*handler)(QObject *)) {
            auto *item = new TMenuItem(aDesignMenu);
            item->SetCaption(caption);
            if (handler)
                item->OnClick = [this, handler](QObject *sender) { (this->*handler)(sender); };
            aDesignMenu->Items()->Insert(0, item);
            return item;
        };
        const QString line = QStringLiteral("-");
        MyMenuItem[0] = add(line, nullptr);
        MyMenuItem[1] = add(QStringLiteral("Sterge obiecte selectate"), &TABO_Obj::DelNodExecute);
        MyMenuItem[2] = add(line, nullptr);
        MyMenuItem[3] = add(QStringLiteral("Salveaza ActiveBoard"), &TABO_Obj::SaveCurrentPlan);
        MyMenuItem[4] = add(QStringLiteral("Colectia ActiveBoard"), &TABO_Obj::ShowCollExecute);
        MyMenuItem[5] = add(line, nullptr);
        MyMenuItem[6] = SelectItem =
            add(QStringLiteral("Selecteaza toate obiectele"), &TABO_Obj::Selecteazatoate);
        MyMenuItem[7] = add(line, nullptr);
        MyMenuItem[8] = add(QStringLiteral("Obiect nou"), &TABO_Obj::ADDNODEXECUTE);
        MyMenuItem[9] = add(QStringLiteral("Inspector ActiveBoard"),
                            &TABO_Obj::ConfigurarenoduriActiveBoardselectate);
        add(line, nullptr);
        // The edit switch and the separator under it are kept out of MyMenuItem, so ShowEditItems
        // leaves them visible while the board is locked. Otherwise the menu would offer no way
        // into editing.
        EditItem = add(QStringLiteral("Editare ActiveBoard"), &TABO_Obj::EditLevelDEXECUTE);
        ShowEditItems();
    }
    auto *wnd = qobject_cast<TKvxMainWnd *>(aOwner);
    // Chooses how actions are identified, by number for an mListe window and by name otherwise. It
    // must be settled before LoadIcons runs, because GetActionByText reads the stored action names
    // according to it.
    ActionByTag = wnd && wnd->Kind() == mListe;
    Popup->OnPopup = [this](QObject *sender) { PopupActionPlanPopup(sender); };
    QString configured = QStringLiteral("?");
    // An ini file that cannot be read is only traced. The "?" then stays in place and SetCfgName
    // turns it into the default path, so the board is still constructed.
    try {
        TMemIniFile ini(DesignIniFileName());
        configured = ini.ReadString(kDesignSection, DesignIniKey(), configured);
    } catch (const Exception &error) {
        TraceMessage(QStringLiteral("ActiveBoard: "), error.Message());
    }
    SetCfgName(configured);
    if (WithLoad)
        LoadIcons(ABOLocalStored ? aboLocal : aboOracle, FCfgName, true);
    // A working file beside the configured one. CopyIcons and PasteIcons use it as their
    // clipboard, and ShowCollExecute passes the board through it to the collection editor.
    LocalName = ExcludeTrailingPathDelimiter(WritableProgramFolder()) + u'/' + DesignIniKey() +
                QStringLiteral(".ABO_");
}

TABO_Obj::~TABO_Obj()
{
    // The form may already have destroyed some tiles. Their QPointer entries are null by then, and
    // deleting null does nothing, so no tile is freed twice.
    for (const QPointer<TKvxGraph> &tile : IconsColl)
        delete tile.data();
    IconsColl.clear();
    FLastIcon = nullptr;
}

QString TABO_Obj::DesignIniFileName()
{
    return ResolvePath(WritableProgramFolder(), QStringLiteral("DESIGN.INI"));
}

QString TABO_Obj::DesignIniKey() const
{
    return FOwner ? FOwner->Name() : QString();
}

// The value "?" stands for "not configured" and yields KXQ_ plus the owner's name plus .ABO in the
// writable program folder. Other values are taken as they are.
void TABO_Obj::SetCfgName(const QString &value)
{
    if (value != QLatin1String("?")) {
        FCfgName = value;
        return;
    }
    FCfgName = IncludeTrailingPathDelimiter(WritableProgramFolder()) + QStringLiteral("KXQ_") +
               DesignIniKey() + QStringLiteral(".ABO");
}

void TABO_Obj::WriteDesignIni(const QString &path) const
{
    TMemIniFile ini(DesignIniFileName());
    ini.WriteString(kDesignSection, DesignIniKey(), path);
    ini.UpdateFile();
}

// Number under which a board is kept in the database; loading and saving both use it, so they
// address the same board. Program types above 1 move the window kind up by 8 per type: kind 3
// gives 19 for type 2, but stays 3 for type 1. An owner that is not a main window counts as kind
// 0.
int TABO_Obj::ModuleNumber() const
{
    const auto *wnd = qobject_cast<const TKvxMainWnd *>(FOwner.data());
    const int kind = wnd ? static_cast<int>(wnd->Kind()) : 0;
    return kind + (ProgramType > 1 ? 8 * ProgramType : 0);
}

// Boards are stored in units of 96 pixels per inch. At 120 pixels per inch the factor is 1.25;
// loading multiplies by it and FillRecords divides by it.
double TABO_Obj::Factor() const
{
    return Screen->PixelsPerInch() / 96.0;
}

// Returns a separate list of the tiles still alive, leaving out those destroyed elsewhere. Callers
// may therefore remove tiles from IconsColl while they walk the result, as DelNodExecute does.
std::vector<TKvxGraph *> TABO_Obj::Icons() const
{
    std::vector<TKvxGraph *> tiles;
    for (const QPointer<TKvxGraph> &tile : IconsColl)
        if (tile)
            tiles.push_back(tile.data());
    return tiles;
}

// --- Properties --------------------------------------------------------------------------------

void TABO_Obj::SetSelectedCount(int value)
{
    // The count is stored even when the inspector is closed; only an open inspector is told, and
    // it goes to multiple mode as soon as one tile is selected.
    FSelectedCount = value;
    if (InspectorVisible()) {
        FrmActiveBrd->SetMultiMode(value > 0);
        FrmActiveBrd->SetPCountCaption(value);
    }
}

// Counts afresh from the tiles' own flags, which puts the stored number right after tiles have
// been deleted or a load has failed.
void TABO_Obj::RecountSelected()
{
    const auto tiles = Icons();
    SetSelectedCount(static_cast<int>(
        std::count_if(tiles.begin(), tiles.end(), [](TKvxGraph *t) { return t->Selectat(); })));
}

void TABO_Obj::SetLastIcon(TKvxGraph *value)
{
    // The mark is taken from the previous tile before the pointer moves on, so that this call
    // leaves one tile marked at most. Passing null just removes the mark.
    if (TKvxGraph *old = FLastIcon; old && old != value) {
        old->Activ = false;
        old->Invalidate();
    }
    FLastIcon = value;
    if (value) {
        value->Activ = true;
        value->Invalidate();
    }
}

void TABO_Obj::SetEditLevel(int value)
{
    // Level -1 is the locked board and 0 the editing state. A change of level drops the whole
    // selection, and only tiles whose Level equals the new value can be resized.
    FEditLevel = value;
    for (TKvxGraph *tile : Icons()) {
        tile->SetSelectat(false);
        tile->SetAllowResize(tile->Level == value);
        tile->Invalidate();
    }
}

bool TABO_Obj::InspectorVisible() const
{
    return FrmActiveBrd && FrmActiveBrd->Visible();
}

void TABO_Obj::ShowTileInInspector(TKvxGraph *tile)
{
    if (FrmActiveBrd)
        FrmActiveBrd->Init(tile, this);
}

void TABO_Obj::RunInspector()
{
    const auto tiles = Icons();
    if (tiles.empty() || !FOwner)
        return;
    // The inspector needs a tile to show, so the first one becomes current when none is. An empty
    // board has returned before this point.
    if (!FLastIcon)
        SetLastIcon(tiles.front());
    // The form is created on first use and kept for later calls. LoadFile destroys it, after which
    // it is created again here.
    if (!FrmActiveBrd)
        FrmActiveBrd = TForm::Create<TFrmActiveBrd>(FOwner);
    FrmActiveBrd->Show();
    FrmActiveBrd->BringToFront();
    FrmActiveBrd->SetMultiMode(FSelectedCount > 0);
    FrmActiveBrd->Init(FLastIcon, this);
}

void TABO_Obj::ConfigurarenoduriActiveBoardselectate(QObject *)
{
    if (FEditLevel >= 0)
        RunInspector();
}

void TABO_Obj::ReflectState()
{
    // Pushes the current tile's state to the inspector again, and does nothing while the inspector
    // is closed.
    if (FLastIcon && InspectorVisible())
        ShowTileInInspector(FLastIcon);
}

void TABO_Obj::ShowEditItems()
{
    for (const QPointer<TMenuItem> &item : MyMenuItem)
        if (item)
            item->SetVisible(FEditLevel == 0);
}

// --- Loading -----------------------------------------------------------------------------------

std::unique_ptr<TMemTable> TABO_Obj::CreateAboStruct() const
{
    // Builds the empty record set that loading and saving share. Text fields hold at most
    // kAboTextSize characters, which is why the code filling them cuts longer strings first.
    auto set = std::make_unique<TMemTable>(nullptr);
    for (int field = 0; field < afFieldCount; ++field)
        set->FieldDefs().Add(AboFieldName(field), IsTextField(field) ? ftString : ftInteger,
                             IsTextField(field) ? kAboTextSize : 0);
    set->CreateDataSet();
    return set;
}

namespace {

// Whether a loaded table has the board record's fields by name and type, in order.
bool HasBoardLayout(const TDataSet &set)
{
    // A table that passes can be handed to BuildTiles directly. A differing count, order, name or
    // type sends it through CopyByPosition instead. Letter case in names does not matter.
    if (set.Fields().Count() != afFieldCount)
        return false;
    for (int field = 0; field < afFieldCount; ++field) {
        const TField *f = set.Fields()[field];
        if (f->FieldName().compare(AboFieldName(field), Qt::CaseInsensitive) != 0 ||
            f->DataType() != (IsTextField(field) ? ftString : ftInteger))
            return false;
    }
    return true;
}

// Copies the rows of source by position into a new board record set.
std::unique_ptr<TMemTable> CopyByPosition(const TABO_Obj &board, TDataSet &source)
{
    // Accepts sources with fewer columns than the board has: the fields at the end stay null and
    // are later read as 0 or as empty text. With 17 columns, for instance, IsTxtTop is missing and
    // the tile gets that flag off. More columns than the board has raise an error, which LoadIcons
    // traces and treats as a failed load.
    const int count = source.Fields().Count();
    if (count > afFieldCount)
        throw EDatabaseError(
            QStringLiteral("The board has %1 fields, not %2").arg(count).arg(afFieldCount));
    auto set = board.CreateAboStruct();
    for (source.First(); !source.Eof(); source.Next()) {
        set->Append();
        for (int field = 0; field < count; ++field) {
            const TField *from = source.Fields()[field];
            // Null is carried over by leaving the new field unset, not by writing a 0 or an empty
            // string.
            if (from->IsNull())
                continue;
            TField *to = set->Fields()[field];
            if (IsTextField(field))
                to->SetAsString(from->AsString().left(kAboTextSize));
            else
                to->SetAsInteger(from->AsInteger());
        }
        set->Post();
    }
    return set;
}

// Reads null as 0, so a flag that FillRecords left out comes back as off.
int FieldInt(const TDataSet &set, int field)
{
    const TField *f = set.Fields()[field];
    return f->IsNull() ? 0 : f->AsInteger();
}

QString FieldText(const TDataSet &set, int field)
{
    return set.Fields()[field]->AsString().trimmed();
}

} // namespace

// The handlers hold a guarded pointer to the board, not a plain one, because a tile belongs to the
// form and may outlive the board. A click after that finds the pointer null and does nothing.
void TABO_Obj::ConnectTile(TKvxGraph *tile)
{
    tile->SetABOObj(this);
    QPointer<TABO_Obj> self(this);
    tile->OnClick = [self](QObject *sender) {
        if (self)
            self->OnClickItem(sender);
    };
    tile->OnSetAction = [self](QObject *sender) {
        if (self)
            self->DoOnSetAction(sender);
    };
}

bool TABO_Obj::BuildTiles(TMemTable &set, bool AllIcons, QPoint &overflow)
{
    TForm *owner = FOwner;
    if (!owner)
        return false;
    // Rows are read in stacking order, lowest first. The second loop brings tiles to the front in
    // the same order, so the highest IndexLocal ends on top.
    set.SetIndexFieldNames(AboFieldName(afIndexLocal));
    const double factor = Factor();
    // Pasted tiles are shifted by 10 pixels each way so that they do not cover their originals.
    // The shift is added after scaling and is the same at every screen resolution.
    const QPoint offset = AllIcons ? QPoint(0, 0) : QPoint(10, 10);
    auto *wnd = qobject_cast<TKvxMainWnd *>(owner);
    // The new tiles stay apart from the board until every row has been read.
    std::vector<std::unique_ptr<TKvxGraph>> built;
    // A full load counts from 0, while a paste goes on from the numbers already in use on the
    // board. Both counters are written back to the board only after the last row has been read.
    int maxIndex = AllIcons ? 0 : MaxActionIndex;
    int minIndex = AllIcons ? 0 : MinActionIndex;
    for (set.First(); !set.Eof(); set.Next()) {
        auto tile = std::make_unique<TKvxGraph>(owner);
        ConnectTile(tile.get());
        const int left = Scaled(FieldInt(set, afLeft), factor, -kMaxCoordinate) + offset.x();
        const int top = Scaled(FieldInt(set, afTop), factor, -kMaxCoordinate) + offset.y();
        const int width = Scaled(FieldInt(set, afWidth), factor, 0);
        const int height = Scaled(FieldInt(set, afHeight), factor, 0);
        tile->SetBounds(left, top, width, height);
        // Records by how much the tiles reach past the right limit, less 5 pixels. A tile at 1900
        // with width 200 against a limit of 1920 gives 175. An overhang of 5 pixels or less gives
        // no shift, and the largest value over the rows counts.
        if (left + width > FLimits.width())
            overflow.rx() = std::max(overflow.x(), left + width - FLimits.width() - 5);
        if (top + height > FLimits.height())
            overflow.ry() = std::max(overflow.y(), top + height - FLimits.height() - 5);
        tile->SetEnabledColor(FieldInt(set, afColor));
        const int shape = FieldInt(set, afShape);
        // The stored number is checked before it becomes a TGrShape; a value outside the known
        // range falls back to a rectangle.
        tile->SetShape(shape >= tsRectangle && shape <= tsLinkVE ? TGrShape(shape) : tsRectangle);
        tile->SetEnabledFontColor(FieldInt(set, afFontColor));
        tile->SetStare(stEnabled);
        QString fontName = FieldText(set, afFontName);
        if (fontName == QLatin1String("MS Sans Serif"))
            fontName = QStringLiteral("Tahoma");
        if (!fontName.isEmpty())
            tile->Font()->SetName(fontName);
        // Four style bits are used and the rest are dropped, both here and on saving.
        tile->Font()->SetStyle(TFontStyles::fromInt(FieldInt(set, afFontStyle) & 0xF));
        // A missing size is read as 0 and raised to 1.
        tile->Font()->SetSize(std::clamp(FieldInt(set, afFontSize), 1, kMaxFontSize));
        tile->Font()->SetColor(FieldInt(set, afFontColor));
        tile->is3D = FieldInt(set, afIs3D) == 1;
        tile->FIsShadow = FieldInt(set, afTxtShadow) == 1;
        tile->FIsTxtBottom = FieldInt(set, afIsTxtBottom) == 1;
        tile->FIsTxtTop = FieldInt(set, afIsTxtTop) == 1;
        tile->SetText(FieldText(set, afText));
        tile->SetCommand(FieldText(set, afCommand));
        const QString actionName = FieldText(set, afActionName);
        if (!actionName.isEmpty()) {
            int tag = 0;
            TAction *action = GetActionByText(tag, actionName);
            // GetActionByText leaves the tag at 0 when actions are found by name, so it is only
            // with ActionByTag that a tile gets a number here.
            tile->SetTag(wnd ? tag : 0);
            if (action)
                tile->SetAction(action);
        }
        // Limiting the index to one billion either way leaves room below the int maximum for the
        // increments made by pasting and by AddTileAt.
        const int index = std::clamp(FieldInt(set, afIndexLocal), -kMaxIndex, kMaxIndex);
        if (AllIcons) {
            tile->SetAllowResize(false);
            tile->IndexLocal = index;
            maxIndex = std::max(maxIndex, index);
            minIndex = std::min(minIndex, index);
        } else {
            // When pasting, the stored index only decides the order. With MaxActionIndex at 7,
            // rows stored as 2 and 5 become 8 and 9, above the tiles already there.
            tile->IndexLocal = ++maxIndex;
        }
        built.push_back(std::move(tile));
    }
    // The old tiles go only now, after the new ones have been built, so an error while reading a
    // row leaves the previous board standing.
    if (AllIcons) {
        ClearIcons();
    } else {
        ToateSelectate = true;
        Selecteazatoate(nullptr);
    }
    MaxActionIndex = maxIndex;
    MinActionIndex = minIndex;
    for (std::unique_ptr<TKvxGraph> &owned : built) {
        // Ownership passes from the unique_ptr to the form and the board; from here on ClearIcons,
        // RemoveTile or the destructor deletes the tile.
        TKvxGraph *tile = owned.release();
        tile->SetParent(owner);
        if (!AllIcons) {
            tile->SetSelectat(true);
            tile->SetAllowResize(true);
        }
        IconsColl.emplace_back(tile);
        SetLastIcon(tile);
        tile->BringToFront();
        tile->Invalidate();
    }
    // An empty set counts as not loaded, which lets LoadIcons go on to the local file when the
    // database has no rows for this user and module.
    return !IconsColl.empty() && !set.IsEmpty();
}

bool TABO_Obj::LoadFromDatabase(bool AllIcons, QPoint &overflow)
{
    TKvxDBStoredProc proc(nullptr);
    proc.SetSqlConnection(KvxMent32Global::g_CurrentConnection.data());
    proc.SetProcName(QStringLiteral("VUREVERO.PKG_USERFIRME.GET_ABO_USER"));
    // The user and the module are the call's two arguments: positions 1 and 2 behind the
    // function's value where the server describes one, 0 and 1 where a set-returning function
    // has none (PostgreSQL).
    const int first = proc.Params().Count() - 2;
    // Three described parameters give 1, two give 0. Fewer than two leave no place for both
    // arguments, and the call is refused before it reaches the server.
    if (first < 0)
        throw EDatabaseError(QStringLiteral("GET_ABO_USER takes a user and a module"));
    proc.Params()[first].SetAsBcd(TBcd::FromInt(KvxDBTables::g_CurrentUserID));
    proc.Params()[first + 1].SetAsBcd(TBcd::FromInt(ModuleNumber()));
    proc.Open();
    // The server's rows are matched by column position, so the names it gives its columns do not
    // matter but their order does.
    auto set = CopyByPosition(*this, proc);
    return BuildTiles(*set, AllIcons, overflow);
}

bool TABO_Obj::LoadFromFile(const QString &IName, bool AllIcons, QPoint &overflow)
{
    // A board without a file is an ordinary case and returns false without raising, so nothing is
    // traced for it.
    if (IName == QLatin1String("?") || !QFileInfo::exists(IName))
        return false;
    TMemTable loaded(nullptr);
    loaded.LoadFromFile(IName);
    if (HasBoardLayout(loaded))
        return BuildTiles(loaded, AllIcons, overflow);
    auto set = CopyByPosition(*this, loaded);
    return BuildTiles(*set, AllIcons, overflow);
}

bool TABO_Obj::LoadIcons(TABOType Tip, const QString &IName, bool AllIcons)
{
    // The screen size is the limit unless the main form is a TKvxMainWnd; then the area for its
    // child windows replaces it. BuildTiles measures the overhang against this.
    FLimits = QRect(0, 0, Screen->Width(), Screen->Height());
    QPoint overflow(0, 0);
    // With the level at 0 or above, this call takes its locking branch. The selection is dropped
    // and the inspector closed before the tiles it may be showing are replaced.
    if (FEditLevel >= 0)
        EditLevelDEXECUTE(nullptr);
    if (auto *main = qobject_cast<TKvxMainWnd *>(Application->MainForm())) {
        const QRect area = main->ChildrenRect();
        FLimits = QRect(0, 0, RectRight(area), RectBottom(area));
    }
    // Runs one source and turns an exception into a traced "not loaded", so that a failing
    // database leads on to the file and not out of LoadIcons. The recount is reached only after an
    // exception, where the stored selection count may no longer match the tiles.
    const auto attempt = [&](const std::function<bool()> &load) {
        try {
            return load();
        } catch (const Exception &error) {
            TraceMessage(QStringLiteral("ActiveBoard: "), error.Message());
        } catch (const std::exception &error) {
            TraceMessage(QStringLiteral("ActiveBoard: "), QString::fromLocal8Bit(error.what()));
        }
        RecountSelected();
        return false;
    };
    bool loaded = false;
    if (Tip == aboOracle && KvxMent32Global::g_CurrentConnection)
        loaded = attempt([&] { return LoadFromDatabase(AllIcons, overflow); });
    // The file serves as the first source for aboLocal, and as the fallback for aboOracle when
    // there is no connection, the call fails or no rows come back.
    if (!loaded)
        loaded = attempt([&] { return LoadFromFile(IName, AllIcons, overflow); });
    if (!loaded)
        return false;
    // Every tile moves by the same amount, so the arrangement stays as it was. After a paste this
    // includes the tiles that were already on the board.
    for (TKvxGraph *tile : Icons()) {
        if (overflow.x() > 0)
            tile->SetLeft(tile->Left() - overflow.x());
        if (overflow.y() > 0)
            tile->SetTop(tile->Top() - overflow.y());
    }
    // A full load matches its source and starts with no changes, whereas a paste counts as one
    // change still to be saved.
    Changes = AllIcons ? 0 : 1;
    return true;
}

// Forgets the current tile as well, and the recount brings the selection count, and with it an
// open inspector, down to 0.
void TABO_Obj::ClearIcons()
{
    for (const QPointer<TKvxGraph> &tile : IconsColl)
        delete tile.data();
    IconsColl.clear();
    FLastIcon = nullptr;
    RecountSelected();
}

void TABO_Obj::LoadFile(const QString &aName)
{
    SetCfgName(aName);
    // The inspector is destroyed before the load because the load deletes the tile it was last
    // given.
    delete FrmActiveBrd.data();
    LoadIcons(aboLocal, aName, true);
    Changes = 0;
    // Stores the path under the owner's name, where the constructor reads it the next time the
    // form is created.
    WriteDesignIni(aName);
}

void TABO_Obj::LoadActiveBoardExecute(QObject *)
{
    // The current file is offered as the starting name, and the dialog puts the chosen one into
    // the same variable.
    QString fileName = FCfgName;
    if (WinOpenDlg::OpenFileDlg(QStringLiteral("KXQ ActiveBoard |*.ABO"), fileName))
        LoadFile(fileName);
}

void TABO_Obj::SaveActiveBoardExecute(QObject *)
{
    QString fileName = FCfgName;
    if (!WinOpenDlg::SaveFileDlg(QStringLiteral("KXQ ActiveBoard |*.ABO"), fileName))
        return;
    // The ini entry changes only after a successful save, so it is not pointed at a file that was
    // not written.
    if (SaveIcons(aboLocal, fileName, true)) {
        Changes = 0;
        WriteDesignIni(fileName);
    }
}

void TABO_Obj::SaveCurrentPlan(QObject *)
{
    if (FEditLevel < 0)
        return;
    if (SaveIcons(aboLocal, FCfgName, true))
        WriteDesignIni(FCfgName);
}

void TABO_Obj::ShowCollExecute(QObject *)
{
    if (FEditLevel < 0)
        return;
    // The collection editor works on a file, not on the live tiles. The board is written out first
    // and read back only when the editor closes with mrOk; any other result leaves the tiles as
    // they are.
    SaveIcons(aboLocal, LocalName, true);
    if (TKvxABOEditFrm::Execute(this, LocalName) == mrOk)
        LoadIcons(aboLocal, LocalName, true);
}

void TABO_Obj::CopyIcons()
{
    // Writes just the selected tiles. With nothing selected the earlier copy is kept, since
    // SaveIcons would delete the file for an empty set.
    if (FEditLevel >= 0 && FSelectedCount > 0)
        SaveIcons(aboLocal, LocalName, false);
}

void TABO_Obj::PasteIcons()
{
    if (FEditLevel < 0)
        return;
    // With nothing selected, the command makes a new tile at the mouse pointer instead of reading
    // the copied ones.
    if (FSelectedCount > 0)
        LoadIcons(aboLocal, LocalName, false);
    else
        ADDNODEXECUTE(nullptr);
}

// --- Saving ------------------------------------------------------------------------------------

void TABO_Obj::FillRecords(TMemTable &set, bool AllIcons)
{
    const double factor = Factor();
    // The inverse of Scaled, so that a board saved on one screen fits another. At a factor of
    // 1.25, 101 pixels give 80.8 and are stored as 81, which loads as 101 again.
    const auto unscaled = [factor](int value) {
        return static_cast<int>(std::nearbyint(value / factor));
    };
    for (TKvxGraph *tile : Icons()) {
        if (!AllIcons && !tile->Selectat())
            continue;
        set.Append();
        const auto put = [&](int field, const QVariant &value) {
            set.Fields()[field]->SetValue(value);
        };
        // Stores the tile's number or the action's name, matching how GetActionByText reads the
        // field back. A tile without an action leaves it null and gets none on loading.
        if (TAction *action = tile->Action())
            put(afActionName, ActionByTag ? QString::number(tile->Tag()) : action->Name());
        put(afText, tile->Text().left(kAboTextSize));
        put(afCommand, tile->Command().left(kAboTextSize));
        put(afColor, tile->EnabledColor());
        put(afLeft, unscaled(tile->Left()));
        put(afTop, unscaled(tile->Top()));
        put(afWidth, unscaled(tile->Width()));
        put(afHeight, unscaled(tile->Height()));
        // The replacement is made on the live font too, so the tile on screen and its stored
        // record name the same font.
        if (tile->Font()->Name() == QLatin1String("MS Sans Serif"))
            tile->Font()->SetName(QStringLiteral("Tahoma"));
        put(afFontName, tile->Font()->Name().left(kAboTextSize));
        put(afFontStyle, static_cast<int>(tile->Font()->Style().toInt() & 0xF));
        put(afFontSize, tile->Font()->Size());
        put(afFontColor, tile->Font()->Color());
        put(afShape, static_cast<int>(tile->Shape()));
        put(afIndexLocal, tile->IndexLocal);
        // The four flags are written only when set. An absent one stays null and is read as off.
        if (tile->is3D)
            put(afIs3D, 1);
        if (tile->FIsShadow)
            put(afTxtShadow, 1);
        if (tile->FIsTxtBottom)
            put(afIsTxtBottom, 1);
        if (tile->FIsTxtTop)
            put(afIsTxtTop, 1);
        set.Post();
    }
}

void TABO_Obj::SaveToDatabase(TMemTable &set)
{
    TKvxSQLConnection *connection = KvxMent32Global::g_CurrentConnection;
    if (!connection)
        throw EDatabaseError(QStringLiteral("ActiveBoard: no connection to save to"));
    const int module = ModuleNumber();
    TKvxDBSQLTable table(nullptr);
    table.SetConnection(connection);
    // A saved board belongs to the user's group and the module, so saving replaces it for the
    // whole group. Both inserted values are numbers.
    table.SQL()->SetText(
        QStringLiteral("SELECT * FROM VUREVERO.ActiveBoard WHERE CodGrup = %1 AND Modul = %2")
            .arg(KvxDBTables::g_CurrentUserGroup)
            .arg(module));
    // The group's old rows go and the new ones come in one transaction: any failure rolls it
    // back and leaves the old board on the server.
    connection->StartTransaction();
    try {
        // Deletions and insertions are collected on the client and go to the server together in
        // ApplyUpdates.
        table.SetCachedUpdates(true);
        table.Open();
        // Each deletion shrinks the set, so the loop ends once the group's old rows are gone.
        while (!table.IsEmpty())
            table.Delete();
        for (set.First(); !set.Eof(); set.Next()) {
            table.Append();
            table.FieldByName(QStringLiteral("CodGrup"))
                ->SetAsInteger(KvxDBTables::g_CurrentUserGroup);
            table.FieldByName(QStringLiteral("Modul"))->SetAsInteger(module);
            for (int field = 0; field < afFieldCount; ++field) {
                const TField *from = set.Fields()[field];
                // Null fields are skipped, which leaves the new row's column unset.
                if (!from->IsNull())
                    table.FieldByName(AboFieldName(field))->SetValue(from->Value());
            }
            table.Post();
        }
        // A limit of 0 tolerates no failing row. The returned count is turned into an exception so
        // that a partial save reaches the rollback below and is not committed.
        if (const int failed = table.ApplyUpdates(0); failed > 0)
            throw EDatabaseError(
                QStringLiteral("ActiveBoard: %1 rows could not be saved").arg(failed));
        connection->Commit();
    } catch (...) {
        connection->Rollback();
        throw;
    }
}

bool TABO_Obj::SaveIcons(TABOType Tip, const QString &IName, bool AllIcons)
{
    // The folder must exist for a database save as well, because that save also writes the local
    // file further down.
    if (IName.isEmpty() || IName == QLatin1String("?") || !QFileInfo(IName).dir().exists())
        return false;
    if (Tip == aboOracle && !WinOpenDlg::ConfirmMessage(kExportQuestion))
        return false;
    auto set = CreateAboStruct();
    FillRecords(*set, AllIcons);
    // The database comes first: if it raises, the local file is left untouched and Changes keeps
    // its count.
    if (Tip == aboOracle)
        SaveToDatabase(*set);
    // An empty board is stored as the absence of its file. LoadFromFile then finds nothing to
    // read, and a stale file cannot bring the old tiles back.
    if (set->IsEmpty()) {
        if (QFileInfo::exists(IName) && !QFile::remove(IName))
            throw EFileError(QStringLiteral("Cannot delete \"%1\"").arg(IName));
    } else {
        set->SaveToFile(IName);
    }
    Changes = 0;
    return true;
}

// --- Editing -----------------------------------------------------------------------------------

TKvxGraph *TABO_Obj::AddTileAt(const QPoint &p)
{
    TForm *owner = FOwner;
    if (!owner)
        return nullptr;
    // A new tile takes over the board's last used colour, shape, font and 3D setting, so tiles
    // added in a row look alike.
    auto *tile = new TKvxGraph(owner);
    ConnectTile(tile);
    tile->SetParent(owner);
    tile->FIsShadow = TxtShadow;
    tile->SetEnabledColor(LastColor);
    tile->SetColor(LastColor);
    tile->is3D = LastIS3D;
    tile->SetShape(LastShape);
    tile->SetAllowResize(true);
    if (!LastFont) {
        LastFont = std::make_unique<TFont>();
        LastFont->Assign(tile->Font());
    }
    tile->Font()->Assign(LastFont.get());
    tile->SetEnabledFontColor(LastFont->Color());
    tile->FontChangedByBoard();
    // Snaps the corner to a grid of 10 pixels: a click at 47, 83 places the tile at 40, 80.
    tile->SetBounds((p.x() / 10) * 10, (p.y() / 10) * 10, Width, Height);
    // The next number above the highest in use, so that after saving and loading the tile lies on
    // top of the earlier ones.
    tile->IndexLocal = ++MaxActionIndex;
    tile->Invalidate();
    ++Changes;
    IconsColl.emplace_back(tile);
    SetLastIcon(tile);
    if (InspectorVisible())
        ShowTileInInspector(tile);
    return tile;
}

void TABO_Obj::ADDNODEXECUTE(QObject *)
{
    if (FEditLevel < 0 || !FOwner)
        return;
    // The mouse position is in screen coordinates, while tiles are placed relative to the form.
    AddTileAt(FOwner->ScreenToClient(QCursor::pos()));
}

void TABO_Obj::RemoveTile(TKvxGraph *tile)
{
    // The entry is taken out before the tile is destroyed, so no null entry stays behind in the
    // list.
    IconsColl.erase(std::remove(IconsColl.begin(), IconsColl.end(), tile), IconsColl.end());
    delete tile;
}

void TABO_Obj::DelNodExecute(QObject *)
{
    if (FEditLevel < 0)
        return;
    // A selection takes precedence; without one the current tile is deleted. In both branches the
    // inspector closes first, since it may be showing a tile about to go.
    if (FSelectedCount > 0) {
        if (FrmActiveBrd)
            FrmActiveBrd->Close();
        for (TKvxGraph *tile : Icons())
            if (tile->Selectat())
                RemoveTile(tile);
    } else {
        TKvxGraph *current = FLastIcon;
        if (!current)
            return;
        if (FrmActiveBrd)
            FrmActiveBrd->Close();
        RemoveTile(current);
    }
    FLastIcon = nullptr;
    RecountSelected();
    ++Changes;
}

void TABO_Obj::EditLevelDEXECUTE(QObject *)
{
    // Switches between locked (-1) and editing (0). The caption names what the next click will do,
    // not the present state.
    if (FEditLevel < 0) {
        SetEditLevel(0);
        if (EditItem)
            EditItem->SetCaption(QStringLiteral("Blocare ActiveBoard"));
    } else {
        SetEditLevel(-1);
        if (EditItem)
            EditItem->SetCaption(QStringLiteral("Editare ActiveBoard"));
        if (FrmActiveBrd)
            FrmActiveBrd->Close();
    }
    ShowEditItems();
}

void TABO_Obj::Selecteazatoate(QObject *)
{
    if (FEditLevel < 0)
        return;
    const bool before = ToateSelectate;
    ToateSelectate = !ToateSelectate;
    if (SelectItem)
        SelectItem->SetCaption(before ? QStringLiteral("Selecteaza toate obiectele")
                                      : QStringLiteral("Deselecteaza toate obiectele"));
    const auto tiles = Icons();
    // Walking backwards makes the first tile in the list the last one visited, and so the current
    // one when the loop ends.
    for (auto it = tiles.rbegin(); it != tiles.rend(); ++it) {
        SetLastIcon(*it);
        (*it)->SetSelectat(ToateSelectate);
    }
}

void TABO_Obj::SelectItems(int aL, int aT, int aW, int aH)
{
    // A negative extent reaches left of or above (aL, aT).
    const QRect area(std::min(aL, aL + aW), std::min(aT, aT + aH), std::abs(aW), std::abs(aH));
    for (TKvxGraph *tile : Icons()) {
        const QRect b = tile->BoundsRect();
        // A tile must lie wholly inside the area, edges included. A drag from 200 with width -50
        // covers 150 to 200 and can take a tile from 160 to 190, but not one from 140 to 190. An
        // area without width or height deselects every tile.
        tile->SetSelectat(aW != 0 && aH != 0 && b.left() >= area.left() && b.top() >= area.top() &&
                          RectRight(b) <= RectRight(area) && RectBottom(b) <= RectBottom(area));
    }
}

void TABO_Obj::ModifyValue(TValueMode What, int Value)
{
    std::vector<TKvxGraph *> targets;
    for (TKvxGraph *tile : Icons())
        if (tile->Selectat())
            targets.push_back(tile);
    // Without a selection the change applies to the current tile alone. Value is a step added to
    // the present measure, not a new absolute one.
    if (targets.empty() && FLastIcon)
        targets.push_back(FLastIcon);
    for (TKvxGraph *tile : targets) {
        switch (What) {
        case tvTop:
            tile->SetTop(tile->Top() + Value);
            break;
        case tvLeft:
            tile->SetLeft(tile->Left() + Value);
            break;
        case tvHeight:
            tile->SetHeight(tile->Height() + Value);
            break;
        case tvWidth:
            tile->SetWidth(tile->Width() + Value);
            break;
        }
    }
}

bool TABO_Obj::ReflectDims(int Dx, int Dy, int Dw, int Dh)
{
    std::vector<TKvxGraph *> selected;
    for (TKvxGraph *tile : Icons())
        if (tile->Selectat())
            selected.push_back(tile);
    // Computes the stepped bounds without touching the tile. Both loops use it, and since nothing
    // moves during the first, the second applies exactly the bounds that were checked.
    const auto moved = [&](TKvxGraph *tile) {
        const QRect b = tile->BoundsRect();
        return QRect(b.left() + Dx, b.top() + Dy, b.width() + Dw, b.height() + Dh);
    };
    // One tile that cannot take the step holds the whole group where it is.
    for (TKvxGraph *tile : selected) {
        const TWinControl *parent = tile->Parent();
        if (!parent || !AboBoundsFit(moved(tile), QSize(parent->Width(), parent->Height())))
            return false;
    }
    for (TKvxGraph *tile : selected) {
        // The flag stays on after the move; ResetResize clears it on the selected tiles and
        // repaints them.
        tile->inResize = true;
        tile->SetBoundsRect(moved(tile));
    }
    return true;
}

void TABO_Obj::ResetResize()
{
    for (TKvxGraph *tile : Icons()) {
        if (tile->Selectat()) {
            tile->inResize = false;
            tile->Invalidate();
        }
    }
}

// --- Actions -----------------------------------------------------------------------------------

TAction *TABO_Obj::GetActionByText(int &aTag, const QString &aName)
{
    auto *wnd = qobject_cast<TKvxMainWnd *>(FOwner.data());
    // Here aTag keeps the caller's value, which is why the callers set it to 0 beforehand.
    if (!wnd)
        return nullptr;
    aTag = 0;
    if (ActionByTag) {
        // An empty name, "?" and text that is not a number all end up as tag 0, so the window is
        // still asked for an action in these cases.
        const QString name =
            aName.isEmpty() || aName == QLatin1String("?") ? QStringLiteral("0") : aName;
        bool ok = false;
        const int tag = name.trimmed().toInt(&ok);
        aTag = ok ? tag : 0;
        return wnd->GetActionByTag(aTag);
    }
    return wnd->GetActionByName(aName);
}

void TABO_Obj::ReloadActions()
{
    auto *wnd = qobject_cast<TKvxMainWnd *>(FOwner.data());
    if (!wnd)
        return;
    for (TKvxGraph *tile : Icons()) {
        // Picks tiles that carry a number but got the window's NullAction when they were last
        // resolved, and looks their action up again. Tiles with another action are left alone.
        if (tile->Tag() > 0 && tile->Action() == wnd->NullAction.data()) {
            int tag = 0;
            TAction *action = GetActionByText(tag, QString::number(tile->Tag()));
            tile->SetTag(tag);
            tile->SetAction(action);
        }
    }
}

void TABO_Obj::OnClickItem(QObject *Sender)
{
    // With the inspector open a click means "show this tile", so its action or command is not run.
    if (InspectorVisible()) {
        ShowTileInInspector(FLastIcon);
        return;
    }
    if (g_AppClosing)
        return;
    auto *tile = qobject_cast<TKvxGraph *>(Sender);
    if (!tile)
        return;
    TAction *action = tile->Action();
    // A tile without an action opens the document named by its command, if it has one. FEnabled
    // does not hold this back; it is checked only for actions.
    if (!action) {
        if (!tile->Command().isEmpty())
            OpenDocumentByKind(FOwner, QString(), tile->Command(), nullptr, QString(), 1);
        return;
    }
    if (!FEnabled)
        return;
    QPointer<TAction> run(action);
    const qint64 savedTag = action->Tag();
    // The action found by number learns through its own tag which entry was clicked, so the tile's
    // number is lent to it for the run. The lookup is repeated because the window may now answer
    // with a different action; the saved tag still goes back to the one that was changed.
    if (ActionByTag) {
        action->SetTag(tile->Tag());
        if (auto *wnd = qobject_cast<TKvxMainWnd *>(FOwner.data())) {
            run = wnd->GetActionByTag(static_cast<int>(tile->Tag()));
            tile->SetAction(run);
        }
    }
    // The action's own tag comes back also when it raises.
    try {
        if (run)
            run->Execute();
    } catch (...) {
        action->SetTag(savedTag);
        throw;
    }
    action->SetTag(savedTag);
}

// Text of one of the ten plan slots, numbered 0 to 9: the number when actions go by tag and the
// slot is filled, the stored name otherwise. "?" stands for no options, an index out of range or
// an empty name.
QString TABO_Obj::Optiune(int i) const
{
    if (!g_UserOptions || i < 0 || i > 9)
        return QStringLiteral("?");
    const TKvxUserOptions::TActionSlot &slot = g_UserOptions->ActionPlan[static_cast<size_t>(i)];
    QString text = slot.ActionName;
    if (ActionByTag && !EmptySlot(slot.Tag))
        text = QString::number(slot.Tag);
    return text.isEmpty() ? QStringLiteral("?") : text;
}

void TABO_Obj::PopupActionPlanPopup(QObject *)
{
    // The menu is rebuilt each time it opens, so it follows the present state of the user's action
    // plan.
    Popup->Items()->Clear();
    if (!g_UserOptions)
        return;
    const auto add = [this](const QString &caption, qint64 tag) {
        auto *item = new TMenuItem(Popup.get());
        item->SetCaption(caption);
        item->SetTag(tag);
        item->OnClick = [this](QObject *sender) { SetActionToPlan(sender); };
        Popup->Items()->Add(item);
    };
    // The tag -1 marks the "undefined" entry, which SetActionToPlan takes as the order to clear
    // the tile.
    add(QStringLiteral("...nedefinit..."), -1);
    auto *wnd = qobject_cast<TKvxMainWnd *>(FOwner.data());
    for (int i = 0; i < 10; ++i) {
        const TKvxUserOptions::TActionSlot &slot =
            g_UserOptions->ActionPlan[static_cast<size_t>(i)];
        if (EmptySlot(slot.Tag))
            continue;
        if (ActionByTag) {
            if (!wnd)
                continue;
            TAction *action = wnd->GetActionByTag(slot.Tag);
            // A number the window resolves to its NullAction has nothing to run and is not
            // offered.
            if (action == wnd->NullAction.data())
                continue;
            // Numbers from 0 up are named by the window's list names, negative ones by the
            // action's own caption. An entry left without a caption is not added.
            const QString caption = slot.Tag >= 0 ? wnd->GetListNameByTag(slot.Tag)
                                                  : (action ? action->Caption() : QString());
            if (!caption.isEmpty())
                add(caption, slot.Tag);
        } else if (const QString caption = Optiune(i); caption != QLatin1String("?")) {
            add(caption, slot.Tag);
        }
    }
}

void TABO_Obj::SetActionToPlan(QObject *Sender)
{
    TKvxGraph *tile = FLastIcon;
    auto *item = qobject_cast<TMenuItem *>(Sender);
    if (!tile || !item)
        return;
    // Counted before the tile is changed, for clearing as well as for assigning.
    tile->IncABOObjChanges();
    if (item->Tag() == -1) {
        tile->SetAction(nullptr);
        tile->SetText(QString());
        tile->SetCommand(QString());
        return;
    }
    int tag = 0;
    // In name mode the caption is the action's name. The & that menus use to mark a shortcut
    // letter is removed first, or the lookup by name would miss.
    const QString name =
        ActionByTag ? QString::number(item->Tag()) : QString(item->Caption()).remove(u'&');
    TAction *action = GetActionByText(tag, name);
    tile->SetTag(qobject_cast<TKvxMainWnd *>(FOwner.data()) ? tag : 0);
    tile->SetAction(action);
    tile->Invalidate();
}

void TABO_Obj::DoOnSetAction(QObject *Sender)
{
    // Opens the plan menu at the tile that asked. The chosen entry goes to FLastIcon, so the tile
    // has to be the current one by the time the choice is made.
    if (auto *control = qobject_cast<TControl *>(Sender))
        ShowMenuAtControl(control, Popup.get());
}
