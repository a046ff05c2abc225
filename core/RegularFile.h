#pragma once

#include <juce_core/juce_core.h>

#include <sys/stat.h>

namespace kv
{
// Whether a path names a regular file, following links. Paths from outside
// (a dropped sample, a host project, the preset folder, an import) can name a
// FIFO, whose open blocks until some other program writes to it, or a device
// that never ends; neither may be opened. Checked before every such open.
inline bool isRegularFile (const juce::File& file)
{
#if JUCE_WINDOWS
    // The C runtime's stat: only what it reports as a regular file passes.
    struct _stat64 info = {};
    return _wstat64 (file.getFullPathName().toWideCharPointer(), &info) == 0 && (info.st_mode & _S_IFMT) == _S_IFREG;
#else
    struct stat info = {};
    return ::stat (file.getFullPathName().toRawUTF8(), &info) == 0 && S_ISREG (info.st_mode);
#endif
}
} // namespace kv
