#pragma once
// HEIC (and other HEIF) pictures decoded through libheif itself: ImageMagick 6's own reader
// drops the colour profile and the alpha channel. libheif applies the file's rotation,
// mirroring and crop; the EXIF orientation is not applied again, and no EXIF block goes along
// that could make a viewer do so. The picture reaches ImageMagick as an image in memory with
// its bit depth, its alpha and its profile (an ICC profile, or one made from the colour
// numbers of an "nclx" box).

#include <magick/MagickCore.h>

#include <string>

class HeifPicture
{
public:
    // True when the open file is an ISO base media file (an "ftyp" box first), whatever its
    // brand: libheif calls "mif1", the brand of most HEIF files, only "maybe" and image
    // sequences ("msf1", "hevc") "unsupported", yet decodes their pictures, while ImageMagick
    // 6's own reader, the only other road, drops their alpha and profile. libheif alone decides
    // whether such a file can be read.
    static bool IsHeif(int fd);
    // Decodes the primary picture of the open file. Null when it cannot be read: libheif's
    // reason in error, or, when ImageMagick refused the picture (its size passes the resource
    // limits, checked before decoding), error left empty and ImageMagick's reason in exception.
    static Image* Decode(int fd, const std::string& path, const ImageInfo* info, ExceptionInfo* exception,
                         std::string& error);
};
