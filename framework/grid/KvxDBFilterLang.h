#pragma once
// The filter language's SQL writer as a parser: the condition of one filter cell with the
// warnings it found, shown by nobody. KvxDBFilterMath.h holds the rest of the language.

#include "framework/base/KvxUserTalk.h"

#include <QString>

class TStrings;

namespace KvxDBFilterMath {

// FilterToSQL's condition and caption, its warnings (a date that does not exist, a range that
// ends before it starts; each captioned fieldName) handed back instead of shown.
[[nodiscard]] TKvxNotices FilterConditionSQL(const QString &title, const QString &fieldName,
                                             const QString &filterText, int dataType,
                                             QString &caption, const TStrings *pickList,
                                             bool localFilterForms, QString &sql);

} // namespace KvxDBFilterMath
