/*
 * Converts between BMP files and packed pixel rows by way of QImage, whose own rows are padded to
 * four bytes. Both directions therefore copy row by row. Reading first brings the image to one or
 * four bytes per pixel; writing checks its arguments before it makes an image.
 */
#include "vision/bmpfile.h"

#include <cstring>

#include <QImage>

namespace {

QList<QRgb> GreyPalette()
{
    QList<QRgb> table(256);
    for (int i = 0; i < 256; ++i)
        table[i] = qRgb(i, i, i);
    return table;
}

}  // namespace

bool ReadBmp(const QString& path, BmpPixels* out)
{
    QImage image;
    if (!image.load(path, "BMP") || image.isNull())
        return false;

    int bytesPerPixel = 0;
    if (image.format() == QImage::Format_Indexed8 || image.format() == QImage::Format_Grayscale8) {
        bytesPerPixel = 1;
    } else if (image.depth() == 32 || image.depth() == 24) {
        // A 24-bit image has three bytes per pixel, so it must be converted before rows are copied
        // at four.
        if (image.format() != QImage::Format_RGB32 && image.format() != QImage::Format_ARGB32)
            image = image.convertToFormat(QImage::Format_RGB32);
        bytesPerPixel = 4;
    } else {
        return false;
    }

    // The result is touched only from here on, so a refused file leaves the caller's pixels as
    // they were.
    out->width = image.width();
    out->height = image.height();
    out->depth = 8 * bytesPerPixel;
    // At 8 bits a width of 5 packs into 5 bytes while the image row takes 8; one block copy would
    // shift every row after the first.
    const size_t rowBytes = static_cast<size_t>(image.width()) * bytesPerPixel;
    out->bytes.resize(rowBytes * image.height());
    for (int y = 0; y < image.height(); ++y)
        std::memcpy(out->bytes.data() + rowBytes * y, image.constScanLine(y), rowBytes);
    return true;
}

bool WriteBmp(const QString& path, const unsigned char* bytes, int width, int height, int depth)
{
    // The length of the input cannot be checked here: the caller must supply width x height x
    // depth / 8 bytes.
    if (bytes == nullptr || width <= 0 || height <= 0 || (depth != 8 && depth != 32))
        return false;
    const int bytesPerPixel = depth / 8;
    QImage image(width, height, depth == 8 ? QImage::Format_Indexed8 : QImage::Format_RGB32);
    if (image.isNull())
        return false;
    // The pixels are only indices, so the table is what makes value i show as grey i.
    if (depth == 8)
        image.setColorTable(GreyPalette());
    const size_t rowBytes = static_cast<size_t>(width) * bytesPerPixel;
    for (int y = 0; y < height; ++y)
        std::memcpy(image.scanLine(y), bytes + rowBytes * y, rowBytes);
    return image.save(path, "BMP");
}
