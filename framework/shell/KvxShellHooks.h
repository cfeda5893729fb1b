#pragma once
// Entries from the main-window shell into parts that come later: the menu tree's lexicon and
// the chart forms. Each answers neutrally until its part installs it: nothing is translated,
// shown or made. The version form is
// KvxHooks::ShowInfoVerForm, which the data layer shows through too.

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

class QObject;
class TForm;

namespace KvxShellHooks {

// The base-language lexicon's translations of menu texts (each without "&"; the lexicon
// normalises its keys itself), one entry per text, empty where the lexicon has none.
inline std::function<std::vector<std::optional<QString>>(const QStringList &texts)>
    TranslateByBaseLexicon =
        [](const QStringList &texts) { return std::vector<std::optional<QString>>(texts.size()); };
// Rebuilds the lexicon.
inline std::function<void(QObject *sender)> GenerateLexicon = [](QObject *) {};
// The chart preview and export forms, made with the application as owner; nullptr until they
// exist.
inline std::function<TForm *()> CreateChartPrintPreview = []() -> TForm * { return nullptr; };
inline std::function<TForm *()> CreateChartExport = []() -> TForm * { return nullptr; };

} // namespace KvxShellHooks
