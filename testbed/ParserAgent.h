#pragma once
// The parser agent: serves the translator's requests in an exchange folder
// (docs/formats/parser-exchange.md), one at a time, with the stand-in parser.

#include <QString>
#include <functional>

namespace ParserAgent {

// How the agent answers; the modes other than Normal let tests see the translator's failures.
enum class TMode { Normal, Silent, Late, Error, Empty };

bool ParseMode(const QString &text, TMode &mode);

// Makes the folder, listens on its "ParserAgent" socket and calls ready once it does; then
// serves until the process ends. False with a message when the folder or socket cannot be made.
bool Serve(const QString &folder, TMode mode, const std::function<void()> &ready, QString &error);

// Answers one request: reads stem.SQL (or says ERROR for stem.SQLPG) and writes stem.XML.
void Answer(const QString &stem, TMode mode);

} // namespace ParserAgent
