#pragma once
// TDateTimePicker: a one-line date (or time) editor whose date kind drops down a month
// calendar. Its value is a TDateTime kept while no handle exists: the date kind edits the
// value's day, the time kind its time of day, and the other part stays. MinDate and MaxDate
// bound the days a user can reach (0: no bound); a value set outside them is brought inside.
// Every change of the value, by user or program, passes Change() and OnChange.

#include "platform/rtl/FormatSettings.h"
#include "platform/toolkit/Controls.h"

#include <functional>

class QDateTimeEdit;

namespace DatePickerTypes {
Q_NAMESPACE

enum TDateTimeKind { dtkDate, dtkTime };
Q_ENUM_NS(TDateTimeKind)
} // namespace DatePickerTypes

using DatePickerTypes::TDateTimeKind;
using enum DatePickerTypes::TDateTimeKind;

class TDateTimePicker : public TWinControl
{
    Q_OBJECT
    Q_PROPERTY(DatePickerTypes::TDateTimeKind Kind READ Kind WRITE SetKind)
    Q_PROPERTY(double Date READ Date WRITE SetDate)
    Q_PROPERTY(double Time READ Time WRITE SetTime)
    Q_PROPERTY(double DateTime READ DateTime WRITE SetDateTime)
    Q_PROPERTY(double MinDate READ MinDate WRITE SetMinDate)
    Q_PROPERTY(double MaxDate READ MaxDate WRITE SetMaxDate)
public:
    Q_INVOKABLE explicit TDateTimePicker(TComponent *owner);
    ~TDateTimePicker() override;

    TDateTimeKind Kind() const { return FKind; }
    void SetKind(TDateTimeKind value);
    // The whole day of the value.
    TDateTime Date() const;
    void SetDate(TDateTime value);
    // The time of day of the value.
    TDateTime Time() const;
    void SetTime(TDateTime value);
    TDateTime DateTime() const { return FDateTime; }
    void SetDateTime(TDateTime value);
    // Whole days; 0: no bound. A bound that crosses the other moves it along.
    TDateTime MinDate() const { return FMinDate; }
    void SetMinDate(TDateTime value);
    TDateTime MaxDate() const { return FMaxDate; }
    void SetMaxDate(TDateTime value);

    // The calendar of a date picker is showing.
    bool DroppedDown() const;
    // Shows or hides the calendar (date kind only).
    void SetDroppedDown(bool value);
    // Selects the editor's first part (the day, the hour), so that the next key typed replaces
    // it, as on the editor's first entry; the editor itself keeps its caret where it was when
    // its window is activated again.
    void SelectFirstPart();

    TNotifyEvent OnChange;

protected:
    QWidget *CreateWidget(QWidget *parentWidget) override;
    void CreateWnd() override;
    virtual void Change();
    QDateTimeEdit *Editor() const;

private:
    // The value as the kind and the bounds keep it.
    TDateTime Normalised(TDateTime value) const;
    // Stores the value; Change when it differs.
    void Store(TDateTime value);
    void ApplyToEditor();
    void UserEdited();

    TDateTimeKind FKind = dtkDate;
    TDateTime FDateTime = 0;
    TDateTime FMinDate = 0;
    TDateTime FMaxDate = 0;
    bool FUpdatingEditor = false;
};
