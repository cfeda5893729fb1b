// Texts as line and cell tables, and the text modules: their keys, their default texts and the
// dialog words the control-text module hands to the message box.

#include "framework/base/MLCtrl32.h"
#include "framework/base/Ml.h"
#include "framework/base/Ml0.h"
#include "framework/base/Ml1.h"
#include "framework/base/Ml2.h"
#include "framework/base/Ml3.h"
#include "framework/base/Ml4.h"
#include "framework/base/Ml5.h"
#include "framework/base/Ml6.h"
#include "framework/controls/KvxButtonKinds.h"
#include "framework/forms/KvxMessageBox.h"
#include "platform/rtl/Exceptions.h"

#include <gtest/gtest.h>

#include <QSet>
#include <QVariant>

#include <memory>

namespace {

// Has no closing line break, so SetText stores it unchanged and a test can compare Text() with
// this constant directly.
const QString TwoLines = QStringLiteral("'a','b'\r\n'c'");

// The text goes in through SetText, so one closing CR LF of the argument is already gone when a
// test reads it back. The object has no owner, which leaves the unique_ptr alone to free it.
std::unique_ptr<TmlText> MakeText(const QString &text)
{
    auto item = std::make_unique<TmlText>(nullptr);
    item->SetText(text);
    return item;
}

// Starts the text modules in the order the program starts them and stops them in reverse.
class TextModulesTest : public testing::Test
{
protected:
    void SetUp() override
    {
        for (const auto &module : Modules)
            module.first();
    }
    void TearDown() override
    {
        // Walks the same table backwards, so MLCtrl32, started last, is stopped first. A test may
        // leave a module stopped: a second Done on an empty global does nothing, as the Ml3 calls
        // below check.
        for (auto it = std::rbegin(Modules); it != std::rend(Modules); ++it)
            it->second();
    }

    // Each pair is a module's start and stop function. The order of the rows is the start order,
    // so a new module has to be put at its right place here, not just appended.
    static constexpr std::pair<void (*)(), void (*)()> Modules[] = {
        {MlInit, MlDone},   {Ml1Init, Ml1Done}, {Ml4Init, Ml4Done},
        {Ml6Init, Ml6Done}, {Ml3Init, Ml3Done}, {Ml0Init, Ml0Done},
        {Ml2Init, Ml2Done}, {Ml5Init, Ml5Done}, {MLCtrl32Init, MLCtrl32Done}};
};

} // namespace

// Just the pair CR LF counts as a closing break, and one pair goes per call: "ab\r\n\r\n" keeps
// its first pair, while a lone CR or LF at the end stays.
TEST(MlText, SetTextDropsOneTrailingLineBreak)
{
    const struct
    {
        const char *Given;
        const char *Stored;
    } cases[] = {
        {"ab\r\n", "ab"}, {"ab\r\n\r\n", "ab\r\n"}, {"\r\n", ""},     {"\r\n\r\n", "\r\n"},
        {"\r", "\r"},     {"ab\n", "ab\n"},         {"ab\r", "ab\r"}, {"a\r\nb", "a\r\nb"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(MakeText(QLatin1String(c.Given))->Text(), QLatin1String(c.Stored)) << c.Given;
}

TEST(MlText, CountsLinesAndCells)
{
    // The two counts look at different things. Rows leave out blank space around the whole text,
    // so "\r\n x \r\n\r\n" has 1 row, and CR, LF and CR LF each end a line. Columns are the closed
    // quoted cells of the first line as stored: 'a' above 'b','c','d' gives 1, a leading empty
    // line gives 0, and the unclosed 'b adds none.
    const struct
    {
        const char *Text;
        int Rows;
        int Cols;
    } cases[] = {
        {"'a','b'\r\n'c'", 2, 2},     {"", 0, 0},
        {" \t\r\n  ", 0, 0},          {"\r\n x \r\n\r\n", 1, 0},
        {"a\rb\nc\r\nd", 4, 0},       {"'a','b", 1, 1},
        {"'a'\r\n'b','c','d'", 2, 1}, {"\r\n'a','b'", 1, 0},
    };
    for (const auto &c : cases) {
        const auto text = MakeText(QLatin1String(c.Text));
        EXPECT_EQ(text->RowCount(), c.Rows) << c.Text;
        EXPECT_EQ(text->ColCount(), c.Cols) << c.Text;
    }
}

TEST(MlText, ReadsLinesAndCells)
{
    // X is the line and Y the cell within it, both from 0. What stands outside the quotes is
    // skipped, but an empty pair of quotes is a cell: in x '' y 'two words' z it is cell 0, so
    // cell 1 is "two words". A cell number out of range, even -1, reads as empty instead of
    // failing.
    const struct
    {
        const char *Text;
        int X;
        int Y;
        const char *Cell;
    } cases[] = {
        {"'a','b'\r\n'c'", 0, 0, "a"}, {"'a','b'\r\n'c'", 0, 1, "b"},
        {"'a','b'\r\n'c'", 1, 0, "c"}, {"'a','b'\r\n'c'", 0, 5, ""},
        {"'a','b'\r\n'c'", 0, -1, ""}, {"x '' y 'two words' z", 0, 1, "two words"},
        {"'a','b", 0, 1, ""},          {"one\rtwo\n'three'", 2, 0, "three"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(MakeText(QLatin1String(c.Text))->Celula(c.X, c.Y), QLatin1String(c.Cell))
            << c.Text << " " << c.X << "," << c.Y;
    }
    const auto text = MakeText(TwoLines);
    EXPECT_EQ(text->Linie(0), QStringLiteral("'a','b'"));
    EXPECT_EQ(text->Linie(1), QStringLiteral("'c'"));
}

TEST(MlText, WritesLinesAndCellsBackWithLineBreaks)
{
    const struct
    {
        const char *Text;
        int X;
        int Y;
        const char *Value;
        const char *Result;
    } cases[] = {
        {"'a','b'\r\n'c'", 0, 0, "x", "'x','b'\r\n'c'\r\n"},
        {"'a','b'\r\n'c'", 1, 0, "longer", "'a','b'\r\n'longer'\r\n"},
        {"'a','b'\r\n'c'", 0, 1, "", "'a',''\r\n'c'\r\n"},
        // A cell the line does not have: the value goes in front of the line.
        {"'a','b'\r\n'c'", 0, 5, "z", "z'a','b'\r\n'c'\r\n"},
        {"'a','b", 0, 1, "z", "z'a','b\r\n"},
        {"a\rb\nc", 1, 0, "q", "a\r\nqb\r\nc\r\n"},
    };
    for (const auto &c : cases) {
        const auto text = MakeText(QLatin1String(c.Text));
        text->SetCelula(c.X, c.Y, QLatin1String(c.Value));
        EXPECT_EQ(text->Text(), QLatin1String(c.Result)) << c.Text << " " << c.X << "," << c.Y;
    }

    const auto text = MakeText(QStringLiteral("one\ntwo"));
    // Replacing a line normalises the breaks in the same way: the lone LF becomes CR LF and the
    // last line gains one it did not have.
    text->SetLinie(0, QStringLiteral("uno"));
    EXPECT_EQ(text->Text(), QStringLiteral("uno\r\ntwo\r\n"));
    // Through the setter the last line break goes again.
    text->SetText(text->Text());
    EXPECT_EQ(text->Text(), QStringLiteral("uno\r\ntwo"));
}

// Unlike a missing cell, a missing line is an error, for reading and writing, through the line and
// the cell methods alike.
TEST(MlText, LineOutsideTheTextFailsAndChangesNothing)
{
    // Two lines, so the valid indexes are 0 and 1, and 2 is the first one past the end.
    const auto text = MakeText(TwoLines);
    try {
        text->GetLinie(2);
        ADD_FAILURE() << "no error for line 2";
    } catch (const EListError &error) {
        EXPECT_EQ(error.Message(), QStringLiteral("List index out of bounds (2)"));
    }
    EXPECT_THROW(text->SetLinie(-1, QStringLiteral("x")), EListError);
    EXPECT_THROW(text->SetLinie(2, QStringLiteral("x")), EListError);
    EXPECT_THROW(text->GetCelula(2, 0), EListError);
    EXPECT_THROW(text->SetCelula(5, 0, QStringLiteral("x")), EListError);
    // An empty text has no line at all, not one empty line, so even index 0 fails.
    EXPECT_THROW(MakeText(QString())->GetLinie(0), EListError);
    // The setters have to check the index before they touch the text, or a failed write would
    // leave it with rebuilt line breaks.
    EXPECT_EQ(text->Text(), TwoLines);
}

TEST(MlText, TextIsAPublishedProperty)
{
    const auto text = MakeText(QString());
    // setProperty answers true just for a property declared with Q_PROPERTY; for an unknown name
    // Qt adds a dynamic one and answers false. The value read back without its line break shows
    // that the write went through the setter's trimming.
    ASSERT_TRUE(text->setProperty("Text", QStringLiteral("ab\r\n")));
    EXPECT_EQ(text->property("Text").toString(), QStringLiteral("ab"));
}

TEST_F(TextModulesTest, ModulesHoldTheirKeysByName)
{
    // The module pointers are read here, after SetUp has filled the globals. The counts are exact,
    // so adding or removing a text means changing its module's number.
    const struct
    {
        TMlTextModule *Module;
        const char *Name;
        int Texts;
    } modules[] = {{Ml, "Ml", 1},   {Ml0, "Ml0", 0}, {Ml1, "Ml1", 7},
                   {Ml2, "Ml2", 0}, {Ml3, "Ml3", 0}, {Ml4, "Ml4", 0},
                   {Ml5, "Ml5", 0}, {Ml6, "Ml6", 2}, {MLCtrl32, "MLCtrl32", 181}};
    for (const auto &m : modules) {
        ASSERT_NE(m.Module, nullptr) << m.Name;
        EXPECT_EQ(m.Module->Name(), QLatin1String(m.Name));
        const QList<TmlText *> texts = m.Module->Texts();
        EXPECT_EQ(texts.size(), m.Texts) << m.Name;
        QSet<QString> keys;
        for (TmlText *text : texts) {
            EXPECT_TRUE(text->Name().startsWith(QLatin1String("ml"))) << text->Name().toStdString();
            // Looking up the upper-case name must give the very same object, which proves that the
            // search ignores case.
            EXPECT_EQ(m.Module->FindText(text->Name().toUpper()), text)
                << text->Name().toStdString();
            keys.insert(text->Name().toLower());
        }
        // The keys were collected in lower case, so equal sizes mean that no two names in a module
        // differ by case alone. Such a pair would make the lookup ambiguous.
        EXPECT_EQ(keys.size(), texts.size()) << m.Name;
    }
    // The first and last entries pin the order of the list, which the count alone would not.
    EXPECT_EQ(MLCtrl32->Texts().first(), MLCtrl32->mlAtentie);
    EXPECT_EQ(MLCtrl32->Texts().last(), MLCtrl32->mlSalvareaAReusitDarNuAPututFiAfisata);
    // Another spelling of the key finds the same text; an unknown key finds none.
    EXPECT_EQ(MLCtrl32->FindText(QStringLiteral("mlSendToKxqgroupNotice")),
              MLCtrl32->mlSendToKXQgroupNotice);
    EXPECT_EQ(MLCtrl32->FindText(QStringLiteral("mlNoSuchKey")), nullptr);
    // A key is searched in its own module: mlAtentie exists in MLCtrl32, yet Ml1 does not find it.
    EXPECT_EQ(Ml1->FindText(QStringLiteral("mlAtentie")), nullptr);
}

TEST_F(TextModulesTest, DefaultTextsAsWritten)
{
    // The comparison is exact, so leading and trailing spaces, doubled blanks, & and # signs and
    // the %s places are all part of the default and must not be tidied up.
    const struct
    {
        TmlText *Text;
        const char *Default;
    } cases[] = {
        {MLCtrl32->mlStergiInregistrareaCurenta2012sigur,
         "Stergi inregistrarea curenta.##@20^12SIGUR ?"},
        {MLCtrl32->mlValoareEronata, "Valoare eronata  !"},
        {MLCtrl32->mlProcesezExportDateInBackground, " Procesez export date in background"},
        {MLCtrl32->mlCuValoareaDa, "..cu valoarea DA   "},
        {MLCtrl32->mlEgalCu, "..egal cu                 "},
        {MLCtrl32->mlEroareLaSalvareNotifymodifPentruTabelaS,
         "Eroare la salvare NotifyModif pentru tabela \"%s\"!#"},
        {MLCtrl32->mlSalvez, "Salve&z"},
        {MLCtrl32->mlW, "&w"},
        {MLCtrl32->mlResetezPaleta, "Resetez paleta?"},
        {Ml->mlSalvezColoaneleSuplimentareInAcestFormat,
         "Salvez coloanele suplimentare in acest format ?"},
        {Ml1->mlAliasulNuPoateContineCaractereSpecialeColoanaS,
         "Aliasul nu poate contine caracterul special: '%s' ##Alias: %s"},
        {Ml6->mlSeVorImportaConfigurarileDinFisierulScontinuati,
         "Se vor importa configurarile din fisierul #%s#Continuati?"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.Text->Text(), QLatin1String(c.Default)) << c.Text->Name().toStdString();
}

TEST_F(TextModulesTest, StartsOnceAndEmptiesItsGlobalWhenDone)
{
    // Kept to show that a second Init leaves the running object in place; a new one would leave
    // other holders of the old pointer dangling.
    TMLCtrl32 *const first = MLCtrl32;
    MLCtrl32Init();
    EXPECT_EQ(MLCtrl32, first);
    Ml3Done();
    EXPECT_EQ(Ml3, nullptr);
    // Repeated on purpose: stopping a stopped module must be harmless, and the Init that follows
    // must build it anew.
    Ml3Done();
    Ml3Init();
    EXPECT_NE(Ml3, nullptr);
}

TEST_F(TextModulesTest, DialogWordsAreCopiedWhenTheModuleStarts)
{
    // The module has to stop first, because Init on a running one keeps the object and would copy
    // nothing. The "stale" marks then tell freshly copied words from those SetUp left behind.
    MLCtrl32Done();
    KvxMessageBox::MessageTypeCaptions.fill(QStringLiteral("stale"));
    // The order matters: the captions are gathered in this order and compared with the word list
    // below, position by position.
    const TKvxButtonKind kinds[] = {mkYes,    mkNo,  mkOK,       mkCancel,  mkAbort, mkRetry,
                                    mkIgnore, mkAll, mkYesToAll, mkNoToAll, mkHelp};
    for (TKvxButtonKind kind : kinds)
        ButtonKindDefaults[kind].Caption = QStringLiteral("stale");
    MLCtrl32Init();

    QStringList words;
    for (TKvxButtonKind kind : kinds)
        words << ButtonKindDefaults[kind].Caption;
    EXPECT_EQ(words, QStringList({"&Da", "&Nu", "O&K", "&Renunt", "&Abandon", "&Retry", "&Ignora",
                                  "&Toate", "Toate=DA", "Toate=NU", "S&faturi"}));
    // The fifth title is expected empty. As it was filled with "stale" too, this shows that
    // starting the module overwrites that entry as well.
    const std::array<QString, 5> titles = {QStringLiteral("Atentie !"), QStringLiteral("Eroare !"),
                                           QStringLiteral("Informatie :"),
                                           QStringLiteral("Confirma :"), QString()};
    EXPECT_EQ(KvxMessageBox::MessageTypeCaptions, titles);

    // A translated text reaches the box only with the next copy.
    MLCtrl32->mlEroare1->SetText(QStringLiteral("Error !"));
    MLCtrl32->mlDa->SetText(QStringLiteral("&Yes"));
    // The captions are copies, so changing the module's texts leaves them as they were until
    // CopyDialogWords runs again.
    EXPECT_EQ(KvxMessageBox::MessageTypeCaptions[mtError], QStringLiteral("Eroare !"));
    EXPECT_EQ(ButtonKindDefaults[mkYes].Caption, QStringLiteral("&Da"));
    MLCtrl32->CopyDialogWords();
    EXPECT_EQ(KvxMessageBox::MessageTypeCaptions[mtError], QStringLiteral("Error !"));
    EXPECT_EQ(ButtonKindDefaults[mkYes].Caption, QStringLiteral("&Yes"));
    // The captions are static and outlive the module, so the default words are put back and copied
    // once more; otherwise the English ones would stay in place after this test.
    MLCtrl32->mlEroare1->SetText(QStringLiteral("Eroare !"));
    MLCtrl32->mlDa->SetText(QStringLiteral("&Da"));
    MLCtrl32->CopyDialogWords();
}
