// kxq-ora2pg [--tables TABLES]... FILE
// kxq-ora2pg [--tables TABLES]... --package NAME HEADER BODY
// Translates an Oracle source file to PostgreSQL through the running parser agent and the
// framework's translator, and prints the PostgreSQL text; an error goes to standard error with
// a non-zero exit. With --package the two files are a package's header and body: the
// text is then the setters and getters of its globals and its functions named after it. Constructs
// the translation leaves untranslated are printed to standard error as warnings (they also stand as
// comment lines in the text), with exit status 3. The exchange folder is the framework's
// ("OraToPGServer" under the platform root), so start kxq-parser-agent with the same
// KX_PLATFORM_ROOT. Each --tables file holds CREATE TABLE statements of the tables the source
// reads, which are not translated: their columns tell the translator which names in SQL are
// columns and how CHAR columns compare.

#include "framework/sqltools/OraToPGTools.h"

#include "platform/rtl/CodePage.h"
#include "platform/system/UnixSocket.h"

#include "platform/toolkit/Dialogs.h"

#include <QApplication>
#include <QFile>
#include <cstdio>

namespace {

// A program without windows: what the translator would show goes to standard error.
class TStandardErrorDialogs : public TDialogProvider
{
public:
    TModalResult MessageDlg(const TMessageRequest &request) override
    {
        std::fprintf(stderr, "kxq-ora2pg: %s\n", qPrintable(request.Text));
        return mrOk;
    }
    bool FileDialog(TFileRequest &) override { return false; }
    bool FolderDialog(TFolderRequest &) override { return false; }
    bool ColorDialog(TColorRequest &) override { return false; }
    bool FontDialog(TFontRequest &) override { return false; }
    bool PrintDialog(TPrintRequest &) override { return false; }
};

// The refused reply stays in the folder until the next exchange: its first line says why.
QString RefusedReply()
{
    TStringList reply;
    const QString replyFile = g_OraToPGServerFolder + u'/' +
                              QString::number(QCoreApplication::applicationPid()) +
                              QStringLiteral(".XML");
    if (QFile::exists(replyFile))
        LoadLegacyTextFile(&reply, replyFile);
    return reply.Count() > 0 ? reply.Strings(0)
                             : QStringLiteral("the parser gave no reply in time");
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    SetDialogProvider(std::make_unique<TStandardErrorDialogs>());
    int first = 1;
    QStringList tableFiles;
    while (first + 1 < argc && qstrcmp(argv[first], "--tables") == 0) {
        tableFiles << QString::fromLocal8Bit(argv[first + 1]);
        first += 2;
    }
    const int rest = argc - first;
    const bool package = rest == 4 && qstrcmp(argv[first], "--package") == 0;
    if (rest != 1 && !package) {
        std::fprintf(stderr, "usage: kxq-ora2pg [--tables TABLES]... FILE\n"
                             "       kxq-ora2pg [--tables TABLES]... --package NAME HEADER BODY\n");
        return 2;
    }
    const auto read = [](const QString &fileName) -> std::unique_ptr<TStringList> {
        QFile file(fileName);
        if (!file.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "kxq-ora2pg: cannot read %s\n", qPrintable(fileName));
            return nullptr;
        }
        auto lines = std::make_unique<TStringList>();
        lines->SetText(DecodeLegacyText(file.readAll()));
        return lines;
    };
    // The sources, one line per item.
    std::unique_ptr<TStringList> sources[2];
    for (int i = 0; i < (package ? 2 : 1); ++i)
        if (!(sources[i] = read(QString::fromLocal8Bit(argv[package ? first + 2 + i : first]))))
            return 1;
    Sys::TUnixSocket probe;
    if (!probe.Connect(g_OraToPGServerFolder + QStringLiteral("/ParserAgent"))) {
        std::fprintf(stderr, "kxq-ora2pg: no parser agent in %s\n",
                     qPrintable(g_OraToPGServerFolder));
        return 1;
    }
    probe.Close();
    try {
        TOracleToPostGre translator(nullptr);
        translator.SkemaOraMartor = QStringLiteral("MARTOR");
        for (const QString &fileName : std::as_const(tableFiles)) {
            const std::unique_ptr<TStringList> tables = read(fileName);
            if (!tables)
                return 1;
            if (!translator.OracleToXmlByClipBoard(tables.get(), false)) {
                std::fprintf(stderr, "kxq-ora2pg: %s: %s\n", qPrintable(fileName),
                             qPrintable(RefusedReply()));
                return 1;
            }
            translator.RecordTables();
        }
        if (package) {
            // A rejected source is shown as the translator's notice, on standard error here.
            if (!translator.OraPackageToPGFunctions(
                    QString::fromLocal8Bit(argv[first + 1]).toUpper(), translator.SkemaOraMartor,
                    sources[0], sources[1]))
                return 1;
        } else if (!translator.OracleToXmlByClipBoard(sources[0].get(), false)) {
            std::fprintf(stderr, "kxq-ora2pg: %s\n", qPrintable(RefusedReply()));
            return 1;
        } else {
            translator.XmlToPostgres();
        }
        std::fputs(translator.FPGOutput->Text().toUtf8().constData(), stdout);
        for (const QString &warning : translator.FWarnings)
            std::fprintf(stderr, "kxq-ora2pg: %s\n", qPrintable(warning));
        return translator.FWarnings.isEmpty() ? 0 : 3;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "kxq-ora2pg: %s\n", e.what());
        return 1;
    }
}
