// The date picker: its value before and after the handle, the bounds, the change events and
// the drop-down calendar a user picks a day in.

#include "WaitFor.h"
#include "platform/rtl/ClassRegistry.h"
#include "platform/toolkit/DatePicker.h"
#include "platform/toolkit/Forms.h"
#include "platform/toolkit/ToolkitClasses.h"

#include <QAbstractItemView>
#include <QCalendarWidget>
#include <QCoreApplication>
#include <QDateTimeEdit>
#include <QKeyEvent>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

TDateTime Day(int year, int month, int day)
{
    return QDateToDate(QDate(year, month, day));
}

void Key(QWidget *target, Qt::Key key)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &release);
}

} // namespace

TEST(DateTimePicker, KeepsTheValueInsideItsBoundsAndReportsEachChange)
{
    TForm form(nullptr);
    TDateTimePicker picker(&form);
    int changes = 0;
    picker.OnChange = [&](QObject *) { ++changes; };

    const TDateTime noonOfMay = Day(2026, 5, 10) + 0.5;
    picker.SetDateTime(noonOfMay);
    EXPECT_EQ(picker.Date(), Day(2026, 5, 10));
    EXPECT_DOUBLE_EQ(picker.Time(), 0.5);
    EXPECT_EQ(changes, 1);
    picker.SetDateTime(noonOfMay);
    EXPECT_EQ(changes, 1) << "the same value is no change";

    // The day changes alone, and the time alone.
    picker.SetDate(Day(2026, 5, 12) + 0.9);
    EXPECT_DOUBLE_EQ(picker.DateTime(), Day(2026, 5, 12) + 0.5);
    picker.SetTime(0.25);
    EXPECT_DOUBLE_EQ(picker.DateTime(), Day(2026, 5, 12) + 0.25);

    // A minimum past the value brings the value up to it; a date below it is refused upwards.
    picker.SetMinDate(Day(2026, 6, 1) + 0.7);
    EXPECT_EQ(picker.MinDate(), Day(2026, 6, 1));
    EXPECT_DOUBLE_EQ(picker.DateTime(), Day(2026, 6, 1) + 0.25);
    picker.SetDate(Day(2020, 1, 1));
    EXPECT_EQ(picker.Date(), Day(2026, 6, 1));
    picker.SetMaxDate(Day(2026, 5, 1));
    EXPECT_EQ(picker.MinDate(), Day(2026, 5, 1)) << "crossing bounds move the other along";
    EXPECT_EQ(picker.Date(), Day(2026, 5, 1));
    picker.SetMinDate(0);
    picker.SetMaxDate(0);
    picker.SetDate(Day(2020, 1, 1));
    EXPECT_EQ(picker.Date(), Day(2020, 1, 1));
    EXPECT_EQ(changes, 6);

    RegisterToolkitClasses();
    EXPECT_NE(GetClass(QStringLiteral("TDateTimePicker")), nullptr);
}

TEST(DateTimePicker, EditorShowsTheKindsPartAndAUserEditKeepsTheOther)
{
    TForm form(nullptr);
    TDateTimePicker picker(&form);
    picker.SetDateTime(Day(2026, 3, 4) + 0.75);
    picker.SetMinDate(Day(2026, 3, 1));
    picker.SetParent(&form);
    auto *editor = qobject_cast<QDateTimeEdit *>(picker.Handle());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->date(), QDate(2026, 3, 4));
    EXPECT_EQ(editor->minimumDate(), QDate(2026, 3, 1));
    EXPECT_TRUE(editor->calendarPopup());

    int changes = 0;
    picker.OnChange = [&](QObject *) { ++changes; };
    editor->setDate(QDate(2026, 3, 20)); // as the user would
    EXPECT_DOUBLE_EQ(picker.DateTime(), Day(2026, 3, 20) + 0.75);
    EXPECT_EQ(changes, 1);

    picker.SetKind(dtkTime);
    EXPECT_FALSE(editor->calendarPopup());
    editor->setTime(QTime(6, 0));
    EXPECT_DOUBLE_EQ(picker.DateTime(), Day(2026, 3, 20) + 0.25);
    EXPECT_EQ(changes, 2);
    picker.SetDroppedDown(true);
    EXPECT_FALSE(picker.DroppedDown()) << "a time picker has no calendar";
}

TEST(DateTimePicker, DropDownCalendarPicksADay)
{
    TForm form(nullptr);
    form.SetBounds(0, 0, 300, 120);
    TDateTimePicker picker(&form);
    picker.SetParent(&form);
    picker.SetDate(Day(2026, 7, 14));
    picker.SetMinDate(Day(2026, 7, 10));
    form.Show();
    int changes = 0;
    picker.OnChange = [&](QObject *) { ++changes; };

    picker.SetDroppedDown(true);
    ASSERT_TRUE(WaitFor([&] { return picker.DroppedDown(); }));
    auto *editor = qobject_cast<QDateTimeEdit *>(picker.Handle());
    QCalendarWidget *calendar = editor->calendarWidget();
    EXPECT_EQ(calendar->selectedDate(), QDate(2026, 7, 14));
    EXPECT_EQ(calendar->minimumDate(), QDate(2026, 7, 10));
    // The month and the days are named in Romanian, the week starting on Monday.
    auto *month = calendar->findChild<QToolButton *>(QStringLiteral("qt_calendar_monthbutton"));
    ASSERT_NE(month, nullptr);
    EXPECT_EQ(month->text(), QStringLiteral("iulie"));
    EXPECT_EQ(calendar->firstDayOfWeek(), Qt::Monday);
    EXPECT_EQ(calendar->locale().dayName(1, QLocale::LongFormat), QStringLiteral("luni"));

    // One day on with the keyboard, then Enter picks it and closes the calendar.
    auto *days = calendar->findChild<QAbstractItemView *>();
    ASSERT_NE(days, nullptr);
    Key(days, Qt::Key_Right);
    Key(days, Qt::Key_Return);
    EXPECT_TRUE(WaitFor([&] { return !picker.DroppedDown(); }));
    EXPECT_EQ(picker.Date(), Day(2026, 7, 15));
    EXPECT_GE(changes, 1);

    // Below the minimum the calendar does not go.
    picker.SetDroppedDown(true);
    ASSERT_TRUE(WaitFor([&] { return picker.DroppedDown(); }));
    for (int i = 0; i < 3; ++i)
        Key(days, Qt::Key_Up); // a week back each
    Key(days, Qt::Key_Return);
    EXPECT_TRUE(WaitFor([&] { return !picker.DroppedDown(); }));
    EXPECT_GE(picker.Date(), Day(2026, 7, 10));
}
