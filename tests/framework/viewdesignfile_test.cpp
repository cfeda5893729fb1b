// The view design file: the writer's exact bytes, round trips through the designer's reader
// and the data view's, the import list, and damaged files.

#include "framework/data/ViewDesignFile.h"

#include "framework/base/KvxCtrl32Global.h"
#include "framework/grid/KvxDBDataViewInfo.h"
#include "framework/grid/KvxSearchColumns.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace ViewDesignFile;

namespace {

// Reads in binary mode, so CR LF pairs reach the byte comparisons unchanged. A file that cannot be
// opened gives an empty array, which then fails the comparison.
QByteArray ReadAll(const QString &fileName)
{
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The filter becomes a one-element list even when it is empty, so Filters.value(0) is the whole
// filter of a design built here.
TViewDesign Design(QList<TDesignColumn> columns, QList<TDesignJoin> joins, QString filter = {})
{
    return {std::move(columns), std::move(joins), {std::move(filter)}};
}

class ViewDesignFileTest : public testing::Test
{
protected:
    // A fatal failure in SetUp keeps GoogleTest from running the test body, so nothing is written
    // under an invalid folder.
    void SetUp() override { ASSERT_TRUE(Folder.isValid()); }
    QString Path(const QString &name) const { return Folder.path() + u'/' + name; }
    QTemporaryDir Folder;
};

} // namespace

TEST_F(ViewDesignFileTest, WritesTheExactBytes)
{
    const QString file = Path(QStringLiteral("VArt_Design_FIRMA"));
    writeDesignToFile(file, Design({{"A.X", "COL_X", "X"}, {"A.Y", "COL_Y", "Y"}},
                                   {{"AR", "ARTICOLE", "AR.COD = V.CODART", {}},
                                    {"S", {}, "S.C = V.C", "select c\r\nfrom t"}},
                                   "  V.TIP = 1\r\n"));
    // A section opens with its name and a lone CR, and closes with a space, the name and CR LF. A
    // display item holds the alias twice, around the caption.
    EXPECT_EQ(ReadAll(file),
              QByteArray("<SuplimJoins\r /*lj*/ left join ARTICOLE AR on AR.COD = V.CODART "
                         " /*lj*/ left join /*clj*/(select c\r\nfrom t)/*clj*/ S on S.C = V.C "
                         " SuplimJoins>\r\n"
                         "<SuplimCols\rA.X as COL_X /*lc*/, A.Y as COL_Y SuplimCols>\r\n"
                         "<SuplimColsDisplay\r<COL_X X COL_X>, <COL_Y Y COL_Y> "
                         "SuplimColsDisplay>\r\n"
                         "<SuplimColsAlias\rCOL_X, COL_Y SuplimColsAlias>\r\n"
                         "<SuplimFilter\rV.TIP = 1 SuplimFilter>\r\n"));

    // Rows without expression or alias leave empty items, so that separators meet.
    const TViewDesign partial =
        Design({{"A.X", "COL_X", {}}, {{}, "COL_A", "A"}, {"B.Y", {}, "Y"}}, {});
    EXPECT_EQ(getStringForSuplimCols(partial.Columns),
              QStringLiteral("A.X as COL_X /*lc*/,  /*lc*/, "));
    // The first row, which has an alias but no caption, leaves no separator in front. The last
    // row, which has no alias, still leaves one behind.
    EXPECT_EQ(getStringForSuplimColsDisplay(partial.Columns), QStringLiteral("<COL_A A COL_A>, "));
}

TEST_F(ViewDesignFileTest, TheCodePageOrUtf8WithAMark)
{
    const QString file = Path(QStringLiteral("V_Design"));
    writeDesignToFile(file, Design({{"P.PRET", "PRET_X", QStringLiteral("Preț unitar")}}, {}));
    const QByteArray legacy = ReadAll(file);
    EXPECT_FALSE(legacy.startsWith("\xEF\xBB\xBF"));
    // The space ends the \xFE escape; a hex digit right after it would be read as part of the
    // number.
    EXPECT_TRUE(legacy.contains("Pre\xFE unitar")); // the code page's cedilla t

    // A letter the code page lacks: nothing is lost.
    writeDesignToFile(file, Design({{"P.PRET", "PRET_X", QStringLiteral("Цена")}}, {}));
    // The same file is written again, so the encoding has to follow the new text and not what the
    // file held before.
    TViewDesign back;
    ASSERT_TRUE(readDesignFromFile(file, back));
    EXPECT_TRUE(ReadAll(file).startsWith("\xEF\xBB\xBF"));
    EXPECT_EQ(back.Columns.value(0).Display, QStringLiteral("Цена"));
}

TEST_F(ViewDesignFileTest, RoundTripsThroughBothReaders)
{
    // The expression cast(x as numeric) contains " as " itself. Cutting "cast(x as numeric) as
    // TOTAL" at the first one would give the expression "cast(x", so the readers must find the one
    // before the alias.
    const TViewDesign designs[] = {
        Design({{"A.X", "COL_X", "X"}}, {{"AR", "ARTICOLE", "AR.COD = V.CODART", {}}}),
        Design(
            {{"S.TOTAL", "TOTAL_S", "Total"}},
            {{"S", {}, "S.COD = V.COD", "select cod, sum(x) total\r\n  from t\r\ngroup by cod"}}),
        Design({{"P.DEN", "DENUM", QStringLiteral("Denumire în română")}}, {}),
        Design({{"cast(x as numeric)", "TOTAL", "Total"}, {"A.B", "COL_B", {}}}, {}),
        Design({}, {}, "V.A = 1\r\n and V.B = 2"),
    };
    for (const TViewDesign &design : designs) {
        const QString file = Path(QStringLiteral("VArticole_Design"));
        writeDesignToFile(file, design);
        TViewDesign back;
        ASSERT_TRUE(readDesignFromFile(file, back));
        EXPECT_EQ(back.Columns, design.Columns);
        EXPECT_EQ(back.Joins, design.Joins);
        // A line break in the filter comes back as one space: "V.A = 1\r\n and V.B = 2" reads as
        // "V.A = 1  and V.B = 2", with two spaces. The sub-select of a join keeps its line breaks,
        // as the comparison of the joins requires.
        EXPECT_EQ(back.Filters, QStringList{QString(design.Filters.value(0)).replace("\r\n", " ")});

        // The data view reads the same file and the search forms take its columns apart.
        const QString savedFolder = ConfigFolder;
        // ConfigFolder is shared by the whole program. It is put back straight after the load,
        // before the ASSERT below can leave the test early. SaveName "VArticole" leads to the file
        // written above, VArticole_Design.
        ConfigFolder = Folder.path() + u'/';
        TKvxDBDataViewInfo info(nullptr);
        info.SaveName = QStringLiteral("VArticole");
        info.SetIsCustomForm(true);
        info.LoadSQLConfig();
        ConfigFolder = savedFolder;
        const auto columns =
            KvxSearchColumns::ParseSuplimColumns(info.SuplimCols, info.SuplimColsDisplay);
        // Must be fatal, because the loop uses the index of one list in the other.
        ASSERT_EQ(columns.size(), size_t(design.Columns.size()));
        for (size_t i = 0; i < columns.size(); ++i) {
            const TDesignColumn &column = design.Columns[qsizetype(i)];
            EXPECT_EQ(columns[i].Alias, column.Alias);
            // A column without a caption shows its alias, so A.B is captioned COL_B, although the
            // designer's reader gives back an empty Display for it.
            EXPECT_EQ(columns[i].Caption, column.Display.isEmpty() ? column.Alias : column.Display);
        }
        EXPECT_EQ(info.SuplimFilter, back.Filters.value(0));
    }
}

TEST_F(ViewDesignFileTest, DamagedFilesGiveWhatTheRulesFind)
{
    const struct
    {
        const char *text;
        int columns, joins;
        // Null marks a text the reader must refuse, here just the empty one. An empty string means
        // the text is read and yields one empty filter, as even the garbage does.
        const char *filter;
    } cases[] = {
        {"", 0, 0, nullptr},
        {"garbage\x01\x02", 0, 0, ""},
        {"<SuplimCols\rA.X as COL_X", 1, 0, ""}, // no closing tag: the rest
        {"<SuplimJoins\r /*lj*/ left join T", 0, 1, ""},
        {"<SuplimFilter\rX = 1", 0, 0, "X = 1"},
        {"<SuplimColsDisplay\r<A B A> SuplimColsDisplay>\n<SuplimCols\rE as A SuplimCols>", 1, 0,
         ""},
        {"/*lj*/ left join/*lj*/ left join", 0, 0, ""},
    };
    for (const auto &c : cases) {
        TViewDesign design;
        const bool read = readDesignText(QString::fromLatin1(c.text), design);
        EXPECT_EQ(read, c.filter != nullptr) << c.text;
        // A display section may stand before the columns it describes, a join without a condition
        // still counts, and join marks outside a SuplimJoins section do not.
        EXPECT_EQ(design.Columns.size(), c.columns) << c.text;
        EXPECT_EQ(design.Joins.size(), c.joins) << c.text;
        if (c.filter) {
            EXPECT_EQ(design.Filters, QStringList{QString::fromLatin1(c.filter)}) << c.text;
        }
    }
    TViewDesign design;
    EXPECT_FALSE(readDesignFromFile(Path(QStringLiteral("missing")), design));
    EXPECT_FALSE(readDesignFromFile(QString(), design));

    // A huge section reads in one pass.
    const QString huge = QStringLiteral("<SuplimCols\r") +
                         QStringLiteral("A.X as COL_X /*lc*/, ").repeated(20000) +
                         QStringLiteral(" SuplimCols>");
    ASSERT_TRUE(readDesignText(huge, design));
    // The text ends with a separator followed by blanks; that empty tail must not count as column
    // 20001.
    EXPECT_EQ(design.Columns.size(), 20000);
}

TEST_F(ViewDesignFileTest, ImportListsOtherCompaniesSorted)
{
    // Opening for writing is enough to create the empty files. FIRMA is the company asking, given
    // as "Firma", so its own file is left out whatever the case. The others to be skipped have no
    // company, a longer word than Design, or another view's name.
    for (const char *name : {"VArt_Design_ZETA", "VArt_Design_alfa", "VArt_Design_FIRMA",
                             "VArt_Design", "VArt_Designer_X", "VAlta_Design_B"})
        QFile(Path(QString::fromLatin1(name))).open(QIODevice::WriteOnly);
    // A folder whose name fits the pattern must not be listed.
    QDir(Folder.path()).mkdir(QStringLiteral("VArt_Design_DIR"));
    // Sorting ignores case: by character code "ZETA" would come before "alfa".
    EXPECT_EQ(
        DesignImportList(Folder.path() + u'/', QStringLiteral("VArt"), QStringLiteral("Firma")),
        (QStringList{"VArt_Design_alfa", "VArt_Design_ZETA"}));
}
