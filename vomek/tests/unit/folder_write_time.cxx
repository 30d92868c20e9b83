#include "folder_write_time.hxx"

#include <system_error>
#ifdef _WIN32
#include <windows.h>
#endif

// The C++ library of the Windows build sets the times of files only: there the folder is
// opened for its times.
bool ChangeKeepingFolderWriteTime( const std::filesystem::path & folder, const std::function<void()> & change )
{
#ifdef _WIN32
    HANDLE handle = CreateFileW( folder.c_str(), FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                 FILE_FLAG_BACKUP_SEMANTICS, nullptr );
    if ( INVALID_HANDLE_VALUE == handle )
        return false;
    FILETIME written = {};
    bool kept = GetFileTime( handle, nullptr, nullptr, &written );
    change();
    kept = kept && SetFileTime( handle, nullptr, nullptr, &written );
    CloseHandle( handle );
    return kept;
#else
    std::error_code ec;
    std::filesystem::file_time_type before = std::filesystem::last_write_time( folder, ec );
    if ( ec )
        return false;
    change();
    std::filesystem::last_write_time( folder, before, ec );
    return !ec;
#endif
}
