/*
 * Lets the user tick lines in a modal check list and reports which were chosen. The free routines
 * share one form through ChooserForm: it is opened, filled, shown, read and closed, in that order,
 * and ChooseLines runs the whole sequence in one call. Each list item points at a record owned by
 * the form, from which Optiunea hands out the codes, so items and records have to be added and
 * freed together. Placement is worked out by a function that touches no form.
 */
#include "framework/designer/ChooseFrm.h"

#include "framework/controls/KvxButtons.h"
#include "framework/controls/KvxCheckBoxes.h"
#include "framework/controls/KvxColors.h"
#include "framework/controls/KvxPanels.h"
#include "platform/rtl/ClassRegistry.h"
#include "platform/toolkit/Application.h"
#include "platform/toolkit/CheckLst.h"
#include "platform/toolkit/ExtCtrls.h"
#include "platform/toolkit/Screen.h"
#include "platform/toolkit/StdCtrls.h"

#include <algorithm>
#include <cmath>

namespace {

// A line's object: the holder of its codes, owned by the chooser.
class TChooseLineRecord : public QObject
{
public:
    explicit TChooseLineRecord(const TChooseRec &rec)
        : Rec(rec)
    {}
    TChooseRec Rec;
};

TKvxTouchButton *MakeChooserButton(TComponent *owner, TWinControl *parent, const char *name,
                                   TKvxButtonKind kind, TModalResult result)
{
    auto *button = new TKvxTouchButton(owner);
    button->SetName(QLatin1String(name));
    button->SetParent(parent);
    button->SetAlign(alRight);
    button->SetWidth(40);
    button->SetKind(kind);
    button->SetCaptionVisible(false);
    button->SetModalResult(result);
    return button;
}

} // namespace

// At 96 dots per inch a 1920 by 1080 screen leaves a room of 1915 by 1052. A 357 by 354 form for a
// 100 by 25 button at (1700, 900) would end at 1279 below it, so it goes above, at 900 - 354 =
// 546; it would also end at 2057 on the right, so its right edge meets the button's, at 1800 - 357
// = 1443.
QRect ChooserPlacement(const QSize &screen, int ppi, const QRect *button, const QSize &form)
{
    if (!button)
        return QRect(
            QPoint((screen.width() - form.width()) / 2, (screen.height() - form.height()) / 2),
            form);
    const auto scaled = [ppi](int length) { return int(std::lround(double(length) * ppi / 96.0)); };
    const int roomHeight = scaled(screen.height() - 28);
    const int roomWidth = scaled(screen.width() - 5);
    // The far edges are computed by hand because QRect::bottom() and right() lie one pixel short
    // of top plus height and left plus width.
    const int buttonTop = button->top();
    const int buttonBottom = button->top() + button->height();
    const int buttonLeft = button->left();
    const int buttonRight = button->left() + button->width();

    int top = buttonBottom;
    int height = form.height();
    if (top + height > roomHeight) {
        if (buttonTop - height >= 1) {
            top = buttonTop - height;
        } else {
            // Neither side fits the form. With a room of 572 and a button from 300 to 325, above
            // is 300 and below 247, so the form becomes 300 high at top 0. Were below the larger,
            // top would stay at the button's lower edge.
            const int above = buttonTop;
            const int below = roomHeight - buttonBottom;
            height = std::max(above, below);
            if (above >= below)
                top = 0;
        }
    }
    int left = buttonLeft;
    int width = form.width();
    if (left + width > roomWidth) {
        if (buttonRight - width >= 1) {
            left = buttonRight - width;
        } else {
            const int leftRoom = buttonRight;
            const int rightRoom = roomWidth - buttonLeft;
            width = std::max(leftRoom, rightRoom);
            if (leftRoom >= rightRoom)
                left = 0;
        }
    }
    return QRect(left, top, width, height);
}

TChooseFrm::TChooseFrm(TComponent *owner)
    : TKvxTitleForm(owner)
{}

TChooseFrm::~TChooseFrm() = default;

void TChooseFrm::BuildComponents()
{
    SetName(QStringLiteral("ChooseFrm"));
    SetCaption(QStringLiteral("Selecteaza inregistrarile dorite"));
    SetClientWidth(357);
    SetClientHeight(354);
    Constraints()->MinWidth = 350;
    Constraints()->MinHeight = 350;
    SetColor(cl2);
    SetPosition(poDesigned);

    Panel1 = NewBarePanel(this, this, QStringLiteral("Panel1"), alTop);
    Panel1->SetParentColor(true);
    Panel1->SetHeight(40);
    KvxTouchButton2 = MakeChooserButton(this, Panel1, "KvxTouchButton2", mkXRosu, mrCancel);
    KvxTouchButton2->SetCancel(true);
    KvxTouchButton3 = MakeChooserButton(this, Panel1, "KvxTouchButton3", mkOK, mrOk);
    Panel2 = NewBarePanel(this, Panel1, QStringLiteral("Panel2"), alClient);
    Panel2->SetParentColor(true);
    xToate = new TKvxActiveCheckBox(this);
    xToate->SetName(QStringLiteral("xToate"));
    xToate->SetParent(Panel2);
    xToate->SetBounds(10, 11, 120, 19);
    xToate->SetCaption(QStringLiteral(" Toate"));
    xToate->SetChecked(true);
    // The handler is attached after the first tick because it walks Optiuni, which is only built
    // further down.
    xToate->AfterChange = [this](QObject *) { xToateAfterChange(); };

    PClona = NewBarePanel(this, this, QStringLiteral("PClona"), alClient);
    PClona->SetParentColor(true);
    PClona->SetBorderWidth(10);
    Optiuni = new TCheckListBox(this);
    Optiuni->SetName(QStringLiteral("Optiuni"));
    Optiuni->SetParent(PClona);
    Optiuni->SetAlign(alClient);
    // Lines of equal text stay apart: each carries codes of its own.
    Optiuni->Items()->SetDuplicates(dupAccept);
    Optiuni->Items()->SetSorted(true);
    Optiuni->SetItemHeight(21);
    Optiuni->SetCheckBoxPadding(8);
    Optiuni->SetColor(cl3);
}

void TChooseFrm::DoCreate()
{
    SkipSQLParams = true;
    // Kept before the base class runs, so that it is the caption set in BuildComponents.
    XToateCaption = xToate->Caption();
    FCustomCheckbox = false;
    TKvxTitleForm::DoCreate();
}

// Switching it on leaves caption and ticks alone and only stops the lines from following the check
// box. Switching it off restores the caption but does not bring the lines into step. The check on
// xToate allows a call before the components are built.
void TChooseFrm::SetCustomCheckbox(bool value)
{
    FCustomCheckbox = value;
    if (!value && xToate)
        xToate->SetCaption(XToateCaption);
}

void TChooseFrm::xToateAfterChange()
{
    if (FCustomCheckbox)
        return;
    const bool tick = xToate->Checked();
    for (int i = 0; i < Optiuni->Count(); ++i)
        Optiuni->SetChecked(i, tick);
}

void TChooseFrm::NewLine(const QString &den, bool chk, qint64 cod1, qint64 cod2, qint64 cod3,
                         qint64 cod4, qint64 cod5)
{
    // The form owns the record and the list gets a plain pointer to it. Growth of the vector moves
    // the owning pointers, not the records, so the pointers in the list stay valid.
    FRecords.push_back(
        std::make_unique<TChooseLineRecord>(TChooseRec{cod1, cod2, cod3, cod4, cod5}));
    // The list is sorted, so the new line can land anywhere; the returned index has to be used,
    // not the last one.
    const int index = Optiuni->Items()->AddObject(den, FRecords.back().get());
    if (!chk)
        return;
    Optiuni->SetChecked(index, true);
    Optiuni->SetTopIndex(index);
}

int TChooseFrm::Count() const
{
    return Optiuni->Count();
}

QString TChooseFrm::Denumirea(int i) const
{
    return Optiuni->Items()->Strings(i);
}

bool TChooseFrm::Selectat(int i) const
{
    return Optiuni->Checked(i);
}

// The result points into the line's own record: changes made through it stay with the line, and it
// is dangling after FreeLines. It is nullptr when the item's object is no such record.
PChooseRec TChooseFrm::Optiunea(int i) const
{
    auto *holder = dynamic_cast<TChooseLineRecord *>(Optiuni->Items()->Objects(i));
    return holder ? &holder->Rec : nullptr;
}

void TChooseFrm::FreeLines()
{
    // The list is emptied first, so that no item points at a deleted record.
    Optiuni->Clear();
    FRecords.clear();
}

void OpenChooseForm(const QString &caption)
{
    // A chooser still open is closed along with its lines, which keeps ChooserForm the only one.
    CloseChooseForm();
    ChooserForm = TForm::Create<TChooseFrm>(Application.Get());
    if (!caption.isEmpty())
        ChooserForm->SetCaption(caption);
}

void AddChooseLine(const QString &text, bool ticked)
{
    if (ChooserForm)
        ChooserForm->NewLine(text, ticked);
}

bool ShowChooseForm(TButton *button, bool noneTicked)
{
    if (!ChooserForm)
        return false;
    TChooseFrm &form = *ChooserForm;
    // Equal values mean the check box is the opposite of what is asked. It starts ticked, so with
    // noneTicked false the lines keep the ticks they were added with, while with noneTicked true
    // it is cleared and the lines with it, unless CustomCheckbox is on.
    if (form.xToate->Checked() == noneTicked) {
        form.xToate->SetChecked(!noneTicked);
        form.xToateAfterChange();
    }
    QRect buttonRect;
    if (button)
        buttonRect = QRect(button->ClientToScreen(QPoint(0, 0)), button->BoundsRect().size());
    form.SetBoundsRect(ChooserPlacement(QSize(Screen->Width(), Screen->Height()),
                                        form.PixelsPerInch(), button ? &buttonRect : nullptr,
                                        form.BoundsRect().size()));
    // The form is not closed here whatever the answer, so its ticks and codes can still be read
    // and it can be shown again.
    return form.ShowModal() == mrOk;
}

QStringList ChosenLines()
{
    QStringList lines;
    if (!ChooserForm)
        return lines;
    // The texts come in the list's sorted order, not in the order they were added.
    for (int i = 0; i < ChooserForm->Count(); ++i)
        if (ChooserForm->Selectat(i))
            lines << ChooserForm->Denumirea(i);
    return lines;
}

void CloseChooseForm()
{
    if (!ChooserForm)
        return;
    // The local pointer deletes the form on return. ChooserForm is cleared beforehand, so code
    // running during the teardown finds no open chooser, and FreeLines runs while Optiuni still
    // exists.
    std::unique_ptr<TChooseFrm> form(ChooserForm.data());
    ChooserForm = nullptr;
    form->FreeLines();
}

void ChooseFrmInit()
{
    ChooserForm = nullptr;
    RegisterClass<TChooseFrm>();
}

void ChooseFrmDone()
{
    CloseChooseForm();
}

QStringList ChooseLines(const QString &caption, const QList<KvxHooks::TChoiceLine> &lines,
                        TButton *button, bool noneTicked)
{
    OpenChooseForm(caption);
    QStringList chosen;
    try {
        for (const KvxHooks::TChoiceLine &line : lines)
            AddChooseLine(line.Text, line.Ticked);
        if (ShowChooseForm(button, noneTicked))
            chosen = ChosenLines();
    } catch (...) {
        // Without this a failure while adding or showing lines would leave the chooser open; the
        // caller still gets the exception.
        CloseChooseForm();
        throw;
    }
    CloseChooseForm();
    return chosen;
}
