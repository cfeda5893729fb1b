/*
 * Gathers the grid folder's hooks in one static table, so the returned span stays valid after the
 * call.
 */
#include "framework/grid/KvxGridHooks.h"

#include <array>

std::span<TSeam *const> KvxGridHooks::Seams()
{
    static const auto seams =
        std::to_array<TSeam *>({&FindInList, &CreateSearchForm, &EnsureSortIndex, &SortByField});
    return seams;
}
