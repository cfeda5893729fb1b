#pragma once
// The object inspector's property grid: the routines that read and write a designed control's
// values by its kind (the kind is the control's Tag), for the grid's items and their editors.

#include <QString>

class QObject;
class TControl;
class TDataSet;

// A button kind's name as the Kind item lists it: the leading small letters go and a blank
// comes before each other character inside the rest ("mkSagLeft" gives "Sag Left"); the name
// itself when nothing remains.
QString KindDisplayName(const QString &name);

// The text the Caption item shows and edits, by kind: the text of a form, panel, plain
// button or data-aware check box, the caption of a label or button, a tab control's active
// page caption; none for other kinds, whose edit changes nothing.
QString GetControlCaption(TControl *c);
void SetControlCaption(TControl *c, const QString &text);
// IsBold of the kinds that have one (2, 4 to 7, 10, 11, 14 to 21); "No" for the others.
bool GetControlIsBold(TControl *c);
void SetControlIsBold(TControl *c, bool value);
// A list as stored ("@" between lines) into a radio group's or combo box's Items; a data-aware
// radio group without values numbers them 1, 2 ...
void SetControlItems(TControl *c, const QString &stored);
// A list as stored into a data-aware radio group's Values, or a number into the ImageIndex of a
// lookup or data-aware glass button. A text that is no number raises EConvertError and leaves
// the control as it was.
void SetControlValues(TControl *c, const QString &stored);
// The data source of the kinds that bind one; nullptr for others.
QObject *GetControlDataSource(TControl *c);

// The lookup code a source's name carries: the number after "DCCUST_" or "DCDOC_" (any case),
// 0 for any other name or a text that is no number. Codes are 64-bit.
qint64 LookupCodeOfName(const QString &name);

// A field named name of an open dataset whose type is not a number shows "Numeric field
// requested!"; the name is kept either way.
void CheckNumericField(TDataSet *set, const QString &name);
