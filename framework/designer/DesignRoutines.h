#pragma once
// Routines the designer's parts share: the table of a document family, a unique component
// name on a form, and the predefined values of a field from the host's field dictionary.

#include <QString>

class TComponent;
class TDataSource;

// The table holding the documents of the family of a document type; empty when the type has
// no family.
QString DocTypeFamily(int docType);

// name, or name followed by a number, such that no component of form (nor of other, when
// given) has that name, compared without regard to case. Without a form the error box
// "Eroare de verificare nume unic pe forma!" and name unchanged.
QString UniqueComponentName(TComponent *form, const QString &name, TComponent *other = nullptr);

// The predefined values, one per line, of a field of the master table behind source, from the
// field dictionary. isList: the values are "code==text" lines of a code list; readOnlyMode: 1
// read-only, 0 editable, -1 no values. Without a dictionary: empty, false, -1.
QString FieldPredefinedValues(TDataSource *source, const QString &fieldName, bool &isList,
                              int &readOnlyMode);

// The key field the lookups dictionary gives a lookup code: "Cod" followed by its master
// table; empty when the dictionary is missing or has no such code.
QString DictionaryLookupKeyField(qint64 code);

// The number of predefined values (column 22) of a field in the field dictionary, searched
// from its current row; 0 when the name is empty, not found or there is no dictionary.
int GetFieldValPredef(const QString &fieldName);
