#pragma once
// Set-up shared by the button tests: the named colours and the picture holders for the suite,
// a shown navy form per test, buttons added to it and grabbed offscreen, and a search for a
// keyed picture cell in a grab.

#include "framework/controls/KvxColors.h"
#include "framework/controls/KvxImageSource.h"
#include "platform/toolkit/Bitmap.h"
#include "platform/toolkit/Forms.h"

#include <QImage>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>

// The named colours and the picture holders, made once for a suite.
class ImageSourceSuite : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        RegisterKvxColorNames();
        InitKvxImageSource();
    }
    static void TearDownTestSuite()
    {
        DoneKvxImageSource();
        UnregisterKvxColorNames();
    }
};

class ButtonFormTest : public ImageSourceSuite
{
protected:
    void SetUp() override
    {
        Form = std::make_unique<TForm>(nullptr);
        Form->SetBounds(0, 0, 400, 200);
        Form->SetColor(clNavy);
        Form->Show();
    }
    template<class T>
    T *Add(int width, int height)
    {
        auto *button = new T(Form.get());
        button->SetParent(Form.get());
        button->SetBounds(0, 0, width, height);
        return button;
    }
    static QImage Shot(TControl *button)
    {
        return static_cast<TWinControl *>(button)->Handle()->grab().toImage();
    }

    std::unique_ptr<TForm> Form;
};

// Whether the cell of a keyed strip (top-left pixel transparent) shows somewhere in the grab:
// every opaque pixel of the cell other than the key is found at one place.
inline bool ShowsKeyedCell(const QImage &shot, const TBitmap &strip, const QRect &cell)
{
    const QImage image = strip.Image().convertToFormat(QImage::Format_ARGB32);
    const QRgb key = image.pixel(0, 0);
    const QImage grab = shot.convertToFormat(QImage::Format_ARGB32);
    int opaque = 0;
    for (int y = 0; y < cell.height(); ++y)
        for (int x = 0; x < cell.width(); ++x) {
            const QRgb p = image.pixel(cell.x() + x, cell.y() + y);
            opaque += qAlpha(p) == 255 && p != key;
        }
    if (opaque == 0)
        return false;
    for (int top = 0; top + cell.height() <= grab.height(); ++top)
        for (int left = 0; left + cell.width() <= grab.width(); ++left) {
            bool all = true;
            for (int y = 0; all && y < cell.height(); ++y)
                for (int x = 0; all && x < cell.width(); ++x) {
                    const QRgb p = image.pixel(cell.x() + x, cell.y() + y);
                    if (qAlpha(p) == 255 && p != key)
                        all = grab.pixel(left + x, top + y) == p;
                }
            if (all)
                return true;
        }
    return false;
}
