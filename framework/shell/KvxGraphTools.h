#pragma once
// The action board: coloured tiles on the client area of a form (normally the main window),
// each running one of the window's actions or opening a document or program. TABO_Obj is the
// board (its tiles, the defaults for new ones, its editing commands in the owner's design
// menu, loading and saving in a local file or per user group in the database, the action plan
// menu); TKvxGraph is one tile; TKvxResizeCursor the rubber band with which the main window
// selects tiles. Formats and names: docs/formats/action-board.md.

#include "platform/rtl/Alignment.h"
#include "platform/toolkit/ActnList.h"
#include "platform/toolkit/Controls.h"
#include "platform/toolkit/Forms.h"
#include "platform/toolkit/Graphics.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <array>
#include <functional>
#include <memory>
#include <vector>

class TBitmap;
class TDataSet;
class TMemTable;
class TMenuItem;
class TPopupMenu;
class TABO_Obj;
class TFrmActiveBrd;

namespace KvxGraphToolsTypes {
Q_NAMESPACE
// The source of a load or the target of a save.
enum TABOType { aboLocal, aboOracle };
Q_ENUM_NS(TABOType)
// The coordinate ModifyValue changes.
enum TValueMode { tvTop, tvLeft, tvHeight, tvWidth };
Q_ENUM_NS(TValueMode)
// A tile's shape; the ordinal is what board files store.
enum TGrShape {
    tsRectangle,
    tsRoundRect,
    tsCircular,
    tsLineNS,
    tsLineVE,
    tsLineNVSE,
    tsLineSVNE,
    tsFrame,
    tsLinkNS,
    tsLinkSN,
    tsLinkEV,
    tsLinkVE
};
Q_ENUM_NS(TGrShape)
// The mouse zone of a tile: what a drag does.
enum TResizeMode {
    trsNone,
    trsMove,
    trsBottom,
    trsRightBottom,
    trsRight,
    tsrRightTop,
    trsTop,
    trsLeftTop,
    trsLeft,
    trsLeftBottom
};
Q_ENUM_NS(TResizeMode)
enum TStareKXG { stEnabled, stDisabled, stSelected };
Q_ENUM_NS(TStareKXG)
} // namespace KvxGraphToolsTypes

using KvxGraphToolsTypes::TABOType;
using enum KvxGraphToolsTypes::TABOType;
using KvxGraphToolsTypes::TValueMode;
using enum KvxGraphToolsTypes::TValueMode;
using KvxGraphToolsTypes::TGrShape;
using enum KvxGraphToolsTypes::TGrShape;
using KvxGraphToolsTypes::TResizeMode;
using enum KvxGraphToolsTypes::TResizeMode;
using KvxGraphToolsTypes::TStareKXG;
using enum KvxGraphToolsTypes::TStareKXG;

// The event with which a tile asks its board for an action.
using TOnSetAction = std::function<void(QObject *sender)>;

// The board record's fields, in their stored order.
enum TAboField {
    afIndexLocal,
    afActionName,
    afText,
    afCommand,
    afLeft,
    afColor,
    afTop,
    afWidth,
    afHeight,
    afFontName,
    afFontStyle,
    afFontSize,
    afFontColor,
    afIs3D,
    afShape,
    afTxtShadow,
    afIsTxtBottom,
    afIsTxtTop,
    afFieldCount
};
// Text fields of the record are this long.
constexpr int kAboTextSize = 150;
// The name of field `field` of the board record.
QString AboFieldName(int field);

// The new bounds of a drag step in `zone` (left, top, width, height), from the tile's bounds,
// the mouse point p and the last accepted point old, all in the parent's coordinates.
QRect AboDragBounds(TResizeMode zone, const QRect &bounds, const QPoint &p, const QPoint &old);
// Whether a tile may take those bounds: above 20 × 20 and wholly inside the parent's
// rectangle (0, 0, parent width, parent height).
bool AboBoundsFit(const QRect &bounds, const QSize &parent);
// The zone of a point in the parent's coordinates over a tile with those bounds.
TResizeMode AboZoneAt(const QRect &bounds, const QPoint &p);

class TKvxGraph : public TGraphicControl
{
    Q_OBJECT
    Q_PROPERTY(bool Down READ Down WRITE SetDown)
    Q_PROPERTY(bool InvisibleFrame READ InvisibleFrame WRITE SetInvisibleFrame)
    Q_PROPERTY(AlignmentTypes::TAlignment TextAlign MEMBER FTextAlign)
    Q_PROPERTY(bool WordWrap READ WordWrap WRITE SetWordWrap)
    Q_PROPERTY(bool Selectat READ Selectat WRITE SetSelectat)
    Q_PROPERTY(QString Command READ Command WRITE SetCommand)
    Q_PROPERTY(KvxGraphToolsTypes::TGrShape Shape READ Shape WRITE SetShape)
    Q_PROPERTY(int EnabledColor READ EnabledColor WRITE SetEnabledColor)
    Q_PROPERTY(int EnabledFontColor READ EnabledFontColor WRITE SetEnabledFontColor)
    Q_PROPERTY(KvxGraphToolsTypes::TStareKXG Stare READ Stare WRITE SetStare)
    Q_PROPERTY(KvxGraphToolsTypes::TResizeMode ResizeMode READ ResizeMode WRITE SetResizeMode)
    Q_PROPERTY(bool AllowResize READ AllowResize WRITE SetAllowResize)
public:
    Q_INVOKABLE explicit TKvxGraph(TComponent *owner);
    ~TKvxGraph() override;

    TAction *Action() const { return FAction.data(); }
    void SetAction(TAction *value);
    bool Down() const { return FDown; }
    void SetDown(bool value);
    bool InvisibleFrame() const { return FInvisibleFrame; }
    void SetInvisibleFrame(bool value);
    bool WordWrap() const { return FWordWrap; }
    void SetWordWrap(bool value);
    bool Selectat() const { return FSelectat; }
    void SetSelectat(bool value);
    QString Command() const { return FCommand; }
    void SetCommand(const QString &value);
    TABO_Obj *ABOObj() const { return FABOObj.data(); }
    void SetABOObj(TABO_Obj *value) { FABOObj = value; }
    TGrShape Shape() const { return FShape; }
    void SetShape(TGrShape value);
    TColor EnabledColor() const { return FEnabledColor; }
    void SetEnabledColor(TColor value) { FEnabledColor = value; }
    TColor EnabledFontColor() const { return FEnabledFontColor; }
    void SetEnabledFontColor(TColor value) { FEnabledFontColor = value; }
    TStareKXG Stare() const { return FStare; }
    void SetStare(TStareKXG value);
    TResizeMode ResizeMode() const { return FResizeMode; }
    void SetResizeMode(TResizeMode value);
    bool AllowResize() const { return FAllowResize; }
    void SetAllowResize(bool value);
    // The 3D colours derived from the face colour.
    TColor LightColor() const { return FLightColor; }
    TColor DarkColor() const { return FDarkColor; }
    TColor ExtraLightColor() const { return FExtraLightColor; }
    TColor ExtraDarkColor() const { return FExtraDarkColor; }
    TBitmap *Picture() const { return FBMP.get(); }

    // Copies the tile font to the canvas; without word wrap sizes the tile to its caption.
    void FontChangedByBoard();
    // Counts one change of the board.
    virtual void IncABOObjChanges();
    // The tile menu's item `index` (0 to 5), as chosen.
    void TileMenuClick(int index);

    TOnSetAction OnSetAction;
    TNotifyEvent OnFocusReceived;

    bool inResize = false;
    int IndexLocal = 1;
    bool is3D = false;
    bool Moved = false;
    int TipText = 0;
    bool FForceStretch = false;
    QPoint OldPoint;
    double Scara = 1.0;
    bool Activ = false;
    int Level = 0;
    int FShadowSz = 2;
    int FRoundSz = 10;
    bool FIsTxtBottom = false;
    bool FIsTxtTop = false;
    bool FIsShadow = false;
    bool FaraAfisareText = false;
    bool FMouseOver = false;
    bool FDblClick = false;
    TAlignment FTextAlign = taCenter;

protected:
    void Paint() override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseMove(TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseLeave() override;
    void Click() override;
    void DblClick() override;
    void ColorChanged() override;
    // The three nested dotted frames of a drag.
    void PaintDragFrame();

private:
    void PaintShapes();
    void PaintCaption();
    void DragStep(const QPoint &p);

    bool FDown = false;
    bool FInvisibleFrame = false;
    bool FWordWrap = true;
    QString FCommand;
    QPointer<TABO_Obj> FABOObj;
    TGrShape FShape = tsRectangle;
    TColor FEnabledColor = 0;
    TColor FEnabledFontColor = 0;
    TColor FLightColor = 0;
    TColor FDarkColor = 0;
    TColor FExtraLightColor = 0;
    TColor FExtraDarkColor = 0;
    TStareKXG FStare = stEnabled;
    TResizeMode FResizeMode = trsNone;
    bool FAllowResize = false;
    QPointer<TAction> FAction;
    bool FSelectat = false;
    std::unique_ptr<TBitmap> FBMP;
    QPointer<TPopupMenu> FTileMenu;
};

// The main window's rubber band: only the dotted frame, and no board changes.
class TKvxResizeCursor : public TKvxGraph
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TKvxResizeCursor(TComponent *owner);
    void IncABOObjChanges() override {}

protected:
    void Paint() override;
};

class TABO_Obj : public QObject
{
    Q_OBJECT
public:
    // Construction of the board on aOwner (see MyCreate).
    TABO_Obj(TForm *aOwner, TPopupMenu *aDesignMenu, bool WithLoad, bool aABOLocalStored);
    ~TABO_Obj() override;

    // --- Storage ------------------------------------------------------------------------------
    // Loads a board; AllIcons false adds the rows as a paste. Never raises: a failed load
    // leaves the board as it was and is traced. True when tiles were built.
    bool LoadIcons(TABOType Tip, const QString &IName, bool AllIcons);
    // Saves every tile, or the selected ones. Whether it saved (the user may decline the
    // database export); the errors of writing raise.
    bool SaveIcons(TABOType Tip, const QString &IName, bool AllIcons);
    // A new, open, empty board record set (the caller owns it).
    std::unique_ptr<TMemTable> CreateAboStruct() const;
    void ClearIcons();
    void LoadFile(const QString &aName);
    void LoadActiveBoardExecute(QObject *Sender);
    void SaveActiveBoardExecute(QObject *Sender);
    void SaveCurrentPlan(QObject *Sender);
    void ShowCollExecute(QObject *Sender);
    void CopyIcons();
    void PasteIcons();

    // --- Editing ------------------------------------------------------------------------------
    void ADDNODEXECUTE(QObject *Sender);
    // Adds a tile with the board's defaults at a point of the owner's client area.
    TKvxGraph *AddTileAt(const QPoint &p);
    void DelNodExecute(QObject *Sender);
    void EditLevelDEXECUTE(QObject *Sender);
    void Selecteazatoate(QObject *Sender);
    void SelectItems(int aL, int aT, int aW, int aH);
    void ModifyValue(TValueMode What, int Value);
    // Moves and sizes every selected tile, when every one of them can take the deltas.
    bool ReflectDims(int Dx, int Dy, int Dw, int Dh);
    void ResetResize();
    void ReflectState();
    void RunInspector();
    void ConfigurarenoduriActiveBoardselectate(QObject *Sender);

    // --- Actions ------------------------------------------------------------------------------
    void OnClickItem(QObject *Sender);
    virtual TAction *GetActionByText(int &aTag, const QString &aName);
    void ReloadActions();
    void PopupActionPlanPopup(QObject *Sender);
    void SetActionToPlan(QObject *Sender);
    void DoOnSetAction(QObject *Sender);
    QString Optiune(int i) const;

    // --- Properties ---------------------------------------------------------------------------
    int SelectedCount() const { return FSelectedCount; }
    void SetSelectedCount(int value);
    // Counts the selected tiles again.
    void RecountSelected();
    TKvxGraph *LastIcon() const { return FLastIcon.data(); }
    void SetLastIcon(TKvxGraph *value);
    QString CfgName() const { return FCfgName; }
    void SetCfgName(const QString &value);
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool value) { FEnabled = value; }
    int EditLevel() const { return FEditLevel; }
    void SetEditLevel(int value);
    // The tiles, in list order.
    std::vector<TKvxGraph *> Icons() const;
    TForm *Owner() const { return FOwner.data(); }
    // The module number the database keeps the board under.
    int ModuleNumber() const;
    // The "Design.ini" file and the board file's key in it.
    static QString DesignIniFileName();
    QString DesignIniKey() const;
    // The tile inspector: whether it shows, and showing a tile in it.
    bool InspectorVisible() const;
    void ShowTileInInspector(TKvxGraph *tile);

    std::unique_ptr<TPopupMenu> Popup;
    // The inspector, made on first use and owned by the owner form.
    QPointer<TFrmActiveBrd> FrmActiveBrd;
    int MaxActionIndex = 0;
    int MinActionIndex = 0;
    int Width = 250;
    int Height = 60;
    TColor LastColor = 0x94AD65;
    std::unique_ptr<TFont> LastFont;
    bool LastIS3D = true;
    bool TxtShadow = true;
    TGrShape LastShape = tsRoundRect;
    int Changes = 0;
    bool ActionByTag = false;
    bool ToateSelectate = false;
    QPointer<TMenuItem> EditItem;
    QPointer<TMenuItem> SelectItem;
    std::array<QPointer<TMenuItem>, 10> MyMenuItem;
    QString LocalName;
    bool ABOLocalStored = true;
    bool Disabled = false;

private:
    // Builds the tiles of a record set into a new list; false when it has no rows.
    bool BuildTiles(TMemTable &set, bool AllIcons, QPoint &overflow);
    bool LoadFromDatabase(bool AllIcons, QPoint &overflow);
    bool LoadFromFile(const QString &IName, bool AllIcons, QPoint &overflow);
    void FillRecords(TMemTable &set, bool AllIcons);
    void SaveToDatabase(TMemTable &set);
    void WriteDesignIni(const QString &path) const;
    void ConnectTile(TKvxGraph *tile);
    void ShowEditItems();
    void RemoveTile(TKvxGraph *tile);
    double Factor() const;

    std::vector<QPointer<TKvxGraph>> IconsColl;
    QPointer<TForm> FOwner;
    QPointer<TKvxGraph> FLastIcon;
    QString FCfgName;
    bool FEnabled = true;
    int FEditLevel = -1;
    int FSelectedCount = 0;
    QRect FLimits;
};

// The owner renaming of the board's construction: the name a form takes for suite module
// `module`, or empty when it keeps its own.
QString AboOwnerName(int module, const QString &ownerName);
