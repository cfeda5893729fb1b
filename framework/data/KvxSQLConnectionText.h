#pragma once
// The text side of direct commands, apart from any connection: the schema placeholder, the
// dialect markers, the PostgreSQL wrapping of procedural blocks, the removal of an autonomous
// transaction's own pragma and commit, and the cleaning of a dialog's parameter script. Pure
// functions, so that a fuzz target reaches them without a database.

#include <QString>

namespace KvxSQLConnectionText {

// What a direct command becomes before it goes to the server.
struct TDirectCommand
{
    QString Text;
    // The block declared an autonomous transaction: it runs inside a transaction of its own.
    bool Autonomous = false;
};

// The whole rewriting of a direct command: "<owner>" (any case) becomes admin; on Oracle the
// markers "<PERFORM>" and "<NULL>" are removed; on PostgreSQL they become " PERFORM " and
// "Null,", a procedural block is wrapped in a DO block with its package names rewritten, and
// an autonomous transaction's pragma and commit are taken out. oraSyntax runs a PostgreSQL
// command as written; skipTranslation leaves the markers and the wrapping out.
TDirectCommand TranslateDirectCommand(const QString &command, const QString &admin, bool postgreSQL,
                                      bool oraSyntax, bool skipTranslation);

// Whether the text, after leading blanks and comments, starts a procedural block: the word
// BEGIN or DECLARE (any case), or a label "<<".
bool StartsProceduralBlock(const QString &text);

// Takes the pragma AUTONOMOUS_TRANSACTION (with what follows it up to its ";"), an empty
// DECLARE written on the pragma's line, and the block's first COMMIT (up to its ";") out of
// command. Answers whether the pragma was there; without it nothing changes.
bool StripAutonomousTransaction(QString &command);

// A parameter script as it runs: every line trimmed (characters below 33 at both ends), empty
// lines and lines starting with "-" dropped, "--" comments cut off. statements tells how many
// lines are left; the block is "begin " CR + each line followed by CR LF + "end;".
QString ParamsScriptBlock(const QString &script, int &statements);

} // namespace KvxSQLConnectionText
