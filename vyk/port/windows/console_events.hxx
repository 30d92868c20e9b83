#pragma once
// What must be put back when a console event (Ctrl-C, Ctrl-Break, the window closing) ends the
// program: the actions run in the reverse order of their registration, on the event's thread.

namespace vyk {

using RestoreAction = void ( * )();

void RestoreOnConsoleEvent( RestoreAction action );
void ForgetConsoleEventRestore( RestoreAction action );

} // namespace vyk
