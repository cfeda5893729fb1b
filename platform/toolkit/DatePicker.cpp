/*
 * Keeps a date and time value and edits one part of it through a QDateTimeEdit. The stored value
 * is the master: user edits and the setters of value and bounds end in Store(), which clamps,
 * saves, refreshes the editor and raises Change(). ApplyToEditor() pushes kind, bounds and value
 * and does nothing while no handle exists, so CreateWnd() pushes again once there is one.
 * FUpdatingEditor marks such pushes, so that the editor's own signal is not taken for a user edit.
 */
#include "platform/toolkit/DatePicker.h"

#include "platform/toolkit/Application.h"
#include "platform/toolkit/MonthCalendar.h"

#include <QCalendarWidget>
#include <QCoreApplication>
#include <QDateTimeEdit>
#include <QLocale>
#include <QMouseEvent>

#include <cmath>

namespace {

// Truncates toward zero: 45000.75 gives day 45000, and TimeOfDay() gives the remaining 0.75, which
// is 18:00.
TDateTime WholeDay(TDateTime value)
{
    return std::trunc(value);
}

TDateTime TimeOfDay(TDateTime value)
{
    return std::abs(value - WholeDay(value));
}

QString DisplayFormat(TDateTimeKind kind)
{
    return kind == dtkDate ? QStringLiteral("dd.MM.yyyy") : QStringLiteral("HH:mm:ss");
}

} // namespace

TDateTimePicker::TDateTimePicker(TComponent *owner)
    : TWinControl(owner)
{
    SetTabStop(true);
    SetColor(clWindow);
    SetBounds(0, 0, 186, 21);
    FDateTime = QDateTimeToDateTime(QDateTime::currentDateTime());
}

TDateTimePicker::~TDateTimePicker() = default;

QWidget *TDateTimePicker::CreateWidget(QWidget *parentWidget)
{
    auto *editor = new QDateTimeEdit(parentWidget);
    // Its drop-down calendar names months and days as the month calendar does.
    editor->setLocale(CalendarLocale());
    // dateTimeChanged fires for changes made by program too; UserEdited() sorts those out by
    // FUpdatingEditor.
    connect(editor, &QDateTimeEdit::dateTimeChanged, this,
            [this](const QDateTime &) { ExceptionBoundary(this, [&] { UserEdited(); }); });
    return editor;
}

void TDateTimePicker::CreateWnd()
{
    ApplyToEditor();
}

QDateTimeEdit *TDateTimePicker::Editor() const
{
    auto *self = const_cast<TDateTimePicker *>(this);
    return self->HandleAllocated() ? static_cast<QDateTimeEdit *>(self->Handle()) : nullptr;
}

void TDateTimePicker::ApplyToEditor()
{
    QDateTimeEdit *editor = Editor();
    if (!editor)
        return;
    const bool wasUpdating = std::exchange(FUpdatingEditor, true);
    editor->setDisplayFormat(DisplayFormat(FKind));
    editor->setCalendarPopup(FKind == dtkDate);
    if (FMinDate != 0)
        editor->setMinimumDate(DateToQDate(FMinDate));
    else
        editor->clearMinimumDate();
    if (FMaxDate != 0)
        editor->setMaximumDate(DateToQDate(FMaxDate));
    else
        editor->clearMaximumDate();
    // Set after the bounds, because the editor forces a date into the range it holds at that
    // moment.
    editor->setDateTime(DateTimeToQDateTime(FDateTime));
    FUpdatingEditor = wasUpdating;
}

void TDateTimePicker::UserEdited()
{
    if (FUpdatingEditor)
        return;
    const QDateTimeEdit *editor = Editor();
    // With 45000.75 stored, picking day 45010 in the date kind gives 45010.75.
    const TDateTime edited = QDateTimeToDateTime(editor->dateTime());
    // The editor shows only the kind's part: the other part of the value stays.
    const TDateTime value = FKind == dtkDate ? WholeDay(edited) + TimeOfDay(FDateTime)
                                             : WholeDay(FDateTime) + TimeOfDay(edited);
    Store(value);
}

TDateTime TDateTimePicker::Normalised(TDateTime value) const
{
    // Days are compared without their time, so with a maximum of 45000 the value 45000.9 stays,
    // while 45001.25 becomes 45000.25.
    const TDateTime day = WholeDay(value);
    if (FMinDate != 0 && day < FMinDate)
        return FMinDate + TimeOfDay(value);
    if (FMaxDate != 0 && day > FMaxDate)
        return FMaxDate + TimeOfDay(value);
    return value;
}

void TDateTimePicker::Store(TDateTime value)
{
    value = Normalised(value);
    if (value == FDateTime)
        return;
    // Value and editor are both up to date before Change(), so a handler reads the new state.
    FDateTime = value;
    ApplyToEditor();
    Change();
}

void TDateTimePicker::Change()
{
    if (OnChange)
        OnChange(this);
}

void TDateTimePicker::SetKind(TDateTimeKind value)
{
    if (value == FKind)
        return;
    // The value is untouched, so no Change() follows.
    FKind = value;
    ApplyToEditor();
}

TDateTime TDateTimePicker::Date() const
{
    return WholeDay(FDateTime);
}

void TDateTimePicker::SetDate(TDateTime value)
{
    Store(WholeDay(value) + TimeOfDay(FDateTime));
}

TDateTime TDateTimePicker::Time() const
{
    return TimeOfDay(FDateTime);
}

void TDateTimePicker::SetTime(TDateTime value)
{
    Store(WholeDay(FDateTime) + TimeOfDay(value));
}

void TDateTimePicker::SetDateTime(TDateTime value)
{
    Store(value);
}

void TDateTimePicker::SetMinDate(TDateTime value)
{
    FMinDate = WholeDay(value);
    if (FMinDate != 0 && FMaxDate != 0 && FMaxDate < FMinDate)
        FMaxDate = FMinDate;
    // Store() returns early when the value is within the bounds, so the editor must get the new
    // bounds here first; a value left outside is then moved in and raises Change().
    ApplyToEditor();
    Store(FDateTime);
}

void TDateTimePicker::SetMaxDate(TDateTime value)
{
    FMaxDate = WholeDay(value);
    if (FMinDate != 0 && FMaxDate != 0 && FMinDate > FMaxDate)
        FMinDate = FMaxDate;
    ApplyToEditor();
    Store(FDateTime);
}

bool TDateTimePicker::DroppedDown() const
{
    const QDateTimeEdit *editor = Editor();
    if (!editor || FKind != dtkDate || !editor->calendarPopup())
        return false;
    const QCalendarWidget *calendar = editor->calendarWidget();
    // Only a calendar in a window of its own counts; one inside the editor's window would look
    // visible whenever the editor is.
    return calendar && calendar->window() != editor->window() && calendar->window()->isVisible();
}

void TDateTimePicker::SetDroppedDown(bool value)
{
    if (value == DroppedDown() || FKind != dtkDate)
        return;
    HandleNeeded();
    QDateTimeEdit *editor = Editor();
    if (!editor)
        return;
    if (!value) {
        editor->calendarWidget()->window()->hide();
        return;
    }
    // The editor opens its calendar only on a press of its arrow, at the right edge.
    const QPointF arrow(editor->width() - 4, editor->height() / 2);
    // For a 186 by 21 editor the press lands at (182, 10). sendEvent() delivers it before
    // returning, so the event may live on the stack.
    QMouseEvent press(QEvent::MouseButtonPress, arrow, editor->mapToGlobal(arrow), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(editor, &press);
}

void TDateTimePicker::SelectFirstPart()
{
    QDateTimeEdit *editor = Editor();
    if (!editor || editor->sectionCount() == 0)
        return;
    editor->setCurrentSectionIndex(0);
    editor->setSelectedSection(editor->currentSection());
}
