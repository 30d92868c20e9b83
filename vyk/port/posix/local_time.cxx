#include "port/local_time.hxx"

namespace vyk {

bool LocalTime( std::time_t when, std::tm & local ) { return localtime_r( &when, &local ) != nullptr; }

} // namespace vyk
