/*
 * Builds a titled window, keeps its title parts in step with the form, and brackets its time on
 * screen with SQL parameter scripts. Loaded adopts the title bar and information label that the
 * build step made, or makes them. From then on WndProc feeds them caption and enabled changes,
 * turns hits on the painted bar into caption hits and has the frame rings drawn. DoShow saves the
 * connection's current script before running the form's own, and DoClose runs the saved one. The
 * bar and label are watched through QPointer, so code that uses them tests for null first.
 */
#include "framework/forms/KvxTitleForm.h"

#include "framework/data/KvxHolder.h"
#include "framework/data/KvxMent32Global.h"
#include "framework/forms/KvxTitleBar.h"
#include "platform/rtl/ClassRegistry.h"
#include "platform/rtl/PropertyAccess.h"
#include "platform/toolkit/Application.h"
#include "platform/toolkit/Screen.h"
#include "platform/toolkit/StdCtrls.h"

#include <cmath>

namespace {

// A form made without an owner, or for the application, belongs to the main form while that
// shows.
TComponent *TitleFormOwner(TComponent *owner)
{
    const TApplication *app = Application;
    if (owner && owner != app)
        return owner;
    TCustomForm *mainForm = Application->MainForm();
    if (mainForm && mainForm->Visible())
        return mainForm;
    // With no visible main form the given owner goes through unchanged, null included.
    return owner;
}

// Converts a length given for 96 pixels per inch to the screen's density, rounded to the nearest
// pixel: 5 at 120 per inch is 6.25, so 6.
int ScaledPixels(int value)
{
    return static_cast<int>(std::lround(value * Screen->PixelsPerInch() / 96.0));
}

} // namespace

TKvxTitleForm::TKvxTitleForm(TComponent *owner)
    : TKvxPaintedForm(TitleFormOwner(owner))
{
    // The lists and tables exist before the build step, so the components it makes may use them.
    Reset();
    InitDesignTables();
    SetKeyPreview(true);
    // Qt paints every window through its backing store, so the flag only records the request.
    SetDoubleBuffered(true);
    SetSelfDrawnFrame(true);
    // The inset equals the number of rings PaintRings draws, so the client area begins where the
    // innermost ring ends. Both follow FrameWidth.
    SetClientInset(QMargins(FrameWidth, FrameWidth, FrameWidth, FrameWidth));
}

void TKvxTitleForm::BuildComponents()
{
    // An override must not call this version, since it raises every time. ClassName() puts the
    // class actually being made into the message.
    throw Exception(QStringLiteral("Resource %1 not found").arg(ClassName()));
}

// When this bar exists before Loaded runs, the scan there finds it by type and makes no second
// one. While its bounds stay empty, the hit test in WndProc cannot match it, so it drags nothing.
void TKvxTitleForm::AddFlatTitleBar()
{
    auto *bar = new TKvxTitleBar(this);
    bar->SetName(QStringLiteral("KvxTitleBar1"));
    bar->SetParent(this);
    bar->SetBounds(0, 0, 0, 0);
}

void TKvxTitleForm::DoCreate()
{
    // What the build step set stays (TransparentMode among it).
    LoadedCount = 0;
    // Taken before the inherited call, so these keep the built size and place even if that call
    // moves or resizes the form.
    BufMaxWidth = Width();
    BufMaxHeight = Height();
    BufTop = Top();
    BufLeft = Left();
    TForm::DoCreate();
}

void TKvxTitleForm::Loaded()
{
    TKvxPaintedForm::Loaded();
    // PaintRings fills the inner rings with Color() as it stands, so the default marker is
    // replaced by a real grey.
    if (Color() == clDefault)
        SetColor(0x909090);
    // The first bar in component order wins, and the scan stops once both parts are found.
    for (int i = 0; i < ComponentCount() && !(FTitleBar && FLabelInfo); ++i) {
        TComponent *c = Components(i);
        if (!FTitleBar)
            if (auto *bar = qobject_cast<TKvxTitleBar *>(c))
                FTitleBar = bar;
        if (!FLabelInfo && c->Name() == QStringLiteral("FmtLabelInfo1") &&
            c->InheritsFrom(QStringLiteral("TKvxFmtLabel")))
            FLabelInfo = qobject_cast<TLabel *>(c);
    }
    if (!FTitleBar) {
        auto *bar = new TKvxTitleBar(this);
        bar->SetName(QStringLiteral("KvxTitleBar1"));
        bar->SetParent(this);
        bar->SetGrayed(false);
        bar->SetTitleColor(0xFFFFFF);
        FTitleBar = bar;
    }
    // A caption set while the components were built reached no bar yet; an empty bar takes it
    // now, so the strip says what the form's caption says.
    if (FTitleBar && FTitleBar->Caption().isEmpty() && !Caption().isEmpty())
        FTitleBar->SetCaption(Caption());
    // The formatted label comes with the labels module; until then the form has none.
    if (!FLabelInfo)
        if (const TComponentClass *cls = GetClass(QStringLiteral("TKvxFmtLabel"))) {
            auto *label = qobject_cast<TLabel *>(cls->Create(this));
            if (label) {
                label->SetName(QStringLiteral("FmtLabelInfo1"));
                label->SetParent(this);
                label->SetAutoSize(true);
                // This place holds until the first hit test, when WndProc moves the label to the
                // right end of the title.
                label->SetBounds(60, ScaledPixels(5), label->Width(), 18);
                label->SetAlignment(taRightJustify);
                label->SetAnchors({akLeft, akTop, akRight});
                label->SetTransparent(true);
                label->SetCaption(QString());
                label->Font()->SetName(QStringLiteral("Tahoma"));
                label->Font()->SetCharset(1);
                label->Font()->SetColor(clWhite);
                label->Font()->SetHeight(-11);
                label->Font()->SetStyle({});
                label->SetParentFont(false);
                // By its colour name, as the designer writes it; a plain write of the text
                // would not go through the colour names.
                if (IsPublishedProp(label, QStringLiteral("ShadowColor")))
                    SetPropAsString(label, QStringLiteral("ShadowColor"),
                                    QStringLiteral("clBlack"));
                FLabelInfo = label;
            }
        }
    // The visibility setters may have run before the parts existed; their flags take effect here.
    if (FTitleBar)
        FTitleBar->SetVisible(FVisibleTitleBar);
    if (FLabelInfo)
        FLabelInfo->SetVisible(FVisibleLabelInfo);
}

// Without a bar only the flag changes, and Loaded applies it later. The early return compares with
// the flag, not with the bar, so a bar hidden directly is not brought back by setting true again.
void TKvxTitleForm::SetVisibleTitleBar(bool value)
{
    if (value == FVisibleTitleBar)
        return;
    FVisibleTitleBar = value;
    if (FTitleBar)
        FTitleBar->SetVisible(value);
}

void TKvxTitleForm::SetVisibleLabelInfo(bool value)
{
    if (value == FVisibleLabelInfo)
        return;
    FVisibleLabelInfo = value;
    if (FLabelInfo)
        FLabelInfo->SetVisible(value);
}

TKvxCustomizer *TKvxTitleForm::GetCustomizer(int index) const
{
    return FCustomizers.GetCustomizer(index);
}

void TKvxTitleForm::AddCustomizer(TKvxCustomizer *customizer)
{
    FCustomizers.AddCustomizer(customizer);
}

void TKvxTitleForm::RemoveCustomizer(TKvxCustomizer *customizer)
{
    FCustomizers.RemoveCustomizer(customizer);
}

void TKvxTitleForm::RemoveAll(bool freeOnRemove)
{
    FCustomizers.RemoveAll(freeOnRemove);
}

void TKvxTitleForm::SetCommonInfo()
{
    TKvxSQLConnection *connection = KvxMent32Global::g_CurrentConnection;
    if (!connection)
        return;
    // The connection is the global one, so the cleared values are gone for every form that reads
    // them from it, not for this form alone.
    connection->SetKX_Proiect(QString());
    connection->SetKX_Beneficiar(QString());
    connection->SetKX_Domeniu(QString());
    connection->SetKX_Tip(QString());
    connection->SetKX_Executant(QString());
    connection->SetKX_Problema(QString());
    connection->SetKX_Termen(0);
    connection->SetKX_CodDoc(0);
    connection->SetKX_TipDoc(0);
    connection->SetKX_AGENDA(0);
    connection->SetKX_Part(0);
    connection->SetKX_Subunit(0);
    connection->SetKX_Gest(0);
    connection->SetKX_Contact(0);
    connection->SetKX_Pers(0);
}

void TKvxTitleForm::DoMouse(QObject *, TMouseButton, TShiftState, int, int) {}

void TKvxTitleForm::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    TKvxPaintedForm::MouseDown(button, shift, x, y);
    // The hook runs after the inherited handling and gets the form itself as sender.
    DoMouse(this, button, shift, x, y);
}

void TKvxTitleForm::DoShow()
{
    TKvxPaintedForm::DoShow();
    TimingStep(Caption(), QString());
    // Without a connection there is no script to look up, run or put back.
    TKvxSQLConnection *connection = KvxMent32Global::g_CurrentConnection;
    // DoClose tests the same flag, so SkipSQLParams has to keep its value from show to close for
    // the two scripts to pair up.
    if (SkipSQLParams || !connection)
        return;
    // The key is made afresh at every show from the caller's prefix.
    FLastKey = SQLParamsKey;
    // With prefix "Doc", name "FrmA" and Tag 3 the key is "DocFrmA3". Search forms use the bare
    // prefix, so those with the same prefix share one key.
    if (!InheritsFrom(QStringLiteral("TKvxDBSearchBaseForm")))
        FLastKey += Name() + QString::number(Tag());
    KvxSQLConnection::GetDialogSQLParams(connection, 1, FLastKey, SQLParams);
    TraceMessage(QString(), QString(50, u'_'));
    TraceMessage(QString(), QString(50, u'*'));
    TraceMessage(QStringLiteral("@ SQLParamsKey: "), FLastKey);
    TraceMessage(QString(), QString(23, u'-'));
    // Must be read before ExecSQLParams runs the form's script, or the script to go back to could
    // be lost.
    SQLParamsExit = connection->CurrentSQLParams;
    connection->ExecSQLParams(SQLParams);
    TraceMessage(QStringLiteral("@ SQLParamsExit = "), SQLParamsExit);
    TraceMessage(QString(), QString(49, u'='));
}

void TKvxTitleForm::DoClose(TCloseAction &action)
{
    TKvxPaintedForm::DoClose(action);
    if (ComponentState() & csDesigning || SkipSQLParams)
        return;
    // Looked up afresh, because the connection of the show may be gone by now.
    if (TKvxSQLConnection *connection = KvxMent32Global::g_CurrentConnection)
        connection->ExecSQLParams(SQLParamsExit);
}

void TKvxTitleForm::DoHide()
{
    TKvxPaintedForm::DoHide();
    if (TCustomForm *paravan = ParavanFrm.data()) {
        // Cleared before the window is hidden and deleted, so a nested DoHide finds nothing left
        // to delete.
        ParavanFrm = nullptr;
        paravan->SetAlphaBlendValue(0);
        paravan->Hide();
        delete paravan;
    }
}

// Asked again at each paint and size change, since Tag, window state and border style can change
// while the form lives.
bool TKvxTitleForm::HasRings() const
{
    return Tag() != 1234 && !InheritsFrom(QStringLiteral("TKvxMessageForm")) &&
           ClassName() != QStringLiteral("TMessageForm") && WindowState() != wsMinimized &&
           BorderStyle() != bsNone;
}

void TKvxTitleForm::PaintRings()
{
    TCanvas *canvas = WindowCanvas();
    if (!canvas || !HasRings())
        return;
    const int w = Width();
    const int h = Height();
    // Each ring is four strips one pixel thick, in window coordinates. With a width of 100, a
    // height of 50 and i = 2, the left strip is at x 2, the right at x 97 and the bottom at y 47,
    // the upright ones 46 high.
    for (int i = 0; i < FrameWidth; ++i) {
        canvas->Brush()->SetColor(i == 0 ? TColor(0x404040) : Color());
        canvas->Brush()->SetStyle(bsSolid);
        canvas->FillRect(QRect(i, i, 1, h - 2 * i));
        canvas->FillRect(QRect(w - i - 1, i, 1, h - 2 * i));
        canvas->FillRect(QRect(i, i, w - 2 * i, 1));
        canvas->FillRect(QRect(i, h - i - 1, w - 2 * i, 1));
    }
}

// Works in two passes around the inherited handling: the first switch can answer a message and
// return, the second reacts to what the inherited code has already changed.
void TKvxTitleForm::WndProc(TMessage &message)
{
    switch (message.Msg) {
    case WM_NCHITTEST:
        // The information label keeps to the right end of the title, however the form was
        // sized since.
        if (FLabelInfo) {
            FLabelInfo->SetAutoSize(true);
            FLabelInfo->SetTop(1);
            // With a width of 400, a label of 80 and 96 pixels per inch, Left becomes 400 - 80 -
            // 30 = 290.
            FLabelInfo->SetLeft(Width() - FLabelInfo->Width() -
                                static_cast<int>(std::lround(PixelsPerInch() * 30.0 / 96.0)));
        }
        if (FTitleBar && FTitleBar->Visible() && (!TouchMode || Tag() == 990)) {
            // Hit tests carry screen coordinates, so the bar's rectangle is turned into screen
            // coordinates too.
            const QPoint p = SmallPointToPoint(message.LParam);
            QRect bar(FTitleBar->ClientToScreen(QPoint(0, 0)), FTitleBar->BoundsRect().size());
            // A bar covering x 100 to 299 therefore answers for 104 to 303.
            bar.translate(4, 0);
            if (bar.contains(p)) {
                message.Result = HTCAPTION;
                return;
            }
        }
        break;
    case WM_NCLBUTTONDBLCLK:
        if (message.WParam == HTCAPTION) {
            // Posted, so the size changes after this message is done. A form in any state but
            // normal is restored.
            PostMessage(this, WM_SYSCOMMAND, WindowState() != wsNormal ? SC_RESTORE : SC_MAXIMIZE);
            message.Result = 0;
            return;
        }
        break;
    case WM_GETMINMAXINFO: {
        // The inherited code fills the structure first; run later, it could overwrite the limits
        // set below.
        TKvxPaintedForm::WndProc(message);
        auto *info = reinterpret_cast<TMinMaxInfo *>(message.LParam);
        info->ptMinTrackSize = QPoint(30, 10);
        info->ptMaxPosition = QPoint(0, 0);
        if (TCustomForm *mainForm = Application->MainForm())
            info->ptMaxSize = QPoint(mainForm->Width(), mainForm->Height());
        return;
    }
    default:
        break;
    }
    TKvxPaintedForm::WndProc(message);
    switch (message.Msg) {
    case WM_NCPAINT:
        PaintRings();
        break;
    case WM_SIZE:
    case WM_NCACTIVATE:
        // The rings follow the new size and the activation at the next frame paint.
        if (HasRings() && HandleAllocated())
            InvalidateFrame();
        break;
    case WM_ENABLE:
        if (FTitleBar)
            FTitleBar->SetGrayed(!Enabled());
        if (FLabelInfo)
            FLabelInfo->Repaint();
        FCustomizers.Customize(this);
        break;
    case CM_TEXTCHANGED:
        if (FTitleBar)
            FTitleBar->SetCaption(Caption());
        break;
    default:
        break;
    }
}
