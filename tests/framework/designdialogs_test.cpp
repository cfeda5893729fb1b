// The designer's small dialogs as a user meets them: the ordering check list, the alignment
// chooser and the text editor, each shown modally and answered by mouse clicks.

#include "ChooserUser.h"
#include "KvxScriptedBoxes.h"
#include "framework/controls/KvxImageSource.h"
#include "framework/designer/EditMemo.h"
#include "framework/designer/InputAlign.h"
#include "framework/designer/SelAndMove.h"
#include "platform/db/Field.h"
#include "platform/db/MemTable.h"
#include "platform/toolkit/ButtonClick.h"
#include "platform/toolkit/ExtCtrls.h"
#include "platform/toolkit/StdCtrls.h"
#include "platform/toolkit/StdEdits.h"
#include "tests/support/qt_printers.h"

#include <gtest/gtest.h>
#include <utility>

namespace {

// 12632256 is 0xC0C0C0, with 192 in all three colour parts. It is the colour of the panels that
// are not chosen.
constexpr TColor Silver = 12632256;

// The shared pictures loaded, as the application has them, or missing, for one case; what
// was there before comes back afterwards.
class TFacesForCase
{
public:
    // The global is taken over and set to null, so the case starts without pictures and the
    // earlier object is kept out of reach of DoneKvxImageSource.
    explicit TFacesForCase(bool loaded)
        : FSaved(std::exchange(GlobalImageSource, nullptr))
    {
        if (loaded)
            InitKvxImageSource();
    }
    ~TFacesForCase()
    {
        // The case's own pictures are released before the saved pointer returns. In the other
        // order the release would act on the saved object.
        DoneKvxImageSource();
        GlobalImageSource = FSaved;
    }
    // A copy would release and restore the global a second time.
    TFacesForCase(const TFacesForCase &) = delete;
    TFacesForCase &operator=(const TFacesForCase &) = delete;

private:
    TKvxImageSource *FSaved;
};

TEST(SelectAndOrderItems, NoTickedLineGivesAnEmptyTextAndCancelGivesFalse)
{
    const QList<TOrderedItem> items{{QStringLiteral("A"), true}, {QStringLiteral("B"), false}};
    struct TCase
    {
        const char *Name;
        bool Ok;
        bool ByMouse; // a mouse click on the button, else the button's click message
        bool Faces;   // the buttons' face pictures loaded
    };
    const TCase cases[] = {
        {"OK by message", true, false, false},
        {"cancel by message", false, false, false},
        {"OK by mouse", true, true, true},
        {"cancel by mouse", false, true, true},
        {"OK by mouse without face pictures", true, true, false},
        {"cancel by mouse without face pictures", false, true, false},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        // Made before the dialog and destroyed after it, so the pictures' state holds for the
        // dialog's whole life.
        const TFacesForCase faces(c.Faces);
        TKvxScriptedBoxes boxes(true);
        boxes.Runner->Answer([&c](TCustomForm &form) {
            auto &dialog = static_cast<TESelAndMove &>(form);
            EXPECT_EQ(dialog.Caption(), QStringLiteral("Coloane"));
            // A is the one ticked line, so clicking it leaves none ticked.
            ClickListBox(dialog.ListaOptiuni, 0);
            TKvxNiceButton *button = c.Ok ? dialog.btOK : dialog.BRefacere;
            if (c.ByMouse)
                UserClick(button);
            else
                button->Perform(BM_CLICK);
        });
        // The text starts filled to show that it is cleared on both answers. The return value
        // alone tells OK from cancel.
        QString text = QStringLiteral("old");
        EXPECT_EQ(SelectAndOrderItems(items, QStringLiteral("Coloane"), text), c.Ok);
        EXPECT_EQ(text, QString());
    }
}

TEST(InputAlignPlacement, BelowTheButtonAboveNearTheBottomAndOnTheScreenSideways)
{
    const QSize screen(1000, 800);
    const QSize form(372, 300);
    struct TCase
    {
        const char *Name;
        QRect Button;
        QPoint Expected;
    };
    // The first case centres the form on the button: 400 + 50 - 186 = 264, with the top 5 below
    // the button at 125. At 600 the form would end at 925, past 800, so it goes above: 600 - 300 =
    // 300. With the button at 250 above would be -50, so the form touches the button's lower edge
    // at 850. Sideways, -156 becomes 0 and 794 becomes 1000 - 372 = 628.
    const TCase cases[] = {
        {"below, centred", QRect(400, 100, 100, 20), QPoint(264, 125)},
        {"above near the bottom", QRect(400, 600, 100, 20), QPoint(264, 300)},
        {"just below when above runs off", QRect(400, 250, 100, 600), QPoint(264, 850)},
        {"kept at the left edge", QRect(10, 100, 40, 20), QPoint(0, 125)},
        {"kept at the right edge", QRect(960, 100, 40, 20), QPoint(628, 125)},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(InputAlignPlacement(screen, &c.Button, form), c.Expected);
    }
    // Without a button the form is centred on the screen: (1000 - 372) / 2 = 314 and (800 - 300) /
    // 2 = 250.
    EXPECT_EQ(InputAlignPlacement(screen, nullptr, form), QPoint(314, 250));
}

TEST(InputAlignDialog, ShowsTheAlignmentWhiteAndAnswersTheClickedPanelOnOK)
{
    for (const bool ok : {true, false}) {
        SCOPED_TRACE(ok ? "OK" : "cancel");
        TKvxScriptedBoxes boxes(true);
        QList<TColor> colours;
        boxes.Runner->Answer([&](TCustomForm &form) {
            auto &dialog = static_cast<TEInputAlign &>(form);
            // The colours are read before the click and compared after the dialog closes. PClient
            // comes last, so the last entry is white for the initial alClient.
            for (TPanel *p : {dialog.PNone, dialog.PTop, dialog.PBottom, dialog.PLeft,
                              dialog.PRight, dialog.PClient})
                colours << p->Color();
            // The click moves the white from PClient to PLeft, so one panel at a time shows as
            // chosen.
            UserClick(dialog.PLeft);
            EXPECT_EQ(dialog.PLeft->Color(), clWhite);
            EXPECT_EQ(dialog.PClient->Color(), Silver);
            (ok ? dialog.BOk : dialog.BCancel)->Perform(BM_CLICK);
        });
        TAlign al = alClient;
        EXPECT_EQ(InputAlignDialog(nullptr, al), ok);
        // On cancel the caller's value stays as it was, although another panel was clicked.
        EXPECT_EQ(al, ok ? alLeft : alClient);
        EXPECT_EQ(colours, (QList<TColor>{Silver, Silver, Silver, Silver, Silver, clWhite}));
    }
}

TEST(EditMemoDialog, PipesShowAsLinesAndAreStoredByTheCallersChoice)
{
    struct TCase
    {
        bool PipeLines;
        bool Ok;
        const char *Stored;
        int Lines;
    };
    // The edited text has three lines in all cases. With PipeLines they are stored joined by '|',
    // otherwise with CR LF. Cancel returns 0 lines and leaves the field alone.
    const TCase cases[] = {
        {true, true, "unu|doi|trei", 3},
        {false, true, "unu\r\ndoi\r\ntrei", 3},
        {true, false, "unu|doi", 0},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Stored);
        TMemTable table(nullptr);
        table.FieldDefs().Add(QStringLiteral("Items"), ftString, 100);
        table.CreateDataSet();
        table.AppendRecord({QStringLiteral("unu|doi")});
        TForm host(nullptr);
        // The host stands low enough for the editor to fit above the button, which is the
        // placement checked below.
        host.SetBounds(100, 400, 400, 200);
        TButton button(&host);
        button.SetParent(&host);
        button.SetBounds(20, 100, 200, 24);
        host.Show();
        TKvxScriptedBoxes boxes(true);
        boxes.Runner->Answer([&](TCustomForm &form) {
            auto &editor = static_cast<TEditMemo &>(form);
            EXPECT_EQ(editor.Memo->Lines()->Count(), 2);
            // With pipe storage the Enter key does not add a line in the memo. The line added
            // below is set as text, not typed.
            EXPECT_EQ(editor.Memo->WantReturns(), !c.PipeLines);
            EXPECT_EQ(editor.Width(), 300);
            const QPoint corner = host.ClientToScreen(QPoint(20, 100));
            // The editor's left edge meets the button's, and its bottom ends one pixel above the
            // button's top.
            EXPECT_EQ(QPoint(editor.Left(), editor.Top() + editor.Height() + 1), corner);
            editor.Memo->SetText(editor.Memo->Text() + QStringLiteral("\r\ntrei"));
            (c.Ok ? editor.BOk : editor.BCancel)->Perform(BM_CLICK);
        });
        EXPECT_EQ(EditMemoDialog(&button, nullptr, table.Fields().Fields(0), c.PipeLines,
                                 QStringLiteral("Valori"), false),
                  c.Lines);
        EXPECT_EQ(table.Fields().Fields(0)->AsString(), QString::fromLatin1(c.Stored));
        // On OK the button shows the stored text. It had no caption before, so after cancel it is
        // still empty.
        EXPECT_EQ(button.Caption(), c.Ok ? QString::fromLatin1(c.Stored) : QString());
    }
}

} // namespace
