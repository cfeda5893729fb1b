#pragma once
// The view design file: the extra columns, left joins and filter a user designed for one
// search view, as five tagged lines of SQL fragments. The designer writes and reads it; the
// data view splices the same sections into the view's SQL.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace ViewDesignFile {

struct TDesignColumn
{
    QString Expression; // "coloana"
    QString Alias;
    QString Display;
    bool operator==(const TDesignColumn &) const = default;
};

struct TDesignJoin
{
    QString Alias;
    QString TableName;
    QString JoinCond;
    QString SQL; // the sub-select joined when TableName is empty
    bool operator==(const TDesignJoin &) const = default;
};

struct TViewDesign
{
    QList<TDesignColumn> Columns;
    QList<TDesignJoin> Joins;
    QStringList Filters; // one row per read; the writer takes the first
    bool operator==(const TViewDesign &) const = default;
};

// The five section texts.
QString getStringForSQLJoins(const QList<TDesignJoin> &joins);
QString getStringForSuplimCols(const QList<TDesignColumn> &columns);
QString getStringForSuplimColsDisplay(const QList<TDesignColumn> &columns);
QString getStringForSuplimColsAlias(const QList<TDesignColumn> &columns);
QString getStringForSuplimFilter(const QString &filter);
// The five lines, without their CR LF.
QStringList getStringForDesignFile(const TViewDesign &design);

// The file's bytes: the legacy code page; UTF-8 with a byte-order mark when the code page
// cannot hold the text, so that nothing typed is lost.
QByteArray EncodeDesignFile(const TViewDesign &design);
// The file's text: the encoding a byte-order mark names, else the legacy code page.
QString DecodeDesignFile(const QByteArray &bytes);

// ConfigFolder + view + "_Design", and "_" + the company for a view of no custom form.
QString DesignFileName(const QString &configFolder, const QString &viewName, bool isCustomForm,
                       const QString &company);
// Replaces the file atomically; nothing for an empty view name. File errors reach the caller.
void writeDesignToFile(const QString &fileName, const TViewDesign &design);

// Appends the rows the text holds to design; false when there is nothing to read (the
// designer then knows no file was read).
bool readDesignText(const QString &text, TViewDesign &design);
// The same from a file; false when it is missing or empty.
bool readDesignFromFile(const QString &fileName, TViewDesign &design);
void decodeGeneratedSQLJoins(QString joins, QList<TDesignJoin> &rows);
void decodeSuplimCols(QString columns, const QString &display, QList<TDesignColumn> &rows);

// The other companies' design files of the view, by name, sorted: the company's own and
// a custom form's file (no "_Design_") are left out.
QStringList DesignImportList(const QString &configFolder, const QString &viewName,
                             const QString &company);

} // namespace ViewDesignFile
