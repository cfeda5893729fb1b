/*
 * Keeps ordered lists of field and index definitions, looked up by name without regard to case.
 * Additions to either list end in AddItem, which refuses empty and duplicate names; field
 * definitions are numbered on the way there. Index lookup by columns relies on SplitFieldNames to
 * turn a column list into separate names.
 */
#include "platform/db/FieldDefs.h"

#include "platform/rtl/Exceptions.h"

#include <QRegularExpression>

template<typename TDef>
TDef &TDefList<TDef>::Items(int index) const
{
    if (index < 0 || index >= Count())
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
    return *FItems[static_cast<size_t>(index)];
}

template<typename TDef>
int TDefList<TDef>::IndexOf(const QString &name) const
{
    for (int i = 0; i < Count(); ++i) {
        if (FItems[static_cast<size_t>(i)]->Name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

template<typename TDef>
TDef *TDefList<TDef>::Find(const QString &name) const
{
    const int index = IndexOf(name);
    return index < 0 ? nullptr : FItems[static_cast<size_t>(index)].get();
}

template<typename TDef>
void TDefList<TDef>::Delete(int index)
{
    // Called only for its bounds check: a bad index raises EListError before the erase can touch
    // the list.
    Items(index);
    FItems.erase(FItems.begin() + index);
}

template<typename TDef>
TDef &TDefList<TDef>::AddItem(TDef def)
{
    if (def.Name.isEmpty() || IndexOf(def.Name) >= 0)
        throw EDatabaseError(
            def.Name.isEmpty()
                ? QStringLiteral("Definition has no name")
                : QStringLiteral("Duplicate name '%1' in definitions").arg(def.Name));
    // Each definition is its own heap object, so a returned reference survives later additions and
    // ends when that definition is removed.
    FItems.push_back(std::make_unique<TDef>(std::move(def)));
    return *FItems.back();
}

// The template bodies are in this source file, so a list of another definition type needs its own
// instantiation here to link.
template class TDefList<TFieldDef>;
template class TDefList<TIndexDef>;

TFieldDef &TFieldDefs::Add(const QString &name, TFieldType type, int size, bool required)
{
    TFieldDef def;
    def.Name = name;
    def.DataType = type;
    def.Size = size;
    def.SetRequired(required);
    return AddFieldDef(def);
}

TFieldDef &TFieldDefs::AddFieldDef(const TFieldDef &def)
{
    TFieldDef copy = def;
    // The number follows the position in this list, replacing whatever the source definition
    // carried.
    copy.FieldNo = Count() + 1;
    return AddItem(std::move(copy));
}

void TFieldDefs::Assign(const TFieldDefs &source)
{
    // Without this check, Clear would empty the source before it is copied.
    if (&source == this)
        return;
    Clear();
    for (int i = 0; i < source.Count(); ++i)
        AddFieldDef(source[i]);
}

// Compares names and types position by position; a different order counts as different, while
// sizes and required flags are ignored.
bool TFieldDefs::SameAs(const TFieldDefs &other) const
{
    if (Count() != other.Count())
        return false;
    for (int i = 0; i < Count(); ++i) {
        const TFieldDef &a = Items(i);
        const TFieldDef &b = other[i];
        if (a.Name.compare(b.Name, Qt::CaseInsensitive) != 0 || a.DataType != b.DataType)
            return false;
    }
    return true;
}

TIndexDef &TIndexDefs::Add(const QString &name, const QString &fields, TIndexOptions options,
                           const QString &descFields, const QString &caseInsFields)
{
    return AddItem(TIndexDef{name, fields, descFields, caseInsFields, options});
}

void TIndexDefs::Assign(const TIndexDefs &source)
{
    if (&source == this)
        return;
    Clear();
    for (int i = 0; i < source.Count(); ++i)
        AddItem(source[i]);
}

// Returns the first index whose leading columns are the wanted ones in the same order: "A;B"
// matches an index on "a;b;c", but not one on "B;A". The case option must be equal, not merely
// compatible.
TIndexDef *TIndexDefs::GetIndexForFields(const QString &fields, bool caseInsensitive) const
{
    const QStringList wanted = SplitFieldNames(fields);
    for (const auto &def : FItems) {
        const QStringList have = SplitFieldNames(def->Fields);
        if (have.size() < wanted.size())
            continue;
        bool match = true;
        for (qsizetype i = 0; i < wanted.size() && match; ++i)
            match = have[i].compare(wanted[i], Qt::CaseInsensitive) == 0;
        if (match && caseInsensitive == def->Options.testFlag(ixCaseInsensitive))
            return def.get();
    }
    return nullptr;
}

QStringList SplitFieldNames(const QString &fields)
{
    QStringList names;
    for (const QString &part : fields.split(QRegularExpression(QStringLiteral("[;,]")))) {
        const QString name = part.trimmed();
        // Drops empty parts, so "A; ,B" gives A and B.
        if (!name.isEmpty())
            names << name;
    }
    return names;
}
