#pragma once
// TDBCodeEditor: the code editor on one text field, as TDBMemo is the memo on one: it shows
// the field's value, starts editing when the user types and writes the text back on post or
// when the control is left.

#include "platform/dbcontrols/DBCtrls.h"
#include "platform/toolkit/CodeEdit.h"

class TDBCodeEditor : public TCustomCodeEditor, public TFieldDataControl
{
    Q_OBJECT
    Q_PROPERTY(TDataSource *DataSource READ DataSource WRITE SetDataSource)
    Q_PROPERTY(QString DataField READ DataField WRITE SetDataField)
    Q_PROPERTY(bool ReadOnly READ ReadOnly WRITE SetReadOnly)
public:
    Q_INVOKABLE explicit TDBCodeEditor(TComponent *owner);
    ~TDBCodeEditor() override;

    bool ReadOnly() const { return FDataLink.ReadOnly(); }
    void SetReadOnly(bool value) { FDataLink.SetReadOnly(value); }
    void KeyDown(WORD &key, TShiftState shift) override;
    void KeyPress(QChar &key) override;

protected:
    void DataChange() override;
    void EditingChange() override;
    void UpdateData() override;
    void Change() override;
    void DoExit() override;
};
