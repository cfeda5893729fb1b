#pragma once
// TChart: a control that draws a chart of line series with its title, axes and legend. The
// chart is laid out anew for whatever it is drawn on (the control, a printed page, an exported
// picture), so a page or a file gets the chart at its own size, not a scaled copy of the
// screen.

#include "platform/toolkit/Controls.h"

#include <QImage>
#include <QPointF>
#include <QString>
#include <memory>
#include <vector>

class QPainter;

namespace ChartTypes {
Q_NAMESPACE
// The file kinds a chart is exported as.
enum TChartFileFormat { cfPNG, cfJPEG, cfPDF, cfSVG };
Q_ENUM_NS(TChartFileFormat)
} // namespace ChartTypes
using ChartTypes::TChartFileFormat;
using enum ChartTypes::TChartFileFormat;

class TChart : public TCustomControl
{
    Q_OBJECT
    Q_PROPERTY(QString Title READ Title WRITE SetTitle)
public:
    explicit TChart(TComponent *owner);
    ~TChart() override;

    QString Title() const;
    void SetTitle(const QString &value);

    // Adds a series drawn as a line through the points in the colour, named in the legend;
    // answers its index.
    int AddLineSeries(const QString &name, const std::vector<QPointF> &points, TColor color);
    int SeriesCount() const;
    void ClearSeries();

    // Draws the whole chart into target, laid out for a surface of layoutSize (the target's own
    // when empty) and scaled into it: a page of a printer with many dots per inch takes the
    // layout of the same page on the screen, so its text keeps its size on paper.
    void Draw(QPainter &painter, const QRectF &target, QSizeF layoutSize = {}) const;
    // The chart as a picture of the size (the control's own when empty), on white.
    QImage ToImage(QSize size = {}) const;
    // The series' values, a line per point: series name, x and y, separated by tabs.
    QString DataText() const;
    // Writes the chart as a file of the format, the picture formats at the size (the control's
    // own when empty), the document formats on a page of that size; the file is replaced
    // atomically. Raises EFileError when it cannot be written.
    void SaveToFile(const QString &fileName, TChartFileFormat format, QSize size = {}) const;
    // The format's usual extension, without its point.
    static QString Extension(TChartFileFormat format);

protected:
    void Paint() override;

private:
    struct TState;
    std::unique_ptr<TState> F;
};
