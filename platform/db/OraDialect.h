#pragma once
// Oracle's SQL forms that the layer writes itself, apart from any client library: the
// "Ora" driver and the testbed's recording driver both answer with them.

#include "platform/db/SqlDriver.h"

namespace OraDialect {
// "BEGIN :RESULT := S.F(:A, :B); END;", "BEGIN S.P(:A); END;" or, to open a set,
// "SELECT * FROM TABLE(S.F(:A))".
QString ProcCallText(const TSQLProcInfo &proc, bool open);
} // namespace OraDialect
