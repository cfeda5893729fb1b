#pragma once
// TDBCodeEditor: the code editor on one text field, as TDBMemo is the memo on one: it shows
// the field's value, starts editing when the user types and writes the text back on post or
// when the control is left.

#include "platform/dbcontrols/DBCtrls.h"
#include "platform/toolkit/CodeEdit.h"

class TDBCodeEditor : public TTextFieldControl<TCustomCodeEditor>
{
    Q_OBJECT
    Q_PROPERTY(TDataSource *DataSource READ DataSource WRITE SetDataSource)
    Q_PROPERTY(QString DataField READ DataField WRITE SetDataField)
    Q_PROPERTY(bool ReadOnly READ ReadOnly WRITE SetReadOnly)
public:
    Q_INVOKABLE explicit TDBCodeEditor(TComponent *owner);
    ~TDBCodeEditor() override;
};
