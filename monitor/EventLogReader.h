#pragma once
// The event-log view's reader: builds the script that lists a service's newest Application log
// entries, runs PowerShell hidden with its output captured through a pipe and a time limit, and
// loads the text for the window on a thread of its own. A result that no longer belongs to what
// the window shows (another instance, the view switched off, the window gone) is dropped.

#include <QObject>
#include <QString>

namespace EventLogReader {

constexpr int kEventCount = 200;
constexpr quint32 kLoadLimitMs = 15000;

// The script's lines joined by CR LF. Every kind of single quote in the source is doubled, since
// the script language ends a quoted string at any of them.
QString BuildEventLogScript(const QString &source, int count);

// Runs the command line with its standard output captured and collects the output (decoded as
// UTF-8) until the program ends. After `limitMs` the program is terminated and the result is
// false with "Timeout la citirea evenimentelor"; the deadline is checked on every pass, so a
// program that writes without pause is stopped as well.
bool RunCapture(const QString &commandLine, quint32 limitMs, QString &output, QString &error);

// Runs the script for the source through PowerShell; an empty source fails at once.
bool ReadServiceEvents(const QString &source, int count, quint32 limitMs, QString &output,
                       QString &error);

// What a load needs of the window that shows the events.
class IEventsView
{
public:
    virtual QString CurrentServiceName() = 0;
    virtual bool EventsShown() = 0;
    // Replaces the text of the event-log view.
    virtual void ShowEventsText(const QString &text) = 0;

protected:
    ~IEventsView() = default;
};

// Shows the loading notice and starts a self-freeing thread that reads the current service's
// events; its result is handed to the main thread and shown only when the view is still shown
// for the same service (letter case ignored). `view` must be a QObject that implements
// IEventsView: it is held through a guarded pointer, so a window destroyed meanwhile is never
// touched. Main thread only.
void LoadEventsAsync(QObject *view);

// Loads whose thread has not ended yet (its result is shown before it ends).
int LoadsPending();

} // namespace EventLogReader
