// The grid's shared routines: value lists, the shared cell bitmap, local sorts, edited-number
// checks, dropping a pending message, and the rounding of the arithmetic module.

#include "framework/data/KvxDBFilterMath.h"
#include "framework/grid/KvxDBGridRoutines.h"
#include "platform/db/MemTable.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Strings.h"
#include "platform/toolkit/Bitmap.h"
#include "platform/toolkit/Messages.h"
#include "platform/toolkit/StdEdits.h"
#include "tests/support/StringListOf.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

using namespace KvxDBGridRoutines;

namespace {

// An in-memory table with the single field V, left on a new record that is not yet posted, so a
// test can assign to the field straight away. The field belongs to the table and is valid only
// while this object lives.
class OneFieldTable
{
public:
    explicit OneFieldTable(TFieldType type, int size = 0, int precision = 0)
    {
        TFieldDef &def = Table.FieldDefs().Add(QStringLiteral("V"), type, size);
        // The precision must be set before CreateDataSet, which builds the field from its
        // definition.
        def.Precision = precision;
        Table.CreateDataSet();
        // Append puts the table into insert state; assigning to a field outside an edit or insert
        // raises an error.
        Table.Append();
    }
    TField *Field() { return Table.FieldByName(QStringLiteral("V")); }
    TMemTable Table{nullptr};
};

} // namespace

TEST(GridRoutinesValueLists, ItemsSplitAtTheFirstSeparator)
{
    EXPECT_EQ(ItemText(QStringLiteral("1==Activ")), QStringLiteral("Activ"));
    EXPECT_EQ(ItemValue(QStringLiteral("1==Activ")), QStringLiteral("1"));
    // An item without a separator serves as both its text and its value.
    EXPECT_EQ(ItemText(QStringLiteral("Activ")), QStringLiteral("Activ"));
    EXPECT_EQ(ItemValue(QStringLiteral("Activ")), QStringLiteral("Activ"));
    const auto list = StringListOf({"10==Zece", "1==Unu"});
    // Values are compared whole: "1" must skip "10==Zece" at index 0, although that item begins
    // with the same character. Indexes count from 0, and -1 means not found.
    EXPECT_EQ(IndexOfValue(QStringLiteral("1"), list.get()), 1);
    EXPECT_EQ(IndexOfText(QStringLiteral("Unu"), list.get()), 1);
    // Texts are matched with regard to case.
    EXPECT_EQ(IndexOfText(QStringLiteral("unu"), list.get()), -1);

    TStringList pieces;
    // An empty piece between two separators is kept, but the trailing separator adds none: "a;;b;"
    // gives "a", "" and "b". TStringList ends each of them with a line break.
    SplitToList(QStringLiteral("a;;b;"), QStringLiteral(";"), &pieces);
    EXPECT_EQ(pieces.Text(), QStringLiteral("a\r\n\r\nb\r\n"));
}

TEST(GridRoutinesValueLists, DisplayTextOfAFieldValue)
{
    // Result is an index from 0. In a plain list a number picks by position from 1, so 3 gives
    // index 2, and 7 gives 6 even though the list is shorter. With "==" items the value decides: 1
    // finds "1==Unu" at index 1, not the first item. An item "!=Altul" supplies the text for an
    // integer without a match, but not for a text field. A null field shows one space.
    const struct
    {
        TFieldType Type;
        QVariant Value;
        std::initializer_list<const char *> Items;
        QString Text;
        int Result;
    } cases[] = {
        {ftInteger, 3, {"A", "B", "C"}, QStringLiteral("C"), 2},
        {ftInteger, 7, {"A", "B", "C"}, QString(), 6},
        {ftInteger, 7, {"A", "!=Altul", "C"}, QStringLiteral("Altul"), 6},
        {ftInteger, 1, {"10==Zece", "1==Unu"}, QStringLiteral("Unu"), 1},
        {ftString, QStringLiteral("1"), {"10==Zece", "1==Unu"}, QStringLiteral("Unu"), 1},
        {ftString, QStringLiteral("7"), {"A", "!=Altul"}, QString(), 6},
        {ftBoolean, true, {"Nu", "Da"}, QStringLiteral("Da"), 1},
        {ftDate, 45000.0, {"A"}, QString(), 0},
        {ftInteger, QVariant(), {"A"}, QStringLiteral(" "), 0},
    };
    for (const auto &c : cases) {
        // Only the text field is given a size; the other types take 0.
        OneFieldTable table(c.Type, c.Type == ftString ? 10 : 0);
        table.Field()->SetAsVariant(c.Value);
        const auto list = StringListOf(c.Items);
        // Starting from "old" shows that the routine overwrites the text in every case, also when
        // it finds nothing.
        QString text = QStringLiteral("old");
        EXPECT_EQ(LookupDisplayText(table.Field(), text, list.get()), c.Result)
            << c.Value.toString().toStdString();
        EXPECT_EQ(text, c.Text) << c.Value.toString().toStdString();
    }
    QString text;
    // With no field the routine gives a fixed text and does not need a list either.
    LookupDisplayText(nullptr, text, nullptr);
    EXPECT_EQ(text, QStringLiteral("?!"));
    // A text value that is no number is the caller's to handle.
    OneFieldTable table(ftString, 10);
    table.Field()->SetAsString(QStringLiteral("x"));
    const auto list = StringListOf({"1==Unu"});
    // The grid's paint relies on this exception to tell a text that cannot be translated from one
    // that is merely missing from the list.
    EXPECT_THROW(LookupDisplayText(table.Field(), text, list.get()), EConvertError);
}

TEST(GridRoutinesValueLists, DisplayTextBackToTheField)
{
    const auto pairs = StringListOf({"A==Activ", "I==Inactiv"});
    OneFieldTable text(ftString, 10);
    // The displayed text is looked up and the value before "==" is written. The third argument is
    // written only when no item has that text, as "Nimic" shows.
    LookupFieldValue(text.Field(), QStringLiteral("Inactiv"), QStringLiteral("?"), pairs.get());
    EXPECT_EQ(text.Field()->AsString(), QStringLiteral("I"));
    LookupFieldValue(text.Field(), QStringLiteral("Nimic"), QStringLiteral("?"), pairs.get());
    EXPECT_EQ(text.Field()->AsString(), QStringLiteral("?"));

    OneFieldTable number(ftInteger);
    const auto plain = StringListOf({"Unu", "Doi", "X==Trei"});
    // The reverse of the lookup by position: "Doi" has no separator and sits at index 1, so 1 + 1
    // = 2 is stored. The 9 would be stored for a text not in the list.
    LookupFieldValue(number.Field(), QStringLiteral("Doi"), 9, plain.get());
    EXPECT_EQ(number.Field()->AsInteger(), 2);
    // An item value that is no number gives 0.
    LookupFieldValue(number.Field(), QStringLiteral("Trei"), 9, plain.get());
    EXPECT_EQ(number.Field()->AsInteger(), 0);
}

TEST(GridRoutinesCellText, MaskedTextShowsOneStarPerCharacterOverTheSharedBitmap)
{
    // DrawCellText works through a bitmap shared by its users, so each test takes a share first
    // and gives it back at the end.
    AcquireCellBitmap();
    const auto draw = [](const QString &text, bool hidden) {
        TBitmap target(80, 20);
        target.Canvas()->Brush()->SetColor(clYellow);
        target.Canvas()->Font()->SetColor(clBlack);
        // The cell covers x 5 to 64 of an 80-pixel target, which leaves a strip on each side to
        // show that nothing is drawn outside it.
        DrawCellText(target.Canvas(), QRect(5, 0, 60, 20), 2, 2, text, taLeftJustify, hidden);
        // The target ends with the lambda, so its pixels are handed out as a copy.
        return target.Image().copy();
    };
    EXPECT_EQ(draw(QStringLiteral("abc"), true), draw(QStringLiteral("***"), false));
    // One star more must give another picture; otherwise the equality above would hold for any
    // number of stars.
    EXPECT_NE(draw(QStringLiteral("abc"), true), draw(QStringLiteral("****"), false));
    const QImage empty = draw(QString(), false);
    EXPECT_EQ(empty.pixelColor(10, 10), QColor(Qt::yellow));
    EXPECT_EQ(empty.pixelColor(2, 10), QColor(Qt::white)) << "only the cell is drawn";

    // The bitmap only grows.
    TBitmap big(300, 100);
    DrawCellText(big.Canvas(), QRect(0, 0, 300, 60), 0, 0, QStringLiteral("x"), taCenter, false);
    DrawCellText(big.Canvas(), QRect(0, 0, 10, 10), 0, 0, QStringLiteral("x"), taCenter, false);
    // The size comes from the largest cell drawn, 300 by 60, not from the 300 by 100 target. The
    // 10 by 10 cell drawn last does not shrink it.
    EXPECT_EQ(CellBitmapSize(), QSize(300, 60));
    // The count is compared with the one just before the release and not with zero, so other
    // holders of the bitmap do not matter.
    const int users = CellBitmapUsers();
    ReleaseCellBitmap();
    EXPECT_EQ(CellBitmapUsers(), users - 1);
}

// A text too wide for its cell: a caption is cut where the cell ends, a value's text ends with
// an ellipsis, and a number or a date shows marks, whatever its digits or sign.
TEST(GridRoutinesCellText, ATextTooWideIsCutAsItsKindAsks)
{
    AcquireCellBitmap();
    const auto draw = [](const QString &text, TCellFit fit) {
        TBitmap target(60, 20);
        target.Canvas()->Brush()->SetColor(clWhite);
        target.Canvas()->Font()->SetColor(clBlack);
        // The cell is 40 pixels wide inside a 60-pixel target, and the text is aligned right, as
        // numbers are.
        DrawCellText(target.Canvas(), QRect(0, 0, 40, 20), 2, 2, text, taRightJustify, false, fit);
        return target.Image().copy();
    };
    const QString name = QStringLiteral("Gama Logistic SRL");
    EXPECT_NE(draw(name, TCellFit::Ellipsis), draw(name, TCellFit::Clip));
    // The two texts end differently yet draw the same, so the ellipsis replaces the end and the
    // start is kept, even with right alignment.
    EXPECT_EQ(draw(name, TCellFit::Ellipsis),
              draw(name + QStringLiteral(" Nord"), TCellFit::Ellipsis));
    const QImage marks = draw(QStringLiteral("4294967401"), TCellFit::WholeOrMarks);
    // The texts have 10, 11 and 16 characters but give one picture, so the marks reveal neither
    // the length nor the sign.
    EXPECT_EQ(marks, draw(QStringLiteral("-1294967401"), TCellFit::WholeOrMarks));
    EXPECT_EQ(marks, draw(QStringLiteral("2025-02-02 10:00"), TCellFit::WholeOrMarks));
    // The marks must also differ from a plain cut, which would leave some digits readable.
    EXPECT_NE(marks, draw(QStringLiteral("4294967401"), TCellFit::Clip));
    // What fits shows as it is, in every mode.
    EXPECT_EQ(draw(QStringLiteral("12"), TCellFit::WholeOrMarks),
              draw(QStringLiteral("12"), TCellFit::Clip));
    EXPECT_EQ(draw(QStringLiteral("ab"), TCellFit::Ellipsis),
              draw(QStringLiteral("ab"), TCellFit::Clip));
    ReleaseCellBitmap();
}

TEST(GridRoutinesSorting, IndexesByFieldNameWithNulls)
{
    TMemTable table(nullptr);
    table.FieldDefs().Add(QStringLiteral("N"), ftInteger);
    table.CreateDataSet();
    for (const QVariant &v : {QVariant(2), QVariant(), QVariant(1), QVariant(3)})
        table.AppendRecord({v});
    // Walks the table in its current order, spelling out nulls so that their place is visible. It
    // leaves the cursor past the last record.
    const auto order = [&table] {
        QStringList values;
        for (table.First(); !table.Eof(); table.Next())
            values << (table.Fields()[0]->IsNull() ? QStringLiteral("null")
                                                   : table.Fields()[0]->AsString());
        return values.join(QLatin1Char(' '));
    };
    // No sort has run yet, so there is no index for the field and the answer is false.
    EXPECT_FALSE(EnsureSortIndex(&table, QStringLiteral("N"), false, false));
    SortDataSetByField(&table, QStringLiteral("N"), false);
    // Sorting makes the index if needed and puts it in force. Its name is the field name with
    // __IdxA for ascending or __IdxD for descending order.
    EXPECT_EQ(table.IndexName(), QStringLiteral("N__IdxA"));
    EXPECT_EQ(order(), QStringLiteral("null 1 2 3"));
    SortDataSetByField(&table, QStringLiteral("N"), true);
    EXPECT_EQ(table.IndexName(), QStringLiteral("N__IdxD"));
    // Nulls count as the lowest value: first when ascending, last when descending, so the two
    // orders are exact reverses.
    EXPECT_EQ(order(), QStringLiteral("3 2 1 null"));
    // The field name is matched without regard to case.
    EXPECT_TRUE(EnsureSortIndex(&table, QStringLiteral("n"), false, true));
    // A field the table does not have sorts nothing.
    SortDataSetByField(&table, QStringLiteral("Missing"), false);
    EXPECT_EQ(table.IndexName(), QStringLiteral("N__IdxD"));

    SortDataSetByField(&table, QStringLiteral("N"), false);
    // The call names no field, so the table is first put back in ascending order of N.
    FindNearestText(&table, QStringLiteral("2"));
    EXPECT_EQ(table.Fields()[0]->AsInteger(), 2);
    // A text that cannot be turned into the field's type raises nothing and leaves the cursor on
    // its record.
    FindNearestText(&table, QStringLiteral("not a number"));
    EXPECT_EQ(table.Fields()[0]->AsInteger(), 2);
}

TEST(GridRoutinesEditText, NumbersCountOnlyTheirDigitsAgainstThePrecision)
{
    // NUMERIC(5,2) with "." as thousand separator and "," as decimal separator.
    const struct
    {
        QString Typed;
        bool Fits;
        QString Checked;
    } cases[] = {
        {QStringLiteral("123,45"), true, QStringLiteral("123,45")},
        {QStringLiteral("-123"), true, QStringLiteral("-123")},
        {QStringLiteral("0,5"), true, QStringLiteral("0,5")},
        {QStringLiteral("1234,5"), false, QString()},
        {QStringLiteral("1.234,5"), false, QString()},
    };
    for (const auto &c : cases) {
        // Size is the number of decimals and precision the total number of digits, so 5 - 2 = 3
        // digits may stand before the comma. "1234,5" has only five digits but four of them before
        // the comma, and fails. The minus sign and the thousand separators are not counted.
        OneFieldTable table(ftFMTBcd, 2, 5);
        QString text = c.Typed;
        if (c.Fits) {
            EXPECT_NO_THROW(CheckEditText(table.Field(), text)) << c.Typed.toStdString();
        } else {
            // Caught by hand because the message is checked as well as the exception.
            try {
                CheckEditText(table.Field(), text);
                ADD_FAILURE() << c.Typed.toStdString() << " passed";
            } catch (const Exception &e) {
                EXPECT_EQ(e.Message(), QStringLiteral("Valoarea depaseste precizia coloanei"));
            }
        }
        // The text is passed by reference: a number that fits comes back unchanged, and a refused
        // one comes back empty although the call threw.
        EXPECT_EQ(text, c.Checked) << c.Typed.toStdString();
    }
    OneFieldTable integer(ftInteger);
    QString text = QStringLiteral("1.234.567");
    CheckEditText(integer.Field(), text);
    // Thousand separators are taken out, so the text left can be converted to an integer.
    EXPECT_EQ(text, QStringLiteral("1234567"));
}

TEST(GridRoutinesEditText, BlankDatePictureBecomesEmpty)
{
    OneFieldTable table(ftDate);
    table.Field()->SetEditMask(QStringLiteral("99.99.9999;1;_"));
    // The 1 in the mask's second part keeps the literal points in the text, so an untouched editor
    // returns spaces and points rather than an empty string.
    QString blank = QStringLiteral("  .  .    ");
    CheckEditText(table.Field(), blank);
    EXPECT_TRUE(blank.isEmpty());
    QString date = QStringLiteral("01.02.2020");
    CheckEditText(table.Field(), date);
    EXPECT_EQ(date, QStringLiteral("01.02.2020"));
    OneFieldTable noMask(ftDateTime);
    // Without a mask a text of nothing but spaces counts as empty too.
    QString eight = QStringLiteral("        ");
    CheckEditText(noMask.Field(), eight);
    EXPECT_TRUE(eight.isEmpty());
}

TEST(GridRoutinesMessages, DiscardingKeepsAQuitAndTheOtherMessages)
{
    TEdit target(nullptr);
    PostMessage(&target, WM_USER + 1, 1);
    PostMessage(&target, WM_QUIT, 7);
    PostMessage(&target, WM_USER + 2, 2);
    PostMessage(&target, WM_USER + 1, 3);
    // Drops a single message of that number, the oldest: the one carrying 1 goes and the one
    // carrying 3 stays.
    KvxDBGridRoutines::DiscardMessage(&target, WM_USER + 1);
    // Asking for WM_QUIT itself must not lose it either, or the application would miss its request
    // to end.
    KvxDBGridRoutines::DiscardMessage(&target, WM_QUIT);
    std::vector<std::pair<unsigned, WPARAM>> left;
    TMessage message;
    // Zero for both limits means no filter, so the loop empties the target's queue in order.
    while (PeekMessage(message, &target, 0, 0, PM_REMOVE))
        left.emplace_back(message.Msg, message.WParam);
    // The order counts: WM_QUIT was posted second but comes out last, since it is put back behind
    // the messages still waiting.
    const std::vector<std::pair<unsigned, WPARAM>> expected = {
        {WM_USER + 2, 2}, {WM_USER + 1, 3}, {WM_QUIT, 7}};
    EXPECT_EQ(left, expected);
}

TEST(FilterMath, RoundToRoundsHalvesAwayFromZero)
{
    // The literal 2.675 is a double slightly below that number, so plain rounding at two decimals
    // would give 2.67; RoundTo must still reach 2.68. 2.5 gives 3, where rounding to even would
    // give 2. 1.23449 must give 1.234: rounding first to 1.2345 and then again would give 1.235.
    const struct
    {
        int Decimals;
        long double Value;
        long double Rounded;
    } cases[] = {
        {2, 2.675, 2.68L}, {2, -2.675, -2.68L}, {2, 5e-11, 0},
        {0, 2.5, 3},       {1, 0.04, 0},        {3, 1.23449, 1.234L},
    };
    // The results are compared as doubles with a small tolerance, because most decimal fractions
    // have no exact binary form.
    for (const auto &c : cases)
        EXPECT_NEAR(static_cast<double>(KvxDBFilterMath::RoundTo(c.Decimals, c.Value)),
                    static_cast<double>(c.Rounded), 1e-12)
            << static_cast<double>(c.Value);
}
