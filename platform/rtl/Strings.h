#pragma once
// String lists. TStrings is the abstract list of strings with associated objects: everything
// (text, comma and delimited forms, name=value pairs, files) is built on a few primitives that
// a descendant implements, so a control can expose its lines as TStrings over its own storage.
// TStringList stores the strings itself, optionally sorted, with change events.
//
// Objects attached to strings are guarded: a destroyed object reads back as nullptr. With
// OwnsObjects the list frees the object when its string is deleted or the list is cleared.
// Beside the object each line carries a 64-bit number (Numbers), for the ids and counts that
// callers keep with a line; it travels with the line through sorting, moves and copies.

#include "platform/rtl/Component.h"

#include <QChar>
#include <QList>
#include <QPointer>
#include <QString>
#include <functional>

namespace StringsTypes {
Q_NAMESPACE

enum TDuplicates { dupIgnore, dupAccept, dupError };
Q_ENUM_NS(TDuplicates)
} // namespace StringsTypes

using StringsTypes::TDuplicates;
using enum StringsTypes::TDuplicates;

class TStrings : public TPersistent
{
    Q_OBJECT
public:
    TStrings() = default;
    ~TStrings() override = default;

    // The primitives: a descendant implements Count, Strings, InsertObject, Delete and Clear,
    // and Objects and SetObjects when it keeps objects. SetStrings defaults to delete and insert.
    virtual int Count() const = 0;
    virtual QString Strings(int index) const = 0;
    virtual void SetStrings(int index, const QString &value);
    virtual QObject *Objects(int index) const;
    virtual void SetObjects(int index, QObject *object);
    // 0 where a list keeps no numbers.
    virtual qint64 Numbers(int index) const;
    virtual void SetNumbers(int index, qint64 value);
    virtual void InsertObject(int index, const QString &s, QObject *object) = 0;
    virtual void Delete(int index) = 0;
    virtual void Clear() = 0;

    QString operator[](int index) const { return Strings(index); }

    virtual int Add(const QString &s);
    virtual int AddObject(const QString &s, QObject *object);
    // Adds a line with its number (and object); a sorted list that ignores the duplicate
    // leaves the line it has as it was.
    int AddNumber(const QString &s, qint64 number, QObject *object = nullptr);
    void AddStrings(const TStrings *strings);
    void Insert(int index, const QString &s) { InsertObject(index, s, nullptr); }
    virtual void Exchange(int index1, int index2);
    virtual void Move(int curIndex, int newIndex);

    virtual int IndexOf(const QString &s) const;
    int IndexOfName(const QString &name) const;
    int IndexOfObject(const QObject *object) const;

    // name=value lines
    QString Names(int index) const;
    QString Values(const QString &name) const;
    // An empty value deletes the line.
    void SetValues(const QString &name, const QString &value);
    QString ValueFromIndex(int index) const;
    void SetValueFromIndex(int index, const QString &value);
    QChar NameValueSeparator() const { return FNameValueSeparator; }
    void SetNameValueSeparator(QChar value) { FNameValueSeparator = value; }

    // Every line followed by LineBreak; reading splits on CR LF, CR or LF.
    QString Text() const;
    virtual void SetText(const QString &value);
    QString LineBreak() const { return FLineBreak; }
    void SetLineBreak(const QString &value) { FLineBreak = value; }

    QString CommaText() const;
    void SetCommaText(const QString &value);
    QString DelimitedText() const;
    void SetDelimitedText(const QString &value);
    QChar Delimiter() const { return FDelimiter; }
    void SetDelimiter(QChar value) { FDelimiter = value; }
    QChar QuoteChar() const { return FQuoteChar; }
    void SetQuoteChar(QChar value) { FQuoteChar = value; }
    // When set, only the delimiter separates; otherwise blanks and control codes do too.
    bool StrictDelimiter() const { return FStrictDelimiter; }
    void SetStrictDelimiter(bool value) { FStrictDelimiter = value; }

    // UTF-8 (a byte-order mark, when present, decides the encoding on load). A save replaces
    // the file atomically; a failed load or save leaves list and file as they were.
    void LoadFromFile(const QString &fileName);
    void SaveToFile(const QString &fileName) const;

    void BeginUpdate();
    void EndUpdate();

    void Assign(TPersistent *source) override;

protected:
    // Called when the first BeginUpdate starts and the last EndUpdate ends an update.
    virtual void SetUpdateState(bool updating);
    int UpdateCount() const { return FUpdateCount; }
    // Order and equality of strings for IndexOf, IndexOfName and sorting; case-insensitive.
    virtual int CompareStrings(const QString &s1, const QString &s2) const;

private:
    QString Delimited(QChar delimiter, QChar quote, bool strict) const;
    void SetDelimited(const QString &value, QChar delimiter, QChar quote, bool strict);
    int NameLength(const QString &line) const;

    int FUpdateCount = 0;
    QChar FNameValueSeparator = QLatin1Char('=');
    QChar FDelimiter = QLatin1Char(',');
    QChar FQuoteChar = QLatin1Char('"');
    bool FStrictDelimiter = false;
    QString FLineBreak = QStringLiteral("\r\n");
};

// One line of a TStringList.
struct TStringItem
{
    QString String;
    QPointer<QObject> Object;
    qint64 Number = 0;
};
Q_DECLARE_TYPEINFO(TStringItem, Q_RELOCATABLE_TYPE);

class TStringList;
// Compares the strings at two indexes of list: negative, zero or positive.
using TStringListSortCompare = std::function<int(TStringList *list, int index1, int index2)>;

class TStringList : public TStrings
{
    Q_OBJECT
public:
    explicit TStringList(bool ownsObjects = false);
    ~TStringList() override;

    int Count() const override { return static_cast<int>(FItems.size()); }
    QString Strings(int index) const override;
    void SetStrings(int index, const QString &value) override;
    QObject *Objects(int index) const override;
    void SetObjects(int index, QObject *object) override;
    qint64 Numbers(int index) const override;
    void SetNumbers(int index, qint64 value) override;
    void InsertObject(int index, const QString &s, QObject *object) override;
    void Delete(int index) override;
    void Clear() override;

    // On a sorted list the string goes to its place by binary search; an equal string is
    // handled by Duplicates. Returns the index of the string.
    int AddObject(const QString &s, QObject *object) override;
    void Exchange(int index1, int index2) override;
    void Move(int curIndex, int newIndex) override;
    int IndexOf(const QString &s) const override;

    // Binary search of a sorted list: true when found; index is where s is or would go.
    // With dupAccept the index is the first of equal strings.
    bool Find(const QString &s, int &index) const;
    virtual void Sort();
    virtual void CustomSort(const TStringListSortCompare &compare);

    bool Sorted() const { return FSorted; }
    void SetSorted(bool value);
    TDuplicates Duplicates() const { return FDuplicates; }
    void SetDuplicates(TDuplicates value) { FDuplicates = value; }
    bool CaseSensitive() const { return FCaseSensitive; }
    void SetCaseSensitive(bool value);
    bool OwnsObjects() const { return FOwnsObjects; }
    void SetOwnsObjects(bool value) { FOwnsObjects = value; }

    void Assign(TPersistent *source) override;

    TNotifyEvent OnChange;
    TNotifyEvent OnChanging;

protected:
    virtual void Changed();
    virtual void Changing();
    void SetUpdateState(bool updating) override;
    int CompareStrings(const QString &s1, const QString &s2) const override;

private:
    void CheckIndex(int index) const;
    void CheckNotSorted() const;
    void InsertItem(int index, const QString &s, QObject *object);

    QList<TStringItem> FItems;
    bool FSorted = false;
    TDuplicates FDuplicates = dupIgnore;
    bool FCaseSensitive = false;
    bool FOwnsObjects = false;
};
