// The catalogue harvest: every package, function and procedure of a model Oracle schema runs
// through the translation with the harvest's flag set, so that each records itself in the
// functions table and calls anywhere find what they call. The translated text is not used.

#include "framework/sqltools/OraToPGTools.h"

#include "framework/data/KvxDBTables.h"

#include "platform/db/SqlConnection.h"
#include "platform/db/SqlQuery.h"
#include "platform/rtl/Exceptions.h"
#include "platform/toolkit/Application.h"
#include "platform/toolkit/Dialogs.h"
#include "platform/toolkit/Gauges.h"

#include <QCoreApplication>

namespace {

// Opens the query with the text and fetches all its rows.
void OpenAll(TSQLQuery &query, const QString &sql)
{
    query.Close();
    query.SQL()->SetText(sql);
    query.Open();
    query.FetchAll();
}

// The first column of every row of the text, one item each, by a query of its own.
void ReadSourceLines(TSQLConnection &connection, const QString &sql, TStringList &lines)
{
    TSQLQuery query(nullptr);
    query.SetConnection(&connection);
    OpenAll(query, sql);
    lines.Clear();
    for (query.First(); !query.Eof(); query.Next())
        lines.Add(query.Fields()[0]->AsString());
}

// Minimum 1, maximum the number of objects, one step per object.
void StartGauge(TGauge *gauge, int count)
{
    if (!gauge)
        return;
    gauge->SetMinValue(1);
    gauge->SetMaxValue(count);
    gauge->SetProgress(0);
}

void StepGauge(TGauge *gauge)
{
    if (gauge)
        gauge->SetProgress(gauge->Progress() + 1);
    if (QCoreApplication::instance())
        Application->ProcessMessages();
}

} // namespace

bool TOracleToPostGre::GetInfoFunctiiKXQ(const QString &SkemaMartor, const QString &ParolaMartor)
{
    TFlagScope harvest(inGetInfoFunctiiKXQ, true);
    SkemaOra = SkemaMartor;
    SkemaOraMartor = SkemaMartor;
    TGauge *gauge = qobject_cast<TGauge *>(aGauge.data());
    const QString notice = QStringLiteral("Eroare conversie in XML la packetul\r\r");
    try {
        TSQLConnection connection(nullptr);
        connection.SetLoginPrompt(false);
        connection.Params()->Add(QStringLiteral("DriverID=Ora"));
        connection.Params()->Add(QStringLiteral("DataBase=") + DataBaseOra);
        connection.Params()->Add(QStringLiteral("User_Name=") + SkemaMartor);
        connection.Params()->Add(QStringLiteral("Password=") + ParolaMartor);
        connection.Open();
        TSQLQuery objects(nullptr);
        objects.SetConnection(&connection);

        // The names go into the source queries as the catalogue gives them: a name holding a
        // quote breaks its own query, which ends the harvest with its error.
        OpenAll(objects,
                QStringLiteral("select * from user_objects where upper(object_type) ='PACKAGE "
                               "BODY' AND object_name not like '%xxLIST%' ORDER BY OBJECT_NAME"));
        StartGauge(gauge, objects.RecordCount());
        for (objects.First(); !objects.Eof(); objects.Next()) {
            StepGauge(gauge);
            const QString name = objects.FieldByName(QStringLiteral("Object_name"))->AsString();
            FPackageName = name;
            auto header = std::make_unique<TStringList>();
            auto body = std::make_unique<TStringList>();
            FVarGlobale->EmptyDataSet();
            ReadSourceLines(connection,
                            QStringLiteral("select TEXT from user_source where TYPE = 'PACKAGE' "
                                           "AND upper(name) = '") +
                                name + QStringLiteral("' ORDER BY LINE"),
                            *header);
            ReadSourceLines(connection,
                            QStringLiteral("select TEXT from user_source where TYPE = 'PACKAGE "
                                           "BODY' AND upper(name) = '") +
                                name + QStringLiteral("' ORDER BY LINE"),
                            *body);
            if (!OraPackageToPGFunctions(name, SkemaMartor, header, body))
                ShowMessage(notice + name);
            OraToPGClock().Sleep(100);
        }

        OpenAll(objects, QStringLiteral("select * from user_objects where upper(object_type) "
                                        "='FUNCTION' OR upper(object_type) ='PROCEDURE' ORDER "
                                        "BY OBJECT_NAME"));
        TSQLQuery source(nullptr);
        source.SetConnection(&connection);
        TStringList work;
        StartGauge(gauge, objects.RecordCount());
        for (objects.First(); !objects.Eof(); objects.Next()) {
            StepGauge(gauge);
            FPackageName.clear();
            const QString name = objects.FieldByName(QStringLiteral("Object_name"))->AsString();
            OpenAll(source,
                    QStringLiteral("select TEXT from user_source where (TYPE = "
                                   "'FUNCTION' OR TYPE = 'PROCEDURE') AND upper(name) = '") +
                        name + QStringLiteral("' ORDER BY LINE"));
            work.Clear();
            for (source.First(); !source.Eof(); source.Next())
                work.Add(source.Fields()[0]->AsString());
            if (OracleToXmlByClipBoard(&work, false))
                XmlToPostgres();
            else
                ShowMessage(notice + name);
        }
        return true;
    } catch (const std::exception &e) {
        ShowMessage(FPackageName + QStringLiteral("\r\r") +
                    QString::fromUtf8(e.what()).replace(u'\n', QStringLiteral("\r\r")));
        return false;
    }
}
