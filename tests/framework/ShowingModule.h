#pragma once
// A data module that keeps the records it was asked to show, for the tests of the forms and
// grids that open them.

#include "framework/data/KvxDBDataModule.h"

#include <QStringList>

class TShowingModule : public TKvxDBModule
{
public:
    using TKvxDBModule::TKvxDBModule;
    void ShowRecord(qint64 cod, const QString &fldName) override
    {
        Shown << QStringLiteral("%1=%2").arg(fldName).arg(cod);
    }
    QStringList Shown;
};
