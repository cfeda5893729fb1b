/*
 * Fills the class registry with the toolkit's controls, components and forms, so that they can be
 * created from their class, and gives the colour and cursor constants a conversion between number
 * and name. Everything runs through RegisterToolkitClasses, the one entry point visible outside;
 * the helpers above it have internal linkage. The cursor names live in one table that serves both
 * directions of the conversion. Code that relies on these registrations has to run after that
 * call.
 */
#include "platform/toolkit/ToolkitClasses.h"

#include "platform/rtl/ClassRegistry.h"
#include "platform/rtl/IdentRegistry.h"
#include "platform/rtl/RtlClasses.h"
#include "platform/toolkit/ActnList.h"
#include "platform/toolkit/ActnMan.h"
#include "platform/toolkit/Buttons.h"
#include "platform/toolkit/Chart.h"
#include "platform/toolkit/ChartForms.h"
#include "platform/toolkit/CheckLst.h"
#include "platform/toolkit/CodeEdit.h"
#include "platform/toolkit/ColorNames.h"
#include "platform/toolkit/ComCtrls.h"
#include "platform/toolkit/DatePicker.h"
#include "platform/toolkit/Dialogs.h"
#include "platform/toolkit/ExtCtrls.h"
#include "platform/toolkit/ExtCtrlsPanels.h"
#include "platform/toolkit/Forms.h"
#include "platform/toolkit/Gauges.h"
#include "platform/toolkit/Grids.h"
#include "platform/toolkit/ImgList.h"
#include "platform/toolkit/Mask.h"
#include "platform/toolkit/Menus.h"
#include "platform/toolkit/MonthCalendar.h"
#include "platform/toolkit/RichEdit.h"
#include "platform/toolkit/ScrollBox.h"
#include "platform/toolkit/StdCtrls.h"
#include "platform/toolkit/StdEdits.h"
#include "platform/toolkit/StdLists.h"
#include "platform/toolkit/TreeView.h"

#include <array>
#include <mutex>

namespace {

// The size is written out and must follow the list: with 23 entries and a size of 22 the array
// does not compile, while a size of 23 with 22 entries would silently add a blank entry at the
// end.
constexpr std::array<TIdentMapEntry, 22> CursorNames = {{
    {crDefault, "crDefault"},     {crNone, "crNone"},           {crArrow, "crArrow"},
    {crCross, "crCross"},         {crIBeam, "crIBeam"},         {crSizeNESW, "crSizeNESW"},
    {crSizeNS, "crSizeNS"},       {crSizeNWSE, "crSizeNWSE"},   {crSizeWE, "crSizeWE"},
    {crUpArrow, "crUpArrow"},     {crHourGlass, "crHourGlass"}, {crDrag, "crDrag"},
    {crNoDrop, "crNoDrop"},       {crHSplit, "crHSplit"},       {crVSplit, "crVSplit"},
    {crMultiDrag, "crMultiDrag"}, {crSQLWait, "crSQLWait"},     {crNo, "crNo"},
    {crAppStart, "crAppStart"},   {crHelp, "crHelp"},           {crHandPoint, "crHandPoint"},
    {crSizeAll, "crSizeAll"},
}};

// The name comes back through ident, and the return value is the table lookup's own answer.
bool CursorToIdent(int cursor, QString &ident)
{
    return IntToIdentFromMap(cursor, ident, CursorNames);
}

// Searches the same table from the name's side, so crHelp and "crHelp" lead to each other.
bool IdentToCursor(const QString &ident, int &cursor)
{
    return IdentToIntFromMap(ident, cursor, CursorNames);
}

// The concrete classes are entered, not their bases: TComboBox is here, TCustomComboBox is not.
void RegisterControls()
{
    RegisterClass<TLabel>();
    RegisterClass<TButton>();
    RegisterClass<TCheckBox>();
    RegisterClass<TRadioButton>();
    RegisterClass<TGroupBox>();
    RegisterClass<TEdit>();
    RegisterClass<TMaskEdit>();
    RegisterClass<TMemo>();
    RegisterClass<TCodeEditor>();
    RegisterClass<TCompletionProposal>();
    RegisterClass<TRichEdit>();
    RegisterClass<TComboBox>();
    RegisterClass<TListBox>();
    RegisterClass<TCheckListBox>();
    RegisterClass<TPanel>();
    RegisterClass<TRadioGroup>();
    RegisterClass<TSplitter>();
    RegisterClass<TImage>();
    RegisterClass<TBitBtn>();
    RegisterClass<TSpeedButton>();
    RegisterClass<TPageControl>();
    RegisterClass<TTabSheet>();
    RegisterClass<TTreeView>();
    RegisterClass<TDateTimePicker>();
    RegisterClass<TMonthCalendar>();
    RegisterClass<TGauge>();
    RegisterClass<TScrollBox>();
    RegisterClass<TDrawGrid>();
    RegisterClass<TStringGrid>();
    RegisterClass<TChart>();
    RegisterClass<TChartPreviewPanel>();
    // A form is usable only once built, so the registry makes it the way code does.
    RegisterClass(&TForm::staticMetaObject,
                  [](TComponent *owner) -> TComponent * { return TForm::Create<TForm>(owner); });
    // The meta-object and the type given to Create must name the same class, or the registry would
    // build a different form from the one asked for. The explicit return type makes the factory
    // yield a TComponent pointer whichever form it builds.
    RegisterClass(&TChartPreview::staticMetaObject, [](TComponent *owner) -> TComponent * {
        return TForm::Create<TChartPreview>(owner);
    });
    RegisterClass(&TChartExportForm::staticMetaObject, [](TComponent *owner) -> TComponent * {
        return TForm::Create<TChartExportForm>(owner);
    });
}

void RegisterComponents()
{
    RegisterClass<TTimer>();
    RegisterClass<TImageList>();
    RegisterClass<TMainMenu>();
    RegisterClass<TPopupMenu>();
    RegisterClass<TMenuItem>();
    RegisterClass<TActionList>();
    RegisterClass<TAction>();
    RegisterClass<TActionManager>();
    RegisterClass<TActionMainMenuBar>();
    RegisterClass<TActionPopupMenu>();
    RegisterClass<TCustomMenuButton>();
    RegisterClass<TCustomMenuItem>();
    RegisterClass<TOpenDialog>();
    RegisterClass<TSaveDialog>();
    RegisterClass<TColorDialog>();
    RegisterClass<TFontDialog>();
    RegisterClass<TPrintDialog>();
    RegisterClass<TPrinterSetupDialog>();
}

} // namespace

// May be called repeatedly and from several threads: the first call does the work, and others
// arriving meanwhile wait until it is done. If an exception escapes, the flag stays unset and the
// next call starts again from the first step.
void RegisterToolkitClasses()
{
    static std::once_flag once;
    std::call_once(once, [] {
        RegisterRtlClasses();
        RegisterControls();
        RegisterComponents();
        // The converters go in as name to number, then number to name; their signatures differ, so
        // the order matters here and for the cursors below.
        RegisterIntegerConsts(QString::fromLatin1(kColorType), IdentToColor, ColorToIdent);
        RegisterIntegerConsts(QString::fromLatin1(kCursorType), IdentToCursor, CursorToIdent);
    });
}
