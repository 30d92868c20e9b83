#include "host/terminal_restore.hxx"

#include <atomic>

namespace
{
// The handlers may run at any moment on any thread: taking an action out with one atomic
// exchange makes sure it runs once.
std::atomic<RestoreAction> s_input { nullptr };
std::atomic<RestoreAction> s_output { nullptr };
static_assert( std::atomic<RestoreAction>::is_always_lock_free );

void RunOnce( std::atomic<RestoreAction> & slot )
{
    if ( RestoreAction action = slot.exchange( nullptr ) )
        action();
}
} // namespace

void RememberInputRestore( RestoreAction action ) { s_input = action; }
void ForgetInputRestore() { s_input = nullptr; }
void RememberOutputRestore( RestoreAction action ) { s_output = action; }
void ForgetOutputRestore() { s_output = nullptr; }

void RestoreTerminalNow()
{
    RunOnce( s_output );
    RunOnce( s_input );
}
