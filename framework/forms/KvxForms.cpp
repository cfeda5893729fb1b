/*
 * Gives a form its working state when it is created, fills that state on the first show and uses
 * it while the form lives. DoCreate makes the tables and lists. DoShow then runs GetButtons, which
 * walks the owned components once, translates them, writes rows for the controls into ControlsTbl
 * and ParentsTbl, and sorts buttons, tabs, trees and grids into their lists. PrimaData guards that
 * single walk, and RefreshBotoane forces another. WndProc routes window messages: WM_ENABLE greys
 * and restores the listed buttons, while mouse presses are answered or passed to the active form.
 */
#include "framework/forms/KvxForms.h"

#include "framework/base/KvxCtrl32Global.h"
#include "framework/base/KvxHooks.h"
#include "framework/base/KvxStatusControls.h"
#include "framework/controls/KvxButtons.h"
#include "framework/controls/KvxCheckBoxes.h"
#include "framework/controls/KvxColors.h"
#include "framework/controls/KvxPlainButton.h"
#include "framework/controls/KvxTabCtrl32.h"
#include "framework/controls/KvxToolbars.h"
#include "framework/controls/KvxTreeView.h"
#include "framework/forms/KvxFormPartsFace.h"
#include "framework/forms/KvxPersistent.h"
#include "framework/forms/KvxPickListCodes.h"
#include "framework/forms/KvxTitleForm.h"
#include "framework/forms/KvxTranslate.h"
#include "framework/forms/SmarComp.h"
#include "framework/forms/ToolTipFrm.h"
#include "platform/db/Field.h"
#include "platform/db/MemTable.h"
#include "platform/dbcontrols/DBGrids.h"
#include "platform/rtl/ClassRegistry.h"
#include "platform/rtl/Strings.h"
#include "platform/toolkit/ActnList.h"
#include "platform/toolkit/Application.h"
#include "platform/toolkit/ExtCtrlsPanels.h"
#include "platform/toolkit/Menus.h"
#include "platform/toolkit/Screen.h"
#include "platform/toolkit/StdCtrls.h"
#include "platform/toolkit/StdLists.h"

#include <QCursor>

// Shared by the painted forms. It is null before KvxFormsInit and after KvxFormsDone, so a reader
// must test it first, as TKvxPaintedForm::Paint does.
std::unique_ptr<TBitmap> FormsPattern;

// Registers the form classes, then builds the pattern aside and moves it into FormsPattern only
// when all 64 pixels are set.
void KvxFormsInit()
{
    RegisterClass<TKvxForm>();
    RegisterClass<TKvxPaintedForm>();
    RegisterClass<TKvxTitleForm>();
    RegisterClass<TToolTipFrm>();
    auto pattern = std::make_unique<TBitmap>();
    pattern->SetSize(8, 8);
    // A checkerboard: (0,0) is black, (1,0) white, (1,1) black again. Black marks the pixels that
    // Paint later replaces with the form's own colour.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            pattern->Canvas()->SetPixels(x, y, (x + y) % 2 == 0 ? TColor(0x000000) : 0xFFFFFF);
    FormsPattern = std::move(pattern);
}

// Painted forms that still draw after this skip the dots, because Paint tests the pointer.
void KvxFormsDone()
{
    FormsPattern.reset();
}

namespace {

// GetButtons writes no table row for controls with either of these two names; they are still
// translated, since that step comes before the name test.
const QString FmtLabelName = QStringLiteral("FmtLabelInfo1");
const QString TitleBarName = QStringLiteral("KvxTitleBar1");

// Makes one in-memory table of controls. AppendRow fills its fields by position, so the order of
// the definitions here and the order of the values there must change together.
std::unique_ptr<TMemTable> NewDesignerTable(bool withControlIndex)
{
    auto table = std::make_unique<TMemTable>(nullptr);
    TFieldDefs &defs = table->FieldDefs();
    defs.Add(QStringLiteral("Control"), ftLargeint);
    defs.Add(QStringLiteral("ControlName"), ftString, 100);
    defs.Add(QStringLiteral("Custom"), ftByte);
    defs.Add(QStringLiteral("Visible"), ftByte);
    defs.Add(QStringLiteral("Parent"), ftLargeint);
    defs.Add(QStringLiteral("ParentName"), ftString, 100);
    table->CreateDataSet();
    table->AddIndex(QStringLiteral("ControlName"), QStringLiteral("ControlName"));
    if (withControlIndex)
        table->AddIndex(QStringLiteral("Control"), QStringLiteral("Control"));
    // ControlName is the index in force on return, even where the table also has the Control
    // index.
    table->SetIndexName(QStringLiteral("ControlName"));
    return table;
}

// Adds one row, with the objects stored as 64-bit ids. A null control or parent is stored as 0, so
// a row without a parent reads Parent = 0.
void AppendRow(TMemTable &table, QObject *control, const QString &name, int custom, bool visible,
               QObject *parent, const QString &parentName)
{
    table.AppendRecord({QVariant::fromValue<qint64>(control ? ObjectToId(control) : 0), name,
                        custom, visible ? 1 : 0,
                        QVariant::fromValue<qint64>(parent ? ObjectToId(parent) : 0), parentName});
}

// Asks the reader for one text by key and code, handing over the present text with it. The callers
// use code 1 for captions, 2 for hints and 3 for item lists.
QString ReadText(IKvxReader *reader, const QString &key, int prop, const QString &value)
{
    return reader->ReadValue(key, prop, value);
}

// Caption (code 1) and, when asked, hint (code 2) of anything that publishes them.
void TranslateCaption(IKvxReader *reader, QObject *object, const QString &key, bool withHint)
{
    object->setProperty("Caption",
                        ReadText(reader, key, 1, object->property("Caption").toString()));
    if (withHint)
        object->setProperty("Hint", ReadText(reader, key, 2, object->property("Hint").toString()));
}

// A pick list holding this mark is skipped by the translation, in grid columns and in combos
// alike.
const QString ShowRecordMark = QStringLiteral("[SHOWRECORD]");

// Each column's title caption, then its pick list: the stored list keeps its character codes,
// which are turned into characters once translated. A list that shows records is left alone.
void TranslateGridColumns(IKvxReader *reader, TCustomDBGrid *grid, const QString &name)
{
    // Keys are built from the grid and the field: for grid G1 and field COD they are G1.Button.COD
    // or G1.Title.COD, then G1.PickList.COD.
    TDBGridColumns *columns = grid->Columns();
    for (int i = 0; i < columns->Count(); ++i) {
        TColumn *column = columns->Items(i);
        const QString field = column->FieldName();
        TColumnTitle *title = column->Title();
        // The framework grid's titles may carry a control (ButtonProps), read by name.
        QObject *control = title->property("ButtonProps").value<QObject *>();
        if (control && control->property("Active").toBool()) {
            // The title's control speaks for the title; an empty translation keeps the text.
            const QString key = name + QStringLiteral(".Button.") + field;
            const QString caption =
                ReadText(reader, key, 1, control->property("Caption").toString());
            if (!caption.isEmpty()) {
                control->setProperty("Caption", caption);
                // The column title takes the same text as its control, so the two do not drift
                // apart.
                title->SetCaption(caption);
            }
            const QString hint = ReadText(reader, key, 2, control->property("Hint").toString());
            if (!hint.isEmpty())
                control->setProperty("Hint", hint);
        } else {
            title->SetCaption(
                ReadText(reader, name + QStringLiteral(".Title.") + field, 1, title->Caption()));
        }
        TStrings *pickList = column->PickList();
        const QString items = pickList->Text();
        // Leaves only the pick list out; the title above has been translated by now. An empty list
        // asks the reader for nothing.
        if (items.isEmpty() || items.contains(ShowRecordMark))
            continue;
        pickList->SetText(DecodePickListCodes(
            ReadText(reader, name + QStringLiteral(".PickList.") + field, 3, items)));
    }
}

} // namespace

// The tables and lists come later, in DoCreate. Until then Botoane is null, and GetButtons,
// EnableBotoane and EnableMessage return without doing anything.
TKvxForm::TKvxForm(TComponent *owner)
    : TForm(owner)
{}

TKvxForm::~TKvxForm()
{
    // The owned components (and the panel among them) go first, while the tables and lists
    // they may read still exist; their steps ran in the teardown when the form was freed the
    // explicit way.
    Destroying();
    DestroyComponents();
    KvxStatusControls::ResetStatusControls();
    ParentsTbl.reset();
    ControlsTbl.reset();
    DesignTbl.reset();
    DesignTblACT.reset();
    DesignTblAll.reset();
    OrigDesignTbl.reset();
    Botoane.reset();
    Taburi.reset();
    Treeuri.reset();
    Griduri.reset();
    Ascunse.reset();
}

// The order matters: the tables first, then the lists and flags, and the inherited DoCreate last,
// so that handlers run from it find everything in place.
void TKvxForm::DoCreate()
{
    // The build step and Loaded have run; what follows also undoes a TransparentMode that
    // the build step set, before OnCreate sees the form.
    InitDesignTables();
    Reset();
    TForm::DoCreate();
}

// Puts the flags back to their starting values and replaces the lists with empty ones. Setting
// PrimaData lets the next GetButtons run. The two control tables are not emptied here, so a Reset
// after a walk needs them cleared before the next one, or the rows would be doubled.
void TKvxForm::Reset()
{
    AlphaBlendedForm = nullptr;
    IsColorForm = false;
    Activated = false;
    SkipNavigate = false;
    FTransparentMode = false;
    FBackgroundMoveEnabled = false;
    SkipBotoane = false;
    Botoane = std::make_unique<TKvxButtonList>();
    Griduri = std::make_unique<TStringList>();
    Taburi = std::make_unique<TStringList>();
    Treeuri = std::make_unique<TStringList>();
    Ascunse = std::make_unique<TStringList>();
    PrimaData = true;
    CurrentReaderT = nullptr;
    if (!(ComponentState() & csDesigning))
        SetScaled(false);
}

// Only ParentsTbl and ControlsTbl get fields and are opened here, ready for AppendRow. The other
// four are bare tables with no fields yet.
void TKvxForm::InitDesignTables()
{
    auto empty = [] { return std::make_unique<TMemTable>(nullptr); };
    DesignTbl = empty();
    DesignTblACT = empty();
    DesignTblAll = empty();
    OrigDesignTbl = empty();
    ParentsTbl = NewDesignerTable(false);
    ControlsTbl = NewDesignerTable(true);
}

void TKvxForm::Loaded()
{
    TForm::Loaded();
    // Two particular colours are replaced by 0x808080. This comes before FOldColor is noted and
    // before the title bars are coloured, so both work from the replaced colour.
    if (Color() == TColor(0x8000000F) || Color() == 0x909090)
        SetColor(0x808080);
    FOldColor = Color();
    for (int i = 0; i < ComponentCount(); ++i) {
        TComponent *c = Components(i);
        if (!c->InheritsFrom(QStringLiteral("TKvxTitleBar")))
            continue;
        // The bar is reached through property names, so this code needs no header of its class.
        c->setProperty("Grayed", false);
        c->setProperty("TitleColor", 0xFFFFFF);
        const bool none = c->property("IconStyle").toInt() == 0;
        for (const char *prop : {"StartColor", "EndColor"}) {
            const TColor colour = c->property(prop).toInt();
            // With IconStyle 0 both ends take the form's colour, which gives an even bar;
            // otherwise each end keeps what SameColor makes of its own colour.
            c->setProperty(prop, none ? Color() : SameColor(colour));
        }
        // Runs after the loop, so it sees the end colour just assigned and swaps this one value
        // for a fixed grey.
        if (c->property("EndColor").toInt() == TColor(0x80000000))
            c->setProperty("EndColor", 0x909090);
    }
}

// Leaves CurrentReaderT null when designing, when several languages are off or when the language
// is RO in either case. SolveTraducere returns at once on a null reader, so callers need no test
// of their own. Pair each call with ReleaseTranslationReader.
void TKvxForm::OpenTranslationReader()
{
    CurrentReaderT = nullptr;
    if ((ComponentState() & csDesigning) || !MultiLanguageOn ||
        CurrentLanguage.compare(QStringLiteral("RO"), Qt::CaseInsensitive) == 0)
        return;
    // The path is chosen by the form's name and must be set before the reader is asked for.
    TKvxPersistenceTrad::SetPersistencePath(Name());
    try {
        CurrentReaderT = TKvxPersistenceTrad::GetReader();
    } catch (...) {
        // A damaged translation file is reported; the form still sets itself up, untranslated.
        Application->HandleException(this);
    }
}

void TKvxForm::ReleaseTranslationReader()
{
    // Gives back only a reader that was really obtained; after a skipped or failed opening there
    // is nothing to release.
    if (CurrentReaderT)
        TKvxPersistenceTrad::ReleaseReader();
    CurrentReaderT = nullptr;
}

namespace {

// Compares by address, so two buttons with the same name count as different.
bool Listed(const TKvxButtonList &list, const TButton *button)
{
    for (int i = 0; i < list.Count(); ++i)
        if (list.GetButton(i) == button)
            return true;
    return false;
}

// Lists a button once, with its current enabled state: a second entry would remember the
// state the first one's disabling left.
void ListOnce(TKvxButtonList &list, TButton *button, bool enabled)
{
    if (button && !Listed(list, button))
        list.Add(button, enabled);
}
} // namespace

// The form's single walk over the components it owns, whatever parent they sit on. It returns at
// once when PrimaData is already false, so showing the form again neither adds rows nor translates
// a second time.
void TKvxForm::GetButtons()
{
    if (!Botoane || !PrimaData)
        return;
    OpenTranslationReader();
    if (MultiLanguageOn)
        SolveTraducere(this);
    // Cuts the name at the first underscore: Orders_2 gives Orders. A name that starts with one,
    // such as _Orders, has cut = 0 and stays whole.
    const qsizetype cut = Name().indexOf(u'_');
    SelfName = cut > 0 ? Name().left(cut) : Name();
    // The form is not among its own components, so its row is added by hand, ahead of the others
    // and without a parent.
    AppendRow(*ControlsTbl, this, SelfName, 0, true, nullptr, {});
    AppendRow(*ParentsTbl, this, SelfName, 0, true, nullptr, {});

    for (int i = 0; i < ComponentCount(); ++i) {
        TComponent *comp = Components(i);
        // Stands before the cast to TControl because menu items and actions are translated too,
        // although they are not controls.
        if (MultiLanguageOn)
            SolveTraducere(comp);
        auto *control = qobject_cast<TControl *>(comp);
        if (!control)
            continue;
        const QString name = control->Name();
        if (!name.isEmpty() && name != FmtLabelName && name != TitleBarName)
            ControlToTables(control);
        if (auto *panel = qobject_cast<TPanel *>(control)) {
            panel->SetParentBackground(false);
            // Set whether or not translation editing is on; the handler itself checks the mode at
            // each click.
            panel->OnMouseUp = TranslationHandler();
            // A button toolbar is a panel too; its buttons still join the form's list, except
            // a navigator's, whose enabled states follow its dataset and not the form.
            auto *bar = qobject_cast<TKvxBtnToolbar *>(control);
            if (bar && bar->ButtonsFollowTheForm()) {
                TKvxButtonList exported;
                bar->ExportButtons(exported);
                for (int b = 0; b < exported.Count(); ++b)
                    ListOnce(*Botoane, exported.GetButton(b), exported.GetEnabled(b));
            }
        } else if (qobject_cast<TKvxTabCtrl32 *>(control)) {
            Taburi->AddObject(name, control);
        } else if (qobject_cast<TKvxTreeView *>(control)) {
            Treeuri->AddObject(name, control);
        } else if (dynamic_cast<IKvxFormGrid *>(control)) {
            Griduri->AddObject(name, control);
            // Only a sizeable form makes itself known to its grids as their edit form.
            if (BorderStyle() == bsSizeable)
                control->setProperty("EditForm", QVariant::fromValue<QObject *>(this));
        } else if (auto *button = qobject_cast<TButton *>(control)) {
            // A button owned by the form may sit on a toolbar that has already exported it;
            // ListOnce drops the repeat. One on a bar that does not follow the form stays out of
            // the list.
            const auto *bar = qobject_cast<TKvxBtnToolbar *>(button->Parent());
            if (!bar || bar->ButtonsFollowTheForm())
                ListOnce(*Botoane, button, button->Enabled());
            if (!IsColorForm) {
                if (auto *plain = qobject_cast<TKvxButton *>(button))
                    plain->IsColorButton = false;
                else if (auto *nice = qobject_cast<TKvxNiceButton *>(button))
                    nice->IsColorButton = false;
            }
        }
    }
    ReleaseTranslationReader();
    // Closes the walk; from here on only Reset or RefreshBotoane opens it again.
    PrimaData = false;
}

// Writes a control to one, both or neither of the tables by its class. A TKvxTabSheet goes to
// ParentsTbl alone, a TKvxPaintedPanel to both, a TDBText to neither of them unless it also
// matches a parent class.
void TKvxForm::ControlToTables(TControl *c)
{
    const bool visible = c->Visible();
    TWinControl *parent = c->Parent();
    const bool windowed = qobject_cast<TWinControl *>(c) != nullptr;
    // In ControlsTbl only windowed controls record their parent. A plain label on Panel1 is stored
    // with Parent 0 and an empty ParentName, while ParentsTbl below uses the real parent.
    QObject *rowParent = windowed ? parent : nullptr;
    const QString parentName = rowParent ? parent->Name() : QString();
    if (!c->InheritsFrom(QStringLiteral("TKvxTabSheet")) &&
        !c->InheritsFrom(QStringLiteral("TDBText")))
        AppendRow(*ControlsTbl, c, c->Name(), DesignCustom(c), visible, rowParent, parentName);
    if (c == this || c->InheritsFrom(QStringLiteral("TKvxPaintedPanel")) ||
        c->InheritsFrom(QStringLiteral("TKvxTabCtrl32")) ||
        c->InheritsFrom(QStringLiteral("TKvxTabSheet")))
        AppendRow(*ParentsTbl, c, c->Name(), DesignCustom(c), visible, parent,
                  parent ? parent->Name() : QString());
}

// Answers 1 when the HelpKeyword property is exactly New, capitals included. A control without
// that property yields an empty string and so 0.
int TKvxForm::DesignCustom(TControl *c)
{
    return c->property("HelpKeyword").toString() == QStringLiteral("New") ? 1 : 0;
}

// Translates one component by the first branch that fits, so the order of the tests is part of the
// result: a special class must stand before the general one it derives from. It needs the reader
// opened by the caller and does nothing without it.
void TKvxForm::SolveTraducere(TComponent *compon)
{
    IKvxReader *reader = CurrentReaderT;
    if (!reader || !compon)
        return;
    const QString name = compon->Name();
    // The form is recognised by name, and its caption is stored under that name with code 1.
    if (name == Name()) {
        SetCaption(ReadText(reader, Name(), 1, Caption()));
        return;
    }
    auto has = [compon](const char *cls) { return compon->InheritsFrom(QLatin1String(cls)); };
    if (auto *active = KvxFaceOf<IKvxTranslatedPickList>(compon)) {
        // The full lines are translated.
        const QString items = active->PickListText();
        if (!items.contains(ShowRecordMark))
            active->SetPickListText(ReadText(reader, name + QStringLiteral(".PickList"), 3, items));
    } else if (auto *combo = qobject_cast<TCustomComboBox *>(compon)) {
        TStrings *items = combo->Items();
        if (!items->Text().contains(ShowRecordMark)) {
            items->SetText(ReadText(reader, name + QStringLiteral(".PickList"), 3, items->Text()));
            // The shown text has a key of its own: Combo1.PickList holds the lines and Combo1 the
            // text, both under code 3.
            combo->SetText(ReadText(reader, name, 3, combo->Text()));
        }
    } else if (has("TKvxCustomCheckBox") || qobject_cast<TMenuItem *>(compon)) {
        TranslateCaption(reader, compon, name, false);
    } else if (auto *group = qobject_cast<TKvxCustomRadioGroup *>(compon)) {
        // The items use the bare component name as key, without the .PickList ending that combos
        // have.
        group->Items()->SetText(ReadText(reader, name, 3, group->Items()->Text()));
    } else if (has("TKvxTitleBar")) {
        const QString text = ReadText(reader, Name(), 1, Caption());
        // The form's own bar gets its text through the form's caption; any other bar is given the
        // text directly. Either way the key is the form's name, not the bar's.
        const bool formsBar = InheritsFrom(QStringLiteral("TKvxTitleForm")) &&
                              property("TitleBar").value<QObject *>() == compon;
        if (formsBar)
            SetCaption(text);
        else
            compon->setProperty("Caption", text);
    } else if (has("TKvxDBGrid")) {
        // The test above goes by class name only, so the cast still has to supply the grid type.
        if (auto *grid = qobject_cast<TCustomDBGrid *>(compon))
            TranslateGridColumns(reader, grid, name);
    } else if (qobject_cast<TLabel *>(compon)) {
        TranslateCaption(reader, compon, name, false);
    } else if (qobject_cast<TButton *>(compon)) {
        TranslateCaption(reader, compon, name, true);
    } else if (has("TKvxDBDefNavigatorToolbar")) {
        // Its buttons take the control texts; that comes with the class.
    } else if (qobject_cast<TPanel *>(compon) || has("TKvxTabSheet") ||
               qobject_cast<TAction *>(compon)) {
        TranslateCaption(reader, compon, name, false);
    }
}

// Translates the form and its components again without touching PrimaData, the tables or the
// lists. The texts now on screen are what the reader is given as present values. With no reader
// open nothing changes.
void TKvxForm::Retranslate()
{
    OpenTranslationReader();
    SolveTraducere(this);
    for (int i = 0; i < ComponentCount(); ++i)
        SolveTraducere(Components(i));
    ReleaseTranslationReader();
}

// Follows a switch of TranslationMode on a form already built. The assignment replaces whatever
// OnMouseUp the panel had, and switching off leaves it with none.
void TKvxForm::PreparaTrad()
{
    for (int i = 0; i < ComponentCount(); ++i) {
        auto *panel = qobject_cast<TPanel *>(Components(i));
        if (!panel)
            continue;
        if (TranslationMode)
            panel->OnMouseUp = TranslationHandler();
        else
            panel->OnMouseUp = nullptr;
    }
}

// The returned function captures nothing of the form. It reads TranslationMode when the button is
// released, so a later switch takes effect without setting it again.
TMouseEvent TKvxForm::TranslationHandler()
{
    // The translation editor opens on a right-button release while translation editing is on.
    return [](QObject *sender, TMouseButton button, TShiftState, int, int) {
        if (button == mbRight && TranslationMode)
            KvxHooks::OpenTranslationEditor(qobject_cast<TComponent *>(sender));
    };
}

void TKvxForm::BlocDisabledFromButtons()
{
    // The method is called by name, which keeps the button's type out of this loop.
    for (int i = 0; i < ComponentCount(); ++i)
        if (Components(i)->InheritsFrom(QStringLiteral("TKvxNiceButton")))
            QMetaObject::invokeMethod(Components(i), "SkipAutoDisableParent");
}

// Builds the lists and rows anew after controls were added or removed. Since it goes through
// GetButtons, the texts are translated again and each button's present enabled state becomes the
// remembered one.
void TKvxForm::RefreshBotoane()
{
    Taburi->Clear();
    Treeuri->Clear();
    Griduri->Clear();
    Botoane = std::make_unique<TKvxButtonList>();
    // The lists are rebuilt; the tables already hold the form's rows.
    const bool first = PrimaData;
    // GetButtons returns at once without this flag.
    PrimaData = true;
    // GetButtons only appends, so without emptying both tables each refresh would add a second set
    // of rows.
    ControlsTbl->EmptyDataSet();
    ParentsTbl->EmptyDataSet();
    GetButtons();
    // GetButtons has just cleared the flag, so it ends false even when the refresh came before the
    // first show; that show then does not list everything twice.
    PrimaData = first && PrimaData;
}

// Makes the panel on the first call and reuses it later, fitting it to the form's present size
// each time. When the hook yields no panel the call has no effect.
void TKvxForm::CreateTransparentPanel(bool withShow)
{
    if (!BackGroundPanel)
        BackGroundPanel = qobject_cast<TCustomPanel *>(KvxHooks::CreateTransparentPanel(this));
    if (!BackGroundPanel)
        return;
    // Hidden while it is moved and sized, so it appears only in its final place, and only if
    // asked.
    BackGroundPanel->Hide();
    BackGroundPanel->SetParent(this);
    BackGroundPanel->SetBounds(0, 0, Width(), Height());
    if (withShow)
        BackGroundPanel->Show();
}

void TKvxForm::ShowTransparentPanel()
{
    if (BackGroundPanel)
        BackGroundPanel->Show();
}

void TKvxForm::HideTransparentPanel()
{
    if (BackGroundPanel)
        BackGroundPanel->Hide();
}

// Cuts the client area out of the window and puts back the rectangles of the visible children.
// Their places are read once, at this call; a control moved or shown later is not followed.
void TKvxForm::DoTransparent()
{
    IsTransparent = true;
    // The client area sits in the middle sideways and at the bottom of what the frame leaves.
    const int dx = (Width() - ClientWidth()) / 2;
    // A window 308 by 334 with a client area of 300 by 300 gives dx = 4 and a top offset of 334 -
    // 300 - 4 = 30.
    const QPoint offset(dx, Height() - ClientHeight() - dx);
    QRegion region(0, 0, Width(), Height());
    region -= QRegion(ClientRect().translated(offset));
    for (int i = 0; i < ControlCount(); ++i) {
        TControl *child = Controls(i);
        if (child->Visible())
            region += QRegion(child->BoundsRect().translated(offset));
    }
    SetWindowRegion(region);
}

// Makes the whole window rectangle visible again. IsTransparent stays set until the next DoShow
// clears it.
void TKvxForm::DoOpac()
{
    if (IsTransparent)
        SetWindowRegion(QRegion(0, 0, Width(), Height()));
}

// Passes the number to the component named SComp; on a form without one it is dropped.
void TKvxForm::AddOperand(double x)
{
    if (auto *bar = qobject_cast<TFrmSmartComp *>(FindComponent(QStringLiteral("SComp"))))
        bar->SCAdd(x);
}

TWinControl *TKvxForm::FirstControl(bool)
{
    return ActiveControl();
}

// Sets all listed buttons alike and leaves their remembered states untouched, so a later
// EnableMessage(true) still restores from its own record. SkipBotoane turns both methods off.
void TKvxForm::EnableBotoane(bool enabled)
{
    if (SkipBotoane || !Botoane)
        return;
    for (int i = 0; i < Botoane->Count(); ++i)
        if (TButton *button = Botoane->GetButton(i)) {
            button->SetEnabled(enabled);
            button->Repaint();
        }
}

void TKvxForm::DoShow()
{
    // Comes before the inherited DoShow, so code run by the show event finds the lists filled and
    // the texts translated.
    GetButtons();
    TForm::DoShow();
    // The test for the marker keeps a second show from adding it twice.
    if (AutoTestMode && TransparentColorValue() != 999 &&
        !Caption().contains(QStringLiteral("**ReadyToGo")))
        SetCaption(Caption() + QStringLiteral("**ReadyToGo"));
    ShowStart = QDateTime::currentDateTime();
    // Cleared first because a form shown earlier may since have lost its TransparentMode.
    IsTransparent = false;
    if (FTransparentMode)
        DoTransparent();
    BringToFront();
    if (AutoTestMode && !KX_SkipWiz && !RecorderMemo.isNull()) {
        // The form's caption before the test marker: scripts wait for the form by it, and
        // without a script it notes which form showed.
        const QString caption = Caption().section(QStringLiteral("**ReadyToGo"), 0, 0);
        if (ScriptRecorderOn)
            RecorderAddLine(QStringLiteral("  WaitFor(") + RecorderAliasPath(this) +
                            QStringLiteral(",'") + RecorderQuoted(Name()) + QStringLiteral("', '") +
                            RecorderQuoted(caption) + QStringLiteral("');"));
        else
            RecorderAddLine(caption);
    }
}

// Called when the window is disabled or enabled, as happens around a modal dialog. Disabling
// records each button's state and greys it; enabling puts the record back, so a button that was
// already grey before the dialog is still grey after it.
void TKvxForm::EnableMessage(bool enabling)
{
    // Forgets the button of an earlier round before the early return below, so that focus cannot
    // go back to a stale one.
    if (!enabling)
        FocusButton = nullptr;
    if (!Botoane || Botoane->Count() == 0 || SkipBotoane)
        return;
    for (int i = 0; i < Botoane->Count(); ++i) {
        try {
            TButton *button = Botoane->GetButton(i);
            if (!button)
                continue;
            if (!enabling) {
                // State and focus are read before the button is disabled, because disabling
                // changes the first and can take away the second.
                Botoane->SetEnabled(i, button->Enabled());
                if (button->Focused())
                    FocusButton = button;
                button->SetEnabled(false);
            } else {
                button->SetEnabled(Botoane->GetEnabled(i));
            }
            button->Repaint();
        } catch (...) {
            // One button that fails leaves the others to be done.
        }
    }
    // Waits until all buttons are restored, since a disabled button cannot take the focus. One
    // that has been hidden meanwhile is passed over.
    if (enabling && FocusButton && FocusButton->CanFocus())
        FocusButton->SetFocus();
}

// Turns a right press into a key for the active form: Return for a message form, Escape for a
// dialog that allows it. True tells WndProc that the press is used up. The key is posted, so it is
// handled after this message has returned.
bool TKvxForm::AnswerRightClick()
{
    TCustomForm *active = Screen->ActiveForm();
    if (!active)
        return false;
    try {
        if (active->InheritsFrom(QStringLiteral("TKvxMessageForm"))) {
            PostMessage(active, WM_KEYDOWN, VK_RETURN);
            return true;
        }
        if (auto *list = KvxFaceOf<IKvxRightClickDialog>(active)) {
            if (!list->ClosesOnRightClick())
                return false;
            PostMessage(active, WM_KEYDOWN, VK_ESCAPE);
            return true;
        }
    } catch (...) {
        // The answer is lost; the press is still taken.
        return true;
    }
    return false;
}

// The high word of LParam tells which mouse message caused the cursor request. A right press is
// passed to the active form; a left press counts only with background moving on and the pointer
// over what the form reports as its caption.
void TKvxForm::SetCursorMessage(TMessage &message)
{
    const unsigned mouseMsg = HiWord(message.LParam);
    if (mouseMsg == WM_RBUTTONDOWN) {
        // The point goes as the window system gives it: the receiver works in screen
        // coordinates whatever the main form's place.
        try {
            if (TCustomForm *active = Screen->ActiveForm())
                PostMessage(active, KM_PRESSENTER, 0, PointToLParam(QCursor::pos()));
        } catch (...) {
        }
    } else if (mouseMsg == WM_LBUTTONDOWN && FBackgroundMoveEnabled &&
               Perform(WM_NCHITTEST, 0, PointToLParam(QCursor::pos())) == HTCAPTION) {
        if (TCustomForm *active = Screen->ActiveForm()) {
            PostMessage(active, KM_PRESSENTER, 0, PointToLParam(QCursor::pos()));
            // The active form is noted and takes the mouse, so the moves that follow reach it even
            // when the pointer leaves its window.
            FForegroundHandle = active;
            active->SetMouseCapture(true);
        }
    }
}

// Draws a black corner mark, two lines of 34 pixels, in the frame just outside the client area. It
// needs a sizeable border and a frame of some width.
void TKvxForm::PaintFrameMark()
{
    TCanvas *canvas = WindowCanvas();
    if (!canvas || BorderStyle() != bsSizeable || ClientInset().isNull())
        return;
    const QMargins inset = ClientInset();
    const int border = BorderWidth();
    // Converted from client to window coordinates, then widened by the border. A client of 300 by
    // 200 at (4, 30) without border gives right = 304 and bottom = 230: one line covers x 270 to
    // 303, the other y 196 to 229.
    const QRect client = ClientRect()
                             .translated(inset.left(), inset.top())
                             .adjusted(-border, -border, border, border);
    const int right = client.x() + client.width(); // first column right of the client
    const int bottom = client.y() + client.height();
    canvas->Brush()->SetColor(clBlack);
    canvas->Brush()->SetStyle(bsSolid);
    canvas->FillRect(QRect(right - 34, bottom, 34, 1));
    canvas->FillRect(QRect(right, bottom - 34, 1, 34));
}

// The first switch acts before the inherited handling and the second after it. A right press that
// was answered ends here and does not reach the base class.
void TKvxForm::WndProc(TMessage &message)
{
    switch (message.Msg) {
    case WM_SETCURSOR:
        if (HiWord(message.LParam) == WM_RBUTTONDOWN && RightClickAnswers && AnswerRightClick()) {
            message.Result = -1;
            return;
        }
        SetCursorMessage(message);
        break;
    case WM_ACTIVATE:
        // Only ever set here, once the visible form has become active; losing activation does not
        // clear it.
        if (Visible() && LoWord(message.WParam) != WA_INACTIVE)
            Activated = true;
        break;
    case CM_ENTER:
        BringToFront();
        break;
    default:
        break;
    }
    TForm::WndProc(message);
    switch (message.Msg) {
    case WM_ENABLE:
        // After the inherited call, so the window's own enabled state has been dealt with before
        // the buttons change.
        EnableMessage(message.WParam != 0);
        break;
    case WM_NCPAINT:
        // Must follow the inherited painting, which would otherwise draw the frame over the mark.
        PaintFrameMark();
        break;
    default:
        break;
    }
}

// Fills the client area with a copy of the shared pattern in which black becomes the form's colour
// and white stays, then lets the base class paint on top. The copy is made at each paint, so a
// changed colour shows at once.
void TKvxPaintedForm::Paint()
{
    if (MustPaint && FormsPattern) {
        TBitmap dotted;
        dotted.SetSize(8, 8);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) {
                const TColor p = FormsPattern->Canvas()->Pixels(x, y);
                dotted.Canvas()->SetPixels(x, y, p == 0 ? ColorToRGB(Color()) : p);
            }
        Canvas()->Brush()->SetBitmap(&dotted);
        Canvas()->FillRect(ClientRect());
        // The brush holds the address of a local bitmap, so it must let go before the block ends
        // and the bitmap is destroyed.
        Canvas()->Brush()->SetBitmap(nullptr);
    }
    TKvxForm::Paint();
}
