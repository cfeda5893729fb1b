// The board inspector: its window, showing a tile, applying each field's edit, the small
// commands beside the fields, the group alignment and the even spacing.

#include "framework/shell/ActiveBrd.h"

#include "framework/controls/KvxActiveInputs.h"
#include "framework/controls/KvxAlignTools.h"
#include "framework/controls/KvxButtons.h"
#include "framework/controls/KvxCheckBoxes.h"
#include "framework/controls/KvxLabels.h"
#include "framework/forms/KvxTitleBar.h"
#include "framework/forms/WinOpenDlg.h"
#include "framework/grid/SelColor.h"
#include "framework/shell/KvxGraphTools.h"
#include "platform/rtl/ClassRegistry.h"
#include "platform/rtl/Files.h"
#include "platform/toolkit/Buttons.h"
#include "platform/toolkit/Dialogs.h"
#include "platform/toolkit/ExtCtrls.h"

#include <algorithm>

namespace {

constexpr TColor kInspectorGrey = clGray;

TPanel *InspectorPanel(TComponent *owner, TWinControl *parent, const char *name,
                       const QRect &bounds, const QString &caption = QString())
{
    auto *panel = new TPanel(owner);
    panel->SetName(QLatin1String(name));
    panel->SetParent(parent);
    panel->SetBounds(bounds.x(), bounds.y(), bounds.width(), bounds.height());
    panel->SetCaption(caption);
    panel->SetColor(kInspectorGrey);
    return panel;
}

TKvxNiceButton *InspectorButton(TComponent *owner, TWinControl *parent, const QString &name,
                                const QRect &bounds, const QString &caption)
{
    auto *button = new TKvxNiceButton(owner);
    button->SetName(name);
    button->SetParent(parent);
    button->SetBounds(bounds.x(), bounds.y(), bounds.width(), bounds.height());
    button->SetCaption(caption);
    return button;
}

TKvxActiveEdit *InspectorEdit(TComponent *owner, TWinControl *parent, const char *name,
                              const QRect &bounds)
{
    auto *edit = new TKvxActiveEdit(owner);
    edit->SetName(QLatin1String(name));
    edit->SetParent(parent);
    edit->SetBounds(bounds.x(), bounds.y(), bounds.width(), bounds.height());
    return edit;
}

void InspectorLabel(TComponent *owner, TWinControl *parent, const QString &name, QPoint at,
                    const QString &caption)
{
    auto *label = new TLabel(owner);
    label->SetName(name);
    label->SetParent(parent);
    label->SetLeft(at.x());
    label->SetTop(at.y());
    label->SetCaption(caption);
}

TKvxActiveCheckBox *InspectorCheck(TComponent *owner, TWinControl *parent, const char *name,
                                   const QRect &bounds, const QString &caption)
{
    auto *box = new TKvxActiveCheckBox(owner);
    box->SetName(QLatin1String(name));
    box->SetParent(parent);
    box->SetBounds(bounds.x(), bounds.y(), bounds.width(), bounds.height());
    box->SetCaption(caption);
    return box;
}

// A caption's "#" is a line break on the tile and a real one in the memo.
QString CaptionToMemo(const QString &caption)
{
    // The copy is needed because replace changes the string it is called on.
    return QString(caption).replace(u'#', QStringLiteral("\r\n"));
}

QString MemoToCaption(QString text)
{
    // The pair goes first so that it gives a single "#"; a lone line feed is caught afterwards.
    // "A\r\nB\nC" becomes "A#B#C". A "#" typed in the memo is kept, so it comes back as a line
    // break the next time the tile is shown.
    return text.replace(QStringLiteral("\r\n"), QStringLiteral("#")).replace(u'\n', u'#');
}

// The caption a command gives its tile: the file name up to its extension.
QString CommandCaption(const QString &command)
{
    const QString name = ExtractFileName(command);
    const QString extension = ExtractFileExt(name);
    // "Report.pdf" gives "Report"; a name without an extension is kept whole.
    return extension.isEmpty() ? name : name.left(name.indexOf(extension));
}

// A coordinate shown rounded down to a multiple of 10.
QString TensText(int value)
{
    // Integer division drops the units toward zero: 47 shows as 40, and -47 as -40.
    return QString::number(value / 10 * 10);
}

} // namespace

// No control is made here. The control pointers stay null until BuildComponents runs, so methods
// that touch the fields must not be called before it.
TFrmActiveBrd::TFrmActiveBrd(TComponent *owner)
    : TKvxTitleForm(owner)
{}

TFrmActiveBrd::~TFrmActiveBrd() = default;

// A name's position is the shape's value: Init selects the entry by casting the shape to an index,
// and ApplyTo casts the index back. Reordering or inserting names would change which shape gets
// stored. ApplyTo also treats entries 0 to 2 apart, as the shapes that may keep the 3D flag.
const QStringList &TFrmActiveBrd::ShapeNames()
{
    static const QStringList names = {
        QStringLiteral("Dreptunghi"),   QStringLiteral("Dreptunghi rotunjit"),
        QStringLiteral("Circular "),    QStringLiteral("Linie N-S"),
        QStringLiteral("Linie E-V "),   QStringLiteral("Linie NV-SE "),
        QStringLiteral("Linie NE-SV"),  QStringLiteral("Chenar"),
        QStringLiteral("Legatura N-S"), QStringLiteral("Legatura S-N"),
        QStringLiteral("Legatura E-V"), QStringLiteral("Legatura V-E")};
    return names;
}

template<typename F>
void TFrmActiveBrd::Quietly(F fill)
{
    // The earlier value is put back rather than true, because calls nest: Init runs ShowBounds
    // while DoUpdate is already false. Switching it on there would let the rest of Init's filling
    // be applied to the tile as if the user had typed it.
    const bool saved = DoUpdate;
    DoUpdate = false;
    try {
        fill();
    } catch (...) {
        DoUpdate = saved;
        throw;
    }
    DoUpdate = saved;
}

// --- The window --------------------------------------------------------------------------------

void TFrmActiveBrd::BuildComponents()
{
    SetName(QStringLiteral("FrmActiveBrd"));
    SetCaption(QStringLiteral("ActiveBoard Inspector"));
    SetBorderStyle(bsDialog);
    SetFormStyle(fsStayOnTop);
    SetPosition(poMainFormCenter);
    SetClientWidth(473);
    // The five panels on the form are stacked by hand to fill this height: 28 + 64 + 150 + 250 +
    // 49 = 541. Changing one height means moving the panels below it too.
    SetClientHeight(541);
    SetColor(kInspectorGrey);
    Font()->SetName(QStringLiteral("Tahoma"));
    Font()->SetHeight(-11);
    SetKeyPreview(true);
    SkipSQLParams = true;

    PTit = InspectorPanel(this, this, "PTit", QRect(0, 0, 473, 28));
    ImgClose = InspectorButton(this, PTit, QStringLiteral("ImgClose"), QRect(445, 0, 28, 28),
                               QStringLiteral("X"));
    ImgClose->SetAlign(alRight);
    ImgClose->OnClick = [this](QObject *sender) { ImgCloseClick(sender); };
    KvxTitleBar1 = new TKvxTitleBar(this);
    KvxTitleBar1->SetName(QStringLiteral("KvxTitleBar1"));
    KvxTitleBar1->SetParent(PTit);
    KvxTitleBar1->SetAlign(alClient);

    // DoUpdate is still false while the controls are made, so change events raised by filling them
    // are ignored. Edits count only once Init has run.
    BuildTop();
    BuildMiddle();
    BuildBottom();
    BuildCount();
    // Must come last: it uses the mode buttons from BuildCount and the two panels PPos and PAll
    // from BuildBottom.
    SetMultiMode(false);
}

void TFrmActiveBrd::BuildTop()
{
    PTop = InspectorPanel(this, this, "PTop", QRect(0, 28, 473, 64));
    eActiune = InspectorEdit(this, PTop, "eActiune", QRect(8, 8, 330, 22));
    // Filled by code only, so it has no change handler; the action changes through BAct, BDel or
    // the command field.
    eActiune->SetReadOnly(true);
    BAct = InspectorButton(this, PTop, QStringLiteral("BAct"), QRect(344, 8, 60, 22),
                           QStringLiteral("Actiune"));
    BAct->OnClick = [this](QObject *sender) { BActClick(sender); };
    BDel = InspectorButton(this, PTop, QStringLiteral("BDel"), QRect(410, 8, 55, 22),
                           QStringLiteral("Del"));
    BDel->OnClick = [this](QObject *sender) { BDelClick(sender); };
    eComanda = InspectorEdit(this, PTop, "eComanda", QRect(8, 36, 396, 22));
    // The sender is handed on because ApplyTo finds the property to change by comparing it with
    // the field pointers. A new field needs both this wiring and a branch there.
    eComanda->OnChange = [this](QObject *sender) { ValueChanged(sender); };
    BBrowse = InspectorButton(this, PTop, QStringLiteral("BBrowse"), QRect(410, 36, 55, 22),
                              QStringLiteral("..."));
    BBrowse->OnClick = [this](QObject *sender) { BBrowseClick(sender); };
}

void TFrmActiveBrd::BuildMiddle()
{
    PMidle = InspectorPanel(this, this, "PMidle", QRect(0, 92, 473, 150));
    Ptext = InspectorPanel(this, PMidle, "Ptext", QRect(8, 8, 300, 134));
    Ptext->SetBorderWidth(4);
    eText = new TKvxActiveMemo(this);
    eText->SetName(QStringLiteral("eText"));
    eText->SetParent(Ptext);
    eText->SetAlign(alClient);
    eText->OnChange = [this](QObject *sender) { ValueChanged(sender); };
    BFont = InspectorButton(this, PMidle, QStringLiteral("BFont"), QRect(316, 8, 150, 26),
                            QStringLiteral("Font"));
    // The button's own font is the working copy of the tile's font: Init copies it in, BFontClick
    // edits it and ApplyTo copies it to the tiles. It must therefore not follow the panel's font.
    BFont->SetParentFont(false);
    BFont->OnClick = [this](QObject *sender) { BFontClick(sender); };
    eUmbra = InspectorCheck(this, PMidle, "eUmbra", QRect(316, 40, 150, 20),
                            QStringLiteral("Umbra text"));
    eUmbra->OnClick = [this](QObject *sender) { ValueChanged(sender); };
    eAlign = new TKvxRadioGroup(this);
    eAlign->SetName(QStringLiteral("eAlign"));
    eAlign->SetParent(PMidle);
    eAlign->SetBounds(316, 64, 150, 78);
    // The order carries meaning: Init and ApplyTo take index 0 as top, 1 as centre and 2 as
    // bottom.
    for (const char *item : {"Text Sus", "Text Centru", "Text Jos"})
        eAlign->Items()->Add(QLatin1String(item));
    eAlign->AfterChange = [this](QObject *sender) { ValueChanged(sender); };
}

// Builds two rows of label, edit, minus and plus. The edits come back through the reference
// parameters, which are the form's own fields.
void TFrmActiveBrd::BuildCoordinates(TPanel *panel, TKvxActiveEdit *&first, TKvxActiveEdit *&second,
                                     const char *firstName, const char *secondName,
                                     const QString &firstCaption, const QString &secondCaption)
{
    const auto row = [&](TKvxActiveEdit *&field, const char *name, const QString &caption,
                         int top) {
        InspectorLabel(this, panel, QStringLiteral("L") + QLatin1String(name), QPoint(6, top + 4),
                       caption);
        field = InspectorEdit(this, panel, name, QRect(62, top, 50, 22));
        // A plain copy of the pointer for the handlers, which outlive this call and so must not
        // hold the reference.
        TKvxActiveEdit *edit = field;
        edit->OnChange = [this](QObject *sender) { ValueChanged(sender); };
        edit->OnKeyPress = [this, edit](QObject *, QChar &key) { CoordKeyPress(edit, key); };
        // Drops the leading "e", so that "eLeft" names its buttons BDecLeft and BIncLeft.
        const QString base = QLatin1String(name).mid(1);
        InspectorButton(this, panel, QStringLiteral("BDec") + base, QRect(114, top, 24, 22),
                        QStringLiteral("-"))
            ->OnClick = [this, edit](QObject *) { ArrowClick(edit, -10); };
        InspectorButton(this, panel, QStringLiteral("BInc") + base, QRect(140, top, 24, 22),
                        QStringLiteral("+"))
            ->OnClick = [this, edit](QObject *) { ArrowClick(edit, 10); };
    };
    row(first, firstName, firstCaption, 6);
    row(second, secondName, secondCaption, 34);
}

void TFrmActiveBrd::BuildBottom()
{
    PBott = InspectorPanel(this, this, "PBott", QRect(0, 242, 473, 250));
    eColor = InspectorButton(this, PBott, QStringLiteral("eColor"), QRect(8, 8, 90, 26),
                             QStringLiteral("Culoare"));
    eColor->OnClick = [this](QObject *sender) { EColorClick(sender); };
    for (size_t i = 0; i < Swatches.size(); ++i) {
        // The helper takes a fixed name, so an empty one is passed and the numbered name, Swatch1
        // to Swatch9, is set next. The last swatch starts at 40 + 23 * 8 = 224 and ends at 244,
        // inside the panel's 250.
        TPanel *swatch = InspectorPanel(this, PBott, "", QRect(8, 40 + 23 * int(i), 90, 20));
        swatch->SetName(QStringLiteral("Swatch%1").arg(i + 1));
        swatch->SetColor(SwatchColors[i]);
        const TColor color = SwatchColors[i];
        swatch->OnClick = [this, color](QObject *) { SwatchClick(color); };
        Swatches[i] = swatch;
    }
    eShape = new TKvxActiveCombo(this);
    eShape->SetName(QStringLiteral("eShape"));
    eShape->SetParent(PBott);
    eShape->SetBounds(106, 8, 190, 22);
    // This style allows a choice from the list but no typed text, so the index can stand for the
    // shape.
    eShape->SetStyle(csDropDownList);
    for (const QString &name : ShapeNames())
        eShape->Items()->Add(name);
    eShape->OnChange = [this](QObject *sender) { ValueChanged(sender); };
    eIs3D = InspectorCheck(this, PBott, "eIs3D", QRect(306, 10, 60, 20), QStringLiteral("3D"));
    eIs3D->OnClick = [this](QObject *sender) { ValueChanged(sender); };

    PPos = InspectorPanel(this, PBott, "PPos", QRect(106, 40, 170, 64));
    BuildCoordinates(PPos, eLeft, eTop, "eLeft", "eTop", QStringLiteral("Stanga"),
                     QStringLiteral("Sus"));
    PDim = InspectorPanel(this, PBott, "PDim", QRect(106, 108, 170, 64));
    BuildCoordinates(PDim, eWidth, eHeight, "eWidth", "eHeight", QStringLiteral("Latime"),
                     QStringLiteral("Inaltime"));

    PMuta = InspectorPanel(this, PBott, "PMuta", QRect(286, 40, 180, 132));
    InspectorLabel(this, PMuta, QStringLiteral("LMuta"), QPoint(74, 56), QStringLiteral("Muta"));
    const struct
    {
        const char *Name;
        const char *Caption;
        QRect Bounds;
        int Dx, Dy;
    } arrows[] = {{"BMutaStanga", "<", QRect(20, 50, 40, 28), -10, 0},
                  {"BMutaDreapta", ">", QRect(120, 50, 40, 28), 10, 0},
                  {"BMutaSus", "^", QRect(70, 12, 40, 28), 0, -10},
                  {"BMutaJos", "v", QRect(70, 90, 40, 28), 0, 10}};
    for (const auto &arrow : arrows) {
        // Copied because the handlers run long after the local table is gone.
        const int dx = arrow.Dx, dy = arrow.Dy;
        InspectorButton(this, PMuta, QLatin1String(arrow.Name), arrow.Bounds,
                        QLatin1String(arrow.Caption))
            ->OnClick = [this, dx, dy](QObject *) { MoveClick(dx, dy); };
    }
    BuildGroup();
}

void TFrmActiveBrd::BuildGroup()
{
    // Covers the area of PPos and PDim together: both begin at 40, and 40 + 132 equals PDim's
    // lower edge, 108 + 64. SetMultiMode shows either this panel or PPos.
    PAll = InspectorPanel(this, PBott, "PAll", QRect(106, 40, 170, 132));
    InspectorLabel(this, PAll, QStringLiteral("LGrup"), QPoint(6, 4),
                   QStringLiteral("Pozitionare grup"));
    InspectorLabel(this, PAll, QStringLiteral("LOrizontala"), QPoint(6, 22),
                   QStringLiteral("orizontala"));
    InspectorLabel(this, PAll, QStringLiteral("LVerticala"), QPoint(88, 22),
                   QStringLiteral("verticala"));
    const struct
    {
        int Tag;
        const char *Caption;
    } buttons[] = {{1, "stanga"}, {2, "dreapta"}, {3, "centrate"},  {4, "echidistante"},
                   {11, "sus"},   {12, "jos"},    {13, "centrate"}, {14, "echidistante"}};
    for (const auto &b : buttons) {
        // The tag holds the layout as well as the command: above 10 means the vertical column, and
        // the units give the row. Tag 13 is row 2 of the right column, at left 88 and top 40 + 2 *
        // 22 = 84.
        const bool vertical = b.Tag > 10;
        const int row = b.Tag % 10 - 1;
        TKvxNiceButton *button = InspectorButton(this, PAll, QStringLiteral("BGrup%1").arg(b.Tag),
                                                 QRect(vertical ? 88 : 6, 40 + row * 22, 76, 20),
                                                 QLatin1String(b.Caption));
        button->SetTag(b.Tag);
        const int tag = b.Tag;
        // Tags 4 and 14 need the whole selection measured first, so they go to SpaceEvenly instead
        // of AlignClick.
        if (tag % 10 == 4)
            button->OnClick = [this, vertical](QObject *) { SpaceEvenly(vertical); };
        else
            button->OnClick = [this, tag](QObject *) { AlignClick(tag); };
        GroupButtons.push_back(button);
    }
}

void TFrmActiveBrd::BuildCount()
{
    PCount = InspectorPanel(this, this, "PCount", QRect(0, 492, 473, 49));
    PCount->SetAlignment(taRightJustify);
    const auto mode = [this](const char *name, const QString &caption, int left) {
        auto *button = new TSpeedButton(this);
        button->SetName(QLatin1String(name));
        button->SetParent(PCount);
        button->SetBounds(left, 8, 150, 32);
        button->SetCaption(caption);
        // Sharing a group makes the two buttons exclusive: pressing one releases the other.
        // MultiMode relies on this, as it looks at BMulti alone.
        button->SetGroupIndex(1);
        return button;
    };
    BUnic = mode("BUnic", QStringLiteral("Configurare obiect unic"), 8);
    BUnic->OnClick = [this](QObject *sender) { BUnicClick(sender); };
    BMulti = mode("BMulti", QStringLiteral("Configurare MultiSelect"), 162);
    BMulti->OnClick = [this](QObject *sender) { BMultiClick(sender); };
    BUnic->SetDown(true);
}

void TFrmActiveBrd::DoShow()
{
    TKvxTitleForm::DoShow();
    if (KvxTitleBar1)
        KvxTitleBar1->AllowGrayed = false;
}

void TFrmActiveBrd::Activate()
{
    TKvxTitleForm::Activate();
    // The selection can change while another window is in use, so the count is read again on each
    // activation. Coll turns null by itself if the board is destroyed.
    if (Coll)
        SetPCountCaption(Coll->SelectedCount());
}

// --- Showing -----------------------------------------------------------------------------------

void TFrmActiveBrd::SetPCountCaption(int Cate)
{
    // The trailing spaces keep the right-justified text away from the panel's edge.
    PCount->SetCaption(QString::number(Cate) + QStringLiteral(" (obiecte selectate)  "));
}

bool TFrmActiveBrd::MultiMode() const
{
    return BMulti->Down();
}

// The pressed button is the mode itself; no separate flag has to be kept in step. PMuta stays
// visible in both modes, since MoveClick works on whatever Targets returns.
void TFrmActiveBrd::SetMultiMode(bool multi)
{
    (multi ? BMulti : BUnic)->SetDown(true);
    PPos->SetVisible(!multi);
    PAll->SetVisible(multi);
}

void TFrmActiveBrd::BUnicClick(QObject *)
{
    SetMultiMode(false);
}

void TFrmActiveBrd::BMultiClick(QObject *)
{
    SetMultiMode(true);
}

void TFrmActiveBrd::ShowBounds(const TKvxGraph *tile)
{
    // Without Quietly the rounded text would be applied at once: just showing a tile at left 47
    // would move it to 40.
    Quietly([&] {
        eLeft->SetText(tile ? TensText(tile->Left()) : QString());
        eTop->SetText(tile ? TensText(tile->Top()) : QString());
        eWidth->SetText(tile ? TensText(tile->Width()) : QString());
        eHeight->SetText(tile ? TensText(tile->Height()) : QString());
    });
}

void TFrmActiveBrd::Init(TKvxGraph *aNod, TABO_Obj *aBoard)
{
    const auto fill = [&] {
        Coll = aBoard;
        Nod = aNod;
        // Also the reference that AlignClick lines the other tiles up with.
        FirstSelected = aNod;
        SetPCountCaption(aBoard ? aBoard->SelectedCount() : 0);
        // PTit and PCount stay enabled, so the window can be closed and the mode changed with no
        // tile shown.
        for (TPanel *panel : {PTop, PMidle, PBott})
            panel->SetEnabled(aNod != nullptr);
        ShowBounds(aNod);
        // Only the texts and colours are cleared. The shape, 3D, shadow and text position keep
        // their last values, out of reach in the disabled panels.
        if (!aNod) {
            eActiune->SetText(QString());
            eComanda->SetText(QString());
            eText->SetText(QString());
            eColor->SetColor(0);
            Ptext->SetColor(0);
            return;
        }
        eActiune->SetText(aNod->Action() ? aNod->Action()->Name() : QString());
        eComanda->SetText(aNod->Command());
        eText->SetText(CaptionToMemo(aNod->Text()));
        eColor->SetColor(aNod->EnabledColor());
        Ptext->SetColor(aNod->EnabledColor());
        BFont->Font()->Assign(aNod->Font());
        eText->Font()->Assign(aNod->Font());
        eShape->SetItemIndex(static_cast<int>(aNod->Shape()));
        eIs3D->SetChecked(aNod->is3D);
        eUmbra->SetChecked(aNod->FIsShadow);
        // Bottom wins if both flags are set; with neither set the text is centred.
        eAlign->SetItemIndex(aNod->FIsTxtBottom ? 2 : aNod->FIsTxtTop ? 0 : 1);
    };
    // Edits apply again once the tile shows, also when showing it failed.
    DoUpdate = false;
    // Quietly does not fit here: it would put back the earlier value, which is false before the
    // first tile, and edits would stay off.
    try {
        fill();
    } catch (...) {
        DoUpdate = true;
        throw;
    }
    DoUpdate = true;
}

void TFrmActiveBrd::ShowTileAction(TKvxGraph *tile)
{
    // The null test has to come first: with no tile shown Nod is null as well, so a null tile
    // would pass the comparison and then be used.
    if (!tile || tile != Nod)
        return;
    Quietly([&] {
        eActiune->SetText(tile->Action() ? tile->Text() : QString());
        eText->SetText(CaptionToMemo(tile->Text()));
        eComanda->SetText(tile->Command());
    });
}

// --- Applying an edit --------------------------------------------------------------------------

std::vector<TKvxGraph *> TFrmActiveBrd::Targets() const
{
    // In multi mode the shown tile has no special place: it gets the edit only if it is selected.
    // In single mode it is the sole target, whatever else is selected. An empty result means that
    // the edit changes nothing.
    std::vector<TKvxGraph *> tiles;
    if (MultiMode()) {
        if (Coll)
            for (TKvxGraph *tile : Coll->Icons())
                if (tile->Selectat())
                    tiles.push_back(tile);
    } else if (Nod) {
        tiles.push_back(Nod);
    }
    return tiles;
}

void TFrmActiveBrd::ValueChanged(QObject *Sender)
{
    if (!DoUpdate)
        return;
    for (TKvxGraph *tile : Targets())
        ApplyTo(tile, Sender);
    // The memo is deliberately set outside Quietly, so its own change handler runs and writes the
    // new caption to the same targets. Choosing "Report.pdf" thus also captions them "Report". An
    // empty command leaves the caption alone.
    if (Sender == eComanda && !eComanda->Text().isEmpty())
        eText->SetText(CommandCaption(eComanda->Text()));
}

void TFrmActiveBrd::ApplyTo(TKvxGraph *tile, QObject *Sender)
{
    tile->IncABOObjChanges();
    // Text that is not a number, such as a field emptied while typing, leaves the value as it was
    // instead of turning it into 0.
    const auto number = [](const TKvxActiveEdit *field, int &value) {
        bool ok = false;
        const int read = field->Text().trimmed().toInt(&ok);
        if (ok)
            value = read;
    };
    if (Sender == eComanda) {
        tile->SetCommand(eComanda->Text());
        // The name is read back from the tile after the command is set. With several targets the
        // field ends up showing the last tile's action.
        Quietly([&] { eActiune->SetText(tile->Action() ? tile->Action()->Name() : QString()); });
    } else if (Sender == eText) {
        tile->SetText(MemoToCaption(eText->Text()));
    } else if (Sender == eColor) {
        // Both colours are set, but Init reads back only the enabled one. The panel around the
        // memo takes the colour too, as a preview.
        tile->SetEnabledColor(eColor->Color());
        tile->SetColor(eColor->Color());
        Ptext->SetColor(eColor->Color());
    } else if (Sender == BFont) {
        tile->Font()->Assign(BFont->Font());
        tile->SetEnabledFontColor(BFont->Font()->Color());
        eText->Font()->Assign(BFont->Font());
    } else if (Sender == eShape) {
        // The index is -1 while nothing is chosen, which is not a shape.
        if (eShape->ItemIndex() >= 0)
            tile->SetShape(static_cast<TGrShape>(eShape->ItemIndex()));
        // From index 3 on the shape cannot be 3D, so the flag is cleared. The box is unticked
        // quietly, or its click handler would start a second edit in the middle of this one.
        if (eShape->ItemIndex() > 2) {
            tile->is3D = false;
            Quietly([&] { eIs3D->SetChecked(false); });
        }
    } else if (Sender == eIs3D) {
        tile->is3D = eIs3D->Checked();
    } else if (Sender == eUmbra) {
        tile->FIsShadow = eUmbra->Checked();
    } else if (Sender == eAlign) {
        // One choice of three becomes two flags: 0 sets only top, 2 sets only bottom, and 1 clears
        // both.
        tile->FIsTxtTop = eAlign->ItemIndex() == 0;
        tile->FIsTxtBottom = eAlign->ItemIndex() == 2;
    } else {
        // The three values not being edited come from the tile and not from their fields, which
        // show rounded numbers. Typing 30 as the left of a tile whose top is 47 keeps 47, though
        // the field reads 40.
        QRect bounds = tile->BoundsRect();
        int left = bounds.left(), top = bounds.top(), width = bounds.width(),
            height = bounds.height();
        if (Sender == eLeft)
            number(eLeft, left);
        else if (Sender == eTop)
            number(eTop, top);
        else if (Sender == eWidth)
            number(eWidth, width);
        else if (Sender == eHeight)
            number(eHeight, height);
        tile->SetBounds(left, top, width, height);
    }
    tile->Invalidate();
}

// --- Small commands ----------------------------------------------------------------------------

void TFrmActiveBrd::ArrowClick(TKvxActiveEdit *field, int delta)
{
    // Unreadable text counts as 0, so plus on an empty field gives 10. The result stops at 0: 5
    // with minus gives 0, not -5. Setting the text runs the change handler, which applies it; in
    // multi mode all targets get this same value.
    const int value = field->Text().trimmed().toInt();
    field->SetText(QString::number(std::max(0, value + delta)));
}

void TFrmActiveBrd::CoordKeyPress(TKvxActiveEdit *field, QChar &key)
{
    // Enter applies the text as it stands, even if it was not edited: a tile at 47 whose field
    // shows 40 moves to 40.
    if (key == QChar(13)) {
        ValueChanged(field);
        return;
    }
    // Setting the key to 0 discards it. isDigit also accepts digits of other scripts, hence the
    // upper bound at '9'. Backspace passes; a minus sign does not, so no negative number can be
    // typed.
    if (!key.isDigit() || key.unicode() > '9')
        if (key != QChar(8))
            key = QChar(0);
}

void TFrmActiveBrd::MoveClick(int dx, int dy)
{
    if (!Nod)
        return;
    // Each tile moves from its real position, so a group keeps its spacing. A left of 47 becomes
    // 57 and is shown as 50. Unlike ArrowClick, nothing stops the move at 0.
    for (TKvxGraph *tile : Targets()) {
        tile->IncABOObjChanges();
        tile->SetBounds(tile->Left() + dx, tile->Top() + dy, tile->Width(), tile->Height());
        tile->Invalidate();
    }
    ShowBounds(Nod);
}

void TFrmActiveBrd::SwatchClick(TColor color)
{
    // The button's colour is where ApplyTo reads the new value, so it must be set before
    // ValueChanged is called.
    eColor->SetColor(color);
    ValueChanged(eColor);
}

void TFrmActiveBrd::EColorClick(QObject *)
{
    eColor->SetColor(ChooseColor(eColor->Color()));
    ValueChanged(eColor);
}

void TFrmActiveBrd::BFontClick(QObject *)
{
    TFontDialog dialog(nullptr);
    dialog.SetFont(BFont->Font());
    // Cancelling leaves before the button's font is touched, so the working copy still matches
    // what was shown.
    if (!dialog.Execute())
        return;
    BFont->Font()->Assign(dialog.Font());
    ValueChanged(BFont);
}

void TFrmActiveBrd::BBrowseClick(QObject *)
{
    QString fileName = eComanda->Text();
    // Setting the field runs its change handler, which applies both the command and the caption
    // taken from the file name.
    if (WinOpenDlg::OpenFileDlg(QStringLiteral(" |*.*"), fileName))
        eComanda->SetText(fileName);
}

void TFrmActiveBrd::BActClick(QObject *)
{
    // The action setter is outside code that may destroy the tile or have another one shown. The
    // local guarded pointer keeps to the tile clicked for and turns null if it goes, which is why
    // it is tested again after the call.
    QPointer<TKvxGraph> tile = Nod;
    if (!tile)
        return;
    if (tile->OnSetAction)
        tile->OnSetAction(BAct);
    if (!tile)
        return;
    // These values come from the tile, so applying them again would be pointless and, in multi
    // mode, would copy them to the other selected tiles.
    Quietly([&] {
        eActiune->SetText(tile->Action() ? tile->Action()->Name() : QString());
        eComanda->SetText(tile->Command());
        eText->SetText(CaptionToMemo(tile->Text()));
    });
    tile->Invalidate();
}

void TFrmActiveBrd::BDelClick(QObject *)
{
    if (!Nod)
        return;
    Nod->SetAction(nullptr);
    Quietly([&] { eActiune->SetText(QString()); });
    // Left outside Quietly so that the change handler writes the empty command to the targets. The
    // caption survives, because ValueChanged derives one only from a command that is not empty.
    eComanda->SetText(QString());
}

void TFrmActiveBrd::ImgCloseClick(QObject *)
{
    // With both pointers null, ShowTileAction, MoveClick and AlignClick do nothing until Init
    // brings a new tile. Coll stays set.
    Nod = nullptr;
    FirstSelected = nullptr;
    Close();
}

// --- Group alignment and spacing ---------------------------------------------------------------

void TFrmActiveBrd::AlignClick(int Tag)
{
    if (!DoUpdate || !MultiMode() || !FirstSelected || !Coll)
        return;
    // Worked out once, before anything moves, since the reference tile may itself be selected and
    // moved in the loop. A tag that yields no line moves nothing.
    const std::optional<int> line = AlignLine(FirstSelected->BoundsRect(), Tag);
    if (!line)
        return;
    for (TKvxGraph *tile : Coll->Icons()) {
        if (!tile->Selectat())
            continue;
        const int placed = AlignedCoordinate(tile->BoundsRect(), *line, Tag);
        // Only one coordinate changes; the size and the other coordinate stay as they are.
        if (AlignsAcross(Tag))
            tile->SetLeft(placed);
        else
            tile->SetTop(placed);
        tile->IncABOObjChanges();
        tile->Invalidate();
    }
}

void TFrmActiveBrd::SpaceEvenly(bool vertical)
{
    if (!DoUpdate || !MultiMode() || !Coll)
        return;
    const std::vector<TKvxGraph *> all = Coll->Icons();
    if (all.size() < 3)
        return;
    std::vector<TKvxGraph *> selected;
    for (TKvxGraph *tile : all)
        if (tile->Selectat())
            selected.push_back(tile);
    const int n = static_cast<int>(selected.size());
    // Two tiles are the least that have a gap between them, and this also keeps the division by n
    // - 1 from being by zero.
    if (n < 2)
        return;
    const auto start = [vertical](const TKvxGraph *t) { return vertical ? t->Top() : t->Left(); };
    const auto extent = [vertical](const TKvxGraph *t) {
        return vertical ? t->Height() : t->Width();
    };
    TKvxGraph *first = selected.front();
    TKvxGraph *last = selected.front();
    int sum = 0;
    // Finds the outermost tiles by their starting edge and adds up all the sizes. On equal edges
    // the tile listed earlier is kept.
    for (TKvxGraph *tile : selected) {
        if (start(tile) < start(first))
            first = tile;
        if (start(tile) > start(last))
            last = tile;
        sum += extent(tile);
    }
    // The free space between the outer edges is shared by the n - 1 gaps. Three tiles 20 wide at
    // 0, 30 and 100 give (100 + 20 - 0 - 60) / 2 = 30, and so end at 0, 50 and 100. The division
    // drops any remainder, and the gap is negative when the tiles do not fit.
    const int gap = (start(last) + extent(last) - start(first) - sum) / (n - 1);
    first->BringToFront();
    int next = start(first) + extent(first) + gap;
    // The first tile stays put as the anchor; the others follow in the order the board lists them.
    // Each comes to the front as it is placed, so with a negative gap a later tile lies over the
    // one before.
    for (TKvxGraph *tile : selected) {
        if (tile == first)
            continue;
        if (vertical)
            tile->SetTop(next);
        else
            tile->SetLeft(next);
        next += extent(tile) + gap;
        tile->IncABOObjChanges();
        tile->BringToFront();
        tile->Invalidate();
    }
}

void ActiveBrdInit()
{
    RegisterClass<TFrmActiveBrd>();
}
