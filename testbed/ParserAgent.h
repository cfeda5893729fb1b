#pragma once
// The parser agent: serves the translator's requests in an exchange folder
// (docs/formats/parser-exchange.md), one at a time, with the stand-in parser.

#include <QString>
#include <functional>

namespace Sys {
class TOwnFolder;
}

namespace ParserAgent {

// How the agent answers; the modes other than Normal let tests see the translator's failures.
enum class TMode { Normal, Silent, Late, Error, Empty };

bool ParseMode(const QString &text, TMode &mode);

// Sets the process's allocator up as the agent runs: what one parse frees stays with the
// process for the next.
void KeepFreedMemory();

// Makes the folder (mode 0700) or takes it when it is the user's own, listens on its
// "ParserAgent" socket and calls ready once it does; then serves requests of the same user
// until the process ends. False with a message when the folder is another user's or the folder
// or socket cannot be made.
bool Serve(const QString &folder, TMode mode, const std::function<void()> &ready, QString &error);

// Answers one request: reads id.SQL (or says ERROR for id.SQLPG) and writes id.XML, reading
// and writing only the user's own files of the folder, never through a link.
void Answer(const Sys::TOwnFolder &folder, const QString &id, TMode mode);

} // namespace ParserAgent
