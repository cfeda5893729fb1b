#include "platform/system/Services.h"

#include "platform/system/CommandLine.h"
#include "platform/system/HandleTable.h"
#include "platform/system/PlatformRoot.h"
#include "platform/system/ProcessSpawn.h"
#include "platform/system/Registry.h"
#include "platform/system/RegistryStore.h"
#include "platform/system/SystemDatabase.h"

#include <QFile>
#include <QFileInfo>

#include "platform/system/Pidfd.h"
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <sys/wait.h>
#include <unistd.h>

namespace Sys {

namespace {

constexpr qsizetype kMaxServiceName = 256;
constexpr unsigned SERVICE_WIN32_OWN_PROCESS = 0x10;
constexpr unsigned SERVICE_DEMAND_START = 3;

class TServiceHandleObject : public THandleObject
{
public:
    explicit TServiceHandleObject(unsigned access)
        : Access(access)
    {}
    const unsigned Access;
};

class TManagerObject : public TServiceHandleObject
{
public:
    using TServiceHandleObject::TServiceHandleObject;
};

class TServiceObject : public TServiceHandleObject
{
public:
    TServiceObject(QString name, unsigned access)
        : TServiceHandleObject(access)
        , Name(std::move(name))
    {}
    const QString Name;
};

struct TServiceRow
{
    QString Name;
    quint32 State = SERVICE_STOPPED;
    std::int64_t Pid = 0;
    std::int64_t StartTime = 0;
    bool DeletePending = false;
};

template<class T>
std::shared_ptr<T> WithAccess(SC_HANDLE handle, unsigned needed)
{
    auto object = LookupHandle<T>(handle);
    if (object && (object->Access & needed) != needed) {
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    return object;
}

bool IsValidServiceName(const QString &name)
{
    return !name.isEmpty() && name.size() <= kMaxServiceName && !name.contains(QLatin1Char('/')) &&
           !name.contains(QLatin1Char('\\'));
}

bool RemoveService(TSystemDb &db, const QString &name)
{
    TSqlStatement remove(db, "DELETE FROM services WHERE name = ?1");
    return remove.Bind(1, name).Exec() && DeleteKeyTree(db, ServiceKeyPath(name));
}

bool StoreState(TSystemDb &db, const TServiceRow &row)
{
    TSqlStatement update(db, "UPDATE services SET state = ?2, pid = ?3, start_time = ?4, "
                             "delete_pending = ?5 WHERE name = ?1");
    return update.Bind(1, row.Name)
        .Bind(2, std::int64_t(row.State))
        .Bind(3, row.Pid)
        .Bind(4, row.StartTime)
        .Bind(5, std::int64_t(row.DeletePending))
        .Exec();
}

// Reads the service's row as recorded. False with 1060 when it does not exist.
bool ReadService(TSystemDb &db, const QString &name, TServiceRow &row)
{
    TSqlStatement query(db, "SELECT name, state, pid, start_time, delete_pending "
                            "FROM services WHERE name = ?1");
    if (!query.Bind(1, name).Next())
        return Fail(query.Failed() ? ERROR_DATABASE_FAILURE : ERROR_SERVICE_DOES_NOT_EXIST);
    row.Name = query.Text(0);
    row.State = quint32(query.Int(1));
    row.Pid = query.Int(2);
    row.StartTime = query.Int(3);
    row.DeletePending = query.Int(4) != 0;
    return true;
}

// Brings the row's state up to date with its process: a service whose process is gone (ended,
// killed, crashed, or its id now taken by another process) is stopped, and a stopped service
// marked for deletion is deleted (false with 1060). In a read transaction a change asks for a
// write transaction instead (see TSystemDb::NeedWrite).
bool RefreshService(TSystemDb &db, TServiceRow &row)
{
    if (row.State == SERVICE_STOPPED || IsSameProcess(pid_t(row.Pid), std::uint64_t(row.StartTime)))
        return true;
    if (!db.Writing()) {
        db.NeedWrite();
        return false;
    }
    row.State = SERVICE_STOPPED;
    row.Pid = 0;
    row.StartTime = 0;
    if (row.DeletePending) {
        RemoveService(db, row.Name);
        return Fail(ERROR_SERVICE_DOES_NOT_EXIST);
    }
    return StoreState(db, row);
}

// Reads the service with its state up to date. False with 1060 when it does not exist.
bool LoadService(TSystemDb &db, const QString &name, TServiceRow &row)
{
    return ReadService(db, name, row) && RefreshService(db, row);
}

// Runs `work` in one transaction of the mode: a read transaction whose work finds that the
// state must change is dropped and the work done again in a write transaction. The transaction
// is committed even when the work refuses, since bringing the state up to date may have changed
// it; the work's error is what the caller reads.
bool InTransaction(TSystemDb::TMode mode, const std::function<bool(TSystemDb &)> &work)
{
    for (;;) {
        TSystemDb db(mode);
        if (!db.Ok())
            return false;
        const bool ok = work(db);
        if (db.WriteNeeded()) {
            mode = TSystemDb::TMode::Write;
            continue;
        }
        const unsigned error = GetLastError();
        if (!db.Commit())
            return false;
        SetLastError(error);
        return ok;
    }
}

void FillStatus(const TServiceRow &row, TServiceStatus &status)
{
    status.CurrentState = row.State;
    status.ProcessId = row.State == SERVICE_STOPPED ? 0 : quint32(row.Pid);
    status.ControlsAccepted = row.State == SERVICE_RUNNING ? SERVICE_ACCEPT_STOP : 0;
}

// Runs `action` on the up-to-date row of the handle's service inside one transaction; actions
// that change the service need a write transaction from the start.
bool WithService(SC_HANDLE handle, unsigned needed, TSystemDb::TMode mode,
                 const std::function<bool(TSystemDb &, TServiceRow &)> &action)
{
    const auto service = WithAccess<TServiceObject>(handle, needed);
    if (!service)
        return false;
    return InTransaction(mode, [&](TSystemDb &db) {
        TServiceRow row;
        return LoadService(db, service->Name, row) && action(db, row);
    });
}

bool SignalProcess(const TServiceRow &row, int signal)
{
    // The pidfd pins the process; checking its start time after opening it proves it is ours.
    const int pidfd = OpenPidfd(pid_t(row.Pid));
    if (pidfd < 0)
        return Fail(ERROR_SERVICE_NOT_ACTIVE);
    const bool same = IsSameProcess(pid_t(row.Pid), std::uint64_t(row.StartTime));
    const bool sent = same && SignalPidfd(pidfd, signal) == 0;
    ::close(pidfd);
    return sent || Fail(ERROR_SERVICE_NOT_ACTIVE);
}

int OpenServiceLog(const QString &serviceName)
{
    if (!EnsurePlatformFolder(QStringLiteral("logs")))
        return -1;
    const QByteArray path = QFile::encodeName(ServiceLogFile(serviceName));
    return ::open(path.constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
}

QString ExitRecordFile(const QString &serviceName)
{
    return PlatformRoot() + QStringLiteral("/logs/") + serviceName + QStringLiteral(".exit");
}

class TFdCloser
{
public:
    explicit TFdCloser(int fd)
        : Fd(fd)
    {}
    ~TFdCloser()
    {
        if (Fd >= 0)
            ::close(Fd);
    }
    const int Fd;
};

// Marks the service as starting with the new process, unless someone else started it first.
bool ClaimStart(const QString &name, pid_t pid)
{
    TSystemDb db;
    if (!db.Ok())
        return false;
    TServiceRow row;
    if (!LoadService(db, name, row))
        return false;
    if (row.DeletePending)
        return Fail(ERROR_SERVICE_MARKED_FOR_DELETE);
    if (row.State != SERVICE_STOPPED)
        return Fail(ERROR_SERVICE_ALREADY_RUNNING);
    row.State = SERVICE_START_PENDING;
    row.Pid = pid;
    row.StartTime = std::int64_t(ProcessStartTime(pid));
    return StoreState(db, row) && db.Commit();
}

// A start whose program could not be run leaves the service stopped at once.
void UndoStart(const QString &name, pid_t pid)
{
    TSystemDb db;
    TSqlStatement update(db, "UPDATE services SET state = 1, pid = 0, start_time = 0 "
                             "WHERE name = ?1 AND pid = ?2");
    if (db.Ok() && update.Bind(1, name).Bind(2, std::int64_t(pid)).Exec())
        db.Commit();
}

} // namespace

SC_HANDLE OpenSCManager(const QString &machineName, unsigned access)
{
    if (!machineName.isEmpty()) {
        Fail(RPC_S_SERVER_UNAVAILABLE);
        return 0;
    }
    // Only checks that the database can be used; a read transaction that reads nothing does
    // not touch the file.
    TSystemDb db(TSystemDb::TMode::Read);
    if (!db.Ok() || !db.Commit())
        return 0;
    return RegisterHandle(std::make_shared<TManagerObject>(access));
}

SC_HANDLE OpenService(SC_HANDLE manager, const QString &serviceName, unsigned access)
{
    if (!WithAccess<TManagerObject>(manager, SC_MANAGER_CONNECT))
        return 0;
    if (!IsValidServiceName(serviceName)) {
        Fail(ERROR_INVALID_NAME);
        return 0;
    }
    QString name;
    const bool found = InTransaction(TSystemDb::TMode::Read, [&](TSystemDb &db) {
        TServiceRow row;
        if (!ReadService(db, serviceName, row))
            return false;
        // Only a service marked for deletion may turn out to be gone by now; the state of any
        // other is brought up to date by the calls that read it.
        if (row.DeletePending && !RefreshService(db, row))
            return false;
        name = row.Name;
        return true;
    });
    if (!found)
        return 0;
    return RegisterHandle(std::make_shared<TServiceObject>(name, access));
}

SC_HANDLE CreateService(SC_HANDLE manager, const QString &serviceName, const QString &displayName,
                        unsigned access, const QString &imagePath)
{
    if (!WithAccess<TManagerObject>(manager, SC_MANAGER_CREATE_SERVICE))
        return 0;
    if (!IsValidServiceName(serviceName)) {
        Fail(ERROR_INVALID_NAME);
        return 0;
    }
    if (imagePath.trimmed().isEmpty()) {
        Fail(ERROR_INVALID_PARAMETER);
        return 0;
    }
    TSystemDb db;
    if (!db.Ok())
        return 0;
    TServiceRow existing;
    if (LoadService(db, serviceName, existing)) {
        Fail(existing.DeletePending ? ERROR_SERVICE_MARKED_FOR_DELETE : ERROR_SERVICE_EXISTS);
        return 0;
    }
    if (GetLastError() != ERROR_SERVICE_DOES_NOT_EXIST)
        return 0;
    const QString display = displayName.isEmpty() ? serviceName : displayName;
    const QString key = ServiceKeyPath(serviceName);
    TSqlStatement insert(db, "INSERT INTO services(name, display_name, state) VALUES(?1, ?2, 1)");
    // A key left over from an earlier service of this name is started afresh.
    const bool stored =
        insert.Bind(1, serviceName).Bind(2, display).Exec() && DeleteKeyTree(db, key) &&
        CreateKeyPath(db, key) &&
        StoreValue(db, key, QStringLiteral("ImagePath"), REG_EXPAND_SZ, imagePath) &&
        StoreValue(db, key, QStringLiteral("DisplayName"), REG_SZ, display) &&
        StoreValue(db, key, QStringLiteral("Type"), REG_DWORD,
                   QString::number(SERVICE_WIN32_OWN_PROCESS)) &&
        StoreValue(db, key, QStringLiteral("Start"), REG_DWORD,
                   QString::number(SERVICE_DEMAND_START));
    if (!stored || !db.Commit())
        return 0;
    return RegisterHandle(std::make_shared<TServiceObject>(serviceName, access));
}

bool DeleteService(SC_HANDLE service)
{
    return WithService(service, SERVICE_DELETE, TSystemDb::TMode::Write,
                       [](TSystemDb &db, TServiceRow &row) {
                           if (row.DeletePending)
                               return Fail(ERROR_SERVICE_MARKED_FOR_DELETE);
                           if (row.State == SERVICE_STOPPED)
                               return RemoveService(db, row.Name);
                           row.DeletePending = true;
                           return StoreState(db, row);
                       });
}

bool CloseServiceHandle(SC_HANDLE handle)
{
    return CloseHandleOf<TServiceHandleObject>(handle);
}

bool QueryServiceStatusEx(SC_HANDLE service, TServiceStatus &status)
{
    return WithService(service, SERVICE_QUERY_STATUS, TSystemDb::TMode::Read,
                       [&](TSystemDb &, TServiceRow &row) {
                           FillStatus(row, status);
                           return true;
                       });
}

bool EnumServicesStatusEx(SC_HANDLE manager, std::vector<TEnumServiceStatus> &services)
{
    if (!WithAccess<TManagerObject>(manager, SC_MANAGER_ENUMERATE_SERVICE))
        return false;
    return InTransaction(TSystemDb::TMode::Read, [&](TSystemDb &db) {
        services.clear();
        std::vector<std::pair<TServiceRow, QString>> rows;
        {
            TSqlStatement query(db, "SELECT name, state, pid, start_time, delete_pending, "
                                    "display_name FROM services ORDER BY name");
            while (query.Next()) {
                TServiceRow row;
                row.Name = query.Text(0);
                row.State = quint32(query.Int(1));
                row.Pid = query.Int(2);
                row.StartTime = query.Int(3);
                row.DeletePending = query.Int(4) != 0;
                rows.emplace_back(row, query.Text(5));
            }
            if (query.Failed())
                return Fail(ERROR_DATABASE_FAILURE);
        }
        for (auto &[row, displayName] : rows) {
            if (!RefreshService(db, row)) {
                // A read that finds a change to make is done again as a write; a service
                // marked for deletion whose process is gone is gone itself.
                if (db.WriteNeeded())
                    return false;
                continue;
            }
            TEnumServiceStatus entry{row.Name, displayName, {}};
            FillStatus(row, entry.Status);
            services.push_back(std::move(entry));
        }
        return true;
    });
}

bool StartService(SC_HANDLE service)
{
    QString name;
    QString imagePath;
    const bool startable = WithService(
        service, SERVICE_START, TSystemDb::TMode::Read, [&](TSystemDb &db, TServiceRow &row) {
            if (row.DeletePending)
                return Fail(ERROR_SERVICE_MARKED_FOR_DELETE);
            if (row.State != SERVICE_STOPPED)
                return Fail(ERROR_SERVICE_ALREADY_RUNNING);
            unsigned type = 0;
            name = row.Name;
            return FetchValue(db, ServiceKeyPath(row.Name), QStringLiteral("ImagePath"), type,
                              imagePath);
        });
    if (!startable)
        return false;

    const QStringList args = CommandLineToArgs(imagePath);
    const QString program = FindProgram(args.value(0));
    if (program.isEmpty())
        return false;
    const TFdCloser log(OpenServiceLog(name));
    const TFdCloser nullIn(OpenNullDevice(O_RDONLY));
    if (log.Fd < 0 || nullIn.Fd < 0)
        return FailWithErrno(errno);

    TSpawnRequest request;
    request.Program = program;
    request.Arguments = args.mid(1);
    request.Folder = QFileInfo(program).absolutePath();
    request.StdIn = nullIn.Fd;
    request.StdOut = log.Fd;
    request.StdErr = log.Fd;
    request.Detached = true;
    request.PlatformRoot = PlatformRoot();
    // The record of an earlier run must never pass for this one's.
    request.ExitRecordFile = ExitRecordFile(name);
    QFile::remove(request.ExitRecordFile);
    // The process waits before running the program until its id is recorded, so that its
    // report of running always finds it.
    pid_t claimed = -1;
    const pid_t pid = SpawnProcess(request, [&](pid_t newPid) {
        const bool claimedNow = ClaimStart(name, newPid);
        if (claimedNow)
            claimed = newPid;
        return claimedNow;
    });
    if (pid < 0 && claimed > 0) {
        const unsigned error = GetLastError();
        UndoStart(name, claimed);
        SetLastError(error);
    }
    return pid > 0;
}

bool ControlService(SC_HANDLE service, unsigned control, TServiceStatus &status)
{
    if (control != SERVICE_CONTROL_STOP)
        return Fail(ERROR_INVALID_PARAMETER);
    return WithService(service, SERVICE_STOP, TSystemDb::TMode::Write,
                       [&](TSystemDb &db, TServiceRow &row) {
                           FillStatus(row, status);
                           if (row.State == SERVICE_STOPPED)
                               return Fail(ERROR_SERVICE_NOT_ACTIVE);
                           if (row.State != SERVICE_RUNNING)
                               return Fail(ERROR_SERVICE_CANNOT_ACCEPT_CTRL);
                           if (!SignalProcess(row, SIGTERM))
                               return false;
                           row.State = SERVICE_STOP_PENDING;
                           FillStatus(row, status);
                           return StoreState(db, row);
                       });
}

bool QueryServiceExit(SC_HANDLE service, TServiceExit &exit)
{
    const auto object = WithAccess<TServiceObject>(service, SERVICE_QUERY_STATUS);
    if (!object)
        return false;
    QFile record(ExitRecordFile(object->Name));
    if (!record.open(QIODevice::ReadOnly))
        return Fail(ERROR_SERVICE_NOT_ACTIVE);
    const QList<QByteArray> fields = record.readAll().simplified().split(' ');
    bool pidOk = false;
    bool statusOk = false;
    const quint32 pid = fields.value(0).toUInt(&pidOk);
    const int status = fields.value(1).toInt(&statusOk);
    if (fields.size() != 2 || !pidOk || !statusOk)
        return Fail(ERROR_FILE_CORRUPT);
    exit.ProcessId = pid;
    exit.Signaled = WIFSIGNALED(status);
    exit.Code = exit.Signaled ? WTERMSIG(status) : WEXITSTATUS(status);
    return true;
}

QString ServiceLogFile(const QString &serviceName)
{
    return PlatformRoot() + QStringLiteral("/logs/") + serviceName + QStringLiteral(".log");
}

bool ReportServiceRunning()
{
    const pid_t self = ::getpid();
    TSystemDb db;
    if (!db.Ok())
        return false;
    TSqlStatement update(db, "UPDATE services SET state = 4 "
                             "WHERE pid = ?1 AND start_time = ?2 AND state = 2");
    if (!update.Bind(1, std::int64_t(self)).Bind(2, std::int64_t(ProcessStartTime(self))).Exec())
        return false;
    if (db.Changes() == 0)
        return Fail(ERROR_FAILED_SERVICE_CONTROLLER_CONNECT);
    return db.Commit();
}

} // namespace Sys
