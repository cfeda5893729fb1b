// XDG associations: the program word of Exec values, and which list and which group wins when
// several name an application for a MIME type.

#include "platform/system/MimeApps.h"
#include "platform/system/ProcessSnapshot.h"
#include "platform/system/SysErrors.h"
#include "support/PrivateXdgFolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <optional>
#include <unistd.h>

namespace {

// Each row pairs an Exec value with the program word expected from it. Leading blanks are skipped,
// a blank or a tab ends a bare word, and quotes keep blanks inside the word. An opening quote
// without its partner gives an empty word, not the rest of the line.
TEST(MimeApps, ProgramWordOfExec)
{
    const struct
    {
        const char *Exec;
        const char *Program;
    } rows[] = {
        {"firefox %u", "firefox"},
        {"  /usr/bin/evince --page 1 %f", "/usr/bin/evince"},
        {"\"/opt/my app/run\" %F", "/opt/my app/run"},
        {"\"/opt/a \\\"b\\\"/run\"", "/opt/a \"b\"/run"},
        {"\"/opt/unterminated %f", ""},
        {"prog\targ", "prog"},
        {"", ""},
    };
    // The Exec text is streamed into the message because the rows have no names of their own.
    for (const auto &row : rows)
        EXPECT_EQ(Sys::ExecProgram(QString::fromUtf8(row.Exec)), QString::fromUtf8(row.Program))
            << row.Exec;

    Sys::TDesktopEntry entry;
    // Exec=other belongs to the action group and must be passed over. Blanks around the equals
    // sign are dropped, and \s in the file becomes a space.
    ASSERT_TRUE(Sys::ParseDesktopEntry("# c\n[Desktop Action x]\nExec=other\n[Desktop Entry]\n"
                                       "Exec = /opt/my\\sapp/run %f\nType=Application\n",
                                       entry));
    EXPECT_EQ(entry.Exec, u"/opt/my app/run %f");
    EXPECT_EQ(entry.Type, u"Application");
    // A key before any group header belongs to no entry, so the parse fails.
    EXPECT_FALSE(Sys::ParseDesktopEntry("Exec=/bin/sh\n", entry));
    // A quote inside a quoted program is written with a doubled backslash in the file.
    ASSERT_TRUE(Sys::ParseDesktopEntry("[Desktop Entry]\nExec=\"/x/a \\\\\"b\\\\\"\" %f\n", entry));
    // Two layers of escapes come off in turn: the file holds \\" , the parser turns that into \" ,
    // and ExecProgram leaves a plain quote.
    EXPECT_EQ(Sys::ExecProgram(entry.Exec), u"/x/a \"b\"");
}

class MimeAppsFolders : public testing::Test
{
protected:
    void SetUp() override
    {
        Xdg.emplace(Root.path(), false, "KXDESK");
        // The first letter of the id names the program, so a.desktop gets Exec=/bin/a and a result
        // can be traced to its entry.
        for (const char *id : {"a.desktop", "b.desktop", "c.desktop"})
            Write(QStringLiteral("share/applications/") + QLatin1String(id),
                  QByteArray("[Desktop Entry]\nExec=/bin/") + id[0] + "\n");
        // This entry lies one folder deeper, so its id is vendor-d.desktop: the subfolder joins
        // the name with a dash.
        Write(QStringLiteral("data/applications/vendor/d.desktop"),
              "[Desktop Entry]\nExec=/bin/d\n");
    }
    QString Path(const QString &name) const { return Root.filePath(name); }
    // Replaces the whole file, so a second Write to the same list drops its earlier groups. The
    // file is closed on return, before the next lookup reads it.
    void Write(const QString &name, const QByteArray &text)
    {
        QDir().mkpath(QFileInfo(Path(name)).path());
        QFile file(Path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }

    QTemporaryDir Root;
    std::optional<PrivateXdgFolders> Xdg;
};

// The lists pile up from step to step: each Write adds or replaces one layer over those already
// there, so the steps cannot be reordered.
TEST_F(MimeAppsFolders, PrecedenceOfListsAndGroups)
{
    const QString type = QStringLiteral("application/x-kx");
    // The entries are installed, but no list ties them to the type yet.
    EXPECT_EQ(Sys::DefaultApplicationFor(type), u"");

    // An added association counts only while no list names a default.
    Write(QStringLiteral("share/applications/mimeapps.list"),
          "[Added Associations]\napplication/x-kx=c.desktop;\n");
    EXPECT_EQ(Sys::DefaultApplicationFor(type), u"c.desktop");
    Write(QStringLiteral("etc/mimeapps.list"),
          "[Removed Associations]\napplication/x-kx=c.desktop;\n");
    // The removal in etc cancels the association added in share, although they are different
    // files.
    EXPECT_EQ(Sys::DefaultApplicationFor(type), u"");

    // A default that is not installed is passed over for the next one.
    Write(QStringLiteral("etc/mimeapps.list"),
          "[Default Applications]\napplication/x-kx=missing.desktop;b.desktop\n");
    EXPECT_EQ(Sys::DefaultApplicationFor(type), u"b.desktop");
    EXPECT_EQ(Sys::DefaultProgramFor(type), u"/bin/b");

    // The user's list beats the system's, and the desktop's own list beats the common one.
    Write(QStringLiteral("config/mimeapps.list"),
          "[Default Applications]\napplication/x-kx=a.desktop\n");
    EXPECT_EQ(Sys::DefaultApplicationFor(type), u"a.desktop");
    Write(QStringLiteral("config/kxdesk-mimeapps.list"),
          "[Default Applications]\napplication/x-kx=vendor-d.desktop\n");
    EXPECT_EQ(Sys::DefaultApplicationFor(type), u"vendor-d.desktop");
    EXPECT_EQ(Sys::DesktopEntryPath(QStringLiteral("vendor-d.desktop")),
              Path("data/applications/vendor/d.desktop"));
    EXPECT_EQ(Sys::DefaultProgramFor(type), u"/bin/d");
    // An id is a name and not a path: one with parent steps finds nothing.
    EXPECT_EQ(Sys::DesktopEntryPath(QStringLiteral("../share/applications/a.desktop")), u"");
}

TEST(ProcessSnapshot, OurselvesAndMissingPrograms)
{
    bool found = false;
    for (const Sys::TProcessEntry &process : Sys::ProcessSnapshot())
        if (process.Pid == ::getpid()) {
            found = true;
            // Both names are those of the test executable, so renaming that target breaks these
            // lines.
            EXPECT_EQ(process.ExeName, QStringLiteral("system_tests"));
            EXPECT_EQ(process.CommandName, QStringLiteral("system_tests"));
        }
    EXPECT_TRUE(found);

    EXPECT_EQ(Sys::StartDetached(QStringLiteral("/nonexistent/program"), {}), -1);
    EXPECT_EQ(Sys::GetLastError(), 2u);
    // A bare name, without a slash, fails with the same -1 as an absolute path.
    EXPECT_EQ(Sys::StartDetached(QStringLiteral("kx-no-such-program"), {}), -1);
}

} // namespace
