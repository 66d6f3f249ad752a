#pragma once
// CMYK pictures (print photos, press-ready PSD and TIFF files) rendered to sRGB through their
// colour profile for the outputs that hold only RGB (PNG, BMP): ImageMagick's own turn from
// CMYK to RGB is a plain formula that ignores the profile and gives over-saturated colours. A
// picture without a CMYK profile is rendered through Ghostscript's standard CMYK profile (a
// SWOP press, Debian's libgs-common), as a print workflow reads CMYK that names no press.

#include <string>
#include <vector>

class CmykRendering
{
public:
    // Whether the open file starts like a format that may hold CMYK (JPEG, PSD, TIFF), so that
    // only those are read for their colour space.
    static bool MayHoldCmyk(int fd);
    // ImageMagick's arguments that render the picture to sRGB, given its embedded ICC profile
    // (empty when it has none). Empty when the standard profiles are not installed: the
    // picture then gets ImageMagick's formula, as it always did.
    static std::vector<std::string> Arguments(const std::string& embeddedProfile);
    // The sRGB profile that a rendered picture carries.
    static std::string SrgbProfile();
};
