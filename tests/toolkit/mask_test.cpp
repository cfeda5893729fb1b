#include "platform/rtl/FormatSettings.h"
#include "platform/toolkit/Forms.h"
#include "platform/toolkit/Mask.h"

#include <QLineEdit>
#include <gtest/gtest.h>

namespace {

// Types keys into a mask edit the way the keyboard does: each character through WM_CHAR,
// "\b" as the backspace key.
void Type(TMaskEdit &edit, const QString &keys)
{
    for (const QChar ch : keys) {
        if (ch == u'\b') {
            edit.Perform(WM_KEYDOWN, VK_BACK);
            continue;
        }
        edit.Perform(WM_CHAR, ch.unicode());
    }
}

struct MaskCase
{
    const char *name;
    const char *mask;
    const char *typed;
    const char *editText;
    const char *text;
};

} // namespace

class MaskEditTyping : public testing::TestWithParam<MaskCase>
{
};

TEST_P(MaskEditTyping, GivesEditTextAndText)
{
    const MaskCase &c = GetParam();
    TForm form(nullptr);
    TMaskEdit edit(&form);
    edit.SetParent(&form);
    edit.SetEditMask(QString::fromUtf8(c.mask));
    edit.SetSelStart(0);
    Type(edit, QString::fromUtf8(c.typed));
    EXPECT_EQ(edit.EditText(), QString::fromUtf8(c.editText));
    EXPECT_EQ(edit.Text(), QString::fromUtf8(c.text));
}

// The date and time separators come from the format settings (dot and colon here).
INSTANTIATE_TEST_SUITE_P(
    Cases, MaskEditTyping,
    testing::Values(
        MaskCase{"DateFull", "99.99.9999", "01022024", "01.02.2024", "01.02.2024"},
        MaskCase{"DateNothingTyped", "99.99.9999", "", "__.__.____", "  .  .    "},
        MaskCase{"DatePartial", "99.99.9999", "011", "01.1_.____", "01.1 .    "},
        MaskCase{"DateLettersRefused", "99.99.9999", "0a1x02", "01.02.____", "01.02.    "},
        MaskCase{"DateTypedSeparatorSteps", "99/99/9999", "1.2", "1_.2_.____", "1 .2 .    "},
        MaskCase{"DateLiteralsDropped", "99/99/9999;0", "01022024", "01.02.2024", "01022024"},
        MaskCase{"TimeMask", "!90:00;1;_", "0930", "09:30", "09:30"},
        MaskCase{"TimeLeadingBlanks", "!90:00;1;_", "9:30", "9_:30", " 9:30"},
        MaskCase{"OwnBlank", "000-000;0;*", "12", "12*-***", "12    "},
        MaskCase{"UpperLetters", ">LL-00", "ab12", "AB-12", "AB-12"},
        MaskCase{"LowerThenAnyCase", "<LL<>LL", "ABcd", "abcd", "abcd"},
        MaskCase{"EscapedLiteral", "\\A00", "12", "A12", "A12"},
        MaskCase{"AlphaNumRefusesPunctuation", "AAA", "a-1b", "a1b", "a1b"},
        MaskCase{"DigitOrSign", "#99", "-12", "-12", "-12"},
        MaskCase{"BackspaceBlanksPosition", "99.99", "123\b\b4", "14.__", "14.  "},
        MaskCase{"FullMaskRefusesMore", "00", "123", "12", "12"}),
    [](const testing::TestParamInfo<MaskCase> &info) { return std::string(info.param.name); });

TEST(MaskEdit, TextIsReadThroughTheMask)
{
    TMaskEdit edit(nullptr);
    edit.SetEditMask(QStringLiteral("99.99.9999"));
    edit.SetText(QStringLiteral("01.02.2024"));
    EXPECT_EQ(edit.EditText(), QStringLiteral("01.02.2024"));
    edit.SetText(QStringLiteral("01022024")); // literals missing from the text are supplied
    EXPECT_EQ(edit.EditText(), QStringLiteral("01.02.2024"));
    edit.SetText(QStringLiteral("ab.02.2024"));
    EXPECT_EQ(edit.EditText(), QStringLiteral("__.02.2024"));

    edit.SetEditMask(QString());
    EXPECT_FALSE(edit.IsMasked());
    edit.SetText(QStringLiteral("01022024"));
    edit.SetEditMask(QStringLiteral("99/99/9999;0"));
    EXPECT_TRUE(edit.IsMasked());
    EXPECT_EQ(edit.EditText(), QStringLiteral("01.02.2024")) << "a new mask keeps the text";
    EXPECT_EQ(edit.Text(), QStringLiteral("01022024"));
}

TEST(MaskEdit, RefusesChangesWhenItMayNotModify)
{
    class Guarded : public TMaskEdit
    {
    public:
        using TMaskEdit::TMaskEdit;
        bool Allow = false;
        int Asked = 0;
        bool EditCanModify() override
        {
            ++Asked;
            return Allow;
        }
    };
    Guarded edit(nullptr);
    edit.SetEditMask(QStringLiteral("000"));
    Type(edit, QStringLiteral("1\b"));
    EXPECT_EQ(edit.EditText(), QStringLiteral("___"));
    EXPECT_EQ(edit.Asked, 2);
    edit.Allow = true;
    Type(edit, QStringLiteral("12"));
    EXPECT_EQ(edit.EditText(), QStringLiteral("12_"));
}

TEST(MaskEdit, ValidationNamesTheMissingRequiredInput)
{
    TMaskEdit edit(nullptr);
    edit.SetEditMask(QStringLiteral("00:00"));
    edit.SetText(QStringLiteral("12:3"));
    EXPECT_THROW(edit.ValidateEdit(), EMaskError);
    edit.SetText(QStringLiteral("12:34"));
    EXPECT_NO_THROW(edit.ValidateEdit());
    edit.SetEditMask(QStringLiteral("99.99"));
    edit.SetText(QString());
    EXPECT_NO_THROW(edit.ValidateEdit()) << "optional positions may stay empty";
}
