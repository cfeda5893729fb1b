#pragma once
// TMonthCalendar: a month's days to click on, with optional week numbers, bounds on the days a
// user can reach (MinDate, MaxDate; 0: no bound) and five colours: the background around the
// month, the day text, the title strip, the month's own background and the days of the
// neighbouring months. A click on a day makes it the date and passes Click(); a double click
// (or Enter) on a day passes DblClick().

#include "platform/rtl/FormatSettings.h"
#include "platform/toolkit/Controls.h"

class QCalendarWidget;
class QLocale;

// The locale the calendars name their months and days in, and start their weeks by: the
// Romanian one the process's format settings assume, never the machine's.
QLocale CalendarLocale();

class TMonthCalendar : public TWinControl
{
    Q_OBJECT
    Q_PROPERTY(double Date READ Date WRITE SetDate)
    Q_PROPERTY(double MinDate READ MinDate WRITE SetMinDate)
    Q_PROPERTY(double MaxDate READ MaxDate WRITE SetMaxDate)
    Q_PROPERTY(bool WeekNumbers READ WeekNumbers WRITE SetWeekNumbers)
    Q_PROPERTY(TColor BackColor READ BackColor WRITE SetBackColor)
    Q_PROPERTY(TColor TextColor READ TextColor WRITE SetTextColor)
    Q_PROPERTY(TColor TitleBackColor READ TitleBackColor WRITE SetTitleBackColor)
    Q_PROPERTY(TColor MonthBackColor READ MonthBackColor WRITE SetMonthBackColor)
    Q_PROPERTY(TColor TrailingTextColor READ TrailingTextColor WRITE SetTrailingTextColor)
public:
    Q_INVOKABLE explicit TMonthCalendar(TComponent *owner);
    ~TMonthCalendar() override;

    // The chosen day (whole days); a day outside the bounds is brought inside.
    TDateTime Date() const { return FDate; }
    void SetDate(TDateTime value);
    // Whole days; 0: no bound. A bound that crosses the other moves it along.
    TDateTime MinDate() const { return FMinDate; }
    void SetMinDate(TDateTime value);
    TDateTime MaxDate() const { return FMaxDate; }
    void SetMaxDate(TDateTime value);
    bool WeekNumbers() const { return FWeekNumbers; }
    void SetWeekNumbers(bool value);

    TColor BackColor() const { return FBackColor; }
    void SetBackColor(TColor value);
    TColor TextColor() const { return FTextColor; }
    void SetTextColor(TColor value);
    TColor TitleBackColor() const { return FTitleBackColor; }
    void SetTitleBackColor(TColor value);
    TColor MonthBackColor() const { return FMonthBackColor; }
    void SetMonthBackColor(TColor value);
    TColor TrailingTextColor() const { return FTrailingTextColor; }
    void SetTrailingTextColor(TColor value);

    // The screen rectangle of a day of the shown month (client coordinates); empty when the
    // day is not shown.
    QRect DayRect(TDateTime day) const;

protected:
    QWidget *CreateWidget(QWidget *parentWidget) override;
    void CreateWnd() override;
    QCalendarWidget *Calendar() const;

private:
    TDateTime Bounded(TDateTime value) const;
    void ApplyToCalendar();
    void ApplyColors();
    void UserClicked(const QDate &day);

    TDateTime FDate = 0;
    TDateTime FMinDate = 0;
    TDateTime FMaxDate = 0;
    bool FWeekNumbers = false;
    TColor FBackColor = clWindow;
    TColor FTextColor = clWindowText;
    TColor FTitleBackColor = clActiveCaption;
    TColor FMonthBackColor = clWindow;
    TColor FTrailingTextColor = clInactiveCaptionText;
    bool FUpdating = false;
};
