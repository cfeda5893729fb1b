// Packages and their globals. PostgreSQL has neither: each routine of a package PKG becomes a
// function PKG_name, and each package-level variable or constant lives in a setting of the
// connection, "PKG.V", written by a generated setter PKG_SETV and read by two generated getters,
// PKG_V and PKG_GETV, which callers find in the functions table like any translated function.
// Settings are transactional: a set rolls back with its transaction, unlike a package's state.

#include "framework/sqltools/OraToPGTools.h"

#include "framework/data/KvxDBTables.h"

#include "platform/toolkit/Dialogs.h"

#include <utility>

void TOracleToPostGre::PerformCreatePackage(TXmlElement aNode)
{
    // Only the echo: the members write their own PostgreSQL text as the walk reaches them.
    FOraOutput->Add(QStringLiteral("CREATE OR REPLACE PACKAGE "));
    FisPackageBody = false;
    const TXmlNode *package = ChildOf(aNode, QStringLiteral("create_package_body_statement"));
    if (package) {
        FisPackageBody = true;
        FOraOutput->Add(QStringLiteral(" BODY "));
    } else {
        package = ChildOf(aNode, QStringLiteral("create_package_statement"));
    }
    if (!package)
        return;
    QString name;
    if (const TXmlNode *fullName =
            ChildOf(package->Child(QStringLiteral("package_name")), QStringLiteral("full_name"))) {
        name = fullName->Text();
        FOraOutput->Add(name);
        if (FisPackageBody)
            FOraOutput->Add(QStringLiteral(" IS "));
    }
    if (const TXmlNode *section = package->Child(QStringLiteral("declare_section")))
        ParcurgeStatements(section);
    // A body's own initialisation has no place among the flattened functions.
    if (package->Child(QStringLiteral("body_statement_list")))
        WarnNotTranslated(QStringLiteral("BEGIN ... END ") + name + QStringLiteral(" (pachet)"));
    FOraOutput->Add(QStringLiteral("END ") + name + QStringLiteral(" ;"));
}

bool TOracleToPostGre::OraPackageToPGFunctions(const QString &PackageName,
                                               const QString &SkemaMartorOracle,
                                               std::unique_ptr<TStringList> &PackageBlock,
                                               std::unique_ptr<TStringList> &PackageBody)
{
    FPackageName = PackageName;
    SkemaOraMartor = SkemaMartorOracle;
    // Each package starts with its own globals and generated functions only: an earlier
    // package's would leak into its reads and repeat their setters at its head.
    FVarGlobale->EmptyDataSet();
    FPGOutput_Analiza->Clear();
    // This package's warnings are collected apart, so that an earlier translation's do not
    // keep them from its output; all end in FWarnings, each once.
    const QStringList earlier = std::exchange(FWarnings, {});
    const auto keepEarlier = [&] {
        QStringList all = earlier;
        for (const QString &warning : std::as_const(FWarnings))
            if (!all.contains(warning))
                all << warning;
        FWarnings = all;
    };
    QStringList specWarnings;
    // The body's tree, parsed once and walked by both passes.
    std::shared_ptr<const TOraXmlDoc> bodyTree;
    {
        // First pass: the walk of both sources fills the package's globals.
        TFlagScope firstPass(inGetInfoVarGlobale, true);
        const std::unique_ptr<TStringList> header = std::move(PackageBlock);
        if (!OracleToXmlByClipBoard(header.get(), false)) {
            ShowMessage(QStringLiteral("Eroare Oracle_To_XML la conversie pachet ") + PackageName);
            keepEarlier();
            return false;
        }
        XmlToPostgres();
        specWarnings = FWarnings;
        const std::unique_ptr<TStringList> body = std::move(PackageBody);
        if (!OracleToXmlByClipBoard(body.get(), false)) {
            ShowMessage(QStringLiteral("Eroare Oracle_To_XML la conversie body pachet ") +
                        PackageName);
            keepEarlier();
            return false;
        }
        XmlToPostgres();
        bodyTree = FXmlDoc;
    }
    ListaFunctii->Clear();
    GeneratePackageSetters();
    GeneratePackageGetters();
    // Second pass: the body again, now with every global known, after the generated functions.
    FOraOutput->Clear();
    FPGOutput->Clear();
    for (int i = 0; i < FPGOutput_Analiza->Count(); ++i)
        FPGOutput->Add(FPGOutput_Analiza->Strings(i));
    // The body's warnings come again with the second walk, each with its comment line; the
    // header's stay and get theirs here.
    for (const QString &warning : specWarnings)
        FPGOutput->Add(QStringLiteral("-- ") + warning);
    FWarnings = specWarnings;
    ParcurgeStatements(bodyTree->Document.Root());
    WriteHelpers();
    keepEarlier();
    return true;
}

TOracleToPostGre::TGenerated TOracleToPostGre::LookupGenerated(const QString &function)
{
    if (!FFunctii->FindKey({SkemaOraMartor.toUpper(), FPackageName.toUpper(), function.toUpper()}))
        return TGenerated::CodeAndRow;
    // The package's own function of that name wins; an earlier generated one is written again.
    return FFunctii->FieldByName(QStringLiteral("ExistaInOracle"))->AsInteger() != 0
               ? TGenerated::Skip
               : TGenerated::CodeOnly;
}

namespace {

struct TGlobalRow
{
    QString Nume;
    QString NumeOriginal;
    QString TipData;
    QString ValIni;
};

// The rows first: the generators look up the functions table between them.
QList<TGlobalRow> GlobalRows(TKvxDBMemTable &globals)
{
    QList<TGlobalRow> rows;
    for (globals.First(); !globals.Eof(); globals.Next())
        rows.append({globals.FieldByName(QStringLiteral("Nume"))->AsString(),
                     globals.FieldByName(QStringLiteral("NumeOriginal"))->AsString(),
                     globals.FieldByName(QStringLiteral("TipData"))->AsString(),
                     globals.FieldByName(QStringLiteral("ValIni"))->AsString()});
    return rows;
}

void AddRoutineEnd(TStringList &lines)
{
    for (const char *line :
         {"end;", "$BODY$", "LANGUAGE plpgsql VOLATILE", "COST 100;", "", "", ""})
        lines.Add(QString::fromLatin1(line));
}

} // namespace

QString SettingType(const QString &oracleType)
{
    bool hasScale = false;
    return IsNumericType(oracleType, hasScale) ? QStringLiteral("numeric")
                                               : MapOracleType(oracleType);
}

QString TypedSettingValue(const QString &value, const QString &oracleType)
{
    // What the global's declared type makes of a value, as an assignment to it does: a number
    // rounded to its scale (too many digits refused), a moment to the second, a text longer
    // than its length refused.
    const QString type = MapOracleType(oracleType);
    if (type.startsWith(u"numeric(") || type.startsWith(u"timestamp"))
        return QStringLiteral("(") + value + QStringLiteral(")::") + type;
    if (type.startsWith(u"varchar(") || type.startsWith(u"char(")) {
        const QString fitted = QStringLiteral("kxq_fit(") + value + QStringLiteral(", ") +
                               type.section(u'(', 1).chopped(1) + u')';
        // A CHAR pads to its length, and reads so beside the setting's own CHAR read.
        return type.startsWith(u"char(") ? fitted + QStringLiteral("::") + type : fitted;
    }
    return value;
}

QString PackageNullMark()
{
    return QStringLiteral("chr(1)");
}

QString PackageSettingValue(const QString &value)
{
    return QStringLiteral(",coalesce((") + value + QStringLiteral(")::varchar, ") +
           PackageNullMark() + u')';
}

QString SettingReadOrDefault(const QString &setting, const QString &oracleType,
                             const QString &fallback)
{
    // A global set to NULL holds the NULL mark, and reads NULL rather than its default.
    const QString read = QStringLiteral("current_setting('") + setting + QStringLiteral("', true)");
    // In parentheses: PL/pgSQL's IF would take the CASE's THEN for its own.
    return QStringLiteral("(CASE WHEN ") + read + QStringLiteral(" = ") + PackageNullMark() +
           QStringLiteral(" THEN NULL ELSE COALESCE(NULLIF(") + read + QStringLiteral(", '')::") +
           SettingType(oracleType) + QStringLiteral(", ") + fallback + QStringLiteral(") END)");
}

void TOracleToPostGre::GeneratePackageSetters()
{
    for (const TGlobalRow &row : GlobalRows(*FVarGlobale)) {
        const QString function = QStringLiteral("SET") + row.NumeOriginal;
        const TGenerated generated = LookupGenerated(QStringLiteral("SET") + row.Nume);
        if (generated == TGenerated::Skip)
            continue;
        GeneratePackageSetter(function, row.NumeOriginal, row.TipData);
        if (generated == TGenerated::CodeAndRow)
            AddFunctionRow({function, 1, 1, QStringLiteral("FUNCTION"), false, row.NumeOriginal,
                            row.TipData, QString(), 1});
    }
}

void TOracleToPostGre::GeneratePackageGetters()
{
    for (const TGlobalRow &row : GlobalRows(*FVarGlobale))
        for (const QString &prefix : {QString(), QStringLiteral("GET")}) {
            const QString function = prefix + row.NumeOriginal;
            const TGenerated generated = LookupGenerated(prefix + row.Nume);
            if (generated == TGenerated::Skip)
                continue;
            GeneratePackageGetter(function, row.NumeOriginal, row.TipData, row.ValIni);
            if (generated == TGenerated::CodeAndRow)
                AddFunctionRow({function, 2, 2, QStringLiteral("FUNCTION"), false, row.NumeOriginal,
                                row.TipData, QString(), 2});
        }
}

void TOracleToPostGre::GeneratePackageSetter(const QString &function, const QString &variable,
                                             const QString &oracleType)
{
    const QString name = FPackageName + u'_' + function;
    ListaFunctii->Add(name);
    TStringList &out = *FPGOutput_Analiza;
    out.Add(QStringLiteral("CREATE OR REPLACE FUNCTION ") + name);
    out.Add(QStringLiteral("("));
    out.Add(u'a' + variable + u' ' + MapParameterType(oracleType));
    out.Add(QStringLiteral(") RETURNS void AS"));
    out.Add(QStringLiteral("$BODY$"));
    out.Add(QStringLiteral("begin"));
    // set_config takes text only: every type is cast, a date as a number is.
    out.Add(QStringLiteral("perform set_config('") + FPackageName + u'.' + variable + u'\'' +
            PackageSettingValue(TypedSettingValue(u'a' + variable, oracleType)) +
            QStringLiteral(",false);"));
    AddRoutineEnd(out);
}

void TOracleToPostGre::GeneratePackageGetter(const QString &function, const QString &variable,
                                             const QString &oracleType, const QString &initial)
{
    const QString name = FPackageName + u'_' + function;
    ListaFunctii->Add(name);
    const QString type = SettingType(oracleType);
    const QString fallback =
        initial.isEmpty() ? QStringLiteral("NULL") : TypedSettingValue(initial, oracleType);
    // A setting never set reads NULL and one set back by a rolled-back transaction reads the
    // empty text: both give the declared default, as a package's fresh state does.
    const QString reading =
        SettingReadOrDefault(FPackageName + u'.' + variable, oracleType, fallback);
    TStringList &out = *FPGOutput_Analiza;
    out.Add(QStringLiteral("CREATE OR REPLACE FUNCTION ") + name);
    out.Add(QStringLiteral("("));
    out.Add(QStringLiteral("KXQ_RESULT INOUT ") + MapParameterType(type) +
            QStringLiteral(", FakeParam INOUT numeric "));
    out.Add(QStringLiteral(") AS"));
    out.Add(QStringLiteral("$BODY$"));
    out.Add(QStringLiteral("begin"));
    out.Add(QStringLiteral("BEGIN "));
    out.Add(QStringLiteral("  KXQ_Result := ") + reading + u';');
    out.Add(QStringLiteral("  RETURN ;"));
    out.Add(QStringLiteral("  EXCEPTION WHEN undefined_object THEN"));
    out.Add(QStringLiteral("KXQ_Result := ") + fallback + u';');
    out.Add(QStringLiteral("RETURN ;"));
    out.Add(QStringLiteral("END;"));
    AddRoutineEnd(out);
}
