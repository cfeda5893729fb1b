// A form with every standard control, drawn offscreen; its picture is written to the build
// folder (demo_form.png) for people to look at.
#include "platform/toolkit/Buttons.h"
#include "platform/toolkit/CheckLst.h"
#include "platform/toolkit/ComCtrls.h"
#include "platform/toolkit/ExtCtrlsPanels.h"
#include "platform/toolkit/Forms.h"
#include "platform/toolkit/Grids.h"
#include "platform/toolkit/Mask.h"
#include "platform/toolkit/ScrollBox.h"
#include "platform/toolkit/StdLists.h"

#include <QDir>
#include <QImage>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// Makes a control and puts it on its parent, which is its owner as well, so the result lives as
// long as the parent and need not be freed. With no caption given, the control's own caption stays
// untouched.
template<class T>
T *Make(TWinControl *parent, int left, int top, int width, int height, const QString &caption = {})
{
    auto *control = new T(parent);
    control->SetParent(parent);
    control->SetBounds(left, top, width, height);
    if (!caption.isEmpty())
        control->SetCaption(caption);
    return control;
}

} // namespace

TEST(DemoForm, ShowsEveryStandardControl)
{
    TForm form(nullptr);
    form.SetBounds(0, 0, 640, 620);
    form.SetCaption(QStringLiteral("Controls"));

    auto *top = Make<TPanel>(&form, 0, 0, 640, 40, QStringLiteral("Panel"));
    // The alignment takes over from the bounds given above. The panel keeps its height of 40 and
    // follows the form's width.
    top->SetAlign(alTop);
    top->SetBevelInner(bvLowered);
    Make<TLabel>(&form, 10, 50, 60, 17, QStringLiteral("&Label"));
    Make<TButton>(&form, 10, 75, 75, 25, QStringLiteral("Button"))->SetDefault(true);
    Make<TCheckBox>(&form, 10, 110, 120, 17, QStringLiteral("Check box"))->SetChecked(true);
    Make<TRadioButton>(&form, 10, 130, 120, 17, QStringLiteral("Radio"))->SetChecked(true);
    Make<TEdit>(&form, 10, 155, 120, 21)->SetText(QStringLiteral("Edit"));
    auto *mask = Make<TMaskEdit>(&form, 10, 180, 120, 21);
    // The mask goes in before the text, so the date is set into an edit that is already masked.
    mask->SetEditMask(QStringLiteral("99.99.9999"));
    mask->SetText(QStringLiteral("01.02.2024"));
    Make<TMemo>(&form, 10, 205, 120, 60)->Lines()->SetText(QStringLiteral("Memo\nlines"));
    auto *combo = Make<TComboBox>(&form, 10, 270, 120, 21);
    combo->Items()->SetCommaText(QStringLiteral("Combo,Two"));
    // The items come first, because an index can only select an entry that exists.
    combo->SetItemIndex(0);

    auto *group = Make<TGroupBox>(&form, 150, 50, 150, 80, QStringLiteral("Group box"));
    Make<TLabel>(group, 10, 25, 100, 17, QStringLiteral("Inside"));
    auto *radios = Make<TRadioGroup>(&form, 150, 135, 150, 80, QStringLiteral("Radio group"));
    radios->SetColumns(2);
    radios->Items()->SetCommaText(QStringLiteral("A,B,C"));
    radios->SetItemIndex(1);
    auto *list = Make<TListBox>(&form, 150, 220, 150, 70);
    list->Items()->SetCommaText(QStringLiteral("List,box,items"));
    list->SetItemIndex(1);
    auto *checks = Make<TCheckListBox>(&form, 150, 295, 150, 50);
    checks->Items()->SetCommaText(QStringLiteral("Checked,Plain"));
    checks->SetChecked(0, true);

    auto *pages = Make<TPageControl>(&form, 320, 50, 300, 180);
    for (const QString &caption : {QStringLiteral("Page"), QStringLiteral("Other")}) {
        auto *sheet = new TTabSheet(&form);
        // A sheet joins its page control through SetPageControl, not through Make. The order of
        // joining sets the page index, so Pages(0) below is "Page".
        sheet->SetPageControl(pages);
        sheet->SetCaption(caption);
    }
    Make<TLabel>(pages->Pages(0), 10, 10, 100, 17, QStringLiteral("On the first page"));

    auto *image = Make<TImage>(&form, 320, 240, 64, 64);
    TBitmap picture(32, 32);
    picture.Canvas()->Brush()->SetColor(clTeal);
    picture.Canvas()->FillRect(QRect(0, 0, 32, 32));
    image->Picture()->SetGraphic(&picture);
    // Stretching spreads the 32x32 picture over the 64x64 control. The pixel checked at the end,
    // 32,32 inside the image, would lie just outside an unstretched picture.
    image->SetStretch(true);
    Make<TSplitter>(&form, 400, 240, 3, 100);

    // Holds two 16x16 pictures side by side on a fuchsia ground: a green circle in the left half
    // and a gray one in the right, where its offset is 16 + 2 = 18.
    TBitmap glyph(32, 16);
    glyph.Canvas()->Brush()->SetColor(clFuchsia);
    glyph.Canvas()->FillRect(QRect(0, 0, 32, 16));
    glyph.Canvas()->Brush()->SetColor(clGreen);
    glyph.Canvas()->Ellipse(QRect(2, 2, 12, 12));
    glyph.Canvas()->Brush()->SetColor(clGray);
    glyph.Canvas()->Ellipse(QRect(18, 2, 12, 12));
    auto *bitBtn = Make<TBitBtn>(&form, 10, 300, 100, 28, QStringLiteral("Bit button"));
    bitBtn->SetGlyph(&glyph);
    // Tells the button that the bitmap is a strip of two pictures, so it draws one half at a time
    // and not the whole width.
    bitBtn->SetNumGlyphs(2);
    for (int i = 0; i < 3; ++i) {
        auto *speed = Make<TSpeedButton>(&form, 10 + i * 26, 335, 25, 25);
        speed->SetGlyph(&glyph);
        speed->SetNumGlyphs(2);
        // A shared group index other than 0 makes the three buttons exclude each other, and only
        // the middle one is down. They stand 26 apart, at 10, 36 and 62, which leaves one pixel
        // between them.
        speed->SetGroupIndex(1);
        speed->SetDown(i == 1);
    }
    Make<TSpeedButton>(&form, 90, 335, 40, 25, QStringLiteral("Flat"))->SetFlat(true);

    auto *images = new TImageList(&form);
    images->AddMasked(&glyph, clDefault);
    auto *tree = Make<TTreeView>(&form, 320, 320, 150, 130);
    tree->SetImages(images);
    // A null parent makes a top-level node. "Nested" goes below "Second", which is Item(1) of the
    // root. The tree is expanded only after the nodes are there, so that all levels show in the
    // picture.
    TTreeNode *root = tree->Items()->Add(nullptr, QStringLiteral("Tree"));
    for (const QString &text : {QStringLiteral("First"), QStringLiteral("Second")})
        tree->Items()->AddChild(root, text)->SetImageIndex(0);
    tree->Items()->AddChild(root->Item(1), QStringLiteral("Nested"))->SetImageIndex(1);
    tree->FullExpand();
    tree->SetSelected(root->Item(0));

    auto *scroll = Make<TScrollBox>(&form, 480, 320, 140, 130);
    Make<TLabel>(scroll, 10, 10, 100, 17, QStringLiteral("Scrolled"));
    // At 200 the button lies below the box's height of 130, so the box has something to scroll to.
    Make<TButton>(scroll, 10, 200, 75, 25, QStringLiteral("Far down"));
    auto *rich = Make<TRichEdit>(&form, 150, 350, 150, 60);
    rich->SetText(QStringLiteral("Rich edit\nfinds text"));
    // No search options are passed, so case does not count and "FINDS" matches "finds". The
    // selection length of 5 is the length of that word.
    rich->SetSelStart(rich->FindText(QStringLiteral("FINDS"), 0, -1, {}));
    rich->SetSelLength(5);

    auto *grid = Make<TStringGrid>(&form, 10, 460, 610, 120);
    grid->SetColCount(4);
    grid->SetRowCount(6);
    // Adds editing to the options the grid already has instead of replacing them.
    grid->SetOptions(grid->Options() | goEditing);
    const QStringList titles{QStringLiteral("Nume"), QStringLiteral("Stare"),
                             QStringLiteral("Port"), QStringLiteral("Data")};
    // Column 0 holds the row numbers, so titles are shifted by one: columns 1 to 3 take "Nume",
    // "Stare" and "Port".
    for (int col = 1; col < grid->ColCount(); ++col)
        grid->SetCells(col, 0, titles[col - 1]);
    // Row 0 is the title row. Row 1, for example, reads 1, "Instanta 1", "Pornit" and 8081, and
    // even rows read "Oprit".
    for (int row = 1; row < grid->RowCount(); ++row) {
        grid->SetCells(0, row, QString::number(row));
        grid->SetCells(1, row, QStringLiteral("Instanta %1").arg(row));
        grid->SetCells(2, row, row % 2 ? QStringLiteral("Pornit") : QStringLiteral("Oprit"));
        grid->SetCells(3, row, QString::number(8080 + row));
    }

    auto *menu = new TMainMenu(&form);
    for (const QString &caption :
         {QStringLiteral("&File"), QStringLiteral("&Edit"), QStringLiteral("&Help")}) {
        auto *item = new TMenuItem(&form);
        item->SetCaption(caption);
        menu->Items()->Add(item);
        auto *sub = new TMenuItem(&form);
        sub->SetCaption(QStringLiteral("&Open"));
        item->Add(sub);
    }
    // Set before the form is shown and grabbed, because the menu bar shifts the client area and
    // the pixel checks rely on that inset.
    form.SetMenu(menu);

    form.Show();
    // grab renders the widget with its children into a pixmap, so the picture does not depend on
    // what a screen shows.
    const QImage shot = form.Handle()->grab().toImage();
    ASSERT_FALSE(shot.isNull());
    // The menu bar sits above the client area.
    const QPoint client(form.ClientInset().left(), form.ClientInset().top());
    EXPECT_GT(client.y(), 0);
    // Control positions count from the client area, so the inset is added to reach picture
    // coordinates. The point is the middle of the image, 320 + 32 and 240 + 32.
    EXPECT_EQ(shot.pixelColor(client + QPoint(image->Left() + 32, image->Top() + 32)),
              ColorToQColor(clTeal));
    // Five pixels into the grid is its top left cell, which is fixed and has no text that could
    // cover the colour.
    EXPECT_EQ(shot.pixelColor(client + grid->BoundsRect().topLeft() + QPoint(5, 5)),
              ColorToQColor(clBtnFace))
        << "the grid's fixed cells";
    // Without the environment variable the picture goes to the current directory. A failed save
    // fails the test.
    const QString dir = qEnvironmentVariable("KX_BIN_DIR", QDir::currentPath());
    EXPECT_TRUE(shot.save(QDir(dir).filePath(QStringLiteral("demo_form.png"))));
}
