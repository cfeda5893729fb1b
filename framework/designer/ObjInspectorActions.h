#pragma once
// The form actions' page of the object inspector: what an action's kind gives its row and its
// message panel, the SQL skeletons an empty SQL text is offered, and the entries of the SQL
// editor's completion list. The page itself is built by TFrmObjInspector::BuildActionsPage.

#include "platform/toolkit/Graphics.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace ObjInspectorActions {

// The columns of a form action, by position.
enum TActionColumn { acKey, acTipDoc, acTipSQL, acTip, acID, acSQL, acMesaj };

// The message panel's colour while no message belongs to the row.
constexpr TColor kNoMessageColor = 11711154;

// The colour of an action kind: the palette's entry (kind x 10) mod 48. A negative kind has
// none, and is drawn as the grid draws any row.
std::optional<TColor> ActionKindColor(int kind);
// The caption over the message text of a kind 1 to 4; empty for any other.
QString ActionMessageCaption(int kind);
// The skeleton offered for an SQL type and action kind: three lines joined by CR alone; empty
// where there is none.
QString ActionTemplates(int tipSql, int kind);
// The SQL editor's completion entries, in the order shown.
QStringList ActionCompletionItems();

} // namespace ObjInspectorActions
