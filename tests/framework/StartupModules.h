#pragma once
// One module of the framework's start-up list run as FrameworkInit runs it, with the entries of
// the seams its part answers (the ones right after it in the list): for tests that start a few
// parts by hand instead of the whole list. StopModule takes them back in reverse order.

#include "framework/startup/KvxFrameworkModules.h"

#include <QString>
#include <stdexcept>

namespace StartupModules {

// The index of the module named name and one past its last seam entry.
inline std::pair<size_t, size_t> EntriesOf(const QString &name)
{
    const std::vector<TFrameworkModule> &list = KvxFrameworkModules();
    for (size_t i = 0; i < list.size(); ++i) {
        if (list[i].Name != name)
            continue;
        size_t end = i + 1;
        while (end < list.size() && list[end].Name.contains(u"::"))
            ++end;
        return {i, end};
    }
    throw std::logic_error("no start-up module " + name.toStdString());
}

} // namespace StartupModules

inline void StartModule(const QString &name)
{
    const auto [first, end] = StartupModules::EntriesOf(name);
    for (size_t i = first; i < end; ++i)
        if (const auto &init = KvxFrameworkModules()[i].Initialize)
            init();
}

inline void StopModule(const QString &name)
{
    const auto [first, end] = StartupModules::EntriesOf(name);
    for (size_t i = end; i-- > first;)
        if (const auto &done = KvxFrameworkModules()[i].Finalize)
            done();
}
