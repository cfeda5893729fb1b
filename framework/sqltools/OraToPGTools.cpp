#include "framework/sqltools/OraToPGTools.h"

#include "framework/data/KvxDBTables.h"

#include "platform/rtl/CodePage.h"
#include "platform/rtl/Ticks.h"
#include "platform/system/PlatformRoot.h"
#include "platform/system/UnixSocket.h"
#include "platform/toolkit/Application.h"
#include "platform/toolkit/Dialogs.h"
#include "platform/toolkit/Messages.h"

#include <QCoreApplication>
#include <QFile>
#include <unistd.h>

QString g_OraToPGServerFolder = Sys::PlatformRoot() + QStringLiteral("/OraToPGServer");
unsigned g_OraToPGGetInputMessage = 0;
unsigned g_OraToPGSetOutputMessage = 0;

void RegisterOraToPGMessages()
{
    g_OraToPGGetInputMessage = RegisterWindowMessage(QStringLiteral("getInput"));
    g_OraToPGSetOutputMessage = RegisterWindowMessage(QStringLiteral("setOutput"));
}

namespace {

// How long the agent has to take the request, and each of the two waits after it.
constexpr uint64_t kExchangeWaitMs = 10000;

TOraToPGClock RealClock()
{
    return {[] { return GetTickCount64(); }, [](unsigned ms) { Sleep(ms); }};
}

// Upper case of the letters a to z only, as the reply's first line is tested.
QString AsciiUpper(const QString &text)
{
    QString out = text;
    for (QChar &c : out)
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - 32);
    return out;
}

void DeleteIfThere(const QString &fileName)
{
    QFile::remove(fileName);
}

class TExchangeWait
{
public:
    TExchangeWait()
        : FStart(OraToPGClock().Tick())
    {}
    bool Holds() const { return OraToPGClock().Tick() - FStart <= kExchangeWaitMs; }

private:
    uint64_t FStart;
};

// Waits for the reply file, keeping the application's messages going.
bool WaitForParserOutput(const QString &replyFile)
{
    TExchangeWait wait;
    for (;;) {
        if (QCoreApplication::instance())
            Application->ProcessMessages();
        const bool holds = wait.Holds();
        OraToPGClock().Sleep(1);
        if (QFile::exists(replyFile))
            return true;
        if (!holds)
            return false;
    }
}

// Waits until the reply can be opened; the agent renames it into place, but a slow disk or
// another reader may still hold it for a moment.
bool WaitFileReadable(const QString &replyFile)
{
    TExchangeWait wait;
    for (;;) {
        QFile file(replyFile);
        if (file.open(QIODevice::ReadOnly))
            return true;
        if (!wait.Holds())
            return false;
        OraToPGClock().Sleep(5);
    }
}

} // namespace

TOraToPGClock &OraToPGClock()
{
    static TOraToPGClock clock = RealClock();
    return clock;
}

void ResetOraToPGClock()
{
    OraToPGClock() = RealClock();
}

TOracleToPostGre::TOracleToPostGre(TComponent *AOwner)
    : FIntoVarGlobale(std::make_unique<TStringList>())
    , FCursoareLoop(std::make_unique<TStringList>())
    , FPGOutput_Analiza(std::make_unique<TStringList>())
    , ListaFunctii(std::make_unique<TStringList>())
    , FOraOutput(std::make_unique<TStringList>())
    , FPGOutput(std::make_unique<TStringList>())
    , FXmlDoc(std::make_shared<TOraXmlDoc>())
{
    Q_UNUSED(AOwner);
    CreazaTabelaFunctii();
    CreazaTabelaVarGlobale();
}

TOracleToPostGre::~TOracleToPostGre()
{
    FreeTabeleAnaliza();
}

bool TOracleToPostGre::OracleToXmlByClipBoard(TStrings *OraSql, bool isPGSyntax)
{
    QString folder = g_OraToPGServerFolder;
    if (!folder.endsWith(u'/'))
        folder += u'/';
    Sys::TUnixSocket agent;
    if (!agent.Connect(folder + QStringLiteral("ParserAgent"))) {
        ShowMessage(QStringLiteral("Server TO_XML inactiv"));
        return false;
    }
    const QString id = QString::number(static_cast<quint32>(::getpid()));
    const QString stem = folder + id;
    DeleteIfThere(stem + QStringLiteral(".SQL"));
    DeleteIfThere(stem + QStringLiteral(".SQLPG"));
    const QString inputFile =
        stem + (isPGSyntax ? QStringLiteral(".SQLPG") : QStringLiteral(".SQL"));
    const QString replyFile = stem + QStringLiteral(".XML");
    DeleteIfThere(inputFile);
    DeleteIfThere(replyFile);
    SaveLegacyTextFile(OraSql, inputFile);

    // The synchronous send: the agent answers once the reply is in place.
    {
        TExchangeWait wait;
        const Sys::TWaitWhile holds = [&wait] { return wait.Holds(); };
        QByteArray answer;
        if (agent.WriteLine(QByteArrayLiteral("getInput ") + id.toLatin1(), holds))
            agent.ReadLine(answer, holds);
        agent.Close();
    }
    if (!WaitForParserOutput(replyFile) || !WaitFileReadable(replyFile))
        return false;
    // The reply is taken whole: only its first line is looked at apart.
    QFile file(replyFile);
    if (!file.open(QIODevice::ReadOnly))
        throw EFileError(QStringLiteral("Cannot read ") + replyFile);
    QString reply = DecodeLegacyText(file.readAll());
    file.close();
    qsizetype lineEnd = 0;
    while (lineEnd < reply.size() && reply.at(lineEnd) != u'\r' && reply.at(lineEnd) != u'\n')
        ++lineEnd;
    if (AsciiUpper(reply.left(lineEnd)).contains(QStringLiteral("ERROR")))
        return false;
    auto doc = std::make_shared<TOraXmlDoc>();
    doc->Xml = std::move(reply);
    FXmlDoc = std::move(doc);
    return true;
}

// --- Tree reading ------------------------------------------------------------------------------

void SplitText(const QString &text, QChar separator, TStrings *list)
{
    for (const QString &piece : SplitText(text, separator))
        list->Add(piece);
}

QStringList SplitText(const QString &text, QChar separator)
{
    // Every name the walk looks up is split: straight into the list, without a string list
    // object between.
    QStringList out;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) == separator) {
            out << text.mid(start, i - start);
            start = i + 1;
        }
    }
    if (start < text.size())
        out << text.mid(start);
    return out;
}

QString StripTrailingChar(const QString &text, QChar ch)
{
    return text.endsWith(ch) ? text.left(text.size() - 1) : text;
}

QString ReplaceFirst(const QString &text, const QString &what, const QString &with)
{
    const qsizetype at = text.indexOf(what, 0, Qt::CaseInsensitive);
    if (at < 0)
        return text;
    QString out = text;
    out.replace(at, what.size(), with);
    return out;
}

const TXmlNode *ChildOf(TXmlElement aNode, const QString &name)
{
    return aNode ? aNode->Child(name) : nullptr;
}

QString JoinLines(const QStringList &lines)
{
    return lines.join(OraToPGCrLf);
}

QString GetNodeAttribute(TXmlElement aNode, const QString &name)
{
    return aNode ? aNode->Attribute(name) : QString();
}

int CountChildNodes(TXmlElement aNode, const QString &name)
{
    int count = 0;
    if (aNode)
        for (int i = 0; i < aNode->ChildCount(); ++i)
            count += aNode->ChildAt(i)->Name() == name;
    return count;
}

QString ChildText(TXmlElement aNode, const QString &child)
{
    const TXmlNode *node = aNode ? aNode->Child(child) : nullptr;
    return node ? node->Text() : QString();
}

QString ChildText(TXmlElement aNode, const QString &child, const QString &grandChild)
{
    return ChildText(aNode ? aNode->Child(child) : nullptr, grandChild);
}

TStringResult TOracleToPostGre::GetAliasClause(TXmlElement aNode)
{
    TStringResult result;
    const TXmlNode *object = aNode ? aNode->Child(QStringLiteral("object_name")) : nullptr;
    const TXmlNode *name = object ? object->Child(QStringLiteral("full_name")) : nullptr;
    if (!name)
        return result;
    const bool withAs = GetNodeAttribute(aNode, QStringLiteral("with_as")).toUpper() == u"TRUE";
    result.Append((withAs ? QStringLiteral(" AS ") : QStringLiteral(" ")) + name->Text());
    return result;
}

TStringResult TOracleToPostGre::GetTableReference(TXmlElement aNode, QString &alias)
{
    TStringResult result;
    alias.clear();
    result.Append(ChildText(aNode, QStringLiteral("table_name"), QStringLiteral("full_name")));
    if (const TXmlNode *clause = aNode ? aNode->Child(QStringLiteral("alias_clause")) : nullptr) {
        const TStringResult aliasPair = GetAliasClause(clause);
        result.Append(aliasPair);
        alias = aliasPair.PG.trimmed();
    }
    return result;
}

TStringResult TOracleToPostGre::GetCondition(TXmlElement aNode)
{
    TStringResult result;
    result.Append(GetInfoExpresie(aNode, false));
    return result;
}
