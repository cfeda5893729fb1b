/*
 * Checks how dataset fields convert, validate, store and show values, using a memory table that
 * the fixture builds anew for each test and leaves in insert state. Values go in through typed
 * setters, text or SetValue, and are read back through typed getters or the raw variant. A write
 * needs that insert state, so a test that cancels the record must begin another before writing
 * again. Text follows Romanian habits, with a decimal comma and points in dates. The tests at the
 * end leave the fixture aside for default field classes and exact decimals.
 */
#include "tests/db/DbTestSupport.h"

#include "platform/rtl/Exceptions.h"

#include <functional>
#include <gtest/gtest.h>
#include <limits>

namespace {

class FieldTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Table.SetName("mtTest");
        Table.FieldDefs().Add("S", ftString, 5);
        Table.FieldDefs().Add("I", ftInteger);
        Table.FieldDefs().Add("Small", ftSmallint);
        Table.FieldDefs().Add("F", ftFloat);
        // Precision 8 is the total number of digits and size 2 the decimals, so Amount has room
        // for six digits before the comma.
        TFieldDef &bcd = Table.FieldDefs().Add("Amount", ftFMTBcd, 2);
        bcd.Precision = 8;
        Table.FieldDefs().Add("B", ftBoolean);
        Table.FieldDefs().Add("D", ftDate);
        Table.FieldDefs().Add("DT", ftDateTime);
        Table.CreateDataSet();
        Table.Append();
    }
    TField *F(const char *name) { return Table.FieldByName(QString::fromLatin1(name)); }
    TMemTable Table{nullptr};
};

TEST_F(FieldTest, TextConvertsToEachTypeUnderTheRomanianSettings)
{
    struct Case
    {
        const char *field;
        QString text;
        QString asString;
    } cases[] = {
        {"I", "42", "42"},
        {"I", " -7 ", "-7"},
        {"F", "3,25", "3,25"},
        {"Amount", "1234,5", "1234,50"},
        {"B", "true", "True"},
        {"D", "31.12.2024", "31.12.2024"},
        {"DT", "01.02.2003 04:05:06", "01.02.2003 04:05:06"},
    };
    for (const Case &c : cases) {
        F(c.field)->SetAsString(c.text);
        EXPECT_EQ(F(c.field)->AsString(), c.asString) << c.field << " " << c.text.toStdString();
    }
    EXPECT_EQ(F("I")->AsFloat(), -7.0);
    EXPECT_EQ(F("F")->AsInteger(), 3);
    EXPECT_TRUE(F("B")->AsBoolean());
}

TEST_F(FieldTest, DateTimeIsTheDayCountFrom1899)
{
    // Day 0 is 30.12.1899, so 01.01.1900 is day 2 and noon adds 0.5. A plain date field drops the
    // time: 45000.75 reads back as 45000.
    F("DT")->SetAsString("01.01.1900 12:00:00");
    EXPECT_DOUBLE_EQ(F("DT")->AsDateTime(), 2.5);
    F("D")->SetAsDateTime(45000.75);
    EXPECT_DOUBLE_EQ(F("D")->AsDateTime(), 45000.0);
}

TEST_F(FieldTest, TextThatDoesNotConvertNamesTheFieldAndKeepsTheValue)
{
    F("I")->SetDisplayLabel("Port");
    // The stored 80 must survive the failed write, while the other fields start null and must stay
    // null. The text 1.5 fails because the decimal mark is a comma.
    F("I")->SetAsInteger(80);
    const struct
    {
        const char *field;
        QString text;
    } cases[] = {{"I", "abc"}, {"F", "1.5"}, {"B", "maybe"}, {"D", "32.13.2020"}, {"Amount", "x1"}};
    for (const auto &c : cases) {
        const QVariant before = F(c.field)->Value();
        try {
            F(c.field)->SetAsString(c.text);
            ADD_FAILURE() << "no error for " << c.field;
        } catch (const EConvertError &error) {
            EXPECT_TRUE(error.Message().contains(F(c.field)->DisplayName())) << error.what();
            EXPECT_TRUE(error.Message().contains(c.text)) << error.what();
        }
        EXPECT_EQ(F(c.field)->Value(), before) << c.field;
    }
    EXPECT_EQ(F("I")->AsInteger(), 80);
}

TEST_F(FieldTest, RangesAndPrecisionAreChecked)
{
    // 40000 is above 32767, the 16-bit limit, and 1234567,5 has seven digits before the comma.
    // 123456,785 does fit, because its surplus decimal is rounded, giving ,79, and not refused.
    EXPECT_THROW(F("Small")->SetAsInteger(40000), EDatabaseError);
    EXPECT_THROW(F("Amount")->SetAsString("1234567,5"), EDatabaseError);
    F("Amount")->SetAsString("123456,785");
    EXPECT_EQ(F("Amount")->AsString(), "123456,79");
}

// The typed setters store a matching type directly; what they store, and what they refuse,
// must be exactly what the general conversion of the same value gives.
TEST_F(FieldTest, TypedSettersStoreWhatTheGeneralConversionStores)
{
    Table.Cancel();
    Table.Close();
    Table.FieldDefs().Clear();
    Table.FieldDefs().Add("S", ftString, 5);
    Table.FieldDefs().Add("M", ftMemo);
    Table.FieldDefs().Add("I", ftInteger);
    Table.FieldDefs().Add("Small", ftSmallint);
    Table.FieldDefs().Add("Byte", ftByte);
    Table.FieldDefs().Add("Large", ftLargeint);
    Table.FieldDefs().Add("F", ftFloat);
    Table.FieldDefs().Add("B", ftBoolean);
    Table.FieldDefs().Add("D", ftDate);
    Table.FieldDefs().Add("T", ftTime);
    Table.FieldDefs().Add("DT", ftDateTime);
    Table.CreateDataSet();
    Table.Append();
    // Four letters and a surrogate pair make six UTF-16 units, one more than S holds, so both
    // write paths have to shorten the text alike.
    const QString clef = QString::fromUcs4(U"abcd\U0001D11E");
    const QString longText(40, u'x');
    struct Case
    {
        const char *field;
        std::function<void(TField *)> typed;
        QVariant general;
    } cases[] = {
        {"S", [&](TField *f) { f->SetAsString(clef); }, clef},
        {"S", [](TField *f) { f->SetAsString(QString()); }, QString()},
        {"M", [&](TField *f) { f->SetAsString(longText); }, longText},
        {"I", [](TField *f) { f->SetAsInteger(-2147483647 - 1); }, -2147483647 - 1},
        {"Small", [](TField *f) { f->SetAsInteger(-32768); }, -32768},
        {"Byte", [](TField *f) { f->SetAsInteger(255); }, 255},
        {"Large", [](TField *f) { f->SetAsInteger(-5); }, -5},
        {"F", [](TField *f) { f->SetAsFloat(-0.125); }, -0.125},
        {"B", [](TField *f) { f->SetAsBoolean(true); }, true},
        {"D", [](TField *f) { f->SetAsDateTime(-1.75); }, -1.75},
        {"T", [](TField *f) { f->SetAsDateTime(-1.75); }, -1.75},
        {"DT", [](TField *f) { f->SetAsDateTime(45000.25); }, 45000.25},
    };
    for (const Case &c : cases) {
        TField *const field = F(c.field);
        field->SetValue(c.general);
        const QVariant expected = field->Value();
        // Without this, a typed setter that did nothing could pass, since the value from the
        // general write would still be there.
        field->Clear();
        c.typed(field);
        EXPECT_EQ(field->Value(), expected) << c.field;
        // QVariant compares numbers of different types by value, so a 32-bit 5 equals a 64-bit 5.
        // Checking the type catches a setter that stores the wrong one.
        EXPECT_EQ(field->Value().typeId(), expected.typeId()) << c.field;
        EXPECT_EQ(field->IsNull(), expected.isNull()) << c.field;
    }

    // Out of range, or no number at all: the same error as the general conversion, and the
    // stored value stays.
    const auto messageOf = [](const std::function<void()> &write) -> QString {
        try {
            write();
        } catch (const Exception &error) {
            return error.Message();
        }
        // An empty result means nothing was thrown. The callers check for it first, because two
        // absent errors would otherwise compare equal.
        return {};
    };
    F("Byte")->SetAsInteger(7);
    const QString byteError = messageOf([&] { F("Byte")->SetAsInteger(256); });
    EXPECT_FALSE(byteError.isEmpty());
    EXPECT_EQ(byteError, messageOf([&] { F("Byte")->SetValue(256); }));
    EXPECT_EQ(F("Byte")->AsInteger(), 7);
    EXPECT_THROW(F("Small")->SetAsInteger(-32769), EDatabaseError);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const QString dateError = messageOf([&] { F("D")->SetAsDateTime(nan); });
    EXPECT_FALSE(dateError.isEmpty());
    EXPECT_EQ(dateError, messageOf([&] { F("D")->SetValue(nan); }));
}

TEST_F(FieldTest, TypedSettersValidateAndNotify)
{
    TField *const field = F("I");
    QStringList log;
    // The handler already sees the new value through its sender, though the write is not final:
    // throwing brings back the old value and skips OnChange. So -1 is logged by validation alone
    // and the field reads 12 again.
    field->OnValidate = [&](TField *sender) {
        log << "validate " + sender->AsString();
        if (sender->AsInteger() < 0)
            throw EDatabaseError("refused");
    };
    field->OnChange = [&](TField *sender) { log << "change " + sender->AsString(); };
    field->SetAsInteger(12);
    EXPECT_THROW(field->SetAsInteger(-1), EDatabaseError);
    EXPECT_EQ(field->AsInteger(), 12);
    EXPECT_EQ(log, QStringList({"validate 12", "change 12", "validate -1"}));
}

TEST_F(FieldTest, LongTextIsCutAtACharacterBoundary)
{
    F("S")->SetAsString("abcdefgh");
    EXPECT_EQ(F("S")->AsString(), "abcde");
    // A character outside the basic plane takes two units; it must not be split.
    const QString clef = QString::fromUcs4(U"abcd\U0001D11E");
    F("S")->SetAsString(clef);
    EXPECT_EQ(F("S")->AsString(), "abcd");
}

TEST_F(FieldTest, NullsClearAndEmptyText)
{
    F("I")->SetAsInteger(5);
    // Empty text clears a number field and raises no conversion error. A null also reads as 0, so
    // IsNull is what tells it from a stored zero.
    F("I")->SetAsString("");
    EXPECT_TRUE(F("I")->IsNull());
    EXPECT_EQ(F("I")->AsInteger(), 0);
    F("S")->SetAsString("x");
    F("S")->Clear();
    EXPECT_TRUE(F("S")->IsNull());
    EXPECT_EQ(F("S")->AsString(), "");
}

TEST_F(FieldTest, EventsOfTextValidationAndChange)
{
    TField *const field = F("S");
    QStringList log;
    // The flag is true for DisplayText and false for Text. The handler reads AsString, which
    // bypasses it; asking for either text here would call it again.
    field->OnGetText = [](TField *sender, QString &text, bool display) {
        text = (display ? "show:" : "edit:") + sender->AsString();
    };
    // SetText leaves the storing to this handler, whose SetAsString call starts validation. That
    // is why "ok" is logged as OK, and "bad" is refused as BAD.
    field->OnSetText = [&](TField *sender, const QString &text) {
        sender->SetAsString(text.toUpper());
    };
    field->OnValidate = [&](TField *sender) {
        log << "validate " + sender->AsString();
        if (sender->AsString() == "BAD")
            throw EDatabaseError("refused");
    };
    field->OnChange = [&](TField *sender) { log << "change " + sender->AsString(); };
    field->SetText("ok");
    EXPECT_EQ(field->Text(), "edit:OK");
    EXPECT_EQ(field->DisplayText(), "show:OK");
    EXPECT_THROW(field->SetText("bad"), EDatabaseError);
    EXPECT_EQ(field->AsString(), "OK");
    EXPECT_EQ(log, QStringList({"validate OK", "change OK", "validate BAD"}));
}

TEST_F(FieldTest, ReadOnlyFieldsAndBrowseStateRefuseWrites)
{
    F("I")->SetReadOnly(true);
    EXPECT_THROW(F("I")->SetAsInteger(1), EDatabaseError);
    F("I")->SetReadOnly(false);
    // The read-only flag is already off, so the refusal below can come from the dataset's state
    // alone.
    Table.Cancel();
    try {
        F("I")->SetAsInteger(1);
        FAIL();
    } catch (const EDatabaseError &error) {
        EXPECT_EQ(error.Message(), "mtTest: Dataset not in edit or insert mode");
    }
}

TEST_F(FieldTest, FieldsAreFoundWithoutRegardToCase)
{
    EXPECT_EQ(Table.FindField("amount"), F("Amount"));
    EXPECT_EQ(Table.FindField("missing"), nullptr);
    try {
        Table.FieldByName("Missing");
        FAIL();
    } catch (const EDatabaseError &error) {
        EXPECT_EQ(error.Message(), "mtTest: Field 'Missing' not found");
    }
}

TEST_F(FieldTest, DisplayFormatsAndDefaults)
{
    F("F")->SetAsFloat(1234.5);
    // In the pattern a comma means grouping and a point the decimals, whatever marks the output
    // uses. Text follows this format until an edit format is set, then gives 1234,5 without
    // grouping.
    F("F")->SetDisplayFormat("#,##0.00");
    EXPECT_EQ(F("F")->DisplayText(), "1.234,50");
    EXPECT_EQ(F("F")->Text(), "1.234,50");
    F("F")->SetEditFormat("0.#");
    EXPECT_EQ(F("F")->Text(), "1234,5");
    EXPECT_EQ(F("F")->Alignment(), taRightJustify);
    EXPECT_EQ(F("S")->Alignment(), taLeftJustify);
    EXPECT_EQ(F("S")->DisplayWidth(), 5);
    EXPECT_TRUE(F("I")->IsValidChar(u'7'));
    EXPECT_FALSE(F("I")->IsValidChar(u','));
    EXPECT_TRUE(F("F")->IsValidChar(u','));
}

TEST_F(FieldTest, ValidCharsOverrideTheTypesCharacters)
{
    F("F")->SetValidChars(QStringLiteral("0123456789."));
    EXPECT_TRUE(F("F")->IsValidChar(u'.'));
    EXPECT_FALSE(F("F")->IsValidChar(u','));
    EXPECT_FALSE(F("F")->IsValidChar(u'e'));
    F("S")->SetValidChars(QStringLiteral("AB"));
    EXPECT_TRUE(F("S")->IsValidChar(u'A'));
    EXPECT_FALSE(F("S")->IsValidChar(u'c'));
    // Cleared, the type decides again.
    F("F")->ClearValidChars();
    F("S")->ClearValidChars();
    EXPECT_TRUE(F("F")->IsValidChar(u','));
    EXPECT_TRUE(F("S")->IsValidChar(u'c'));
}

// Adds no behaviour to TDateTimeField; the dynamic_cast below just needs a distinct type.
class TZeroIsNullField : public TDateTimeField
{
public:
    using TDateTimeField::TDateTimeField;
};

TEST(FieldClassTest, TheDefaultClassOfATypeCanBeReplaced)
{
    // The setting outlives this test, so the former class is kept and put back at the end. The
    // check in between is an EXPECT, which lets the restoring call run even after a failure.
    const TFieldClass original = DefaultFieldClass(ftDateTime);
    SetDefaultFieldClass(ftDateTime,
                         [](TComponent *owner) -> TField * { return new TZeroIsNullField(owner); });
    TMemTable table(nullptr);
    table.FieldDefs().Add("When", ftDateTime);
    table.CreateDataSet();
    EXPECT_NE(dynamic_cast<TZeroIsNullField *>(table.FieldByName("When")), nullptr);
    SetDefaultFieldClass(ftDateTime, original);
}

TEST(BcdTest, ExactDecimals)
{
    TBcd a;
    ASSERT_TRUE(TBcd::TryParse("0.1", a));
    TBcd b;
    ASSERT_TRUE(TBcd::TryParse("0.10", b));
    EXPECT_EQ(a, b);
    EXPECT_EQ(TBcd::FromDouble(0.1).ToString(), "0.1");
    EXPECT_EQ(a.Rescaled(0).ToString(), "0");
    // Halves are rounded away from zero: -2.5 gives -3, where rounding to even would give -2.
    ASSERT_TRUE(TBcd::TryParse("-2.5", a));
    EXPECT_EQ(a.Rescaled(0).ToString(), "-3");
    EXPECT_FALSE(TBcd::TryParse("1.2.3", a));
    EXPECT_FALSE(TBcd::TryParse("-", a));
}

} // namespace
