// kxq-ora2pg FILE
// kxq-ora2pg --package NAME HEADER BODY
// Translates an Oracle source file to PostgreSQL through the running parser agent and the
// framework's translator, and prints the PostgreSQL text; an error goes to standard error with
// a non-zero exit. With --package the two files are a package's header and body: the
// text is then the setters and getters of its globals and its functions named after it. Constructs
// the translation leaves untranslated are printed to standard error as warnings (they also stand as
// comment lines in the text), with exit status 3. The exchange folder is the framework's
// ("OraToPGServer" under the platform root), so start kxq-parser-agent with the same
// KX_PLATFORM_ROOT.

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

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    SetDialogProvider(std::make_unique<TStandardErrorDialogs>());
    const bool package = argc == 5 && qstrcmp(argv[1], "--package") == 0;
    if (argc != 2 && !package) {
        std::fprintf(stderr, "usage: kxq-ora2pg FILE\n"
                             "       kxq-ora2pg --package NAME HEADER BODY\n");
        return 2;
    }
    // The sources, one line per item.
    std::unique_ptr<TStringList> sources[2];
    for (int i = 0; i < (package ? 2 : 1); ++i) {
        const char *fileName = argv[package ? 3 + i : 1];
        QFile file(QString::fromLocal8Bit(fileName));
        if (!file.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "kxq-ora2pg: cannot read %s\n", fileName);
            return 1;
        }
        sources[i] = std::make_unique<TStringList>();
        sources[i]->SetText(DecodeLegacyText(file.readAll()));
    }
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
        if (package) {
            // A rejected source is shown as the translator's notice, on standard error here.
            if (!translator.OraPackageToPGFunctions(QString::fromLocal8Bit(argv[2]).toUpper(),
                                                    translator.SkemaOraMartor, sources[0],
                                                    sources[1]))
                return 1;
        } else if (!translator.OracleToXmlByClipBoard(sources[0].get(), false)) {
            // The refused reply stays in the folder until the next exchange: its first line
            // says why.
            TStringList reply;
            const QString replyFile = g_OraToPGServerFolder + u'/' +
                                      QString::number(QCoreApplication::applicationPid()) +
                                      QStringLiteral(".XML");
            if (QFile::exists(replyFile))
                LoadLegacyTextFile(&reply, replyFile);
            std::fprintf(stderr, "kxq-ora2pg: %s\n",
                         reply.Count() > 0 ? qPrintable(reply.Strings(0))
                                           : "the parser gave no reply in time");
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
