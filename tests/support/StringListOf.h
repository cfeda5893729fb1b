#pragma once
// A string list holding the given lines, for tests that hand lists to the code under test.

#include "platform/rtl/Strings.h"

#include <initializer_list>
#include <memory>

inline std::unique_ptr<TStringList> StringListOf(std::initializer_list<const char *> lines)
{
    auto list = std::make_unique<TStringList>();
    for (const char *line : lines)
        list->Add(QString::fromUtf8(line));
    return list;
}
