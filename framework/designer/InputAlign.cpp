/*
 * Builds a modal chooser whose panels work like radio buttons. The tag of a panel is the number of
 * its TAlign value: a click turns the panel white and puts its tag in LocalAl, and OK copies
 * LocalAl to Al. InputAlignDialog has to set both before showing the form, because DoShow marks
 * the panel that matches Al. The caller's variable changes only after mrOk. The position is worked
 * out by InputAlignPlacement from plain sizes and rectangles, without touching a form.
 */
#include "framework/designer/InputAlign.h"

#include "framework/controls/KvxButtons.h"
#include "framework/controls/KvxPanels.h"
#include "platform/toolkit/Application.h"
#include "platform/toolkit/ExtCtrls.h"
#include "platform/toolkit/Screen.h"

#include <algorithm>
#include <memory>

namespace {

constexpr TColor AlignPanelSilver = 12632256;

TKvxTouchButton *MakeAlignButton(TComponent *owner, TWinControl *parent, const char *name,
                                 TKvxButtonKind kind, TModalResult result)
{
    auto *button = new TKvxTouchButton(owner);
    button->SetName(QLatin1String(name));
    button->SetParent(parent);
    button->SetAlign(alRight);
    button->SetWidth(60);
    button->SetKind(kind);
    button->SetCaptionVisible(false);
    button->SetModalResult(result);
    return button;
}

} // namespace

QPoint InputAlignPlacement(const QSize &screen, const QRect *button, const QSize &form)
{
    if (!button)
        return QPoint((screen.width() - form.width()) / 2, (screen.height() - form.height()) / 2);
    // Uses top plus height because QRect::bottom() is one pixel less than that sum.
    int top = button->top() + button->height() + 5;
    // On a screen 1000 high, a button at 900 with height 30 and a form of 300 would give 935 and
    // end at 1235, so the form goes above, at 600. With the button at 200 and a form of 900, above
    // would be -700, so the form starts at 230, right below the button.
    if (top + form.height() > screen.height()) {
        top = button->top() - form.height();
        if (top < 0)
            top = button->top() + button->height();
    }
    // The right-hand limit is applied first and zero last, so a form wider than the screen starts
    // at its left edge. For a button at 900, 60 wide, and a form of 372 on a screen of 1000,
    // centring gives 744 and the limit brings it to 628.
    const int left = std::max(0, std::min(button->left() + (button->width() - form.width()) / 2,
                                          screen.width() - form.width()));
    return QPoint(left, top);
}

TEInputAlign::TEInputAlign(TComponent *owner)
    : TKvxTitleForm(owner)
{}

TEInputAlign::~TEInputAlign() = default;

// The tag must equal the number of the TAlign value the panel stands for, since DoShow compares it
// with Al and PanelClick casts it back.
TPanel *TEInputAlign::MakeAlignPanel(TWinControl *parent, const char *name, const char *caption,
                                     int tag, TAlign align)
{
    auto *panel = new TPanel(this);
    panel->SetName(QLatin1String(name));
    panel->SetParent(parent);
    panel->SetAlign(align);
    panel->SetCaption(QLatin1String(caption));
    panel->SetTag(tag);
    panel->SetColor(AlignPanelSilver);
    panel->OnClick = [this, panel](QObject *) { PanelClick(panel); };
    return panel;
}

void TEInputAlign::BuildComponents()
{
    SetName(QStringLiteral("EInputAlign"));
    SetTag(990);
    SetCaption(QStringLiteral("Align"));
    SetClientWidth(372);
    SetClientHeight(273);
    SetBorderStyle(bsSingle);
    SetColor(clGray);
    SetPosition(poDesigned);

    PButtons = NewBarePanel(this, this, QStringLiteral("PButtons"), alBottom);
    PButtons->SetHeight(44);
    BCancel = MakeAlignButton(this, PButtons, "BCancel", mkXRosu, mrCancel);
    BCancel->SetCancel(true);
    BOk = MakeAlignButton(this, PButtons, "BOk", mkOK, mrOk);
    BOk->OnClick = [this](QObject *) { BOkClick(); };
    PNone = MakeAlignPanel(PButtons, "PNone", "None", 0, alLeft);
    PNone->SetWidth(120);

    PAlign = NewBarePanel(this, this, QStringLiteral("PAlign"), alClient);
    PAlign->SetBorderWidth(6);
    PTop = MakeAlignPanel(PAlign, "PTop", "Top", 1, alTop);
    PBottom = MakeAlignPanel(PAlign, "PBottom", "Bottom", 2, alBottom);
    PLeft = MakeAlignPanel(PAlign, "PLeft", "Left", 3, alLeft);
    PRight = MakeAlignPanel(PAlign, "PRight", "Right", 4, alRight);
    PClient = MakeAlignPanel(PAlign, "PClient", "Client", 5, alClient);
    for (TPanel *edge : {PTop, PBottom})
        edge->SetHeight(50);
    for (TPanel *edge : {PLeft, PRight})
        edge->SetWidth(80);
}

void TEInputAlign::DoCreate()
{
    // Set ahead of the base's DoCreate, so that the flag already holds while the base runs.
    SkipSQLParams = true;
    TKvxTitleForm::DoCreate();
}

void TEInputAlign::DoShow()
{
    TKvxTitleForm::DoShow();
    for (TPanel *panel : {PNone, PTop, PBottom, PLeft, PRight, PClient})
        if (panel->Tag() == qint64(Al))
            panel->SetColor(clWhite);
}

// Paints all six panels silver first, so the previous choice need not be remembered. Al is left
// alone, which is what lets a cancel drop the click.
void TEInputAlign::PanelClick(TPanel *panel)
{
    for (TPanel *each : {PNone, PTop, PBottom, PLeft, PRight, PClient})
        each->SetColor(AlignPanelSilver);
    panel->SetColor(clWhite);
    LocalAl = TAlign(panel->Tag());
}

void TEInputAlign::BOkClick()
{
    Al = LocalAl;
}

bool InputAlignDialog(TControl *button, TAlign &al)
{
    const std::unique_ptr<TEInputAlign> dialog(TForm::Create<TEInputAlign>(Application.Get()));
    dialog->Al = al;
    // LocalAl is seeded too, so that OK without any click gives back the alignment passed in.
    dialog->LocalAl = al;
    QRect buttonRect;
    if (button)
        buttonRect = QRect(button->ClientToScreen(QPoint(0, 0)), button->BoundsRect().size());
    // The null pointer asks for centring. Passing the empty rectangle instead would place the form
    // as if a button stood at the screen's corner.
    const QPoint at =
        InputAlignPlacement(QSize(Screen->Width(), Screen->Height()),
                            button ? &buttonRect : nullptr, dialog->BoundsRect().size());
    dialog->SetLeft(at.x());
    dialog->SetTop(at.y());
    if (dialog->ShowModal() != mrOk)
        return false;
    al = dialog->Al;
    return true;
}
