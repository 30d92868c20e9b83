#include "port/local_time.hxx"

namespace vyk {

bool LocalTime( std::time_t when, std::tm & local ) { return localtime_s( &local, &when ) == 0; }

} // namespace vyk
