// The translator's three tables: the functions table with its second copy by package global,
// and the globals of the package being converted.

#include "framework/sqltools/OraToPGTools.h"

#include "framework/data/KvxDBTables.h"

#include "platform/rtl/ProgramFolder.h"

#include <QFile>

namespace {

struct TFieldSpec
{
    const char *Name;
    TFieldType Type;
    int Size;
};

// OutParams holds a procedure's OUT and IN OUT parameters as position=name pairs with ";"
// between, so that a call statement can select them back into its arguments. PGFilled is how
// many leading PostgreSQL parameters a call fills (with NULL when it leaves them out): those
// after them have defaults the PostgreSQL routine fills itself; NULL (a preload written
// before the field existed) when the defaults are not known.
constexpr TFieldSpec kFunctionFields[] = {
    {"NumeSkema", ftString, 100},      {"NumePacket", ftString, 100},
    {"NumeFunctie", ftString, 100},    {"NumeOriginal", ftString, 100},
    {"OraParams", ftInteger, 0},       {"PGParams", ftInteger, 0},
    {"TipObiect", ftString, 10},       {"ExistaInOracle", ftInteger, 0},
    {"NumeVarGlobala", ftString, 100}, {"TipData", ftString, 50},
    {"OutParams", ftString, 1000},     {"PGFilled", ftInteger, 0},
};

constexpr TFieldSpec kGlobalFields[] = {
    {"Nume", ftString, 100},
    {"NumeOriginal", ftString, 100},
    {"TipData", ftString, 50},
    {"ValIni", ftString, 3000},
};

template<size_t N>
std::unique_ptr<TKvxDBMemTable> NewTable(const TFieldSpec (&fields)[N], const QString &index,
                                         const QString &indexFields)
{
    auto table = std::make_unique<TKvxDBMemTable>(nullptr);
    for (const TFieldSpec &field : fields)
        table->FieldDefs().Add(QString::fromLatin1(field.Name), field.Type, field.Size);
    table->CreateDataSet();
    table->AddIndex(index, indexFields);
    table->SetIndexName(index);
    return table;
}

// Copies the preload's rows field by field, so that a file written before a field existed
// reads that field as empty.
void Preload(TKvxDBMemTable &table, const QString &fileName)
{
    TMemTable file(nullptr);
    file.LoadFromFile(fileName);
    for (file.First(); !file.Eof(); file.Next()) {
        table.Append();
        for (const TFieldSpec &spec : kFunctionFields) {
            const QString name = QString::fromLatin1(spec.Name);
            if (TField *source = file.FindField(name))
                table.FieldByName(name)->SetAsString(source->AsString());
        }
        table.Post();
    }
}

QString PreloadFile()
{
    return ProgramFileToRead(QStringLiteral("KXQ_Functions.fds"));
}

} // namespace

void TOracleToPostGre::CreazaTabelaFunctii()
{
    const QString preload = PreloadFile();
    const bool hasPreload = QFile::exists(preload);
    FFunctii = NewTable(kFunctionFields, QStringLiteral("Unic"),
                        QStringLiteral("NumeSkema;NumePacket;NumeFunctie"));
    if (hasPreload)
        Preload(*FFunctii, preload);
    FFunctiiSet = NewTable(kFunctionFields, QStringLiteral("Unic"),
                           QStringLiteral("NumeSkema;NumePacket;NumeVarGlobala"));
    if (hasPreload)
        Preload(*FFunctiiSet, preload);
}

void TOracleToPostGre::CreazaTabelaVarGlobale()
{
    FVarGlobale = NewTable(kGlobalFields, QStringLiteral("Nume"), QStringLiteral("Nume"));
}

void TOracleToPostGre::FreeTabeleAnaliza()
{
    FFunctii.reset();
    FFunctiiSet.reset();
    FVarGlobale.reset();
}

bool TOracleToPostGre::FindTranslatedFunction(TStringResult &name, int &PGParams,
                                              QString &TipObiect)
{
    const QString written = name.Ora;
    name.PG = written;
    PGParams = 0;
    const QString upper = written.toUpper();
    if (upper == u"STRING_AGG" || upper == u"STRAGG3200" || upper == u"NR1" || upper == u"NR2")
        return false;
    const QStringList parts = SplitText(written, u'.');
    const QString schema = SkemaOraMartor.toUpper();
    bool found = false;
    if (parts.size() == 1) {
        if (FFunctii->FindKey({schema, FPackageName.toUpper(), upper})) {
            found = true;
            name.PG = FPackageName.isEmpty() ? written : FPackageName.toUpper() + u'_' + written;
        } else {
            found = FFunctii->FindKey({schema, QString(), upper});
        }
    } else if (parts.size() == 3 && parts[0].toUpper() == u"VUREVERO") {
        found =
            FFunctii->FindKey({QStringLiteral("VUREVERO"), parts[1].toUpper(), parts[2].toUpper()});
        if (found)
            name.PG = parts[1] + u'_' + parts[2];
    } else if (parts.size() == 2) {
        found =
            FFunctii->FindKey({schema, parts[0].trimmed().toUpper(), parts[1].trimmed().toUpper()});
        if (found)
            name.PG = parts[0] + u'_' + parts[1].trimmed();
    }
    if (!found)
        return false;
    PGParams = FFunctii->FieldByName(QStringLiteral("PGParams"))->AsInteger();
    TipObiect = FFunctii->FieldByName(QStringLiteral("TipObiect"))->AsString();
    return true;
}

bool TOracleToPostGre::FindPackageGlobal(const QString &name, QString &TipData, QString &package)
{
    TipData.clear();
    package.clear();
    if (!FVarGlobale)
        return false;
    const QStringList parts = SplitText(name.toUpper(), u'.');
    const auto fromGlobals = [&](const QString &key) {
        if (!FVarGlobale->FindKey({key}))
            return false;
        TipData = FVarGlobale->FieldByName(QStringLiteral("TipData"))->AsString();
        package = FPackageName;
        return true;
    };
    if (parts.size() == 1)
        return !FRoutineLocals.contains(parts[0]) && fromGlobals(parts[0]);
    if (parts.size() < 2)
        return false;
    if (parts[0] == FPackageName && fromGlobals(parts[1]))
        return true;
    if (FFunctiiSet->FindKey({SkemaOraMartor.toUpper(), parts[0], parts[1]})) {
        package = parts[0];
        TipData = FFunctiiSet->FieldByName(QStringLiteral("TipData"))->AsString();
        return true;
    }
    return false;
}

int TOracleToPostGre::CurrentRowFilled() const
{
    const TField *field = FFunctii->FieldByName(QStringLiteral("PGFilled"));
    return field->IsNull() ? -1 : field->AsInteger();
}

int TOracleToPostGre::FilledParams(const QString &pgName, int rowFilled, const QString &call,
                                   int paramCount, const QString &kind)
{
    if (const auto own = FFilledParams.constFind(pgName.toUpper()); own != FFilledParams.cend())
        return *own;
    if (rowFilled >= 0)
        return rowFilled;
    // Filled to the end, as nothing else is known; a call that the fill changes is reported.
    if (CompleteCallArgs(call, paramCount, kind) != CompleteCallArgs(call, paramCount, kind, 0))
        WarnNotTranslated(pgName + QStringLiteral(" (argument omis, valoarea implicita "
                                                  "necunoscuta)"));
    return INT32_MAX;
}
