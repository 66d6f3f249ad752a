#pragma once
// Where a finished output goes: never over a file of someone else. The first free name of
// "<stem>.<ext>", "<stem> (2).<ext>", "<stem> (3).<ext>", ... is taken at the moment the
// output is moved into place, atomically, so two rows, two tabs or two programs writing the
// same name at once each keep their result. The one file that may be replaced is the one the
// same row wrote earlier in this run of the program, and only while it is exactly as written.

#include <string>
#include <sys/stat.h>
#include <sys/types.h>

// A file this program wrote, as it stood when it was moved into place.
struct WrittenFile
{
    std::string path; // empty: nothing written
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = -1;
    timespec modified = {};
};

// The identity of a written file from its open descriptor (after its last write).
bool DescribeWritten(int fd, WrittenFile& file);

// The stem an output takes from its input's file name: the name without folder and
// extension; a name that is only an extension (".png") gives that extension ("png"), so the
// output is visible and still ends in its own extension.
std::wstring OutputStem(const std::wstring& inputPath);

// The same for an output path: a file name that is only an extension (".png") becomes
// "png.png"; any other path is returned as it is.
std::string VisibleOutputPath(const std::string& path);

// The n-th name of a path: the path itself for n = 1, else " (n)" put before the extension of
// its file name (after the whole name when it has none).
std::string NumberedName(const std::string& path, int n);

// Moves the complete file tempPath to the first free name of finalPath and gives that name in
// written. When earlier names a numbered form of finalPath that still holds exactly the file
// described there, that file is replaced instead. False with errno set when no name could be
// taken (the file stays at tempPath).
bool MoveToFreeName(const std::string& tempPath, const std::string& finalPath, std::string& written,
                    const WrittenFile* earlier = nullptr);
