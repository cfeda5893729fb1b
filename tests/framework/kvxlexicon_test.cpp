// The translation lexicon: its keys, what it stores and finds, the sizes it writes, and its
// generation from and update of real translation files in a program folder of the test's own.

#include "TranslationFixtures.h"
#include "framework/base/MLCtrl32.h"
#include "framework/data/KvxDBCtrl32Global.h"
#include "framework/forms/KvxMessageBox.h"
#include "framework/forms/KvxMessageForm.h"
#include "framework/forms/KvxProgres.h"
#include "framework/forms/KvxTranslate.h"
#include "platform/db/Field.h"
#include "platform/db/MemTable.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Files.h"
#include "platform/toolkit/Application.h"
#include "platform/toolkit/Forms.h"
#include "tests/framework/StartupModules.h"

#include <QDir>
#include <QFile>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Each text goes through NormalizeLexiconKey and must give the key beside it. "Salvez %s ?!" and
// "salvez %S" both give SALVEZ%S, so spellings that differ in blanks, end marks or case share one
// lexicon entry.
TEST(KvxLexiconKeyTest, NormalizesPunctuationBlanksAndCase)
{
    struct Case
    {
        const char *Text;
        const char *Key;
    };
    // The signs between the letters of the long row are dropped one by one, while = and % survive.
    // A leading "ShowRecordCodeField=" empties the whole key, even when written with blanks and in
    // lower case; after "Cod" the same words are plain text.
    const Case cases[] = {
        {"Salvez %s ?!", "SALVEZ%S"},
        {"salvez %S", "SALVEZ%S"},
        {"a.b,c;d[e]f(g)h-i_j&k*l!m'n?o\"p#q/r\\s|t^u@v", "ABCDEFGHIJKLMNOPQRSTUV"},
        {"Linie\r\nDoi\n", "LINIEDOI"},
        // Only a to z change case; other letters and signs stay.
        {"ăîșț Ăx {}=~<>%$+", "ăîșțĂX{}=~<>%$+"},
        {"...!!", ""},
        {"ShowRecordCodeField=Cod", ""},
        {" show record codefield=x", ""},
        {"Cod ShowRecordCodeField=", "CODSHOWRECORDCODEFIELD="},
    };
    // The literals are UTF-8. Read as Latin-1, a letter such as ă would become two characters and
    // the comparison would be about something else.
    for (const Case &c : cases)
        EXPECT_EQ(NormalizeLexiconKey(QString::fromUtf8(c.Text)), QString::fromUtf8(c.Key))
            << c.Text;
}

// A program folder with the control texts and the message box, the session interactive and
// the modal runner answering every window.
class KvxLexiconTest : public testing::Test
{
protected:
    void SetUp() override
    {
        KvxDBCtrl32Global::g_Interactive = true;
        StartModule(QStringLiteral("KvxMessageBox"));
        MLCtrl32Init();
        KvxProgresInit();
        // The raw pointer is taken before the runner is moved away, since the tests go on queueing
        // answers through it. It must not be used once TearDown has replaced the runner.
        auto runner = std::make_unique<TScriptedModalRunner>();
        Runner = runner.get();
        SetModalRunner(std::move(runner));
        // RO takes the base texts and also the lexicon files, see LexiconFile; EN takes the
        // translations. Both folders are made before a test writes into them.
        QDir().mkpath(Folder.Path(QStringLiteral("Multilang/RO")));
        QDir().mkpath(Folder.Path(QStringLiteral("Multilang/EN")));
    }
    void TearDown() override
    {
        // An answer still waiting here means that a window the test expected never opened. The
        // check has to come before the runner is replaced, because it goes through Runner.
        EXPECT_EQ(Runner->Pending(), 0u);
        SetModalRunner(nullptr);
        KvxDBCtrl32Global::g_Interactive = false;
        MLCtrl32Done();
        StopModule(QStringLiteral("KvxMessageBox"));
    }

    // The next box is answered with `result`; its text is kept in `shown` when given.
    void AnswerBox(TModalResult result, QStringList *shown = nullptr)
    {
        // The answer runs later, when the box opens, so `shown` must outlive that moment. The cast
        // is unchecked: with `shown` given, the next window has to be a TMessageForm, which makes
        // the order of the queued answers matter.
        Runner->Answer([result, shown](TCustomForm &form) {
            if (shown)
                *shown << static_cast<TMessageForm &>(form).CurrentMess;
            form.SetModalResult(result);
        });
    }

    // The language asked for is the target. "EN" leads to Lexicon_EN among the RO files, because
    // the entries are keyed by the base text.
    static QString LexiconFile(const QString &language)
    {
        return TranslationFilePath(QStringLiteral("RO"), QStringLiteral("Lexicon_") + language);
    }

    // The lexicon's entries, key to text.
    static QMap<QString, QString> Entries(const QString &language)
    {
        TMemTable table(nullptr);
        table.LoadFromFile(LexiconFile(language));
        QMap<QString, QString> entries;
        // Two rows with the same key would end as one entry holding the later text, so size() on
        // the result counts distinct keys rather than rows.
        for (table.First(); !table.Eof(); table.Next())
            entries[table.FieldByName(QStringLiteral("Key"))->AsString()] =
                table.FieldByName(QStringLiteral("Text"))->AsString();
        return entries;
    }

    // Reads one text the way the program does, through the persistence reader. The language and
    // the path are set before the reader is asked for, and the former language is put back at the
    // end.
    static QString Read(const QString &language, const QString &name, const QString &key, int prop)
    {
        const QString current = CurrentLanguage;
        CurrentLanguage = language;
        TKvxPersistenceTrad::SetPersistencePath(name);
        // No test expects "?", so a text that was not found fails its comparison instead of
        // passing for an empty one.
        const QString text =
            TKvxPersistenceTrad::GetReader()->ReadValue(key, prop, QStringLiteral("?"));
        TKvxPersistenceTrad::ReleaseReader();
        CurrentLanguage = current;
        return text;
    }

    static int RowCount(const QString &file)
    {
        TMemTable table(nullptr);
        table.LoadFromFile(file);
        return table.RecordCount();
    }

    // Whole contents are compared to show that a file was not rewritten; equal rows alone would
    // not prove that. A file that cannot be opened gives an empty array.
    static QByteArray Bytes(const QString &file)
    {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // Three forms translated to English: a button with a caption and a hint under one key, a
    // grid pick list of value codes, a combo list.
    static void WriteThreeForms()
    {
        // Both rows have the key "Btn" and differ only in the property number, 1 or 2. Code that
        // paired texts by key alone would mix the caption with the hint.
        TTranslationFolder::Write(QStringLiteral("RO"), QStringLiteral("frmA"),
                                  {{"Btn", 1, "Salveaza"}, {"Btn", 2, "Salveaza datele"}});
        TTranslationFolder::Write(QStringLiteral("EN"), QStringLiteral("frmA"),
                                  {{"Btn", 1, "Save"}, {"Btn", 2, "Save the data"}});
        // Each line is a value code, "==" and the text shown. The two lists differ in one point:
        // for Stare the translation keeps the order of the codes, for Tip it does not.
        TTranslationFolder::Write(QStringLiteral("RO"), QStringLiteral("frmB"),
                                  {{"Grid.PickList.Stare", 3, "A==Activ\r\nI==Inactiv\r\n"},
                                   {"Grid.PickList.Tip", 3, "1==Client\r\n2==Furnizor\r\n"}});
        TTranslationFolder::Write(QStringLiteral("EN"), QStringLiteral("frmB"),
                                  {{"Grid.PickList.Stare", 3, "A==Active\r\nI==Inactive\r\n"},
                                   // The values in another order: the list maps to itself.
                                   {"Grid.PickList.Tip", 3, "2==Supplier\r\n1==Customer\r\n"}});
        // Titlu has a number as its text and no English row at all, and Semn starts with
        // [SHOWRECORD]. Of this form only the combo list should reach the lexicon.
        TTranslationFolder::Write(QStringLiteral("RO"), QStringLiteral("frmC"),
                                  {{"Combo.PickList", 3, "Luni\r\nMarti\r\n"},
                                   {"Titlu", 1, "12,5"},
                                   {"Semn", 1, "[SHOWRECORD]x"}});
        TTranslationFolder::Write(
            QStringLiteral("EN"), QStringLiteral("frmC"),
            {{"Combo.PickList", 3, "Monday\r\nTuesday\r\n"}, {"Semn", 1, "[SHOWRECORD]y"}});
    }

    TTranslationFolder Folder;
    // Not owned: the runner belongs to whatever SetModalRunner stored it in.
    TScriptedModalRunner *Runner = nullptr;
};

TEST_F(KvxLexiconTest, WriteAndFindKeepOnlyWords)
{
    // There is no Lexicon_EN file at this point. The tests that go on from a file already on disk
    // pass false as the last argument instead.
    TKvxLexicon lexicon(QStringLiteral("RO"), QStringLiteral("Lexicon_EN"), true, true);
    lexicon.Write(QStringLiteral("Nu pot salva %s !"), QStringLiteral("Cannot save %s!"));
    // The text asked for lacks the "!" and has a small n, yet both forms give the key
    // NUPOTSALVA%S. The stored translation comes back unchanged, with its "!"; the "x" would come
    // back only on a miss.
    EXPECT_EQ(lexicon.Find(QStringLiteral("nu pot salva %s"), QStringLiteral("x")),
              QStringLiteral("Cannot save %s!"));

    struct Case
    {
        const char *Key;
        const char *Value;
        bool Stored;
    };
    // The process's numbers use the decimal comma.
    const Case writes[] = {
        {"Unu", "", false},      {"Doi", "...", false}, {"Trei", "=", false},
        {"Patru", "%", false},   {"Cinci", "-", false}, {"Sase", "12", false},
        {"Sapte", "1,5", false}, {"Opt", "1.5", true},  {"Noua", "12a", true},
    };
    // A value is stored only if it is more than signs or a number. "1,5" is a number with the
    // decimal comma and is refused; "1.5" is not one here and is stored, as is "12a".
    for (const Case &c : writes) {
        lexicon.Write(QString::fromLatin1(c.Key), QString::fromLatin1(c.Value));
        // The table is asked directly. Find answers a miss with its default and also refuses some
        // defaults by itself, so it could not show whether a row was written.
        EXPECT_EQ(lexicon.LexTbl->FindKey({NormalizeLexiconKey(QString::fromLatin1(c.Key))}),
                  c.Stored)
            << c.Key;
    }
    // Counted before the two writes, because neither leaves a key to search for: "?!..." is all
    // punctuation and normalizes to the same empty key as a null string.
    const int entries = lexicon.LexTbl->RecordCount();
    lexicon.Write(QStringLiteral("?!..."), QStringLiteral("x"));
    lexicon.Write(QString(), QStringLiteral("y"));
    EXPECT_EQ(lexicon.LexTbl->RecordCount(), entries) << "no key, nothing stored";

    // Find looks up whatever is no whole number: a decimal default is looked up.
    lexicon.Write(QStringLiteral("Doi"), QStringLiteral("Two"));
    // Stored now means that the lookup succeeds and gives "Two". The defaults "7", "$1F", "..."
    // and "" come back untouched although "Doi" has an entry; "Zece" was never written, and "---"
    // leaves no key.
    const Case finds[] = {
        {"Doi", "7", false},  {"Doi", "$1F", false}, {"Doi", "...", false},   {"Doi", "", false},
        {"Doi", "2,5", true}, {"doi.", "doi", true}, {"Zece", "zece", false}, {"---", "x", false},
    };
    for (const Case &c : finds) {
        const QString value = QString::fromLatin1(c.Value);
        EXPECT_EQ(lexicon.Find(QString::fromLatin1(c.Key), value),
                  c.Stored ? QStringLiteral("Two") : value)
            << c.Key << " / " << c.Value;
    }

    // A long text is stored whole.
    const QString longText(100000, QLatin1Char('a'));
    // The value is one character longer than the key, so a cut in the value, or a mix-up of the
    // two fields, would show in the comparison.
    lexicon.Write(longText, longText + QLatin1Char('b'));
    EXPECT_EQ(lexicon.Find(longText, QStringLiteral("x")), longText + QLatin1Char('b'));
}

TEST_F(KvxLexiconTest, ARestructuringFlushSizesTheFieldsToWhatItHolds)
{
    // The sizes are read back from the saved file, field 0 being the key and field 1 the text, so
    // they show what Flush wrote and not what the lexicon holds in memory.
    const auto sizes = [](const QString &file) {
        TMemTable table(nullptr);
        table.LoadFromFile(file);
        return std::pair(table.FieldDefs()[0].Size, table.FieldDefs()[1].Size);
    };
    {
        // With no rows there is no length to measure, and both fields are still saved with size 1,
        // not 0.
        TKvxLexicon empty(QStringLiteral("RO"), QStringLiteral("Lexicon_EN"), true, true);
        empty.Flush(true);
    }
    EXPECT_EQ(sizes(LexiconFile(QStringLiteral("EN"))), std::pair(1, 1));
    {
        TKvxLexicon lexicon(QStringLiteral("RO"), QStringLiteral("Lexicon_EN"), true, false);
        // Characters, not bytes: "ș" counts once.
        lexicon.Write(QStringLiteral("ș ș"), QStringLiteral("abcdefș"));
        // Each field takes its own maximum, from whichever row has it. The keys are "șș" (2) and
        // "ABCD" (4), the values "abcdefș" (7) and "x" (1), which gives 4 and 7.
        lexicon.Write(QStringLiteral("abcd"), QStringLiteral("x"));
        lexicon.Flush(true);
    }
    EXPECT_EQ(sizes(LexiconFile(QStringLiteral("EN"))), std::pair(4, 7));
    // Loaded with restructuring, the maxima cover what the file holds.
    TKvxLexicon again(QStringLiteral("RO"), QStringLiteral("Lexicon_EN"), true, false);
    // The maxima have to start from the rows loaded. If they counted only new writes, the next
    // restructuring flush could make the fields too short for the old entries.
    EXPECT_EQ(again.MaxKeyLen, 4);
    EXPECT_EQ(again.MaxValLen, 7);
    // The blank has gone from the key, but ș keeps its case, since only a to z are raised.
    EXPECT_EQ(Entries(QStringLiteral("EN")).value(QStringLiteral("șș")), QStringLiteral("abcdefș"));
}

TEST_F(KvxLexiconTest, GenerationHarvestsTheTranslatedTexts)
{
    WriteThreeForms();
    CurrentLanguage = QStringLiteral("EN");
    QStringList asked;
    // The answer is queued first because GenerateLexicon opens its question modally and returns
    // only after it was answered.
    AnswerBox(mrYes, &asked);
    GenerateLexicon(nullptr);
    EXPECT_EQ(asked, QStringList{QStringLiteral("Refaci lexiconul?")});
    EXPECT_EQ(ProgressForm, nullptr) << "the progress window closed";

    const QMap<QString, QString> entries = Entries(QStringLiteral("EN"));
    // A caption and a hint under one key each find their own translation.
    EXPECT_EQ(entries.value(QStringLiteral("SALVEAZA")), QStringLiteral("Save"));
    EXPECT_EQ(entries.value(QStringLiteral("SALVEAZADATELE")), QStringLiteral("Save the data"));
    // The key is the whole list with its line breaks dropped and its "==" kept, so a pick list is
    // looked up as one text, not line by line.
    EXPECT_EQ(entries.value(QStringLiteral("A==ACTIVI==INACTIV")),
              QStringLiteral("A==Active\r\nI==Inactive\r\n"));
    // Pairing these lists line by line would put "1==Client" against "2==Supplier" and attach a
    // text to the wrong code. The base text is stored as its own translation instead.
    EXPECT_EQ(entries.value(QStringLiteral("1==CLIENT2==FURNIZOR")),
              QStringLiteral("1==Client\r\n2==Furnizor\r\n"))
        << "values in another order map to themselves";
    EXPECT_EQ(entries.value(QStringLiteral("LUNIMARTI")), QStringLiteral("Monday\r\nTuesday\r\n"));
    // Two entries come from frmA, two from frmB and one from frmC; Titlu and Semn add none.
    EXPECT_EQ(entries.size(), 5) << "numbers and record lists are no words";

    // No answers No: nothing is written; "RO" asks nothing and updates nothing.
    QFile::remove(LexiconFile(QStringLiteral("EN")));
    // The file was removed just before, so its absence afterwards shows that the refused run did
    // not write it.
    AnswerBox(mrNo);
    GenerateLexicon(nullptr);
    EXPECT_FALSE(FileExists(LexiconFile(QStringLiteral("EN"))));
    CurrentLanguage = QStringLiteral("RO");
    GenerateLexicon(nullptr);
    EXPECT_FALSE(UpdateFormsFromLexicon());
    EXPECT_FALSE(FileExists(LexiconFile(QStringLiteral("RO"))));
}

TEST_F(KvxLexiconTest, ACancelledOrFailedGenerationWritesNothing)
{
    WriteThreeForms();
    CurrentLanguage = QStringLiteral("EN");
    // The cancel button is pressed as soon as the progress window shows.
    QTimer cancel;
    // With interval 0 the timer fires whenever events are processed, so it catches the window as
    // soon as ProgressForm is set. It stops itself after one press, and a timer still active later
    // means the window never appeared.
    cancel.setInterval(0);
    QObject::connect(&cancel, &QTimer::timeout, [&cancel] {
        if (ProgressForm) {
            ProgressForm->oBtCancelClick(ProgressForm->oBtCancel);
            cancel.stop();
        }
    });
    cancel.start();
    AnswerBox(mrYes);
    GenerateLexicon(nullptr);
    EXPECT_FALSE(cancel.isActive()) << "the progress window was shown";
    EXPECT_FALSE(FileExists(LexiconFile(QStringLiteral("EN"))));
    EXPECT_EQ(ProgressForm, nullptr);

    // A base file without its translation stops with the database layer's error.
    AnswerBox(mrYes);
    GenerateLexicon(nullptr);
    // The generation just above completed, so there is a real lexicon to compare with after the
    // failing run.
    const QMap<QString, QString> before = Entries(QStringLiteral("EN"));
    TTranslationFolder::Write(QStringLiteral("RO"), QStringLiteral("frmD"), {{"L", 1, "Nou"}});
    AnswerBox(mrYes);
    // The form frmD exists only in RO. The error passes through GenerateLexicon, which must still
    // close its progress window and leave the file on disk as it was.
    EXPECT_THROW(GenerateLexicon(nullptr), EDatabaseError);
    EXPECT_EQ(ProgressForm, nullptr);
    EXPECT_EQ(Entries(QStringLiteral("EN")), before) << "the old lexicon stays";
}

TEST_F(KvxLexiconTest, UpdateFillsTheFilesAndKeepsWhatOnlyTheyHold)
{
    WriteThreeForms();
    CurrentLanguage = QStringLiteral("EN");
    AnswerBox(mrYes);
    GenerateLexicon(nullptr);
    // A form translated nowhere yet, one with a row of its own, and a local lexicon that wins.
    TTranslationFolder::Write(QStringLiteral("RO"), QStringLiteral("frmNou"),
                              {{"Btn", 1, "salveaza!"},
                               {"Btn", 2, "Salveaza datele"},
                               {"Lbl", 1, "Necunoscut"},
                               {"Zi", 1, "Duminica"}});
    // "Necunoscut" and "Duminica" are both unknown to the lexicon, but only the first has a
    // translation in this file. Extra has no counterpart in the base file and must survive the
    // update.
    TTranslationFolder::Write(QStringLiteral("EN"), QStringLiteral("frmNou"),
                              {{"Extra", 1, "Only here"}, {"Lbl", 1, "Unknown"}});
    {
        TKvxLexicon local(QStringLiteral("RO"), QStringLiteral("LexiconLocal_EN"), false, true);
        // The generated lexicon already has this key with "Save the data". The different text here
        // shows which of the two lexicons is asked first.
        local.Write(QStringLiteral("Salveaza datele"), QStringLiteral("Store the data"));
        local.Flush(false);
    }
    const QString enA = TranslationFilePath(QStringLiteral("EN"), QStringLiteral("frmA"));
    EXPECT_TRUE(UpdateFormsFromLexicon());
    EXPECT_EQ(Read("EN", "frmNou", "Btn", 1), QStringLiteral("Save"));
    EXPECT_EQ(Read("EN", "frmNou", "Btn", 2), QStringLiteral("Store the data"));
    EXPECT_EQ(Read("EN", "frmNou", "Lbl", 1), QStringLiteral("Unknown")) << "the file's own";
    EXPECT_EQ(Read("EN", "frmNou", "Zi", 1), QStringLiteral("Duminica")) << "the base text";
    EXPECT_EQ(Read("EN", "frmNou", "Extra", 1), QStringLiteral("Only here"));
    // This row was already translated as "Save the data"; a lexicon hit replaces the text in the
    // file.
    EXPECT_EQ(Read("EN", "frmA", "Btn", 2), QStringLiteral("Store the data"));
    // The generated lexicon holds this list mapped to its own base text. Such an entry must not
    // count as a hit, or the English list would be overwritten with the base one.
    EXPECT_EQ(Read("EN", "frmB", "Grid.PickList.Tip", 3),
              QStringLiteral("2==Supplier\r\n1==Customer\r\n"))
        << "a translation the lexicon does not know stays";
    // Still the two rows written at the start: the update replaces rows and does not append a
    // second copy.
    EXPECT_EQ(RowCount(enA), 2);

    // A damaged base file is reported and its translation file left as it was; the walk goes
    // on.
    WriteTextFile(TranslationFilePath(QStringLiteral("RO"), QStringLiteral("frmA")),
                  QStringLiteral("stricat"));
    const QByteArray enBefore = Bytes(enA);
    // The base file now has a single new row, Lbl2. Its translation can appear only if the update
    // still handled frmNou in the run that failed on frmA.
    TTranslationFolder::Write(QStringLiteral("RO"), QStringLiteral("frmNou"),
                              {{"Lbl2", 1, "Salveaza"}});
    QStringList shown;
    AnswerBox(mrOk, &shown);
    EXPECT_TRUE(UpdateFormsFromLexicon());
    ASSERT_EQ(shown.size(), 1);
    // Only the start is compared, since the rest of the message comes from the error itself.
    EXPECT_TRUE(shown[0].startsWith(QStringLiteral("Eroare: frmA.FDS"))) << shown[0].toStdString();
    EXPECT_EQ(Bytes(enA), enBefore);
    EXPECT_EQ(Read("EN", "frmNou", "Lbl2", 1), QStringLiteral("Save"));
}

TEST_F(KvxLexiconTest, ADamagedLexiconReachesTheCallerOrIsReported)
{
    TTranslationFolder::Write(QStringLiteral("RO"), QStringLiteral("frmA"), {{"Btn", 1, "Da"}});
    CurrentLanguage = QStringLiteral("EN");
    int called = 0;
    // Counts how often the callback is run. It must stay at 0, because a lexicon that fails to
    // load is not to be handed on.
    const auto count = [&called](QObject *, TMemTable &) { ++called; };
    // No file: the database layer's error reaches the caller.
    EXPECT_THROW(WithBaseLexicon(count, nullptr), EDatabaseError);
    WriteTextFile(LexiconFile(QStringLiteral("EN")), QStringLiteral("stricat"));
    // Written as try and catch because the message is examined too: it has to name the damaged
    // file.
    try {
        WithBaseLexicon(count, nullptr);
        ADD_FAILURE() << "a damaged lexicon loaded";
    } catch (const EDatabaseError &error) {
        EXPECT_TRUE(error.Message().contains(LexiconFile(QStringLiteral("EN"))))
            << error.Message().toStdString();
    }
    // A table of other fields is no lexicon either.
    QFile::remove(LexiconFile(QStringLiteral("EN")));
    // This file loads as a table, but with the fields of a translation file, so the failure comes
    // from its structure and not from unreadable contents.
    TTranslationFolder::Write(QStringLiteral("RO"), QStringLiteral("Lexicon_EN"), {{"X", 1, "Y"}});
    EXPECT_THROW(WithBaseLexicon(count, nullptr), EDatabaseError);
    // The unsuitable lexicon is still on disk, yet without a callback the call ends without an
    // error.
    WithBaseLexicon(nullptr, nullptr);
    EXPECT_EQ(called, 0);

    // The update reports it and goes on with an empty lexicon.
    QStringList shown;
    AnswerBox(mrOk, &shown);
    // The same file that makes WithBaseLexicon throw leads here to one message box, and the update
    // still returns true.
    EXPECT_TRUE(UpdateFormsFromLexicon());
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown[0].contains(QStringLiteral("Lexicon_EN"))) << shown[0].toStdString();
    // There was no EN file for frmA and the lexicon is empty, so the base text is what gets
    // written.
    EXPECT_EQ(Read("EN", "frmA", "Btn", 1), QStringLiteral("Da"));
}

} // namespace
