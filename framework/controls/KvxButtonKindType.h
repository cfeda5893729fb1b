#pragma once
// TKvxButtonKind: the 279 button kinds, a published enumeration so that buttons stream and show
// their kind by name. The values come from the one kind table.

#include "framework/controls/KvxButtonKindTable.h"

#include <QObject>

namespace ButtonKindTypes {
Q_NAMESPACE

#define KVX_BUTTON_KIND_VALUE(id, grafName, imageName) id,
enum TKvxButtonKind : quint16 { KVX_BUTTON_KINDS(KVX_BUTTON_KIND_VALUE) };
#undef KVX_BUTTON_KIND_VALUE
Q_ENUM_NS(TKvxButtonKind)

} // namespace ButtonKindTypes

using ButtonKindTypes::TKvxButtonKind;
using enum ButtonKindTypes::TKvxButtonKind;

// The number of kinds; kinds run from 0 to KvxButtonKindCount - 1.
inline constexpr int KvxButtonKindCount = mkSAFT + 1;
static_assert(KvxButtonKindCount == 279);
