#include "framework/data/KvxDataHooks.h"

#include <array>

std::span<TSeam *const> KvxDataHooks::Seams()
{
    static const auto seams = std::to_array<TSeam *>({&TraceConsole});
    return seams;
}
