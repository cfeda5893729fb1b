/*
 * Collects the addresses of the folder's four seams in one static array, handed out read-only.
 */
#include "framework/forms/KvxFormsHooks.h"

#include <array>

std::span<TSeam *const> KvxFormsHooks::Seams()
{
    static const auto seams = std::to_array<TSeam *>(
        {&NewDesignReplayTool, &NewMacroRecorder, &NewMacroStepPanel, &ImportThroughLookup});
    return seams;
}
