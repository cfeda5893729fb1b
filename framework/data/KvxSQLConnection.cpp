#include "framework/data/KvxSQLConnection.h"

#include "framework/base/KvxCtrl32Global.h"
#include "framework/base/KvxUserTalk.h"
#include "framework/data/KvxDBCtrl32Global.h"
#include "framework/data/KvxDBRoutines.h"
#include "framework/data/KvxHolder.h"
#include "framework/data/KvxMent32Global.h"
#include "framework/data/KvxSQLConnectionText.h"
#include "platform/db/Field.h"
#include "platform/db/SqlErrors.h"
#include "platform/db/SqlQuery.h"
#include "platform/rtl/ClassRegistry.h"
#include "platform/rtl/FloatText.h"
#include "platform/toolkit/Screen.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <mutex>

using KvxDBRoutines::g_IsPostgreSQL;
using KvxDBRoutines::GetSQLAddressCall;
using KvxDBRoutines::GetSQLVarcharCast;
using KvxDBRoutines::StartProcTiming;
using KvxDBRoutines::StopProcTiming;

namespace {

// A query on the connection whose text is given with its lines ended by CR.
std::unique_ptr<TSQLQuery> OpenQuery(TSQLConnection *connection, const QString &text)
{
    auto query = std::make_unique<TSQLQuery>(nullptr);
    query->SetConnection(connection);
    query->SQL()->SetLineBreak(QStringLiteral("\r"));
    query->SQL()->SetText(text);
    query->Open();
    return query;
}

// A column of the first row as text; empty without a row or without the column.
QString Text(TSQLQuery &query, const QString &column)
{
    if (query.IsEmpty())
        return QString();
    const TField *field = query.FindField(column);
    return field ? field->AsString() : QString();
}

qint64 Number(TSQLQuery &query, const QString &column)
{
    if (query.IsEmpty())
        return 0;
    const TField *field = query.FindField(column);
    return field && !field->IsNull() ? field->AsLargeInt() : 0;
}

// A name put into a literal: its quotes doubled, so that it stays one literal.
QString Literal(const QString &value)
{
    QString text = value;
    return text.replace(u'\'', QStringLiteral("''"));
}

// Bucharest's towns are told apart by their sector.
QString TownWithSector(const QString &town, const QString &sector)
{
    if (!sector.isEmpty() && KvxDBRoutines::TrimText(town).toUpper() == u"BUCURESTI")
        return QStringLiteral("BUCURESTI SECTOR ") + sector;
    return town;
}

} // namespace

TKvxSQLConnection::TKvxSQLConnection(TComponent *owner)
    : TSQLConnection(owner)
    , FKX_Params(std::make_unique<TStringList>())
{
    FKX_Params->SetCaseSensitive(false);
    VS.KX_Params = FKX_Params.get();
    Params()->SetValues(QStringLiteral("CharacterSet"), QStringLiteral("utf8"));
}

TKvxSQLConnection::~TKvxSQLConnection() = default;

void TKvxSQLConnection::DoConnect()
{
    if (g_IsPostgreSQL && !Connected()) {
        Params()->SetValues(QStringLiteral("ApplicationName"),
                            QFileInfo(QCoreApplication::applicationFilePath()).fileName());
        // The driver bounds its own wait for an answer by it.
        Params()->SetValues(QStringLiteral("StatementTimeOut"), QString::number(FStatementTimeOut));
    }
    FKX_Params->Clear();
    TSQLConnection::DoConnect();
}

void TKvxSQLConnection::SetConnected(bool value)
{
    const bool wasConnected = Connected();
    TSQLConnection::SetConnected(value);
    if (wasConnected || !Connected())
        return;
    // The parameter script of the ended session went with it.
    CurrentSQLParams.clear();
    try {
        if (!FAdmin.isEmpty())
            InitVariabileSesiune();
        ApplyStatementTimeOut();
        // The program's own set-up, on the first session and on every one that replaces a
        // lost session, before any statement of the program runs in it.
        for (const QString &statement : std::as_const(FSessionSQL))
            ExecuteDirect(statement);
    } catch (...) {
        // A half set-up session would run later commands in the wrong schema or without its
        // work tables: it is closed, and the next use connects and sets up afresh.
        try {
            TSQLConnection::SetConnected(false);
        } catch (...) {
        }
        throw;
    }
}

QString TKvxSQLConnection::LockTimeOutSQL() const
{
    return QStringLiteral("SET LOCAL lock_timeout = ") + QString::number(FLockTimeOut);
}

void TKvxSQLConnection::SetStatementTimeOut(int milliseconds)
{
    FStatementTimeOut = std::max(milliseconds, 0);
    Params()->SetValues(QStringLiteral("StatementTimeOut"), QString::number(FStatementTimeOut));
    if (Connected() && !InTransaction()) {
        Driver().SetAnswerTimeOut(FStatementTimeOut);
        ApplyStatementTimeOut();
    }
}

void TKvxSQLConnection::ApplyStatementTimeOut()
{
    if (g_IsPostgreSQL && DriverName().compare(QLatin1String("PG"), Qt::CaseInsensitive) == 0)
        ExecuteDirect(
            QStringLiteral("SET statement_timeout = ") + QString::number(FStatementTimeOut), true);
}

void TKvxSQLConnection::InitVariabileSesiune()
{
    if (g_IsPostgreSQL) {
        ExecuteDirect(QStringLiteral("SET SEARCH_PATH TO PUBLIC, ") + FAdmin +
                          QStringLiteral(",VurEvero"),
                      true);
        if (!SkipCreateTemps)
            CreateTemps();
    } else {
        ExecuteDirect(QStringLiteral("ALTER SESSION SET CURRENT_SCHEMA = ") + FAdmin);
    }
    TKvxSQLConnection *current = KvxMent32Global::g_CurrentConnection;
    if (KvxDBCtrl32Global::g_Interactive && current)
        CloneVariabileSesiune(current->VS);
    else
        GetDateSkema();
    SetSessionSetings();
}

void TKvxSQLConnection::CreateTemps()
{
    const bool interactive = KvxDBCtrl32Global::g_Interactive;
    if (interactive)
        Screen->SetCursor(crHourGlass);
    try {
        ExecuteDirect(QStringLiteral("CALL ") + FAdmin + QStringLiteral(".CREATE_KX_TEMPS()"));
    } catch (...) {
        if (interactive)
            Screen->SetCursor(crDefault);
        throw;
    }
    if (interactive)
        Screen->SetCursor(crDefault);
}

namespace KvxSQLConnection {

QString DateSkemaSQL(const QString &admin)
{
    const QString address = GetSQLAddressCall(
        QStringLiteral("f.sector,f.strada,f.nr1,f.nr2,f.bloc,f.scara,f.etaj,f.ap, null"),
        QStringLiteral("VurEVERO"));
    return QStringLiteral("SELECT \r") +
           QStringLiteral("  F.CODFIRMA,F.DENFIRMA,F.SKEMAFIRMA, F.EMAIL, F.NUMEADMIN || ' ' || "
                          "F.Prenumeadmin as Administrator, \r") +
           QStringLiteral("  F.CODFISCAL, \r") + QStringLiteral("  F.NRJ AS NRREGCOM,\r") + u' ' +
           address + QStringLiteral(" AS ADRESA, \r") +
           QStringLiteral("  l.den_localit AS ORAS, j.SimbAuto AS JUDET, f.capitals, f.telefon1, "
                          "f.telefon2, f.fax, F.IDFIRMA, F.Version, F.ISKXRETAIL, F.CODPOSTAL, "
                          "F.SECTOR, F.TIPREPREZENTANT, F.CODREPREZENTANT, T.SimbAuto,\r") +
           QStringLiteral("  f.ADRESAWEB \r") + QStringLiteral("FROM VUREVERO.FIRMA F \r") +
           QStringLiteral("  LEFT JOIN VUREVERO.nlocalit l  ON l.CODlocalit = f.CODlocalit \r") +
           QStringLiteral("  LEFT JOIN VUREVERO.ntari T ON T.codtara = l.codTara \r") +
           QStringLiteral("  LEFT JOIN VUREVERO.njudet j ON j.codjudet = l.codjudet \r") +
           QStringLiteral("WHERE  UPPER(F.SKEMAFIRMA) = '") + Literal(admin.toUpper()) + u'\'';
}

QString DateSubunitHSQL(qint64 subunit)
{
    const QString cast = GetSQLVarcharCast();
    const QString address = GetSQLAddressCall(QStringLiteral("a.sector") + cast +
                                                  QStringLiteral(",a.strada,a.nr1 ") + cast +
                                                  QStringLiteral(",a.nr2,a.bloc,a.scara,a.etaj,"
                                                                 "a.Apart, null"),
                                              QStringLiteral("VurEVERO"));
    return QStringLiteral("SELECT \r") +
           QStringLiteral("  s.den_subunit AS DENFIRMA, A.EMAIL, s.cif CODFISCAL, \r") +
           QStringLiteral("  S.RegCom NRREGCOM, A.GLN, BC.NRCONT, BCT.NRCONT NRCONTTREZ, "
                          "Bk.Denumire DenBanca, Bk.CodSwift, BkT.Denumire DenTREZ, BkT.CodSwift "
                          "CodSwiftTrez, \r") +
           u' ' + address + QStringLiteral(" AS ADRESA, \r") +
           QStringLiteral("  a.sector, l.den_localit AS ORAS, j.SimbAuto AS JUDET, a.telefon "
                          "telefon1, eFact, \r") +
           QStringLiteral("  s.numepresc as subNumePresc, T.SimbAuto, T.STATCOMUNITAR\r") +
           QStringLiteral("FROM NSubunit S \r") +
           QStringLiteral("  LEFt JOIN NAgenda a on a.CodSubunit = S.CODSUBUNIT\r") +
           QStringLiteral("  LEFT JOIN nlocalit l  ON l.CODlocalit = a.CODlocalit \r") +
           QStringLiteral("  LEFT JOIN ntari T ON T.codtara = l.codTara \r") +
           QStringLiteral("  LEFT JOIN njudet j ON j.codjudet = l.codjudet \r") +
           QStringLiteral("  LEFT JOIN NBANKCONT BC on BC.CODBANKCONT = S.CODBANKCONT\r") +
           QStringLiteral("  LEFT JOIN NBANKCONT BCT on BCT.CODBANKCONT = S.CODBANKCONTTREZ\r") +
           QStringLiteral("  LEFT JOIN NBANK Bk on Bk.CODBANK = BC.CODBANK\r") +
           QStringLiteral("  LEFT JOIN NBANK BkT on BkT.CODBANK = BCT.CODBANK\r") +
           QStringLiteral("WHERE  S.CodSubunit = ") + QString::number(subunit);
}

QStringList SessionSettingsSQL(const QString &traceLevel, const QString &traceFileExt)
{
    QStringList statements;
    if (g_IsPostgreSQL) {
        // Each locale setting in a block of its own: a role that may not set one, or a server
        // without the locale, still connects, and the settings that work stay.
        QStringList lines{QStringLiteral("DO $$ "), QStringLiteral("BEGIN ")};
        for (const char *name : {"LC_MESSAGES", "LC_NUMERIC", "LC_TIME", "LC_MONETARY"}) {
            const auto set = [name](const char *locale) {
                return QStringLiteral("SET ") + QString::fromLatin1(name).leftJustified(11) +
                       QStringLiteral("=\"") + QString::fromLatin1(locale) + QStringLiteral("\"; ");
            };
            lines << QStringLiteral("  BEGIN ") + set("Romanian_Romania.1250") +
                         QStringLiteral("EXCEPTION WHEN OTHERS THEN BEGIN ") + set("ro_RO.UTF-8") +
                         QStringLiteral("EXCEPTION WHEN OTHERS THEN NULL; END; END; ");
        }
        lines << QStringLiteral("END$$;");
        statements << lines.join(u'\n') << QStringLiteral("SET datestyle TO GERMAN");
        return statements;
    }
    static const std::pair<const char *, const char *> settings[] = {
        {"NLS_TERRITORY", "ROMANIA"},      {"NLS_LANGUAGE", "ROMANIAN"},
        {"NLS_DATE_LANGUAGE", "ROMANIAN"}, {"NLS_NUMERIC_CHARACTERS", ".,"},
        {"NLS_DATE_FORMAT", "DD.MM.YYYY"}, {"NLS_SORT", "BINARY"},
    };
    for (const auto &[name, value] : settings)
        statements << QStringLiteral("ALTER SESSION SET ") +
                          QString::fromLatin1(name).leftJustified(23) + QStringLiteral("= \"") +
                          QString::fromLatin1(value) + u'"';
    if (traceLevel != u"?")
        statements << QStringLiteral("ALTER SESSION SET TRACEFILE_IDENTIFIER = '") + traceFileExt +
                          u'\''
                   << QStringLiteral("ALTER SESSION SET TIMED_STATISTICS = TRUE ")
                   << QStringLiteral("ALTER SESSION SET EVENTS ' 10046 trace name context "
                                     "forever, level ") +
                          traceLevel + u'\'';
    return statements;
}

} // namespace KvxSQLConnection

void TKvxSQLConnection::GetDateSkema()
{
    if (FAdmin.toUpper() == u"VUREVERO" || SkipGetDateSkema)
        return;
    const std::unique_ptr<TSQLQuery> query =
        OpenQuery(this, KvxSQLConnection::DateSkemaSQL(FAdmin));
    TSQLQuery &q = *query;

    QString postalCode = Text(q, QStringLiteral("CodPostal"));
    if (!postalCode.isEmpty() && postalCode.size() < 6)
        postalCode = postalCode.rightJustified(6, u'0');
    const QString addressSuffix =
        postalCode.isEmpty() ? QString() : QStringLiteral(" CP.") + postalCode;

    VS.Old_g_Subunitate = 0;
    VS.Old_g_FirmaCurenta = 0;
    VS.g_Subunitate = 1;
    VS.g_sUser = QStringLiteral("?");
    // Company codes are 64-bit throughout the record; read in full.
    VS.g_FirmaCurenta = Number(q, QStringLiteral("CodFirma"));
    VS.g_DenFirmaPresc = Text(q, QStringLiteral("SkemaFirma"));
    VS.SysNumeFirma = Text(q, QStringLiteral("DenFirma"));
    VS.SysCodFiscal = Text(q, QStringLiteral("CodFiscal"));
    VS.SysNrRegCom = Text(q, QStringLiteral("NrRegCom"));
    VS.SysAdresa = Text(q, QStringLiteral("Adresa")) + addressSuffix;
    VS.SysTara = Text(q, QStringLiteral("SimbAuto"));
    VS.SysOras = Text(q, QStringLiteral("Oras"));
    VS.SysJudet = Text(q, QStringLiteral("Judet"));
    VS.SysIDFirma = Text(q, QStringLiteral("IDFirma"));
    VS.SysAdmin = Text(q, QStringLiteral("Administrator"));
    VS.SysAdresaEmail = Text(q, QStringLiteral("EMAIL"));
    VS.SysCodPostal = postalCode;
    const TField *capital = q.IsEmpty() ? nullptr : q.FindField(QStringLiteral("CAPITALS"));
    VS.SysCapitalSocial = FormatFloat(QStringLiteral("#,##0.##"),
                                      capital && !capital->IsNull() ? capital->AsFloat() : 0.0);
    VS.SysTelefon1 = Text(q, QStringLiteral("Telefon1"));
    VS.SysTelefon2 = Text(q, QStringLiteral("Telefon2"));
    VS.SysFax = Text(q, QStringLiteral("Fax"));
    VS.SysUserMail.clear();
    VS.SysAdresaWeb = Text(q, QStringLiteral("ADRESAWEB"));
    if (VS.SysTara.isEmpty())
        VS.SysTara = QStringLiteral("RO");
    VS.SysOras = TownWithSector(VS.SysOras, Text(q, QStringLiteral("SECTOR")));
    VS.SysTipReprezentant = Number(q, QStringLiteral("TIPREPREZENTANT"));
    VS.SysCodReprezentant = Number(q, QStringLiteral("CODREPREZENTANT"));
    VS.SysContBanca = VS.SysBanca = VS.SysDenBanca = QStringLiteral("?");
    for (QString *empty :
         {&VS.SysContBanca2, &VS.SysBanca2, &VS.SysDenBanca2, &VS.SysDenBanca3, &VS.SysContBanca3,
          &VS.SysBanca3, &VS.SysBancaTrez, &VS.SysDenBancaTrez, &VS.SysContBancaTrez})
        empty->clear();
}

void TKvxSQLConnection::GetDateSubunitH(qint64 aSubunit, bool holding, bool mesajCF)
{
    if (aSubunit <= 1 || aSubunit == VS.Old_g_Subunitate)
        return;
    const std::unique_ptr<TSQLQuery> query =
        OpenQuery(this, KvxSQLConnection::DateSubunitHSQL(aSubunit));
    TSQLQuery &q = *query;
    VS.Old_g_Subunitate = aSubunit;
    VS.SysNumeFirmaH = Text(q, QStringLiteral("DenFirma"));
    VS.SysSubNumePrescH = Text(q, QStringLiteral("subNumePresc"));
    VS.SysAdresaEmailH = Text(q, QStringLiteral("eMail"));
    VS.SysCodFiscalH = Text(q, QStringLiteral("CodFiscal"));
    VS.SysNrRegComH = Text(q, QStringLiteral("NrRegCom"));
    VS.SysGLNH = Text(q, QStringLiteral("GLN"));
    VS.SysAdresaH = Text(q, QStringLiteral("Adresa"));
    VS.SysOrasH = Text(q, QStringLiteral("Oras"));
    VS.SysTaraH = Text(q, QStringLiteral("SimbAuto"));
    VS.SysJudetH = Text(q, QStringLiteral("Judet"));
    VS.SysTelefon1H = Text(q, QStringLiteral("Telefon1"));
    VS.SysContBancaH = Text(q, QStringLiteral("NRCONT"));
    VS.SysContBancaHTrez = Text(q, QStringLiteral("NRCONTTrez"));
    VS.SysDenBancaH = Text(q, QStringLiteral("DenBanca"));
    VS.SysCodSwiftH = Text(q, QStringLiteral("CodSwift"));
    VS.SysSTATCOMUNITARH = Number(q, QStringLiteral("STATCOMUNITAR")) == 1;
    VS.SysDenBancaHTrez = Text(q, QStringLiteral("DenTrez"));
    VS.SysCodSwiftHTrez = Text(q, QStringLiteral("CodSwiftTrez"));
    VS.SysSubunitEFact = Number(q, QStringLiteral("eFact")) == 1;
    if (VS.SysTaraH.isEmpty())
        VS.SysTaraH = QStringLiteral("RO");
    VS.SysOrasH = TownWithSector(VS.SysOrasH, Text(q, QStringLiteral("sector")));
    if (holding && mesajCF)
        KvxUserTalk::Ask(QStringLiteral("Nume firma:  ") + VS.SysNumeFirmaH + u'#' +
                             QStringLiteral("_______________________________________________###") +
                             QStringLiteral("Cod fiscal:  ") + VS.SysCodFiscalH +
                             QStringLiteral("###") + QStringLiteral("Nr. registrul comertului:  ") +
                             VS.SysNrRegComH + QStringLiteral("##") + QStringLiteral("Adresa:  ") +
                             VS.SysAdresaH + QStringLiteral("  ") + VS.SysOrasH +
                             QStringLiteral("  ") + VS.SysJudetH + QStringLiteral("  ") +
                             VS.SysTaraH + QStringLiteral("####(") + VS.g_DenFirmaPresc + u')',
                         QStringLiteral("HOLDING - Date firma curenta:"), mtInformation, {mbOK},
                         mbOK, 0);
}

void TKvxSQLConnection::SetSessionSetings()
{
    QString level;
    QString extension;
    if (!g_IsPostgreSQL) {
        level = ReadIniString(QStringLiteral("ORACLE"), QStringLiteral("TRACE_SQL"),
                              QStringLiteral("?"), QStringLiteral("DBParams.ini"));
        extension = ReadIniString(QStringLiteral("ORACLE"), QStringLiteral("TRACEFILE_EXT"),
                                  QStringLiteral("kxq"), QStringLiteral("DBParams.ini"));
    }
    const QStringList statements = KvxSQLConnection::SessionSettingsSQL(level, extension);
    for (int i = 0; i < statements.size(); ++i)
        ExecuteDirect(statements[i], g_IsPostgreSQL && i == 0);
    if (g_IsPostgreSQL) {
        SetPlanCacheMode();
        SetCursor_Tuple_Fraction();
    }
}

void TKvxSQLConnection::CloneVariabileSesiune(const TVariabileSesiune &source)
{
    const TVariabileSesiune from = source;
    VS.g_UserID = from.g_UserID;
    VS.g_sUser = from.g_sUser;
    VS.g_Subunitate = from.g_Subunitate;
    VS.g_FirmaCurenta = from.g_FirmaCurenta;
    VS.g_DenFirmaPresc = from.g_DenFirmaPresc;
    VS.SysNumeFirma = from.SysNumeFirma;
    VS.SysCodFiscal = from.SysCodFiscal;
    VS.SysNrRegCom = from.SysNrRegCom;
    VS.SysAdresa = from.SysAdresa;
    VS.SysOras = from.SysOras;
    VS.SysJudet = from.SysJudet;
    VS.SysTara = from.SysTara;
    VS.SysIDFirma = from.SysIDFirma;
    VS.SysAdmin = from.SysAdmin;
    VS.SysAdresaEmail = from.SysAdresaEmail;
    VS.SysCapitalSocial = from.SysCapitalSocial;
    VS.SysTelefon1 = from.SysTelefon1;
    VS.SysTelefon2 = from.SysTelefon2;
    VS.SysFax = from.SysFax;
    VS.SysContBancaTrez = from.SysContBancaTrez;
    VS.SysContBanca = from.SysContBanca;
    VS.SysDenBanca = from.SysDenBanca;
    VS.SysBanca = from.SysBanca;
    VS.SysContBanca2 = from.SysContBanca2;
    VS.SysDenBanca2 = from.SysDenBanca2;
    VS.SysBanca2 = from.SysBanca2;
    VS.SysContBanca3 = from.SysContBanca3;
    VS.SysDenBanca3 = from.SysDenBanca3;
    VS.SysBanca3 = from.SysBanca3;
    VS.SysDenBancaTrez = from.SysDenBancaTrez;
    VS.SysBancaTrez = from.SysBancaTrez;
    VS.SysUserMail = from.SysUserMail;
    VS.SysAdresaWeb = from.SysAdresaWeb;
}

void TKvxSQLConnection::CloneProperties(TKvxSQLConnection *source)
{
    FAdmin = source->FAdmin;
    FAssigned = source->FAssigned;
    FIsInPool = source->FIsInPool;
    SetLoginPrompt(source->LoginPrompt());
    Params()->Assign(source->Params());
    SetDriverName(source->DriverName());
    FSessionSQL = source->FSessionSQL;
    FLockTimeOut = source->FLockTimeOut;
    FStatementTimeOut = source->FStatementTimeOut;
    CloneVariabileSesiune(source->VS);
}

void TKvxSQLConnection::SetPlanCacheMode()
{
    if (g_IsPostgreSQL && !VS.g_sUser.isEmpty())
        ExecuteDirect(QStringLiteral("SET plan_cache_mode TO auto"));
}

void TKvxSQLConnection::SetCursor_Tuple_Fraction()
{
    if (g_IsPostgreSQL && !VS.g_sUser.isEmpty())
        ExecuteDirect(QStringLiteral("SET cursor_tuple_fraction =  1.0"));
}

void TKvxSQLConnection::SetEnable_MergeJoin(bool flag)
{
    if (g_IsPostgreSQL && !VS.g_sUser.isEmpty())
        ExecuteDirect(flag ? QStringLiteral("SET ENABLE_MERGEJOIN TO TRUE")
                           : QStringLiteral("SET ENABLE_MERGEJOIN TO FALSE"));
}

void TKvxSQLConnection::SetNestedLoop(bool flag)
{
    if (g_IsPostgreSQL && !VS.g_sUser.isEmpty())
        ExecuteDirect(flag ? QStringLiteral("SET ENABLE_NESTLOOP TO TRUE")
                           : QStringLiteral("SET ENABLE_NESTLOOP TO FALSE"));
}

bool TKvxSQLConnection::GetNestedLoop()
{
    if (!g_IsPostgreSQL)
        return true;
    const std::unique_ptr<TSQLQuery> query =
        OpenQuery(this, QStringLiteral("SELECT Upper(to_char(setting)) FROM pg_settings where "
                                       "name = 'enable_nestloop'"));
    return !query->IsEmpty() && query->Fields()[0]->AsString() == u"ON";
}

void TKvxSQLConnection::SetMacrosProps(bool flag)
{
    ResourceOptions().EscapeExpand = flag;
    ResourceOptions().MacroCreate = flag;
    ResourceOptions().MacroExpand = flag;
}

void TKvxSQLConnection::SetConnectionMode(int) {}

int TKvxSQLConnection::ExecuteDirect(const QString &command, bool skipTranslation)
{
    static const QString timingName = QStringLiteral("TKvxSQLConnection.Execute");
    StartProcTiming(timingName);
    if (KvxSQLConnection::g_InRuviDudadu && KvxMent32Global::g_CurrentConnection == this)
        TraceMessage(QStringLiteral("Atentie, apel din RuviDudadu pe conexiunea principala"),
                     QString());
    const KvxSQLConnectionText::TDirectCommand direct =
        KvxSQLConnectionText::TranslateDirectCommand(command, FAdmin, g_IsPostgreSQL, _Ora_Syntax,
                                                     skipTranslation);
    bool started = false;
    try {
        if (direct.Autonomous) {
            StartTransaction();
            started = true;
        }
        const bool traceSQL = g_HolderSQL;
        if (traceSQL)
            TraceSQL(direct.Text);
        ExecDirect(direct.Text);
        if (traceSQL)
            TraceSQLTime(QString());
        if (started) {
            // A failed commit has ended its level already (a session that ended took it, the
            // outermost one rolled back), unless a savepoint's release was refused: only then
            // is the level still there to roll back. Ending it twice would end the caller's.
            const int depth = TransactionDepth();
            started = false;
            try {
                Commit();
            } catch (const EDatabaseError &) {
                started = TransactionDepth() == depth;
                throw;
            }
        }
    } catch (const EDatabaseError &error) {
        if (started) {
            try {
                Rollback();
            } catch (const Exception &) {
                // The command's own error is the one to report.
            }
        }
        TraceMessage(error.Message(), QStringLiteral("ExecuteDirect "));
        throw;
    }
    StopProcTiming(timingName);
    return 0;
}

void TKvxSQLConnection::ExecSQLParams(const QString &sql)
{
    const auto traceLines = [&] {
        TraceMessage(QStringLiteral("----") + Name() + QStringLiteral(".SQLParams: "), QString());
        TraceMessage(QString(), sql);
        TraceMessage(QString(), QStringLiteral("-----------------------"));
    };
    if (sql.isEmpty() || sql == CurrentSQLParams) {
        traceLines();
        return;
    }
    static const QString timingName = QStringLiteral("SQLPArams");
    StartProcTiming(timingName);
    try {
        int statements = 0;
        const QString block = KvxSQLConnectionText::ParamsScriptBlock(sql, statements);
        // A script of comments only has nothing to run; an empty block is an error on
        // PostgreSQL.
        if (!KvxSQLConnection::SafeMode && statements > 0)
            ExecuteDirect(block, false);
        CurrentSQLParams = sql;
    } catch (...) {
        StopProcTiming(timingName);
        traceLines();
        throw;
    }
    StopProcTiming(timingName);
    traceLines();
}

namespace KvxSQLConnection {

qint64 GetFirmaCurenta(TKvxSQLConnection *connection)
{
    if (!connection)
        connection = KvxMent32Global::g_CurrentConnection;
    return connection ? connection->VS.g_FirmaCurenta : 0;
}

QString GetDenFirmaPresc(TKvxSQLConnection *connection)
{
    if (!connection)
        connection = KvxMent32Global::g_CurrentConnection;
    return connection ? connection->VS.g_DenFirmaPresc : QString();
}

void GetDialogSQLParams(TKvxSQLConnection *connection, int kind, const QString &dialog,
                        QString &script)
{
    script.clear();
    if (!dialog.isEmpty()) {
        const std::unique_ptr<TSQLQuery> query =
            OpenQuery(connection,
                      QStringLiteral("SELECT Y.SQLPARAMS FROM VUREVERO.SQLDIALOG X INNER JOIN  "
                                     "VUREVERO.SQLPARAMS Y On Y.CodSQLPARAM = X.CodSQLPARAM WHERE "
                                     "X.Dialog = '") +
                          Literal(dialog) + u'\'');
        if (!query->IsEmpty())
            script = query->Fields()[0]->AsString();
    }
    if (script.isEmpty())
        script = kind == 1 ? KvxMent32Global::g_DefaultDialogSQLParams
                           : KvxMent32Global::g_DefaultSQLParams;
}

void RegisterClasses()
{
    static std::once_flag once;
    std::call_once(once, [] { RegisterClass<TKvxSQLConnection>(); });
}

} // namespace KvxSQLConnection

QString KvxSQLConnection::SchemaOf(const TSQLConnection *connection)
{
    const auto *kvx = qobject_cast<const TKvxSQLConnection *>(connection);
    return kvx ? kvx->Admin() : QString();
}
