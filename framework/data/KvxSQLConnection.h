#pragma once
// TKvxSQLConnection: the framework's database connection. Each time it becomes connected with
// a company schema (Admin) it moves the session into that schema, prepares the session
// (temporary tables on PostgreSQL, language, number and date settings, optional server
// tracing on Oracle) and fills its session record VS with the company's data, read from the
// admin schema "VUREVERO" or copied from the current connection. Direct commands
// (ExecuteDirect) fill the schema placeholder and the dialect markers and write every command
// and failure to the console.

#include "platform/db/SqlConnection.h"
#include "platform/rtl/Strings.h"

#include <QStringList>
#include <memory>

// The session record: the signed-in user, the company and its data, and the work context of
// the user interface.
struct TVariabileSesiune
{
    bool Initializat = false;
    qint32 AnLucru = 0;
    qint32 LunaLucru = 0;
    qint32 AnInitial = 0;
    qint32 LunaInitiala = 0;
    qint64 Old_g_Subunitate = 0;
    qint64 Old_g_FirmaCurenta = 0;
    qint64 Old_FirmaBanci = 0;
    qint64 g_UserID = 0;
    qint64 g_Subunitate = 0;
    qint64 g_FirmaCurenta = 0;
    QString g_NumeUsr;
    QString g_sUser;
    QString g_denSubunitate;
    QString g_DenFirmaPresc;
    QString SysAdmin;
    QString SysAdresaEmail;
    QString SysNumeFirma;
    QString SysCodFiscal;
    QString SysNrRegCom;
    QString SysUserMail;
    QString SysContBancaTrez;
    QString SysDenBancaTrez;
    QString SysBancaTrez;
    QString SysCodSwiftTrez;
    QString SysContBanca;
    QString SysDenBanca;
    QString SysBanca;
    QString SysCodSwift;
    QString SysContBanca2;
    QString SysDenBanca2;
    QString SysBanca2;
    QString SysCodSwift2;
    QString SysContBanca3;
    QString SysDenBanca3;
    QString SysBanca3;
    QString SysCodSwift3;
    QString SysIDFirma;
    QString SysAdresa;
    QString SysOras;
    QString SysJudet;
    QString SysTara;
    QString SysCapitalSocial;
    QString SysCodPostal;
    QString SysTelefon1;
    QString SysTelefon2;
    QString SysFax;
    QString SysAdresaWeb;
    QString caleSalvareLocala;
    QString ExtSalvareLocala;
    QString SysNumeFirmaH;
    QString SysCodFiscalH;
    QString SysNrRegComH;
    QString SysGLNH;
    QString SysAdresaEmailH;
    QString SysSubNumePrescH;
    QString SysAdresaH;
    QString SysOrasH;
    QString SysJudetH;
    QString SysTaraH;
    QString SysTelefon1H;
    QString SysContBancaH;
    QString SysContBancaHTrez;
    QString SysDenBancaH;
    QString SysDenBancaHTrez;
    QString SysCodSwiftH;
    QString SysCodSwiftHTrez;
    bool SysSTATCOMUNITARH = false;
    bool SysSubunitEFact = false;
    qint64 SysTipReprezentant = 0;
    qint64 SysCodReprezentant = 0;
    bool Reprez_Virgin = false;
    QString Reprez_NumeFirma;
    QString Reprez_eMail;
    QString Reprez_CodFiscal;
    QString Reprez_RegCom;
    QString Reprez_SIRUTA;
    QString Reprez_Adresa;
    QString Reprez_DEN_LOCALIT;
    QString Reprez_Den_Judet;
    QString Reprez_Den_Tara;
    QString Reprez_CodPostal;
    QString KX_Proiect;
    QString KX_Beneficiar;
    QString KX_Domeniu;
    QString KX_Tip;
    QString KX_Executant;
    QString KX_Problema;
    double KX_Termen = 0;
    qint64 KX_AGENDA = 0;
    qint64 KX_Part = 0;
    qint64 KX_Contact = 0;
    qint64 KX_Pers = 0;
    qint64 KX_Subunit = 0;
    qint64 KX_Gest = 0;
    qint64 KX_CodDoc = 0;
    qint64 KX_TipDoc = 0;
    // The connection's own list: a copy of the record refers to the same list.
    TStringList *KX_Params = nullptr;
};

class TKvxSQLConnection : public TSQLConnection
{
    Q_OBJECT
    Q_PROPERTY(QString Admin READ Admin WRITE SetAdmin)
    Q_PROPERTY(bool Assigned READ Assigned WRITE SetAssigned)
    Q_PROPERTY(bool IsInPool READ IsInPool WRITE SetIsInPool)
    Q_PROPERTY(int AllocCount READ AllocCount WRITE SetAllocCount)
    Q_PROPERTY(QStringList SessionSQL READ SessionSQL WRITE SetSessionSQL)
    Q_PROPERTY(int LockTimeOut READ LockTimeOut WRITE SetLockTimeOut)
    Q_PROPERTY(int StatementTimeOut READ StatementTimeOut WRITE SetStatementTimeOut)
    Q_PROPERTY(QString KX_Proiect READ KX_Proiect WRITE SetKX_Proiect)
    Q_PROPERTY(QString KX_Beneficiar READ KX_Beneficiar WRITE SetKX_Beneficiar)
    Q_PROPERTY(QString KX_Domeniu READ KX_Domeniu WRITE SetKX_Domeniu)
    Q_PROPERTY(QString KX_Tip READ KX_Tip WRITE SetKX_Tip)
    Q_PROPERTY(QString KX_Executant READ KX_Executant WRITE SetKX_Executant)
    Q_PROPERTY(QString KX_Problema READ KX_Problema WRITE SetKX_Problema)
    Q_PROPERTY(double KX_Termen READ KX_Termen WRITE SetKX_Termen)
    Q_PROPERTY(qint64 KX_AGENDA READ KX_AGENDA WRITE SetKX_AGENDA)
    Q_PROPERTY(qint64 KX_Part READ KX_Part WRITE SetKX_Part)
    Q_PROPERTY(qint64 KX_Contact READ KX_Contact WRITE SetKX_Contact)
    Q_PROPERTY(qint64 KX_Pers READ KX_Pers WRITE SetKX_Pers)
    Q_PROPERTY(qint64 KX_Subunit READ KX_Subunit WRITE SetKX_Subunit)
    Q_PROPERTY(qint64 KX_Gest READ KX_Gest WRITE SetKX_Gest)
    Q_PROPERTY(qint64 KX_CodDoc READ KX_CodDoc WRITE SetKX_CodDoc)
    Q_PROPERTY(qint64 KX_TipDoc READ KX_TipDoc WRITE SetKX_TipDoc)
public:
    Q_INVOKABLE explicit TKvxSQLConnection(TComponent *owner);
    ~TKvxSQLConnection() override;

    QString Admin() const { return FAdmin; }
    void SetAdmin(const QString &value) { FAdmin = value; }
    bool Assigned() const { return FAssigned; }
    void SetAssigned(bool value) { FAssigned = value; }
    bool IsInPool() const { return FIsInPool; }
    void SetIsInPool(bool value) { FIsInPool = value; }
    int AllocCount() const { return FAllocCount; }
    void SetAllocCount(int value) { FAllocCount = value; }

    // The program's own statements of a session's start (its work tables, its settings), run
    // in order after the framework's set-up on every session of this connection: the first,
    // and each one that replaces a session the server ended. Copied by CloneProperties.
    QStringList SessionSQL() const { return FSessionSQL; }
    void SetSessionSQL(const QStringList &value) { FSessionSQL = value; }
    // PostgreSQL: the longest the record locks and the saves wait for a lock another session
    // holds (a record being saved), in milliseconds; 0 waits without end. Set in the
    // transaction of each lock and save (LockTimeOutSQL), so that other statements are bound
    // by the statement time-out alone.
    int LockTimeOut() const { return FLockTimeOut; }
    void SetLockTimeOut(int milliseconds) { FLockTimeOut = std::max(milliseconds, 0); }
    QString LockTimeOutSQL() const;
    // PostgreSQL: the longest one statement of the program runs, in milliseconds (0: without
    // end), a minute unless set: the server stops it then, and the program waits for the
    // server's answer a few seconds longer before it gives the session up (a server that
    // stopped or cannot be reached). The sessions also send TCP keep-alives (the connection
    // parameters KeepAliveIdle, KeepAliveInterval and KeepAliveCount, seconds: 30, 10 and 3
    // unless given) and give up connecting after ConnectTimeOut seconds (10). Set in every
    // session, also in one that replaces a lost session; a change reaches an open session
    // outside a transaction.
    int StatementTimeOut() const { return FStatementTimeOut; }
    void SetStatementTimeOut(int milliseconds);

    // Connecting runs the platform's connect and then, with a schema set, the session set-up,
    // then SessionSQL. A set-up statement that fails closes the session again before its error
    // leaves, so the next use connects and sets up afresh.
    void SetConnected(bool value) override;

    // The set-up steps, in the order the connect runs them.
    void InitVariabileSesiune();
    // Sets the session's statement time-out (PostgreSQL).
    void ApplyStatementTimeOut();
    void CreateTemps();
    void GetDateSkema();
    void SetSessionSetings();
    // The holding data of a sub-unit (above 1 and not the one read last); with holding and
    // mesajCF both set the data are shown in an information box.
    void GetDateSubunitH(qint64 aSubunit, bool holding, bool mesajCF);
    // Copies the identity and company part of source into VS (source is copied first, so it
    // may be VS itself).
    void CloneVariabileSesiune(const TVariabileSesiune &source);
    // Schema, markers, driver, login prompt, every connection parameter and the session record.
    void CloneProperties(TKvxSQLConnection *source);

    // PostgreSQL planner settings, run only on a session with a user (VS.g_sUser).
    void SetPlanCacheMode();
    void SetCursor_Tuple_Fraction();
    void SetEnable_MergeJoin(bool flag);
    void SetNestedLoop(bool flag);
    // Whether the PostgreSQL planner may use nested loops; always true on Oracle.
    bool GetNestedLoop();
    void SetMacrosProps(bool flag);
    void SetConnectionMode(int tip);

    // Runs a statement or block that returns no rows (see KvxSQLConnectionText); answers 0,
    // raises the database error after writing it to the console.
    int ExecuteDirect(const QString &command, bool skipTranslation = false);
    // Runs a dialog's parameter script unless it is empty or the one last run here.
    void ExecSQLParams(const QString &sql);

    QString KX_Proiect() const { return VS.KX_Proiect; }
    void SetKX_Proiect(const QString &value) { VS.KX_Proiect = value; }
    QString KX_Beneficiar() const { return VS.KX_Beneficiar; }
    void SetKX_Beneficiar(const QString &value) { VS.KX_Beneficiar = value; }
    QString KX_Domeniu() const { return VS.KX_Domeniu; }
    void SetKX_Domeniu(const QString &value) { VS.KX_Domeniu = value; }
    QString KX_Tip() const { return VS.KX_Tip; }
    void SetKX_Tip(const QString &value) { VS.KX_Tip = value; }
    QString KX_Executant() const { return VS.KX_Executant; }
    void SetKX_Executant(const QString &value) { VS.KX_Executant = value; }
    QString KX_Problema() const { return VS.KX_Problema; }
    void SetKX_Problema(const QString &value) { VS.KX_Problema = value; }
    double KX_Termen() const { return VS.KX_Termen; }
    void SetKX_Termen(double value) { VS.KX_Termen = value; }
    qint64 KX_AGENDA() const { return VS.KX_AGENDA; }
    void SetKX_AGENDA(qint64 value) { VS.KX_AGENDA = value; }
    qint64 KX_Part() const { return VS.KX_Part; }
    void SetKX_Part(qint64 value) { VS.KX_Part = value; }
    qint64 KX_Contact() const { return VS.KX_Contact; }
    void SetKX_Contact(qint64 value) { VS.KX_Contact = value; }
    qint64 KX_Pers() const { return VS.KX_Pers; }
    void SetKX_Pers(qint64 value) { VS.KX_Pers = value; }
    qint64 KX_Subunit() const { return VS.KX_Subunit; }
    void SetKX_Subunit(qint64 value) { VS.KX_Subunit = value; }
    qint64 KX_Gest() const { return VS.KX_Gest; }
    void SetKX_Gest(qint64 value) { VS.KX_Gest = value; }
    qint64 KX_CodDoc() const { return VS.KX_CodDoc; }
    void SetKX_CodDoc(qint64 value) { VS.KX_CodDoc = value; }
    qint64 KX_TipDoc() const { return VS.KX_TipDoc; }
    void SetKX_TipDoc(qint64 value) { VS.KX_TipDoc = value; }
    TStringList *KX_Params() const { return FKX_Params.get(); }

    // The last parameter script run on this session.
    QString CurrentSQLParams;
    // Code of the last parameter set; kept for the host application.
    qint64 CurrentCodParams = 0;
    // Position in the connection pool.
    qint32 KX_ConnectionIndex = 0;
    // Number of the multi-document session; 0 when created.
    qint32 KX_DocNestIndex = 0;
    // PostgreSQL: no temporary tables at connect.
    bool SkipCreateTemps = false;
    // No company data read at connect.
    bool SkipGetDateSkema = false;
    // PostgreSQL: direct commands run as written.
    bool _Ora_Syntax = false;
    TVariabileSesiune VS;

protected:
    // PostgreSQL names the session after the program; both dialects empty KX_Params.
    void DoConnect() override;

private:
    QString FAdmin;
    bool FAssigned = false;
    bool FIsInPool = false;
    qint32 FAllocCount = 0;
    QStringList FSessionSQL;
    int FLockTimeOut = 10000;
    int FStatementTimeOut = 60000;
    std::unique_ptr<TStringList> FKX_Params;
};

namespace KvxSQLConnection {

// A command issued from the background service's code on the main connection is reported.
inline bool g_InRuviDudadu = false;
// While on, parameter scripts are remembered but not run.
inline bool SafeMode = false;

// VS.g_FirmaCurenta / VS.g_DenFirmaPresc of the connection, of the current one when nullptr
// (0 / empty without any).
qint64 GetFirmaCurenta(TKvxSQLConnection *connection);
QString GetDenFirmaPresc(TKvxSQLConnection *connection);

// The parameter script stored for a dialog in the admin schema, else the default script of
// the kind (KvxMent32Global). A database error propagates.
void GetDialogSQLParams(TKvxSQLConnection *connection, int kind, const QString &dialog,
                        QString &script);

// The texts the connect set-up runs, for a company schema admin.
QString DateSkemaSQL(const QString &admin);
QString DateSubunitHSQL(qint64 subunit);
QStringList SessionSettingsSQL(const QString &traceLevel, const QString &traceFileExt);

// The schema a connection's company data lies in: a framework connection's admin schema, empty
// for nil or any other connection.
QString SchemaOf(const TSQLConnection *connection);

void RegisterClasses();

} // namespace KvxSQLConnection
