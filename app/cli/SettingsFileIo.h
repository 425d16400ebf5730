// The file services of the settings options, per platform: reading a
// settings file with the reason it cannot be read, telling files apart, and
// replacing an export whole. On Windows every name is opened by its wide
// form, so a Chinese file name works whatever the system's ANSI code page.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace Adjustor {

enum class ReadOutcome { Read, Missing, Directory, NoPermission, TooLarge, NotAFile, Failed };

// Reads the whole file at path ("-": standard input) into bytes, refusing
// one larger than limit without reading it all.
ReadOutcome ReadSettingsBytes(const std::string& path, std::size_t limit, std::string& bytes);

enum class PathKind { Missing, File, Directory, Other };
PathKind KindOf(const std::string& path);

// True when both paths lead to one existing file (the same device and inode;
// on Windows the same volume and file index).
bool SameFile(const std::string& a, const std::string& b);

// True when path names the entry 'name' of the directory that holds
// 'beside', ignoring ASCII letter case (as a case-insensitive file system
// finds it), whether or not that entry exists.
bool NamesEntryBeside(const std::string& path, const std::string& beside, std::string_view name);

// The full path of a file for messages.
std::string FullPath(const std::string& path);

// Writes bytes to a new temporary file in the folder of path, flushes it to
// the disk, then renames it over path: an existing file is replaced whole or
// not at all. False (and no temporary file left) on any failure.
bool ReplaceFileWhole(const std::string& path, std::string_view bytes);

// The line end of an export written for this platform's editors.
extern const std::string_view ExportLineEnd;
extern const std::string_view ExportMark;  // written first: a UTF-8 mark on Windows, nothing elsewhere

}  // namespace Adjustor
