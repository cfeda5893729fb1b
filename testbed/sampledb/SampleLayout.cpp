/*
 * Turns the forms on screen into tab-separated text and keeps a file equal to it. Start creates a
 * keeper whose timer calls Describe on each tick; Describe walks the screen's forms, and
 * DescribeChildren descends through their controls, handing property grids to DescribeProperties.
 * All of them append to one string, which the keeper compares with the text it last wrote to
 * decide whether to write.
 */
#include "testbed/sampledb/SampleLayout.h"

#include "platform/rtl/Files.h"
#include "platform/toolkit/Forms.h"
#include "platform/toolkit/PropertyGrid.h"
#include "platform/toolkit/Screen.h"

#include <QCoreApplication>
#include <QTimer>

#include <cstdio>

namespace {

// A caption on one line of the file: the separators it could hold are written as escapes.
QString OneLine(QString text)
{
    // The backslash must go first: done after the tab, it would double the backslash that the
    // tab's own escape had just brought in.
    text.replace(u'\\', QStringLiteral("\\\\"));
    text.replace(u'\t', QStringLiteral("\\t"));
    text.replace(u'\r', QStringLiteral("\\r"));
    text.replace(u'\n', QStringLiteral("\\n"));
    return text;
}

QString RectFields(const QPoint &topLeft, int width, int height)
{
    return QStringLiteral("%1\t%2\t%3\t%4")
        .arg(topLeft.x())
        .arg(topLeft.y())
        .arg(width)
        .arg(height);
}

// The rows of a property grid in sight: where each one's value cell stands, and its value.
void DescribeProperties(const TPropertyGrid *grid, QString &out)
{
    const QPoint origin = Screen->ClientOriginOf(grid);
    for (int row = grid->TopRow(); row < grid->RowCount(); ++row) {
        const TPropertyItem *item = grid->ItemOfRow(row);
        const QRect cell = grid->CellRect(1, row);
        // A row cut off at the bottom is left out too. QRect's bottom is inclusive: with a client
        // height of 100, a 20-pixel cell at 80 ends at 99 and stays, while one at 81 ends at 100
        // and is skipped.
        if (!item || cell.isEmpty() || cell.bottom() >= grid->ClientHeight())
            continue;
        // One arg call fills these markers in a single pass; with chained calls, a "%3" inside a
        // caption would be taken for a marker.
        out += QStringLiteral("P\t%1\t%2\t%3\t%4\n")
                   .arg(grid->Name(), OneLine(item->Caption()),
                        RectFields(origin + cell.topLeft(), cell.width(), cell.height()),
                        OneLine(item->AsString()));
    }
}

// Appends depth first, so a container's line comes before those of its children. A control that is
// not showing drops out with its whole subtree.
void DescribeChildren(const TWinControl *parent, QString &out)
{
    const QPoint origin = Screen->ClientOriginOf(parent);
    for (int i = 0; i < parent->ControlCount(); ++i) {
        const TControl *control = parent->Controls(i);
        if (!control || !control->Showing())
            continue;
        // A form inside another (a child window) has a block of its own.
        if (qobject_cast<const TCustomForm *>(control))
            continue;
        // An unnamed control gets no line, but its children are still visited below; their parent
        // field is then empty.
        if (!control->Name().isEmpty())
            out += QStringLiteral("C\t%1\t%2\t%3\t%4\t%5\n")
                       .arg(QString::fromLatin1(control->metaObject()->className()),
                            control->Name(), parent->Name(),
                            RectFields(origin + QPoint(control->Left(), control->Top()),
                                       control->Width(), control->Height()),
                            OneLine(control->Caption()));
        if (const auto *grid = qobject_cast<const TPropertyGrid *>(control))
            DescribeProperties(grid, out);
        if (const auto *container = qobject_cast<const TWinControl *>(control))
            DescribeChildren(container, out);
    }
}

// Writes the layout when it changed since the last write; a failed write is told once per
// failure and tried again at the next tick.
class TLayoutKeeper : public QObject
{
public:
    TLayoutKeeper(const QString &fileName, QObject *parent)
        : QObject(parent)
        , FFileName(fileName)
    {
        auto *timer = new QTimer(this);
        timer->setInterval(100);
        connect(timer, &QTimer::timeout, this, [this] { Tick(); });
        timer->start();
    }

private:
    void Tick()
    {
        const QString layout = SampleLayout::Describe();
        // FWritten starts empty, so no file is written until a first form shows.
        if (layout == FWritten)
            return;
        try {
            AtomicWriteFile(FFileName, layout.toUtf8());
            // Set only after the write succeeded: a throw leaves the old text here, so the next
            // comparison still differs and the write is repeated.
            FWritten = layout;
            FFailed = false;
        } catch (const std::exception &e) {
            if (!FFailed)
                std::fprintf(stderr, "KX_SAMPLE_LAYOUT: %s\n", e.what());
            FFailed = true;
        }
    }

    QString FFileName;
    QString FWritten;
    bool FFailed = false;
};

} // namespace

namespace SampleLayout {

QString Describe()
{
    QString out;
    for (int i = 0; i < Screen->FormCount(); ++i) {
        const TCustomForm *form = Screen->Forms(i);
        if (!form || !form->Showing())
            continue;
        out += QStringLiteral("F\t%1\t%2\t%3\t%4\n")
                   .arg(QString::fromLatin1(form->metaObject()->className()), form->Name(),
                        RectFields(Screen->ClientOriginOf(form), form->ClientWidth(),
                                   form->ClientHeight()),
                        OneLine(form->Caption()));
        DescribeChildren(form, out);
    }
    return out;
}

void Start()
{
    const QString fileName = qEnvironmentVariable("KX_SAMPLE_LAYOUT");
    // The application object owns the keeper, so it must exist before this call.
    if (!fileName.isEmpty())
        new TLayoutKeeper(fileName, QCoreApplication::instance());
}

} // namespace SampleLayout
