#pragma once
// TKvxDebugger: the function-trace interface of the data modules and data views. They report
// the start, steps and end of their main functions here, and attach and detach their objects;
// no tracer stands behind it, so every operation does nothing, and callers keep their calls
// for one to be put in.

#include <QString>
#include <QStringList>

#include <functional>

class Exception;
class QObject;

class TKvxDebugger
{
public:
    using TExceptionHandler = std::function<void(QObject *sender, const Exception &e)>;

    TKvxDebugger() = delete;

    static void Attach(QObject *instance, bool useOwner) { (void)instance, (void)useOwner; }
    static void Detach(QObject *instance) { (void)instance; }
    static TKvxDebugger *GetDebugger() { return nullptr; }
    static void LogFunctionStart(QObject *instance, const QString &fctName,
                                 const QStringList &logProperties)
    {
        (void)instance, (void)fctName, (void)logProperties;
    }
    static void LogFunctionStep(QObject *instance, const QString &extraInfo)
    {
        (void)instance, (void)extraInfo;
    }
    static void LogFunctionEnd(QObject *instance) { (void)instance; }
    static void LogString(const QString &s) { (void)s; }
    // An application exception handler's signature.
    static void MyEx(QObject *sender, const Exception &e) { (void)sender, (void)e; }
    static TExceptionHandler GetEx() { return {}; }
    static void SetLogToFile(bool value) { (void)value; }
    static void SetLogFileName(const QString &value) { (void)value; }
};
