// Feeds translation lexicons to the lexicon and to the update of the translation files from it.
// The first byte chooses the form of the rest:
//   odd  - the lexicon file itself, with a valid checksum appended when bit 1 is set (raw bytes
//          rarely get past the checksum), loaded with restructuring when bit 2 is set; then
//          Find, Write and Flush. A loaded lexicon must find what was just written to it.
//   even - lines written through the real writers: a kind byte (lexicon entry, base text or
//          translation of one of two forms), a key byte and the text (byte 1 stands for CR LF);
//          then the update runs over the two forms. It must keep every row the translation
//          files held.
// A refused file is fine; a crash, a hang, a lost row or a sanitizer report is a bug.

#include "FuzzTableFile.h"
#include "framework/base/KvxCtrl32Global.h"
#include "framework/data/KvxDBCtrl32Global.h"
#include "framework/forms/KvxProgres.h"
#include "framework/forms/KvxTranslate.h"
#include "platform/db/MemTable.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/ProgramFolder.h"
#include "platform/toolkit/Application.h"
#include "platform/toolkit/Forms.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdlib>
#include <set>

namespace {

const char *const kForms[] = {"frmA", "frmB"};
const char *const kKeys[] = {"Btn", "btn", "Grid.PickList.A", "Lbl", "Combo.PickList"};

struct TWorld
{
    TWorld()
    {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "fuzz_lexicon_file";
        static char *argv[] = {name, nullptr};
        App = new QApplication(argc, argv);
        SetProgramFolder(Dir.path() + QLatin1Char('/'));
        CurrentLanguage = QStringLiteral("EN");
        // The walks step through the progress window, which only an interactive session has;
        // every box they show is closed by the runner.
        KvxDBCtrl32Global::g_Interactive = true;
        KvxProgresInit();
        SetModalRunner(std::make_unique<TScriptedModalRunner>());
        Application->OnException = [](QObject *, const Exception &) {};
    }
    QApplication *App;
    QTemporaryDir Dir;
};

TWorld &World()
{
    static TWorld *world = new TWorld;
    return *world;
}

QString LexiconFile()
{
    return TranslationFilePath(QStringLiteral("RO"), QStringLiteral("Lexicon_EN"));
}

void FuzzLexiconFile(const uint8_t *data, size_t size)
{
    const QByteArray rest(reinterpret_cast<const char *>(data + 1),
                          static_cast<qsizetype>(size - 1));
    WriteFuzzTableFile(LexiconFile(), rest, data[0] & 2);
    try {
        TKvxLexicon lexicon(QStringLiteral("RO"), QStringLiteral("Lexicon_EN"), data[0] & 4, false);
        const QString text = QString::fromUtf8(rest.left(64));
        lexicon.Find(text, text);
        lexicon.Write(text, QStringLiteral("tradus"));
        if (!NormalizeLexiconKey(text).isEmpty() &&
            lexicon.Find(text, QStringLiteral("x")) != QStringLiteral("tradus"))
            std::abort();
        // A restructuring flush needs maxima that cover what the table holds.
        lexicon.Flush(data[0] & 4);
    } catch (const Exception &) {
        // A refused file.
    }
    try {
        WithBaseLexicon([](QObject *, TMemTable &table) { table.RecordCount(); }, nullptr);
    } catch (const Exception &) {
    }
}

struct TStored
{
    QString Form;
    QString Key;
    int Prop;
};

bool operator<(const TStored &a, const TStored &b)
{
    return std::tie(a.Form, a.Key, a.Prop) < std::tie(b.Form, b.Key, b.Prop);
}

void WriteRows(const QString &language, const QString &form, const QList<TStored> &rows,
               const QStringList &texts)
{
    CurrentLanguage = language;
    TKvxPersistenceTrad::SetPersistencePath(form);
    IKvxWriter *writer = TKvxPersistenceTrad::GetWriter();
    for (qsizetype i = 0; i < rows.size(); ++i)
        writer->WriteProperty(rows[i].Key, rows[i].Prop, texts[i]);
    writer->Flush();
    TKvxPersistenceTrad::ReleaseWriter();
    CurrentLanguage = QStringLiteral("EN");
}

// The (key, code) rows a translation file holds, keys in upper case as the store compares them.
std::set<TStored> RowsOf(const QString &form)
{
    std::set<TStored> rows;
    const QString file = TranslationFilePath(QStringLiteral("EN"), form);
    if (!QFile::exists(file))
        return rows;
    TMemTable table(nullptr);
    table.LoadFromFile(file);
    for (table.First(); !table.Eof(); table.Next())
        rows.insert({form, table.FieldByName(QStringLiteral("Obj"))->AsString().toUpper(),
                     table.FieldByName(QStringLiteral("Prop"))->AsInteger()});
    return rows;
}

void FuzzUpdate(const uint8_t *data, size_t size)
{
    const QByteArray rest(reinterpret_cast<const char *>(data + 1),
                          static_cast<qsizetype>(size - 1));
    TKvxLexicon lexicon(QStringLiteral("RO"), QStringLiteral("Lexicon_EN"), true, true);
    QList<TStored> rows[2][2];
    QStringList texts[2][2];
    for (const QByteArray &line : rest.split('\n')) {
        if (line.size() < 2)
            continue;
        QString text = QString::fromUtf8(line.mid(2));
        text.replace(QChar(1), QStringLiteral("\r\n"));
        const int kind = static_cast<uint8_t>(line[0]) % 5;
        const int choice = static_cast<uint8_t>(line[1]);
        const QString key = QLatin1String(kKeys[choice % std::size(kKeys)]);
        if (kind == 4) {
            lexicon.Write(text, QString::fromUtf8(line.mid(2).toUpper()));
            continue;
        }
        // kind: bit 0 the form, bit 1 base (0) or translation (1).
        rows[kind & 1][kind >> 1].append({QLatin1String(kForms[kind & 1]), key, 1 + choice % 3});
        texts[kind & 1][kind >> 1] << text;
    }
    lexicon.Flush(true);
    for (int form = 0; form < 2; ++form) {
        WriteRows(QStringLiteral("RO"), QLatin1String(kForms[form]), rows[form][0], texts[form][0]);
        WriteRows(QStringLiteral("EN"), QLatin1String(kForms[form]), rows[form][1], texts[form][1]);
    }
    std::set<TStored> before;
    for (const char *form : kForms)
        before.merge(RowsOf(QLatin1String(form)));
    UpdateFormsFromLexicon();
    std::set<TStored> after;
    for (const char *form : kForms)
        after.merge(RowsOf(QLatin1String(form)));
    for (const TStored &row : before)
        if (!after.count(row))
            std::abort();
}

} // namespace

// The toolkit's first window loads the system's fonts, whose caches live on: made here, before
// the inputs run, so that the leak check sees only what an input leaves behind.
extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    World();
    InitProgress(nullptr, nullptr, nullptr, QStringLiteral("x"), true);
    EndProgress();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    World();
    TKvxPersistenceTrad::Finalize();
    QDir(World().Dir.filePath(QStringLiteral("Multilang"))).removeRecursively();
    QDir().mkpath(World().Dir.filePath(QStringLiteral("Multilang/RO")));
    QDir().mkpath(World().Dir.filePath(QStringLiteral("Multilang/EN")));
    if (data[0] & 1)
        FuzzLexiconFile(data, size);
    else
        FuzzUpdate(data, size);
    return 0;
}
