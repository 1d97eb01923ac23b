/*
 * Fills a FileImage from disk. Every path ends in ReadFileImage, which reads into a local block
 * and touches the target only once the read has succeeded, so after a failure the caller still
 * holds the earlier image.
 */
#include "formats/file_image.h"

#include <utility>

OpenResult ReadFileImage(FileImage& target, const std::string& path)
{
    OpenResult result;
    result.path = path;
    Block<uint8_t> bytes;
    size_t size = 0;
    result.status = os::ReadWholeFile(path, bytes, size);
    if (result.status == os::FileStatus::kOk && size == 0)
        result.status = os::FileStatus::kUnreadable;
    if (result.status != os::FileStatus::kOk) {
        result.outcome = OpenOutcome::kFailed;
        return result;
    }
    target.bytes = std::move(bytes);
    target.size = size;
    target.present = true;
    result.outcome = OpenOutcome::kRead;
    return result;
}

OpenResult OpenAndReadFile(FileImage& target, Platform& platform,
                           std::span<const FileFilter> filters)
{
    return ReadChosenFile(target, platform.ChooseFileToOpen(filters), platform);
}

OpenResult ReadChosenFile(FileImage& target, const std::optional<std::string>& path,
                          Platform& platform)
{
    // The default result already says kCancelled, so a cancelled dialog returns here and no
    // message is shown.
    if (!path)
        return {};
    OpenResult result = ReadFileImage(target, *path);
    if (result.outcome == OpenOutcome::kFailed)
        platform.ShowMessage(kFileReadErrorText);
    return result;
}
