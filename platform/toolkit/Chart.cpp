/*
 * Holds a line chart in an unseen scene and draws it at whatever size is asked for. Screen
 * painting, image making and file export all end in Draw, which lays the one shared chart out anew
 * before rendering, so no caller depends on the layout an earlier one left. Adding or clearing
 * series rebuilds or drops the axes and asks for a repaint. Export gathers the bytes in memory
 * first and only then writes the file.
 */
#include "platform/toolkit/Chart.h"

#include "platform/rtl/Files.h"
#include "platform/toolkit/Canvas.h"
#include "platform/toolkit/Graphics.h"

#include <QBuffer>
#include <QChart>
#include <QGraphicsLayout>
#include <QGraphicsScene>
#include <QLineSeries>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSvgGenerator>

struct TChart::TState
{
    // The chart lives in a scene of its own that no view shows: the control paints it, and a
    // page or a file lays it out at their own size without touching what is on the screen.
    QGraphicsScene Scene;
    // Belongs to Scene once added to it, so the scene's destruction deletes it.
    QChart *Chart = nullptr;
    // In the order added, which gives the indexes AddLineSeries answers. The chart owns the
    // series; these pointers must be dropped whenever the chart deletes them.
    std::vector<QLineSeries *> Series;
};

TChart::TChart(TComponent *owner)
    : TCustomControl(owner)
    , F(std::make_unique<TState>())
{
    F->Chart = new QChart;
    F->Chart->setAnimationOptions(QChart::NoAnimation);
    F->Chart->setBackgroundRoundness(0);
    F->Scene.addItem(F->Chart);
    SetWidth(300);
    SetHeight(200);
}

TChart::~TChart() = default;

QString TChart::Title() const
{
    return F->Chart->title();
}

void TChart::SetTitle(const QString &value)
{
    F->Chart->setTitle(value);
    Invalidate();
}

int TChart::AddLineSeries(const QString &name, const std::vector<QPointF> &points, TColor color)
{
    auto *series = new QLineSeries;
    series->setName(name);
    for (const QPointF &point : points)
        series->append(point);
    QPen pen(ColorToQColor(color));
    pen.setWidth(2);
    series->setPen(pen);
    // The series must be in the chart before createDefaultAxes, which takes the ranges from the
    // series it finds there.
    F->Chart->addSeries(series);
    F->Series.push_back(series);
    // The axes span every series' values: made anew for each series added.
    for (QAbstractAxis *axis : F->Chart->axes())
        F->Chart->removeAxis(axis);
    F->Chart->createDefaultAxes();
    Invalidate();
    return static_cast<int>(F->Series.size()) - 1;
}

int TChart::SeriesCount() const
{
    return static_cast<int>(F->Series.size());
}

void TChart::ClearSeries()
{
    // This deletes the series, so the list beside it is emptied at once and DataText never walks
    // dead pointers.
    F->Chart->removeAllSeries();
    F->Series.clear();
    for (QAbstractAxis *axis : F->Chart->axes())
        F->Chart->removeAxis(axis);
    Invalidate();
}

// Const for the caller, yet it resizes the chart behind F. A target of 2000 by 1000 with a layout
// of 400 by 200 is drawn five times enlarged, lines and text included.
void TChart::Draw(QPainter &painter, const QRectF &target, QSizeF layoutSize) const
{
    if (target.isEmpty())
        return;
    if (layoutSize.isEmpty())
        layoutSize = target.size();
    QChart *chart = F->Chart;
    chart->setGeometry(QRectF(QPointF(0, 0), layoutSize));
    // Without this the new geometry would wait for the event loop, and the render below would
    // still show the former layout.
    if (QGraphicsLayout *layout = chart->layout())
        layout->activate();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    F->Scene.render(&painter, target, QRectF(QPointF(0, 0), layoutSize), Qt::IgnoreAspectRatio);
    painter.restore();
}

QImage TChart::ToImage(QSize size) const
{
    if (size.isEmpty())
        size = QSize(Width(), Height());
    // At least one pixel each way, since a control of zero width or height would otherwise give a
    // null image that cannot be painted on.
    QImage image(size.expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    Draw(painter, QRectF(image.rect()));
    return image;
}

QString TChart::DataText() const
{
    QString text;
    for (const QLineSeries *series : F->Series) {
        // Fifteen significant digits keep decimal input readable: a point (1, 2.5) of series A
        // gives A, tab, 1, tab, 2.5 and a line end.
        for (const QPointF &point : series->points())
            text += series->name() + u'\t' + QString::number(point.x(), 'g', 15) + u'\t' +
                    QString::number(point.y(), 'g', 15) + QStringLiteral("\r\n");
    }
    return text;
}

QString TChart::Extension(TChartFileFormat format)
{
    switch (format) {
    case cfJPEG:
        return QStringLiteral("jpg");
    case cfPDF:
        return QStringLiteral("pdf");
    case cfSVG:
        return QStringLiteral("svg");
    // Shares the final return with values outside the enumeration.
    case cfPNG:
        break;
    }
    return QStringLiteral("png");
}

void TChart::SaveToFile(const QString &fileName, TChartFileFormat format, QSize size) const
{
    if (size.isEmpty())
        size = QSize(Width(), Height());
    size = size.expandedTo(QSize(1, 1));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    switch (format) {
    case cfPNG:
    case cfJPEG:
        ToImage(size).save(&buffer, format == cfPNG ? "PNG" : "JPG");
        break;
    case cfPDF: {
        // One page the picture's size, a pixel a point, so the document shows what the
        // picture would.
        QPdfWriter writer(&buffer);
        // At 72 dots per inch a painter unit is one point, so a 300 by 200 chart fills a 300 by
        // 200 point page; a higher resolution would leave it in a corner.
        writer.setResolution(72);
        writer.setPageSize(QPageSize(QSizeF(size), QPageSize::Point));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        writer.setTitle(Title());
        // Declared after the writer, so it ends first and the document is complete in the buffer
        // before the block is left.
        QPainter painter(&writer);
        Draw(painter, QRectF(QPointF(0, 0), QSizeF(size)));
        break;
    }
    case cfSVG: {
        QSvgGenerator generator;
        generator.setOutputDevice(&buffer);
        generator.setSize(size);
        generator.setViewBox(QRect(QPoint(0, 0), size));
        generator.setTitle(Title());
        QPainter painter(&generator);
        Draw(painter, QRectF(QPointF(0, 0), QSizeF(size)));
        break;
    }
    }
    buffer.close();
    AtomicWriteFile(fileName, bytes);
}

void TChart::Paint()
{
    Canvas()->Paint([this](QPainter &painter) { Draw(painter, QRectF(ClientRect())); });
}
