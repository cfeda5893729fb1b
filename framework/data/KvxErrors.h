#pragma once
// The application's one exception handler. Every exception that nothing handled where it arose
// ends here (Application->OnException): the raw message goes to the console, the database
// layer's prefixes are stripped, Oracle's numbered errors and the known Oracle and PostgreSQL
// errors become sentences for the user (KvxErrorsText), and the result is shown in the
// framework's error box. The silent abort is never shown.

#include <QString>

#include <exception>
#include <memory>

class Exception;
class QObject;

class TKvxGlobalException
{
public:
    // Shows e; never raises, whatever the message holds. Reads and clears the save flag
    // (KvxDBTables::g_SavingRecord) for every error, so that a failed save does not make a
    // later lock error read as a save's.
    void OnException(QObject *sender, const Exception &e);

private:
    // The message of FExcept stripped and numbered. The exception object itself is left as it
    // came: the handler receives it read-only and is the last to see it.
    QString FormatServerError();
    QString TranslateDBError(const QString &msg) const;

    const Exception *FExcept = nullptr;
    QString FMessage;
};

namespace KvxErrors {

// Whether an error tells of a server that went or cannot be reached (SQLSTATE class 08, 57P01
// to 57P03, the layer's ConnectionLost and NotConnected): the handler shows it as one sentence
// of the framework's, and a caller that would add its own box for the same failure leaves it.
bool ServerUnreachable(const std::exception &error);

// The handler installed by the module's start-up; nil outside it.
extern std::unique_ptr<TKvxGlobalException> GlobalException;

// Start-up: makes the handler and installs it as Application->OnException. Shut-down: takes it
// off the application, then frees it.
void Initialize();
void Finalize();

} // namespace KvxErrors
