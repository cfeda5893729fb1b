/*
 * Builds and runs the modal form in which a grid's columns are shown, hidden, regrouped, reordered
 * and restyled. ShowColumnEditor creates the form, Prepare fits it to the grid, and DoShow numbers
 * the columns, reorders the grid and fills four check lists whose items point at the live columns.
 * Clicking an item makes its column ObsCol and its list CurList, which the detail handlers then
 * work on. Those handlers write to the columns at once, while visibility, group and order stay in
 * the lists until btOKClick applies them. Closing without OK therefore drops only the list
 * changes.
 */
#include "framework/grid/KvxColumnEditor.h"

#include "framework/controls/KvxActiveInputs.h"
#include "framework/controls/KvxActiveLabel.h"
#include "framework/controls/KvxButtons.h"
#include "framework/controls/KvxCheckBoxes.h"
#include "framework/controls/KvxPanels.h"
#include "framework/grid/KvxDBColumnTitles.h"
#include "framework/grid/KvxDBColumns.h"
#include "framework/grid/KvxDBGrids.h"
#include "framework/grid/SelColor.h"
#include "platform/db/Field.h"
#include "platform/rtl/ClassRegistry.h"
#include "platform/toolkit/CheckLst.h"
#include "platform/toolkit/DragDrop.h"
#include "platform/toolkit/ExtCtrlsPanels.h"

#include <algorithm>
#include <memory>
#include <mutex>

namespace {

// The two borders also enter the width sums in MakeList and Prepare, so a change here changes the
// width of the lists.
constexpr int kFormBorder = 10;
constexpr int kDataBorder = 4;
constexpr int kItemHeight = 18;
constexpr int kRemarkLimit = 250;

// The item's object is the column itself, stored by FillLists and BazaDragDrop; the list does not
// own it. The index must be a valid line, and an item whose object is not a column gives null.
TKvxDBColumn *ColumnOf(const TCheckListBox *list, int index)
{
    return qobject_cast<TKvxDBColumn *>(list->Items()->Objects(index));
}

// The column switches have three values: negative for unset, 0 for off, 1 for on. A positive value
// other than 1, say 2, shows as unchecked. CBoldExit and TBoldExit map the states back.
TCheckBoxState StateOfSwitch(int value)
{
    if (value < 0)
        return cbGrayed;
    return value == 1 ? cbChecked : cbUnchecked;
}

// The component is made with owner as its owner, which governs its lifetime, and parent as the
// control it is shown in. The two differ here: the form owns, a panel shows.
TKvxActiveLabel *NewLabel(TComponent *owner, TWinControl *parent, const char *name,
                          const QString &caption, const QRect &bounds)
{
    auto *label = new TKvxActiveLabel(owner);
    label->SetName(QLatin1String(name));
    label->SetParent(parent);
    label->SetBoundsRect(bounds);
    label->SetCaption(caption);
    return label;
}

TKvxActiveCheckBox *NewCheckBox(TComponent *owner, TWinControl *parent, const char *name,
                                const QString &caption, const QRect &bounds)
{
    auto *box = new TKvxActiveCheckBox(owner);
    // MakeList passes no name because it builds a numbered one afterwards.
    if (name)
        box->SetName(QLatin1String(name));
    box->SetParent(parent);
    box->SetBoundsRect(bounds);
    box->SetCaption(caption);
    return box;
}

TKvxNiceButton *NewButton(TComponent *owner, TWinControl *parent, const char *name,
                          const QString &caption, const QRect &bounds)
{
    auto *button = new TKvxNiceButton(owner);
    button->SetName(QLatin1String(name));
    button->SetParent(parent);
    button->SetBoundsRect(bounds);
    button->SetCaption(caption);
    return button;
}

// Set while the form shows a column in its detail controls, whose setters raise their click
// handlers: showing is no change.
struct TShowingScope
{
    bool &Flag;
    explicit TShowingScope(bool &flag)
        : Flag(flag)
    {
        Flag = true;
    }
    // The flag goes back to false, not to its former value, so scopes on the same flag must not be
    // nested.
    ~TShowingScope() { Flag = false; }
};

// One flag for the whole program, not one per form. BazaClick raises it; ApplyToTargets, eTitExit
// and MObsExit do nothing while it is set.
bool g_ShowingColumn = false;

} // namespace

// ---------------------------------------------------------------------------------------------
// Rules

namespace ColumnEditorRules {

// Gives each selectable column its place for showing: visible before hidden within a group,
// otherwise in the present order. With sep = 2, column 0 hidden, 1 visible, 3 secondary visible, 4
// principal hidden and 5 principal visible, the answer is {1, 0, 2, 5, 4, 3}.
std::vector<int> ShowNumbering(const std::vector<TColumnTraits> &columns, int sep)
{
    const int count = static_cast<int>(columns.size());
    // -1 marks a column that gets no number, which is one that cannot be selected and is not the
    // separator. NumberForShow leaves the InternalIndex of such a column alone.
    std::vector<int> index(columns.size(), -1);
    int counter = -1;
    // Each call is one pass that continues the shared counter, so the order of the calls below is
    // the order of the columns.
    const auto number = [&](int from, int to, auto &&wanted) {
        for (int i = from; i < to; ++i)
            if (i != sep && columns[i].CanSelect && wanted(columns[i]))
                index[i] = ++counter;
    };
    const auto visible = [](const TColumnTraits &c) { return c.OldVisible; };
    const auto hidden = [](const TColumnTraits &c) { return !c.OldVisible; };
    // Without a usable separator there are no groups, and the secondary and tertiary flags play no
    // part.
    if (sep < 0 || sep >= count) {
        number(0, count, visible);
        number(0, count, hidden);
        return index;
    }
    number(0, sep, visible);
    number(0, sep, hidden);
    // The separator keeps its own position even when fewer numbers were given before it. With sep
    // = 3 and one unselectable column in front, the base columns get 0 and 1, 2 stays unused, and
    // the next group starts at 4.
    index[sep] = sep;
    counter = sep;
    const auto inSet = [](bool secondary, bool tertiary, bool shown) {
        return [=](const TColumnTraits &c) {
            const bool principal = !c.IsSecondary && !c.IsTertiary;
            // A principal column is one with neither flag. The flags are expected to exclude each
            // other, as ApplyList sets them; a column with both would be numbered again in the
            // tertiary pass.
            const bool member = secondary ? c.IsSecondary : tertiary ? c.IsTertiary : principal;
            return member && c.OldVisible == shown;
        };
    };
    for (const auto &[secondary, tertiary] :
         {std::pair{false, false}, std::pair{true, false}, std::pair{false, true}}) {
        number(sep + 1, count, inSet(secondary, tertiary, true));
        number(sep + 1, count, inSet(secondary, tertiary, false));
    }
    return index;
}

// Only the first letter stays a capital: "DATA DOC" becomes "Data doc". The empty test is needed
// because text[0] may not be written in an empty string.
QString ItemText(const QString &title)
{
    QString text = title.toLower();
    if (!text.isEmpty())
        text[0] = text[0].toUpper();
    return text;
}

} // namespace ColumnEditorRules

// ---------------------------------------------------------------------------------------------
// The form

TFrmSelCol::TFrmSelCol(TComponent *owner)
    : TKvxDBEditForm(owner)
{}

TFrmSelCol::~TFrmSelCol() = default;

// Builds one column list with its header and "select all" box, and sets panel to the new panel.
// PData must exist already. The tag, 0 to 3, places the panel and is also the index into SelectAll
// and into the list array of KvxActiveCheckBox1Click, so the tags must follow the order Baza,
// Principale, Secundare, Tertiare.
TCheckListBox *TFrmSelCol::MakeList(TPanel *&panel, const char *panelName, const char *listName,
                                    const QString &caption, int tag)
{
    panel = NewBarePanel(this, PData, QLatin1String(panelName), alLeft);
    // Left to right in the order the lists are made: the align pass keeps the left order.
    const int width = (892 - 2 * kFormBorder - 2 * kDataBorder) / 4;
    // The width is (892 - 20 - 8) / 4 = 216, so the panels start at 0, 216, 432 and 648. Without
    // distinct left edges the alLeft panels would have nothing to be ordered by.
    panel->SetBounds(tag * width, 0, width, panel->Height());
    TPanel *header =
        NewBarePanel(this, panel, QLatin1String(panelName) + QStringLiteral("Head"), alTop);
    header->SetHeight(22);
    header->SetCaption(caption);
    auto *box = NewCheckBox(this, header, nullptr, QString(), QRect(4, 3, 16, 16));
    box->SetName(QStringLiteral("KvxActiveCheckBox%1").arg(tag + 1));
    box->SetTag(tag);
    box->SetHint(QStringLiteral("Multiselect#selectie pentru modificare proprietati "));
    box->SetShowHint(true);
    box->OnClick = [this](QObject *sender) { KvxActiveCheckBox1Click(sender); };
    SelectAll[tag] = box;

    auto *list = new TCheckListBox(this);
    list->SetName(QLatin1String(listName));
    list->SetParent(panel);
    list->SetAlign(alClient);
    list->SetItemHeight(kItemHeight);
    list->Font()->SetHeight(-15);
    list->SetMultiSelect(true);
    list->OnClick = [this](QObject *sender) { BazaClick(sender); };
    // The four lists share the same drag handlers, which tell the lists apart by sender and
    // source. That is what lets an item move from one group to another.
    TDragSettings *drag = TDragSettings::Of(list);
    drag->DragMode = dmAutomatic;
    drag->OnStartDrag = [this](QObject *sender) { BazaStartDrag(sender); };
    drag->OnDragOver = [this](QObject *sender, QObject *source, int x, int y, TDragState,
                              bool &accept) { BazaDragOver(sender, source, x, y, accept); };
    drag->OnDragDrop = [this](QObject *sender, QObject *source, int x, int y) {
        BazaDragDrop(sender, source, x, y);
    };
    drag->OnEndDrag = [this](QObject *sender, QObject *target, int, int) {
        BazaEndDrag(sender, target);
    };
    return list;
}

// Makes the controls and wires their handlers. Parents come before their children: PTop, Panel1,
// PChecks, PColors and PData must each exist before something is placed in them.
void TFrmSelCol::BuildComponents()
{
    SetName(QStringLiteral("FrmSelCol"));
    SetCaption(QStringLiteral("Coloane vizibile in grila"));
    SetBorderWidth(kFormBorder);
    SetClientWidth(892);
    SetClientHeight(556);
    SetPosition(poScreenCenter);
    SetKeyPreview(true);

    PTop = NewBarePanel(this, this, QStringLiteral("PTop"), alTop);
    PTop->SetHeight(44);
    LName = NewLabel(this, PTop, "LName", QString(), QRect(4, 2, 600, 18));
    LName->Font()->SetStyle(fsBold);
    Label6 = NewLabel(this, PTop, "Label6", QStringLiteral("Cale spre configurari: "),
                      QRect(4, 24, 140, 16));
    Cale = new TKvxActiveEdit(this);
    Cale->SetName(QStringLiteral("Cale"));
    Cale->SetParent(PTop);
    Cale->SetBounds(146, 20, 560, 21);
    Cale->SetReadOnly(true);
    btOK = NewButton(this, PTop, "btOK", QStringLiteral("O&K"), QRect(772, 4, 100, 36));
    btOK->SetKind(mkOK);
    // Set again after SetKind, so that the text is this one whatever caption the kind brings.
    btOK->SetCaption(QStringLiteral("O&K"));
    btOK->SetModalResult(mrOk);
    btOK->Font()->SetStyle(fsBold);
    btOK->OnClick = [this](QObject *sender) { btOKClick(sender); };

    Panel1 = NewBarePanel(this, this, QStringLiteral("Panel1"), alBottom);
    Panel1->SetHeight(170);
    LColoana = NewLabel(this, Panel1, "LColoana", QStringLiteral("?"), QRect(0, 0, 0, 20));
    LColoana->SetAlign(alTop);
    // An opaque label is needed for the background colour set next to be seen.
    LColoana->SetTransparent(false);
    LColoana->SetColor(0x503020);
    LColoana->Font()->SetColor(clWhite);
    LColoana->Font()->SetStyle(fsBold);

    NewLabel(this, Panel1, "LTit", QStringLiteral("Titlu"), QRect(4, 28, 70, 16));
    eTit = new TKvxActiveEdit(this);
    eTit->SetName(QStringLiteral("eTit"));
    eTit->SetParent(Panel1);
    eTit->SetBounds(76, 26, 300, 21);
    // The edits and the memo write on leaving the control, so a text is stored once and not at
    // each keystroke.
    eTit->OnExit = [this](QObject *sender) { eTitExit(sender); };
    NewLabel(this, Panel1, "LFormat", QStringLiteral("Format"), QRect(4, 54, 70, 16));
    eFormat = new TKvxActiveEdit(this);
    eFormat->SetName(QStringLiteral("eFormat"));
    eFormat->SetParent(Panel1);
    eFormat->SetBounds(76, 52, 300, 21);
    eFormat->OnExit = [this](QObject *sender) { eFormatExit(sender); };
    NewLabel(this, Panel1, "LObs", QStringLiteral("Observatii"), QRect(4, 80, 70, 16));
    MObs = new TKvxActiveMemo(this);
    MObs->SetName(QStringLiteral("MObs"));
    MObs->SetParent(Panel1);
    MObs->SetBounds(76, 78, 300, 84);
    MObs->OnExit = [this](QObject *sender) { MObsExit(sender); };

    PChecks = NewBarePanel(this, Panel1, QStringLiteral("PChecks"), alRight);
    PChecks->SetWidth(480);
    CBold = NewCheckBox(this, PChecks, "CBold", QStringLiteral("Text bold"), QRect(4, 28, 120, 20));
    TBold =
        NewCheckBox(this, PChecks, "TBold", QStringLiteral("Titlu bold"), QRect(4, 52, 120, 20));
    TLeft =
        NewCheckBox(this, PChecks, "TLeft", QStringLiteral("Titlu left"), QRect(4, 76, 120, 20));
    // The grayed state stands for a switch that is unset, so it must be reachable here.
    for (TKvxActiveCheckBox *box : {CBold, TBold, TLeft})
        box->SetAllowGrayed(true);
    // Despite their names, these three handlers run on the click, so a switch reaches the columns
    // at once.
    CBold->OnClick = [this](QObject *sender) { CBoldExit(sender); };
    TBold->OnClick = [this](QObject *sender) { TBoldExit(sender); };
    TLeft->OnClick = [this](QObject *sender) { TLeftExit(sender); };

    PColors = NewBarePanel(this, PChecks, QStringLiteral("PColors"), alRight);
    PColors->SetWidth(330);
    NewLabel(this, PColors, "LCulori", QStringLiteral("Culori coloana"), QRect(4, 28, 120, 16));
    const auto colourPanel = [this](const char *name, const QString &caption, int top) {
        auto *panel = new TPanel(this);
        panel->SetName(QLatin1String(name));
        panel->SetParent(PColors);
        panel->SetBounds(4, top, 120, 24);
        panel->SetCaption(caption);
        // The panel must paint its own background, since its colour is what shows the column's
        // colour.
        panel->SetParentBackground(false);
        return panel;
    };
    CColor = colourPanel("CColor", QStringLiteral("Coloana"), 48);
    CColor->OnClick = [this](QObject *sender) { CColorClick(sender); };
    CTitleColor = colourPanel("CTitleColor", QStringLiteral("Titlu"), 76);
    CTitleColor->OnClick = [this](QObject *sender) { CTitleColorClick(sender); };
    CColorOld = NewButton(this, PColors, "CColorOld", QString(), QRect(128, 48, 40, 24));
    CColorOld->OnClick = [this](QObject *sender) { CColorOldClick(sender); };
    CTitleColorOld = NewButton(this, PColors, "CTitleColorOld", QString(), QRect(128, 76, 40, 24));
    CTitleColorOld->OnClick = [this](QObject *sender) { CTitleColorOldClick(sender); };
    BReset =
        NewButton(this, PColors, "BReset", QStringLiteral("Reset#culori"), QRect(180, 48, 120, 52));
    BReset->SetHint(QStringLiteral("Reset culori#toate coloanele"));
    BReset->SetShowHint(true);
    BReset->OnClick = [this](QObject *sender) { BResetClick(sender); };

    PData = NewBarePanel(this, this, QStringLiteral("PData"), alClient);
    PData->SetBorderWidth(kDataBorder);
    Baza = MakeList(PBaza, "PBaza", "Baza", QStringLiteral("Coloane de baza"), 0);
    Principale =
        MakeList(PPrincipale, "PPrincipale", "Principale", QStringLiteral("Coloane principale"), 1);
    Secundare =
        MakeList(PSecundare, "PSecundare", "Secundare", QStringLiteral("Coloane secundare"), 2);
    Tertiare = MakeList(PTertiare, "PTertiare", "Tertiare", QStringLiteral("Coloane tertiare"), 3);
    WSuplim = (kFormBorder + kDataBorder) * 2;
}

// Fits the built form to one grid; call it after the components exist and before the form is
// shown, because DoShow does nothing without Grid. Call it once per form: in view mode the width
// of PChecks is reduced again by each call.
void TFrmSelCol::Prepare(TKvxDBCustomGrid *grid, bool viewMode)
{
    Grid = grid;
    // A grid without a separator has no groups, so only the Baza list is offered.
    Slim = grid->SeparatorColumn() == -1;
    SetTag(Slim ? 0 : 1);
    WSuplim = (BorderWidth() + PData->BorderWidth()) * 2;
    if (Slim) {
        PPrincipale->SetVisible(false);
        PSecundare->SetVisible(false);
        PTertiare->SetVisible(false);
        // One list plus the borders on both sides: with the built sizes 216 + (10 + 4) * 2 = 244.
        SetWidth(PBaza->Width() + WSuplim);
    }
    PColors->SetVisible(!viewMode);
    TLeft->SetVisible(!viewMode);
    // Takes back the room of the hidden colour panel, 480 - 330 = 150, which still holds the check
    // boxes at the left.
    if (viewMode)
        PChecks->SetWidth(PChecks->Width() - PColors->Width());
}

void TFrmSelCol::Resize()
{
    TKvxDBEditForm::Resize();
    // The slim form keeps the width of its single list. The PData test covers a resize that comes
    // before BuildComponents has made the panels.
    if (Slim || !PData)
        return;
    // Shares the inner width equally; the division drops up to 3 pixels, which stay free at the
    // right.
    const int width = (Width() - WSuplim) / 4;
    for (TPanel *panel : {PBaza, PPrincipale, PSecundare, PTertiare})
        panel->SetWidth(width);
}

// Starts each showing with no current column, so the detail handlers stay idle until a list is
// clicked or a "select all" box is used.
void TFrmSelCol::DoShow()
{
    TKvxDBEditForm::DoShow();
    CurList = nullptr;
    ObsCol = nullptr;
    if (!Grid)
        return;
    for (TCheckListBox *list : {Baza, Principale, Secundare, Tertiare})
        list->SetMultiSelect(true);
    LName->SetCaption(Grid->SaveName);
    Cale->SetText(TKvxDBCustomGrid::LayoutFolder() + Grid->SaveName);
    // The order matters: the numbers must be in place before the grid reorders, and FillLists
    // walks the columns in grid order, so it has to come last.
    NumberForShow();
    Grid->ReorderColumns();
    FillLists();
}

// Copies the columns' traits out so that the numbering rule works on plain values, then writes the
// numbers back. The traits must follow the field order of TColumnTraits. OldVisible is used, the
// same value that FillLists shows as the check mark.
void TFrmSelCol::NumberForShow()
{
    const int count = Grid->Columns()->Count();
    std::vector<ColumnEditorRules::TColumnTraits> traits;
    traits.reserve(count);
    for (int i = 0; i < count; ++i) {
        const TKvxDBColumn *column = Grid->Column(i);
        traits.push_back(
            {column->CanSelect(), column->OldVisible, column->IsSecondary(), column->IsTertiary()});
    }
    const std::vector<int> index =
        ColumnEditorRules::ShowNumbering(traits, Grid->SeparatorColumn());
    for (int i = 0; i < count; ++i)
        if (index[i] >= 0)
            Grid->Column(i)->InternalIndex = index[i];
}

void TFrmSelCol::FillLists()
{
    const int sep = Grid->SeparatorColumn();
    for (TCheckListBox *list : {Baza, Principale, Secundare, Tertiare})
        list->Clear();
    for (int i = 0; i < Grid->Columns()->Count(); ++i) {
        TKvxDBColumn *column = Grid->Column(i);
        // The separator, selector columns and unselectable columns are not offered, so OK does not
        // change their visibility or group.
        if (i == sep || column->IsSelector() || !column->CanSelect())
            continue;
        // The flags decide before the position does. An unflagged column goes by its side of the
        // separator: with sep = 2, column 1 lands in Baza and column 5 in Principale. Without a
        // separator it goes to Baza.
        TCheckListBox *list = Baza;
        if (column->IsSecondary())
            list = Secundare;
        else if (column->IsTertiary())
            list = Tertiare;
        else if (sep >= 0 && i > sep)
            list = Principale;
        const int at = list->Items()->AddObject(
            ColumnEditorRules::ItemText(column->Title()->Caption()), column);
        list->SetChecked(at, column->OldVisible);
    }
}

// ---------------------------------------------------------------------------------------------
// Showing a column

void TFrmSelCol::BazaClick(QObject *sender)
{
    auto *list = qobject_cast<TCheckListBox *>(sender);
    // Must stand before the first setter, because filling the check boxes raises their click
    // handlers, which would write the values straight back to the selected columns.
    TShowingScope showing(g_ShowingColumn);
    LColoana->SetCaption(QStringLiteral("?"));
    MObs->Clear();
    if (!list || list->ItemIndex() < 0)
        return;
    TKvxDBColumn *column = ColumnOf(list, list->ItemIndex());
    if (!column)
        return;
    ObsCol = column;
    CurList = list;
    LColoana->SetCaption(column->Title()->Caption());
    MObs->SetText(column->Observatii());
    eTit->SetText(column->Titlu());
    CBold->SetState(StateOfSwitch(column->ColBold()));
    TBold->SetState(StateOfSwitch(column->TitluBold()));
    TLeft->SetState(StateOfSwitch(column->TitluLeft()));
    // The column's own format comes first. Only when it is empty, and the field is of a float or
    // BCD type, is the field's format shown; for other types the edit stays empty.
    QString format = column->DisplayFormat();
    if (TField *field = column->Field();
        format.isEmpty() && field &&
        (field->DataType() == ftFloat || field->DataType() == ftBCD ||
         field->DataType() == ftFMTBcd))
        format = field->DisplayFormat();
    eFormat->SetText(format);
    ShowColors();
}

// Reads the colours back from ObsCol, so the panels show what the column really holds after a
// change. The two "old" buttons carry the colours that a click on them restores.
void TFrmSelCol::ShowColors()
{
    if (!ObsCol)
        return;
    CColor->SetColor(ObsCol->Color());
    CTitleColor->SetColor(ObsCol->Title()->Color());
    CColorOld->SetColor(ObsCol->OldColColor());
    CTitleColorOld->SetColor(ObsCol->OldTitleColor());
}

void TFrmSelCol::KvxActiveCheckBox1Click(QObject *sender)
{
    auto *box = qobject_cast<TKvxActiveCheckBox *>(sender);
    if (!box || box->Tag() < 0 || box->Tag() > 3)
        return;
    TCheckListBox *list = std::array{Baza, Principale, Secundare, Tertiare}[box->Tag()];
    CurList = list;
    // The first column becomes the current one, so a change can be made to the whole list without
    // clicking an item first. For an empty list ObsCol is null and the detail handlers do nothing.
    ObsCol = list->Count() > 0 ? ColumnOf(list, 0) : nullptr;
    for (int i = 0; i < list->Count(); ++i)
        list->SetSelected(i, box->Checked());
}

// ---------------------------------------------------------------------------------------------
// Detail changes

std::vector<TKvxDBColumn *> TFrmSelCol::Targets() const
{
    // The selected items of CurList or, when none is selected, ObsCol alone. The result is never
    // empty, but the caller must have checked that both pointers are set, as ApplyToTargets does.
    std::vector<TKvxDBColumn *> targets;
    if (CurList->MultiSelect())
        for (int i = 0; i < CurList->Count(); ++i)
            if (CurList->Selected(i))
                if (TKvxDBColumn *column = ColumnOf(CurList, i))
                    targets.push_back(column);
    if (targets.empty())
        targets.push_back(ObsCol);
    return targets;
}

// The common path of the changes that may hit several columns: it refuses while a column is being
// shown or none is current, then calls change once per target.
template<typename Change>
void TFrmSelCol::ApplyToTargets(Change change)
{
    if (g_ShowingColumn || !ObsCol || !CurList)
        return;
    for (TKvxDBColumn *column : Targets())
        change(column);
    // The focused line becomes the current column, so a ShowColors that follows shows the colours
    // of that line.
    if (CurList->ItemIndex() >= 0)
        if (TKvxDBColumn *current = ColumnOf(CurList, CurList->ItemIndex()))
            ObsCol = current;
}

void TFrmSelCol::CBoldExit(QObject *)
{
    const TCheckBoxState state = CBold->State();
    ApplyToTargets([state](TKvxDBColumn *column) {
        column->SetColBold(state == cbChecked ? 1 : state == cbUnchecked ? 0 : -1);
    });
}

void TFrmSelCol::TBoldExit(QObject *)
{
    const TCheckBoxState state = TBold->State();
    ApplyToTargets([state](TKvxDBColumn *column) {
        column->SetTitluBold(state == cbChecked ? 1 : state == cbUnchecked ? 0 : -1);
    });
}

void TFrmSelCol::TLeftExit(QObject *)
{
    const bool left = TLeft->State() == cbChecked;
    ApplyToTargets([left](TKvxDBColumn *column) { column->SetTitluLeft(left ? 1 : 0); });
}

void TFrmSelCol::eFormatExit(QObject *)
{
    const QString format = eFormat->Text();
    ApplyToTargets([&format](TKvxDBColumn *column) { column->SetDisplayFormat(format); });
}

void TFrmSelCol::eTitExit(QObject *)
{
    // A title belongs to one column, so it goes to ObsCol only and not to the other selected ones.
    // The remark in MObsExit is handled the same way.
    if (!g_ShowingColumn && ObsCol)
        ObsCol->SetTitlu(eTit->Text());
}

void TFrmSelCol::MObsExit(QObject *)
{
    // Longer remarks are cut to their first 250 characters without a message.
    if (!g_ShowingColumn && ObsCol)
        ObsCol->SetObservatii(MObs->Text().left(kRemarkLimit));
}

void TFrmSelCol::CColorClick(QObject *)
{
    // Tested here as well as in ApplyToTargets, because ObsCol is read for the starting colour
    // before that, and the dialog should not open with nothing to change.
    if (!ObsCol || !CurList)
        return;
    const TColor color = ChooseColor(ObsCol->Color());
    ApplyToTargets([color](TKvxDBColumn *column) {
        column->SetColor(color);
        column->ZebraColor = 0;
    });
    ShowColors();
}

void TFrmSelCol::CTitleColorClick(QObject *)
{
    if (!ObsCol || !CurList)
        return;
    const TColor color = ChooseColor(ObsCol->Title()->Color());
    ApplyToTargets([color](TKvxDBColumn *column) {
        column->Title()->SetColor(color);
        column->ZebraColor = 0;
    });
    ShowColors();
}

void TFrmSelCol::CColorOldClick(QObject *)
{
    // Each target gets back its own old colour, so several selected columns may end up with
    // different ones.
    ApplyToTargets([](TKvxDBColumn *column) {
        column->SetColor(column->OldColColor());
        column->ZebraColor = 0;
    });
    ShowColors();
}

void TFrmSelCol::CTitleColorOldClick(QObject *)
{
    ApplyToTargets(
        [](TKvxDBColumn *column) { column->Title()->SetColor(column->OldTitleColor()); });
    ShowColors();
}

void TFrmSelCol::BResetClick(QObject *)
{
    // The reset is the grid's own and does not go through the selected targets; afterwards the
    // panels are read again from the current column.
    if (Grid)
        Grid->AllColorsClick(nullptr);
    ShowColors();
}

// ---------------------------------------------------------------------------------------------
// Dragging

namespace {

// The line under a point of list: Y div the line height plus the top line.
int LineAt(const TCheckListBox *list, int y)
{
    return y / list->ItemHeight() + list->TopIndex();
}

} // namespace

// Notes what is dragged. DropIndex and DragCol are cleared first, so a start without a current
// item leaves nothing of the previous drag for the drop or the end to act on.
void TFrmSelCol::BazaStartDrag(QObject *sender)
{
    DropIndex = -1;
    DragCol = nullptr;
    auto *list = qobject_cast<TCheckListBox *>(sender);
    if (!list || list->Count() == 0 || list->ItemIndex() < 0)
        return;
    DragIndex = list->ItemIndex();
    DragCol = ColumnOf(list, DragIndex);
    // The check mark is kept apart because the item is deleted and inserted anew on the drop;
    // BazaEndDrag puts it back.
    DragChecked = list->Checked(DragIndex);
}

void TFrmSelCol::BazaDragOver(QObject *sender, QObject *, int, int y, bool &accept)
{
    // Accepted before the tests, so an empty list can take a drop too. Whether the source is a
    // column list is checked on the drop.
    accept = true;
    auto *list = qobject_cast<TCheckListBox *>(sender);
    if (!list || list->Count() == 0)
        return;
    // Moves the current line along with the pointer. ItemIndex therefore no longer tells what is
    // dragged, which is why DragIndex is kept.
    list->SetItemIndex(std::clamp(LineAt(list, y), 0, list->Count() - 1));
}

void TFrmSelCol::BazaDragDrop(QObject *sender, QObject *source, int, int y)
{
    auto *target = qobject_cast<TCheckListBox *>(sender);
    auto *from = qobject_cast<TCheckListBox *>(source);
    if (!target || !from || !DragCol || DragIndex < 0 || DragIndex >= from->Count())
        return;
    from->Items()->Delete(DragIndex);
    // The upper limit is Count, not Count - 1, so a drop below the last item appends.
    const int at = std::clamp(LineAt(target, y), 0, target->Count());
    target->Items()->InsertObject(at, ColumnEditorRules::ItemText(DragCol->Title()->Caption()),
                                  DragCol);
    DropIndex = at;
}

// Runs for a cancelled drag too; DropIndex is then still -1 and no check mark is touched.
void TFrmSelCol::BazaEndDrag(QObject *, QObject *target)
{
    DragCol = nullptr;
    auto *list = qobject_cast<TCheckListBox *>(target);
    if (DropIndex >= 0 && list && DropIndex < list->Count())
        list->SetChecked(DropIndex, DragChecked);
}

// ---------------------------------------------------------------------------------------------
// OK

void TFrmSelCol::ApplyList(TCheckListBox *list, int &counter, bool dynamicWidth, bool secondary,
                           bool tertiary)
{
    for (int i = 0; i < list->Count(); ++i) {
        TKvxDBColumn *column = ColumnOf(list, i);
        if (!column)
            continue;
        // The width is noted while the column is still visible, before SetVisible below. A column
        // 120 wide that is unchecked keeps 120 in InvisibleWidth, and gets it back when it is
        // later checked with a width below 1.
        if (column->Visible())
            column->InvisibleWidth = column->Width();
        const bool checked = list->Checked(i);
        column->OldVisible = checked;
        column->SetVisible(checked);
        if (column->Visible() && column->Width() < 1)
            column->SetWidth(column->InvisibleWidth);
        column->SetDynamicWidth(dynamicWidth);
        column->SetIsSecondary(secondary);
        column->SetIsTertiary(tertiary);
        // The counter holds the last number given and is shared by the caller's lists, so the
        // numbers run on from one list to the next.
        column->InternalIndex = ++counter;
    }
}

// Turns the lists into column numbers. With 3 base, 2 principal and 1 secondary item, the base
// columns get 0 to 2, the separator 3, the principal ones 4 and 5, and the secondary one 6.
void TFrmSelCol::btOKClick(QObject *)
{
    if (!Grid)
        return;
    int counter = -1;
    ApplyList(Baza, counter, Slim, false, false);
    if (!Slim) {
        const int sep = Grid->SeparatorColumn();
        // The separator goes right behind the base columns. Its place follows the present length
        // of Baza, as items may have been dragged across, and it must be numbered before the
        // reorder, while sep still names the right column.
        if (sep >= 0 && sep < Grid->Columns()->Count())
            Grid->Column(sep)->InternalIndex = Baza->Count();
        counter = Baza->Count();
        ApplyList(Principale, counter, true, false, false);
        ApplyList(Secundare, counter, true, true, false);
        ApplyList(Tertiare, counter, true, false, true);
    }
    Grid->ReorderColumns();
    // The reorder can move the separator, so its position is looked up again: the first selector
    // column found is taken.
    if (!Slim)
        for (int i = 0; i < Grid->Columns()->Count(); ++i)
            if (Grid->Column(i)->IsSelector()) {
                Grid->SetSeparatorColumn(i);
                break;
            }
}

// ---------------------------------------------------------------------------------------------

void ShowColumnEditor(TKvxDBCustomGrid *grid, bool viewMode)
{
    if (!grid)
        return;
    // The form has no owner; the unique_ptr deletes it. Prepare must come between Create and
    // ShowModal, since it needs the panels and DoShow needs the grid.
    std::unique_ptr<TFrmSelCol> form(TForm::Create<TFrmSelCol>(nullptr));
    form->Prepare(grid, viewMode);
    form->ShowModal();
    QPointer<TKvxDBCustomGrid> guard(grid);
    form.reset();
    // The grid is repainted once the form is gone; the guarded pointer is null if the grid went
    // with it.
    if (guard)
        guard->Invalidate();
}

// May be called repeatedly, also from several threads; the class is registered once.
void KvxColumnEditorInit()
{
    static std::once_flag once;
    std::call_once(once, [] { RegisterClass<TFrmSelCol>(); });
}
