#pragma once
// Printed output read back: the first page of a PDF file as pixels, through the system's PDF
// renderer, and where a page's clearly red pixels lie.

#include <QColor>
#include <QImage>
#include <QProcess>
#include <QRect>
#include <QString>
#include <gtest/gtest.h>

// The first page of a PDF file drawn at dpi; a null picture (and a test failure) when the
// renderer refuses it.
inline QImage RenderedPdfPage(const QString &pdf, int dpi)
{
    const QString prefix = pdf + QStringLiteral(".page");
    QProcess renderer;
    renderer.start(QStringLiteral("pdftoppm"),
                   {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-f"),
                    QStringLiteral("1"), QStringLiteral("-singlefile"), QStringLiteral("-png"), pdf,
                    prefix});
    if (!renderer.waitForFinished(-1) || renderer.exitCode() != 0) {
        ADD_FAILURE() << "pdftoppm: " << renderer.readAllStandardError().toStdString();
        return {};
    }
    return QImage(prefix + QStringLiteral(".png"));
}

// The bounding box of the pixels that are clearly red.
inline QRect RedArea(const QImage &page)
{
    QRect area;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x) {
            const QColor c = page.pixelColor(x, y);
            if (c.red() > 200 && c.green() < 60 && c.blue() < 60)
                area |= QRect(x, y, 1, 1);
        }
    return area;
}
