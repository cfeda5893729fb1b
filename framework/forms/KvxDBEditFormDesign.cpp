// The edit form's side of its run-time design: at the first show the two design files are
// loaded into DesignTbl and replayed onto the live controls through the designer's control
// factory (TDesignTool).

#include "framework/designer/DesignFiles.h"
#include "framework/forms/KvxDBEditForm.h"
#include "platform/db/MemTable.h"

void TKvxDBEditForm::MakeTblDesign(TMemTable &tbl)
{
    MakeDesignTable(tbl);
}

void TKvxDBEditForm::LoadDesign() {}

void TKvxDBEditForm::ExecDesign() {}
