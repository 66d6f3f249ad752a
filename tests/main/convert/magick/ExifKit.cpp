/*
 * Rewrites the whole file, splicing one APP1 segment between the first two bytes and the rest of
 * the JPEG.
 */
#include "tests/main/convert/magick/ExifKit.h"

#include "tests/support/TestSupport.h"

void AddExifOrientation(const std::string& path, int orientation)
{
    const std::string jpeg = testsupport::ReadFile(path);
    // The orientation goes in as a single char after the fixed 19 bytes, so only values 0 to 255
    // are stored as given.
    const std::string tiff = std::string("MM\0\x2a\0\0\0\x08\0\x01\x01\x12\0\x03\0\0\0\x01\0", 19) +
                             char(orientation) + std::string(6, '\0');
    const std::string app1 = std::string("Exif\0\0", 6) + tiff;
    // The JPEG length field counts its own two bytes: a 6 + 19 + 1 + 6 = 32 byte payload gives 34,
    // written high byte first.
    const size_t length = app1.size() + 2;
    testsupport::WriteFile(path, jpeg.substr(0, 2) + "\xff\xe1" + char(length >> 8) + char(length & 0xff) +
                                     app1 + jpeg.substr(2));
}
