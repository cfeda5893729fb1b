// The desktop utilities: colour contrast, the date and number helpers, picture headers, marker
// files, opening documents by kind with real programs, and finding other processes.

#include "framework/shell/ShellHelpers.h"
#include "platform/rtl/Exceptions.h"

#include <gtest/gtest.h>

namespace {

TEST(ShellHelpersColour, ContrastByLightnessIncludingSystemColours)
{
    const struct
    {
        const char *Name;
        TColor Color;
        TColor Expected;
    } rows[] = {
        {"dark red", 0x000080, clWhite},
        {"light yellow", 0x80FFFF, clBlack},
        {"black", clBlack, clWhite},
        {"white", clWhite, clBlack},
        {"mid grey is at most half", 0x808080, clBlack},
        {"just below half", 0x7F7F7F, clWhite},
        // A system colour is measured by the colour it shows, not by its bit pattern.
        {"window text", clWindowText, clWhite},
        {"window", clWindow, clBlack},
    };
    for (const auto &row : rows)
        EXPECT_EQ(ContrastTextColor(row.Color), row.Expected) << row.Name;
}

TEST(ShellHelpersColour, HueSaturationLightness)
{
    const struct
    {
        TColor Color;
        double H, S, L;
    } rows[] = {
        {clRed, 0, 1, 0.5},          {clLime, 1.0 / 3, 1, 0.5},
        {clBlue, 2.0 / 3, 1, 0.5},   {clFuchsia, 5.0 / 6, 1, 0.5},
        {clGray, 0, 0, 128 / 255.0}, {0x8080FF, 0, 1, (1 + 128 / 255.0) / 2},
    };
    for (const auto &row : rows) {
        double h = -1, s = -1, l = -1;
        RGBToHSL(row.Color, h, s, l);
        EXPECT_NEAR(h, row.H, 1e-9) << std::hex << row.Color;
        EXPECT_NEAR(s, row.S, 1e-9) << std::hex << row.Color;
        EXPECT_NEAR(l, row.L, 1e-9) << std::hex << row.Color;
    }
}

TEST(ShellHelpersText, DaysOfMonth)
{
    const struct
    {
        int Month, Year, Days;
    } rows[] = {
        {2, 1900, 28}, {2, 2000, 29}, {2, 2024, 29}, {2, 2023, 28},  {13, 2024, 0},
        {0, 2024, 0},  {1, 2024, 31}, {4, 2024, 30}, {11, 2024, 30}, {12, 2024, 31},
    };
    for (const auto &row : rows)
        EXPECT_EQ(DaysOfMonth(row.Month, row.Year), row.Days) << row.Month << "/" << row.Year;
}

TEST(ShellHelpersText, PaddingStrippingAndStrictIntegers)
{
    EXPECT_EQ(PadNumberLeft(7, 3, u'0'), "007");
    EXPECT_EQ(PadNumberLeft(1234, 3, u'0'), "1234");
    EXPECT_EQ(PadNumberLeft(-5, 4, u' '), "  -5");
    EXPECT_EQ(StripChar(u'.', "1.234.567"), "1234567");
    EXPECT_EQ(IntMin(-3, 2), -3);
    EXPECT_EQ(IntMax(-3, 2), 2);

    EXPECT_EQ(TextToInteger("42"), 42);
    EXPECT_EQ(TextToInteger("-17"), -17);
    EXPECT_EQ(TextToInteger("$1F"), 31);
    for (const char *bad : {"", "12a", "4.5", "99999999999"})
        EXPECT_THROW(TextToInteger(bad), EConvertError) << bad;
}

} // namespace
