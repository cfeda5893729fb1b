#pragma once
// A program folder of its own for tests that read or write form translation files: the files
// are written through the real translation store, and the translation switches go back to their
// start values at the end.

#include "framework/base/KvxCtrl32Global.h"
#include "framework/forms/KvxTranslate.h"
#include "platform/rtl/ProgramFolder.h"

#include <QTemporaryDir>
#include <initializer_list>

struct TTranslationRow
{
    QString Key;
    int Prop;
    QString Text;
};

class TTranslationFolder
{
public:
    TTranslationFolder()
    {
        SetProgramFolder(Dir.path() + QLatin1Char('/'));
        KvxTranslateInit();
    }
    ~TTranslationFolder()
    {
        KvxTranslateDone();
        SetProgramFolder(QString());
        MultiLanguageOn = false;
        TranslationMode = false;
        CurrentLanguage = QStringLiteral("RO");
    }
    TTranslationFolder(const TTranslationFolder &) = delete;
    TTranslationFolder &operator=(const TTranslationFolder &) = delete;

    // Writes the rows into the translation file of `name` in `language`, as the editors do.
    static void Write(const QString &language, const QString &name,
                      std::initializer_list<TTranslationRow> rows)
    {
        const QString current = CurrentLanguage;
        CurrentLanguage = language;
        TKvxPersistenceTrad::SetPersistencePath(name);
        IKvxWriter *writer = TKvxPersistenceTrad::GetWriter();
        for (const TTranslationRow &row : rows)
            writer->WriteProperty(row.Key, row.Prop, row.Text);
        writer->Flush();
        TKvxPersistenceTrad::ReleaseWriter();
        CurrentLanguage = current;
    }

    // A path inside the program folder.
    QString Path(const QString &relative) const { return Dir.filePath(relative); }

    QTemporaryDir Dir;
};
