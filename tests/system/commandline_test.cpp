/*
 * Checks how the system layer cuts a command line into arguments and how it finds a program's
 * file. The splitting cases are rows of one table, each run as a test of its own, so a new rule
 * needs only a new row. The search tests use the folder named in KX_BIN_DIR and the PATH of the
 * machine; they need no platform root, so they run without the fixture.
 */
#include "platform/system/CommandLine.h"
#include "platform/system/SysErrors.h"

#include <QFileInfo>
#include <gtest/gtest.h>

struct TSplitCase
{
    const char *Name;
    const char *Line;
    QStringList Expected;
};

// Names the row in test listings instead of dumping its bytes.
void PrintTo(const TSplitCase &row, std::ostream *out)
{
    *out << row.Name;
}

class CommandLineSplit : public ::testing::TestWithParam<TSplitCase>
{
};

TEST_P(CommandLineSplit, FollowsTheQuotingRules)
{
    EXPECT_EQ(Sys::CommandLineToArgs(QString::fromUtf8(GetParam().Line)), GetParam().Expected);
}

// Backslashes count only before a quote: in even_backslashes_before_quote two of them give one and
// the quote opens a quoted part (a\b c), while in the odd row three give one backslash and a
// literal quote (a\"b). The program name is read differently: in "C:\dir\" the last backslash
// stays and the quote still closes. The lambda makes Name part of the test's name, so it must be
// unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Table, CommandLineSplit,
    ::testing::Values(
        TSplitCase{"plain", "prog a b", {"prog", "a", "b"}},
        TSplitCase{"blanks_and_tabs", "prog \t a   b  ", {"prog", "a", "b"}},
        TSplitCase{"quoted_program_with_blank",
                   "\"C:\\Program Files\\x.exe\" /install 2",
                   {"C:\\Program Files\\x.exe", "/install", "2"}},
        TSplitCase{"program_backslashes_literal", "\"C:\\dir\\\" a", {"C:\\dir\\", "a"}},
        TSplitCase{"quoted_argument", "p \"a b\" c", {"p", "a b", "c"}},
        TSplitCase{"quotes_inside_word", "p ab\"c d\"e", {"p", "abc de"}},
        TSplitCase{"escaped_quote", "p a\\\"b", {"p", "a\"b"}},
        TSplitCase{"even_backslashes_before_quote", "p a\\\\\"b c\"", {"p", "a\\b c"}},
        TSplitCase{"odd_backslashes_before_quote", "p a\\\\\\\"b", {"p", "a\\\"b"}},
        TSplitCase{"backslashes_not_before_quote", "p a\\\\b\\", {"p", "a\\\\b\\"}},
        TSplitCase{"doubled_quote_inside_quotes", "p \"a\"\"b\"", {"p", "a\"b"}},
        TSplitCase{"empty_quoted_argument", "p \"\" x", {"p", "", "x"}},
        TSplitCase{"unterminated_quote", "p \"a b", {"p", "a b"}},
        TSplitCase{"image_path_with_name",
                   "\"/srv/inst/KXQRestService.exe\" /name 2",
                   {"/srv/inst/KXQRestService.exe", "/name", "2"}}),
    [](const auto &info) { return std::string(info.param.Name); });

TEST(FindProgram, LooksBesideOurExecutableThenOnPath)
{
    const QString binDir = qEnvironmentVariable("KX_BIN_DIR");
    // The test program lives in the bin folder, beside the testbed programs.
    EXPECT_EQ(Sys::FindProgram(QStringLiteral("powershell.exe")),
              binDir + QStringLiteral("/powershell.exe"));
    EXPECT_EQ(Sys::FindProgram(QStringLiteral("powershell")),
              binDir + QStringLiteral("/powershell.exe"));
    // Only executability is checked, because the folder of sh differs between systems.
    EXPECT_TRUE(QFileInfo(Sys::FindProgram(QStringLiteral("sh"))).isExecutable());
}

TEST(FindProgram, ReadsBackslashesAsSeparatorsAndReportsMissingPrograms)
{
    const QString binDir = qEnvironmentVariable("KX_BIN_DIR");
    EXPECT_EQ(Sys::FindProgram(binDir + QStringLiteral("\\KXRuviDudadu.exe")),
              binDir + QStringLiteral("/KXRuviDudadu.exe"));

    // Cleared first, so that the code read below must come from this search.
    Sys::SetLastError(0);
    EXPECT_TRUE(Sys::FindProgram(QStringLiteral("no-such-program-here")).isEmpty());
    EXPECT_EQ(Sys::GetLastError(), Sys::ERROR_FILE_NOT_FOUND);
}
