// kxq-ora2pg FILE
// Translates an Oracle source file to PostgreSQL through the running parser agent and the
// framework's translator, and prints the PostgreSQL text; an error goes to standard error with
// a non-zero exit. Constructs the translation leaves untranslated are printed to standard error
// as warnings (they also stand as comment lines in the text), with exit status 3. The exchange
// folder is the framework's ("OraToPGServer" under the platform root), so start
// kxq-parser-agent with the same KX_PLATFORM_ROOT.

#include "framework/sqltools/OraToPGTools.h"

#include "platform/rtl/CodePage.h"
#include "platform/system/UnixSocket.h"

#include <QApplication>
#include <QFile>
#include <cstdio>

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: kxq-ora2pg FILE\n");
        return 2;
    }
    const QString fileName = QString::fromLocal8Bit(argv[1]);
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "kxq-ora2pg: cannot read %s\n", argv[1]);
        return 1;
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
        TStringList lines;
        lines.SetText(DecodeLegacyText(file.readAll()));
        if (!translator.OracleToXmlByClipBoard(&lines, false)) {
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
        }
        translator.XmlToPostgres();
        std::fputs(translator.FPGOutput->Text().toUtf8().constData(), stdout);
        for (const QString &warning : translator.FWarnings)
            std::fprintf(stderr, "kxq-ora2pg: %s\n", qPrintable(warning));
        return translator.FWarnings.isEmpty() ? 0 : 3;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "kxq-ora2pg: %s\n", e.what());
        return 1;
    }
}
