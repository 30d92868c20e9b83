#include "port/windows/console_events.hxx"

#include <algorithm>
#include <array>
#include <mutex>
#include <windows.h>

namespace vyk {

namespace {

std::mutex s_mutex;
std::array<RestoreAction, 4> s_actions{};
std::size_t s_count = 0;

BOOL WINAPI RunRestoreActions( DWORD event )
{
    {
        std::lock_guard lock( s_mutex );
        for ( std::size_t i = s_count; i-- > 0; )
            s_actions[i]();
        s_count = 0;
    }
    // Ctrl-C and Ctrl-Break end the program as failed, whatever the console's own default
    // would report; closing the window, logoff and shutdown go on as Windows does them.
    if ( event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT )
        ExitProcess( static_cast<UINT>( STATUS_CONTROL_C_EXIT ) );
    return FALSE;
}

} // namespace

void RestoreOnConsoleEvent( RestoreAction action )
{
    std::lock_guard lock( s_mutex );
    static const bool s_installed = SetConsoleCtrlHandler( RunRestoreActions, TRUE ) != 0;
    (void) s_installed;
    if ( s_count < s_actions.size() )
        s_actions[s_count++] = action;
}

void ForgetConsoleEventRestore( RestoreAction action )
{
    std::lock_guard lock( s_mutex );
    const auto end = s_actions.begin() + static_cast<std::ptrdiff_t>( s_count );
    s_count = static_cast<std::size_t>( std::remove( s_actions.begin(), end, action ) - s_actions.begin() );
}

} // namespace vyk
