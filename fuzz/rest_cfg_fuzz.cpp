// Feeds arbitrary bytes as an instance's settings file to the monitor's reader. A reading is
// either usable (no reason, a port from 1 to 65535) or refused with a reason. The file read and
// written back by the ini layer must give the same reading, and a file written with a usable
// reading's values must give it back. A crash or a sanitizer report is a bug too.

#include "monitor/RestCfg.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/IniFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdlib>

namespace {

struct TFolders
{
    QTemporaryDir Root;
    QString Fuzzed = Make(QStringLiteral("fuzzed"));
    QString Rewritten = Make(QStringLiteral("rewritten"));
    QString Written = Make(QStringLiteral("written"));

    QString Make(const QString &name)
    {
        if (!QDir(Root.path()).mkdir(name))
            std::abort();
        return Root.filePath(name);
    }
};

TFolders &Folders()
{
    static TFolders *folders = new TFolders;
    return *folders;
}

// The same reading, but for the file's name in the reason a value was refused with.
bool Same(const TRestCfg &a, const TRestCfg &b, const QString &aFolder, const QString &bFolder)
{
    QString err = a.Err;
    err.replace(aFolder, bFolder);
    return a.Ok == b.Ok && a.Port == b.Port && a.Https == b.Https && a.Auth == b.Auth &&
           err == b.Err;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace RestInstances;
    TFolders &folders = Folders();
    const QString fileName = SettingsFile(folders.Fuzzed);
    {
        QFile file(fileName);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            file.write(reinterpret_cast<const char *>(data), static_cast<qint64>(size)) !=
                static_cast<qint64>(size))
            std::abort();
    }
    const TRestCfg cfg = ReadRestCfg(folders.Fuzzed);
    if (cfg.Ok != cfg.Err.isEmpty() || (cfg.Ok && (cfg.Port < 1 || cfg.Port > 65535)))
        std::abort();

    const QString rewritten = SettingsFile(folders.Rewritten);
    QFile::remove(rewritten);
    try {
        TMemIniFile ini(fileName);
        ini.Rename(rewritten, false);
        ini.UpdateFile();
    } catch (const Exception &) {
        // A file the ini layer refuses cannot have given a usable reading.
        if (cfg.Ok)
            std::abort();
        return 0;
    }
    if (!Same(ReadRestCfg(folders.Rewritten), cfg, folders.Rewritten, folders.Fuzzed))
        std::abort();

    if (!cfg.Ok)
        return 0;
    const QString written = SettingsFile(folders.Written);
    QFile::remove(written);
    {
        TMemIniFile ini(written);
        const QString section = QStringLiteral("Configurari");
        ini.WriteInteger(section, QStringLiteral("Port"), cfg.Port);
        ini.WriteInteger(section, QStringLiteral("Protocol"), cfg.Https ? 1 : 0);
        ini.WriteString(section, QStringLiteral("Autentificare"),
                        cfg.Auth ? QStringLiteral("D") : QStringLiteral("N"));
        ini.UpdateFile();
    }
    if (!Same(ReadRestCfg(folders.Written), cfg, folders.Written, folders.Fuzzed))
        std::abort();
    return 0;
}
