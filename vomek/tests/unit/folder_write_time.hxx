#pragma once
// Runs `change` in `folder` and sets the folder's modification time back to what it was, as
// tar and rsync leave a folder.

#include <filesystem>
#include <functional>

// False when the host would not set the time back.
bool ChangeKeepingFolderWriteTime( const std::filesystem::path & folder, const std::function<void()> & change );
