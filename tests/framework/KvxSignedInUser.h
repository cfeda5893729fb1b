#pragma once
// A signed-in user whose loaded rights are the given (code, level) rows, for the tests of what
// the rights let through. The caller signs out (g_CurrentUserID 0, ClearRightsTable).

#include "framework/data/KvxDBTables.h"
#include "framework/data/Permissions.h"

#include <memory>
#include <utility>
#include <vector>

inline void SignInWithRights(const std::vector<std::pair<QString, int>> &rights)
{
    KvxDBTables::g_CurrentUserID = 5;
    auto table = std::make_unique<TKvxDBMemTable>(nullptr);
    table->FieldDefs().Add(QStringLiteral("CodExternFunctie"), ftWideString, 30);
    table->FieldDefs().Add(QStringLiteral("Acces"), ftInteger);
    table->FieldDefs().Add(QStringLiteral("Prot"), ftWideString, 60);
    table->FieldDefs().Add(QStringLiteral("DenFunctie"), ftWideString, 80);
    table->CreateDataSet();
    table->AddIndex(QStringLiteral("CodExternFunctie"), QStringLiteral("CodExternFunctie"));
    table->SetIndexName(QStringLiteral("CodExternFunctie"));
    for (const auto &[code, level] : rights)
        table->AppendRecord({code, level, code, code});
    Permissions::g_RightsTable = std::move(table);
}
