#pragma once
// Shared vocabulary of the database layer: field types and kinds, dataset states, data events,
// search and copy options, row status of the change log, and the database error routine.

#include "platform/rtl/Alignment.h"

#include <QByteArray>
#include <QFlags>
#include <QString>
#include <QVariant>
#include <vector>

class TComponent;

enum TFieldType {
    ftUnknown,
    ftString,
    ftWideString,
    ftSmallint,
    ftInteger,
    ftLargeint,
    ftByte,
    ftFloat,
    ftBCD,
    ftFMTBcd,
    ftBoolean,
    ftDate,
    ftTime,
    ftDateTime,
    ftTimeStamp,
    ftMemo,
    ftWideMemo,
    ftBlob,
};
constexpr int FieldTypeCount = ftBlob + 1;

enum TFieldKind { fkData, fkCalculated, fkInternalCalc, fkLookup };

enum TDataSetState { dsInactive, dsBrowse, dsEdit, dsInsert, dsSetKey, dsCalcFields, dsFilter };

// The states in which a dataset's fields take edits: editing, inserting or setting a key.
inline constexpr bool IsEditState(TDataSetState state)
{
    return state == dsEdit || state == dsInsert || state == dsSetKey;
}

enum TDataEvent {
    deFieldChange,
    deRecordChange,
    deDataSetChange,
    deDataSetScroll,
    deLayoutChange,
    deUpdateRecord,
    deUpdateState,
    deCheckBrowseMode,
};

// The info of a deUpdateState that ends a stretch of disabled controls in which the data set
// was closed and opened again: its fields are new ones, so links bind afresh.
constexpr qintptr UpdateStateReopened = 1;

enum TDataAction { daFail, daAbort, daRetry };

enum TLocateOption { loCaseInsensitive = 1, loPartialKey = 2 };
Q_DECLARE_FLAGS(TLocateOptions, TLocateOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(TLocateOptions)

enum TFilterOption { foCaseInsensitive = 1, foNoPartialCompare = 2 };
Q_DECLARE_FLAGS(TFilterOptions, TFilterOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(TFilterOptions)

// Status of a row in the change log.
enum TUpdateStatus { usUnmodified, usModified, usInserted, usDeleted };

// Which rows of the change log a cursor shows.
enum TUpdateRecordType { rtUnmodified = 1, rtModified = 2, rtInserted = 4, rtDeleted = 8 };
Q_DECLARE_FLAGS(TUpdateRecordTypes, TUpdateRecordType)
Q_DECLARE_OPERATORS_FOR_FLAGS(TUpdateRecordTypes)

// A bookmark names one row of one dataset; empty means "no bookmark".
using TBookmark = QByteArray;

// The data-field values of one row, in field-definition order; an invalid QVariant is null.
using TRowValues = std::vector<QVariant>;

// Raises EDatabaseError; with a named component the message starts with "Name: ".
[[noreturn]] void DatabaseError(const QString &message, const TComponent *component = nullptr);

QString FieldTypeName(TFieldType type);
