#include "framework/sqltools/OraToPGTools.h"

#include "framework/data/KvxDBTables.h"

#include "platform/rtl/CodePage.h"
#include "platform/rtl/Ticks.h"
#include "platform/system/OwnFolder.h"
#include "platform/system/PlatformRoot.h"
#include "platform/system/UnixSocket.h"
#include "platform/toolkit/Application.h"
#include "platform/toolkit/Dialogs.h"
#include "platform/toolkit/Messages.h"

#include <QCoreApplication>
#include <mutex>
#include <unistd.h>
#include <utility>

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

// The start of the notice of an exchange refused for another user's folder, agent or file.
const QString kExchangeRefused = QStringLiteral("Schimbul cu analizorul SQL refuzat: ");

TOraToPGClock RealClock()
{
    return {[] { return GetTickCount64(); }, [](unsigned ms) { Sleep(ms); }};
}

// Whether the reply's first line holds "ERROR" in any case of the letters a to z.
bool FirstLineSaysError(QByteArrayView text)
{
    qsizetype lineEnd = 0;
    while (lineEnd < text.size() && text[lineEnd] != '\r' && text[lineEnd] != '\n')
        ++lineEnd;
    QByteArray line = text.first(lineEnd).toByteArray();
    for (char &c : line)
        if (c >= 'a' && c <= 'z')
            c = char(c - 32);
    return line.contains("ERROR");
}

// The reply buffer kept between exchanges. A reply of tens of megabytes is above the size the
// allocator serves from its heap: read into a new buffer, its pages were mapped and faulted in
// afresh for every exchange, which cost a large package more than reading it.
std::mutex g_spareReplyMutex;
QByteArray g_spareReply;

// The buffer a reply is read into: the one an earlier reply gave back, still holding its
// memory, or a new one.
QByteArray TakeReplyBuffer()
{
    const std::lock_guard lock(g_spareReplyMutex);
    return std::exchange(g_spareReply, QByteArray());
}

// Keeps the buffer for the next reply; of two, the larger. A buffer still shared (a caller took
// a copy of the reply) is left to its other holder.
void GiveBackReplyBuffer(QByteArray &&buffer)
{
    if (!buffer.isDetached())
        return;
    buffer.resize(0);
    const std::lock_guard lock(g_spareReplyMutex);
    if (buffer.capacity() > g_spareReply.capacity())
        g_spareReply = std::move(buffer);
}

constexpr char kUtf8Mark[] = "\xEF\xBB\xBF";

// The reply as UTF-8 bytes. The agent writes UTF-8 after a byte-order mark, which is read in
// place; any other reply is read as a text file of the legacy code page.
bool IsUtf8Reply(const QByteArray &bytes)
{
    return bytes.startsWith(kUtf8Mark);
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
bool WaitForParserOutput(const Sys::TOwnFolder &folder, const QString &replyFile)
{
    TExchangeWait wait;
    for (;;) {
        if (QCoreApplication::instance())
            Application->ProcessMessages();
        const bool holds = wait.Holds();
        OraToPGClock().Sleep(1);
        if (folder.Exists(replyFile))
            return true;
        if (!holds)
            return false;
    }
}

// Reads the reply once it can be opened; the agent renames it into place, but a slow disk or
// another reader may still hold it for a moment. Only a file of the user's own is a reply:
// anything else is refused with the reason.
Sys::TOwnFolder::TRead ReadReply(const Sys::TOwnFolder &folder, const QString &replyFile,
                                 QByteArray &reply, QString &reason)
{
    TExchangeWait wait;
    for (;;) {
        const Sys::TOwnFolder::TRead read = folder.ReadOwn(replyFile, reply, reason);
        if (read == Sys::TOwnFolder::TRead::Read || read == Sys::TOwnFolder::TRead::Refused ||
            !wait.Holds())
            return read;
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
    // The folder, the agent and the reply must all be the user's own: in a folder others can
    // write, another user's agent could answer with a tree of its making, or a file planted as
    // a link could have the request written over one of the user's files.
    QString folderPath = g_OraToPGServerFolder;
    while (folderPath.size() > 1 && folderPath.endsWith(u'/'))
        folderPath.chop(1);
    Sys::TOwnFolder folder;
    QString reason;
    if (!folder.Open(folderPath, Sys::TOwnFolder::TOpen::Existing, reason)) {
        ShowMessage(folder.Missing() ? QStringLiteral("Server TO_XML inactiv")
                                     : kExchangeRefused + reason);
        return false;
    }
    Sys::TUnixSocket agent;
    if (!agent.Connect(folder.HandlePath(QStringLiteral("ParserAgent")))) {
        ShowMessage(QStringLiteral("Server TO_XML inactiv"));
        return false;
    }
    if (!agent.PeerIsSameUser()) {
        ShowMessage(kExchangeRefused +
                    QStringLiteral("the agent in %1 runs as another user").arg(folderPath));
        return false;
    }
    const QString id = QString::number(static_cast<quint32>(::getpid()));
    folder.Remove(id + QStringLiteral(".SQL"));
    folder.Remove(id + QStringLiteral(".SQLPG"));
    const QString inputFile = id + (isPGSyntax ? QStringLiteral(".SQLPG") : QStringLiteral(".SQL"));
    const QString replyFile = id + QStringLiteral(".XML");
    folder.Remove(inputFile);
    folder.Remove(replyFile);
    // A new file: a link or file that appears in its place meanwhile is refused, not followed.
    if (!folder.WriteNew(inputFile, LegacyTextBytes(OraSql), reason))
        throw EFileError(reason);

    // The synchronous send: the agent answers once the reply is in place.
    {
        TExchangeWait wait;
        const Sys::TWaitWhile holds = [&wait] { return wait.Holds(); };
        QByteArray answer;
        if (agent.WriteLine(QByteArrayLiteral("getInput ") + id.toLatin1(), holds))
            agent.ReadLine(answer, holds);
        agent.Close();
    }
    if (!WaitForParserOutput(folder, replyFile))
        return false;
    auto doc = std::make_shared<TOraXmlDoc>();
    doc->Xml = TakeReplyBuffer();
    const Sys::TOwnFolder::TRead read = ReadReply(folder, replyFile, doc->Xml, reason);
    if (read == Sys::TOwnFolder::TRead::Refused)
        ShowMessage(kExchangeRefused + reason);
    if (read != Sys::TOwnFolder::TRead::Read)
        return false;
    if (!IsUtf8Reply(doc->Xml)) {
        QByteArray utf8 = DecodeLegacyText(doc->Xml).toUtf8();
        GiveBackReplyBuffer(std::exchange(doc->Xml, std::move(utf8)));
    }
    // The reply is read once, in place: only its first line is looked at apart.
    if (FirstLineSaysError(doc->Text()))
        return false;
    FXmlDoc = std::move(doc);
    return true;
}

TOraXmlDoc::~TOraXmlDoc()
{
    GiveBackReplyBuffer(std::move(Xml));
}

QByteArrayView TOraXmlDoc::Text() const
{
    return IsUtf8Reply(Xml) ? QByteArrayView(Xml).sliced(3) : QByteArrayView(Xml);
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
