#include "platform/toolkit/MonthCalendar.h"

#include "platform/toolkit/Application.h"
#include "platform/toolkit/Graphics.h"

#include <QCalendarWidget>
#include <QLocale>
#include <QTableView>
#include <QTextCharFormat>

#include <cmath>

QLocale CalendarLocale()
{
    return QLocale(QLocale::Romanian, QLocale::Romania);
}

TMonthCalendar::TMonthCalendar(TComponent *owner)
    : TWinControl(owner)
{
    SetTabStop(true);
    SetBounds(0, 0, 225, 160);
    FDate = std::trunc(QDateToDate(QDate::currentDate()));
}

TMonthCalendar::~TMonthCalendar() = default;

QWidget *TMonthCalendar::CreateWidget(QWidget *parentWidget)
{
    auto *calendar = new QCalendarWidget(parentWidget);
    calendar->setLocale(CalendarLocale());
    calendar->setGridVisible(true);
    connect(calendar, &QCalendarWidget::clicked, this,
            [this](const QDate &day) { ExceptionBoundary(this, [&] { UserClicked(day); }); });
    connect(calendar, &QCalendarWidget::activated, this, [this](const QDate &day) {
        ExceptionBoundary(this, [&] {
            UserClicked(day);
            DblClick();
        });
    });
    connect(calendar, &QCalendarWidget::selectionChanged, this, [this] {
        if (FUpdating)
            return;
        ExceptionBoundary(this, [&] { FDate = QDateToDate(Calendar()->selectedDate()); });
    });
    return calendar;
}

void TMonthCalendar::CreateWnd()
{
    ApplyToCalendar();
    ApplyColors();
}

QCalendarWidget *TMonthCalendar::Calendar() const
{
    auto *self = const_cast<TMonthCalendar *>(this);
    return self->HandleAllocated() ? static_cast<QCalendarWidget *>(self->Handle()) : nullptr;
}

TDateTime TMonthCalendar::Bounded(TDateTime value) const
{
    value = std::trunc(value);
    if (FMinDate != 0 && value < FMinDate)
        return FMinDate;
    if (FMaxDate != 0 && value > FMaxDate)
        return FMaxDate;
    return value;
}

void TMonthCalendar::ApplyToCalendar()
{
    QCalendarWidget *calendar = Calendar();
    if (!calendar)
        return;
    const bool was = std::exchange(FUpdating, true);
    calendar->setVerticalHeaderFormat(FWeekNumbers ? QCalendarWidget::ISOWeekNumbers
                                                   : QCalendarWidget::NoVerticalHeader);
    calendar->setDateRange(FMinDate != 0 ? DateToQDate(FMinDate) : QDate(100, 1, 1),
                           FMaxDate != 0 ? DateToQDate(FMaxDate) : QDate(7999, 12, 31));
    calendar->setSelectedDate(DateToQDate(FDate));
    FUpdating = was;
}

void TMonthCalendar::ApplyColors()
{
    QCalendarWidget *calendar = Calendar();
    if (!calendar)
        return;
    QPalette palette = calendar->palette();
    palette.setColor(QPalette::Window, ColorToQColor(FBackColor));
    palette.setColor(QPalette::Base, ColorToQColor(FMonthBackColor));
    palette.setColor(QPalette::Text, ColorToQColor(FTextColor));
    palette.setColor(QPalette::WindowText, ColorToQColor(FTextColor));
    // The calendar paints its title strip in the highlight colour and the days of the
    // neighbouring months in the disabled text colour.
    palette.setColor(QPalette::Highlight, ColorToQColor(FTitleBackColor));
    palette.setColor(QPalette::Disabled, QPalette::Text, ColorToQColor(FTrailingTextColor));
    calendar->setPalette(palette);
    calendar->setAutoFillBackground(true);
    // Weekend days are drawn in the day colour too: the calendar's own red would clash.
    QTextCharFormat weekend;
    weekend.setForeground(ColorToQColor(FTextColor));
    calendar->setWeekdayTextFormat(Qt::Saturday, weekend);
    calendar->setWeekdayTextFormat(Qt::Sunday, weekend);
}

void TMonthCalendar::UserClicked(const QDate &day)
{
    FDate = Bounded(QDateToDate(day));
    Click();
}

void TMonthCalendar::SetDate(TDateTime value)
{
    FDate = Bounded(value);
    ApplyToCalendar();
}

void TMonthCalendar::SetMinDate(TDateTime value)
{
    FMinDate = std::trunc(value);
    if (FMinDate != 0 && FMaxDate != 0 && FMaxDate < FMinDate)
        FMaxDate = FMinDate;
    FDate = Bounded(FDate);
    ApplyToCalendar();
}

void TMonthCalendar::SetMaxDate(TDateTime value)
{
    FMaxDate = std::trunc(value);
    if (FMinDate != 0 && FMaxDate != 0 && FMinDate > FMaxDate)
        FMinDate = FMaxDate;
    FDate = Bounded(FDate);
    ApplyToCalendar();
}

void TMonthCalendar::SetWeekNumbers(bool value)
{
    FWeekNumbers = value;
    ApplyToCalendar();
}

void TMonthCalendar::SetBackColor(TColor value)
{
    FBackColor = value;
    ApplyColors();
}

void TMonthCalendar::SetTextColor(TColor value)
{
    FTextColor = value;
    ApplyColors();
}

void TMonthCalendar::SetTitleBackColor(TColor value)
{
    FTitleBackColor = value;
    ApplyColors();
}

void TMonthCalendar::SetMonthBackColor(TColor value)
{
    FMonthBackColor = value;
    ApplyColors();
}

void TMonthCalendar::SetTrailingTextColor(TColor value)
{
    FTrailingTextColor = value;
    ApplyColors();
}

QRect TMonthCalendar::DayRect(TDateTime day) const
{
    QCalendarWidget *calendar = Calendar();
    if (!calendar)
        return {};
    auto *view = calendar->findChild<QTableView *>();
    if (!view)
        return {};
    const QDate wanted = DateToQDate(day);
    if (wanted.month() != calendar->monthShown() || wanted.year() != calendar->yearShown())
        return {};
    // The model names its cells only by the day's number. The previous month's days come
    // first (from the 22nd on) and the next month's last (up to the 14th), so an early day of
    // the month is its first match and a late one its last.
    QAbstractItemModel *model = view->model();
    QModelIndex found;
    for (int row = 0; row < model->rowCount(); ++row)
        for (int column = 0; column < model->columnCount(); ++column) {
            const QModelIndex index = model->index(row, column);
            if (model->data(index).toString() != QString::number(wanted.day()))
                continue;
            if (!found.isValid() || wanted.day() >= 15)
                found = index;
        }
    if (!found.isValid())
        return {};
    const QRect cell = view->visualRect(found);
    return {view->viewport()->mapTo(calendar, cell.topLeft()), cell.size()};
}
