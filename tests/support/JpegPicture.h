#pragma once
// JPEG pictures written in the test by the decoder's own library, in the forms cameras and
// editors write: baseline or progressive, colour (4:2:0) or CMYK (inverted, with the Adobe
// marker, as print editors write it), with or without restart markers. The left half is red,
// the right half blue.

#include <QByteArray>
#include <QSize>
#include <cstdlib>
#include <jpeglib.h>
#include <vector>

struct TJpegForm
{
    bool Progressive = false;
    bool Cmyk = false;
    int RestartInterval = 0; // in units of the scan (MCUs); 0 for none
};

inline QByteArray JpegPicture(QSize size, const TJpegForm &form)
{
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char *buffer = nullptr;
    unsigned long length = 0;
    jpeg_mem_dest(&info, &buffer, &length);
    info.image_width = JDIMENSION(size.width());
    info.image_height = JDIMENSION(size.height());
    info.input_components = form.Cmyk ? 4 : 3;
    info.in_color_space = form.Cmyk ? JCS_CMYK : JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 85, TRUE);
    if (form.Progressive)
        jpeg_simple_progression(&info);
    info.restart_interval = static_cast<unsigned int>(form.RestartInterval);
    jpeg_start_compress(&info, TRUE);
    const int channels = info.input_components;
    std::vector<JSAMPLE> row(size_t(size.width()) * channels, 0);
    for (int x = 0; x < size.width(); ++x) {
        JSAMPLE *pixel = &row[size_t(x) * channels];
        const bool red = x < size.width() / 2;
        if (form.Cmyk) {
            // Inverted: 255 is no ink. Red is magenta and yellow, blue cyan and magenta.
            pixel[0] = red ? 255 : 0;
            pixel[1] = 0;
            pixel[2] = red ? 0 : 255;
            pixel[3] = 255;
        } else {
            pixel[red ? 0 : 2] = 255;
        }
    }
    while (info.next_scanline < info.image_height) {
        JSAMPROW rows[] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    QByteArray data(reinterpret_cast<const char *>(buffer), qsizetype(length));
    std::free(buffer);
    return data;
}
